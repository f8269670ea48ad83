/*
 * Keeps one small locked record file for each made file in a data folder, naming the target, the
 * name the file is to get, its device and inode, and those of the user's file it replaces, and
 * lets a later run act on those records. MadeFileRecord::begin creates a uniquely named record
 * under an exclusive flock, each note rewrites the whole text in place, and end unlinks and closes
 * it. recordedMadeFile reads every record for a target and picks the newest by modification time.
 * removeRecordedLeftovers takes each record whose lock it can get, removes the named file only
 * while its device and inode still match, then removes the record. A mutex-guarded override can
 * replace the folder chosen from the environment.
 */
#include "platform/system/made_file_record.h"

#include "platform/system/key_value_lines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace scribane::platform {

namespace {

constexpr char kRecordSuffix[] = ".record";

// Guards the override that setMadeFileRecordFolder sets and madeFileRecordFolder reads, from any
// thread.
std::mutex folderMutex;
QString& chosenFolder()
{
    // A function-local static, so it is built on first use rather than during static
    // initialisation.
    static QString folder;
    return folder;
}

QString dataFolder()
{
    // The first non-empty of these two variables wins over the XDG rules. XDG_DATA_HOME and HOME
    // count only when absolute, so a relative value falls through to the next choice.
    for (const char* name : {"LOCALAPPDATA", "APPDATA"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return value;
    }
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.startsWith(QLatin1Char('/')))
        return xdg;
    const QString home = qEnvironmentVariable("HOME");
    if (home.startsWith(QLatin1Char('/')))
        return home + QStringLiteral("/.local/share");
    // Empty when nothing gives a folder; callers then keep no records and find none.
    return QString();
}

int flockRetrying(int fd, int operation)
{
    int result;
    // A flock interrupted by a signal (EINTR) is tried again; any other failure returns nonzero
    // with errno set.
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

// Percent-encoding keeps spaces and newlines in names from breaking the one-line "key value"
// format, while '/' stays readable: "/a b/c" is written as "/a%20b/c".
QByteArray encoded(const QString& path) { return QFile::encodeName(path).toPercentEncoding("/"); }
QString decoded(const QByteArray& text) { return QFile::decodeName(QByteArray::fromPercentEncoding(text)); }

// What one record holds.
struct Recorded {
    QString target;
    QString name;
    std::optional<FileKey> made;
    std::optional<FileKey> replaced;
};

std::optional<Recorded> readRecord(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    off_t at = 0;
    for (;;) {
        // pread always reads from the given offset, so the whole file is read whatever the
        // descriptor's position is.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        bytes.append(buffer, n);
        at += n;
        // Reading fails once more than 64 KiB has been gathered, which bounds the memory a stray
        // file in the folder can take.
        if (bytes.size() > 64 * 1024)
            return std::nullopt;
    }
    Recorded record;
    // Unknown keys are ignored and a repeated key keeps its last value. Text that does not parse
    // as a key leaves made or replaced empty.
    forEachKeyValue(bytes, ' ', [&](const QByteArray& key, const QByteArray& value) {
        if (key == "target")
            record.target = decoded(value);
        else if (key == "name")
            record.name = decoded(value);
        else if (key == "made")
            record.made = FileKey::fromText(QString::fromLatin1(value));
        else if (key == "replaced")
            record.replaced = FileKey::fromText(QString::fromLatin1(value));
    });
    return record;
}

// The record files in the folder.
QStringList recordFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*") + QLatin1String(kRecordSuffix)}, QDir::Files | QDir::Hidden);
}

// Removes `name` when it still leads to one of `keys` (not following a
// symbolic link) and no live process holds the file's lock.
bool removeIfRecorded(const QString& name, const std::optional<FileKey>& made, const std::optional<FileKey>& replaced)
{
    const QByteArray native = QFile::encodeName(name);
    // O_NOFOLLOW makes the open fail when a symbolic link stands under the name, and O_NONBLOCK
    // keeps a FIFO from stalling it.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    struct stat named {};
    bool removed = false;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        const FileKey key = FileKey::of(status);
        // A made file is removed by its lock, which its maker holds while it
        // writes; a replaced file is the user's, under our name only.
        const bool recorded = (made && key == *made) || (replaced && key == *replaced);
        // The non-blocking lock fails while another process holds the file. The lstat check then
        // makes sure the name still leads to the very file opened, before unlinking it.
        if (recorded && flockRetrying(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(native.constData(), &named) == 0 &&
            FileKey::of(named) == key)
            removed = ::unlink(native.constData()) == 0;
    }
    ::close(fd);
    return removed;
}

} // namespace

