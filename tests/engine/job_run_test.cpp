// Whole jobs through the Word stand-in: the scan queues the documents, the job
// thread opens, searches, saves and closes each, and the status window gets
// its rows in order and the end texts.

#include "tests/engine/job_fixture.h"

#include "engine/scan/document_queue.h"
#include "engine/job/email_thread.h"
#include "engine/replace/replace_answer.h"
#include "jobmodel/search_line.h"
#include "officedialogs/word_dialog_arguments.h"
#include "platform/ole/progid.h"
#include "tests/support/case_names.h"
#include "tests/support/scripted_messages.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include <csignal>
#include <vector>

namespace scribane::testing {
namespace {

using ole::OleObject;

class JobRun : public JobTest {};

// What the window does when the user confirms the cancel question.
void confirmCancel(RecordingStatusWindow& window)
{
    IJobControl* job = window.job;
    // Pausing first makes the job wait at its next check, so it cannot start another document
    // while the stop flag, the terminate request and the unlink below are applied one after
    // another.
    job->pauseJob();
    window.flags()->terminated = true;
    job->requestTerminate();
    job->terminateFilesThread();
    // Unlinking and clearing window.job belong together: the status handlers in these tests return
    // early when window.job is null, so a status that arrives after the cancel does nothing.
    job->unlinkStatusWindow();
    window.job = nullptr;
    // Resuming must come last: a job left paused would never reach the terminate request and so
    // would never end.
    job->resumeJob();
}

TEST_F(JobRun, ReplacesInEveryDocumentAndReportsRowsInQueueOrder)
{
    // a has two hits in one paragraph, b has one, and c has none. The run should therefore give
    // two changed documents and one unchanged.
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat and cat"), QStringLiteral("dog")});
    const QString b = makeDocument(QStringLiteral("B.docx"), {QStringLiteral("a cat")});
    const QString c = makeDocument(QStringLiteral("c.docx"), {QStringLiteral("nothing here")});
    // Listed in the queue's own order: the job may take a name before the
    // scan has queued the next, so only this order is certain whatever the
    // timing (the queue's sorting is tested with the queue).
    auto settings = newSettings({a, b, c});
    // A single search line, so each changed document gets one parent row and one child row.
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("bird"));
    ASSERT_TRUE(runJob(std::move(settings)));

    // The body text ends every paragraph with "\r", so a's two paragraphs read back as "bird and
    // bird\rdog\r".
    EXPECT_EQ(bodyText(a), QStringLiteral("bird and bird\rdog\r"));
    EXPECT_EQ(bodyText(b), QStringLiteral("a bird\r"));
    // Word replaces every hit of a range in one call, counted once: the
    // counts are lower bounds.
    const auto changed = window.rows(TResultList::changed);
    // Four rows: a's parent and its "cat" child, then b's parent and its child. The documents'
    // file numbers count from 1 in queue order.
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[0].fileNumber, 1);
    EXPECT_EQ(changed[0].fileName, a);
    EXPECT_EQ(changed[0].count, 1);
    EXPECT_EQ(changed[0].text, a + QStringLiteral(" - At least 1 change(s) made"));
    EXPECT_TRUE(changed[1].child);
    EXPECT_EQ(changed[1].term, QStringLiteral("cat"));
    EXPECT_EQ(changed[1].count, 1);
    EXPECT_EQ(changed[1].text, QStringLiteral("cat - At least 1 change(s) made"));
    EXPECT_EQ(changed[2].fileNumber, 2);
    EXPECT_EQ(changed[2].fileName, b);
    EXPECT_EQ(changed[3].text, QStringLiteral("cat - At least 1 change(s) made"));
    // c had no hit, so it gives only a row in the not-changed list, still numbered 3 in queue
    // order.
    const auto notChanged = window.rows(TResultList::notChanged);
    ASSERT_EQ(notChanged.size(), 1u);
    EXPECT_EQ(notChanged[0].fileNumber, 3);
    EXPECT_EQ(notChanged[0].fileName, c);
    EXPECT_TRUE(window.rows(TResultList::errors).empty());

    // The scan reports its own status lines meanwhile.
    EXPECT_TRUE(window.statuses().contains(QStringLiteral("Connecting to Word...")));
    // The scan may still be queueing names when the first document starts.
    const QRegularExpression firstDocument(
        QStringLiteral("^Document 1 of [1-3]( \\(more pending\\))? \\[Folders processed so far: 0\\]: ") +
        QRegularExpression::escape(a) + QLatin1Char('$'));
    // The statuses are copied once, so any_of walks a list that cannot change while it is
    // searched.
    const QStringList statuses = window.statuses();
    EXPECT_TRUE(std::any_of(statuses.begin(), statuses.end(),
                            [&](const QString& status) { return firstDocument.match(status).hasMatch(); }));
    // "processed" counts every document the job took, including c, which was not changed: 2
    // changed out of 3 processed.
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (3 processed)"));
    // The progress starts at 0 with the job and ends at 100 after the last document.
    EXPECT_EQ(window.percentages.front(), 0);
    EXPECT_EQ(window.percentages.back(), 100);
    // A linked, interactive job ends by completing the window once and never releases it. The
    // command-line test below expects the reverse.
    EXPECT_EQ(window.completed, 1);
    EXPECT_EQ(window.released, 0);
    EXPECT_EQ(window.msapp, QStringLiteral("Microsoft Word"));
    EXPECT_EQ(window.processName, QStringLiteral("WINWORD.EXE"));
    // offMainThread counts window calls made off the main thread; none are allowed.
    EXPECT_EQ(window.offMainThread, 0);
    EXPECT_EQ(host.running, 0);
    EXPECT_EQ(host.reduced, 1);
}

