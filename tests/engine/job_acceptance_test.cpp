// Whole jobs as a user runs them: a folder scan over a mix of documents Word
// takes and files it refuses, the restart file and a restarted scan, the
// file dates a job keeps, Word's read-only recommendation, and a document
// that fails half-way.

#include "tests/engine/job_fixture.h"

#include "compound_fixture.h"
#include "docx_fixture.h"
#include "engine/scan/folder_listing.h"
#include "foundation/context/registration.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/system/whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace scribane::testing {
namespace {

using ole::OleObject;
using word::test::DocxBuilder;
using word::test::para;

// ASSERT in a void helper returns from the helper only; the failure still marks the test, but the
// caller goes on.
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The top-level rows of documents (numbered rows), in the order they came.
std::vector<RecordedRow> documentRows(const RecordingStatusWindow& window)
{
    // Child rows and rows without a file number (those the scan writes) are dropped, so index i
    // here is the document numbered i + 1.
    std::vector<RecordedRow> rows;
    for (const RecordedRow& row : window.allRows())
        if (!row.child && row.fileNumber > 0)
            rows.push_back(row);
    return rows;
}

// The rows the scan gave through the job thread: the text follows the name
// of what the row is about and ": " ("App: " when it is about nothing in
// particular), unless it names it first itself.
std::vector<RecordedRow> scanRows(const RecordingStatusWindow& window, const QString& text,
                                  TResultList list = TResultList::errors)
{
    // Only rows without a file number are matched, in any of the three forms the text may take, so
    // callers pass the bare message.
    std::vector<RecordedRow> found;
    for (const RecordedRow& row : window.rows(list))
        if (row.fileNumber == 0 && (row.text == QStringLiteral("App: ") + text ||
                                    (!row.fileName.isEmpty() && row.text == row.fileName + QStringLiteral(": ") + text) ||
                                    (!row.fileName.isEmpty() && row.text == text && text.startsWith(row.fileName))))
            found.push_back(row);
    return found;
}

class JobAcceptance : public JobTest {
protected:
    // A folder-scan job over the temporary folder.
    std::unique_ptr<TSettings> folderJob(const QString& fileType)
    {
        // The job scans only the temporary folder itself, without subfolders and without backups,
        // so the folder's file list can be checked exactly afterwards. Tests that need more, such
        // as the 1,100-document test, change these settings on the returned object.
        auto settings = newSettings();
        settings->SetFileMode(0);
        settings->SetStartFolder(dir.path());
        settings->SetFileType(fileType);
        settings->SetSearch_Subdir(false);
        settings->SetBackup(false);
        return settings;
    }
};

// --- A folder scan over documents Word takes and files it refuses ---------

TEST_F(JobAcceptance, AFolderScanProcessesWhatWordTakesAndGivesEachRefusedFileItsRow)
{
    const QString good1 = makeDocument(QStringLiteral("a_good.docx"), {QStringLiteral("cat and cat")});
    const QString good2 = makeDocument(QStringLiteral("b_good.docx"), {QStringLiteral("a cat")});
    const QString readOnly = makeDocument(QStringLiteral("c_readonly.docx"), {QStringLiteral("cat")});
    // Mode 0444 makes the file read-only, so the scan reports it and never hands it to Word.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    const QString shortcut = path(QStringLiteral("b_shortcut.lnk"));
    writeFile(shortcut, QByteArray("L\0\0\0", 4));
    const QString encrypted = path(QStringLiteral("d_encrypted.docx"));
    // A compound file holding only the streams named here, with no real content.
    writeFile(encrypted, word::test::compoundFile({"EncryptionInfo", "EncryptedPackage"}));
    const QString legacy = path(QStringLiteral("e_legacy.doc"));
    writeFile(legacy, word::test::compoundFile({"WordDocument", "1Table"}));
    const QString text = path(QStringLiteral("f_notes.txt"));
    writeFile(text, QByteArray("plain notes\n"));
    const QString page = path(QStringLiteral("g_page.htm"));
    writeFile(page, QByteArray("<html><body><p>a page</p></body></html>\n"));
    // Word's owner file of an open document: a length byte, the user's name, padding.
    const QString owner = path(QStringLiteral("~$zowner.docx"));
    writeFile(owner, QByteArray("\x05") + QByteArray("alice") + QByteArray(156, ' '));

    // Every file the job must not touch, by content and dates, to be compared once the job has
    // run.
    std::map<QString, FileState> before;
    for (const QString& file : {readOnly, shortcut, encrypted, legacy, text, page, owner})
        before[file] = fileState(file);

    // The pattern matches every file, so the scan meets the shortcut, the text and web files and
    // the owner file as well as the documents.
    auto settings = folderJob(QStringLiteral("*.*"));
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));

    // Both occurrences in the first document are replaced; Word ends the body text with its
    // paragraph mark.
    EXPECT_EQ(bodyText(good1), QStringLiteral("dog and dog\r"));
    EXPECT_EQ(bodyText(good2), QStringLiteral("a dog\r"));
    for (const auto& [file, state] : before)
        EXPECT_EQ(fileState(file), state) << file.toStdString();

    // Documents in the folder's name order; the shortcut and the read-only
    // document are never queued.
    const std::vector<RecordedRow> rows = documentRows(window);
    // The seven queued files in name order, numbered 1 to 7 with no gaps. b_shortcut sorts between
    // the two good documents and c_readonly before d_encrypted, yet neither takes a number. The
    // owner file sorts last because its name starts with '~'.
    const std::vector<std::pair<QString, TResultList>> expected = {
        {good1, TResultList::changed},  {good2, TResultList::changed}, {encrypted, TResultList::errors},
        {legacy, TResultList::errors},  {text, TResultList::errors},   {page, TResultList::errors},
        {owner, TResultList::errors},
    };
    // ASSERT, not EXPECT: the loop below indexes both vectors with the same i.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].text.toStdString());
        EXPECT_EQ(rows[i].fileNumber, int(i + 1));
        EXPECT_EQ(rows[i].fileName, expected[i].first);
        EXPECT_EQ(rows[i].list, expected[i].second);
        if (expected[i].second == TResultList::errors) {
            // "<name>-<Word's reason>", the reason never empty.
            EXPECT_TRUE(rows[i].text.startsWith(expected[i].first + QStringLiteral("-")));
            EXPECT_GT(rows[i].text.size(), expected[i].first.size() + 1);
        }
    }
    // rows[2] is the encrypted document, the third queued after the two good ones.
    EXPECT_TRUE(rows[2].text.contains(QStringLiteral("password"))) << rows[2].text.toStdString();

    // The scan's row for the read-only document, whenever it came.
    EXPECT_EQ(scanRows(window, readOnly + QStringLiteral("-Read Only file skipped")).size(), 1u);
    // The hint for text and web files, once, for the first of them.
    int hints = 0;
    // Both the text file and the web page are queued, yet the hint is written once and names the
    // .TXT extension of the first of them.
    for (const RecordedRow& row : window.rows(TResultList::errors))
        if (row.text.startsWith(QStringLiteral("Suggestion - to process "))) {
            ++hints;
            EXPECT_EQ(row.text, QStringLiteral("Suggestion - to process .TXT files use Runelast Pro - it is 1000x faster than ") +
                                    GetProgramName());
            EXPECT_EQ(row.fileNumber, 0);
        }
    EXPECT_EQ(hints, 1);
    // The shortcut is passed over without any row at all.
    for (const RecordedRow& row : window.allRows())
        EXPECT_FALSE(row.text.contains(QStringLiteral("shortcut"))) << row.text.toStdString();
    // Seven processed counts the seven queued files, refused ones included; only the two good
    // documents changed.
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (7 processed)"));
    // Nothing left behind beside the files.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 9);
}

