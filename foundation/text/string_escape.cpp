#include "foundation/text/string_escape.h"

#include "foundation/text/text_encoding.h"

namespace scribane {

namespace {

QChar letterEscape(char16_t c)
{
    switch (c) {
    case '\\': return QLatin1Char('\\');
    case 7: return QLatin1Char('a');
    case 8: return QLatin1Char('b');
    case 9: return QLatin1Char('t');
    case 10: return QLatin1Char('n');
    case 11: return QLatin1Char('v');
    case 12: return QLatin1Char('f');
    case 13: return QLatin1Char('r');
    case 27: return QLatin1Char('e');
    default: return QChar();
    }
}

int letterValue(QChar c)
{
    switch (c.unicode()) {
    case '\\': return '\\';
    case 'a': return 7;
    case 'b': return 8;
    case 'e': return 27;
    case 'f': return 12;
    case 'n': return 10;
    case 'r': return 13;
    case 't': return 9;
    case 'v': return 11;
    default: return -1;
    }
}

bool isOctalDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('7');
}

[[noreturn]] void malformed(const char* fault, const QString& value)
{
    throw EUnescapeError(QLatin1String(fault) + QLatin1String("\r\n\r\n") + value);
}

// The character that byte `value` stands for in the legacy ANSI code page;
// the five bytes that code page leaves undefined stand for the C1 controls of
// the same value, as Windows decodes them.
QString ansiCharacter(int value)
{
    const QString decoded = TEncoding::ansi().decode(QByteArray(1, static_cast<char>(value)));
    if (decoded.size() != 1 || decoded.at(0) == QChar::ReplacementCharacter)
        return QString(QChar(value));
    return decoded;
}

} // namespace

QString EscapeString(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        const QChar letter = letterEscape(c.unicode());
        if (!letter.isNull()) {
            out += QLatin1Char('\\');
            out += letter;
        } else if (c.unicode() < 32) {
            out += QLatin1Char('\\');
            out += QString::number(c.unicode(), 8).rightJustified(3, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString UnescapeString(const QString& value)
{
    enum class State { Plain, Escape, Octal } state = State::Plain;
    QString out;
    out.reserve(value.size());
    int octal = 0;
    int octalDigits = 0;
    for (QChar c : value) {
        switch (state) {
        case State::Plain:
            if (c == QLatin1Char('\\'))
                state = State::Escape;
            else
                out += c;
            break;
        case State::Escape:
            if (isOctalDigit(c)) {
                octal = c.unicode() - '0';
                octalDigits = 1;
                state = State::Octal;
                break;
            }
            if (const int letter = letterValue(c); letter >= 0) {
                out += QChar(letter);
            } else {
                out += QLatin1Char('\\');
                out += c;
            }
            state = State::Plain;
            break;
        case State::Octal:
            if (!isOctalDigit(c))
                malformed("\\OOO You must specify all 3 octal digits (Leading zeros are required)", value);
            octal = octal * 8 + (c.unicode() - '0');
            if (++octalDigits == 3) {
                if (octal > 0377)
                    malformed("\\OOO Maximum octal value is \\377:", value);
                out += ansiCharacter(octal);
                state = State::Plain;
            }
            break;
        }
    }
    if (state == State::Escape)
        malformed("Trailing \\ needs to be followed by another \\ or 3 Octal digits", value);
    if (state == State::Octal)
        malformed("\\OOO Expecting 3 trailing octal digits", value);
    return out;
}

} // namespace scribane
