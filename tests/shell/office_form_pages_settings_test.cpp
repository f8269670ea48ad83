// The pages mirror the settings: a job file shown by loadSettings and read
// back by saveSettings comes back as it was; a new job gets three rows; the
// stored values that mean "not set" are replaced when shown.

#include "tests/shell/office_form_pages_fixture.h"

#include "shell/office_pages/date_time_picker.h"
#include "shell/office_pages/file_edit.h"
#include "shell/office_pages/page_controls.h"

#include <QCheckBox>
#include <QFile>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace scribane::testing {
namespace {

using OfficeFormSettingsTest = OfficeFormPagesTest;

// A file that cannot be opened reads as an empty array, so the byte comparison below fails unless
// both files exist and match.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every published property of two objects of one class, by name; a list
// property is compared entry by entry, the entries' objects by their own
// published properties.
void expectSameProperties(const QObject& expected, const QObject& actual, const QString& path = {},
                          const QStringList& skipped = {})
{
    const QMetaObject* meta = expected.metaObject();
    // Both objects must share one class; on a mismatch the ASSERT leaves only this call, and the
    // caller's test goes on.
    ASSERT_EQ(meta, actual.metaObject()) << path.toStdString();
    // Starting at QObject's own property count skips objectName and anything else QObject
    // declares, so only the settings class's published values are compared.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // The path prefix makes a nested property read as "<list>[1].<property>", and a skipped
        // name must be written with that same prefix to match.
        const QString name = path + property.name();
        if (skipped.contains(name))
            continue;
        const QVariant want = property.read(&expected);
        const QVariant got = property.read(&actual);
        // value<TStringList*>() gives null when the variant holds no list pointer, so plain values
        // fall through to the direct comparison at the end.
        if (auto* wantList = want.value<TStringList*>()) {
            auto* gotList = got.value<TStringList*>();
            ASSERT_NE(gotList, nullptr) << name.toStdString();
            ASSERT_EQ(wantList->Count(), gotList->Count()) << name.toStdString();
            for (int n = 0; n < wantList->Count(); ++n) {
                const QString entry = QString("%1[%2].").arg(name).arg(n);
                EXPECT_EQ(wantList->Strings(n), gotList->Strings(n)) << entry.toStdString();
                // Either both entries carry an object or neither does; the ASSERT stops before a
                // null object on the actual side would be dereferenced.
                ASSERT_EQ(wantList->Objects(n) == nullptr, gotList->Objects(n) == nullptr) << entry.toStdString();
                if (wantList->Objects(n))
                    expectSameProperties(*wantList->Objects(n), *gotList->Objects(n), entry);
            }
            // Two lists are distinct objects, so comparing their pointers would always fail; they
            // are judged only by their entries.
            continue;
        }
        EXPECT_EQ(want, got) << name.toStdString();
    }
}

