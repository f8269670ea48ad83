/*
 * Translates a Word wildcard find text into a PCRE2 pattern string in one left-to-right pass of
 * Translator over the text, throwing EFindError with the whole text and a reason at the first
 * fault. Each construct appends either an atom, after which "@" or "{n,m}" may follow, or a plain
 * fragment, after which they may not; the FCanRepeat flag carries that rule from step to step.
 * Groups are numbered in the order of their "(", and a back reference may only name a group that
 * is already closed. A class whose items cover certain codes also takes the marker characters
 * listed in MarkersOfCodes.
 */
#include "platform/word/find/wildcards.h"

#include "platform/word/find/find_codes.h"
#include "platform/word/find/find_errors.h"
#include "platform/word/story/story_text.h"

#include <algorithm>
#include <vector>

namespace scribane::word {

namespace {

// In a class, a code stands also for the view characters Range.Text shows
// as that code: "^13" for cell and row ends ("\r\a"), "^12" for section
// breaks, "^2" for endnote marks. So "[!^13]@" stops at the end of a cell.
struct ClassMarkers {
    char32_t code;
    std::vector<char16_t> markers;
};

// Every entry is checked after each class is read, so one class may pick up the markers of several
// entries.
const ClassMarkers MarkersOfCodes[] = {
    {ViewChar::ParagraphMark, {ViewChar::CellEnd, ViewChar::RowEnd}},
    {ViewChar::PageBreak, {ViewChar::SectionMark}},
    {ViewChar::FootnoteMark, {ViewChar::EndnoteMark}},
};

class Translator {
public:
    // Keeps a reference to `text`, so the translator must not outlive it; translateWildcards only
    // uses it locally.
    explicit Translator(const QString& text) : FText(text) {}

    // Each case consumes its construct before the next pass. A "]" or "}" met outside a class or
    // repeat is an error, not a literal.
    WildcardPattern run()
    {
        while (FPos < FText.size()) {
            QChar c = FText[FPos];
            switch (c.unicode()) {
            case u'\\': {
                if (FPos + 1 >= FText.size())
                    fail(QStringLiteral("it ends with \"\\\""));
                char16_t next = FText[FPos + 1].unicode();
                // "\1" to "\9" are back references. "\0" and any other character after a backslash
                // are taken literally, so "\*" matches a star.
                if (next >= u'1' && next <= u'9') {
                    backReference(next - u'0');
                    FPos += 2;
                    break;
                }
                ++FPos;
                atom(literal(codePoint()));
                break;
            }
            case u'^': {
                bool special = false;
                // The special-character code is an atom, so "@" or a repeat may follow it.
                atom(findCodePattern(FText, FPos, true, special));
                break;
            }
            // Any character: one whole cluster (a letter with its combining
            // marks). Under "@" or "{n,}" one character: the repeat stays cheap
            // to backtrack over long text, and hits keep clusters whole anyway.
            case u'?': {
                ++FPos;
                // In "?@" or "?{3,}" the "?" becomes "."; in "?{3}" or "?{2,5}" it stays "\X".
                bool unbounded = FPos < FText.size() && (FText[FPos] == u'@' || openEndedRepeatAt(FPos));
                atom(unbounded ? QStringLiteral(".") : QStringLiteral("\\X"));
                break;
            }
            // The star is lazy, so in "(*)-(*)" the first group stops at the first hyphen. It is
            // plain, so "*@" is an error.
            case u'*': plain(QStringLiteral(".*?")); ++FPos; break;
            case u'@':
                if (!FCanRepeat)
                    fail(QStringLiteral("\"@\" has nothing to repeat"));
                // The "+" is plain, so "@@" is rejected.
                plain(QStringLiteral("+"));
                ++FPos;
                break;
            case u'{': repeat(); break;
            case u'[': characterClass(); break;
            case u'(':
                // Groups are numbered by their opening parenthesis, as in PCRE2: "((a)b)" has
                // group 1 around "ab" and group 2 around "a".
                ++FGroupCount;
                FOpenGroups.push_back(FGroupCount);
                plain(QStringLiteral("("));
                ++FPos;
                break;
            case u')':
                if (FOpenGroups.empty())
                    fail(QStringLiteral("\")\" has no matching \"(\""));
                // Checked on the pattern built so far: "()" leaves "(" at its end.
                if (FPattern.endsWith(u'('))
                    fail(QStringLiteral("a group is empty"));
                // Only closed groups may be referred to, so a back reference inside its own group
                // fails.
                FClosedGroups.push_back(FOpenGroups.back());
                FOpenGroups.pop_back();
                // A closed group is an atom, so "(ab)@" repeats the whole group.
                atom(QStringLiteral(")"));
                ++FPos;
                break;
            // A word start needs a word character after it and none before; ">" is the mirror.
            // Both are plain, so "<@" is an error.
            case u'<': plain(QStringLiteral("(?<!") + FWordChar + QStringLiteral(")(?=") + FWordChar + QStringLiteral(")")); ++FPos; break;
            case u'>': plain(QStringLiteral("(?<=") + FWordChar + QStringLiteral(")(?!") + FWordChar + QStringLiteral(")")); ++FPos; break;
            case u']': fail(QStringLiteral("\"]\" has no matching \"[\""));
            case u'}': fail(QStringLiteral("\"}\" has no matching \"{\""));
            default: atom(literal(codePoint()));
            }
        }
        if (!FOpenGroups.empty())
            fail(QStringLiteral("\"(\" has no matching \")\""));
        return {FPattern, FGroupCount};
    }

private:
    [[noreturn]] void fail(const QString& reason) const
    {
        throw EFindError(QStringLiteral("the wildcard pattern \"%1\" is not valid: %2.").arg(FText, reason));
    }

