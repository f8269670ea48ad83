#pragma once
// A file's bytes, mode and a folder's names, and a folder of a test's own,
// for tests of the file writers.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane::testing {

// The file's bytes, or "<missing>".
inline QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every name in the folder, hidden ones too, sorted.
inline QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The file's status (all zero when it is missing).
inline struct stat statusOf(const QString& path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status;
}

inline mode_t modeOf(const QString& path)
{
    return statusOf(path).st_mode & 07777;
}

// Whether the file system of `folder` trades two names in one step and
// lends write leases: without either, a writer makes a new spare each time.
inline bool tradesNamesAndLeases(const QString& folder)
{
    const QByteArray a = QFile::encodeName(folder + QStringLiteral("/probe-a"));
    const QByteArray b = QFile::encodeName(folder + QStringLiteral("/probe-b"));
    const int fd = ::open(a.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int other = ::open(b.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool leases = fd >= 0 && ::fcntl(fd, F_SETSIG, SIGURG) == 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
    if (leases)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    const bool trades = other >= 0 && ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0;
    for (const int descriptor : {fd, other})
        if (descriptor >= 0)
            ::close(descriptor);
    ::unlink(a.constData());
    ::unlink(b.constData());
    return leases && trades;
}

// A test with a new folder of its own.
class FolderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace scribane::testing
