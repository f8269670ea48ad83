#include "foundation/logging/logger.h"

#include "foundation/threads/thread_id.h"
#include "platform/ole/ole_errors.h"
#include "platform/system/last_error.h"
#include "tests/foundation/logging/log_fixture.h"
#include "tests/foundation/raised.h"

#include <QBuffer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <cerrno>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace scribane;
using scribane::testing::LogFixture;
using scribane::testing::raisedMessage;

namespace {

const QString Stamp = QStringLiteral("28/07/2021 17:44:11:750");

QString expectedLine(const QString& level, const QString& message)
{
    return level + " [" + Stamp + "] :  (ThreadID:" + QString::number(currentThreadId()) + ") " + message;
}

void makeFileOfSize(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(QByteArray(size, 'x')), size);
}

} // namespace

using LoggerTest = LogFixture;

TEST_F(LoggerTest, StartingWritesTheDefaultAndTheCriticalLog)
{
    TLogger* logger = TLogger::GetLogger();
    EXPECT_EQ(logger->LogFileName(), defaultLogPath());
    EXPECT_EQ(TLogger::GetLoggerCount(), 2);
    EXPECT_EQ(TLogger::GetLogger(0), logger);
    EXPECT_EQ(TLogger::GetLogger(1)->LogFileName(), criticalLogPath());
    EXPECT_EQ(TLogger::GetLogDir(), dataFolder() + "logs/");

    const QStringList start = lines(defaultLogPath());
    ASSERT_EQ(start.size(), 3);
    EXPECT_TRUE(start[0].startsWith(expectedLine("Info", "This is just an information message that the Logging system "
                                                         "is up and running (module: ")));
    EXPECT_EQ(start[1], expectedLine("Info", "Current log level is: Info"));
    EXPECT_EQ(lines(criticalLogPath()), QStringList{expectedLine("Info", "ProjectAppDir = " + dataFolder())});

    // The critical log's folder is the user's alone.
    struct stat info {};
    ASSERT_EQ(::lstat(PrivateTempFolder().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

TEST_F(LoggerTest, AnEntryIsOneLineWhenItsLevelPassesTheThreshold)
{
    TLogger* logger = TLogger::GetLogger();
    const int before = lines(defaultLogPath()).size();
    logger->logInfo("hello");
    logger->logDebug("hidden");
    logger->logFullDebug("hidden too");
    const QStringList after = lines(defaultLogPath());
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.last(), expectedLine("Info", "hello"));
    EXPECT_TRUE(readAll(defaultLogPath()).endsWith("hello\r\n"));

    logger->logWarning("%s and %d", {QStringLiteral("words"), 42});
    logger->log("always", llNone);
    EXPECT_EQ(lines(defaultLogPath()).mid(before + 1),
              (QStringList{expectedLine("Warn", "words and 42"), expectedLine("None", "always")}));
}

TEST_F(LoggerTest, ThresholdNoneStillWritesNoneEntries)
{
    TLogger* logger = TLogger::GetLogger();
    SetGlobalLogLevel(llNone);
    const int before = lines(defaultLogPath()).size();
    logger->logError("not written");
    logger->log("written", llNone);
    EXPECT_EQ(lines(defaultLogPath()).mid(before), QStringList{expectedLine("None", "written")});
}

TEST_F(LoggerTest, SettingTheGlobalLevelIsLoggedEvenWhenUnchanged)
{
    TLogger* logger = TLogger::GetLogger();
    SetGlobalLogLevel(llInfo);
    SetGlobalLogLevel(llDebug);
    logger->logDebug("now visible");
    EXPECT_EQ(lines(defaultLogPath()).mid(3),
              (QStringList{expectedLine("None", "Changed log level from Info to Info"),
                           expectedLine("None", "Changed log level from Info to Debug"),
                           expectedLine("Debug", "now visible")}));
    EXPECT_EQ(GetGlobalLogLevel(), llDebug);
}

TEST_F(LoggerTest, LevelTextForms)
{
    const std::pair<TLogLevel, QString> names[] = {
        {llNone, "None"},   {llError, "Error"},         {llWarn, "Warn"},         {llInfo, "Info"},
        {llDebug, "Debug"}, {llFullDebug, "FullDebug"}, {llDisabled, "Disabled"}, {llAll, "All"},
    };
    for (const auto& [level, name] : names) {
        EXPECT_EQ(LogLevelToStr(level), name);
        EXPECT_EQ(StrToLogLevel(name), level);
        EXPECT_EQ(StrToLogLevel(name.toUpper()), level);
        EXPECT_EQ(StrToLogLevel(name.toLower()), level);
    }
    const std::pair<QString, QString> invalid[] = {
        {"verbose", "LogLevel name \"llverbose\" is not valid."},
        {"", "LogLevel name \"ll\" is not valid."},
        {"llDebug", "LogLevel name \"llllDebug\" is not valid."},
        {" Debug", "LogLevel name \"ll Debug\" is not valid."},
    };
    for (const auto& [text, message] : invalid)
        EXPECT_EQ(raisedMessage([&text = text] { StrToLogLevel(text); }), message);
}

TEST_F(LoggerTest, LoggersAreFoundByNameInTheDefaultFolder)
{
    TLogger* x = TLogger::GetLogger("x.log");
    EXPECT_EQ(x->LogFileName(), dataFolder() + "logs/x.log");
    EXPECT_TRUE(QFile::exists(dataFolder() + "logs/x.log"));
    EXPECT_EQ(TLogger::GetLogger("x.log"), x);
    EXPECT_EQ(TLogger::GetLogger("X.LOG"), x);
    EXPECT_EQ(TLogger::GetLogger(dataFolder() + "logs/X.Log"), x);
    EXPECT_EQ(TLogger::GetLogger(2), x);
    EXPECT_EQ(TLogger::GetLoggerCount(), 3);

    TLogger* elsewhere = TLogger::GetLogger(root() + "Other/Y.log");
    EXPECT_NE(elsewhere, x);
    EXPECT_EQ(elsewhere->LogFileName(), root() + "Other/y.log");
    EXPECT_TRUE(QFile::exists(root() + "Other/y.log"));

    TLogger::setDefaultDirectory(root() + "elsewhere");
    EXPECT_EQ(TLogger::GetLogDir(), root() + "elsewhere/");
    EXPECT_EQ(TLogger::GetLogger("z.log")->LogFileName(), root() + "elsewhere/z.log");
    TLogger::setDefaultDirectory("");
    EXPECT_EQ(TLogger::GetLogDir(), env().programFilePath().section('/', 0, -2) + "/");

    EXPECT_EQ(raisedMessage([] { TLogger::GetLogger(9); }), "List index out of bounds (9)");
    EXPECT_EQ(raisedMessage([] { TLogger::GetLogger(-1); }), "List index out of bounds (-1)");
    EXPECT_EQ(raisedMessage([] { TLogger logger; }),
              "Must use singleton: getLogger(logFile:string; ALogMaxSize:integer).");
}

TEST_F(LoggerTest, AFullLogIsArchivedAndStartedAfresh)
{
    TLogger* logger = TLogger::GetLogger("cycled.log");
    const QString path = logger->LogFileName();
    const QString archive = dataFolder() + "logs/cycled Archived 2021-07-28 17-44-11.log";

    makeFileOfSize(path, DefaultLogMaxSize - 1);
    logger->logDebug("below the threshold: no archive check");
    logger->logInfo("still fits");
    EXPECT_FALSE(QFile::exists(archive));
    ASSERT_GE(QFileInfo(path).size(), DefaultLogMaxSize);

    logger->logInfo("first of the new file");
    EXPECT_TRUE(QFile::exists(archive));
    EXPECT_TRUE(readAll(archive).endsWith(expectedLine("Info", "still fits").toUtf8() + "\r\n"));
    EXPECT_EQ(lines(path), (QStringList{"log file was cycled due to reaching maximum limit.",
                                        expectedLine("Info", "first of the new file")}));

    // A second archive within the same second cannot take the name.
    makeFileOfSize(path, DefaultLogMaxSize);
    logger->logInfo("after a failed archive");
    const QByteArray content = readAll(path);
    EXPECT_EQ(content.size(), DefaultLogMaxSize + 2 + expectedLine("Info", "after a failed archive").toUtf8().size()
                                  + qsizetype(strlen("ERROR - error cycling file.\r\n")));
    EXPECT_TRUE(content.endsWith("xERROR - error cycling file.\r\n"
                                 + expectedLine("Info", "after a failed archive").toUtf8() + "\r\n"));
    EXPECT_EQ(readAll(archive).size(), DefaultLogMaxSize - 1 + expectedLine("Info", "still fits").toUtf8().size() + 2);

    // A second later the archive works again.
    env().setNow(QDateTime(QDate(2021, 7, 28), QTime(17, 44, 12, 0)));
    logger->logInfo("next second");
    EXPECT_TRUE(QFile::exists(dataFolder() + "logs/cycled Archived 2021-07-28 17-44-12.log"));
}

TEST_F(LoggerTest, ALoggerWhoseFolderCannotBeMadeWritesToItsFallbackFile)
{
    TLogger::GetLogger();
    makeFileOfSize(root() + "blocked", 1);
    const QString requested = root() + "blocked/sub/x.log";
    TLogger* logger = TLogger::GetLogger(requested);

    const QString fallback = PrivateTempFolder() + "Criticalx.log";
    EXPECT_EQ(logger->LogFileName(), fallback);
    const QStringList reason = lines(fallback);
    ASSERT_FALSE(reason.isEmpty());
    EXPECT_EQ(reason[0], expectedLine("Error", "Cannot create log path: " + root() + "blocked/sub"));

    logger->logInfo("still kept");
    EXPECT_EQ(lines(fallback).last(), expectedLine("Info", "still kept"));

    const QString critical = QString::fromUtf8(readAll(criticalLogPath()));
    EXPECT_TRUE(critical.contains("Error [" + Stamp + "] :  (ThreadID:" + QString::number(currentThreadId())
                                  + ")   Error initializing log file: " + requested + " EFCreateError Cannot create file"))
        << critical.toStdString();
    EXPECT_TRUE(critical.contains("Stack trace follows:\r\nSystem stack trace:\r\n"));
    struct stat info {};
    ASSERT_EQ(::lstat(fallback.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LoggerTest, TheDefaultLogFallsBackWhenItsFolderIsAFile)
{
    QDir().mkpath(dataFolder());
    makeFileOfSize(dataFolder() + "logs", 1);
    TLogger* logger = TLogger::GetLogger();
    EXPECT_EQ(logger->LogFileName(), PrivateTempFolder() + "Criticalquorvel.log");
    const QStringList fallback = lines(logger->LogFileName());
    ASSERT_GE(fallback.size(), 4);
    EXPECT_EQ(fallback[0], expectedLine("Error", "Cannot create log path: " + dataFolder() + "logs"));
    EXPECT_TRUE(fallback.last().startsWith(expectedLine("Info", "MadExcept")));
}

TEST_F(LoggerTest, AnEntryThatCannotBeWrittenBecomesACriticalRecord)
{
    TLogger* logger = TLogger::GetLogger("gone.log");
    const QString path = logger->LogFileName();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path)); // a folder where the file should be

    ole::EOleException error("Bad thing", ole::DISP_E_EXCEPTION, "Word", "help.chm");
    platform::setLastError(platform::ERROR_SUCCESS);
    logger->logError("lost entry", &error);
    const QString critical = QString::fromUtf8(readAll(criticalLogPath()));
    EXPECT_TRUE(critical.contains("[" + Stamp + "] : critical error: <Cannot open file \"" + path
                                  + "\". Is a directory> while logging message: <lost entry> in file: [" + path
                                  + "] with log level: Error ( EOleException Bad thing\r\n"
                                    "  Word - -2147352567 (80020009) - help.chm)\r\n"
                                    "Stack trace for logged error follows:\r\nSystem stack trace:"))
        << critical.toStdString();

    // Once the file can be written again, entries go there.
    ASSERT_TRUE(QDir().rmdir(path));
    logger->logInfo("back");
    EXPECT_EQ(lines(path), QStringList{expectedLine("Info", "back")});
}

TEST_F(LoggerTest, WhenTheCriticalLogFailsTooTheEntryGoesToStandardError)
{
    TLogger* logger = TLogger::GetLogger("gone.log");
    const QString path = logger->LogFileName();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkdir(path));
    // Someone else's link at the private folder's place is refused.
    const QString privateFolder = PrivateTempFolder().chopped(1);
    ASSERT_TRUE(QDir(privateFolder).removeRecursively());
    QDir().mkpath(root() + "elsewhere");
    ASSERT_EQ(::symlink((root() + "elsewhere").toLocal8Bit().constData(), privateFolder.toLocal8Bit().constData()), 0);

    ::testing::internal::CaptureStderr();
    EXPECT_NO_THROW(logger->logInfo("nowhere to go"));
    const std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("while logging message: <nowhere to go>"), std::string::npos) << errors;
    EXPECT_NE(errors.find("not a folder"), std::string::npos) << errors;
    EXPECT_TRUE(QDir(root() + "elsewhere").isEmpty());
}