// --- The restart file and a restarted scan --------------------------------

// The restart file names each document the job starts, written while Word
// opens it: the names reach the file in the job's order, and when the job
// ends the file names its last document.
TEST_F(JobAcceptance, EachDocumentStartedIsWrittenToTheRestartFile)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("cat")});
    auto settings = newSettings({a, b});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    // Saving the settings gives the job a current file name; the restart file's path is that name
    // with ".restart" added.
    const QString settingsFile = path(QStringLiteral("Jobs.SBJ"));
    settings->saveToFile(settingsFile);
    ASSERT_EQ(settings->CurrentFileName(), settingsFile);
    const QString restartFile = QFileInfo(settingsFile + QStringLiteral(".restart")).absoluteFilePath();
    std::mutex namedLock;
    QStringList named;
    // Word is opened on the job's thread, so this listener runs there. At each rename onto the
    // restart file it records the file's bytes in hex, so that prefix bytes and line ends are
    // compared exactly.
    const platform::DiskStepListener previous =
        platform::setDiskStepListener([&](platform::DiskStep step, const QString& stepPath) {
            if (step != platform::DiskStep::Renamed || stepPath != restartFile)
                return;
            QFile file(restartFile);
            // The lock guards the list shared between the job's thread and the test's thread.
            const std::lock_guard hold(namedLock);
            named << (file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().toHex()) : QString());
        });
    const bool ran = runJob(std::move(settings));
    // The previous listener is put back before ASSERT_TRUE can leave the test, so a failed run
    // never leaves this listener installed.
    platform::setDiskStepListener(previous);
    ASSERT_TRUE(ran);
    auto expectedContent = [](const QString& fileName) {
        // The content expected for each document: the three prefix bytes, the full name in UTF-8,
        // then CR LF.
        return QString::fromLatin1((QByteArray("\xEF\xBB\xBF") + fileName.toUtf8() + "\r\n").toHex());
    };
    EXPECT_EQ(named, QStringList({expectedContent(a), expectedContent(b)}));
    QFile file(settingsFile + QStringLiteral(".restart"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // After the job the file still names b, the last document started.
    EXPECT_EQ(file.readAll(), QByteArray("\xEF\xBB\xBF") + b.toUtf8() + "\r\n");
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (2 processed)"));
}

// After a power cut the restart file names the document the job was in or a
// later one, never one before a document already saved: its name reaches
// the disk before a document is written, and only then (a document the job
// leaves unchanged costs no folder sync).
TEST_F(JobAcceptance, TheRestartNameReachesTheDiskBeforeItsDocumentIsSaved)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    // b holds no "cat", so the job leaves it unchanged; the expected steps below show that no
    // folder sync is made for it.
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("bird")});
    const QString c = makeDocument(QStringLiteral("c.docx"), {QStringLiteral("cat")});
    std::map<QString, FileState> before;
    for (const QString& file : {a, b, c})
        before[file] = fileState(file);
    auto settings = newSettings({a, b, c});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    const QString settingsFile = path(QStringLiteral("Jobs.SBJ"));
    settings->saveToFile(settingsFile);
    const QString restartFile = QFileInfo(settingsFile + QStringLiteral(".restart")).absoluteFilePath();
    const QString folder = QFileInfo(settingsFile).absolutePath();
    QStringList steps;
    const platform::DiskStepListener previous =
        platform::setDiskStepListener([&](platform::DiskStep step, const QString& stepPath) {
            // Only steps on the restart file or on the settings file's folder are recorded.
            if (stepPath != restartFile && stepPath != folder)
                return;
            QFile file(restartFile);
            // The name in the file: the three prefix bytes are skipped, the line end trimmed, and
            // only the file name kept.
            const QString named = file.open(QIODevice::ReadOnly) ? QFileInfo(QString::fromUtf8(file.readAll().mid(3).trimmed())).fileName()
                                                                 : QString();
            // A folder sync is logged with whether the named document still matches its state
            // before the job; "not yet saved" shows that the name reached the disk before the
            // document was written.
            if (step == platform::DiskStep::FolderSynced)
                steps << QStringLiteral("folder synced naming ") + named +
                             (fileState(path(named)) == before[path(named)] ? QStringLiteral(", not yet saved") : QStringLiteral(", saved"));
            else if (step == platform::DiskStep::Renamed)
                steps << QStringLiteral("renamed to ") + named;
            else
                steps << QStringLiteral("data synced");
        });
    const bool ran = runJob(std::move(settings));
    platform::setDiskStepListener(previous);
    ASSERT_TRUE(ran);
    // b's name is written while the job goes on with b, so it may be
    // passed over for c's on a busy machine; a's and c's are waited for.
    const qsizetype namedB = steps.indexOf(QStringLiteral("renamed to b.docx"));
    if (namedB > 0 && steps[namedB - 1] == QStringLiteral("data synced"))
        steps.remove(namedB - 1, 2);
    // a and c each get a data sync, a rename and a folder sync, in that order, and each folder
    // sync comes while its document is still unsaved.
    EXPECT_EQ(steps, QStringList({QStringLiteral("data synced"), QStringLiteral("renamed to a.docx"),
                                  QStringLiteral("folder synced naming a.docx, not yet saved"), QStringLiteral("data synced"),
                                  QStringLiteral("renamed to c.docx"),
                                  QStringLiteral("folder synced naming c.docx, not yet saved")}));
    EXPECT_NE(fileState(a), before[a]);
    EXPECT_EQ(fileState(b), before[b]);
    EXPECT_NE(fileState(c), before[c]);
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (3 processed)"));
}