// The progress and the stall watch's switches go to the window without the
// job waiting for them, yet each document's progress, and the watch back on
// after its open, are there before the document's row.
TEST_F(JobRun, QueuedProgressAndStallWatchSwitchesArriveBeforeEachRow)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("nothing here")});
    const QString c = makeDocument(QStringLiteral("c.docx"), {QStringLiteral("a cat")});
    // A snapshot taken when each parent row arrives: how many progress values the window held by
    // then, and whether its timeout timer was on.
    struct AtRow {
        std::size_t percentages;
        bool stallWatchOn;
    };
    std::vector<AtRow> atRows;
    // Child rows are skipped, so there is exactly one snapshot per document.
    window.onRow = [&](const RecordedRow& row) {
        if (!row.child)
            atRows.push_back({window.percentages.size(), window.timeoutTimerEnabled()});
    };
    auto settings = newSettings({a, b, c});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("bird"));
    ASSERT_TRUE(runJob(std::move(settings)));

    ASSERT_EQ(atRows.size(), 3u);
    // The job's start gives 0 %, then every document its own share.
    for (std::size_t i = 0; i < atRows.size(); ++i) {
        // Worked numbers: at document 1's row the window holds 0 from the start plus document 1's
        // share, which is 2 values. At row i it holds i + 2 values.
        EXPECT_EQ(atRows[i].percentages, i + 2) << "row " << i;
        EXPECT_TRUE(atRows[i].stallWatchOn) << "row " << i;
    }
    EXPECT_EQ(window.percentages.back(), 100);
    EXPECT_EQ(window.offMainThread, 0);
}

// The job does not wait for the main thread to show a document's row: with
// the main thread held from the first document's status until every document
// is saved, the job still ends its documents, each changed row then carries
// its own document's counts, and a stop shows every row handed over so far.
class JobRowsWhileMainThreadHeld : public JobRun, public ::testing::WithParamInterface<bool> {};

TEST_P(JobRowsWhileMainThreadHeld, TheJobGoesOnAndEachRowKeepsItsOwnCounts)
{
    // false lets the job run to its end while the main thread is held; true cancels it as soon as
    // all three files are saved.
    const bool stopWhenSaved = GetParam();
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat and dog")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("a cat")});
    const QString c = makeDocument(QStringLiteral("c.docx"), {QStringLiteral("the cat")});
    // A document the job is writing at that moment cannot be read yet.
    const auto saved = [](const QString& file) {
        try {
            return bodyText(file).contains(QLatin1String("bird"));
        } catch (const Exception&) {
            return false;
        }
    };
    bool allSaved = false;
    int rowsAtStop = -1;
    window.onStatus = [&](const QString& text) {
        // Only the first document's status holds the main thread, and only while a job is linked.
        // After confirmCancel window.job is null, so a later status returns at once.
        if (!text.startsWith(QLatin1String("Document 1 of")) || !window.job)
            return;
        // The loop polls every 5 ms for up to 20 s. The assignment in its condition keeps the last
        // result, so after a timeout allSaved stays false and the assertion below reports it.
        QElapsedTimer held;
        held.start();
        // Once c is saved, b's row has been handed over.
        while (!(allSaved = saved(a) && saved(b) && saved(c)) && held.elapsed() < 20000)
            QThread::msleep(5);
        if (!stopWhenSaved)
            return;
        confirmCancel(window);
        // Records how many rows the window had right after the cancel, to compare with the count
        // once the job has ended.
        rowsAtStop = int(window.allRows().size());
    };
    auto settings = newSettings({a, b, c});
    // A backup copy is made by the window, which the job waits for.
    settings->SetBackup(false);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("bird"));
    // A second line gives a two child rows, so the check below can see that each parent's children
    // are its own.
    addLine(*settings, QStringLiteral("dog"), QStringLiteral("bird"));
    ASSERT_TRUE(runJob(std::move(settings)));

    ASSERT_TRUE(allSaved) << "the job waited for the held main thread";
    const auto changed = window.rows(TResultList::changed);
    // At least five rows: a's parent and two children, then b's parent and one child. c's rows may
    // follow.
    ASSERT_GE(changed.size(), 5u);
    // Parent rows show their file name and child rows their text, indented by two spaces. One list
    // comparison then checks both order and nesting.
    const QStringList shown = [&] {
        QStringList rows;
        for (std::size_t i = 0; i < 5; ++i)
            rows << (changed[i].child ? QStringLiteral("  ") + changed[i].text : changed[i].fileName);
        return rows;
    }();
    EXPECT_EQ(shown, QStringList({a, QStringLiteral("  cat - At least 1 change(s) made"),
                                  QStringLiteral("  dog - At least 1 change(s) made"), b,
                                  QStringLiteral("  cat - At least 1 change(s) made")}));
    // In the stop case, the row count must not grow after the cancel, and all five rows handed
    // over before it must be there.
    if (stopWhenSaved) {
        EXPECT_GE(rowsAtStop, 5) << "the rows handed over before the stop are shown";
        EXPECT_EQ(int(window.allRows().size()), rowsAtStop) << "nothing after the stop";
    } else {
        // 7 = the five rows above plus c's parent row and its "cat" child.
        EXPECT_EQ(changed.size(), 7u);
        EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 3 documents changed (3 processed)"));
    }
    EXPECT_EQ(window.offMainThread, 0);
}

