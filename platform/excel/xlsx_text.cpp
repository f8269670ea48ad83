#include "platform/excel/xlsx_text.h"

#include <cctype>

namespace scribane::excel {

namespace {

// Whether `text` holds an escape "_xHHHH_" at `at`; its value in `code`.
bool escapeAt(const QString& text, qsizetype at, char16_t* code)
{
    if (at + 7 > text.size() || text[at] != QLatin1Char('_') || text[at + 1] != QLatin1Char('x') ||
        text[at + 6] != QLatin1Char('_'))
        return false;
    bool ok = false;
    const uint value = QStringView(text).mid(at + 2, 4).toUInt(&ok, 16);
    if (!ok)
        return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i].toLatin1())))
            return false;
    *code = static_cast<char16_t>(value);
    return true;
}

bool needsEscape(QChar c)
{
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF;
}

} // namespace

QString decodeEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        char16_t code = 0;
        if (escapeAt(text, i, &code)) {
            out += QChar(code);
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

QString encodeEscapes(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        char16_t code = 0;
        if (needsEscape(c))
            out += QLatin1String("_x") + QString::number(c.unicode(), 16).rightJustified(4, QLatin1Char('0')).toUpper() +
                   QLatin1Char('_');
        else if (escapeAt(text, i, &code))
            out += QLatin1String("_x005F_");
        else
            out += c;
    }
    return out;
}

} // namespace scribane::excel
