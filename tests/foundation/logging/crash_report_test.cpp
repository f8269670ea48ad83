// The crash report: a child process (this test binary again, running only the
// crashing test) dies of abort(), of a fault or of an uncaught exception, and
// leaves a readable report with the cause, the version, the call stack and
// the last log lines.

#include "foundation/files/environment.h"
#include "foundation/files/file_version.h"
#include "foundation/logging/crash_report.h"
#include "foundation/logging/logging.h"
#include "platform/rtl/exception.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <sys/resource.h>

namespace scribane::testing {
namespace {

const char* const HowVariable = "SCRIBANE_CRASH_CHILD";
const char* const ReportVariable = "SCRIBANE_CRASH_CHILD_REPORT";
const QString LastLogLine = QStringLiteral("the line logged just before the crash");

[[noreturn]] void throwUncaught()
{
    throw Exception(QStringLiteral("nobody catches this"));
}

void crashAs(const QByteArray& how)
{
    if (how == "abort")
        std::abort();
    if (how == "exception")
        throwUncaught();
    if (how == "segv")
        std::raise(SIGSEGV);
}

// Runs only in the child: installs the report and crashes as asked.
TEST(CrashReportChild, CrashesAsAsked)
{
    const QByteArray how = qgetenv(HowVariable);
    if (how.isEmpty())
        GTEST_SKIP() << "run by CrashReport tests in a child process";
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    QFile(environment()->programFilePath()).open(QIODevice::WriteOnly); // a program file with a version
    LogText(LastLogLine, lvNone);
    InstallCrashReport(QString::fromLocal8Bit(qgetenv(ReportVariable)));
    crashAs(how);
}

QString reportOfChildCrashing(const QString& how, const QTemporaryDir& folder)
{
    const QString report = folder.path() + QStringLiteral("/bugreport.txt");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(HowVariable), how);
    environment.insert(QString::fromLatin1(ReportVariable), report);
    environment.insert(QStringLiteral("TMPDIR"), folder.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CrashReportChild.*"), QStringLiteral("--gtest_catch_exceptions=0")});
    EXPECT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll());
}

TEST(CrashReport, EveryKindOfCrashLeavesAReadableReport)
{
    QFile(environment()->programFilePath()).open(QIODevice::WriteOnly);
    int major = 0, minor = 0, release = 0, build = 0;
    const QString version =
        GetFileVersionText(environment()->programFilePath(), &major, &minor, &release, &build, true);
    ASSERT_FALSE(version.startsWith('-')) << version.toStdString();
    const struct {
        const char* how;
        const char* cause;
        const char* inStack;
    } cases[] = {
        {"abort", "Cause: SIGABRT (abort)", "test_foundation"},
        {"segv", "Cause: SIGSEGV (invalid memory access)", "test_foundation"},
        {"exception", "Cause: uncaught exception Exception: nobody catches this", "CrashReportChild_CrashesAsAsked"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString report = reportOfChildCrashing(QString::fromLatin1(c.how), folder);
        ASSERT_FALSE(report.isEmpty()) << "no report";
        EXPECT_TRUE(report.startsWith("Crash report\n")) << report.toStdString();
        EXPECT_TRUE(report.contains("Version: " + version + "\n")) << report.toStdString();
        EXPECT_TRUE(report.contains(QLatin1String(c.cause))) << report.toStdString();
        const qsizetype stack = report.indexOf("\nCall stack:\n");
        const qsizetype log = report.indexOf("\nLast log lines:\n");
        ASSERT_GT(stack, 0);
        ASSERT_GT(log, stack);
        const QString frames = report.mid(stack, log - stack);
        EXPECT_GE(frames.count('\n'), 5) << "a call stack, one frame a line";
        EXPECT_TRUE(frames.contains(QLatin1String(c.inStack))) << frames.toStdString();
        EXPECT_TRUE(report.mid(log).contains(LastLogLine)) << report.toStdString();
    }
}

} // namespace
} // namespace scribane::testing
