#pragma once
// Writes that fail, for tests of the program's file writers.
//  - FileSizeCap: while it lives, no file of this process may grow past
//    `bytes` (RLIMIT_FSIZE): a write past it fails with EFBIG, as a write to
//    a full disk fails with ENOSPC. Needs no privilege.
//  - FullFolder: a folder on a small file system of its own, filled up
//    (root only: a tmpfs is mounted there; `available()` is false otherwise).
//  - NoAttributesFolder: a folder on a file system that keeps no extended
//    attributes, as vfat and many network file systems (root only: a ramfs
//    is mounted there; `available()` is false otherwise).
//  - ReadOnlyFolder: a folder on a file system of its own, made read-only
//    once filled (root only, as FullFolder): a folder the user may not
//    write, for a process that runs as root and so ignores mode bits. The
//    mount is seen by the processes the test starts.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace scribane::testing {

class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &FPrevious);
        FPreviousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit cap = FPrevious;
        cap.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    ~FileSizeCap()
    {
        ::setrlimit(RLIMIT_FSIZE, &FPrevious);
        std::signal(SIGXFSZ, FPreviousSignal);
    }
    FileSizeCap(const FileSizeCap&) = delete;
    FileSizeCap& operator=(const FileSizeCap&) = delete;

private:
    rlimit FPrevious{};
    void (*FPreviousSignal)(int) = SIG_DFL;
};

class FullFolder {
public:
    FullFolder()
    {
        if (::geteuid() != 0 || !FRoot.isValid())
            return;
        FPath = FRoot.filePath(QStringLiteral("full"));
        QDir().mkpath(FPath);
        if (::mount("tmpfs", QFile::encodeName(FPath).constData(), "tmpfs", 0, "size=64k") != 0)
            return;
        FMounted = true;
    }
    ~FullFolder()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
    }
    FullFolder(const FullFolder&) = delete;
    FullFolder& operator=(const FullFolder&) = delete;

    bool available() const { return FMounted; }
    QString path() const { return FPath; }
    QString filePath(const QString& name) const { return FPath + QLatin1Char('/') + name; }

    // Fills what is left of the file system with one file.
    void fill() const
    {
        QFile filler(filePath(QStringLiteral(".filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        // The file system's last partial block.
        while (filler.write("f", 1) == 1) {
        }
    }

private:
    QTemporaryDir FRoot;
    QString FPath;
    bool FMounted = false;
};

class NoAttributesFolder {
public:
    NoAttributesFolder()
    {
        if (::geteuid() != 0 || !FRoot.isValid())
            return;
        FPath = FRoot.filePath(QStringLiteral("no attributes"));
        QDir().mkpath(FPath);
        if (::mount("ramfs", QFile::encodeName(FPath).constData(), "ramfs", 0, "mode=0755") != 0)
            return;
        FMounted = true;
    }
    ~NoAttributesFolder()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
    }
    NoAttributesFolder(const NoAttributesFolder&) = delete;
    NoAttributesFolder& operator=(const NoAttributesFolder&) = delete;

    bool available() const { return FMounted; }
    QString path() const { return FPath; }
    QString filePath(const QString& name) const { return FPath + QLatin1Char('/') + name; }

private:
    QTemporaryDir FRoot;
    QString FPath;
    bool FMounted = false;
};

class ReadOnlyFolder {
public:
    ReadOnlyFolder()
    {
        if (::geteuid() != 0 || !FRoot.isValid())
            return;
        FPath = FRoot.filePath(QStringLiteral("read-only"));
        QDir().mkpath(FPath);
        FMounted = ::mount("tmpfs", QFile::encodeName(FPath).constData(), "tmpfs", 0, "size=1m") == 0;
    }
    ~ReadOnlyFolder()
    {
        if (FMounted)
            ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool available() const { return FMounted; }
    QString path() const { return FPath; }
    QString filePath(const QString& name) const { return FPath + QLatin1Char('/') + name; }

    // From now on nothing in the folder can be made, changed or removed.
    bool makeReadOnly() const
    {
        return FMounted &&
               ::mount(nullptr, QFile::encodeName(FPath).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    QTemporaryDir FRoot;
    QString FPath;
    bool FMounted = false;
};

} // namespace scribane::testing