// The two parameter values are named for the test output.
INSTANTIATE_TEST_SUITE_P(Stop, JobRowsWhileMainThreadHeld, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "StoppedOnceSaved" : "RunToTheEnd"; });

TEST_F(JobRun, NamesDifferingOnlyInCaseAreTwoDocuments)
{
    const QString lower = makeDocument(QStringLiteral("report.docx"), {QStringLiteral("cat")});
    const QString upper = makeDocument(QStringLiteral("Report.docx"), {QStringLiteral("cat cat")});
    // The upper-case name is listed first. Both files exist side by side only on a file system
    // that tells case apart, and each keeps its own count (one hit against two).
    auto settings = newSettings({upper, lower});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));
    EXPECT_EQ(bodyText(lower), QStringLiteral("dog\r"));
    EXPECT_EQ(bodyText(upper), QStringLiteral("dog dog\r"));
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (2 processed)"));
}

TEST_F(JobRun, SearchOnlyCountsFindsAndLeavesEveryFileAsItWas)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat and cat")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("no match")});
    // Snapshots taken before the job, compared afterwards to show that search-only writes nothing.
    const FileState beforeA = fileState(a);
    const FileState beforeB = fileState(b);
    auto settings = newSettings({a, b});
    // justfind turns the job into a count of hits; the row and end texts change wording to match.
    settings->justfind = true;
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("bird"));
    ASSERT_TRUE(runJob(std::move(settings)));

    EXPECT_EQ(fileState(a), beforeA);
    EXPECT_EQ(fileState(b), beforeB);
    const auto changed = window.rows(TResultList::changed);
    // Two rows, a's parent and its child, both saying "occurrence(s) found" instead of "change(s)
    // made".
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].text, a + QStringLiteral(" - At least 1 occurrence(s) found"));
    EXPECT_EQ(changed[1].text, QStringLiteral("cat - At least 1 occurrence(s) found"));
    // b, with no hit, still gets its single not-changed row.
    EXPECT_EQ(window.rows(TResultList::notChanged).size(), 1u);
    EXPECT_TRUE(window.justFind);
    // The search-only end text counts documents that "contained the search text" rather than
    // documents changed.
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 1 documents contained the search text (2 processed)"));
}

struct NoFilesCase {
    const char* name;
    // In the cases below, 2 reads the list file and 0 scans the start folder; the expected row
    // texts name each source.
    int fileMode;
    bool justFind;
    // Passed to SetHasEndDate. In the folder-scan case it adds the date/time note to the row text.
    bool dated;
    const char* expectedRow; // %1: the job's folder
    const char* expectedStatus;
};

class NoFiles : public JobTest, public ::testing::WithParamInterface<NoFilesCase> {};

TEST_P(NoFiles, GivesTheFileModesRowsAndZeroCounts)
{
    const NoFilesCase& c = GetParam();
    auto settings = newSettings();
    settings->SetFileMode(c.fileMode);
    settings->justfind = c.justFind;
    // The folder is given in quotes and with no trailing separator. The expected row shows the
    // quotes removed and "/" added before the file type.
    settings->SetStartFolder(QLatin1Char('"') + path(QStringLiteral("missing")) + QLatin1Char('"'));
    settings->SetFileType(QStringLiteral("*.docx"));
    // Neither the folder nor the list file exists, so no document is ever queued.
    settings->SetListFileName(path(QStringLiteral("missing.txt")));
    settings->SetHasEndDate(c.dated);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("bird"));
    ASSERT_TRUE(runJob(std::move(settings)));

    QString text = QString::fromUtf8(c.expectedRow);
    text.replace(QStringLiteral("%1"), path(QStringLiteral("missing")));
    // Matches a row that carries the given text but no file number and no file name, i.e. a row
    // not tied to any document.
    auto has = [&](TResultList list, const QString& rowText) {
        for (const RecordedRow& row : window.rows(list))
            if (row.text == rowText && row.fileNumber == 0 && row.fileName.isEmpty())
                return true;
        return false;
    };
    // The same "no files" text is expected both as an error row and in the changed list. The
    // not-changed list gets an empty-text row.
    EXPECT_TRUE(has(TResultList::errors, text)) << text.toStdString();
    EXPECT_TRUE(has(TResultList::changed, text));
    EXPECT_TRUE(has(TResultList::notChanged, QString()));
    EXPECT_EQ(window.lastStatus(), QString::fromUtf8(c.expectedStatus));
    // A job that finds no documents still completes its window once.
    EXPECT_EQ(window.completed, 1);
}

// Folder cases use the test's missing folder; "%1" in the row text is replaced with its path
// before comparing.
const NoFilesCase NoFilesCases[] = {
    {"list of files", 2, false, false, "No files matched your list of files", "Complete. 0 documents changed (0 processed)"},
    {"search only", 2, true, false, "No files matched your list of files",
     "Complete. 0 documents contained the search text (0 processed)"},
    {"folder scan, quotes gone, delimiter added", 0, false, false, "No files matched your search path of %1/*.docx",
     "Complete. 0 documents changed (0 processed)"},
    {"folder scan with dates", 0, false, true,
     "No files matched your search path of %1/*.docx with configured date/time filtering.",
     "Complete. 0 documents changed (0 processed)"},
};

