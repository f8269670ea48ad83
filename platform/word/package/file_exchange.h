#pragma once
// Putting a new file in place of an old one without ever replacing a file
// that another program put there meanwhile: the two names are exchanged in
// one step, and the file that came out is checked to be the one expected; if
// it is not, they are exchanged back. Where the filesystem cannot exchange
// names, the new file is renamed over the old one.
//
// Neither file carries the program's mark when the names are exchanged: the
// caller's record of the save (platform/system/made_file_record.h) names
// both, so whatever step a process dies at, the file left under the new
// file's name is known for ours, and the next run removes it.

#include <QByteArray>

#include <functional>

#include <sys/stat.h>

namespace scribane::word {

enum class Placement {
    Placed,   // the new file is in place; the name of the new file is gone
    Refused,  // another file stood in place: it stays, and the new file keeps its name
    Failed,   // errno says why; nothing was changed
};

// Puts the file named `from` in place of the file named `to`. `expected` is
// asked about the status of the file that stood at `to`; only a file it
// accepts is replaced.
Placement replaceExpectedFile(const QByteArray& from, const QByteArray& to, const std::function<bool(const struct stat&)>& expected);

// Whether names may be exchanged (on unless turned off, which tests do to take
// the way of filesystems that cannot).
void setNameExchangeAllowed(bool allowed);

} // namespace scribane::word
