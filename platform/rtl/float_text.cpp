/*
 * Writes doubles as text with "." whatever the locale, using to_chars. floatToStr and
 * floatToScientific both clamp precision to 1 through 18. Both then call decompose, which rounds
 * to that many significant digits and splits the result into a digit string and a decimal
 * exponent. Each function then lays the digits out in its own form. tryStrToFloat reads text back
 * with from_chars.
 */
#include "platform/rtl/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace scribane {

namespace {

// Fills text and returns true for NaN and the infinities; callers then return that text as it
// stands.
bool specialValue(double value, QString& text)
{
    if (std::isnan(value)) {
        text = QStringLiteral("NAN");
        return true;
    }
    if (std::isinf(value)) {
        text = value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
        return true;
    }
    return false;
}

// Digits and decimal exponent of `value` rounded to `precision` significant
// digits: value ~= 0.d1d2d3... * 10^(exponent+1).
void decompose(double value, int precision, std::string& digits, int& exponent)
{
    char buffer[64];
    // precision - 1 digits after the point give precision significant digits: 1234.5 at 3 prints
    // "1.23e+03", which splits into the digits "123" and the exponent 3.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                std::chars_format::scientific, precision - 1);
    std::string text(buffer, result.ptr);
    auto e = text.find('e');
    // stoi reads the signed exponent, "+03" giving 3.
    exponent = std::stoi(text.substr(e + 1));
    digits.clear();
    for (char c : text.substr(0, e))
        if (c != '.')
            digits += c;
}

} // namespace

QString floatToStr(double value, int precision)
{
    QString special;
    if (specialValue(value, special))
        return special;
    // Zero, negative zero included, returns before decompose.
    if (value == 0)
        return QStringLiteral("0");
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;
    std::string digits;
    int exponent = 0;
    decompose(value, precision, digits, exponent);
    // At least one digit is kept: 1.5 at precision 15 rounds to fifteen digits "150…0" and is
    // trimmed to "15".
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = value < 0 ? "-" : "";
    // 123456 at precision 3 gives the digits "123" with exponent 5, which is at least 3, so it
    // reads "1.23E5".
    if (exponent < -4 || exponent >= precision) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0.";
        // 0.0123 gives the digits "123" with exponent -2, so one zero follows the point: "0.0123".
        out += std::string(static_cast<size_t>(-exponent - 1), '0');
        out += digits;
    } else {
        auto intDigits = static_cast<size_t>(exponent + 1);
        // 1200 gives the digits "12" with exponent 3, padded to "1200"; 12.5 gives "125" with
        // exponent 1, split as "12.5".
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return QString::fromStdString(out);
}

QString floatToFixed(double value, int decimals)
{
    QString special;
    if (specialValue(value, special))
        return special;
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed,
                                decimals < 0 ? 0 : decimals);
    QString text = QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    // Only zeros and the point follow the sign: -0.001 at 2 decimals prints "-0.00", with 3 zeros
    // plus 1 point equal to 5 - 1.
    if (text.startsWith(QLatin1Char('-')) && text.count(QLatin1Char('0')) + text.count(QLatin1Char('.')) == text.size() - 1)
        text.remove(0, 1); // no "-0.00"
    return text;
}

QString floatToScientific(double value, int precision)
{
    QString special;
    if (specialValue(value, special))
        return special;
    if (precision < 1)
        precision = 1;
    if (precision > 18)
        precision = 18;
    std::string digits;
    int exponent = 0;
    if (value == 0) {
        // Zero becomes precision zeros with exponent 0: at precision 3 it reads "0.00E+000".
        digits = std::string(static_cast<size_t>(precision), '0');
    } else {
        decompose(value, precision, digits, exponent);
    }
    std::string out = value < 0 ? "-" : "";
    out += digits[0];
    if (digits.size() > 1)
        out += "." + digits.substr(1);
    char expText[16];
    // 1234.5 at precision 5 reads "1.2345E+003"; trailing zeros stay here, unlike in floatToStr.
    std::snprintf(expText, sizeof expText, "E%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += expText;
    return QString::fromStdString(out);
}

bool tryStrToFloat(const QString& text, double& value)
{
    const std::string s = text.trimmed().toStdString();
    if (s.empty())
        return false;
    const char* begin = s.data();
    // from_chars accepts a leading "-" but not "+", so one "+" is skipped.
    if (*begin == '+')
        ++begin;
    double parsed = 0;
    auto result = std::from_chars(begin, s.data() + s.size(), parsed);
    // The whole text must be read: "1.5x" or a value out of range returns false.
    if (result.ec != std::errc() || result.ptr != s.data() + s.size())
        return false;
    value = parsed;
    return true;
}

} // namespace scribane
