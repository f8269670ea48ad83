#pragma once
// Setting a store file aside that could not be read: it is renamed to a free
// backup name (or, when that fails, deleted) so that a fresh store can be
// made in its place and nothing of the damaged one is lost.

#include <QString>

namespace scribane {

// The file's name with "_Backup_" + n before its extension, n the smallest
// number from 0 whose file does not exist ("FormInfos.xml" gives
// "FormInfos_Backup_0.xml", then "FormInfos_Backup_1.xml").
QString DamagedStoreBackupName(const QString& fileName);

// Renames `fileName` to its backup name, logging "renamed crashed <what>
// from "<file>" to "<backup>"" at warning level; when the rename fails, logs
// "Cannot rename file registry from <file> to <backup>: " at error level.
// A file still there afterwards is deleted ("deleted crashed file registry
// "<file>"", or "Cannot delete file registry <file>: " at error level).
// Never raises.
void SetDamagedStoreAside(const QString& fileName, const QString& what);

} // namespace scribane
