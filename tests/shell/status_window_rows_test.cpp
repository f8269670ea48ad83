// The status window's result lists, the job's kind and the end of the job.

#include "shell/status/job_summary.h"
#include "tests/shell/status_window_fixture.h"

#include "shell/office_pages/elided_label.h"

#include <QApplication>
#include <QClipboard>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace scribane::testing {
namespace {

using StatusRowsTest = StatusWindowTest;

TEST_F(StatusRowsTest, RowsKeepTheirRecordAndShowTextElseDisplayName)
{
    // The arguments are number, file, shown text, count and display name. A row shows its text
    // when there is one, else its display name, and the display name falls back to the file.
    window->addChangedFile(1, "/docs/a.docx", "3 changes", 3, "");
    window->addChangedFile(2, "/tmp/work/b.docx", "", 1, "https://sp.example/lib/b.docx");
    window->addNotChangedFile(3, "/docs/c.docx", "");
    window->addInfoFile(0, "/docs/d.docx", "/docs/d.docx: read-only cleared", "");
    window->addLinkReport(4, "/docs/e.docx", "http://broken", "");

    EXPECT_EQ(shownTexts(window->changed), QStringList({"3 changes", "https://sp.example/lib/b.docx"}));
    EXPECT_EQ(shownTexts(window->notChanged), QStringList({"/docs/c.docx"}));
    EXPECT_EQ(shownTexts(window->links), QStringList({"/docs/e.docx:http://broken"}));
    // changedCount counts top-level rows of the changed list: a and b give 2.
    EXPECT_EQ(window->changedCount(), 2);

    const TResultNodeData& second = row(window->changed, 1);
    EXPECT_EQ(second.fileNumber, 2);
    EXPECT_EQ(second.filename, "/tmp/work/b.docx");
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(second.displayName, "https://sp.example/lib/b.docx");
    EXPECT_EQ(row(window->changed, 0).displayName, "/docs/a.docx") << "no display name: the file";
    const TResultNodeData& notChanged = row(window->notChanged, 0);
    // Rows that carry no change count, such as not-changed and info rows, hold -1.
    EXPECT_EQ(notChanged.count, -1);
    EXPECT_TRUE(notChanged.text.isEmpty());
    EXPECT_EQ(row(window->infos, 0).count, -1);
}

TEST_F(StatusRowsTest, AnOfficeFileErrorGetsTheCorruptionHint)
{
    // This text is treated as an Office file error, so it gets an extra hint row right after its
    // own with the same number and file. Two adds therefore give three rows, and the plain "Access
    // denied" row lands at index 2.
    window->addErrorFile(5, "/docs/x.docx", "Word error 800A03EC opening", "");
    window->addErrorFile(6, "/docs/y.docx", "Access denied", "");
    ASSERT_EQ(window->errors->topLevelItemCount(), 3);
    EXPECT_EQ(row(window->errors, 1).text,
              "May be corrupted - try opening manually. Ensure Microsoft is closed before start");
    EXPECT_EQ(row(window->errors, 1).fileNumber, 5);
    EXPECT_EQ(row(window->errors, 1).filename, "/docs/x.docx");
    EXPECT_EQ(row(window->errors, 2).text, "Access denied");
}

TEST_F(StatusRowsTest, ALongErrorRowReadsWholeAndCopies)
{
    // Long enough that a 900-pixel-wide list can show it only by wrapping.
    const QString message = QStringLiteral("Cannot save the document: ") + QString(40, QLatin1Char('x')) +
                            QStringLiteral(" the folder /srv/share/departments/finance/2026/archive is full and ") +
                            QStringLiteral("the end of the message must stay readable");
    window->addErrorFile(7, "/docs/z.docx", message, "");
    window->show();
    // The errors tab is made current so its list is laid out and its rows get real heights.
    window->PageControl1->setCurrentIndex(window->PageControl1->indexOf(window->errors->parentWidget()));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));

    // The window opens large enough to read a message, and a longer one
    // wraps onto further lines instead of being cut.
    EXPECT_GE(window->width(), 900);
    QTreeWidget* list = window->errors;
    EXPECT_TRUE(list->wordWrap());
    EXPECT_EQ(list->textElideMode(), Qt::ElideNone);
    QTreeWidgetItem* item = list->topLevelItem(0);
    // A row taller than one and a half line spacings has wrapped onto at least a second line. The
    // check polls for up to 5 seconds because row heights settle only after the window is exposed
    // and laid out.
    const int oneLine = list->fontMetrics().lineSpacing();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->visualItemRect(item).height() > oneLine * 3 / 2; }, 5000))
        << "the row is " << list->visualItemRect(item).height() << " pixels high";
    // The tooltip holds the whole message whatever the row shows.
    EXPECT_EQ(item->toolTip(0), message);

    // Ctrl+C copies the selected rows' texts.
    list->setFocus();
    item->setSelected(true);
    // Clearing first keeps an old clipboard text from passing the check.
    QApplication::clipboard()->clear();
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // The copy is each selected row's text followed by \r\n, here one row.
    EXPECT_EQ(QApplication::clipboard()->text(), message + QStringLiteral("\r\n"));
}

