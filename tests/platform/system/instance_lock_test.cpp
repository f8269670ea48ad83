/*
 * Tests of the single-instance lock. userRuntimeFolder returns the given folder only if others
 * can't use it; otherwise it falls back to a per-user folder with mode 0700 under the base, and
 * returns nothing if that fallback is open to others. InstanceLock::acquire opens the named lock
 * file there and reports through held whether another copy already holds it. Other processes are
 * probed from forked children.
 */
#include "platform/system/instance_lock.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace scribane::platform;

namespace {

// Exit code of a child process that tries the lock: 1 when another process
// held it, 0 when it was free, 2 when it could not be opened.
int tryLockInChild(const QString& folder, const QString& name)
{
    // The child reports through its exit code, and _exit skips the atexit handlers and stdio
    // flushing it inherited from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        bool held = false;
        auto lock = InstanceLock::acquire(folder, name, &held);
        ::_exit(!lock ? 2 : held ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // -1 when the child did not exit normally, for example when a signal killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Masks to the permission, setuid, setgid and sticky bits so that 0600 compares exactly.
    return info.st_mode & 07777;
}

} // namespace

TEST(InstanceLock, SecondProcessFindsItTakenUntilReleased)
{
    QTemporaryDir temp;
    const QString folder = userRuntimeFolder(QString(), temp.path());
    ASSERT_FALSE(folder.isEmpty());

    EXPECT_EQ(tryLockInChild(folder, "Scribane"), 0) << "nobody holds it yet";

    bool held = true;
    auto first = InstanceLock::acquire(folder, "Scribane", &held);
    ASSERT_TRUE(first);
    EXPECT_FALSE(held);
    // The lock file is readable and writable by its owner only.
    EXPECT_EQ(modeOf(first->fileName()), 0600u);

    EXPECT_EQ(tryLockInChild(folder, "Scribane"), 1);
    EXPECT_EQ(tryLockInChild(folder, "Other"), 0) << "locks are by name";

    // A second copy in this process counts as another copy, too.
    auto second = InstanceLock::acquire(folder, "Scribane", &held);
    ASSERT_TRUE(second);
    EXPECT_TRUE(held);
    first.reset();
    // The lock stays taken while any copy lives; only releasing the last copy frees it.
    EXPECT_EQ(tryLockInChild(folder, "Scribane"), 1) << "the second copy still runs";
    second.reset();
    EXPECT_EQ(tryLockInChild(folder, "Scribane"), 0);
}

TEST(InstanceLock, RuntimeFolderIsPrivate)
{
    QTemporaryDir temp;
    const QString fallback = userRuntimeFolder(QString(), temp.path());
    // The fallback is scribane-<euid>/ under the given base, for example scribane-1000/ for uid
    // 1000.
    ASSERT_TRUE(fallback.endsWith(QStringLiteral("scribane-%1/").arg(::geteuid())));
    EXPECT_EQ(modeOf(fallback), 0700u);

    // A runtime folder open to others is not used.
    const QString open = temp.path() + "/open";
    QDir().mkpath(open);
    ::chmod(QFile::encodeName(open).constData(), 0777);
    EXPECT_EQ(userRuntimeFolder(open, temp.path()), fallback);

    const QString closed = temp.path() + "/closed";
    QDir().mkpath(closed);
    ::chmod(QFile::encodeName(closed).constData(), 0700);
    // An accepted folder comes back with a trailing slash.
    EXPECT_EQ(userRuntimeFolder(closed, temp.path()), closed + "/");

    // A fallback folder that others may write is refused.
    ::chmod(QFile::encodeName(fallback).constData(), 0777);
    EXPECT_EQ(userRuntimeFolder(QString(), temp.path()), QString());
    // With no usable folder, acquire returns nothing, and held may be null.
    EXPECT_FALSE(InstanceLock::acquire(QString(), "Scribane", nullptr));
}

TEST(InstanceLock, LockFileOpenToOthersIsRefused)
{
    QTemporaryDir temp;
    const QString folder = userRuntimeFolder(QString(), temp.path());
    QFile squat(folder + "Scribane.lock");
    ASSERT_TRUE(squat.open(QIODevice::WriteOnly));
    squat.close();
    ::chmod(QFile::encodeName(squat.fileName()).constData(), 0666);
    // A lock file that already exists but is open to others is refused, not reused.
    EXPECT_FALSE(InstanceLock::acquire(folder, "Scribane", nullptr));
    // A name containing a slash is refused as well.
    EXPECT_FALSE(InstanceLock::acquire(folder, "a/b", nullptr));
}