// Parameter names in googletest may hold only letters, digits and underscores, so every other
// character of the case name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Cases, NoFiles, ::testing::ValuesIn(NoFilesCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST_F(JobRun, AnErrorBeforeTheFirstDocumentIsAnAppRow)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    // Adds errors through the job itself at two points: while connecting, before any document, and
    // inside document 1.
    window.onStatus = [this](const QString& text) {
        // dynamic_cast yields null when no job is linked or the linked job is not a TOfficeThread;
        // the handler then does nothing.
        auto* reporter = dynamic_cast<TOfficeThread*>(window.job);
        if (!reporter)
            return;
        if (text == QLatin1String("Connecting to Word..."))
            reporter->addError(QStringLiteral("before"));
        else if (text.startsWith(QLatin1String("Document 1 of")))
            reporter->addError(QStringLiteral("during"));
    };
    auto settings = newSettings({a});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));
    // The error raised before the first document gets the "App: " prefix and no file name. The one
    // raised during a document is prefixed with that document's path and ": ", and has file number
    // 0.
    const auto errors = window.rows(TResultList::errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].text, QStringLiteral("App: before"));
    EXPECT_EQ(errors[0].fileName, QString());
    EXPECT_EQ(errors[1].text, a + QStringLiteral(": during"));
    EXPECT_EQ(errors[1].fileNumber, 0);
}

struct FolderCase {
    const char* given;
    const char* expected;
};

class StartFolder : public ::testing::TestWithParam<FolderCase> {};

TEST_P(StartFolder, IsNormalisedForTheScan)
{
    // The cases show that surrounding quotes are removed, that a missing end separator is added
    // matching the separator the path already uses, and that an existing one is kept. An empty
    // input, with or without quotes, becomes a lone backslash.
    EXPECT_EQ(TOfficeThread::normalizedStartFolder(QString::fromUtf8(GetParam().given)),
              QString::fromUtf8(GetParam().expected));
}

// NamedBy names each case after its given text.
INSTANTIATE_TEST_SUITE_P(Cases, StartFolder,
                         ::testing::Values(FolderCase{"\"C:\\Docs\"", "C:\\Docs\\"}, FolderCase{"C:\\Docs", "C:\\Docs\\"},
                                           FolderCase{"/home/docs", "/home/docs/"},
                                           FolderCase{"http://server/site/lib", "http://server/site/lib/"},
                                           FolderCase{"C:\\Docs\\", "C:\\Docs\\"}, FolderCase{"/home/docs/", "/home/docs/"},
                                           FolderCase{"", "\\"}, FolderCase{"\"\"", "\\"}),
                         scribane::testing::NamedBy<&FolderCase::given>());

TEST_F(JobRun, LongestFirstRunsTheLongerFindTextsFirst)
{
    const QString sorted = makeDocument(QStringLiteral("sorted.docx"), {QStringLiteral("abcd abc ab")});
    const QString plain = makeDocument(QStringLiteral("plain.docx"), {QStringLiteral("abcd abc ab")});
    // Worked through: with longest first, "abcd" gives "4 abc ab", then "abc" gives "4 3 ab", then
    // "ab" gives "4 3 2". In the given order, "ab" runs first and turns the text into "2cd 2c 2",
    // so "abcd" and "abc" are no longer found.
    for (const auto& [file, longestFirst] : {std::pair{sorted, true}, std::pair{plain, false}}) {
        auto settings = newSettings({file});
        settings->SetLongestFirst(longestFirst);
        addLine(*settings, QStringLiteral("ab"), QStringLiteral("2"));
        addLine(*settings, QStringLiteral("abcd"), QStringLiteral("4"));
        addLine(*settings, QStringLiteral("abc"), QStringLiteral("3"));
        ASSERT_TRUE(runJob(std::move(settings)));
    }
    EXPECT_EQ(bodyText(sorted), QStringLiteral("4 3 2\r"));
    EXPECT_EQ(bodyText(plain), QStringLiteral("2cd 2c 2\r"));

    auto settings = newSettings();
    addLine(*settings, QStringLiteral("ab"), QString());
    addLine(*settings, QStringLiteral("abcd"), QString());
    addLine(*settings, QStringLiteral("abc"), QString());
    // sortLongestFirst reorders the settings' search lines in place by find-text length, longest
    // first.
    TOfficeThread::sortLongestFirst(*settings);
    QStringList order;
    for (int i = 0; i < settings->SearchLines()->Count(); ++i)
        order << settings->SearchLine(i)->Search_Box();
    EXPECT_EQ(order, QStringList({"abcd", "abc", "ab"}));
}