TEST_F(LoggerTest, EightThreadsLoseAndInterleaveNoLine)
{
    TLogger* logger = TLogger::GetLogger("threads.log");
    constexpr int threadCount = 8;
    constexpr int perThread = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([logger, t] {
            for (int n = 0; n < perThread; ++n)
                logger->logInfo("thread %d line %d", {t, n});
        });
    }
    for (auto& thread : threads)
        thread.join();

    const QStringList written = lines(logger->LogFileName());
    ASSERT_EQ(written.size(), threadCount * perThread);
    const QRegularExpression shape("^Info \\[" + QRegularExpression::escape(Stamp)
                                   + "\\] :  \\(ThreadID:\\d+\\) thread (\\d) line (\\d+)$");
    QSet<QString> seen;
    for (const QString& line : written) {
        const auto match = shape.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        seen.insert(match.captured(1) + "/" + match.captured(2));
    }
    EXPECT_EQ(seen.size(), threadCount * perThread);
}

TEST_F(LoggerTest, AThreadsOverrideAppliesToThatThreadAndEndsWithIt)
{
    TLogger* logger = TLogger::GetLogger();
    std::uint32_t workerId = 0;
    std::thread worker([&] {
        workerId = currentThreadId();
        TLogger::SetThreadLogLevel(llDebug, true);
        EXPECT_EQ(logger->GetThreadLogLevel(llInfo), llDebug);
        logger->logDebug("worker debug");
        TLogger::SetThreadLogLevel(llFullDebug, true);
        logger->logFullDebug("worker full debug");
    });
    worker.join();
    logger->logDebug("main debug");
    EXPECT_EQ(logger->GetThreadLogLevel(llInfo), llInfo);

    const QString id = QString::number(workerId);
    const QStringList written = lines(defaultLogPath()).mid(3);
    ASSERT_EQ(written.size(), 4);
    EXPECT_TRUE(written[0].endsWith(") Changed Thread specific log level for " + id + " from Info to Debug"));
    EXPECT_TRUE(written[1].endsWith(") worker debug"));
    EXPECT_TRUE(written[2].endsWith(") Changed Thread specific log level for " + id + " from Debug to FullDebug"));
    EXPECT_TRUE(written[3].endsWith(") worker full debug"));
    // Every logger had the override, and lost it when the thread ended.
    EXPECT_EQ(logger->ThreadOverrideCount(), 0);
    EXPECT_EQ(TLogger::GetLogger(1)->ThreadOverrideCount(), 0);
}

