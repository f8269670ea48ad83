/*
 * Translates Word's wildcard find syntax into a regular-expression pattern and counts its capture
 * groups. Translator walks the text once, left to right, appending fragments to FPattern and
 * raising EFindError for any malformed construct. Each fragment is added either as an atom, which
 * a following "@" or "{…}" may repeat, or as plain text, which may not; FCanRepeat carries that
 * between steps. Word starts and word ends become look-around assertions over letters and digits.
 */
#include "platform/word/wildcards.h"

#include "platform/word/find_codes.h"
#include "platform/word/find_errors.h"

namespace scribane::word {

namespace {

const QString WordChar = QStringLiteral("[\\p{L}\\p{N}]");

class Translator {
public:
    explicit Translator(const QString& text) : FText(text) {}

    WildcardPattern run()
    {
        while (FPos < FText.size()) {
            QChar c = FText[FPos];
            switch (c.unicode()) {
            case u'\\':
                // A backslash makes the next character literal, so the text cannot end with one.
                if (FPos + 1 >= FText.size())
                    fail(QStringLiteral("it ends with \"\\\""));
                atom(literal(FText[FPos + 1].unicode()));
                FPos += 2;
                break;
            case u'^': {
                bool special = false;
                atom(findCodePattern(FText, FPos, true, special));
                break;
            }
            case u'?': atom(QStringLiteral(".")); ++FPos; break;
            // "*" matches any run, as short as possible, and being plain it cannot itself be
            // repeated with "@".
            case u'*': plain(QStringLiteral(".*?")); ++FPos; break;
            // "@" becomes "+" on the previous atom: "a@" gives "a+", while "*@" fails.
            case u'@':
                if (!FCanRepeat)
                    fail(QStringLiteral("\"@\" has nothing to repeat"));
                plain(QStringLiteral("+"));
                ++FPos;
                break;
            case u'{': repeat(); break;
            case u'[': characterClass(); break;
            case u'(':
                ++FOpenGroups;
                ++FGroupCount;
                plain(QStringLiteral("("));
                ++FPos;
                break;
            case u')':
                if (FOpenGroups == 0)
                    fail(QStringLiteral("\")\" has no matching \"(\""));
                // An empty group "()" fails because nothing but "(" has been appended since it
                // opened.
                if (FPattern.endsWith(u'('))
                    fail(QStringLiteral("a group is empty"));
                --FOpenGroups;
                atom(QStringLiteral(")"));
                ++FPos;
                break;
            // "<" asserts no letter or digit before and one after, and ">" asserts the reverse, so
            // "<in>" finds "in" only as a whole word.
            case u'<': plain(QStringLiteral("(?<!") + WordChar + QStringLiteral(")(?=") + WordChar + QStringLiteral(")")); ++FPos; break;
            case u'>': plain(QStringLiteral("(?<=") + WordChar + QStringLiteral(")(?!") + WordChar + QStringLiteral(")")); ++FPos; break;
            case u']': fail(QStringLiteral("\"]\" has no matching \"[\""));
            case u'}': fail(QStringLiteral("\"}\" has no matching \"{\""));
            default:
                // A surrogate pair is written as one code point in \x{…} hex form; a lone high
                // surrogate at the end goes through literal like any other character.
                if (c.isHighSurrogate() && FPos + 1 < FText.size()) {
                    atom(QStringLiteral("\\x{%1}").arg(QChar::surrogateToUcs4(c, FText[FPos + 1]), 0, 16));
                    FPos += 2;
                } else {
                    atom(literal(c.unicode()));
                    ++FPos;
                }
            }
        }
        if (FOpenGroups > 0)
            fail(QStringLiteral("\"(\" has no matching \")\""));
        return {FPattern, FGroupCount};
    }

private:
    // Every error names the whole pattern and the reason, ending in a full stop.
    [[noreturn]] void fail(const QString& reason) const
    {
        throw EFindError(QStringLiteral("the wildcard pattern \"%1\" is not valid: %2.").arg(FText, reason));
    }

    static QString literal(char16_t c)
    {
        QString out;
        appendLiteral(out, c);
        return out;
    }

    // Atoms may be repeated by the next "@" or "{…}"; plain fragments clear that, so "a{2}{3}"
    // fails.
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

    // Reads a run of ASCII digits. `present` is false when there are none, and any count above
    // 65535 fails at once rather than growing further.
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

    // {n}, {n,} and {n,m} pass through, with ";" accepted as the separator, so "{2;4}" becomes
    // "{2,4}". The result is plain, so a repeat cannot be repeated again.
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

    // Reads one member of a class: an escaped character, a "^" with up to three digits taken as a
    // character code no larger than 255, or the character itself.
    char16_t classChar()
    {
        QChar c = FText[FPos];
        if (c == u'\\' && FPos + 1 < FText.size()) {
            FPos += 2;
            return FText[FPos - 1].unicode();
        }
        if (c == u'^' && FPos + 1 < FText.size() && FText[FPos + 1].isDigit()) {
            ++FPos;
            int value = 0;
            int digits = 0;
            // Digits stop at three, or before the value would pass 255: "^300" reads 30 and leaves
            // "0" as the next member.
            while (digits < 3 && FPos < FText.size() && FText[FPos].unicode() >= u'0' && FText[FPos].unicode() <= u'9') {
                int next = value * 10 + (FText[FPos].unicode() - u'0');
                if (next > 255)
                    break;
                value = next;
                ++FPos;
                ++digits;
            }
            return static_cast<char16_t>(value);
        }
        ++FPos;
        return c.unicode();
    }

    void characterClass()
    {
        // open keeps the position of "[" so the error can report it 1-based.
        int open = FPos;
        ++FPos;
        QString fragment = QStringLiteral("[");
        // A leading "!" negates the class, as "^" does in the output.
        if (FPos < FText.size() && FText[FPos] == u'!') {
            fragment += u'^';
            ++FPos;
        }
        bool any = false;
        while (true) {
            if (FPos >= FText.size())
                fail(QStringLiteral("\"[\" at position %1 has no matching \"]\"").arg(open + 1));
            // A "]" straight after the opening (or after "!") is taken as a member, so "[]a]"
            // matches "]" or "a".
            if (FText[FPos] == u']' && any)
                break;
            char16_t from = classChar();
            fragment += literal(from);
            any = true;
            // A "-" makes a range only when something other than "]" follows, so "[a-]" holds "a"
            // and "-".
            if (FPos + 1 < FText.size() && FText[FPos] == u'-' && FText[FPos + 1] != u']') {
                ++FPos;
                char16_t to = classChar();
                // Ranges compare UTF-16 code units, so "[z-a]" fails.
                if (to < from)
                    fail(QStringLiteral("the range \"%1-%2\" is in descending order").arg(QChar(from)).arg(QChar(to)));
                fragment += u'-';
                fragment += literal(to);
            }
        }
        ++FPos;
        atom(fragment + u']');
    }

    // This is a reference to the caller's text, which must outlive the Translator;
    // translateWildcards keeps both on its own stack.
    const QString& FText;
    int FPos = 0;
    QString FPattern;
    int FGroupCount = 0;
    int FOpenGroups = 0;
    bool FCanRepeat = false;
};

} // namespace

WildcardPattern translateWildcards(const QString& findText)
{
    Translator translator(findText);
    return translator.run();
}

} // namespace scribane::word
