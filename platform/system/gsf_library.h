#pragma once
// libgsf (the compound files of .doc documents, VBA projects and .xls
// workbooks), made ready once per process. Its own messages (warnings about
// the damaged files it reads, such as "Unknown stream type") are none of the
// user's output: they go to the program's log, never to stderr, which an
// unattended run mails to its owner.

#include <QString>

#include <functional>

namespace scribane::platform {

// gsf_init once per process, with libgsf's messages handed to the sink.
void InitialiseGsf();

// Where libgsf's messages go ("libgsf:msole: Unknown stream type 0x7"). The
// program logs them; without a sink they are appended to the log file the
// environment names (LibraryLogVariable, which the program sets for the
// processes it starts), and go to stderr as GLib writes them only in a
// process that has neither (a Word host a user started in a terminal).
using TLibraryMessageSink = std::function<void(const QString& message)>;
void SetLibraryMessageSink(TLibraryMessageSink sink);

// The environment variable naming the program's log file.
inline constexpr const char* LibraryLogVariable = "SCRIBANE_LOG_FILE";

} // namespace scribane::platform