TEST_F(LoggerTest, AThreadThatSetTheGlobalLevelKeepsIt)
{
    TLogger* logger = TLogger::GetLogger();
    SetGlobalLogLevel(llDebug);
    std::thread other([] { SetGlobalLogLevel(llWarn); });
    other.join();
    EXPECT_EQ(GetGlobalLogLevel(), llWarn);
    logger->logDebug("main keeps Debug");
    EXPECT_TRUE(lines(defaultLogPath()).last().endsWith("main keeps Debug"));

    TLogger::ClearThreadLogLevel();
    logger->logInfo("now Warn applies");
    const QStringList written = lines(defaultLogPath());
    EXPECT_TRUE(written.last().endsWith("Cleared local thread log levels.")) << written.last().toStdString();
    EXPECT_EQ(logger->GetThreadLogLevel(llAll), llAll);
}

TEST_F(LoggerTest, ExceptionsCarryTheirClassInnerExceptionAndStacks)
{
    TLogger* logger = TLogger::GetLogger();
    Exception outer("outer trouble");
    outer.setInner(std::make_shared<ole::EOleException>("Bad thing", ole::DISP_E_EXCEPTION, "Word", "help.chm"));
    logger->log("failed:", llError, &outer);
    const QString text = QString::fromUtf8(readAll(defaultLogPath()));
    EXPECT_TRUE(text.contains(expectedLine("Error", "failed: Exception outer trouble\r\n"
                                                    "Inner Exception:  EOleException Bad thing\r\n"
                                                    "  Word - -2147352567 (80020009) - help.chm\r\n"
                                                    "Stack trace follows:\r\nSystem stack trace:\r\n")))
        << text.toStdString();
    EXPECT_EQ(text.count("System stack trace:"), 2);
}

