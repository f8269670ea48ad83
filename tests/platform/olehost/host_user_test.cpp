// A Word host the user started ("--user"): it registers itself, jobs attach
// to it and leave it running with its documents, and it leaves the registry
// when it ends. Force close ends it, and the job's own hosts, but nothing
// else of the same name.
#include "platform/olehost/child_hosts.h"
#include "platform/olehost/host_registry.h"

#include "host_test_support.h"
#include "platform/ole/com_utils.h"
#include "platform/ole/progid.h"

#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>

using namespace scribane;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;
using ole::OleObject;

namespace {

// User hosts run as child QProcesses under the test's own host folder. FHosts owns every process
// started, and FByPid maps a pid to its process so that ended() can reap it.
class UserWordHost : public WordHostTest {
protected:
    ~UserWordHost() override
    {
        // Every host started is killed and waited for, whether or not it has already ended.
        // Waiting reaps it, so no host outlives a test that failed midway.
        for (QProcess* host : FHosts) {
            host->kill();
            host->waitForFinished();
            delete host;
        }
    }

    // Starts a user host and waits until it is registered; its pid.
    std::int64_t startUserHost(const QStringList& extra = {})
    {
        // The process goes into FHosts before it starts, so the destructor cleans it up even when
        // startUserHost returns 0.
        auto* host = new QProcess;
        FHosts.push_back(host);
        // The host's output is forwarded into the test's own output.
        host->setProcessChannelMode(QProcess::ForwardedChannels);
        host->start(QStringLiteral(SCRIBANE_WORD_HOST), QStringList{QStringLiteral("--user")} + extra);
        // 0 stands for both failures: the process did not start within 20 s, or it never showed up
        // in the registry.
        if (!host->waitForStarted(20000))
            return 0;
        const std::int64_t pid = host->processId();
        FByPid[pid] = host;
        // A started host is not yet listed, because it writes its entry only once it runs. The
        // test therefore polls the registry for up to 20 s.
        if (!QTest::qWaitFor([&] { return isListed(pid); }, 20000))
            return 0;
        return pid;
    }

    static bool isListed(std::int64_t pid)
    {
        const std::vector<HostEntry> hosts = userHosts();
        // A pid counts as listed when any entry that userHosts returns carries it.
        return std::any_of(hosts.begin(), hosts.end(), [pid](const HostEntry& entry) { return entry.pid == pid; });
    }

    // Whether the user host `pid` has ended (and is reaped by its QProcess).
    bool ended(std::int64_t pid)
    {
        const auto found = FByPid.find(pid);
        if (found == FByPid.end())
            return !processExists(pid);
        // For a host of ours, waitForFinished(50) reaps it. An ended but unreaped child would
        // still show in /proc.
        return found->second->state() == QProcess::NotRunning || found->second->waitForFinished(50);
    }

private:
    std::vector<QProcess*> FHosts;
    std::map<std::int64_t, QProcess*> FByPid;
};

OleObject running(const QString& progId)
{
    // With comCheckAnswer, a missing running object comes back as a null object instead of a
    // throw.
    return ole::GetRunningObject(progId, ole::comCheckAnswer);
}

} // namespace

TEST_F(UserWordHost, WithoutAUserHostNothingIsRunning)
{
    EXPECT_TRUE(running(QStringLiteral("Word.Application")).isNull());
    EXPECT_TRUE(running(QStringLiteral("Word.Application.16")).isNull());
    // The raising form of the same lookup fails with MK_E_UNAVAILABLE when no user host is
    // registered.
    const auto [code, message] = errorOf([] { ole::GetRunningObject(QStringLiteral("Word.Application"), ole::comCheckRaise); });
    EXPECT_EQ(code, ole::MK_E_UNAVAILABLE);
}

