#pragma once
// The UI toolkit's 52 standard colour identifiers, as the change summary of
// an argument set names colours. Plain colours are 0x00BBGGRR values; system
// colours are 0xFF000000 plus the system colour index.

#include <QString>

#include <cstdint>

namespace scribane::officedialogs {

// The first identifier ("clRed") whose value is `color`, or "".
QString ColorToIdent(std::int32_t color);
// A colour as the summary shows it: its identifier without a leading "cla",
// then without a leading "cl" ("Red", "3DLight"); a colour without a name as
// "#" and the hexadecimal bytes 0-7, 8-15 and 16-23 ("#563412" for 0x00123456).
QString ColorToSummaryText(std::int32_t color);

} // namespace scribane::officedialogs