namespace {

[[gnu::noinline]] Exception raisedInNamedPlace()
{
    try {
        throw Exception(QStringLiteral("named place"));
    } catch (const Exception& e) {
        return e;
    }
}

// The frames written after "System stack trace:" in the default log.
QString loggedFrames(const QString& logText)
{
    const qsizetype at = logText.lastIndexOf(QStringLiteral("System stack trace:\r\n"));
    return at < 0 ? QString() : logText.mid(at);
}

} // namespace

// A logged error's stack names each frame's function, file and line only
// when the log asks for debug entries or more; below that each frame is its
// address with its module and offset, and no debug information is read.
TEST_F(LoggerTest, StacksAreNamedOnlyWhereTheLevelAsksForDebugEntries)
{
    const Exception error = raisedInNamedPlace();
    const QRegularExpression addressFrame(QStringLiteral("^ *\\d+# 0x[0-9a-f]+( in \\S.*\\+0x[0-9a-f]+)?\r?$"));
    struct Case {
        TLogLevel threshold;
        bool named;
    };
    for (const Case& c : {Case{llError, false}, Case{llWarn, false}, Case{llInfo, false}, Case{llDebug, true},
                          Case{llFullDebug, true}, Case{llAll, true}}) {
        SCOPED_TRACE(LogLevelToStr(c.threshold).toStdString());
        SetGlobalLogLevel(c.threshold);
        TLogger::GetLogger()->logError("failed:", &error);
        const QString frames = loggedFrames(QString::fromUtf8(readAll(defaultLogPath())));
        ASSERT_FALSE(frames.isEmpty());
        EXPECT_EQ(frames.contains(QStringLiteral("raisedInNamedPlace")), c.named) << frames.toStdString();
        const QStringList frameLines = frames.split(QStringLiteral("\n"), Qt::SkipEmptyParts).mid(1);
        ASSERT_FALSE(frameLines.isEmpty());
        if (!c.named) {
            for (const QString& line : frameLines)
                EXPECT_TRUE(addressFrame.match(line).hasMatch()) << line.toStdString();
            // This test program's own frames name it as their module.
            EXPECT_TRUE(frames.contains(QStringLiteral("test_foundation+0x"))) << frames.toStdString();
        }
        // The same stack as the exception gives it, named or not.
        EXPECT_TRUE(frames.contains(c.named ? error.stackTrace() : error.stackAddresses())) << frames.toStdString();
    }
}