std::optional<FileKey> FileKey::ofDescriptor(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return std::nullopt;
    return of(status);
}

std::optional<FileKey> FileKey::ofPath(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return of(status);
}

QString FileKey::text() const
{
    // Example: device 2049 and inode 131 give "2049:131".
    return QString::number(quint64(device)) + QLatin1Char(':') + QString::number(quint64(inode));
}

std::optional<FileKey> FileKey::fromText(const QString& text)
{
    // Only exactly one colon between two unsigned decimal numbers is accepted. Surrounding
    // whitespace is dropped first, so a trailing carriage return still parses.
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() != 2)
        return std::nullopt;
    bool deviceOk = false;
    bool inodeOk = false;
    const quint64 device = parts[0].toULongLong(&deviceOk);
    const quint64 inode = parts[1].toULongLong(&inodeOk);
    if (!deviceOk || !inodeOk)
        return std::nullopt;
    return FileKey{dev_t(device), ino_t(inode)};
}

QString resolvedTargetName(const QString& path)
{
    const QFileInfo info(path);
    // An existing path, with links followed to their end, gives its canonical name.
    if (info.exists()) {
        const QString canonical = info.canonicalFilePath();
        if (!canonical.isEmpty())
            return canonical;
    }
    // For a dangling link, the target's folder is made canonical and the target's own name is
    // kept, so the record names where the file will land.
    if (info.isSymLink()) {
        const QFileInfo target(info.symLinkTarget());
        return QFileInfo(target.absolutePath()).canonicalFilePath() + QLatin1Char('/') + target.fileName();
    }
    // For a missing file, the result is the canonical folder when it exists, else the absolute
    // folder as given, plus the file name.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

QString madeFileRecordFolder()
{
    {
        const std::lock_guard<std::mutex> guard(folderMutex);
        // The override is read under the lock. The default is computed outside it, since it reads
        // only the environment.
        if (!chosenFolder().isEmpty())
            return chosenFolder();
    }
    const QString data = dataFolder();
    return data.isEmpty() ? QString() : data + QStringLiteral("/Quorvel/Scribane/Made files");
}

void setMadeFileRecordFolder(const QString& folder)
{
    const std::lock_guard<std::mutex> guard(folderMutex);
    chosenFolder() = folder;
}

MadeFileRecord::~MadeFileRecord() { end(); }

bool MadeFileRecord::begin(const QString& target)
{
    FTarget = target;
    FName.clear();
    FMade.reset();
    FReplaced.reset();
    if (FFd < 0) {
        // Only the first begin creates the record file; a later begin reuses it and only rewrites
        // its text.
        const QString folder = madeFileRecordFolder();
        if (folder.isEmpty() || !QDir().mkpath(folder))
            return false;
        // Names are the pid plus a random 64-bit hex number. O_EXCL turns a clash into EEXIST,
        // which tries a new name, up to 16 times; any other error gives up.
        for (int attempt = 0; attempt < 16 && FFd < 0; ++attempt) {
            const QString path = folder + QLatin1Char('/') + QString::number(::getpid()) + QLatin1Char('-') +
                                 QString::number(QRandomGenerator::global()->generate64(), 16) + QLatin1String(kRecordSuffix);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return false;
            }
            // Held from before it says anything: a cleaner sees it live.
            if (flockRetrying(fd, LOCK_EX) != 0) {
                ::close(fd);
                ::unlink(QFile::encodeName(path).constData());
                return false;
            }
            FFd = fd;
            FPath = path;
        }
        if (FFd < 0)
            return false;
    }
    // The target is written at once, so the record holds it before any file is made.
    write();
    return true;
}

