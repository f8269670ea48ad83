// Only processes of this user reach a Word host, and only this user's hosts
// are attached to: the peer of every connection is checked.
#include "platform/olehost/host_registry.h"
#include "platform/system/processes.h"

#include "host_test_support.h"
#include "platform/olehost/host_socket.h"
#include "platform/olehost/peer_credentials.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using scribane::platform::processOwnedByThisUser;
using scribane::platform::processStartTime;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

uid_t nobody()
{
    const passwd* entry = ::getpwnam("nobody");
    return entry ? entry->pw_uid : 65534;
}

// A folder anyone may enter (the tests' own temporary folders are private),
// for sockets a process of another user reaches.
class OpenFolder {
public:
    OpenFolder() : FFolder(QStringLiteral("/tmp/scribane-peer-XXXXXX"))
    {
        ::chmod(QFile::encodeName(FFolder.path()).constData(), 0777);
    }
    QString filePath(const QString& name) const { return FFolder.filePath(name); }

private:
    QTemporaryDir FFolder;
};

// Runs `child` in a forked process as nobody; its exit code (or -1).
template <typename Child>
pid_t forkAsNobody(Child child)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(nobody()) != 0 || ::setuid(nobody()) != 0)
            ::_exit(90);
        ::_exit(child());
    }
    return pid;
}

int exitCode(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(PeerCredentials, NameThisProcessAtTheOtherEndOfAPair)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    const PeerCredentials peer = peerCredentials(pair[0]);
    EXPECT_EQ(peer.pid, ::getpid());
    EXPECT_EQ(peer.uid, static_cast<std::int64_t>(::getuid()));
    EXPECT_TRUE(peerIsThisUser(pair[1]));
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_FALSE(peerIsThisUser(-1));
}

class HostPeers : public HostFolderTest {};

TEST_F(HostPeers, AHostRefusesAConnectionFromAnotherUser)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    const OpenFolder open;
    const QString socket = open.filePath(QStringLiteral("host.sock"));
    const int listener = listenOnHostSocket(socket);
    ::chmod(QFile::encodeName(socket).constData(), 0666);
    const QByteArray path = QFile::encodeName(socket);

    // The stranger connects, then waits to be hung up on: exit 0 when the
    // host closed its connection without a word.
    const pid_t stranger = forkAsNobody([&path] {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return 91;
        char byte;
        return ::read(fd, &byte, 1) == 0 ? 0 : 92;
    });
    ASSERT_GT(stranger, 0);
    // Once the stranger is in the queue, a connection of this user follows.
    std::future<int> accepted = std::async(std::launch::async, [listener] { return acceptHostConnection(listener); });
    EXPECT_EQ(exitCode(stranger), 0) << "the stranger's connection was closed";
    const int own = connectToHostSocket(socket);
    ASSERT_GE(own, 0);
    const int served = accepted.get();
    ASSERT_GE(served, 0);
    EXPECT_EQ(peerCredentials(served).pid, ::getpid());
    ::close(served);
    ::close(own);
    ::close(listener);
}

TEST_F(HostPeers, AHostOfAnotherUserIsNeverAttached)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    const OpenFolder open;
    const QString socket = open.filePath(QStringLiteral("stranger.sock"));
    const QByteArray path = QFile::encodeName(socket);
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    // The stranger listens until the test is done, then exits 0 if nobody
    // connected to it.
    const pid_t stranger = forkAsNobody([&path, &ready, &done] {
        ::close(ready[0]);
        ::close(done[1]);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0)
            return 91;
        ::chmod(path.constData(), 0666);
        if (::write(ready[1], "r", 1) != 1)
            return 92;
        char byte;
        while (::read(done[0], &byte, 1) > 0) {
        }
        pollfd waiting{fd, POLLIN, 0};
        return ::poll(&waiting, 1, 0) == 0 ? 0 : 93;
    });
    ASSERT_GT(stranger, 0);
    ::close(ready[1]);
    ::close(done[0]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);

    // Its entry, as if it sat in this user's folder.
    const QString entryFile = QDir(hostFolder()).filePath(QStringLiteral("%1.host").arg(stranger));
    QFile file(entryFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pid=" + QByteArray::number(stranger) + "\nstart=" + QByteArray::number(processStartTime(stranger)) +
               "\nsocket=" + path + "\nprogid=Word.Application\n");
    file.close();

    EXPECT_FALSE(processOwnedByThisUser(stranger));
    EXPECT_EQ(attachUserHost(QStringLiteral("Word.Application")), nullptr);
    EXPECT_TRUE(userHosts().empty());
    EXPECT_FALSE(QFile::exists(entryFile));
    EXPECT_EQ(endAllHosts(), 0);
    EXPECT_TRUE(processExists(stranger));
    ::close(done[1]);
    EXPECT_EQ(exitCode(stranger), 0) << "nobody connected to the stranger";
}
