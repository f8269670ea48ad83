/*
 * Translates Word's caret codes in find and replace text into regular-expression fragments and
 * replacement parts. findCodePattern handles one ^ code of the find text. literalFindPattern turns
 * a whole non-wildcard find text into an escaped pattern with optional width folding and
 * right-to-left mark folding. parseReplacement splits replacement text into literal text, group,
 * hit and clipboard parts. Invalid codes raise EFindError with a message quoting the code.
 */
#include "platform/word/find/find_codes.h"

#include "platform/word/find/find_errors.h"
#include "platform/word/story/story_text.h"

namespace scribane::word {

namespace {

// Emits a lowercase hexadecimal \x{…} escape, so 0xA0 gives "\x{a0}".
QString hex(char32_t c) { return QStringLiteral("\\x{%1}").arg(static_cast<unsigned>(c), 0, 16); }

QString quoted(const QString& code) { return QStringLiteral("\"") + code + QStringLiteral("\""); }

[[noreturn]] void raiseInvalidCode(const QString& which, const QString& code)
{
    throw EFindError(QStringLiteral("the %1 contains %2, which is not a valid special character.").arg(which, quoted(code)));
}

// A numeric code: "^nnn" (up to three digits, at most 255) or "^0nnn"
// (Windows-1252). `pos` is on the first digit; returns the character code.
int readNumericCode(const QString& text, int& pos, QString& code)
{
    // A leading 0 selects the Windows-1252 form: up to four ASCII digits including the 0. For
    // example, "^0151" reads 151 and maps it through windows1252Char; values above 255 are an
    // error.
    if (text[pos] == u'0') {
        int value = 0;
        int digits = 0;
        while (digits < 4 && pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 128) {
            value = value * 10 + (text[pos].unicode() - u'0');
            code += text[pos];
            ++pos;
            ++digits;
        }
        if (value > 255)
            throw EFindError(QStringLiteral("the code \"^%1\" is not a character code from 0 to 255.").arg(code));
        return windows1252Char(value);
    }
    // Otherwise up to three digits are read, stopping before a digit that would pass 255. For
    // example, "^300" reads 30 and leaves "0" as ordinary text. The caller has checked that the
    // first character is a digit, so at least one digit is read.
    int value = 0;
    int digits = 0;
    while (digits < 3 && pos < text.size() && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9') {
        int next = value * 10 + (text[pos].unicode() - u'0');
        if (next > 255)
            break;
        value = next;
        code += text[pos];
        ++pos;
        ++digits;
    }
    return value;
}

} // namespace

// Letters, numbers and combining marks; wordCharacterClass must match the same set.
bool isWordCharacter(char32_t c) { return QChar::isLetterOrNumber(c) || QChar::isMark(c); }

QString wordCharacterClass() { return QStringLiteral("[\\p{L}\\p{N}\\p{M}]"); }

// Characters in the Basic Multilingual Plane go through appendLiteral. Others do not fit one
// char16_t and become one \x{…} escape.
void appendCodePoint(QString& pattern, char32_t c)
{
    if (c <= 0xFFFF)
        appendLiteral(pattern, static_cast<char16_t>(c));
    else
        pattern += hex(c);
}

void appendLiteral(QString& pattern, char16_t c, bool foldWidth)
{
    // With width folding, printable ASCII and its full-width forms (offset 0xFEE0) match each
    // other; for example, 'A' (0x41) gives "[\x{41}\x{ff21}]". The ASCII space and the ideographic
    // space also match each other.
    if (foldWidth) {
        char16_t half = 0;
        if (c >= 0x21 && c <= 0x7E)
            half = c;
        else if (c >= 0xFF01 && c <= 0xFF5E)
            half = static_cast<char16_t>(c - 0xFEE0);
        if (half) {
            pattern += QStringLiteral("[") + hex(half) + hex(static_cast<char16_t>(half + 0xFEE0)) + QStringLiteral("]");
            return;
        }
        if (c == 0x20 || c == 0x3000) {
            pattern += QStringLiteral("[\\x{20}\\x{3000}]");
            return;
        }
    }
    // Only ASCII letters and digits stay literal; everything else is escaped, so characters such
    // as '.' or '(' match themselves.
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        pattern += QChar(c);
    else
        pattern += hex(c);
}

// pos enters on the caret and leaves after the whole code. special is set for codes that match
// something other than one printable character. normalModeOnly rejects codes that cannot be used
// with wildcards.
QString findCodePattern(const QString& text, int& pos, bool wildcards, bool& special, bool foldWidth)
{
    const QString which = QStringLiteral("find text");
    special = false;
    ++pos; // the caret
    if (pos >= text.size())
        throw EFindError(QStringLiteral("the find text ends with \"^\", which is not a valid special character."));
    QChar c = text[pos];
    QString code = QStringLiteral("^") + c;
    auto normalModeOnly = [&]() {
        if (wildcards)
            throw EFindError(QStringLiteral("the find text contains %1, which cannot be used with wildcards.").arg(quoted(code)));
        special = true;
    };
    auto literal = [&](char16_t ch) {
        QString out;
        appendLiteral(out, ch, foldWidth);
        return out;
    };
    // Numeric codes 1, 2, 12 and 13 match the view's own characters, and 2 and 12 each accept two
    // alternatives. Other values match that character and are flagged special when they are
    // control characters.
    if (c.unicode() >= u'0' && c.unicode() <= u'9') {
        QString digits = QStringLiteral("^");
        int value = readNumericCode(text, pos, digits);
        switch (value) {
        case 1: special = true; return hex(ViewChar::Object);
        case 2: special = true; return QStringLiteral("[\\x{2}\\x{fdd1}]");
        case 12: special = true; return QStringLiteral("[\\x{c}\\x{fdd0}]");
        case 13: special = true; return hex(ViewChar::ParagraphMark);
        default:
            if (value < 0x20 || value == 0x7F)
                special = true;
            return literal(static_cast<char16_t>(value));
        }
    }
    // Letter codes are one character, so pos steps past it here; numeric codes were already
    // advanced by readNumericCode.
    ++pos;
    switch (c.unicode()) {
    case u'p': case u'P': normalModeOnly(); return hex(ViewChar::ParagraphMark);
    case u't': case u'T': special = true; return hex(ViewChar::Tab);
    case u'l': case u'L': special = true; return hex(ViewChar::LineBreak);
    case u'n': case u'N': special = true; return hex(ViewChar::ColumnBreak);
    case u'm': case u'M': special = true; return hex(ViewChar::PageBreak);
    case u's': case u'S': special = true; return hex(0x00A0);
    case u'~': special = true; return hex(ViewChar::NoBreakHyphen);
    case u'-': special = true; return hex(ViewChar::OptionalHyphen);
    case u'^': special = true; return hex(u'^');
    case u'+': special = true; return hex(0x2014);
    case u'=': special = true; return hex(0x2013);
    // Any character and any letter take a whole cluster (a letter with its
    // combining marks).
    case u'?': normalModeOnly(); return QStringLiteral("\\X");
    case u'#': normalModeOnly(); return QStringLiteral("[0-9]");
    // A letter followed by any combining marks.
    case u'$': normalModeOnly(); return QStringLiteral("(?:\\p{L}\\p{M}*)");
    // Matches one or more spaces, no-break spaces or tabs.
    case u'w': case u'W': normalModeOnly(); return QStringLiteral("[\\x{20}\\x{a0}\\x{9}]+");
    case u'b': case u'B': normalModeOnly(); return hex(ViewChar::SectionMark);
    case u'f': case u'F': normalModeOnly(); return hex(ViewChar::FootnoteMark);
    case u'e': case u'E': normalModeOnly(); return hex(ViewChar::EndnoteMark);
    case u'a': case u'A': normalModeOnly(); return hex(ViewChar::CommentMark);
    case u'd': case u'D':
        normalModeOnly();
        // Matches balanced \x{13}…\x{15} pairs; (?-1) recurses into the enclosing group, so nested
        // pairs are taken whole.
        return QStringLiteral("(?:(\\x{13}(?:[^\\x{13}\\x{15}]|(?-1))*\\x{15}))");
    case u'g': case u'G': special = true; return hex(ViewChar::Object);
    case u'%': special = true; return hex(0x00A7);
    case u'v': case u'V': special = true; return hex(0x00B6);
    case u'u': case u'U': {
        // Reads up to five decimal digits, so "^u169" gives 169. No digits, or a value above
        // 0xFFFF, is invalid.
        normalModeOnly();
        int value = 0;
        int digits = 0;
        while (pos < text.size() && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9' && digits < 5) {
            value = value * 10 + (text[pos].unicode() - u'0');
            code += text[pos];
            ++pos;
            ++digits;
        }
        if (digits == 0 || value > 0xFFFF)
            raiseInvalidCode(which, code);
        return literal(static_cast<char16_t>(value));
    }
    case u'&':
    case u'c':
    case u'C':
        // These codes are accepted only by parseReplacement.
        throw EFindError(QStringLiteral("the find text contains %1, which is valid only in the replacement text.").arg(quoted(code)));
    default: raiseInvalidCode(which, code);
    }
}

QString literalFindPattern(const QString& findText, bool& onlyWordCharacters, bool foldWidth, const RtlFolding& rtl)
{
    QString pattern;
    // Starts true for non-empty text and stays true only while every character is a word character
    // and no caret code appears.
    onlyWordCharacters = !findText.isEmpty();
    const QString& ignored = ignoredMarksPattern(rtl);
    // Kashida and diacritics the options ignore are left out after an Arabic
    // or Hebrew letter: the pattern after the letter takes any of them.
    bool afterRtlLetter = false;
    for (int pos = 0; pos < findText.size();) {
        QChar c = findText[pos];
        if (c == u'^') {
            bool special = false;
            pattern += findCodePattern(findText, pos, false, special, foldWidth);
            onlyWordCharacters = false;
            afterRtlLetter = false;
            continue;
        }
        char32_t code = c.unicode();
        int width = 1;
        // Surrogate pairs are combined so word-character checks and escaping see the whole code
        // point; a lone surrogate is handled as itself.
        if (c.isHighSurrogate() && pos + 1 < findText.size() && findText[pos + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, findText[pos + 1]);
            width = 2;
        }
        pos += width;
        onlyWordCharacters = onlyWordCharacters && isWordCharacter(code);
        // Ignored marks after an RTL letter are left out, because the ignored fragment appended
        // after the letter already accepts them.
        if (afterRtlLetter && isIgnoredMark(code, rtl))
            continue;
        // With alef-hamza folding, every alef form matches every other.
        if (rtl.ignoreAlefHamza && isAlefForm(code))
            pattern += alefFormsPattern();
        else if (code > 0xFFFF)
            appendCodePoint(pattern, code);
        else
            appendLiteral(pattern, static_cast<char16_t>(code), foldWidth);
        // The state carries across kept RTL diacritics, so an ignored mark after letter plus
        // diacritic still drops; any other character ends it.
        afterRtlLetter = isRtlLetter(code) || (afterRtlLetter && isRtlDiacritic(code));
        if (afterRtlLetter)
            pattern += ignored;
    }
    return pattern;
}

std::vector<ReplacementPart> parseReplacement(const QString& replaceWith, bool wildcards, int groupCount)
{
    std::vector<ReplacementPart> parts;
    // Consecutive literal characters join one Text part, so "ab^tc" becomes a single Text part.
    auto addText = [&](QChar c) {
        if (parts.empty() || parts.back().kind != ReplacementPart::Text)
            parts.push_back({ReplacementPart::Text, QString(), 0});
        parts.back().text += c;
    };
    auto add = [&](ReplacementPart::Kind kind, int group = 0) { parts.push_back({kind, QString(), group}); };
    for (int pos = 0; pos < replaceWith.size();) {
        QChar c = replaceWith[pos];
        // In wildcard mode a backslash escapes the next character. \1 to \9 refer to groups,
        // anything else is taken literally, and a final backslash stays as text.
        if (wildcards && c == u'\\') {
            if (pos + 1 >= replaceWith.size()) {
                addText(c);
                ++pos;
                continue;
            }
            QChar next = replaceWith[pos + 1];
            if (next.unicode() >= u'1' && next.unicode() <= u'9') {
                int group = next.unicode() - u'0';
                // For example, "\2" with one group in the pattern is rejected.
                if (group > groupCount)
                    throw EFindError(QStringLiteral("the replacement text refers to \"\\%1\", but the wildcard pattern has %2 group(s).")
                                         .arg(group)
                                         .arg(groupCount));
                add(ReplacementPart::Group, group);
            } else {
                addText(next);
            }
            pos += 2;
            continue;
        }
        if (c != u'^') {
            addText(c);
            ++pos;
            continue;
        }
        ++pos;
        if (pos >= replaceWith.size())
            throw EFindError(QStringLiteral("the replacement text ends with \"^\", which is not a valid special character."));
        QChar code = replaceWith[pos];
        QString name = QStringLiteral("^") + code;
        if (code.unicode() >= u'0' && code.unicode() <= u'9') {
            QString digits = QStringLiteral("^");
            int value = readNumericCode(replaceWith, pos, digits);
            // Characters that only the find side can match are rejected.
            if (value == ViewChar::Object || value == ViewChar::FieldBegin || value == ViewChar::FieldEnd)
                throw EFindError(QStringLiteral("the replacement text contains %1, which is valid only in the find text.")
                                     .arg(quoted(digits)));
            // Code 12 becomes the view's page break character instead of a raw form feed.
            if (value == 12)
                addText(QChar(ViewChar::PageBreak));
            else
                addText(QChar(static_cast<char16_t>(value)));
            continue;
        }
        // Steps past the code letter; numeric codes were advanced by readNumericCode.
        ++pos;
        switch (code.unicode()) {
        case u'p': case u'P': addText(QChar(ViewChar::ParagraphMark)); break;
        case u't': case u'T': addText(QChar(ViewChar::Tab)); break;
        case u'l': case u'L': addText(QChar(ViewChar::LineBreak)); break;
        case u'n': case u'N': addText(QChar(ViewChar::ColumnBreak)); break;
        case u'm': case u'M': addText(QChar(ViewChar::PageBreak)); break;
        case u's': case u'S': addText(QChar(0x00A0)); break;
        case u'~': addText(QChar(ViewChar::NoBreakHyphen)); break;
        case u'-': addText(QChar(ViewChar::OptionalHyphen)); break;
        case u'^': addText(QChar(u'^')); break;
        // ^& and ^c become their own parts rather than text.
        case u'&': add(ReplacementPart::Hit); break;
        case u'c': case u'C': add(ReplacementPart::Clipboard); break;
        case u'+':
            throw EFindError(QStringLiteral("the replacement text contains \"^+\", which is valid only in the find text; write \"^0151\" for an em dash."));
        case u'=':
            throw EFindError(QStringLiteral("the replacement text contains \"^=\", which is valid only in the find text; write \"^0150\" for an en dash."));
        // Find-only codes are rejected with a message naming the code.
        case u'?': case u'#': case u'$': case u'w': case u'W': case u'b': case u'B':
        case u'f': case u'F': case u'e': case u'E': case u'a': case u'A': case u'd': case u'D': case u'g':
        case u'G': case u'%': case u'v': case u'V': case u'u': case u'U':
            throw EFindError(QStringLiteral("the replacement text contains %1, which is valid only in the find text.").arg(quoted(name)));
        default: raiseInvalidCode(QStringLiteral("replacement text"), name);
        }
    }
    return parts;
}

} // namespace scribane::word
