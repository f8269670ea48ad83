/*
 * Fills a Delphi-style format string from a list of tagged arguments. Plain text is copied as it
 * is, and "%%" gives "%". Each other specifier is read as: an optional "index:", an optional "-",
 * a width, an optional ".precision", and then a type letter. Any of the numbers can be "*", which
 * takes its value from the next argument. Every specifier consumes one argument, checks that its
 * kind fits the type letter, renders it and pads it with spaces. Any mismatch or malformed
 * specifier raises EConvertError.
 */
#include "foundation/text/format.h"

#include "platform/rtl/float_text.h"

namespace scribane {

namespace {

[[noreturn]] void invalidFormat(const QString& format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

[[noreturn]] void missingArgument(const QString& format)
{
    throw EConvertError(QStringLiteral("No argument for format '%1'").arg(format));
}

// Inserts a comma every three digits left of the point, working from right to left so the earlier
// positions stay valid. "-1234567.50" gives point 8 and firstDigit 1; commas go in at 5 and then
// 2, giving "-1,234,567.50". The loop stops before the minus sign.
QString withThousands(const QString& fixed)
{
    qsizetype point = fixed.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = fixed.size();
    qsizetype firstDigit = fixed.startsWith(QLatin1Char('-')) ? 1 : 0;
    QString out = fixed;
    for (qsizetype i = point - 3; i > firstDigit; i -= 3)
        out.insert(i, QLatin1Char(','));
    return out;
}

// The magnitude is negated as unsigned, so the lowest long long does not overflow. Precision is a
// minimum digit count that does not include the sign, so -42 with precision 5 gives "-00042".
QString integerText(const FormatArg& arg, int precision)
{
    bool negative = false;
    QString digits;
    if (arg.kind() == FormatArg::Kind::Int) {
        long long v = arg.intValue();
        negative = v < 0;
        unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
        digits = QString::number(magnitude);
    } else {
        digits = QString::number(arg.uintValue());
    }
    if (precision > digits.size())
        digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
    return negative ? QLatin1Char('-') + digits : digits;
}

// A narrow negative Int is masked to 32 bits, so -1 gives "FFFFFFFF", while a wide one gives
// sixteen F's. The digits are uppercase and never carry a sign.
QString hexText(const FormatArg& arg, int precision)
{
    unsigned long long bits;
    if (arg.kind() == FormatArg::Kind::Int) {
        bits = static_cast<unsigned long long>(arg.intValue());
        if (!arg.isWide())
            bits &= 0xFFFFFFFFULL;
    } else {
        bits = arg.uintValue();
    }
    QString digits = QString::number(bits, 16).toUpper();
    if (precision > digits.size())
        digits = QString(precision - digits.size(), QLatin1Char('0')) + digits;
    return digits;
}

} // namespace

QString Format(const QString& format, const FormatArgs& args)
{
    QString out;
    out.reserve(format.size() + 16);
    size_t nextArg = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;

    // Raises "No argument" once every argument has been used.
    auto takeArg = [&]() -> const FormatArg& {
        if (nextArg >= args.size())
            missingArgument(format);
        return args[nextArg++];
    };
    // A number of the specifier, or "*" taken from the arguments; -1 when absent.
    auto readNumber = [&](bool& present) -> long long {
        present = false;
        if (i < n && format[i] == QLatin1Char('*')) {
            ++i;
            present = true;
            const FormatArg& a = takeArg();
            if (a.kind() == FormatArg::Kind::Int)
                return a.intValue();
            if (a.kind() == FormatArg::Kind::UInt)
                return static_cast<long long>(a.uintValue());
            invalidFormat(format);
        }
        long long value = 0;
        while (i < n && format[i].isDigit() && format[i].unicode() < 128) {
            present = true;
            value = value * 10 + (format[i].unicode() - '0');
            if (value > 1000000)
                invalidFormat(format);
            ++i;
        }
        return value;
    };

    while (i < n) {
        QChar c = format[i];
        if (c != QLatin1Char('%')) {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i >= n)
            invalidFormat(format);
        if (format[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        bool present = false;
        long long number = readNumber(present);
        // A ":" turns the number just read into an argument index. "%1:s" reads args[1], and
        // following specifiers without an index continue from args[2].
        if (i < n && format[i] == QLatin1Char(':')) {
            if (!present || number < 0)
                invalidFormat(format);
            nextArg = static_cast<size_t>(number);
            ++i;
            number = readNumber(present);
        }
        bool leftAlign = false;
        // The "-" is accepted only before any width, so "%-5s" and "%0:-5s" both left-align.
        if (!present && i < n && format[i] == QLatin1Char('-')) {
            leftAlign = true;
            ++i;
            number = readNumber(present);
        }
        // A negative width supplied through "*" also left-aligns, with its absolute value.
        long long width = present ? number : 0;
        if (width < 0) {
            leftAlign = true;
            width = -width;
        }
        int precision = -1;
        if (i < n && format[i] == QLatin1Char('.')) {
            ++i;
            long long p = readNumber(present);
            // A "." with no digits, or a negative "*", gives precision 0.
            precision = present && p >= 0 ? static_cast<int>(p) : 0;
        }
        if (i >= n)
            invalidFormat(format);
        // The type letter is lowercased, so "%D" works like "%d". A non-ASCII letter becomes 0 and
        // falls to the default case, where it is rejected.
        const char type = static_cast<char>(format[i].toLower().unicode() < 128 ? format[i].toLower().unicode() : 0);
        ++i;
        const FormatArg& arg = takeArg();
        const bool isInteger = arg.kind() == FormatArg::Kind::Int || arg.kind() == FormatArg::Kind::UInt;
        QString text;
        switch (type) {
        case 'd':
            if (!isInteger)
                invalidFormat(format);
            text = integerText(arg, precision);
            break;
        case 'u': {
            if (!isInteger)
                invalidFormat(format);
            // For "u", a negative Int is reread as unsigned and masked to 32 bits unless wide, so
            // -1 gives 4294967295.
            if (arg.kind() == FormatArg::Kind::Int && arg.intValue() < 0) {
                unsigned long long bits = static_cast<unsigned long long>(arg.intValue());
                if (!arg.isWide())
                    bits &= 0xFFFFFFFFULL;
                text = integerText(FormatArg(bits), precision);
            } else {
                text = integerText(arg, precision);
            }
            break;
        }
        case 'x':
            if (!isInteger)
                invalidFormat(format);
            text = hexText(arg, precision);
            break;
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
            if (arg.kind() != FormatArg::Kind::Float)
                invalidFormat(format);
            // "e" and "g" default to 15 digits, and "f", "n" and "m" default to 2 decimals. "n"
            // and "m" are rendered the same way here, both with thousands separators.
            const double v = arg.floatValue();
            if (type == 'e')
                text = floatToScientific(v, precision < 0 ? 15 : precision);
            else if (type == 'g')
                text = floatToStr(v, precision < 0 ? 15 : precision);
            else if (type == 'f')
                text = floatToFixed(v, precision < 0 ? 2 : precision);
            else
                text = withThousands(floatToFixed(v, precision < 0 ? 2 : precision));
            break;
        }
        case 's':
            if (arg.kind() != FormatArg::Kind::String)
                invalidFormat(format);
            text = arg.stringValue();
            // For strings, precision is a maximum length.
            if (precision >= 0 && precision < text.size())
                text.truncate(precision);
            break;
        case 'p':
            if (arg.kind() != FormatArg::Kind::Pointer)
                invalidFormat(format);
            // Pointers always show 16 uppercase hex digits. Precision is ignored for them.
            text = QString::number(arg.uintValue(), 16).toUpper().rightJustified(16, QLatin1Char('0'));
            break;
        default:
            invalidFormat(format);
        }
        // Width only pads with spaces. Text longer than the width is never cut.
        if (width > text.size()) {
            QString pad(static_cast<qsizetype>(width) - text.size(), QLatin1Char(' '));
            text = leftAlign ? text + pad : pad + text;
        }
        out += text;
    }
    return out;
}

QString boolToStr(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace scribane
