/*
 * Tests the logging layer: how command-line switches set the global log level at start, how text
 * reaches the default log with its level name, time stamp and thread id, and how errors are
 * written both to the default log and to a CSV log. They also cover how a log manager shares CSV
 * logs by path and drops rows below a threshold. Each test runs on LogFixture, whose parameters
 * and clock are set through env(). A test that starts the layer more than once resets both TLogger
 * and the layer in between.
 */
#include "foundation/logging/logging.h"

#include "foundation/logging/csv_log.h"
#include "foundation/threads/thread_id.h"
#include "platform/ole/ole_errors.h"
#include "tests/foundation/logging/log_fixture.h"
#include "tests/foundation/raised.h"

using namespace scribane;
using scribane::testing::LogFixture;
using scribane::testing::raisedMessage;

namespace {

// The fixture's clock time as the default log prints it, so it only holds while a test leaves the
// clock alone.
const QString Stamp = QStringLiteral("28/07/2021 17:44:11:750");

// Builds a default-log line: level, stamp in brackets, colon and two spaces, thread id, message,
// e.g. "Info [<Stamp>] :  (ThreadID:N) info". Logging runs on the test's thread, so
// currentThreadId() gives the same N.
QString expectedLine(const QString& level, const QString& message)
{
    return level + " [" + Stamp + "] :  (ThreadID:" + QString::number(currentThreadId()) + ") " + message;
}

} // namespace

class LoggingLayerTest : public LogFixture {
protected:
    // The default log's lines after the logger's three start-up lines.
    QStringList entries() { return lines(defaultLogPath()).mid(3); }
};

// Neither a document name nor "/G" is a level switch, so the level stays Info, no change line is
// written and the debug entry is dropped.
TEST_F(LoggingLayerTest, WithoutSwitchesTheLevelStaysInfo)
{
    env().setParameters({"a.docx", "/G"});
    StartLoggingLayer();
    EXPECT_EQ(GetGlobalLogLevel(), llInfo);
    EXPECT_TRUE(entries().isEmpty());
    DefaultLogger()->logInfo("info");
    DefaultLogger()->logDebug("debug");
    EXPECT_EQ(entries(), QStringList{expectedLine("Info", "info")});
}

TEST_F(LoggingLayerTest, LogLevelSwitchOnTheCommandLine)
{
    env().setParameters({"-loglevel=debug"});
    StartLoggingLayer();
    DefaultLogger()->logInfo("info");
    DefaultLogger()->logDebug("debug");
    // A level switch first writes a change entry under the level name "None", ahead of anything
    // logged after start.
    EXPECT_EQ(entries(), (QStringList{expectedLine("None", "Changed log level from Info to Debug"),
                                      expectedLine("Info", "info"), expectedLine("Debug", "debug")}));
}

TEST_F(LoggingLayerTest, SwitchesAndTheLevelTheyLeave)
{
    struct Case {
        QStringList parameters;
        TLogLevel level;
        int changes; // "Changed log level" entries
    };
    // Both "-" and "/" prefixes work, and names and values ignore case. An explicit level beats
    // "-debug" whatever their order, and the later of two level switches wins. Each recognised
    // switch writes a change entry, even Info to Info. Double dashes, longer names, path-like
    // words and bare words are not switches.
    const Case cases[] = {
        {{"-debug"}, llDebug, 1},
        {{"/DEBUG"}, llDebug, 1},
        {{"-loglevel=Warn", "-debug"}, llWarn, 2},
        {{"-debug", "/LogLevel=fulldebug"}, llFullDebug, 2},
        {{"/LOGLEVEL=info"}, llInfo, 1},
        {{"-loglevel=None", "-loglevel=All"}, llAll, 2},
        {{"--debug"}, llInfo, 0},
        {{"-debugger"}, llInfo, 0},
        {{"-loglevelx=Debug"}, llInfo, 0},
        {{"/home/u/loglevel=debug"}, llInfo, 0},
        {{"/home/u/debug"}, llInfo, 0},
        {{"", "debug", "loglevel=Debug"}, llInfo, 0},
    };
    for (const Case& c : cases) {
        // Without both resets and removing the file, a later case would see the earlier level and
        // count the earlier change lines.
        TLogger::ResetForTesting();
        ResetLoggingLayerForTesting();
        QFile::remove(defaultLogPath());
        env().setParameters(c.parameters);
        StartLoggingLayer();
        const QString name = c.parameters.join(' ');
        EXPECT_EQ(GetGlobalLogLevel(), c.level) << name.toStdString();
        // The filter matches only the message part of a line, so each change entry counts once.
        EXPECT_EQ(entries().filter(") Changed log level from ").size(), c.changes) << name.toStdString();
    }
}

TEST_F(LoggingLayerTest, AnUnknownLevelNameStopsTheStart)
{
    env().setParameters({"-loglevel=verbose"});
    // The value gets an "ll" prefix before lookup, so "verbose" fails as "llverbose" and an empty
    // value as "ll".
    EXPECT_EQ(raisedMessage([] { StartLoggingLayer(); }), "LogLevel name \"llverbose\" is not valid.");
    // The failed start must be reset before the layer can be started again.
    TLogger::ResetForTesting();
    ResetLoggingLayerForTesting();
    env().setParameters({"-loglevel="});
    EXPECT_EQ(raisedMessage([] { StartLoggingLayer(); }), "LogLevel name \"ll\" is not valid.");
}

