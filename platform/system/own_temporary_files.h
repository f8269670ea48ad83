#pragma once
// Files the program writes before it puts them in place, made so that only
// files the program can prove it made are ever cleaned up.
//
// Where the filesystem allows, such a file has no name at all (O_TMPFILE)
// until it is linked in place at the end: a process that dies before leaves
// nothing behind, and no folder needs to be looked through for leftovers.
// Elsewhere the file has a name, carries a mark (an extended attribute that
// only these files have) and is locked (flock) while it is written; a file
// under such a name without the mark is someone else's and is never removed,
// and one whose lock a live process holds is being written.

#include <QString>

#include <functional>

#include <sys/types.h>

namespace scribane::platform {

// An unnamed file in `folder` with `mode` (the umask applied), open for
// reading and writing and locked. -1 with errno where the filesystem cannot
// make one (or unnamed files are turned off).
int openUnnamedFile(const QString& folder, mode_t mode);
// Gives the unnamed file `fd` the name `path`; false with errno (EEXIST when
// the name is taken).
bool linkUnnamedFile(int fd, const QString& path);

// Creates `path` exclusively with `mode`, locked and marked as ours. -1 with
// errno.
int createMarkedFile(const QString& path, mode_t mode);
// Marks the file `fd` as ours; false where the filesystem keeps no extended
// attributes (or the file may not be given one).
bool markFile(int fd);
// Whether the file `fd` carries the mark.
bool isMarkedFile(int fd);
// Takes the mark off, before the file is put in place.
void unmarkFile(int fd);
// Whether `attribute` is the extended attribute of the mark.
bool isMarkAttribute(const char* attribute);

// Removes the files in `folder` whose names `matches` accepts, that carry the
// mark and whose lock no live process holds. Returns whether a marked file
// was left because a live process still holds it.
bool removeStaleMarkedFiles(const QString& folder, const std::function<bool(const char* name)>& matches);

// Removes stale files of one `kind` (the caller's name for what `matches`
// accepts) from `folder` as removeStaleMarkedFiles does, but lists the folder
// only when it may hold new ones, so that its cost does not grow with the
// folder: the first time in this process, and after a change to the folder
// that this process did not note as its own (noteOwnFolderChange), though
// then no more often than once every so many calls for the folder's number
// of names. A file a live process held at the last look is looked at again
// by its name each time.
void removeNewStaleMarkedFiles(const QString& folder, const char* kind, const std::function<bool(const char* name)>& matches);
// Notes that this process has just changed `folder` itself (put a file of
// its own in place after removeNewStaleMarkedFiles), so that the change does
// not have the folder listed again.
void noteOwnFolderChange(const QString& folder);

// The names the program's files have from the moment they are named until
// they are put in place: a save's (".~", 16 hexadecimal digits, ".tmp", or
// as older versions made it, ".~", a name, a dot, the digits, ".tmp") and a
// backup copy's (CopyNamePrefix and six letters or digits).
inline constexpr char CopyNamePrefix[] = ".scribane-copy-";
bool isSaveTemporaryName(const char* name);
bool isCopyTemporaryName(const char* name);
// Either of the two.
bool isOwnTemporaryName(const char* name);

// Removes, as removeNewStaleMarkedFiles does, the files in `folder` that
// saves and backup copies cut short left under those names: only files that
// carry the mark and whose lock no live process holds, so that a file of the
// same form that someone else made is never removed.
void removeStaleOwnFiles(const QString& folder);

// Whether unnamed files may be made (on unless turned off, which tests do to
// take the way of filesystems that lack them).
void setUnnamedFilesAllowed(bool allowed);
bool unnamedFilesAllowed();

} // namespace scribane::platform
