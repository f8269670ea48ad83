/*
 * Maps single bytes of the Windows-1252 code page to UTF-16 characters and back: bytes 80 to 9F go
 * through the High table, and every other byte stands for the character of the same value.
 */
#include "platform/rtl/windows1252.h"

namespace scribane {

namespace {

// Bytes 80 to 9F (the undefined ones keep their value).
constexpr char16_t High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                               0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char16_t windows1252Char(int byte)
{
    // Only this 32-byte range differs from Latin-1; byte 0x85, for example, reads High[5].
    if (byte >= 0x80 && byte < 0xA0)
        return High[byte - 0x80];
    return static_cast<char16_t>(byte);
}

bool windows1252Byte(char16_t c, uint8_t* byte)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        *byte = static_cast<uint8_t>(c);
        return true;
    }
    // A character the range check passed over is looked for in the table, so one the table keeps
    // at its own value maps back to its byte.
    for (int i = 0; i < 32; ++i)
        if (High[i] == c) {
            *byte = static_cast<uint8_t>(0x80 + i);
            return true;
        }
    return false;
}

} // namespace scribane
