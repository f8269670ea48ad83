#include "platform/system/processes.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace scribane::platform;

namespace {

TEST(Processes, EndsARunningProcessAskedThenForced)
{
    for (bool force : {false, true}) {
        QProcess child;
        child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(child.waitForStarted());
        const std::int64_t pid = child.processId();
        EXPECT_TRUE(processIsRunning(pid));
        EXPECT_TRUE(endProcess(pid, force));
        ASSERT_TRUE(child.waitForFinished());
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        EXPECT_FALSE(processIsRunning(pid));
    }
}

TEST(Processes, AnEndedProcessNotYetReapedIsNotRunning)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        ::_exit(0);
    // Wait for the child to end without reaping it.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
    EXPECT_FALSE(processIsRunning(pid));
    ::waitpid(pid, nullptr, 0);
}

TEST(Processes, NeverSignalsThisProcessOrNoProcess)
{
    for (std::int64_t pid : {std::int64_t(0), std::int64_t(-1), std::int64_t(::getpid()), std::int64_t(1) << 40}) {
        EXPECT_FALSE(processIsRunning(pid)) << pid;
        EXPECT_FALSE(endProcess(pid, true)) << pid;
    }
}

} // namespace