    static QString literal(char32_t c)
    {
        QString out;
        appendCodePoint(out, c);
        return out;
    }

    // The character at FPos (a surrogate pair is one), moving past it.
    char32_t codePoint()
    {
        QChar c = FText[FPos];
        ++FPos;
        // A lone high surrogate is returned as a single unit.
        if (c.isHighSurrogate() && FPos < FText.size() && FText[FPos].isLowSurrogate())
            return QChar::surrogateToUcs4(c, FText[FPos++]);
        return c.unicode();
    }

    // True when a "{n,}" repeat stands at `pos`.
    bool openEndedRepeatAt(int pos) const
    {
        if (pos >= FText.size() || FText[pos] != u'{')
            return false;
        // Looks only at the first "}" after `pos`. "{3,}" and "{3;}" count as open-ended, "{3,5}"
        // does not.
        int close = FText.indexOf(u'}', pos);
        return close > pos && (FText[close - 1] == u',' || FText[close - 1] == u';');
    }

    // "\1"–"\9": the text an earlier (closed) group matched.
    void backReference(int group)
    {
        // Groups still open, and numbers above FGroupCount, are not in FClosedGroups.
        if (std::find(FClosedGroups.begin(), FClosedGroups.end(), group) == FClosedGroups.end())
            fail(QStringLiteral("\"\\%1\" does not refer to an earlier group").arg(group));
        // The "\g{n}" form keeps a following digit out of the number: "\12" becomes "\g{1}2".
        atom(QStringLiteral("\\g{%1}").arg(group));
    }

    void atom(const QString& fragment)
    {
        FPattern += fragment;
        FCanRepeat = true;
    }
    void plain(const QString& fragment)
    {
        FPattern += fragment;
        FCanRepeat = false;
    }

    // Reads decimal digits at FPos; `present` is false when none stand there. The limit is checked
    // digit by digit, so "{99999}" fails at its fifth digit.
    int readNumber(bool& present)
    {
        int value = 0;
        present = false;
        while (FPos < FText.size() && FText[FPos].unicode() >= u'0' && FText[FPos].unicode() <= u'9') {
            value = value * 10 + (FText[FPos].unicode() - u'0');
            if (value > 65535)
                fail(QStringLiteral("a repeat count is too large"));
            present = true;
            ++FPos;
        }
        return value;
    }

