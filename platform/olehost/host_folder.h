#pragma once
// A folder only this user can enter: made with mode 0700 when missing, and
// refused when it is not a real folder, belongs to someone else or lets
// others in.

#include <QString>

namespace scribane::olehost {

// Makes `path` (its parent must exist) or checks the folder there; raises
// EOSError when it cannot be made or fails the checks.
void ensurePrivateFolder(const QString& path);

} // namespace scribane::olehost