TEST_F(LoggerTest, ErrorsCarryTheLastErrorOfAFailingCall)
{
    TLogger* logger = TLogger::GetLogger();
    platform::setLastError(platform::ERROR_SUCCESS);
    logger->logError("plain");
    errno = ENOENT;
    platform::setLastErrorFromErrno();
    logger->logError("with cause %d", {7});
    errno = EACCES;
    platform::setLastErrorFromErrno();
    logger->logError("denied");
    const QStringList written = lines(defaultLogPath());
    EXPECT_EQ(written.mid(written.size() - 5),
              (QStringList{expectedLine("Error", "plain"), expectedLine("Error", "with cause 7"),
                           "2 - No such file or directory", expectedLine("Error", "denied"), "5 - Permission denied"}));
}

TEST_F(LoggerTest, ErrnoLeftSetByASuccessfulCallIsNotAppended)
{
    TLogger* logger = TLogger::GetLogger();
    platform::setLastError(platform::ERROR_SUCCESS);
    errno = 0;
    // A plain existence check that finds nothing succeeds and leaves errno
    // set ("2 - No such file or directory" was appended).
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + "/surely-not-here-" + QString::number(::getpid())));
    errno = ENOENT;
    logger->logError("after a check");
    const QStringList written = lines(defaultLogPath());
    EXPECT_EQ(written.last(), expectedLine("Error", "after a check"));
}

