// The per-user registry of Word hosts: its private folder, the entries hosts
// write and remove, and stale entries dropped.
#include "platform/olehost/host_registry.h"
#include "platform/system/processes.h"

#include "host_test_support.h"
#include "platform/olehost/host_socket.h"
#include "platform/rtl/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using scribane::platform::processStartTime;
using namespace scribane;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

mode_t modeOf(const QString& path)
{
    // The status is zeroed first, so a failed lstat gives mode 0.
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    // lstat judges a link by itself, not by its target. The mask keeps the permission bits
    // together with the setuid, setgid and sticky bits.
    return status.st_mode & 07777;
}

void writeEntry(const QString& path, std::int64_t pid, std::uint64_t start, const QString& socket)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The entry is written as lines of key=value with a fixed progid, so the tests can make up
    // entries of their own for userHosts to read.
    file.write("pid=" + QByteArray::number(pid) + "\nstart=" + QByteArray::number(start) + "\nsocket=" + socket.toUtf8() +
               "\nprogid=Word.Application\n");
}

// The pid of a process that has ended and been reaped.
std::int64_t deadPid()
{
    QProcess process;
    // /bin/true is run to its end; waitForFinished reaps it, so its pid no longer names a running
    // process.
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999999;
}

uid_t nobody()
{
    const passwd* entry = ::getpwnam("nobody");
    // When there is no "nobody" entry, a fixed uid is used instead.
    return entry ? entry->pw_uid : 65534;
}

class HostRegistry : public HostFolderTest {
protected:
    // The expected folder is scribane-<uid> inside the runtime folder that the fixture points
    // SCRIBANE_RUNTIME_DIR at.
    QString expectedFolder() const { return QDir(runtimeFolder()).filePath(QStringLiteral("scribane-%1").arg(::getuid())); }
};

} // namespace

TEST_F(HostRegistry, TheFolderIsMadeForThisUserAlone)
{
    const QString folder = hostFolder();
    EXPECT_EQ(folder, expectedFolder());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // hostFolder creates the folder with mode 0700, so only this user may enter it.
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    // A second call takes the existing folder as it is and returns the same path.
    EXPECT_EQ(hostFolder(), folder) << "an existing sound folder is taken";
}

TEST_F(HostRegistry, AFolderOthersCouldEnterOrChangeIsRefused)
{
    // Each case builds something at the expected path before hostFolder runs. needsRoot marks the
    // cases only root can make.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        bool needsRoot;
    };
    const std::vector<Case> cases = {
        {"readable by the group", [](const QString& path) { QDir().mkdir(path); ::chmod(QFile::encodeName(path), 0750); }, false},
        {"writable by all", [](const QString& path) { QDir().mkdir(path); ::chmod(QFile::encodeName(path), 0777); }, false},
        {"a file", [](const QString& path) { QFile file(path); (void)file.open(QIODevice::WriteOnly); }, false},
        {"a link to a sound folder",
         [this](const QString& path) {
             // The link points at a proper 0700 folder, yet it is refused, because the link itself
             // is what gets judged.
             const QString real = QDir(runtimeFolder()).filePath(QStringLiteral("real"));
             QDir().mkdir(real);
             ::chmod(QFile::encodeName(real), 0700);
             QFile::link(real, path);
         },
         false},
        {"another user's",
         [](const QString& path) {
             QDir().mkdir(path);
             ::chmod(QFile::encodeName(path), 0700);
             // The result of chown is ignored; this case runs only as root.
             [[maybe_unused]] const int changed = ::chown(QFile::encodeName(path), nobody(), static_cast<gid_t>(-1));
         },
         true},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && ::getuid() != 0)
            continue;
        // Both the file form and the folder form are removed, so each case starts from nothing.
        const QString path = expectedFolder();
        QFile::remove(path);
        QDir(path).removeRecursively();
        c.make(path);
        // Both the folder lookup and the listing refuse the path with EOSError.
        EXPECT_THROW(hostFolder(), EOSError) << c.name;
        EXPECT_THROW(userHosts(), EOSError) << c.name;
        QFile::remove(path);
        ::chmod(QFile::encodeName(path), 0700);
        QDir(path).removeRecursively();
    }
}