TEST_F(JobRun, AnEmptyFindTextWithoutFormattingIsDropped)
{
    auto settings = newSettings();
    // An empty find text with no formatting: this line is dropped.
    addLine(*settings, QString(), QStringLiteral("x"));
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    // An empty find text that carries an italic font setting still has something to search for, so
    // it must survive.
    TSearchLine& formatted = addLine(*settings, QString(), QStringLiteral("y"));
    formatted.SearchOfficeDlgAttr()
        ->Arguments<officedialogs::TWordFormatFontArgs>()
        ->SetOfficeValue("Italic", ole::OleVariant(true));
    // Only the first line goes. The formatted one stays after "cat", keeping its relative order.
    TOfficeThread::dropEmptySearchLines(*settings);
    ASSERT_EQ(settings->SearchLines()->Count(), 2);
    EXPECT_EQ(settings->SearchLine(0)->Search_Box(), QStringLiteral("cat"));
    // A pointer comparison: the kept line is the same object, not a copy.
    EXPECT_EQ(settings->SearchLine(1), &formatted);

    // In a job: the empty line changes nothing and gets no count row.
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    auto job = newSettings({a});
    addLine(*job, QString(), QStringLiteral("x"));
    addLine(*job, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(job)));
    EXPECT_EQ(bodyText(a), QStringLiteral("dog\r"));
    // Two changed rows: a's parent and the "cat" child. The dropped empty line gets no child row.
    EXPECT_EQ(window.rows(TResultList::changed).size(), 2u);
}

// Something happens to the second document after the scan queued it and
// before the job opens it.
struct ChangeCase {
    const char* name;
    // Applied to the second document's path while the job is inside document 1.
    std::function<void(const QString&)> change;
    const char* expectedError; // empty: the document is processed
};

class ChangedAfterScan : public JobTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedAfterScan, GivesItsRowAndTheJobGoesOn)
{
    const ChangeCase& c = GetParam();
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("cat")});
    const QString d = makeDocument(QStringLiteral("d.docx"), {QStringLiteral("cat")});
    bool changed = false;
    // Fires once, on the first status of document 1 of 3. By then the scan has counted all three,
    // so b is already queued.
    window.onStatus = [&](const QString& text) {
        if (!changed && text.contains(QLatin1String("Document 1 of 3"))) {
            changed = true;
            c.change(b);
        }
    };
    auto settings = newSettings({a, b, d});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));
    ASSERT_TRUE(changed);

    EXPECT_EQ(bodyText(a), QStringLiteral("dog\r"));
    EXPECT_EQ(bodyText(d), QStringLiteral("dog\r"));
    const auto errors = window.rows(TResultList::errors);
    const QString expected = QString::fromUtf8(c.expectedError);
    if (expected.isEmpty()) {
        EXPECT_TRUE(errors.empty());
        // The read-only case expects no error row and all three documents changed.
        EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 3 documents changed (3 processed)"));
    } else {
        ASSERT_EQ(errors.size(), 1u);
        // The error row keeps b's queue number and path.
        EXPECT_EQ(errors[0].fileNumber, 2);
        EXPECT_EQ(errors[0].fileName, b);
        // The row text must begin with b's path followed by the expected text. The folder case
        // checks only the "-" separator after the path.
        EXPECT_TRUE(errors[0].text.startsWith(b + expected)) << errors[0].text.toStdString();
        // The failed document still counts as processed: 2 changed out of 3.
        EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (3 processed)"));
    }
}

const ChangeCase ChangeCases[] = {
    {"deleted", [](const QString& f) { QFile::remove(f); }, "-File no longer exists"},
    {"broken link",
     [](const QString& f) {
         QFile::remove(f);
         // A symbolic link to a name that does not exist: b's name is still present but leads
         // nowhere.
         QFile::link(f + QStringLiteral(".gone"), f);
     },
     "-File no longer exists"},
    {"folder",
     [](const QString& f) {
         QFile::remove(f);
         // A folder now stands at b's path.
         QDir().mkdir(f);
     },
     "-"},
    {"made read-only", [](const QString& f) { QFile::setPermissions(f, QFile::ReadOwner | QFile::ReadGroup); }, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChangedAfterScan, ::testing::ValuesIn(ChangeCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// With the job's ReadOnly option a read-only document is changed, and its
// owner-write bit is put back afterwards.
TEST_F(JobRun, AReadOnlyDocumentIsChangedAndStaysReadOnly)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    // Every write bit is cleared, for owner, group and others alike.
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    QFile::setPermissions(a, readOnly);
    auto settings = newSettings({a});
    // The job's ReadOnly option lets it change documents whose write bits are off.
    settings->SetReadOnly(true);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));
    EXPECT_EQ(bodyText(a), QStringLiteral("dog\r"));
    // The current-user bits are masked out, because Qt reports them for whoever runs the test.
    // What remains must equal the read-only set, so no write bit is left on afterwards.
    EXPECT_EQ(QFile::permissions(a) & ~QFile::Permissions(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), readOnly);
}

