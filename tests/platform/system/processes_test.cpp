#include "platform/system/processes.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace scribane::platform;

namespace {

// The id of a process that has ended and been reaped.
std::int64_t deadPid()
{
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999999;
}

TEST(ProcessStartTime, IsKnownForLiveProcessesOnly)
{
    EXPECT_NE(processStartTime(::getpid()), 0u);
    EXPECT_EQ(processStartTime(::getpid()), processStartTime(::getpid()));
    EXPECT_TRUE(processOwnedByThisUser(::getpid()));
    EXPECT_EQ(processStartTime(0), 0u);
    EXPECT_EQ(processStartTime(-5), 0u);
    EXPECT_EQ(processStartTime(deadPid()), 0u);
    EXPECT_FALSE(processOwnedByThisUser(0));

    // A child that has ended but is not reaped yet no longer counts.
    const pid_t zombie = ::fork();
    if (zombie == 0)
        ::_exit(0);
    ASSERT_GT(zombie, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processStartTime(zombie) == 0; }, 20000));
    ::waitpid(zombie, nullptr, 0);
}

} // namespace
