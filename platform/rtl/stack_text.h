#pragma once
// The text of a captured call stack (function, file and line per frame, or
// the frames' addresses alone).
//
// What the debug information says of an address is read as it is needed and
// kept for the process: all stacks are turned into text by one long-lived
// thread, which holds what was read.

#include <boost/stacktrace/stacktrace_fwd.hpp>

#include <string>

namespace scribane {

// Where a frame lies: its function (demangled), source file and line, and
// the module that holds it; each empty (line 0) where it is not known.
struct FramePlace {
    std::string function;
    std::string file;
    int line = 0;
    std::string module;
};

std::string stackText(const boost::stacktrace::stacktrace& frames);
// The same frames named by address only, each with its module and its
// offset in it (" 3# 0x7f.. in /usr/lib/libx.so+0x1a2b"), as a tool such as
// eu-addr2line reads them later: no debug information is read.
std::string stackAddressText(const boost::stacktrace::stacktrace& frames);
FramePlace framePlace(const boost::stacktrace::frame& frame);

} // namespace scribane
