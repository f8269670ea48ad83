/*
 * Gives character tests and PCRE2 pattern fragments for Arabic and Hebrew folding. The tests and
 * the fragments are built from the same code-point tables, so they agree on which characters are
 * marks. The fragments use \x{...} escapes, are built once into function-local statics and are
 * handed out by reference.
 */
#include "platform/word/find/find_rtl_folding.h"

#include <QChar>

namespace scribane::word {

namespace {

// Inclusive at both ends; a single code point has first equal to last.
struct CodeRange {
    char32_t first;
    char32_t last;
};

// Arabic harakat, tanwin, shadda, sukun and the marks of Quranic text; Hebrew
// points and cantillation (not the punctuation among them: maqaf, paseq,
// sof pasuq, nun hafukha).
const CodeRange Diacritics[] = {
    {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2}, {0x05C4, 0x05C5}, {0x05C7, 0x05C7},
    {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x08D3, 0x08E1}, {0x08E3, 0x08FF}, {0xFB1E, 0xFB1E},
};

const char32_t AlefForms[] = {0x0627, 0x0622, 0x0623, 0x0625, 0x0671};

// Lower-case hex with no padding: 0x0640 becomes \x{640}.
QString hex(char32_t c) { return QStringLiteral("\\x{%1}").arg(static_cast<uint>(c), 0, 16); }

} // namespace

bool isRtlLetter(char32_t c)
{
    // QChar counts the kashida as a letter, so it is excluded here and never counts as an RTL
    // letter.
    if (!QChar::isLetter(c) || c == 0x0640)
        return false;
    QChar::Script script = QChar::script(c);
    return script == QChar::Script_Arabic || script == QChar::Script_Hebrew;
}

bool isKashida(char32_t c) { return c == 0x0640; }

bool isRtlDiacritic(char32_t c)
{
    for (const CodeRange& range : Diacritics)
        if (c >= range.first && c <= range.last)
            return true;
    return false;
}

bool isAlefForm(char32_t c)
{
    for (char32_t alef : AlefForms)
        if (c == alef)
            return true;
    return false;
}

bool isIgnoredMark(char32_t c, const RtlFolding& folding)
{
    // Each kind of mark is dropped only when its own option is on.
    return (folding.ignoreKashida && isKashida(c)) || (folding.ignoreDiacritics && isRtlDiacritic(c));
}

namespace {

QString buildIgnoredMarksPattern(bool kashida, bool diacritics)
{
    // With neither option the result is an empty string. Otherwise it is one character class
    // followed by a star; kashida alone gives [\x{640}]*.
    if (!kashida && !diacritics)
        return QString();
    QString out = QStringLiteral("[");
    if (kashida)
        out += hex(0x0640);
    if (diacritics) {
        for (const CodeRange& range : Diacritics) {
            out += hex(range.first);
            // A single-point range is written once, and any other as first-last inside the class.
            if (range.last != range.first)
                out += u'-' + hex(range.last);
        }
    }
    return out + QStringLiteral("]*");
}

} // namespace

// Built once: every literal find text asks for it.
const QString& ignoredMarksPattern(const RtlFolding& folding)
{
    // All four combinations are built on the first call and indexed as [kashida][diacritics].
    static const QString patterns[2][2] = {
        {buildIgnoredMarksPattern(false, false), buildIgnoredMarksPattern(false, true)},
        {buildIgnoredMarksPattern(true, false), buildIgnoredMarksPattern(true, true)},
    };
    return patterns[folding.ignoreKashida ? 1 : 0][folding.ignoreDiacritics ? 1 : 0];
}

const QString& alefFormsPattern()
{
    static const QString pattern = [] {
        QString out = QStringLiteral("[");
        for (char32_t alef : AlefForms)
            out += hex(alef);
        return out + u']';
    }();
    return pattern;
}

} // namespace scribane::word
