#pragma once
// The system's id of the calling thread (the Linux thread id), as log lines
// and per-thread log levels know it.

#include <cstdint>

namespace scribane {

std::uint32_t currentThreadId();

} // namespace scribane
