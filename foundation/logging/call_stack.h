#pragma once
// The current call stack as text, and the calling place of a log entry.

#include <QString>

#include <cstddef>

namespace scribane {

class Exception;

// The calling thread's call stack, one frame a line, innermost first, without
// the `skip` innermost frames (this function's own frame is never shown).
QString currentCallStack(std::size_t skip = 0);

// "unit:line" of the frame `depth` frames up from the caller of this
// function, with " [routine]" appended when `includeMethod`; "unkown:? " when
// the frame or its source position is not known.
QString callingPlace(std::size_t depth, bool includeMethod);

// The stack an exception took, as a log with the threshold `threshold` (a
// TLogLevel) writes it: each frame named by its function, file and line
// when the log asks for debug entries or more; below that by its address,
// module and offset, so a logged error never waits for the debug
// information to be read.
QString LoggedStackTrace(const Exception& e, int threshold);

} // namespace scribane