TEST_F(LoggingLayerTest, TextLevels)
{
    // Both lvNone and lvLogNothing print "**" in the CSV log, and lvLogNothing maps to llDebug.
    const std::tuple<TLevels, TLogLevel, QString> table[] = {
        {lvNone, llNone, "**"},      {lvDebug, llDebug, "Debug"},    {lvInfo, llInfo, "Info"},
        {lvWarning, llWarn, "Warning"}, {lvError, llError, "Error"}, {lvLogNothing, llDebug, "**"},
    };
    for (const auto& [level, logLevel, csv] : table) {
        EXPECT_EQ(LevelToLogLevel(level), logLevel);
        EXPECT_EQ(LevelToCsvText(level), csv);
    }

    StartLoggingLayer();
    SetGlobalLogLevel(llNone);
    // At llNone an lvNone entry is still written, while the debug entry that follows is dropped.
    LogText("none", lvNone);
    LogText("debug at None", lvDebug);
    SetGlobalLogLevel(llDebug);
    LogText("debug at Debug", lvDebug);
    LogInfoText("info");
    // The default log names this level "Warn", whereas the CSV log uses "Warning".
    LogTextFmt("%s=%d", {QStringLiteral("n"), 3}, lvWarning);
    // Passing true adds a stack trace after the line, and the test checks that its first line
    // names this test.
    LogText("with stack", lvInfo, true);
    const QStringList written = entries();
    EXPECT_EQ(written.mid(0, 6), (QStringList{expectedLine("None", "Changed log level from Info to None"),
                                              expectedLine("None", "none"),
                                              expectedLine("None", "Changed log level from None to Debug"),
                                              expectedLine("Debug", "debug at Debug"), expectedLine("Info", "info"),
                                              expectedLine("Warn", "n=3")}));
    // Asserted before indexing, so a short log fails here rather than reading past the end.
    ASSERT_GE(written.size(), 8);
    EXPECT_EQ(written[6], expectedLine("Info", "with stack"));
    EXPECT_TRUE(written[7].contains("TextLevels")) << written[7].toStdString();
}

TEST_F(LoggingLayerTest, ErrorsGoToTheDefaultLogAndTheCsvLog)
{
    const QString csv = PrivateTempFolder() + "quorvel.log";
    EXPECT_EQ(CsvLogFileNameHook(), csv);
    LogErrorToFiles(lvError, "first, with a comma");
    env().setNow(QDateTime(QDate(2021, 7, 28), QTime(17, 45, 0)));
    LogErrorToFiles(lvWarning, "second");

    const QByteArray bytes = readAll(csv);
    // The CSV log starts with a UTF-8 byte-order mark and a CRLF, which is why the first line is
    // skipped below.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF\r\n"));
    // A new CSV log gets a title, a blank line, column names and two Info rows. Messages are not
    // quoted even when they contain commas, and each row takes the clock time at which it is
    // written.
    EXPECT_EQ(lines(csv).mid(1), (QStringList{"scribane Log File", "", "datetime,level,message",
                                              "2021-07-28 17:44:11,Info,Log file started",
                                              "2021-07-28 17:44:11,Info,scribane",
                                              "2021-07-28 17:44:11,Error,first, with a comma",
                                              "2021-07-28 17:45:00,Warning,second"}));
    const QStringList logged = entries();
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[0].endsWith(") first, with a comma"));
    EXPECT_TRUE(logged[1].startsWith("Warn ["));
}

TEST_F(LoggingLayerTest, AnOleExceptionAddsASecondRow)
{
    const QString csv = CsvLogFileNameHook();
    ole::EOleException error("Bad thing", ole::DISP_E_EXCEPTION, "Word", "help.chm");
    LogErrorToFiles(lvError, "automation failed", &error);
    const QStringList rows = lines(csv);
    ASSERT_GE(rows.size(), 8);
    // The exception's message follows the text in the first row. The last row gives the source,
    // the code in decimal and in hex, and the help file.
    EXPECT_EQ(rows[6], "2021-07-28 17:44:11,Error,automation failed Bad thing");
    EXPECT_EQ(rows[7], "");
    EXPECT_EQ(rows[8], "System stack trace:");
    EXPECT_EQ(rows.last(), "2021-07-28 17:44:11,Error,  Word - -2147352567 (80020009) - help.chm");
    // In the default log the message is prefixed with the exception's class name and the detail
    // follows on an indented line.
    EXPECT_TRUE(QString::fromUtf8(readAll(defaultLogPath()))
                    .contains(") automation failed EOleException Bad thing\r\n  Word - -2147352567 (80020009) - help.chm"));
}