TEST_F(JobAcceptance, ARestartedScanResumesAfterTheRestartDocumentInTheJobsOrder)
{
    // The documents are created out of order, so the order of processing cannot come from
    // creation.
    for (const char* name : {"p.docx", "a.docx", "m.docx", "z.docx", "c.docx", "k.docx"})
        makeDocument(QString::fromLatin1(name), {QStringLiteral("cat")});
    QStringList names;
    for (const char* name : {"a.docx", "c.docx", "k.docx", "m.docx", "p.docx", "z.docx"})
        names << path(QString::fromLatin1(name));
    std::map<QString, FileState> before;
    for (const QString& file : names)
        before[file] = fileState(file);

    auto settings = folderJob(QStringLiteral("*.docx"));
    // names[3] is m.docx, so only p.docx and z.docx (names.mid(4)) are processed.
    settings->SetRestartFileName(names[3]);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));

    QStringList processed;
    for (const RecordedRow& row : documentRows(window))
        processed << row.fileName;
    EXPECT_EQ(processed, names.mid(4));
    // a, c and k come before the restart document, and m is the restart document itself; none of
    // the four is touched.
    for (const QString& file : names.mid(0, 4))
        EXPECT_EQ(fileState(file), before[file]) << file.toStdString();
    // Three skipped: a, c and k. The note adds that m, the restart document, was skipped as well.
    const QString note = QStringLiteral("Note: 3 files skipped, as was the document being processed when the job stopped: check it");
    // The note is logged once, as an info row naming the restart document, and not as an error.
    const std::vector<RecordedRow> notes = scanRows(window, note, TResultList::infos);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].fileName, names[3]);
    EXPECT_TRUE(scanRows(window, note).empty()) << "the note is no error";
    // Two processed and two changed: p and z.
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (2 processed)"));
}