    // Word accepts "," or ";" between the counts, and both become ",": "{2;5}" gives "{2,5}" and
    // "{2,}" stays "{2,}". The repeat is plain, so "{2}{3}" and "{2}@" are errors.
    void repeat()
    {
        if (!FCanRepeat)
            fail(QStringLiteral("\"{\" has nothing to repeat"));
        ++FPos;
        bool hasMin = false;
        bool hasMax = false;
        int min = readNumber(hasMin);
        if (!hasMin)
            fail(QStringLiteral("a repeat \"{…}\" must start with a number"));
        QString fragment = QStringLiteral("{") + QString::number(min);
        if (FPos < FText.size() && (FText[FPos] == u',' || FText[FPos] == u';')) {
            ++FPos;
            fragment += u',';
            int max = readNumber(hasMax);
            if (hasMax) {
                if (max < min)
                    fail(QStringLiteral("a repeat \"{%1,%2}\" has its larger number first").arg(min).arg(max));
                fragment += QString::number(max);
            }
        }
        if (FPos >= FText.size() || FText[FPos] != u'}')
            fail(QStringLiteral("\"{\" has no matching \"}\""));
        ++FPos;
        plain(fragment + u'}');
    }

    // Reads one end of a class item. "\x" quotes x. "^" followed by digits gives the character
    // with that decimal code, using at most three digits and at most 255, so "^0130" reads 13 and
    // leaves "0", and "^300" reads 30. Anything else, including a "^" without a digit, stands for
    // itself.
    char32_t classChar()
    {
        QChar c = FText[FPos];
        if (c == u'\\' && FPos + 1 < FText.size()) {
            ++FPos;
            return codePoint();
        }
        if (c == u'^' && FPos + 1 < FText.size() && FText[FPos + 1].isDigit()) {
            ++FPos;
            int value = 0;
            int digits = 0;
            while (digits < 3 && FPos < FText.size() && FText[FPos].unicode() >= u'0' && FText[FPos].unicode() <= u'9') {
                int next = value * 10 + (FText[FPos].unicode() - u'0');
                if (next > 255)
                    break;
                value = next;
                ++FPos;
                ++digits;
            }
            return static_cast<char32_t>(value);
        }
        return codePoint();
    }

    void characterClass()
    {
        // Kept for the error message, which reports a 1-based position.
        int open = FPos;
        ++FPos;
        QString fragment = QStringLiteral("[");
        if (FPos < FText.size() && FText[FPos] == u'!') {
            fragment += u'^';
            ++FPos;
        }
        std::vector<std::pair<char32_t, char32_t>> items;
        while (true) {
            if (FPos >= FText.size())
                fail(QStringLiteral("\"[\" at position %1 has no matching \"]\"").arg(open + 1));
            // A "]" first in the class is an item, so "[]]" matches "]"; only after an item does
            // "]" close the class.
            if (FText[FPos] == u']' && !items.empty())
                break;
            char32_t from = classChar();
            char32_t to = from;
            fragment += literal(from);
            // A "-" before "]" makes no range: "[a-]" holds "a" and "-".
            if (FPos + 1 < FText.size() && FText[FPos] == u'-' && FText[FPos + 1] != u']') {
                ++FPos;
                to = classChar();
                if (to < from)
                    fail(QStringLiteral("the range \"%1-%2\" is in descending order")
                             .arg(QString::fromUcs4(&from, 1), QString::fromUcs4(&to, 1)));
                fragment += u'-';
                fragment += literal(to);
            }
            items.emplace_back(from, to);
        }
        ++FPos;
        // Codes are tested against every item and range, so "[!^13]" also excludes the markers of
        // that code. Negation covers the markers too, since they sit inside the same brackets.
        for (const ClassMarkers& code : MarkersOfCodes) {
            bool covered = std::any_of(items.begin(), items.end(),
                                       [&](const auto& item) { return item.first <= code.code && code.code <= item.second; });
            if (covered)
                for (char16_t marker : code.markers)
                    fragment += literal(marker);
        }
        atom(fragment + u']');
    }

    const QString& FText;
    // Index, in UTF-16 units, of the next character to read.
    int FPos = 0;
    QString FPattern;
    int FGroupCount = 0;
    std::vector<int> FOpenGroups;
    std::vector<int> FClosedGroups;
    // Starts false, so a pattern that begins with "@" or "{" fails.
    bool FCanRepeat = false;
    // The class "<" and ">" test on each side of the position.
    const QString FWordChar = wordCharacterClass();
};

} // namespace

// Each call builds its own translator, so no state carries over between patterns.
WildcardPattern translateWildcards(const QString& findText)
{
    Translator translator(findText);
    return translator.run();
}

} // namespace scribane::word
