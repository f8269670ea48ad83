#pragma once
// Small helpers shared by every part of the program.

#include "foundation/text/format.h"

#include <QString>
#include <QStringList>

namespace scribane {

// Raises a plain exception whose message is the formatted text.
[[noreturn]] void RaiseFmt(const QString& format, const FormatArgs& args);

// The text without one leading and then one trailing `character`.
QString StripChar(const QString& text, QChar character);

// Index of the first string of `list` that contains `text` (ignoring letter
// case unless `caseSensitive`), -1 when none does.
int IndexOfText(const QStringList& list, const QString& text, bool caseSensitive);

inline QString IfThenStr(bool condition, const QString& a, const QString& b)
{
    return condition ? a : b;
}

// A free name for a backup of `file`: folder (the file's own when empty;
// created with its parents) + the file's name + ".old", or + ".<n>.old" for
// n = 1, 2, ... while that exists ("a.sbj" gives "a.sbj.old", "a.sbj.1.old").
QString GetBackupFileName(const QString& file, const QString& folder);

// The all-users profile folder, ending with "/": the variable ALLUSERSPROFILE,
// else the first absolute folder of XDG_DATA_DIRS (unset or empty:
// "/usr/local/share:/usr/share"); raises "ALLUSERSPROFILE environment
// variable not set." when XDG_DATA_DIRS names no absolute folder.
QString GetAllUsersFolder();

// For the error of a failed save of `fileName`: when the file lies in the
// all-users folder and this user cannot write there, a sentence (with a
// leading blank) saying so; else "".
QString AllUsersFolderWriteHint(const QString& fileName);

// The all-users documents folder, ending with "/": the variable PUBLIC, else
// the all-users profile folder (GetAllUsersFolder, with its error), followed
// by "Documents/". The folder need not exist.
QString GetCommonDocumentsFolder();

} // namespace scribane