TEST_F(JobAcceptance, ARestartDocumentNeverMetSkipsEveryDocument)
{
    std::map<QString, FileState> before;
    for (const char* name : {"a.docx", "b.docx", "z.docx"}) {
        const QString file = makeDocument(QString::fromLatin1(name), {QStringLiteral("cat")});
        before[file] = fileState(file);
    }
    // No document with this name exists, so the scan never meets the restart document.
    const QString gone = path(QStringLiteral("gone.docx"));
    auto settings = folderJob(QStringLiteral("*.docx"));
    settings->SetRestartFileName(gone);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));

    for (const auto& [file, state] : before)
        EXPECT_EQ(fileState(file), state) << file.toStdString();
    EXPECT_TRUE(documentRows(window).empty());
    // None of the three documents is processed, and one scan row gives the name and the count.
    EXPECT_EQ(scanRows(window, QStringLiteral("Did not find restart filename [%1], 3 files skipped").arg(gone)).size(), 1u);
}

// A job over more than 1,000 documents and a subfolder, stopped while its
// restart file names a document of the first thousand, then resumed from
// that name: every document is changed exactly once (the one it was in may
// have been changed by the stopped run, or not), however the scan's pause
// above 999 queued names fell in either run.
TEST_F(JobAcceptance, AStoppedJobResumedFromItsRestartFileChangesEveryDocumentOnce)
{
    const QString model = makeDocument(QStringLiteral("model.docx"), {QStringLiteral("cat")});
    const QString folder = path(QStringLiteral("documents"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/a")));
    QStringList documents;
    // Four-digit zero padding makes name order match number order, from m0000 to m1099.
    for (int i = 0; i < 1100; ++i)
        documents << folder + QStringLiteral("/m%1.docx").arg(i, 4, 10, QLatin1Char('0'));
    documents << folder + QStringLiteral("/a/a1.docx") << folder + QStringLiteral("/a/a2.docx");
    for (const QString& document : documents)
        ASSERT_TRUE(QFile::copy(model, document));
    // m0300 is the 301st of the m documents in name order.
    const QString stopAt = folder + QStringLiteral("/m0300.docx");

    // Each run saves its settings to the same file, so both runs share one restart file path.
    auto job = [&](const QString& restartName) {
        auto settings = folderJob(QStringLiteral("*.docx"));
        settings->SetStartFolder(folder);
        settings->SetSearch_Subdir(true);
        settings->SetRestartFileName(restartName);
        // Replacing "cat" with "cats" shows a second pass: a document changed twice would read
        // "catss", so "cats" proves exactly one change.
        addLine(*settings, QStringLiteral("cat"), QStringLiteral("cats"));
        settings->saveToFile(path(QStringLiteral("Resumed.SBJ")));
        return settings;
    };
    const QString restartFile = QFileInfo(path(QStringLiteral("Resumed.SBJ.restart"))).absoluteFilePath();
    // Reads the restart file without its three prefix bytes and line end; it gives an empty name
    // if the file cannot be opened.
    auto restartName = [&] {
        QFile file(restartFile);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().mid(3)).trimmed() : QString();
    };
    // The stop comes while the restart file names the document.
    const platform::DiskStepListener previous =
        platform::setDiskStepListener([&](platform::DiskStep step, const QString& stepPath) {
            // The stop is asked for at the moment the restart file comes to name m0300, so the
            // first run ends while it is on that document.
            if (step == platform::DiskStep::Renamed && stepPath == restartFile && restartName() == stopAt)
                window.flags()->terminated = true;
        });
    // The first run starts without a restart name, from the top of the folder.
    const bool stopped = runJob(job(QString()));
    platform::setDiskStepListener(previous);
    ASSERT_TRUE(stopped);
    // After the stop, the file still names the document the run was on.
    ASSERT_EQ(restartName(), stopAt);

    // The flag is cleared, and the second run resumes from the name the first run left.
    window.flags()->terminated = false;
    ASSERT_TRUE(runJob(job(restartName())));
    for (const QString& document : documents) {
        const QString text = bodyText(document);
        if (document == stopAt) {
            // The stopped run may or may not have saved m0300 before it stopped; either result is
            // one change at most.
            EXPECT_TRUE(text == QStringLiteral("cat\r") || text == QStringLiteral("cats\r")) << text.toStdString();
        } else {
            EXPECT_EQ(text, QStringLiteral("cats\r")) << document.toStdString();
        }
    }
    // 300 skipped is m0000 to m0299; the subfolder's two documents are therefore not counted, as
    // they come after m0300 in the job's order.
    EXPECT_EQ(scanRows(window, QStringLiteral("Note: 300 files skipped, as was the document being processed when the job "
                                              "stopped: check it"),
                       TResultList::infos)
                  .size(),
              1u);
}

// --- File dates -------------------------------------------------------------

struct DatesCase {
    // The job's two date options, then which of the file's two dates the test expects unchanged.
    const char* name;
    bool retainFileDates;
    bool retainLastAccess;
    bool keepsModified;
    bool keepsAccessed;
    // The document recommends read-only: the job puts a new file in its place.
    bool recommended = false;
};

class FileDates : public JobAcceptance, public ::testing::WithParamInterface<DatesCase> {};

TEST_P(FileDates, AreKeptAsTheJobAsks)
{
    // Each case runs against one freshly written document.
    const DatesCase& c = GetParam();
    const QString a = path(QStringLiteral("a.docx"));
    DocxBuilder builder(para({"cat"}));
    // A document that recommends read-only; the job puts a new file in its place, as the field's
    // comment says.
    if (c.recommended)
        builder.settingsXml("<w:writeProtection w:recommended=\"1\"/>");
    builder.write(a);
    // Whole seconds, days ago: any change shows.
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 5 * 86400);
    const QDateTime accessed = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 3 * 86400);
    {
        QFile file(a);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Both dates are set on the file directly before the job runs.
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        ASSERT_TRUE(file.setFileTime(accessed, QFileDevice::FileAccessTime));
    }
    auto settings = newSettings({a});
    settings->SetRetainFileDates(c.retainFileDates);
    settings->SetRetainLastAccess(c.retainLastAccess);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));
    // The test holds only if the document really was changed and written.
    ASSERT_EQ(window.lastStatus(), QStringLiteral("Complete. 1 documents changed (1 processed)"));

    const QFileInfo info(a);
    // A modification date that was not kept must be more than a day later than the old one, that
    // is, set by the job's write.
    if (c.keepsModified) {
        EXPECT_EQ(info.lastModified(), modified);
    } else {
        EXPECT_GT(info.lastModified(), modified.addSecs(86400));
    }
    // When the last access date is not to be kept, it is not checked at all.
    if (c.keepsAccessed) {
        EXPECT_EQ(info.lastRead(), accessed);
    }
    EXPECT_EQ(bodyText(a), QStringLiteral("dog\r"));
}

