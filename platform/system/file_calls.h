#pragma once
// The file calls the writers of whole files share.

#include <QByteArray>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace scribane::platform {

// The system's text for an error number ("No space left on device"...).
QString systemText(int error);
// A new name for a file beside `target` (its absolute name), hidden and
// never taken for it: "<folder>/.<target's name>.<random>.new".
QByteArray newNameBeside(const QString& target);
// Whether `entry`, a name in a folder, is one newNameBeside makes for the
// file `fileName` in that folder: the same prefix and suffix, and between
// them the random part as it makes it (1 to 16 lower-case hexadecimal
// digits, no leading zero).
bool isNameBeside(const QByteArray& fileName, const QByteArray& entry);
// open(2), made again when a signal cut it short; -1 with errno set.
int openRetrying(const char* path, int flags, mode_t mode);
// Makes a new file under a new name beside `target` (newNameBeside), for
// writing, never through a link: its descriptor, its name in `name`; -1
// with errno set (EEXIST when every name tried was taken).
int createBeside(const QString& target, mode_t mode, QByteArray& name);
// Whether `target` may be replaced whole: 0 when it is missing (`replacing`
// false) or a file this process may write (`replacing` true, `status` its
// own); otherwise the error (EISDIR for a folder).
int replaceable(const QByteArray& target, struct stat& status, bool& replacing);
// Gives the file of `fd` the owner and group of `like` where this process
// may (only a privileged one can give a file away: it stays this user's
// otherwise), then its mode, as a change of owner clears set-id bits. 0, or
// the error of the mode's change.
int takeOwnerAndMode(int fd, const struct stat& like);
// Takes a write lease on the file of `fd`, which can be had only while no
// other descriptor (of any process) has the file open: true when it was
// taken. False too where the file system lends no leases, or the file is
// another user's. While it is held, an open of the file by anyone else
// waits for giveBackLease (or fails, when non-blocking); the holder is told
// by SIGURG, which is ignored, not SIGIO, which would end the process.
bool takeWriteLease(int fd);
void giveBackLease(int fd);

} // namespace scribane::platform
