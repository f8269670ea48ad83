#pragma once
// The Windows-1252 code page, byte by byte: what older files and Word's
// "^0nnn" codes mean by a byte.

#include <cstdint>

namespace scribane {

// The character byte `byte` stands for (0-255; the five bytes the code page
// leaves undefined stand for the C1 controls of the same value).
char16_t windows1252Char(int byte);
// The byte of `c`; false when the code page has none.
bool windows1252Byte(char16_t c, uint8_t* byte);

} // namespace scribane