// Each row gives the two options and then the expected result. RetainFileDates keeps both dates;
// RetainLastAccess on its own keeps only the access date; the last two rows repeat this for a
// document the job replaces with a new file.
const DatesCase DatesCases[] = {
    {"RetainFileDates", true, false, true, true},
    {"Both", true, true, true, true},
    {"RetainLastAccessAlone", false, true, false, true},
    {"Neither", false, false, false, false},
    {"RetainFileDatesOfAReplacedFile", true, false, true, true, true},
    {"RetainLastAccessOfAReplacedFile", false, true, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FileDates, ::testing::ValuesIn(DatesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Word's read-only recommendation ----------------------------------------

struct RecommendCase {
    // readOnlyRecommend is 0, 1 or 2: the table below expects 0 to leave the recommendation as it
    // was, 1 to clear it and 2 to set it.
    const char* name;
    int readOnlyRecommend;
    bool recommendedBefore;
    bool backup;
    bool recommendedAfter;
    // A read-only file (mode 0444), changed with the job's ReadOnly option.
    bool readOnlyFile = false;
};

class ReadOnlyRecommendation : public JobAcceptance, public ::testing::WithParamInterface<RecommendCase> {};

// A second Word instance opens the file read-only (the third argument of Open), reads the flag and
// closes without saving, so the check leaves the file as it was.
bool recommendsReadOnly(const QString& fileName)
{
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {fileName, false, true}).toObject();
    const bool recommended = doc.get(QStringLiteral("ReadOnlyRecommended")).toBool();
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    word.call(QStringLiteral("Quit"));
    return recommended;
}

TEST_P(ReadOnlyRecommendation, EndsAsTheJobAsksWithTheDocumentInItsPlace)
{
    const RecommendCase& c = GetParam();
    const QString a = path(QStringLiteral("report.docx"));
    DocxBuilder builder(para({"a cat"}));
    if (c.recommendedBefore)
        builder.settingsXml("<w:writeProtection w:recommended=\"1\"/>");
    builder.write(a);
    if (c.readOnlyFile) {
        // Made read-only before the mode is read, so modeBefore is 0444 in these cases and must be
        // the same afterwards.
        ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0444), 0);
    }
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &status), 0);
    // Only the permission bits, the ones the job could change.
    const mode_t modeBefore = status.st_mode & 07777;
    ASSERT_EQ(recommendsReadOnly(a), c.recommendedBefore);
    const FileState original = fileState(a);
    // Someone else's file with the name the recommendation change would use first.
    const QString unrelated = a + QStringLiteral(".new");
    writeFile(unrelated, QByteArray("not the job's"));
    const FileState unrelatedBefore = fileState(unrelated);

    auto settings = newSettings({a});
    settings->SetReadOnlyRecommend(c.readOnlyRecommend);
    settings->SetBackup(c.backup);
    settings->SetReadOnly(c.readOnlyFile);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));

    ASSERT_EQ(::stat(QFile::encodeName(a).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, modeBefore);
    // gtest evaluates the message only on failure, so [0] is read only when the list is not empty.
    EXPECT_TRUE(window.rows(TResultList::errors).empty()) << window.rows(TResultList::errors)[0].text.toStdString();
    EXPECT_EQ(bodyText(a), QStringLiteral("a dog\r"));
    EXPECT_EQ(recommendsReadOnly(a), c.recommendedAfter);
    EXPECT_EQ(fileState(unrelated), unrelatedBefore);
    // The exact list of files afterwards: the document, the unrelated file and, with a backup,
    // report.bak; a temporary file left behind would add a name.
    QStringList expectedFiles = {QStringLiteral("report.docx"), QStringLiteral("report.docx.new")};
    if (c.backup) {
        expectedFiles << QStringLiteral("report.bak");
        // The backup holds the bytes from before the job.
        EXPECT_EQ(fileState(path(QStringLiteral("report.bak"))).bytes, original.bytes);
    }
    expectedFiles.sort();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expectedFiles);
    const auto changed = window.rows(TResultList::changed);
    ASSERT_FALSE(changed.empty());
    EXPECT_EQ(changed[0].fileName, a);
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 1 documents changed (1 processed)"));
}

