#pragma once
// Counts the C++ exceptions this test program raises (every thread; a throw
// or std::rethrow_exception), so a test can tell a failure answered as a
// value from one that was raised.

#include <cstdint>

namespace scribane::ole::testing {

// The exceptions thrown by this program's own code so far.
std::uint64_t thrownSoFar();
// Those thrown so far on the calling thread.
std::uint64_t thrownOnThisThread();

} // namespace scribane::ole::testing