TEST_F(LoggingLayerTest, ACsvLogThatCannotBeMadeYieldsNoRow)
{
    // It is static so the hook's lambda can read it without capturing anything.
    static QString blocked;
    blocked = root() + "file/errors.csv";
    // A plain file named "file" stands where the folder should be, so the CSV log cannot be
    // created under it.
    QFile file(root() + "file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    auto previous = CsvLogFileNameHook;
    CsvLogFileNameHook = [] { return blocked; };
    EXPECT_NO_THROW(LogErrorToFiles(lvError, "only in the default log"));
    // The hook is restored before the check, so a failed expectation cannot leave the blocked path
    // in place.
    CsvLogFileNameHook = previous;
    EXPECT_TRUE(entries().last().endsWith(") only in the default log"));
}

TEST_F(LoggingLayerTest, CsvLogsAreSharedByPath)
{
    TLogManager manager;
    TNullLog* a = manager.createLog(root() + "shared.csv", true);
    ASSERT_NE(a, nullptr);
    // Paths are matched without regard to case, so a second request returns the same log and
    // raises its count to 2.
    EXPECT_EQ(manager.createLog(root() + "SHARED.csv", true), a);
    EXPECT_EQ(a->refCount, 2);
    a->logErrorToFile(lvInfo, "row");
    manager.releaseLog(a);
    EXPECT_EQ(a->refCount, 1);
    manager.releaseLog(a);
    manager.releaseLog(a); // no longer known: ignored

    // A bare name lives beside the default log; an empty one is a null log.
    TNullLog* beside = manager.createLog("errors.csv", true);
    ASSERT_NE(beside, nullptr);
    // A name without a folder resolves to the logs folder under dataFolder().
    EXPECT_EQ(beside->fileName(), dataFolder() + "logs/errors.csv");
    EXPECT_TRUE(QFile::exists(dataFolder() + "logs/errors.csv"));
    TNullLog* null = manager.createLog("", true);
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(null->clear(), 0);
    manager.releaseLog(null);
    manager.releaseLog(beside);

    // Creating again without appending starts the file afresh.
    TNullLog* fresh = manager.createLog(root() + "shared.csv", false);
    // Six lines means only the start-up header: the mark line, title, blank line, column names and
    // two Info rows.
    EXPECT_EQ(lines(root() + "shared.csv").size(), 6);
    manager.releaseLog(fresh);
}

TEST_F(LoggingLayerTest, ACsvLogWritesOnlyTheRowsThatReachItsThreshold)
{
    struct Case {
        TLevels threshold;
        QStringList written;
    };
    const Case cases[] = {
        {lvNone, {"none", "debug", "info", "warning", "error"}},
        {lvInfo, {"none", "info", "warning", "error"}},
        {lvWarning, {"none", "warning", "error"}},
        {lvError, {"none", "error"}},
        {lvLogNothing, {}},
    };
    const std::pair<TLevels, QString> rows[] = {
        {lvNone, "none"}, {lvDebug, "debug"}, {lvInfo, "info"}, {lvWarning, "warning"}, {lvError, "error"}};
    TLogManager manager;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.threshold));
        TNullLog* log = manager.createLog(root() + "threshold.csv", false);
        ASSERT_NE(log, nullptr);
        // Rows below the threshold are skipped, but lvNone rows are written at every threshold
        // except lvLogNothing, which writes nothing.
        SetCsvLogThreshold(c.threshold);
        for (const auto& [level, text] : rows)
            log->logErrorToFile(level, text);
        // Resetting here keeps the threshold from carrying over into the next case.
        SetCsvLogThreshold(lvNone);
        manager.releaseLog(log);
        QStringList written;
        for (const QString& line : lines(root() + "threshold.csv").mid(6))
            written << line.section(QLatin1Char(','), 2);
        EXPECT_EQ(written, c.written);
    }
}

TEST_F(LoggingLayerTest, EachLogLevelGivesTheCsvLogItsThreshold)
{
    // Error, Warn and Info give their matching thresholds, None writes no rows, and every more
    // verbose level writes all rows.
    const std::pair<TLogLevel, TLevels> table[] = {
        {llNone, lvLogNothing}, {llError, lvError}, {llWarn, lvWarning}, {llInfo, lvInfo},
        {llDebug, lvNone},      {llFullDebug, lvNone}, {llDisabled, lvNone}, {llAll, lvNone},
    };
    for (const auto& [level, threshold] : table)
        EXPECT_EQ(CsvLogThresholdFor(level), threshold) << static_cast<int>(level);
}

TEST_F(LoggingLayerTest, CrashReportFile)
{
    EXPECT_EQ(CrashReportFileName(), dataFolder() + "bugreport.txt");
    EXPECT_EQ(ProgramNameHook(), "scribane");
}

TEST_F(LoggingLayerTest, FinishingWritesTheLastEntriesAtDebug)
{
    env().setParameters({"-debug"});
    StartLoggingLayer();
    FinishLogging();
    // Skips the change entry that "-debug" writes. Both closing entries are written at Debug, so
    // they appear only at that level.
    EXPECT_EQ(entries().mid(1), (QStringList{expectedLine("Debug", "logging unit finalized"),
                                             expectedLine("Debug", "Finalizing logging unit. No more entries after this line.")}));
}