// Cases with a read-only file pass the sixth field as true; the others take its default, false.
const RecommendCase RecommendCases[] = {
    {"UnchangedRecommended", 0, true, false, true},
    {"UnchangedPlain", 0, false, false, false},
    {"OffRecommended", 1, true, false, false},
    {"OffPlain", 1, false, false, false},
    {"OnRecommended", 2, true, false, true},
    {"OnPlain", 2, false, false, true},
    {"UnchangedRecommendedWithBackup", 0, true, true, true},
    {"OffRecommendedWithBackup", 1, true, true, false},
    {"OnPlainWithBackup", 2, false, true, true},
    {"UnchangedRecommendedReadOnlyFile", 0, true, false, true, true},
    {"OffRecommendedReadOnlyFile", 1, true, false, false, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyRecommendation, ::testing::ValuesIn(RecommendCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A document that fails half-way -----------------------------------------

// Passes every call through to the object it wraps; the wrapped results of
// chosen members are wrapped again, and a member may fail instead.
class PassThrough : public ole::Dispatch {
public:
    using Hook = std::function<ole::OleVariant(PassThrough& self, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                                               const QList<ole::DispatchArgument>& named)>;

    // Holds the wrapped object; hooks are added afterwards, one per member.
    explicit PassThrough(std::shared_ptr<ole::Dispatch> inner) : FInner(std::move(inner)) {}

    // The hook is keyed by the DispId the wrapped object gives for the name, so invoke finds it by
    // DispId.
    void hook(const QString& name, Hook run) { FHooks[FInner->getIDsOfNames({name}).value(0)] = std::move(run); }

    QList<ole::DispId> getIDsOfNames(const QStringList& names) override { return FInner->getIDsOfNames(names); }
    // A hooked member runs its hook in place of the call; any other member goes straight to the
    // wrapped object.
    ole::OleVariant invoke(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                           const QList<ole::DispatchArgument>& named) override
    {
        const auto hook = FHooks.find(member);
        if (hook != FHooks.end())
            return hook->second(*this, kind, positional, named);
        return FInner->invoke(member, kind, positional, named);
    }
    // Calls the wrapped object's member by name, without any hook, so a hook can reach the member
    // it replaces.
    ole::OleVariant forward(const QString& name, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                            const QList<ole::DispatchArgument>& named)
    {
        return FInner->invoke(FInner->getIDsOfNames({name}).value(0), kind, positional, named);
    }
    // The wrapped object itself, without the hooks.
    OleObject inner() const { return OleObject(FInner); }

private:
    std::shared_ptr<ole::Dispatch> FInner;
    // One hook per DispId; hooking a member again replaces its hook.
    std::map<ole::DispId, Hook> FHooks;
};

// A Word whose documents named "*broken*" are changed in memory and then
// fail while the job looks through their stories, as a Word that stops
// answering in the middle of a document does.
std::shared_ptr<ole::Dispatch> failingWord()
{
    auto application = std::make_shared<PassThrough>(ole::createOleObject(QStringLiteral("Word.Application")).dispatch());
    // Each call to Documents wraps the collection anew, so the Open hook applies to every fetch of
    // the collection.
    application->hook(QStringLiteral("Documents"), [](PassThrough& self, ole::InvokeKind kind, const auto& positional, const auto& named) {
        auto documents = std::make_shared<PassThrough>(self.forward(QStringLiteral("Documents"), kind, positional, named).toObject().dispatch());
        documents->hook(QStringLiteral("Open"), [](PassThrough& docs, ole::InvokeKind openKind, const auto& openPositional, const auto& openNamed) {
            const ole::OleVariant opened = docs.forward(QStringLiteral("Open"), openKind, openPositional, openNamed);
            // Only files whose path contains "broken" are wrapped; all others are returned as Word
            // opened them.
            if (!openPositional.value(0).toString().contains(QLatin1String("broken")))
                return opened;
            auto document = std::make_shared<PassThrough>(opened.toObject().dispatch());
            // The first StoryRanges call changes the body text in memory and then throws, so the
            // document is unsaved and the job fails on it.
            document->hook(QStringLiteral("StoryRanges"), [](PassThrough& doc, ole::InvokeKind, const auto&, const auto&) -> ole::OleVariant {
                doc.inner().getObject(QStringLiteral("Content")).put(QStringLiteral("Text"), QStringLiteral("half done"));
                // The error goes to the job as Word's message, code and source.
                throw ole::EOleException(QStringLiteral("The remote procedure call failed"), ole::HResult(0x800706BE),
                                         QStringLiteral("Microsoft Word"), QString(), 0);
            });
            return ole::OleVariant(OleObject(document));
        });
        return ole::OleVariant(OleObject(documents));
    });
    return application;
}

TEST_F(JobAcceptance, ADocumentThatFailsHalfWayIsClosedUnsavedAndTheJobGoesOn)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    const QString broken = makeDocument(QStringLiteral("b_broken.docx"), {QStringLiteral("cat")});
    const QString c = makeDocument(QStringLiteral("c.docx"), {QStringLiteral("cat")});
    // Read-only, changed with the job's ReadOnly option: read-only again afterwards.
    ASSERT_EQ(::chmod(QFile::encodeName(broken).constData(), 0444), 0);
    const FileState brokenBefore = fileState(broken);
    // Word 2013's versioned class, asked for by the job's Word version.
    ole::registerProgId(QStringLiteral("Word.Application.15"), [](const QString&) { return failingWord(); });
    auto settings = newSettings({a, broken, c});
    settings->SetBackup(false);
    settings->SetReadOnly(true);
    settings->SetAppVersion(8);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    const bool ended = runJob(std::move(settings));
    // Unregistered before the ASSERT, so no later test gets the failing Word.
    ole::unregisterProgId(QStringLiteral("Word.Application.15"));
    ASSERT_TRUE(ended);

    // The document's content and dates on disk are as before: the in-memory change was never
    // saved.
    EXPECT_EQ(fileState(broken), brokenBefore);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(broken).constData(), &status), 0);
    // The mode is 0444 again after the job.
    EXPECT_EQ(status.st_mode & 0777, 0444u);
    EXPECT_EQ(bodyText(a), QStringLiteral("dog\r"));
    EXPECT_EQ(bodyText(c), QStringLiteral("dog\r"));
    const std::vector<RecordedRow> rows = documentRows(window);
    // All three documents get a row; the failed one, second in order, is an error whose text
    // starts with Word's message and holds the file's path.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].list, TResultList::errors);
    EXPECT_EQ(rows[1].fileName, broken);
    EXPECT_TRUE(rows[1].text.startsWith(QStringLiteral("The remote procedure call failed-"))) << rows[1].text.toStdString();
    EXPECT_TRUE(rows[1].text.contains(broken)) << rows[1].text.toStdString();
    // Three processed with two changed: the failed document counts as processed but not changed.
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (3 processed)"));
    // Only the three documents remain: no backup and no new file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// The recommendation is changed on disk only after the search: a document
// that fails in its search is left as it was, whatever the job asks.
class FailingRecommended : public JobAcceptance, public ::testing::WithParamInterface<int> {};

TEST_P(FailingRecommended, IsLeftAsItWas)
{
    const int readOnlyRecommend = GetParam();
    const QString broken = path(QStringLiteral("broken%1.docx").arg(readOnlyRecommend));
    // The document recommends read-only before the job, for each of the three options.
    DocxBuilder(para({"a cat"})).settingsXml("<w:writeProtection w:recommended=\"1\"/>").write(broken);
    const FileState before = fileState(broken);
    ole::registerProgId(QStringLiteral("Word.Application.15"), [](const QString&) { return failingWord(); });
    auto settings = newSettings({broken});
    settings->SetBackup(false);
    settings->SetAppVersion(8);
    settings->SetReadOnlyRecommend(readOnlyRecommend);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    const bool ended = runJob(std::move(settings));
    ole::unregisterProgId(QStringLiteral("Word.Application.15"));
    ASSERT_TRUE(ended);

    // For 0, 1 and 2 alike the file is unchanged on disk, and no other file is left in the folder.
    EXPECT_EQ(fileState(broken), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QFileInfo(broken).fileName()}));
    EXPECT_TRUE(window.rows(TResultList::changed).empty());
    // One error row, the failed search, and no changed row.
    EXPECT_EQ(window.rows(TResultList::errors).size(), 1u);
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 0 documents changed (1 processed)"));
}