TEST_F(StatusRowsTest, TabsAppearWithTheirFirstRow)
{
    QTabWidget* tabs = window->PageControl1;
    const struct {
        TResultList list;
        const char* caption;
    } hidden[] = {{TResultList::errors, "Errors"}, {TResultList::infos, "Info"}, {TResultList::links, "Link Report"}};
    for (const auto& tab : hidden) {
        EXPECT_FALSE(tabs->isTabVisible(window->tabIndexOf(tab.list))) << tab.caption;
        EXPECT_EQ(tabs->tabText(window->tabIndexOf(tab.list)), tab.caption);
    }
    EXPECT_EQ(tabs->currentIndex(), 0) << "Progress first";
    QStringList pages;
    for (int i = 0; i < tabs->count(); ++i)
        pages << tabs->widget(i)->objectName();
    // The pages keep these object names in this order; a caption in a language file is matched to
    // its page by name.
    EXPECT_EQ(pages, QStringList({"TabSheet1", "TabSheet2", "TabSheet3", "linkReportSheet", "errorsSheet", "infosSheet"}))
        << "language files name the tabs by their pages";
    window->addErrorFile(1, "/d/a.docx", "bad", "");
    EXPECT_TRUE(tabs->isTabVisible(window->tabIndexOf(TResultList::errors)));
    EXPECT_FALSE(tabs->isTabVisible(window->tabIndexOf(TResultList::infos)));
    // An info row with number 0 and no file still makes its tab appear.
    window->addInfoFile(0, "", "App: note", "");
    window->addLinkReport(1, "/d/a.docx", "x", "");
    EXPECT_TRUE(tabs->isTabVisible(window->tabIndexOf(TResultList::infos)));
    EXPECT_TRUE(tabs->isTabVisible(window->tabIndexOf(TResultList::links)));
}

TEST_F(StatusRowsTest, ChildRowsGoUnderTheLastTopLevelRow)
{
    // With no top-level row to hang under, the child is dropped rather than added as a top-level
    // row.
    window->addChildRow(TResultList::changed, "lost", 1, "no parent yet");
    EXPECT_EQ(window->changed->topLevelItemCount(), 0) << "a child without a parent is dropped";
    window->addChangedFile(1, "/d/a.docx", "a", 2, "");
    window->addChangedFile(2, "/d/b.docx", "b", 5, "");
    window->addChildRow(TResultList::changed, "cat", 3, "cat - At least 3 change(s) made");
    window->addChildRow(TResultList::changed, "dog", 2, "dog - At least 2 change(s) made");

    QTreeWidgetItem* last = window->changed->topLevelItem(1);
    EXPECT_EQ(window->changed->topLevelItem(0)->childCount(), 0);
    ASSERT_EQ(last->childCount(), 2);
    // A child row has its term and count but no file of its own; fileOf takes the file from the
    // parent, here b.docx.
    const TResultNodeData* child = TResultNodeItem::dataOf(last->child(1));
    EXPECT_EQ(child->term, "dog");
    EXPECT_EQ(child->count, 2);
    EXPECT_TRUE(child->filename.isEmpty());
    EXPECT_EQ(last->child(1)->text(0), "dog - At least 2 change(s) made");
    EXPECT_EQ(TResultNodeItem::fileOf(last->child(1)), "/d/b.docx") << "a child's file is its parent's";
    EXPECT_EQ(window->changedCount(), 2) << "child rows are no documents";
}