TEST_F(LoggerTest, AFormatThatDoesNotFitIsLoggedNotThrown)
{
    TLogger* logger = TLogger::GetLogger();
    EXPECT_NO_THROW(logger->logInfo("%d items", {QStringLiteral("many")}));
    EXPECT_TRUE(lines(defaultLogPath()).last().startsWith(expectedLine("Info", "%d items [")));
}

TEST_F(LoggerTest, StreamsAreLoggedWithNonPrintableCharactersEscaped)
{
    TLogger* logger = TLogger::GetLogger();
    const std::pair<QString, QString> cases[] = {
        {QString("a\t") + QChar(1), "a\t[x0001]"},
        {QString::fromUtf8("é€ß"), QString::fromUtf8("é€ß")},
        {QString(QChar(0x00AD)), "[x00AD]"},          // format character
        {"^`", "[x005E][x0060]"},                      // modifier symbols
        {QString::fromUtf8("©"), "[x00A9]"},           // other symbol
        {QString::fromUtf8("😀"), "[xD83D][xDE00]"}, // surrogates
        {QString(QChar(0xE000)), "[xE000]"},           // private use
        {QString(QChar(0x2028)) + QChar(0x2029), QString(QChar(0x2028)) + "[x2029]"},
        {QString(QChar(0x85)) + QChar(0x7F), QString(QChar(0x85)) + "[x007F]"},
    };
    for (const auto& [content, expected] : cases) {
        QBuffer buffer;
        buffer.setData(content.toUtf8());
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        buffer.seek(1);
        logger->logStream(buffer, "stream: ", llInfo);
        EXPECT_EQ(buffer.pos(), 1);
        EXPECT_EQ(lines(defaultLogPath()).last(), expectedLine("Info", "stream: " + expected))
            << content.toStdString();
    }
}

TEST_F(LoggerTest, FileDetails)
{
    TLogger* logger = TLogger::GetLogger();
    const QString file = root() + "detail.txt";
    makeFileOfSize(file, 3);
    logger->logFileDetails(file, llInfo);
    const QString text = QString::fromUtf8(readAll(defaultLogPath()));
    EXPECT_TRUE(text.contains(expectedLine("Info", "File details on \"" + file + "\"\r\n  File Exists? True\r\n"
                                                   "  Dir Exists? True\r\n  Is readonly? False\r\n"
                                                   "  File System Attributes: [ fsCaseSensitive")))
        << text.toStdString();
    EXPECT_TRUE(text.contains("  File Attributes: faNormal\r\n"));

    logger->logFileDetails(root() + "missing.txt", llInfo);
    const QString later = QString::fromUtf8(readAll(defaultLogPath()));
    EXPECT_TRUE(later.contains("  File Exists? False\r\n"));
    EXPECT_TRUE(later.contains("  File Attributes: faInvalid, faReadOnly, faHidden"));
    EXPECT_TRUE(later.contains("faVirtual, faAnyFile\r\n"));
}

