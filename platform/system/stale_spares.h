#pragma once
// The spares a writer of a file leaves beside it when it is killed before it
// can remove them (see RewrittenFile): hidden files named as newNameBeside
// names them. A writer removes the stale ones of its file when it starts.

#include <QByteArray>
#include <QList>
#include <QString>

namespace scribane::platform {

// A stale spare that could not be removed, and why.
struct SpareNotRemoved {
    QString fileName;
    QString reason;
};

// Removes the stale spares of `target` (absolute, links followed): the files
// beside it whose names newNameBeside could have made for it, that are
// regular files of this user's and that no one has open, as a write lease
// shows (where leases cannot be taken, none is removed). Links are never
// followed; a folder, a link or anything else under such a name is left
// alone, as is `keep` (the path of the caller's own spare). The ones that
// could not be removed, with why; nothing when the folder cannot be read.
QList<SpareNotRemoved> removeStaleSpares(const QString& target, const QByteArray& keep = QByteArray());

} // namespace scribane::platform
