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

// Whether unnamed files may be made (on unless turned off, which tests do to
// take the way of filesystems that lack them).
void setUnnamedFilesAllowed(bool allowed);
bool unnamedFilesAllowed();

} // namespace scribane::platform
