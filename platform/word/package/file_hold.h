#pragma once
// The file behind an open document: which file it is, the advisory lock that
// marks it open for editing, and the temporary files a save writes beside it.
//
// The lock is flock(2) on the document itself. It belongs to an open file
// description, so a second open of the file sees it whether it comes from
// another process or from another Application in this one; nothing is written
// to the folder to take it. The held description is never the one libzip
// reads through: libzip duplicates its descriptor without close-on-exec, and
// a lock there would live on in every program started meanwhile. A save's temporary file is locked the same way for
// the life of the save, which is how a stale one (left by a killed process) is
// told from one being written. Where the filesystem allows, a save's file has
// no name until it is put in place, and there is nothing to clean.

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>

namespace scribane::platform {
class MadeFileRecord;
}

namespace scribane::word {

// What tells one version of a file from another: a rename over it gives a new
// inode, a rewrite in place a new size, times or central directory.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};
    size_t tail = 0; // hash of the last bytes (a zip's central directory)
    nlink_t links = 0; // not compared: a link made or removed only changes the change time

    bool operator==(const FileIdentity& other) const;
};

class FileHold {
public:
    enum class PathState { Same, Changed, Missing };

    FileHold() = default;
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;

    // Holds the file `fd` is open on (found at `path`) through a descriptor of
    // its own and records which file it is. False (errno set) when the system
    // refuses.
    bool attach(int fd, const QString& path);
    // Holds `fd` itself from now on, which already carries the editing lock;
    // the previous file is let go.
    bool adopt(int fd);
    bool isAttached() const { return FFd >= 0; }
    // The held file opened once more, read-only, as openAgain below does; -1
    // with errno when it cannot be.
    int openCopy(const QString& path) const;

    // The permission bits the file had when attached.
    mode_t mode() const { return FMode; }
    // Whether the owner-write bit was set when attached.
    bool ownerMayWrite() const { return (FMode & S_IWUSR) != 0; }

    // Takes the editing lock without waiting; false when another session holds it.
    bool lock();
    void unlock();
    bool isLocked() const { return FLocked; }

    // Whether the held file is as it was when attached (nothing wrote to it).
    // `quick` compares only what fstat gives, not the file's last bytes.
    bool isUnchanged(bool quick = false) const;
    // Whether `path` still names the held file, unchanged.
    PathState stateAt(const QString& path) const;
    // Whether `status` is of the held file as it was when attached (device,
    // inode, size and modification time).
    bool isAsAttached(const struct stat& status) const;

private:
    void release();

    int FFd = -1;
    mode_t FMode = 0;
    bool FLocked = false;
    FileIdentity FIdentity;
};

// The identity of the open file `fd` (as fstat and, unless `quick`, its last
// bytes give it); false (errno set) when it cannot be read.
bool identifyFile(int fd, FileIdentity* identity, struct stat* status = nullptr, bool quick = false);

// Opens the file `fd` is open on once more, read-only, as a new open file
// description (the lock of one is not the other's); `path` names it where
// /proc is missing. Returns the descriptor (close-on-exec), or -1 with errno.
int openAgain(int fd, const QString& path);

// The file a save writes, in `folder`, with no name at all (O_TMPFILE), so
// that a save that dies leaves nothing behind; locked. Returns the descriptor
// (read-write), or -1 with errno where the filesystem cannot make one.
int createUnnamedFile(const QString& folder, mode_t mode);
// Gives the unnamed file `fd` a name of the form createTemporaryFile makes,
// in `folder`, so that it can be put in place, and marks it as ours (until
// unmarkTemporaryFile). The name goes to `record`, when given, before the file gets it.
// False with errno.
bool nameUnnamedFile(int fd, const QString& folder, QString* path, platform::MadeFileRecord* record = nullptr);

// Creates ".~<random>.tmp" (22 bytes, whatever the length of the target's
// name) beside `target`, exclusively, with `mode`, for filesystems that cannot
// make an unnamed file. It is marked as ours and locked so that
// removeStaleTemporaryFiles leaves it alone while the descriptor lives.
// `record`, when given, is told each name before the file is made and the file once it
// is. Returns the descriptor (read-write), or -1 with errno.
int createTemporaryFile(const QString& target, mode_t mode, QString* path, platform::MadeFileRecord* record = nullptr);
// Takes the mark off a temporary file before it is put in place, where it
// becomes the user's document: the record of the save tells of it from then
// on.
void unmarkTemporaryFile(int fd);
// Whether `name` has the form of a temporary file createTemporaryFile makes
// (".~", 16 hexadecimal digits, ".tmp"), or that older versions made (".~",
// a name, a dot, the digits, ".tmp").
bool isTemporaryFileName(const QString& name);
// Removes the temporary files of ours in `folder` that no live save holds
// (and the leftovers of backup copies, platform::removeStaleOwnFiles): only
// files of such a name that carry our mark, so a file someone else made is
// never removed. Failures are ignored: the files are only litter. The
// folder is listed the first time in this process and again only after a
// change that was not a save of this process's (see noteSaveInFolder), so
// that a save costs the same in a folder of ten thousand documents as in
// one of ten.
void removeStaleTemporaryFiles(const QString& folder);
// Notes that a save of this process has put its file in place in `folder`.
void noteSaveInFolder(const QString& folder);

// Whether another session holds `path` open for editing.
bool isHeldForEditing(const QString& path);

// Gives the new file `to` the owner, group, extended attributes (ACLs with
// them) and permission bits of the file at `from`, whose status is `status`.
// Returns "" on success, else the cause, naming what could not be kept.
QString copyFileAttributes(const QString& from, const struct stat& status, int to);

} // namespace scribane::word