TEST_F(HostRegistry, AHostsEntryIsListedWhileItIsRegistered)
{
    // The test process plays a host: it listens on a socket of its own, which must have mode 0600.
    const QString socket = QDir(hostFolder()).filePath(QStringLiteral("word-%1.sock").arg(::getpid()));
    const int listener = listenOnHostSocket(socket);
    EXPECT_EQ(modeOf(socket), mode_t(0600));
    registerThisHost(socket, QStringLiteral("Word.Application.12"));

    // The entry file is named after the pid, as <pid>.host.
    const QString entryFile = QDir(hostFolder()).filePath(QStringLiteral("%1.host").arg(::getpid()));
    EXPECT_EQ(modeOf(entryFile), mode_t(0600));
    const std::vector<HostEntry> hosts = userHosts();
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].pid, ::getpid());
    // The start time recorded for the entry matches the process's own, and it is never 0.
    EXPECT_EQ(hosts[0].startTime, processStartTime(::getpid()));
    EXPECT_NE(hosts[0].startTime, 0u);
    EXPECT_EQ(hosts[0].socketPath, socket);
    EXPECT_EQ(hosts[0].progId, QStringLiteral("Word.Application.12"));
    // Nothing but the entry and the socket is left in the folder.
    EXPECT_EQ(QDir(hostFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size(), 2);

    // Once removeThisHost has run, nothing is listed and the entry file is gone; the listener is
    // closed afterwards.
    removeThisHost();
    EXPECT_TRUE(userHosts().empty());
    EXPECT_FALSE(QFile::exists(entryFile));
    ::close(listener);
}

TEST_F(HostRegistry, StaleEntriesAreIgnoredAndDropped)
{
    const QString folder = hostFolder();
    const std::int64_t self = ::getpid();
    const std::uint64_t start = processStartTime(self);
    struct Case {
        const char* name;
        std::int64_t pid;
        std::uint64_t start;
        bool socketMade;
        bool socketGoes; // the socket of a host that is gone goes with its entry
    };
    // The first three cases are hosts that are gone: a dead pid, a reused pid whose start time
    // differs, or an unknown start time of 0. The last case names a socket that does not exist.
    const std::vector<Case> cases = {
        {"process gone", deadPid(), start, true, true},
        {"started at another time (pid reused)", self, start + 1, true, true},
        {"start time unknown", self, 0, true, true},
        {"socket missing", self, start, false, false},
    };
    for (const Case& c : cases) {
        const QString socket = QDir(folder).filePath(QStringLiteral("case.sock"));
        // -1 marks that no listener was opened.
        const int listener = c.socketMade ? listenOnHostSocket(socket) : -1;
        const QString entryFile = QDir(folder).filePath(QStringLiteral("%1.host").arg(c.pid));
        // Without a socket, the entry names missing.sock, which is never created.
        writeEntry(entryFile, c.pid, c.start, c.socketMade ? socket : QDir(folder).filePath(QStringLiteral("missing.sock")));
        // Reading the list finds each stale entry, skips it and deletes its file.
        EXPECT_TRUE(userHosts().empty()) << c.name;
        EXPECT_FALSE(QFile::exists(entryFile)) << c.name;
        if (c.socketMade) {
            // The socket of a gone host is removed along with its entry.
            EXPECT_EQ(QFile::exists(socket), !c.socketGoes) << c.name;
        }
        if (listener >= 0)
            ::close(listener);
        // Any socket left over is removed, so the next case can listen on the same path.
        QFile::remove(socket);
    }

    // A live process's entry naming something that is not a socket, one under
    // another file name than its pid, and unreadable text: dropped, and the
    // socket they name stays.
    const QString liveSocket = QDir(folder).filePath(QStringLiteral("live.sock"));
    const int listener = listenOnHostSocket(liveSocket);
    // This entry belongs to a live pid but names the folder itself as its socket.
    writeEntry(QDir(folder).filePath(QStringLiteral("%1.host").arg(self)), self, start, folder);
    // This entry is valid, but its file name 1.host does not match the pid inside it.
    writeEntry(QDir(folder).filePath(QStringLiteral("1.host")), self, start, liveSocket);
    QFile garbage(QDir(folder).filePath(QStringLiteral("7.host")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // The file holds bytes that are not in the key=value form.
    garbage.write("\x01\x02not an entry");
    garbage.close();
    EXPECT_TRUE(userHosts().empty());
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.host")}, QDir::Files).isEmpty());
    // All three entries are dropped, but the live socket that one of them named is kept.
    EXPECT_TRUE(QFile::exists(liveSocket));
    ::close(listener);
}