// 0, 1 and 2 are the three options of the recommendation table above.
INSTANTIATE_TEST_SUITE_P(ReadOnlyRecommend, FailingRecommended, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return "Recommend" + std::to_string(info.param); });

// A Word whose second opening of a document fails at its Save: a document
// whose "read-only recommended" flag the job clears is saved with the job's
// changes and opened again for its last steps.
std::shared_ptr<ole::Dispatch> wordFailingTheSecondSave()
{
    auto application = std::make_shared<PassThrough>(ole::createOleObject(QStringLiteral("Word.Application")).dispatch());
    // One counter shared by every Documents fetch, so it counts every Open the job makes.
    auto opens = std::make_shared<int>(0);
    application->hook(QStringLiteral("Documents"), [opens](PassThrough& self, ole::InvokeKind kind, const auto& positional, const auto& named) {
        auto documents = std::make_shared<PassThrough>(self.forward(QStringLiteral("Documents"), kind, positional, named).toObject().dispatch());
        documents->hook(QStringLiteral("Open"), [opens](PassThrough& docs, ole::InvokeKind openKind, const auto& openPositional, const auto& openNamed) {
            const ole::OleVariant opened = docs.forward(QStringLiteral("Open"), openKind, openPositional, openNamed);
            // The first Open passes through unchanged; the second and any later one get a document
            // whose Save fails.
            if (++*opens < 2)
                return opened;
            auto document = std::make_shared<PassThrough>(opened.toObject().dispatch());
            // Save throws before it reaches Word, so this opening writes nothing.
            document->hook(QStringLiteral("Save"), [](PassThrough&, ole::InvokeKind, const auto&, const auto&) -> ole::OleVariant {
                throw ole::EOleException(QStringLiteral("Disk full"), ole::HResult(0x80070070), QStringLiteral("Microsoft Word"),
                                         QString(), 0);
            });
            return ole::OleVariant(OleObject(document));
        });
        return ole::OleVariant(OleObject(documents));
    });
    return application;
}

