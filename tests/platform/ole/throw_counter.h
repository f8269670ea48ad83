#pragma once
// Counts the C++ exceptions this test program throws (every thread), so a
// test can tell a failure answered as a value from one that was raised.

#include <cstdint>

namespace scribane::ole::testing {

// The exceptions thrown by this program's own code so far.
std::uint64_t thrownSoFar();

} // namespace scribane::ole::testing
