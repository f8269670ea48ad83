#pragma once
// The hexadecimal dump of a text, as the replace prompt shows the text it
// found: one row per 16 characters (UTF-16 code units), rows separated by
// CR LF. Each row is the offset of its first character as five hexadecimal
// digits and two spaces, then 16 cells of the character's code as at least
// two hexadecimal digits and a space (three spaces past the end of the
// text), one more space after every fourth cell, then the 16 characters
// themselves ("." for a code of 32 or lower and past the end). A text whose
// length is a multiple of 16, the empty text included, ends with a row that
// shows no characters. Hexadecimal digits are upper case.

#include <QString>

namespace scribane {

QString HexDumpText(const QString& text);

} // namespace scribane
