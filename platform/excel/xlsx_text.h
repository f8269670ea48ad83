#pragma once
// The "_xHHHH_" escapes SpreadsheetML uses for characters XML cannot carry
// (control characters, and carriage returns that XML parsers fold into line
// feeds); a literal "_x" that would read as an escape is written "_x005F_x".

#include <QString>

namespace scribane::excel {

QString decodeEscapes(const QString& text);
QString encodeEscapes(const QString& text);

} // namespace scribane::excel
