// The Word hosts this process starts: started with a socket as descriptor 3,
// known and ended only through their pidfd, and reaped once they end.
#include "platform/olehost/child_hosts.h"

#include "platform/olehost/cpu_pairing.h"
#include "platform/olehost/host_channel.h"
#include "processor_sets.h"
#include "platform/rtl/exception.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace scribane;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

// A child that runs `script` with the socket on descriptor 3 and the
// channel's memory on 4 (its arguments are "--fd 3 --shared 4", as a host's
// would be).
StartedHost startScript(const QString& script)
{
    return startChildHost(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, QStringLiteral("sh")});
}

// Everything the child writes on the socket until it closes it.
QByteArray readAll(int fd)
{
    QByteArray text;
    char buffer[512];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return text;
        text.append(buffer, got);
    }
}

bool processExists(std::int64_t pid)
{
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

bool contains(const std::vector<std::int64_t>& pids, std::int64_t pid)
{
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// The calling thread's processors as the system lists them.
QByteArray allowedProcessors()
{
    QFile status(QStringLiteral("/proc/thread-self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("Cpus_allowed_list:"))
            return line.mid(18).trimmed();
    return {};
}

} // namespace

TEST(ChildHosts, TheChildHoldsTheSocketAsDescriptor3AndGetsTheFdArguments)
{
    const StartedHost host = startScript(QStringLiteral("echo \"$@\" >&3"));
    ASSERT_GT(host.pid, 0);
    ASSERT_TRUE(host.channel);
    EXPECT_TRUE(host.channel->isShared());
    EXPECT_EQ(readAll(host.fd), QByteArray("--fd 3 --shared 4\n"));
    ::close(host.fd);
    // Ended by itself: reaped, so nothing of it is left, not even a zombie.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(host.pid); }, 20000));
    EXPECT_FALSE(isChildHostRunning(host.pid));
    EXPECT_FALSE(endChildHost(host.pid, true));
}

// malloc keeps a host's memory on huge pages; the rest of the environment
// is this process's, and a tunable the user gave is kept beside it.
TEST(ChildHosts, TheChildAsksMallocForHugePagesAndKeepsTheEnvironment)
{
    qputenv("SCRIBANE_CHILD_TEST", "kept");
    const QByteArray before = qgetenv("GLIBC_TUNABLES");
    const bool hadTunables = qEnvironmentVariableIsSet("GLIBC_TUNABLES");
    const auto environmentOfChild = [] {
        const StartedHost host = startScript(QStringLiteral("echo \"$GLIBC_TUNABLES|$SCRIBANE_CHILD_TEST\" >&3"));
        const QByteArray said = readAll(host.fd).trimmed();
        ::close(host.fd);
        return said;
    };
    qunsetenv("GLIBC_TUNABLES");
    EXPECT_EQ(environmentOfChild(), QByteArray("glibc.malloc.hugetlb=1|kept"));
    qputenv("GLIBC_TUNABLES", "glibc.malloc.arena_max=2");
    EXPECT_EQ(environmentOfChild(), QByteArray("glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1|kept"));
    qputenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=0");
    EXPECT_EQ(environmentOfChild(), QByteArray("glibc.malloc.hugetlb=0|kept"));
    if (hadTunables)
        qputenv("GLIBC_TUNABLES", before);
    else
        qunsetenv("GLIBC_TUNABLES");
    qunsetenv("SCRIBANE_CHILD_TEST");
}

TEST(ChildHosts, NothingElseThisProcessHoldsOpenReachesTheChild)
{
    const int leaked = ::open("/dev/null", O_RDONLY); // without close-on-exec
    ASSERT_GE(leaked, 0);
    const StartedHost host = startScript(QStringLiteral("ls /proc/$$/fd >&3"));
    const QList<QByteArray> fds = readAll(host.fd).split('\n');
    ::close(leaked);
    ::close(host.fd);
    EXPECT_TRUE(fds.contains("3"));
    EXPECT_TRUE(fds.contains("4"));
    EXPECT_FALSE(fds.contains("5")) << fds.join(' ').constData();
    EXPECT_FALSE(fds.contains(QByteArray::number(leaked))) << fds.join(' ').constData();
    EXPECT_FALSE(fds.contains(QByteArray::number(host.fd)));
}

TEST(ChildHosts, ARunningChildIsListedAndEndedThroughItsPidfd)
{
    for (const bool force : {false, true}) {
        const StartedHost host = startScript(QStringLiteral("exec sleep 60"));
        EXPECT_TRUE(isChildHostRunning(host.pid));
        EXPECT_TRUE(contains(runningChildHosts(), host.pid));
        EXPECT_TRUE(endChildHost(host.pid, force));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !isChildHostRunning(host.pid); }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(host.pid); }, 20000)) << "left unreaped";
        EXPECT_FALSE(contains(runningChildHosts(), host.pid));
        EXPECT_FALSE(endChildHost(host.pid, force)) << "an ended child is not signalled again";
        ::close(host.fd);
    }
}