// Clearing the recommendation writes the document with the job's changes: a
// failure after that is an error of a changed document, never a document
// counted as not written.
TEST_F(JobAcceptance, ADocumentWrittenBeforeItsLastStepsFailIsChangedWithItsError)
{
    const QString a = path(QStringLiteral("recommended.docx"));
    DocxBuilder(para({"a cat"})).settingsXml("<w:writeProtection w:recommended=\"1\"/>").write(a);
    ole::registerProgId(QStringLiteral("Word.Application.15"), [](const QString&) { return wordFailingTheSecondSave(); });
    auto settings = newSettings({a});
    settings->SetBackup(false);
    settings->SetAppVersion(8);
    // Option 1 clears the recommendation, which makes the job save the document and then open it a
    // second time.
    settings->SetReadOnlyRecommend(1);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    const bool ended = runJob(std::move(settings));
    ole::unregisterProgId(QStringLiteral("Word.Application.15"));
    ASSERT_TRUE(ended);

    // The job's change reached the disk through the first save, before the second opening failed.
    EXPECT_EQ(bodyText(a), QStringLiteral("a dog\r"));
    const std::vector<RecordedRow> rows = documentRows(window);
    // Two rows for the same file: changed first, then the error of the second save.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].list, TResultList::changed);
    EXPECT_EQ(rows[0].fileName, a);
    EXPECT_EQ(rows[1].list, TResultList::errors);
    EXPECT_EQ(rows[1].fileName, a);
    EXPECT_TRUE(rows[1].text.startsWith(QStringLiteral("Error saving file-Disk full"))) << rows[1].text.toStdString();
    // The document counts as changed even though its last steps failed.
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 1 documents changed (1 processed)"));
}

} // namespace
} // namespace scribane::testing