// Backup buttons show only for a replacing job with backups on. A search-only job renames the two
// lists, with & markers on 2 and 3.
TEST_F(StatusRowsTest, JobTypeSetsCaptionsAndBackupButtons)
{
    const struct {
        bool justFind;
        bool backup;
        bool buttonsShown;
        const char* changedCaption;
        const char* notChangedCaption;
    } cases[] = {
        {false, true, true, "Files changed", "Files not changed"},
        {false, false, false, "Files changed", "Files not changed"},
        {true, true, false, "&2 Files with search text", "&3 Files without search text"},
        {true, false, false, "&2 Files with search text", "&3 Files without search text"},
    };
    for (const auto& c : cases) {
        // A fresh form for each case, so captions or buttons left by an earlier case cannot pass a
        // later one.
        auto form = createForm<TTstatusForm>();
        form->setJobType(c.justFind, c.backup);
        const QString label = QString("justFind %1 backup %2").arg(c.justFind).arg(c.backup);
        EXPECT_EQ(!form->removeBakButton->isHidden(), c.buttonsShown) << label.toStdString();
        EXPECT_EQ(!form->restoreBakButton->isHidden(), c.buttonsShown) << label.toStdString();
        EXPECT_FALSE(form->removeBakButton->isEnabled()) << "disabled while the job runs";
        QTabWidget* tabs = form->PageControl1;
        EXPECT_EQ(tabs->tabText(form->tabIndexOf(TResultList::changed)), c.changedCaption);
        EXPECT_EQ(tabs->tabText(form->tabIndexOf(TResultList::notChanged)), c.notChangedCaption);
    }
}

TEST_F(StatusRowsTest, StatusAndProgressReachTheirControls)
{
    // The texts a new window shows before any status arrives.
    EXPECT_EQ(window->statusText->text(), "Processing document 0 of 0");
    EXPECT_EQ(window->TimeLabel->text(), "Scans");
    window->setStatus("Processing document 2 of 7");
    window->setTaskProgressPercentage(40);
    window->setVersionText("Word 16.0");
    window->setChangesMadeText("4 changes");
    window->sharePointStartWork("Downloading a.docx");
    EXPECT_EQ(window->statusText->text(), "Processing document 2 of 7");
    EXPECT_EQ(window->taskProgress->value(), 40);
    EXPECT_EQ(window->version->text(), "Word 16.0");
    EXPECT_EQ(window->ChangesMade->text(), "4 changes");
    // Start work shows its text with a prefix on its own label, and finish clears that label.
    EXPECT_EQ(window->lblSharePointStatus->text(), "SharePoint: Downloading a.docx");
    window->sharePointFinishWork();
    EXPECT_TRUE(window->lblSharePointStatus->text().isEmpty());
}

TEST_F(StatusRowsTest, ALongStatusKeepsItsStartAndItsDocumentInView)
{
    window->show();
    const QString text = "Document 11 of 20 [Folders processed so far: 0]: /home/ann/Documents/" + QString(200, 'x') +
                         "/chapter 11.docx";
    // Over 200 characters, too long for the label's width.
    window->setStatus(text);
    EXPECT_EQ(window->statusText->text(), text) << "the whole text is kept";
    // text() keeps the whole status, while the elided label shows a shortened text that keeps the
    // start, with the document number, and the end, with the file name.
    const QString shown = static_cast<TElidedLabel*>(window->statusText)->shownText();
    EXPECT_TRUE(shown.startsWith("Document 11 of 20")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("chapter 11.docx")) << shown.toStdString();
    EXPECT_LT(shown.size(), text.size());
    EXPECT_TRUE(window->changed->wordWrap()) << "rows wrap rather than lose their middle";
}