TEST_F(UserWordHost, AJobAttachesAndTheHostOutlivesIt)
{
    const std::int64_t pid = startUserHost();
    ASSERT_GT(pid, 0);
    {
        const OleObject word = running(QStringLiteral("Word.Application"));
        ASSERT_FALSE(word.isNull());
        // The object found is served by the user host itself, so its server process id is the pid
        // that was started.
        EXPECT_EQ(word.dispatch()->serverProcessId(), pid);
        EXPECT_EQ(word.get(QStringLiteral("Version")).toString(), QStringLiteral("16.0"));
        word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Add"));
        // Not a host of ours: never ended by the job.
        EXPECT_FALSE(isChildHostRunning(pid));
        // The user host is no child of this process, so endChildHost returns false and leaves it
        // running.
        EXPECT_FALSE(endChildHost(pid, true));
    }
    // The client went; the host stays, with its document, for the next one.
    const OleObject again = running(QStringLiteral("Word.Application.16"));
    ASSERT_FALSE(again.isNull());
    // The one document is the one added through the earlier connection, which has since gone.
    EXPECT_EQ(again.getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt(), 1);
    EXPECT_TRUE(processExists(pid));

    // Quit ends it and takes its entry and socket away.
    const QString socket = userHosts().at(0).socketPath;
    again.call(QStringLiteral("Quit"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended(pid); }, 20000));
    EXPECT_FALSE(isListed(pid));
    EXPECT_FALSE(QFile::exists(socket));
    // System is included so that a leftover socket would count; the folder must be empty.
    EXPECT_TRUE(QDir(hostFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
}

TEST_F(UserWordHost, AVersionedHostServesItsVersion)
{
    // Started with --prog-id, the host answers under Word.Application.12 and reports version 12.0.
    const std::int64_t pid = startUserHost({QStringLiteral("--prog-id"), QStringLiteral("Word.Application.12")});
    ASSERT_GT(pid, 0);
    const OleObject word = running(QStringLiteral("Word.Application.12"));
    ASSERT_FALSE(word.isNull());
    EXPECT_EQ(word.get(QStringLiteral("Version")).toString(), QStringLiteral("12.0"));
    EXPECT_TRUE(running(QStringLiteral("Word.Application.14")).isNull()) << "another version is not this host";
}

TEST_F(UserWordHost, AnEndedHostLeavesTheRegistry)
{
    const std::int64_t pid = startUserHost();
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended(pid); }, 20000));
    EXPECT_TRUE(QDir(hostFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());

    // One killed outright leaves a stale entry, which is dropped.
    const std::int64_t killed = startUserHost();
    ASSERT_GT(killed, 0);
    ::kill(static_cast<pid_t>(killed), SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended(killed); }, 20000));
    EXPECT_TRUE(running(QStringLiteral("Word.Application")).isNull());
    EXPECT_TRUE(userHosts().empty());
    EXPECT_TRUE(QDir(hostFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
}

TEST_F(UserWordHost, ForceCloseEndsOurHostsAndNothingElseOfTheirName)
{
    const std::int64_t user = startUserHost();
    ASSERT_GT(user, 0);
    // This host is created by the job through createOleObject, so it is a child host, unlike the
    // user host.
    const OleObject child = ole::createOleObject(QStringLiteral("Word.Application"));
    const std::int64_t childPid = child.dispatch()->serverProcessId();

    QTemporaryDir folder;
    // A copy of sleep under the host program's name runs for 60 s as a stranger that endAllHosts
    // must not end.
    const QString named = folder.filePath(QStringLiteral("scribane-word-host"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), named));
    QProcess stranger;
    stranger.start(named, {QStringLiteral("60")});
    ASSERT_TRUE(stranger.waitForStarted());

    // 2 counts the user host and the child host; the stranger is not counted.
    EXPECT_EQ(endAllHosts(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended(user); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !processExists(childPid); }, 20000));
    EXPECT_TRUE(userHosts().empty());
    EXPECT_EQ(stranger.state(), QProcess::Running);
    // Waiting 200 ms without the stranger finishing shows it is still running.
    EXPECT_FALSE(stranger.waitForFinished(200));
    // A second call finds no hosts left to end.
    EXPECT_EQ(endAllHosts(), 0);
    EXPECT_EQ(stranger.state(), QProcess::Running);
    stranger.kill();
    stranger.waitForFinished();
}