TEST(ChildHosts, AChildEndedAfterItsSocketClosedIsReapedAtOnceWhenAsked)
{
    const StartedHost host = startScript(QStringLiteral("cat <&3 >/dev/null"));
    ASSERT_TRUE(isChildHostRunning(host.pid));
    ::close(host.fd);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            reapChildHost(host.pid);
            return !processExists(host.pid);
        },
        20000));
    EXPECT_FALSE(isChildHostRunning(host.pid));
}

TEST(ChildHosts, ProcessesThisProcessDidNotStartAreNeverSignalled)
{
    // A process named like the host that some other program started.
    QTemporaryDir folder;
    const QString named = folder.filePath(QStringLiteral("scribane-word-host"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), named));
    QProcess stranger;
    stranger.start(named, {QStringLiteral("60")});
    ASSERT_TRUE(stranger.waitForStarted());
    const std::int64_t strangerPid = stranger.processId();

    for (const std::int64_t pid : {strangerPid, static_cast<std::int64_t>(::getpid()), std::int64_t(1), std::int64_t(0), std::int64_t(-1)}) {
        EXPECT_FALSE(isChildHostRunning(pid)) << pid;
        EXPECT_FALSE(endChildHost(pid, false)) << pid;
        EXPECT_FALSE(endChildHost(pid, true)) << pid;
        EXPECT_FALSE(contains(runningChildHosts(), pid)) << pid;
    }
    EXPECT_EQ(stranger.state(), QProcess::Running);
    EXPECT_FALSE(stranger.waitForFinished(200));
    stranger.kill();
    stranger.waitForFinished();
}

TEST(ChildHosts, AProgramThatCannotStartRaises)
{
    QTemporaryDir folder;
    EXPECT_THROW(startChildHost(folder.filePath(QStringLiteral("missing")), {}), EOSError);
    const QString notRunnable = folder.filePath(QStringLiteral("text"));
    QFile file(notRunnable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("plain text");
    file.close();
    EXPECT_THROW(startChildHost(notRunnable, {}), EOSError);
}

// No host is born on the one processor its caller keeps between calls: not
// the first one of a process, which also starts the thread that starts
// hosts (so each case runs in a process of its own), nor the next. Each has
// exactly the processors its caller had before the binding, for every set.
TEST(ChildHostsDeathTest, NoHostIsBornOnAProcessorItsCallerKeeps)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto bornOn = [] {
        const StartedHost host = startScript(QStringLiteral("sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status >&3"));
        const QByteArray text = readAll(host.fd).trimmed();
        ::close(host.fd);
        return text;
    };
    for (const std::vector<int>& cpus : generatedSets(all)) {
        EXPECT_EXIT(
            {
                const cpu_set_t set = setOf(cpus);
                if (::sched_setaffinity(0, sizeof set, &set) != 0)
                    std::_Exit(2);
                const QByteArray before = allowedProcessors();
                const ThreadKeepsItsProcessor keep;
                bool same = true;
                for (int host = 0; host < 2; ++host) {
                    {
                        const ThreadOnItsProcessor bound(true);
                    }
                    same = same && bornOn() == before;
                }
                std::_Exit(same ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << "processors " << ::testing::PrintToString(cpus);
    }
}