TEST_F(LoggerTest, StackTraces)
{
    TLogger* logger = TLogger::GetLogger();
    logger->printStackTrace(llInfo);
    logger->printThreadStackTrace(currentThreadId() + 100000, llInfo);
    const QStringList written = lines(defaultLogPath());
    EXPECT_TRUE(written.contains(expectedLine("Info", "printing stacktrace")));
    EXPECT_TRUE(written.contains(expectedLine("Info", "done with stacktrace.")));
    EXPECT_EQ(written.last(), expectedLine("Info", "<COULD NOT GET THREAD INFO>"));
    // One frame up from the lookup itself: the unit and line of its caller,
    // with its routine when asked.
    const int line = __LINE__ + 1;
    const QString place = TLogger::getCallingPlace(1, true);
    EXPECT_TRUE(place.startsWith(QStringLiteral("logger_test:%1 [").arg(line))) << place.toStdString();
    EXPECT_TRUE(place.contains(QStringLiteral("StackTraces"))) << place.toStdString();
}

TEST_F(LoggerTest, ThreadsThatFillTheLogLoseNoLineAcrossTheArchive)
{
    TLogger* logger = TLogger::GetLogger("small.log", 16384);
    constexpr int threadCount = 8;
    constexpr int perThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([logger, t] {
            for (int n = 0; n < perThread; ++n)
                logger->logInfo("thread %d line %d", {t, n});
        });
    }
    for (auto& thread : threads)
        thread.join();

    // The clock stands still: the first archive takes the second's name, the
    // later ones fail and the file grows on.
    const QStringList current = lines(logger->LogFileName());
    const QStringList archived = lines(dataFolder() + "logs/small Archived 2021-07-28 17-44-11.log");
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.first(), "log file was cycled due to reaching maximum limit.");
    int entries = 0;
    for (const QString& line : archived + current.mid(1)) {
        if (line == "ERROR - error cycling file.")
            continue;
        EXPECT_TRUE(line.startsWith("Info [" + Stamp + "] :  (ThreadID:")) << line.toStdString();
        ++entries;
    }
    EXPECT_EQ(entries, threadCount * perThread);
    EXPECT_GT(current.count("ERROR - error cycling file."), 0);
}

// Log lines name documents, folders and addresses: the password of an
// address never reaches a log file, and a log file the logger makes is the
// user's alone.
TEST_F(LoggerTest, AddressPasswordsAreMaskedInMessagesAndExceptions)
{
    TLogger* logger = TLogger::GetLogger();
    const Exception error(QStringLiteral("Cannot open https://dan:InnerPw7@sp.example/Docs/a.docx"));
    logger->logError("scanning https://dan:OuterPw7@sp.example/Docs/", &error);
    logger->logInfo("%s failed", {QStringLiteral("ftp://eve:FormatPw7@files/x")});
    const QString text = QString::fromUtf8(readAll(defaultLogPath()));
    for (const char* secret : {"InnerPw7", "OuterPw7", "FormatPw7"})
        EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains("scanning https://dan:***@sp.example/Docs/ Exception Cannot open "
                              "https://dan:***@sp.example/Docs/a.docx"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("ftp://eve:***@files/x failed"));
}

TEST_F(LoggerTest, ANewLogIsTheUsersAloneAndAnExistingOneKeepsItsMode)
{
    const QString own = dataFolder() + "logs/own.log";
    QDir().mkpath(dataFolder() + "logs");
    {
        QFile existing(own);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(own.toLocal8Bit().constData(), 0640), 0);
    TLogger::GetLogger()->logInfo("started");
    TLogger::GetLogger(own)->logInfo("appended");

    struct stat info {};
    ASSERT_EQ(::stat(defaultLogPath().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(own.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}
