#pragma once
// The current call stack as text, and the calling place of a log entry.

#include <QString>

#include <cstddef>

namespace scribane {

// The calling thread's call stack, one frame a line, innermost first, without
// the `skip` innermost frames (this function's own frame is never shown).
QString currentCallStack(std::size_t skip = 0);

// "unit:line" of the frame `depth` frames up from the caller of this
// function, with " [routine]" appended when `includeMethod`; "unkown:? " when
// the frame or its source position is not known.
QString callingPlace(std::size_t depth, bool includeMethod);

} // namespace scribane