TEST_F(StatusRowsTest, CompleteWithoutChangesOffersTheTroubleshootingGuide)
{
    // Both timers are started so the test can see complete() stop them.
    linkRunningJob(true);
    window->setTimeoutTimerEnabled(true);
    window->setProgressTimerEnabled(true);
    window->addNotChangedFile(1, "/d/a.docx", "");
    window->setStatus("Complete. 0 documents contained the search text (1 processed)");
    // The not-responding dialog is held through a QPointer to see that complete() frees it.
    QPointer<TcheckOffice> dialog = window->checkOffice.data();
    ASSERT_TRUE(dialog);

    window->complete();
    // The dialog goes through deferred deletion, so it is gone only after this runs.
    handleDeferredDeletes();

    EXPECT_EQ(window->thread(), nullptr);
    EXPECT_FALSE(dialog) << "the not-responding dialog is freed";
    EXPECT_FALSE(window->checkOffice);
    EXPECT_FALSE(window->TimeoutTimer->isActive());
    EXPECT_FALSE(window->progressTimer->isActive());
    EXPECT_EQ(window->cancelFace(), TTstatusForm::TCancelFace::OK);
    EXPECT_EQ(window->cancelButton->text(), "&OK");
    EXPECT_EQ(window->windowTitle(), "Complete. 0 documents contained the search text (1 processed)");
    EXPECT_EQ(window->PageControl1->currentIndex(), window->tabIndexOf(TResultList::changed));
    EXPECT_TRUE(window->TimeLabel->text().startsWith("Opening document... ")) << "the time is shown once more";
    ASSERT_EQ(window->changed->topLevelItemCount(), 1);
    // With no changed rows at the end, complete() adds a guide row numbered 0 with count 0. Its
    // file is the troubleshooting page keyed "nochanges", so opening the row opens that page.
    const TResultNodeData& guide = row(window->changed, 0);
    EXPECT_EQ(guide.fileNumber, 0);
    EXPECT_EQ(guide.count, 0);
    EXPECT_EQ(guide.text, "** Click here for our Troubleshooting Guide...");
    EXPECT_EQ(guide.filename, GetRegistration().troubleshootingPage("nochanges"));
    EXPECT_TRUE(guide.filename.endsWith("&source=nochanges"));
    EXPECT_FALSE(window->removeBakButton->isEnabled()) << "no copies: nothing to enable";
    // With the dialog already freed, hiding it must not throw.
    EXPECT_NO_THROW(window->hideNotRespondingDialog()) << "the job may still ask after the end";
}

// Changed rows exist, so complete() adds no guide row and the list keeps one row.
TEST_F(StatusRowsTest, CompleteAfterChangesAddsNoGuide)
{
    linkRunningJob();
    window->addChangedFile(1, "/d/a.docx", "changed", 1, "");
    window->complete();
    EXPECT_EQ(window->changed->topLevelItemCount(), 1);
}

// The counts say what happened to the files. A document the job wrote is
// changed, also with error rows of its own (numbered, or, as the job's rows
// while it works on a document are, numbered 0 under its name), and the
// changed count says how many have errors; one not written is unchanged
// without error rows and failed with them. Only a row of no document is one
// of the "other errors". The window's title says the same.
TEST_F(StatusRowsTest, ChangedDocumentsWithErrorsAreChangedAndUnwrittenOnesWithErrorsFailed)
{
    linkRunningJob();
    window->addChangedFile(1, "/d/forms.docx", "changed", 3, "");
    window->addErrorFile(0, "/d/forms.docx", "/d/forms.docx: The document is protected", "");
    window->addErrorFile(0, "/d/forms.docx", "/d/forms.docx: The document is protected", "");
    window->addChangedFile(2, "/d/b.docx", "changed", 1, "");
    window->addNotChangedFile(3, "/d/c.docx", "");
    window->addErrorFile(4, "/d/d.docx", "cannot open", "");
    window->addNotChangedFile(5, "/d/e.docx", "");
    window->addErrorFile(0, "/d/e.docx", "/d/e.docx: the find text contains ^C", "");
    window->addChangedFile(6, "/d/f.docx", "changed", 1, "");
    window->addErrorFile(6, "/d/f.docx", "Warning - could not reprotect file", "");
    window->addErrorFile(0, "/d/locked.docx", "/d/locked.docx-Read Only file skipped", "");
    window->setStatus("Complete. 3 documents changed (6 processed)");

    // Tracing the rows above: forms, b and f were written, so changed is 3. forms has two
    // 0-numbered rows under its name and f has a numbered one, so changedWithErrors is 2. c is
    // unchanged with no error. d, which has only an error, and e, unchanged but with an error, are
    // failed, which gives 2. locked has no document row, so otherErrors is 1.
    const TJobCounts counts = CountDocuments(*window);
    EXPECT_EQ(counts.changed, 3);
    EXPECT_EQ(counts.changedWithErrors, 2);
    EXPECT_EQ(counts.unchanged, 1);
    EXPECT_EQ(counts.failed, 2);
    EXPECT_EQ(counts.otherErrors, 1);
    // An empty report path reads "none", and the processed figure comes from the status text.
    EXPECT_EQ(SummaryLine(counts, QString(), "/l.log"),
              "Scribane: 6 documents processed: 3 changed (2 with errors), 1 unchanged, 2 failed, 1 other errors; "
              "report: none; log: /l.log");

    window->complete();
    // Because errors exist, the title adds the error counts to the end text.
    EXPECT_EQ(window->windowTitle(),
              "Complete. 3 documents changed (6 processed), 2 of them with errors, 2 failed, 1 other errors");
}