TEST_F(JobRun, DocumentsWordRefusesGiveRowsAndStayAsTheyWere)
{
    const QString damaged = path(QStringLiteral("b_damaged.docx"));
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A short file with a .docx name that Word cannot open as a document.
        file.write("PK\x03\x04 this is no package at all");
    }
    const QString legacy = path(QStringLiteral("c_legacy.doc"));
    {
        // The signature of a compound file, as Word 97 documents begin.
        QFile file(legacy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        // The 8 signature bytes plus 504 zero bytes make a 512-byte file.
        bytes.append(QByteArray(504, '\0'));
        file.write(bytes);
    }
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    const QString d = makeDocument(QStringLiteral("d.docx"), {QStringLiteral("cat")});
    const FileState damagedBefore = fileState(damaged);
    const FileState legacyBefore = fileState(legacy);
    // The queue order is a, damaged, legacy, d, so the refused files are numbered 2 and 3.
    auto settings = newSettings({a, damaged, legacy, d});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));

    EXPECT_EQ(fileState(damaged), damagedBefore);
    EXPECT_EQ(fileState(legacy), legacyBefore);
    EXPECT_EQ(bodyText(d), QStringLiteral("dog\r"));
    const auto errors = window.rows(TResultList::errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].fileNumber, 2);
    EXPECT_TRUE(errors[0].text.startsWith(damaged + QStringLiteral("-"))) << errors[0].text.toStdString();
    EXPECT_EQ(errors[1].fileNumber, 3);
    EXPECT_TRUE(errors[1].text.startsWith(legacy + QStringLiteral("-"))) << errors[1].text.toStdString();
    // Refused documents count as processed: 2 changed (a and d) out of 4.
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (4 processed)"));
}

TEST_F(JobRun, ASaveThatFailsLeavesTheFileWholeAndIsNoChange)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    const FileState before = fileState(a);
    // A full disk: no file may grow beyond a few bytes while the job saves.
    auto settings = newSettings({a});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    // At the first document's status, the soft file-size limit drops to 64 bytes for the whole
    // process.
    window.onStatus = [](const QString& text) {
        if (text.startsWith(QLatin1String("Document 1 of"))) {
            // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending
            // the test process.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 64;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
    };
    const bool ended = runJob(std::move(settings));
    // The soft limit is raised back to the hard limit before any assertion, since a failed ASSERT
    // returns from the test and would leave the limit on for later tests.
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &limit);
    ASSERT_TRUE(ended);

    // The document keeps its old bytes.
    EXPECT_EQ(fileState(a).bytes, before.bytes);
    // Only a.docx is left in the folder, hidden files included, so no partial or temporary file
    // stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"a.docx"}));
    const auto errors = window.rows(TResultList::errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.startsWith(QStringLiteral("Error saving file-"))) << errors[0].text.toStdString();
    EXPECT_TRUE(window.rows(TResultList::changed).empty());
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 0 documents changed (1 processed)"));
}

TEST_F(JobRun, TheStopFlagEndsTheJobAsInterrupted)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("cat")});
    // Only the stop flag is set here: the job is neither paused nor unlinked, unlike in
    // confirmCancel.
    window.onStatus = [this](const QString& text) {
        if (text.startsWith(QLatin1String("Document 1 of")))
            window.flags()->terminated = true;
    };
    auto settings = newSettings({a, b});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));
    // b is never opened once the flag is seen.
    EXPECT_EQ(bodyText(b), QStringLiteral("cat\r"));
    EXPECT_TRUE(window.lastStatus().startsWith(QStringLiteral("Interrupted by user. "))) << window.lastStatus().toStdString();
    // The window stays linked, so it is still completed once, with the "Interrupted by user." end
    // text.
    EXPECT_EQ(window.completed, 1);
}

// A stopped job's end text counts the documents it took, not those the scan
// had found: the ones never opened are no processed documents.
// A stopped job's end text counts the documents it took, not those the scan
// had found: the ones never opened are no processed documents. Here Escape
// (cancel) in the replace prompt of one document stops the job, after the
// documents before it were replaced (or, searching only, counted).
TEST_F(JobRun, AJobStoppedInThePromptCountsTheDocumentsItProcessed)
{
    struct Case {
        bool justFind;
        int documents;
        int stopAt; // the document whose prompt is cancelled
    };
    // The cases stop in the middle, in the first document (nothing before it) and in the last, for
    // both replace and search-only runs.
    const std::vector<Case> cases = {{false, 10, 7}, {false, 3, 1}, {false, 3, 3}, {true, 10, 7}, {true, 3, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.justFind ? "search only, " : "replace, ") << "stopped in " << c.stopAt
                                          << " of " << c.documents);
        QStringList files;
        // The names hold spaces and a non-ASCII letter. justFind, stopAt and i keep them distinct
        // across cases, since all cases share one folder.
        for (int i = 0; i < c.documents; ++i)
            files << makeDocument(QStringLiteral("Bericht %1 %2 %3 über Farben.docx").arg(c.justFind).arg(c.stopAt).arg(i),
                                  {QStringLiteral("colour")});
        auto settings = newSettings(files);
        settings->justfind = c.justFind;
        // With the prompt on, each document's hit asks the replace prompt.
        addLine(*settings, QStringLiteral("colour"), QStringLiteral("color")).SetPrompt(true);
        // A fresh script for each case, because the same window is reused by every case.
        window.replacePrompt = ScriptedReplacePrompt();
        // stopAt - 1 Replace answers; the prompt after they run out is the one that stops the job.
        // Worked: 10 documents with stopAt 7 give 6 answers and "6 documents changed (7
        // processed)".
        window.replacePrompt.answers.assign(size_t(c.stopAt - 1), {raReplace, {}});
        ASSERT_TRUE(runJob(std::move(settings)));
        const QString done = c.justFind ? QStringLiteral("contained the search text") : QStringLiteral("changed");
        EXPECT_EQ(window.lastStatus(), QStringLiteral("Interrupted by user. %1 documents %2 (%3 processed)")
                                           .arg(c.stopAt - 1)
                                           .arg(done)
                                           .arg(c.stopAt));
        // Documents before the stopped one read "color" when replacing. The stopped one and all
        // after it keep "colour", as does every document when searching only.
        for (int i = 0; i < c.documents; ++i)
            EXPECT_EQ(bodyText(files[i]), i < c.stopAt - 1 && !c.justFind ? QStringLiteral("color\r") : QStringLiteral("colour\r"))
                << i;
        // The flag set by the stop stays on the reused window; it is cleared so the next case can
        // run.
        window.flags()->terminated = false;
    }
}

