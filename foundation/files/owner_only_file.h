#pragma once
// Files that may hold enciphered passwords or the names of documents
// (settings files, logs, the restart file): one the program makes is
// readable and writable by the user alone; one that exists keeps the mode
// its owner gave it.

class QSaveFile;

namespace scribane {

// Opens `file` for writing; when no file of its name exists yet, the new
// file gets mode 0600 (a replaced file keeps the mode of the one it
// replaces). False when it cannot be opened or narrowed, as QSaveFile::open.
bool OpenOwnerOnly(QSaveFile& file);

} // namespace scribane
