#pragma once
// The text of a captured call stack (function, file and line per frame).
//
// Reading a program's debug information takes a quarter of a second or more,
// and the stack library keeps what it read per thread: every new job thread
// would read it again at its first logged error. All stacks are therefore
// turned into text by one long-lived thread, which reads it once per process.

#include <boost/stacktrace/stacktrace_fwd.hpp>

#include <functional>
#include <string>

namespace scribane {

std::string stackText(const boost::stacktrace::stacktrace& frames);
// Runs `work`, which reads debug information (a frame's name, file or
// line), on the thread that renders stacks, and returns its result.
std::string onStackThread(const std::function<std::string()>& work);

} // namespace scribane