TEST_F(JobRun, ACancelledJobNeverTouchesTheUnlinkedWindowAndStillEnds)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("cat")});
    int rowsAtCancel = -1;
    window.onStatus = [&](const QString& text) {
        if (!text.startsWith(QLatin1String("Document 1 of")) || !window.job)
            return;
        // Cancels as the window's user would, inside document 1's status.
        confirmCancel(window);
        rowsAtCancel = int(window.allRows().size());
    };
    auto settings = newSettings({a, b});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));
    // The unlinked window gets no row after the cancel.
    EXPECT_EQ(int(window.allRows().size()), rowsAtCancel);
    EXPECT_EQ(bodyText(b), QStringLiteral("cat\r"));
    // Neither completed nor released: once unlinked, the window hears nothing of the job's end.
    EXPECT_EQ(window.completed, 0);
    EXPECT_EQ(window.released, 0);
    EXPECT_EQ(host.reduced, 1);
    EXPECT_EQ(host.running, 0);
}

TEST_F(JobRun, ACommandLineJobWritesItsReportAndReleasesItsHiddenWindow)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    // A hidden window, as a command-line job has.
    window.visible = false;
    auto settings = newSettings({a});
    settings->reportFilename = path(QStringLiteral("report.xml"));
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    // The second argument false runs the job as non-interactive.
    ASSERT_TRUE(runJob(std::move(settings), false));
    EXPECT_EQ(window.reportsSaved, QStringList({path(QStringLiteral("report.xml"))}));
    // A non-interactive job releases its window once instead of completing it. Its report is saved
    // once, and none after the end.
    EXPECT_EQ(window.released, 1);
    EXPECT_EQ(window.reportsAfterEnd, 0);
    EXPECT_EQ(window.completed, 0);
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 1 documents changed (1 processed)"));
}

TEST_F(JobRun, APausedJobWaitsAtItsNextCheckUntilResumed)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("cat")});
    // The window makes each document's backup copy while the job waits: when
    // the first document's status is shown, the job is still in that
    // document, which it may end; it starts no other while paused.
    QString secondBeforeResume;
    bool paused = false;
    window.onStatus = [&](const QString& text) {
        if (!text.startsWith(QLatin1String("Document 1 of")) || !window.job)
            return;
        // The cancel question is open for a while, then answered No.
        IJobControl* job = window.job;
        // Paused twice but resumed once below, and the job still ends: pauses do not add up.
        job->pauseJob();
        job->pauseJob();
        paused = true;
        // Runs 300 ms later on the main thread, after this handler has returned. b is read while
        // the job is still paused, before the resume. job is captured by value.
        QTimer::singleShot(300, [&, job] {
            secondBeforeResume = bodyText(b);
            job->resumeJob();
        });
    };
    auto settings = newSettings({a, b});
    // The default settings have backup on; the comment above explains why the job must wait in
    // document 1.
    ASSERT_TRUE(settings->Backup());
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));
    ASSERT_TRUE(paused);
    // b was not yet touched while the job was paused.
    EXPECT_EQ(secondBeforeResume, QStringLiteral("cat\r"));
    EXPECT_EQ(bodyText(a), QStringLiteral("dog\r"));
    EXPECT_EQ(bodyText(b), QStringLiteral("dog\r"));
    EXPECT_EQ(window.lastStatus(), QStringLiteral("Complete. 2 documents changed (2 processed)"));
}