TEST_F(StatusRowsTest, AJobWithoutErrorsKeepsItsOwnEndTextAsTitle)
{
    linkRunningJob();
    window->addChangedFile(1, "/d/a.docx", "changed", 1, "");
    window->addNotChangedFile(2, "/d/b.docx", "");
    window->setStatus("Complete. 1 documents changed (2 processed)");
    const TJobCounts counts = CountDocuments(*window);
    // Without errors, the summary leaves out both "with errors" and the other-errors part.
    EXPECT_EQ(SummaryLine(counts, "/r.xml", "/l.log"),
              "Scribane: 2 documents processed: 1 changed, 1 unchanged, 0 failed; report: /r.xml; log: /l.log");
    window->complete();
    EXPECT_EQ(window->windowTitle(), "Complete. 1 documents changed (2 processed)");
}

TEST_F(StatusRowsTest, ASearchOnlyJobCountsDocumentsWithAndWithoutHits)
{
    linkRunningJob(true);
    // Once the job type is search-only, the counts speak of documents with and without hits
    // instead of changed and unchanged.
    window->setJobType(true, false);
    window->addChangedFile(1, "/d/a.docx", "found", 2, "");
    window->addNotChangedFile(2, "/d/b.docx", "");
    window->addChangedFile(3, "/d/c.docx", "found", 1, "");
    window->addErrorFile(0, "/d/c.docx", "/d/c.docx: the find text contains ^C", "");
    const TJobCounts counts = CountDocuments(*window);
    EXPECT_TRUE(counts.searchOnly);
    EXPECT_EQ(SummaryLine(counts, "/r.xml", "/l.log"),
              "Scribane: 3 documents processed: 2 with hits (1 with errors), 1 without, 0 failed; report: /r.xml; "
              "log: /l.log");
}

// Tenths are cut, not rounded: 5340 ms gives 0:00:05.3 and 3723999 ms gives 1:02:03.9. Hours are
// taken within the day, so 24 h 5 s shows 0:00:05.0. A negative time shows as zero.
TEST(ElapsedTimeTextTest, HoursOfTheDayMinutesSecondsAndTenths)
{
    constexpr qint64 second = 1000;
    constexpr qint64 hour = 3600 * second;
    const struct {
        bool opening;
        int scans;
        qint64 elapsed;
        const char* text;
    } cases[] = {
        {true, 0, 0, "Opening document... 0:00:00.0 seconds"},
        {false, 12, 5 * second + 340, "Scanning 12, 0:00:05.3 seconds"},
        {false, 3, hour + 2 * 60 * second + 3 * second + 999, "Scanning 3, 1:02:03.9 seconds"},
        {false, 7, 24 * hour + 5 * second, "Scanning 7, 0:00:05.0 seconds"},
        {true, 0, 23 * hour + 59 * 60 * second + 59 * second, "Opening document... 23:59:59.0 seconds"},
        {true, 0, -5 * second, "Opening document... 0:00:00.0 seconds"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ElapsedTimeText(c.opening, c.scans, c.elapsed), c.text) << c.elapsed;
}

TEST_F(StatusRowsTest, TheTimerShowsTheTimeSinceTheStart)
{
    const QDateTime start(QDate(2026, 3, 1), QTime(10, 0));
    // The clock stands one day and five seconds after the start, so the hours wrap and the label
    // shows five seconds.
    env->setNow(start.addSecs(24 * 3600 + 5));
    window->flags()->startTimeMs = start.toMSecsSinceEpoch();
    // With openingDoc false, the label takes the "Scanning <scans>" form instead of "Opening
    // document...".
    window->flags()->openingDoc = false;
    window->flags()->scans = 9;
    window->progressTimerTimer();
    EXPECT_EQ(window->TimeLabel->text(), "Scanning 9, 0:00:05.0 seconds");
}

} // namespace
} // namespace scribane::testing
