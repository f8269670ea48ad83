#pragma once
// Floating-point numbers as text, always with "." as the decimal separator.

#include <QString>

namespace scribane {

// General form: at most `precision` significant digits, no trailing zeros, the
// exponent form ("1E20", "5E-5") only when the decimal exponent is below -4 or
// at least `precision`. NaN and infinities read "NAN", "INF" and "-INF".
QString floatToStr(double value, int precision = 15);

// Fixed form with `decimals` digits after the point ("3.14").
QString floatToFixed(double value, int decimals);

// Scientific form with `precision` significant digits and an exponent of at
// least three digits with its sign ("1.2345000000000E+003").
QString floatToScientific(double value, int precision);

// Reads a number written with "." (leading and trailing blanks allowed).
// Returns false for anything else, leaving `value` unchanged.
bool tryStrToFloat(const QString& text, double& value);

} // namespace scribane