TEST_F(JobRun, AProtectedDocumentIsProtectedAgainWithItsPassword)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    {
        OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {a}).toObject();
        // The document is protected with type 2 and a password, saved, and then closed without
        // saving again.
        doc.call(QStringLiteral("Protect"), {}, {{QStringLiteral("Type"), std::int32_t(2)}, {QStringLiteral("Password"), QStringLiteral("pw")}});
        doc.call(QStringLiteral("Save"));
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
        word.call(QStringLiteral("Quit"));
    }
    auto settings = newSettings({a});
    // The same password the document was protected with.
    settings->SetUnprotectPassword(QStringLiteral("pw"));
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));
    EXPECT_TRUE(window.rows(TResultList::errors).empty());

    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {a}).toObject();
    // The job has put the same protection type back.
    EXPECT_EQ(doc.get(QStringLiteral("ProtectionType")).toInt(), 2);
    // Only the right password lifts the protection, so the job protected it again with "pw".
    EXPECT_ANY_THROW(doc.call(QStringLiteral("Unprotect"), {QStringLiteral("wrong")}));
    doc.call(QStringLiteral("Unprotect"), {QStringLiteral("pw")});
    EXPECT_EQ(doc.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString(), QStringLiteral("dog\r"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    word.call(QStringLiteral("Quit"));
}

TEST_F(JobRun, AnInteractiveJobWarnsOnceWhenWordHasDocumentsOpen)
{
    const QString a = makeDocument(QStringLiteral("a.docx"), {QStringLiteral("cat")});
    const QString b = makeDocument(QStringLiteral("b.docx"), {QStringLiteral("cat")});
    // A running Word with two new documents, registered as the active instance so the job can find
    // it.
    OleObject running = ole::createOleObject(QStringLiteral("Word.Application"));
    running.getObject(QStringLiteral("Documents")).call(QStringLiteral("Add"));
    running.getObject(QStringLiteral("Documents")).call(QStringLiteral("Add"));
    ole::registerActiveObject(QStringLiteral("Word.Application"), running);
    for (const bool interactive : {true, false}) {
        SCOPED_TRACE(interactive);
        // Records the message boxes shown during one run.
        ScopedMessageScript boxes;
        auto settings = newSettings({a, b});
        // "cat" is replaced with "cat", so the documents' text stays the same.
        addLine(*settings, QStringLiteral("cat"), QStringLiteral("cat"));
        ASSERT_TRUE(runJob(std::move(settings), interactive));
        const auto shown = boxes->shown();
        // One warning for the interactive run, even with two documents open; none for the
        // non-interactive run.
        ASSERT_EQ(shown.size(), interactive ? 1u : 0u);
        if (interactive) {
            EXPECT_EQ(shown[0].text, QStringLiteral("** Microsoft Word might be open (even as your Microsoft Outlook email "
                                                    "editor).\r\nPlease close Microsoft Word first, or click [Ok] to continue"));
            EXPECT_EQ(shown[0].type, TMsgDlgType::mtWarning);
        }
        // The job leaves a Word it did not start running.
        EXPECT_EQ(running.getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt(), 2);
    }
    // The registration is undone and the Word started here quits without saving.
    ole::registerActiveObject(QStringLiteral("Word.Application"), OleObject());
    running.call(QStringLiteral("Quit"), {std::int32_t(0)});
}

TEST_F(JobRun, TheBackupHoldsTheOriginalWithItsTimes)
{
    const QString a = makeDocument(QStringLiteral("report.docx"), {QStringLiteral("cat")});
    // Three days back, so the kept modification time is told apart from the save time.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        QFile file(a);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The modification time is set through a file opened for writing, before the state
        // snapshot.
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const FileState before = fileState(a);
    auto settings = newSettings({a});
    settings->SetBackup(true);
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));
    // The backup is made by the window, not the job, once for a.
    EXPECT_EQ(window.backups, QStringList({a}));
    // The backup is named after the document with .bak in place of .docx and has the document's
    // state from before the job.
    EXPECT_EQ(fileState(path(QStringLiteral("report.bak"))), before);
    EXPECT_EQ(bodyText(a), QStringLiteral("dog\r"));
}

// Saving puts a new file in the document's place, so its other names (hard
// links) keep the old text: the document's note row says so. A document
// that was not changed is not saved, and keeps its links without a note.
TEST_F(JobRun, AHardLinkedDocumentThatIsSavedGetsANote)
{
    const QString changed = makeDocument(QStringLiteral("changed.docx"), {QStringLiteral("cat")});
    const QString kept = makeDocument(QStringLiteral("kept.docx"), {QStringLiteral("bird")});
    const QString changedOther = path(QStringLiteral("changed other name.docx"));
    const QString keptOther = path(QStringLiteral("kept other name.docx"));
    // ::link makes a second name for the same file (a hard link). Both links must succeed for the
    // test to mean anything.
    ASSERT_EQ(::link(QFile::encodeName(changed).constData(), QFile::encodeName(changedOther).constData()), 0);
    ASSERT_EQ(::link(QFile::encodeName(kept).constData(), QFile::encodeName(keptOther).constData()), 0);
    auto settings = newSettings({changed, kept});
    addLine(*settings, QStringLiteral("cat"), QStringLiteral("dog"));
    ASSERT_TRUE(runJob(std::move(settings)));

    EXPECT_EQ(bodyText(changed), QStringLiteral("dog\r"));
    // The other name still holds the old text after the save.
    EXPECT_EQ(bodyText(changedOther), QStringLiteral("cat\r"));
    QStringList notes;
    for (const RecordedRow& row : window.rows(TResultList::infos))
        notes << row.text;
    // Exactly one note, for the saved document. kept was not changed, so it was not saved and gets
    // none.
    EXPECT_EQ(notes, QStringList{changed + QStringLiteral(": The file had 1 other name(s) (hard links); they still "
                                                          "hold the text from before the change")});
}

TEST(EmailThread, NamesWordByVersionCode)
{
    // Codes 1 and 8 give the two ends of the versioned names checked here.
    EXPECT_EQ(TEmailThread::ApplicationClassString(1), QStringLiteral("Word.Application.8"));
    EXPECT_EQ(TEmailThread::ApplicationClassString(8), QStringLiteral("Word.Application.15"));
    // 0 and 9, just outside that range, fall back to the name without a version.
    EXPECT_EQ(TEmailThread::ApplicationClassString(0), QStringLiteral("Word.Application"));
    EXPECT_EQ(TEmailThread::ApplicationClassString(9), QStringLiteral("Word.Application"));
}

} // namespace
} // namespace scribane::testing
