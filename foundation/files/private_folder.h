#pragma once
// The user's own folder inside the shared temporary folder, for files that
// must not be planted or read by others (the critical log, fallback logs).

#include <QString>

namespace scribane {

// "<temporary folder>/quorvel-<user id>/".
QString PrivateTempFolder();

// Makes sure `folder` is a real folder (not a link) that belongs to the user
// and that nobody else may enter: creates it with mode 0700 when missing and
// narrows the mode of one the user owns. Raises EInOutError when the folder
// cannot be made or belongs to someone else.
void EnsurePrivateFolder(const QString& folder);

} // namespace scribane