void MadeFileRecord::noteName(const QString& path)
{
    FName = path;
    write();
}

void MadeFileRecord::noteMade(int fd)
{
    FMade = FileKey::ofDescriptor(fd);
    write();
}

void MadeFileRecord::noteReplaced(const struct stat& replaced)
{
    FReplaced = FileKey::of(replaced);
    write();
}

void MadeFileRecord::write()
{
    if (FFd < 0)
        return;
    // Example: target "/home/u/a.odt" with made 2049:131 gives the lines "target /home/u/a.odt"
    // and "made 2049:131".
    QByteArray text = "target " + encoded(FTarget) + '\n';
    if (!FName.isEmpty())
        text += "name " + encoded(FName) + '\n';
    if (FMade)
        text += "made " + FMade->text().toLatin1() + '\n';
    if (FReplaced)
        text += "replaced " + FReplaced->text().toLatin1() + '\n';
    // One write at the start, then the old end cut off: a reader sees the
    // new lines (a longer old end holds only lines a newer note rewrites).
    const ssize_t written = ::pwrite(FFd, text.constData(), size_t(text.size()), 0);
    // The file is cut to the new length only after a complete write; after a short write the old
    // tail stays.
    if (written == text.size())
        ::ftruncate(FFd, text.size());
}

void MadeFileRecord::end()
{
    // The record is unlinked before close drops its lock.
    if (FFd < 0)
        return;
    ::unlink(QFile::encodeName(FPath).constData());
    ::close(FFd);
    // Reset so that a second end, as from the destructor, does nothing and a later begin creates a
    // fresh record file.
    FFd = -1;
    FPath.clear();
}

std::optional<FileKey> recordedMadeFile(const QString& target)
{
    const QString folder = madeFileRecordFolder();
    if (folder.isEmpty())
        return std::nullopt;
    std::optional<FileKey> found;
    struct timespec newest {};
    // Every record that names this target and has a made key is weighed. The one modified last
    // wins, with ties on seconds broken by nanoseconds.
    for (const QString& file : recordFiles(folder)) {
        const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + file).constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat status {};
        const std::optional<Recorded> record = ::fstat(fd, &status) == 0 ? readRecord(fd) : std::nullopt;
        ::close(fd);
        if (!record || record->target != target || !record->made)
            continue;
        const bool newer = !found || status.st_mtim.tv_sec > newest.tv_sec ||
                           (status.st_mtim.tv_sec == newest.tv_sec && status.st_mtim.tv_nsec > newest.tv_nsec);
        if (newer) {
            found = record->made;
            newest = status.st_mtim;
        }
    }
    return found;
}

int removeRecordedLeftovers()
{
    const QString folder = madeFileRecordFolder();
    if (folder.isEmpty())
        return 0;
    int removed = 0;
    for (const QString& file : recordFiles(folder)) {
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + file);
        const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A record whose process lives is that process's to end.
        if (flockRetrying(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        struct stat status {};
        // A link count of zero means the owner unlinked the record in end() after this open, so
        // its file is in place or gone and it is skipped.
        if (::fstat(fd, &status) == 0 && status.st_nlink > 0) {
            // The file is removed only when the record names where it went; the record itself is
            // unlinked either way.
            if (const std::optional<Recorded> record = readRecord(fd); record && !record->name.isEmpty())
                removed += removeIfRecorded(record->name, record->made, record->replaced) ? 1 : 0;
            ::unlink(path.constData());
        }
        ::close(fd);
    }
    // Counts removed files, not removed records.
    return removed;
}

} // namespace scribane::platform
