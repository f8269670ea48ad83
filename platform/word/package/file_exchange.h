#pragma once
// Putting a new file in place of an old one without ever replacing a file
// that another program put there meanwhile: the two names are exchanged in
// one step, and the file that came out is checked to be the one expected; if
// it is not, they are exchanged back. Where the filesystem cannot exchange
// names, the new file is renamed over the old one.
//
// The old file is marked as ours (platform/system/own_temporary_files.h)
// before the exchange, as the new file is while it has its temporary name:
// whatever step a process dies at, the file left under that name is known
// for ours, and a look through the folder removes it.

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
