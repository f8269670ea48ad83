#pragma once
// Excel's error values (#DIV/0!, #N/A, ...). A cell holding one gives
// through automation a VT_ERROR value whose SCODE is 0x800A0000 plus the
// error's number (xlErrDiv0 2007, xlErrNA 2042, ...), and shows it as its
// text. Workbook files keep the text (.xlsx cells of type "e") or a one-byte
// code (the BIFF records of legacy .xls workbooks).

#include "platform/ole/ole_variant.h"

#include <QString>

namespace scribane::excel {

// The error value with this text, in any letter case; an unknown text
// gives #N/A, the value Excel gives for what it cannot name.
ole::OleVariant errorValueFromText(const QString& text);
// The error value with this BIFF code (0x07 is #DIV/0!); an unknown code
// gives #N/A.
ole::OleVariant errorValueFromBiffCode(quint8 code);
// Whether `value` is one of Excel's error values.
bool isErrorValue(const ole::OleVariant& value);
// The text of an error value ("#DIV/0!"); "" for any other value.
QString errorValueText(const ole::OleVariant& value);

} // namespace scribane::excel
