#pragma once
// The file calls the writers of whole files share.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace scribane::platform {

// The system's text for an error number ("No space left on device"...).
QString systemText(int error);
// A new name for a file beside `target` (its absolute name), hidden and
// never taken for it: "<folder>/.<target's name>.<random>.new".
QByteArray newNameBeside(const QString& target);
// open(2), made again when a signal cut it short; -1 with errno set.
int openRetrying(const char* path, int flags, mode_t mode);

} // namespace scribane::platform