// A job as a user would keep it: every page's value differs from the
// default, the lines come from a list file (so the job's own search options
// are shown), and two lines sit in the grid.
std::unique_ptr<TSettings> realisticJob()
{
    auto job = create<TSettings>();
    job->SetAllowAlerts(true);
    job->SetStartFolder("/srv/contracts/2026");
    job->SetFileType("*.docx;*.docm");
    job->SetSearch_Subdir(false);
    job->SetRetainFileDates(true);
    job->SetPassword("open sesame");
    job->SetUnprotectPassword("unlock-42");
    job->SetCheckFromFile(true);
    job->SetEditFromFileName("/srv/lists/renames.csv");
    job->SetListFileName("/srv/lists/documents.txt");
    job->SetBackup(false);
    job->SetISOName("Revision");
    job->SetISOIncrement("1.0");
    job->SetRestartDocCount(250);
    job->SetAppVersion(5);
    job->SetAutoKillSeconds(90);
    job->SetExeLocation("/opt/word/winword.exe");
    // The files are kept CRLF-separated; the Files page shows them with plain newlines, as the
    // list-file test checks.
    job->SetListOfFiles("/srv/a.docx\r\n/srv/b/*.*\r\n/srv/c d.docm");
    job->SetFileMode(2);
    // Bits 0, 1, 2, 5 and 9 are set (1+2+4+32+512 = 551), which the option panel shows as those
    // five look-in items ticked.
    job->SetRanges(1 | 2 | 4 | 32 | 512);
    job->SetMatch_Case(false);
    job->SetWhole_Word(true);
    job->SetLongestFirst(true);
    job->SetMatchByte(true);
    job->SetReadOnly(true);
    job->SetStartDate(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    // A time is stored on day zero, 30 Dec 1899, with only its time of day meaningful.
    job->SetStartTime(QDateTime(QDate(1899, 12, 30), QTime(8, 30, 0)));
    job->SetEndDate(QDateTime(QDate(2026, 11, 30), QTime(0, 0)));
    job->SetEndTime(QDateTime(QDate(1899, 12, 30), QTime(17, 45, 15)));
    job->SetHasStartDate(true);
    job->SetHasEndDate(true);
    job->SetHasStartTime(true);
    // One flag is left false so that an unticked picker is also carried through the round trip.
    job->SetHasEndTime(false);
    job->SetLinkReport(true);
    job->SetSearchType(3);
    job->SetHighlight(1);
    job->SetKeepVisible(true);
    job->SetAcceptRevisions(true);
    job->SetRestartFileName("/srv/contracts/2026/m.docx");
    job->SetDisableAddins(false);
    job->SetPreventOverlap(true);
    job->SetReplaceHighlightColor(0x00FF00);
    job->SetRetainLastAccess(true);
    job->SetFilterFileName("/srv/filters/legal.flt");
    job->SetInsideFieldCodes(true);
    job->SetFirstOnly(true);
    job->SetForceSave(true);
    job->SetUpdateFieldCodes(true);
    job->SetReadOnlyRecommend(2);
    // Each line is keyed by its search text; newLine hands over a raw pointer, and the list is
    // then set to own the lines.
    for (TSearchLine* line : {newLine("Acme Ltd", "Acme Limited"),
                              newLine("colour", "color")})
        job->SearchLines()->AddObject(line->Search_Box(), line);
    job->SearchLines()->SetOwnsObjects(true);
    return job;
}

TEST_F(OfficeFormSettingsTest, AJobFileComesBackAsItWasWhenSavedFromThePages)
{
    auto job = realisticJob();
    // Showing a job must not count as an edit, and both lines must reach the grid.
    loadIntoWindow(*job, "original.SBJ");
    EXPECT_FALSE(form->hasChanged());
    EXPECT_EQ(form->myTree->rowCount(), 2);

    // Saved as the Save command does: into the window's own settings.
    form->saveSettings(form->GetSettings());
    TSettings& own = windowSettings();
    // The look-in set and the highlight colour are read back through the
    // option panel (getRanges, highlightColor), which has its own tests.
    EXPECT_EQ(own.Ranges(), form->getRanges());
    EXPECT_EQ(own.ReplaceHighlightColor(), colorRefFromColor(form->highlightColor()));
    auto original = create<TSettings>();
    original->loadFromFile(fileName("original.SBJ"));
    own.SetRanges(original->Ranges());
    own.SetReplaceHighlightColor(original->ReplaceHighlightColor());
    // Writing the settings again and reading them back checks the property values and also the
    // exact bytes of the file against the original.
    own.saveToFile(fileName("saved.SBJ"));
    auto saved = create<TSettings>();
    saved->loadFromFile(fileName("saved.SBJ"));
    expectSameProperties(*original, *saved);
    EXPECT_EQ(readAll(fileName("saved.SBJ")), readAll(fileName("original.SBJ")));

    // A new settings object (a job's copy) takes every value the pages show;
    // the filter file is no page's value, and the enciphering flag is the
    // file's.
    auto fresh = create<TSettings>();
    // A fresh object starts from its defaults, so every property that matches afterwards was
    // written by saveSettings.
    form->saveSettings(fresh.get());
    fresh->SetRanges(original->Ranges());
    fresh->SetReplaceHighlightColor(original->ReplaceHighlightColor());
    // These properties are skipped because no page writes them; the edit-from file name is skipped
    // too when the window has no edit for it.
    QStringList notOnThePages{"FilterFileName", "PasswordEncrypted"};
    if (!form->editFromFilename)
        notOnThePages << "EditFromFileName"; // the grid side has no list-file edit yet
    expectSameProperties(*original, *fresh, {}, notOnThePages);
    // The filter file stays at its default because no page sets it.
    EXPECT_EQ(fresh->FilterFileName(), "");
}

TEST_F(OfficeFormSettingsTest, TheJobsOwnSearchOptionsAreShownWhenTheLinesComeFromAListFile)
{
    auto job = realisticJob();
    loadIntoWindow(*job);
    EXPECT_TRUE(form->checkFromFile->isChecked());
    EXPECT_FALSE(ticked(form->match_case));
    EXPECT_TRUE(ticked(form->whole_word));
    EXPECT_TRUE(ticked(form->matchByte));
    EXPECT_EQ(form->highlight->currentIndex(), 1);
    EXPECT_EQ(form->searchType->currentIndex(), 3);
    QList<int> tickedItems;
    for (int i = 0; i < form->lookInType->count(); ++i)
        if (form->lookInType->item(i)->checkState() == Qt::Checked)
            tickedItems << i;
    // The ticked rows are the set bits of 551: 0, 1, 2, 5 and 9.
    EXPECT_EQ(tickedItems, (QList<int>{0, 1, 2, 5, 9}));
    EXPECT_TRUE(ticked(form->insideFieldCodes));
    EXPECT_TRUE(ticked(form->firstOnly));
    EXPECT_EQ(form->readOnlyRecommend->currentIndex(), 2);
    // AppVersion 5 selects the sixth entry of the version list.
    EXPECT_EQ(form->appVersion->currentText(), "Word 2007");
    EXPECT_EQ(form->ListOfFiles->toPlainText(), "/srv/a.docx\n/srv/b/*.*\n/srv/c d.docm");
    EXPECT_EQ(form->getFileMode(), 2);
}

TEST_F(OfficeFormSettingsTest, ANewJobOnTheGridStartsWithThreeEmptyRows)
{
    const struct {
        bool fromFile;
        int rows;
    } cases[] = {{false, 3}, {true, 0}};
    for (const auto& c : cases) {
        auto job = create<TSettings>();
        job->SetCheckFromFile(c.fromFile);
        loadIntoWindow(*job);
        ASSERT_EQ(form->myTree->rowCount(), c.rows) << c.fromFile;
        // The window's settings hold the same rows as the grid, each keyed by an empty search
        // text.
        EXPECT_EQ(windowSettings().SearchLines()->Count(), c.rows);
        for (int i = 0; i < c.rows; ++i) {
            ASSERT_NE(form->myTree->lineAt(i), nullptr);
            EXPECT_EQ(form->myTree->lineAt(i)->Search_Box(), "");
            EXPECT_EQ(form->myTree->lineAt(i)->Replace_Box(), "");
            EXPECT_EQ(windowSettings().SearchLines()->Strings(i), "");
        }
    }
}

TEST_F(OfficeFormSettingsTest, AnUnsetSearchTypeIsShownAndKeptAsNormalSearch)
{
    auto job = create<TSettings>();
    // -1 is the stored "not set" value; loading replaces it with 0 in both the settings and the
    // list.
    job->SetSearchType(-1);
    loadIntoWindow(*job);
    EXPECT_EQ(windowSettings().SearchType(), 0);
    EXPECT_EQ(form->searchType->currentIndex(), 0);
    auto saved = create<TSettings>();
    form->saveSettings(saved.get());
    EXPECT_EQ(saved->SearchType(), 0);
}

TEST_F(OfficeFormSettingsTest, AnEmptyLookInSetBecomesBodyHeadersAndFootersForAListFile)
{
    auto job = create<TSettings>();
    job->SetCheckFromFile(true);
    job->SetRanges(0);
    loadIntoWindow(*job);
    // An empty look-in set of 0 becomes 1|2|4 = 7, which ticks the first three items.
    EXPECT_EQ(windowSettings().Ranges(), 7);
    for (int i = 0; i < form->lookInType->count(); ++i)
        EXPECT_EQ(form->lookInType->item(i)->checkState(), i < 3 ? Qt::Checked : Qt::Unchecked) << i;

    // On the grid the rows carry their own look-in sets; the job's stays.
    auto gridJob = create<TSettings>();
    gridJob->SetRanges(0);
    gridJob->SearchLines()->AddObject("a", newLine("a", "b"));
    gridJob->SearchLines()->SetOwnsObjects(true);
    loadIntoWindow(*gridJob, "grid.SBJ");
    // When the lines come from the grid, the job's set is left at 0.
    EXPECT_EQ(windowSettings().Ranges(), 0);
}

TEST_F(OfficeFormSettingsTest, DatesKeepTheirDayAndTimesTheirTimeOfDay)
{
    const QDateTime picked(QDate(2026, 5, 6), QTime(14, 15, 16));
    // All four pickers get one value that has both a day and a time, so saving shows which part
    // each picker keeps.
    for (TDateTimePicker* picker : {form->dtStartDate, form->dtStartTime, form->dtEndDate, form->dtEndTime})
        picker->setDateTime(picked);
    // The ticks are mixed so that each Has flag is checked both set and clear.
    form->dtStartDate->setChecked(true);
    form->dtStartTime->setChecked(false);
    form->dtEndDate->setChecked(false);
    form->dtEndTime->setChecked(true);
    auto saved = create<TSettings>();
    form->saveSettings(saved.get());
    // The date pickers keep the day at midnight, and the time pickers keep 14:15:16 on day zero.
    const QDateTime day(QDate(2026, 5, 6), QTime(0, 0));
    const QDateTime time(QDate(1899, 12, 30), QTime(14, 15, 16));
    EXPECT_EQ(saved->StartDate(), day);
    EXPECT_EQ(saved->EndDate(), day);
    EXPECT_EQ(saved->StartTime(), time);
    EXPECT_EQ(saved->EndTime(), time);
    EXPECT_TRUE(saved->HasStartDate());
    EXPECT_FALSE(saved->HasStartTime());
    EXPECT_FALSE(saved->HasEndDate());
    EXPECT_TRUE(saved->HasEndTime());
}

TEST_F(OfficeFormSettingsTest, NothingChosenIsSavedAsMinusOne)
{
    // With no entry chosen, currentIndex() is -1, and that is stored as it stands.
    form->appVersion->setCurrentIndex(-1);
    form->readOnlyRecommend->setCurrentIndex(-1);
    auto saved = create<TSettings>();
    form->saveSettings(saved.get());
    EXPECT_EQ(saved->AppVersion(), -1);
    EXPECT_EQ(saved->ReadOnlyRecommend(), -1);

    // A stored index outside the list leaves it without a choice.
    auto job = create<TSettings>();
    // 17 lies past the end of the version list, so the combo is left with no choice.
    job->SetAppVersion(17);
    loadIntoWindow(*job);
    EXPECT_EQ(form->appVersion->currentIndex(), -1);
}

TEST_F(OfficeFormSettingsTest, AGreyBoxIsSavedAsNotTicked)
{
    for (QCheckBox* box : {form->match_case, form->insideFieldCodes, form->firstOnly}) {
        // A box must be made tristate before it can hold the grey state.
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
    }
    auto saved = create<TSettings>();
    // The target starts out true, so a false afterwards shows that saveSettings wrote the grey
    // boxes as not ticked.
    saved->SetMatch_Case(true);
    saved->SetInsideFieldCodes(true);
    saved->SetFirstOnly(true);
    form->saveSettings(saved.get());
    EXPECT_FALSE(saved->Match_Case());
    EXPECT_FALSE(saved->InsideFieldCodes());
    EXPECT_FALSE(saved->FirstOnly());
}

TEST_F(OfficeFormSettingsTest, TheRestartFileIsTrimmed)
{
    auto job = create<TSettings>();
    job->SetRestartFileName("/srv/x.docx");
    loadIntoWindow(*job);
    EXPECT_EQ(form->restartFilename->text(), "/srv/x.docx");
    // The leading spaces and the trailing space and tab are removed when the settings are saved.
    form->restartFilename->setText("  /srv/y.docx \t");
    auto saved = create<TSettings>();
    form->saveSettings(saved.get());
    EXPECT_EQ(saved->RestartFileName(), "/srv/y.docx");
}

} // namespace
} // namespace scribane::testing
