/*
 * Translates a Glyphmatch pattern into PCRE text by recursive descent. Parse copies the text
 * outside square brackets as escaped literal groups and hands each bracketed span to
 * ParseAlternatives. ParseAlternatives splits the span on "or" into ParseSequence, which builds
 * terms with ParseTerm; repeats, groups, special groups and negations branch off from there.
 * Tokens come from readRawToken, which walks FPattern with a 1-based FPos and leaves its result in
 * tokenType and tokenStr; ReadToken also merges classes chained by "or". Lookahead saves and
 * restores position and token, and DepthGuard raises an error once nesting passes MaxDepth.
 */
#include "jobmodel/glyphmatch_translator.h"

#include "jobmodel/glyphmatch_keywords.h"

#include <algorithm>
#include <limits>

namespace scribane::jobmodel {

namespace {

bool isAsciiDigit(char16_t u)
{
    return u >= '0' && u <= '9';
}

// Only ASCII letters count, so a non-ASCII letter never starts a keyword: readRawToken skips it as
// noise or ends a keyword there.
bool isAsciiLetter(char16_t u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Returns -1 for any non-hex character. Callers use this both to end a hex run and to test whether
// a decimal run is followed by a hex letter.
int hexValue(char16_t u)
{
    if (isAsciiDigit(u))
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

bool sameWord(const QString& text, const char* word)
{
    return text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// Any word of five or more characters that starts with "group", in any case, counts here, e.g.
// "Group12" or "groupx". ParseTerm checks the digits later.
bool startsWithGroup(const QString& word)
{
    return word.size() >= 5 && sameWord(word.left(5), "group");
}

[[noreturn]] void notAnInteger(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

QString group(const QString& text)
{
    // Empty text stays empty rather than becoming "(?:)", so an empty piece adds nothing to the
    // output.
    return text.isEmpty() ? QString() : QStringLiteral("(?:") + text + QLatin1Char(')');
}

} // namespace

TGlyphmatch::DepthGuard::DepthGuard(TGlyphmatch& g) : owner(g)
{
    if (++owner.FDepth > MaxDepth)
        owner.RaiseParseError(owner.FPos, QStringLiteral("Pattern nested too deeply"));
}

QString TGlyphmatch::EscapeLiteral(const QString& text)
{
    // Characters special outside a class get a backslash. Control characters below 0x20 become
    // \xHH with two uppercase hex digits, so a tab becomes "\x09".
    static const QString special = QStringLiteral("$()*+.?[\\]^{|}");
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (special.contains(c)) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c.unicode() < 0x20) {
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out;
}

QString TGlyphmatch::EscapeSetChars(const QString& text)
{
    // Escapes only the characters that change a class's meaning, so results can be concatenated
    // and still form one valid class body.
    static const QString special = QStringLiteral("-[\\]^");
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Turns backslash escapes into the characters they name. \x takes exactly two hex digits and maps
// the byte through Windows-1252, so "\x41" gives "A". \c uppercases the next letter and flips bit
// 0x40, so "\cm" gives 0x0D. Unknown escapes such as "\q" are kept as written. An escape cut off
// at the end of the text is dropped.
QString TGlyphmatch::DecodeEscapes(const QString& text)
{
    QString out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 >= n)
            break; // an unfinished escape is dropped
        const char16_t e = text.at(i + 1).unicode();
        int value = -1;
        switch (e) {
        case '\\': value = '\\'; break;
        case 'a': value = 0x07; break;
        case 'b': value = 0x08; break;
        case 'e': value = 0x1B; break;
        case 'f': value = 0x0C; break;
        case 'n': value = 0x0A; break;
        case 'r': value = 0x0D; break;
        case 't': value = 0x09; break;
        case 'v': value = 0x0B; break;
        default: break;
        }
        if (value >= 0) {
            out += QChar(value);
            i += 2;
            continue;
        }
        if (e == 'x') {
            int byte = 0;
            qsizetype j = i + 2;
            // A non-hex character in either of the two places throws EGlyphmatchHexError.
            for (; j < i + 4 && j < n; ++j) {
                const int digit = hexValue(text.at(j).unicode());
                if (digit < 0)
                    throw EGlyphmatchHexError(QStringLiteral("\\xHH Invalid hex digit '%1'").arg(text.at(j)));
                byte = byte * 16 + digit;
            }
            if (j < i + 4)
                break; // unfinished at the end
            out += windows1252Char(static_cast<uint8_t>(byte));
            i += 4;
            continue;
        }
        if (e == 'c') {
            if (i + 2 >= n)
                break;
            QChar ch = text.at(i + 2);
            if (ch.unicode() >= 'a' && ch.unicode() <= 'z')
                ch = QChar(ch.unicode() - 32);
            // A surrogate unit is copied unchanged instead of having bit 0x40 flipped.
            out += ch.isSurrogate() ? ch : QChar(ch.unicode() ^ 0x40);
            i += 3;
            continue;
        }
        out += QLatin1Char('\\');
        out += QChar(e);
        i += 2;
    }
    return out;
}

void TGlyphmatch::restore(const State& state)
{
    FPos = state.pos;
    tokenType = state.type;
    // Only position and token come back; FTermBackReference and FDepth are left as they are.
    tokenStr = state.str;
}

bool TGlyphmatch::isKeyword(const char* word) const
{
    // Compares without regard to case and only for keyword tokens, so a quoted 'or' is a literal,
    // not the alternation word.
    return tokenType == tkKeyword && sameWord(tokenStr, word);
}

void TGlyphmatch::RaiseParseError(int position, const QString& text)
{
    errorPos = position;
    const int upto = std::clamp(position, 0, static_cast<int>(FPattern.size()));
    // The line number is 1 plus the newlines before the clamped position; with one newline before
    // the error, the message reads "Line: 2".
    const int line = 1 + static_cast<int>(QStringView(FPattern).left(upto).count(QLatin1Char('\n')));
    throw EGlyphmatchError(QStringLiteral("Line: ") + QString::number(line) + QLatin1Char(' ') + text
                           + QStringLiteral(", found ") + tokenStr);
}

void TGlyphmatch::readerError(const QString& text)
{
    // FPos has already moved past the token, so subtracting the token's length points back to
    // where it began.
    RaiseParseError(FPos - static_cast<int>(tokenStr.size()), text);
}

// Rewrites the digit run in tokenStr in place and throws EConvertError once the value passes
// INT32_MAX. "$1F" becomes "31", and a lone "$" throws. Decimal text is rewritten only when
// canonical is set, so "007" otherwise stays "007".
void TGlyphmatch::finishNumber(bool hex, bool canonical)
{
    if (hex) {
        if (tokenStr.size() < 2)
            notAnInteger(tokenStr);
        qint64 value = 0;
        for (QChar c : QStringView(tokenStr).mid(1)) {
            value = value * 16 + hexValue(c.unicode());
            if (value > std::numeric_limits<int32_t>::max())
                notAnInteger(tokenStr);
        }
        tokenStr = QString::number(value);
        return;
    }
    qint64 value = 0;
    for (QChar c : tokenStr) {
        value = value * 10 + (c.unicode() - '0');
        if (value > std::numeric_limits<int32_t>::max())
            notAnInteger(tokenStr);
    }
    if (canonical)
        tokenStr = QString::number(value);
}

// A state machine over FPattern, in which the current character is FPattern[FPos-1]. Characters
// that start no token, such as spaces or commas, are skipped. Number, hex and keyword tokens stop
// without consuming the character that ends them; list, literal and range tokens consume their
// closing character. A comment runs to the end of its line and scanning then goes on, so callers
// never see comment tokens. Reaching the end of the pattern in any state other than None raises an
// error.
void TGlyphmatch::readRawToken()
{
    enum class St { None, Decimal, Hex, Keyword, List, Literal, Comment, Range } st = St::None;
    tokenStr.clear();
    tokenType = tkNone;
    QChar quote;
    const int length = static_cast<int>(FPattern.size());
    while (FPos <= length) {
        const QChar c = FPattern.at(FPos - 1);
        const char16_t u = c.unicode();
        switch (st) {
        case St::None:
            ++FPos;
            if (u == '.') {
                st = St::Range;
                tokenType = tkRange;
            } else if (u == '\'' || u == '"') {
                st = St::Literal;
                quote = c;
                tokenStr = c;
                tokenType = tkLiteral;
            } else if (u == '#' || u == ';') {
                st = St::Comment;
                tokenType = tkComment;
            } else if (u == '$') {
                st = St::Hex;
                tokenStr = c;
                tokenType = tkDigit;
            } else if (isAsciiDigit(u)) {
                st = St::Decimal;
                tokenStr = c;
                tokenType = tkDigit;
            } else if (u == '<') {
                st = St::List;
                tokenType = tkCharacterClass;
            } else if (isAsciiLetter(u)) {
                st = St::Keyword;
                tokenStr = c;
                tokenType = tkKeyword;
            } else if (u == '(' || u == ')' || u == '+' || u == '-') {
                tokenType = tkOperator;
                tokenStr = c;
                return;
            } else if (u == ']') {
                tokenType = tkEnd;
                tokenStr = c;
                return;
            }
            break;
        case St::Decimal:
            if (isAsciiDigit(u)) {
                tokenStr += c;
                ++FPos;
                break;
            }
            // Canonical form is requested only when a hex letter directly follows the number, so
            // "007a" yields "7". Otherwise leading zeros stay, and ParseRepeat's comparisons with
            // "0" and "1" see the text as written.
            finishNumber(false, hexValue(u) >= 0);
            return;
        case St::Hex:
            if (hexValue(u) >= 0) {
                tokenStr += c;
                ++FPos;
                break;
            }
            finishNumber(true, false);
            return;
        case St::Keyword:
            if (isAsciiLetter(u) || isAsciiDigit(u)) {
                tokenStr += c;
                ++FPos;
                break;
            }
            resolveKeyword();
            return;
        case St::List:
            ++FPos;
            if (u == '>') {
                // The list body becomes a class body with its special characters escaped. So
                // "<a-z>" means the three characters a, - and z, not a range.
                tokenStr = EscapeSetChars(tokenStr);
                return;
            }
            tokenStr += c;
            break;
        case St::Literal:
            ++FPos;
            if (c == quote) {
                tokenStr.remove(0, 1);
                // A one-character quoted literal becomes a class body so it can merge with other
                // classes through "or"; longer literals stay literal.
                if (tokenStr.size() == 1) {
                    tokenType = tkCharacterClass;
                    tokenStr = EscapeSetChars(tokenStr);
                }
                return;
            }
            tokenStr += c;
            break;
        case St::Comment:
            ++FPos;
            if (u == '\r' || u == '\n') {
                st = St::None;
                tokenType = tkNone;
                tokenStr.clear();
            } else {
                tokenStr += c;
            }
            break;
        case St::Range:
            if (u == '.') {
                ++FPos;
                tokenStr = QStringLiteral("..");
                return;
            }
            // A single "." that is not followed by a second one raises an error.
            readerError(QStringLiteral("Expecting .. range"));
        }
    }
    if (st != St::None)
        readerError(QStringLiteral("Unexpected end of string - check for enclosed <> () or string quotes"));
}

// Runs when a keyword token ends. Group references and SubType 1 keywords stay tkKeyword for
// ParseTerm. SubType 0 keywords become class bodies at once so joinClasses can merge them.
// ascii/asc and ebcdic read their whole argument list here and replace the token with its result.
void TGlyphmatch::resolveKeyword()
{
    if (startsWithGroup(tokenStr))
        return; // a group reference
    const int row = LookupKeyword(tokenStr);
    if (row < 0)
        readerError(tokenStr + QStringLiteral(" is not a valid keyword"));
    const QString word = tokenStr;
    if (sameWord(word, "ascii") || sameWord(word, "asc")) {
        readAsciiConstructor(word);
    } else if (sameWord(word, "ebcdic")) {
        readEbcdicConstructor(word);
    } else if (keywordRow(row).SubType == 0) {
        tokenType = tkCharacterClass;
        tokenStr = keywordRegExpr(row);
    }
}

void TGlyphmatch::readOpeningBracket(const QString& word)
{
    readRawToken();
    if (!(tokenType == tkOperator && tokenStr == QLatin1String("(")))
        readerError(word + QStringLiteral(" must be followed by ( ... )"));
}

// Each number token adds one Windows-1252 character of its low byte, so 321 adds the same
// character as 65. Other tokens are ignored until ")" or the end of the pattern.
void TGlyphmatch::readAsciiConstructor(const QString& word)
{
    DepthGuard guard(*this);
    readOpeningBracket(word);
    QString bytes;
    for (;;) {
        ReadToken();
        if (tokenType == tkNone || (tokenType == tkOperator && tokenStr == QLatin1String(")")))
            break;
        if (tokenType == tkDigit)
            bytes += windows1252Char(static_cast<uint8_t>(tokenStr.toInt() & 0xFF));
    }
    // One character is a class of its own; escaped so that "]", "^" or "\"
    // stay themselves inside a joined class.
    tokenType = bytes.size() == 1 ? tkCharacterClass : tkLiteral;
    tokenStr = bytes.size() == 1 ? EscapeSetChars(bytes) : bytes;
}

// Each character of a literal, class or number token is decoded, turned into its Windows-1252
// byte, passed through the byte table and made a character again. A number token's digits are
// taken as characters, not as a value. Any other token except ")" raises an error.
void TGlyphmatch::readEbcdicConstructor(const QString& word)
{
    DepthGuard guard(*this);
    readOpeningBracket(word);
    QString bytes;
    for (;;) {
        ReadToken();
        if (tokenType == tkLiteral || tokenType == tkCharacterClass || tokenType == tkDigit) {
            for (QChar c : DecodeEscapes(tokenStr)) {
                uint8_t byte = 0;
                // Characters Windows-1252 cannot hold have no EBCDIC byte and stay.
                bytes += windows1252Byte(c.unicode(), &byte) ? windows1252Char(ebcdicByte(byte)) : c;
            }
            continue;
        }
        if (!(tokenType == tkOperator && tokenStr == QLatin1String(")")))
            readerError(word + QStringLiteral(" must be followed by ( rawByteString value )"));
        break;
    }
    tokenType = bytes.size() == 1 ? tkCharacterClass : tkLiteral;
    tokenStr = bytes.size() == 1 ? EscapeSetChars(bytes) : bytes;
}

void TGlyphmatch::ReadToken()
{
    readRawToken();
    if (tokenType == tkCharacterClass)
        joinClasses();
}

// Merges class bodies chained by "or" into one body, e.g. <abc> or <xyz> gives "abcxyz". When no
// "or" follows, or the operand after it cannot merge, the position goes back to just after the
// last merged class, and ParseAlternatives then reads that "or" as an alternation.
void TGlyphmatch::joinClasses()
{
    for (;;) {
        const State first = save();
        readRawToken();
        if (!isKeyword("or")) {
            restore(first);
            return;
        }
        readRawToken();
        // Two negated classes joined would match nearly everything: they stay
        // an alternation, as does a negated class beside a plain one.
        if (tokenType != tkCharacterClass || first.str.startsWith(QLatin1Char('^'))
            || tokenStr.startsWith(QLatin1Char('^'))) {
            restore(first);
            return;
        }
        const QString& any = anyCharacterPlaceholder();
        // If either side is the any-character placeholder, the result is the placeholder, because
        // it already covers every character.
        tokenStr = (first.str == any || tokenStr == any) ? any : first.str + tokenStr;
        tokenType = tkCharacterClass;
    }
}

// Each sequence is wrapped in (?:), and two or more sequences are wrapped again as a whole.
// singleQuantifiedItem stays true only for a lone sequence of one quantified term;
// ParseSpecialGroup relies on this to make atomic possessive. The closing "]" or ")" is consumed
// here, so callers continue after it.
TGlyphmatch::Alternatives TGlyphmatch::ParseAlternatives(bool bracketed)
{
    DepthGuard guard(*this);
    int terms = 0;
    bool quantified = false;
    Alternatives result;
    result.text = group(ParseSequence(&terms, &quantified));
    result.singleQuantifiedItem = terms == 1 && quantified;
    ReadToken();
    bool alternation = false;
    while (isKeyword("or")) {
        alternation = true;
        result.text += QLatin1Char('|') + group(ParseSequence(&terms, &quantified));
        ReadToken();
    }
    if (alternation) {
        result.text = QStringLiteral("(?:") + result.text + QLatin1Char(')');
        result.singleQuantifiedItem = false;
    }
    if (bracketed) {
        if (tokenType != tkEnd)
            RaiseParseError(FPos, QStringLiteral("Expecting ]"));
    } else if (!(tokenType == tkOperator && tokenStr == QLatin1String(")"))) {
        RaiseParseError(FPos, QStringLiteral("Unmatched () - you need a )"));
    }
    return result;
}

QString TGlyphmatch::ParseSequence(int* terms, bool* lastQuantified)
{
    QString out;
    QString trailingBackReference;
    *terms = 0;
    *lastQuantified = false;
    while (FPos <= FPattern.size()) {
        const State before = save();
        ReadToken();
        // This peek is undone, so the terminating token is left for ParseAlternatives to read.
        // Terms that come out empty, such as unknown keywords or a stray "+", are skipped and not
        // counted.
        const bool ends = isKeyword("or") || (tokenType == tkOperator && tokenStr == QLatin1String(")"))
                          || tokenType == tkEnd;
        restore(before);
        if (ends)
            break;
        bool quantified = false;
        const QString term = ParseTerm(&quantified);
        if (term.isEmpty())
            continue;
        // "\1" before a digit would read as another group number.
        if (!trailingBackReference.isEmpty() && isAsciiDigit(term.at(0).unicode())) {
            // For example, "\1" followed by the literal "2" becomes "(?:\1)2" rather than "\12".
            out.chop(trailingBackReference.size());
            out += QStringLiteral("(?:") + trailingBackReference + QLatin1Char(')');
        }
        out += term;
        trailingBackReference = FTermBackReference;
        ++*terms;
        *lastQuantified = quantified;
    }
    return out;
}

// Digits and quantifier keywords start a repeat, "(" starts a group, and "groupN" becomes the back
// reference \N, which is also recorded in FTermBackReference for ParseSequence. The words not, non
// and anyExcept start a negation, the special words start a lookaround, capture or atomic group,
// and other SubType 1 keywords give their PCRE text. quantified may be null, in which case a local
// stands in.
QString TGlyphmatch::ParseTerm(bool* quantified)
{
    DepthGuard guard(*this);
    bool dummy = false;
    if (!quantified)
        quantified = &dummy;
    *quantified = false;
    FTermBackReference.clear();
    ReadToken();
    switch (tokenType) {
    case tkDigit:
        return ParseRepeat(quantified);
    case tkOperator:
        return tokenStr == QLatin1String("(") ? ParseGroup() : QString();
    case tkKeyword: {
        const QString word = tokenStr;
        if (startsWithGroup(word)) {
            const QString digits = word.mid(5);
            if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return isAsciiDigit(c.unicode()); }))
                throw EGlyphmatchError(QStringLiteral("Invalid group name [") + word + QLatin1Char(']'));
            QString reference = QLatin1Char('\\') + digits;
            FTermBackReference = reference;
            return reference;
        }
        const int row = LookupKeyword(word);
        if (row < 0)
            return QString();
        if (keywordRow(row).isQuantifier)
            return ParseRepeat(quantified);
        if (sameWord(word, "not") || sameWord(word, "non") || sameWord(word, "anyExcept"))
            return parseNegation();
        for (const char* special : {"capture", "mustBeginWith", "mustStartWith", "mustNotBeginWith",
                                    "mustNotStartWith", "mustEndWith", "mustNotEndWith", "atomic"})
            if (sameWord(word, special))
                return ParseSpecialGroup(word);
        return keywordRow(row).SubType == 1 ? keywordRegExpr(row) : QString();
    }
    case tkCharacterClass:
        if (tokenStr == anyCharacterPlaceholder())
            return QStringLiteral(".");
        // A one-character body, such as the space keyword's " ", is emitted as an escaped literal
        // character instead of a one-member class.
        if (tokenStr.size() == 1)
            return EscapeLiteral(tokenStr);
        // A two-character escape, such as "\t" or "\]", means the same thing outside a class, so
        // it needs no brackets.
        if (tokenStr.size() == 2 && tokenStr.at(0) == QLatin1Char('\\'))
            return tokenStr;
        return QLatin1Char('[') + tokenStr + QLatin1Char(']');
    case tkLiteral:
        return EscapeLiteral(tokenStr);
    default:
        return QString();
    }
}

// Wraps the item in (?:) whenever the appended quantifier would not bind to all of it. An
// unquantified class or "." takes a quantifier bare, while a literal "ab" repeated twice becomes
// "(?:ab){2}". An already quantified item is grouped unless possessiveAllowed is set and the item
// ends in a class, so oneormore oneormore <a> gives "[a]++".
QString TGlyphmatch::parseRepeatItem(bool possessiveAllowed, bool* itemQuantified)
{
    bool inner = false;
    QString out = ParseTerm(&inner);
    *itemQuantified = inner;
    // A quantified item takes a further "+" as possessive; any other
    // quantifier after it needs a group to be valid.
    const bool needsGroup = inner ? !possessiveAllowed : (tokenType != tkCharacterClass && out != QLatin1String("."));
    if (needsGroup || (inner && tokenType != tkCharacterClass && out != QLatin1String(".")))
        out = QStringLiteral("(?:") + out + QLatin1Char(')');
    return out;
}

// With a number: "n+" or "n or more" gives * for 0, + for 1 and {n,} otherwise. "n to m", "n-m" or
// "n..m" gives {n,m}, and m must not be less than n. A bare n gives {n}, and 0 is rejected. For
// example, 3 to 5 digit gives "[[:digit:]]{3,5}". *simple reports whether the item itself was
// unquantified.
QString TGlyphmatch::ParseRepeat(bool* simple)
{
    bool inner = false;
    QString result;
    if (tokenType == tkDigit) {
        const QString n = tokenStr;
        const State afterNumber = save();
        ReadToken();
        if (tokenType == tkOperator && tokenStr == QLatin1String("+")) {
            const QString x = parseRepeatItem(n == QLatin1String("1"), &inner);
            result = x + (n == QLatin1String("0") ? QStringLiteral("*")
                          : n == QLatin1String("1") ? QStringLiteral("+")
                                                    : QLatin1Char('{') + n + QStringLiteral(",}"));
        } else if (isKeyword("to") || (tokenType == tkOperator && tokenStr == QLatin1String("-")) || tokenType == tkRange) {
            ReadToken();
            if (tokenType != tkDigit)
                RaiseParseError(FPos, QStringLiteral("Expecting ") + n + QStringLiteral(" to <digits>"));
            const QString m = tokenStr;
            // n and m are compared as numbers, not as text, so "9 to 10" passes.
            if (m.toLongLong() < n.toLongLong())
                RaiseParseError(FPos, QStringLiteral("{n,m} m must be greater than or equal to n"));
            result = parseRepeatItem(false, &inner) + QLatin1Char('{') + n + QLatin1Char(',') + m + QLatin1Char('}');
        } else if (isKeyword("or")) {
            ReadToken();
            if (!isKeyword("more"))
                RaiseParseError(FPos, QStringLiteral("Expecting <digits> or more ... "));
            const QString x = parseRepeatItem(n == QLatin1String("1"), &inner);
            result = x + (n == QLatin1String("0") ? QStringLiteral("*")
                          : n == QLatin1String("1") ? QStringLiteral("+")
                                                    : QLatin1Char('{') + n + QStringLiteral(",}"));
        } else {
            // No range word follows, so the token just read belongs to the item and is put back.
            restore(afterNumber);
            if (n == QLatin1String("0"))
                throw EGlyphmatchError(QStringLiteral("You cannot specifiy 0 occurences - please remove the text"));
            result = parseRepeatItem(false, &inner) + QLatin1Char('{') + n + QLatin1Char('}');
        }
        *simple = !inner;
        return result;
    }
    const QString word = tokenStr;
    // "shortest" passes its term through unchanged, while "longest" wraps its term in "(?:...?)".
    if (sameWord(word, "shortest"))
        return ParseTerm(simple);
    if (sameWord(word, "longest"))
        return QStringLiteral("(?:") + ParseTerm() + QStringLiteral("?)");
    if (sameWord(word, "optional") || sameWord(word, "zeroorone"))
        result = parseRepeatItem(false, &inner) + QLatin1Char('?');
    else if (sameWord(word, "zeroormore"))
        result = parseRepeatItem(false, &inner) + QLatin1Char('*');
    else if (sameWord(word, "oneormore"))
        result = parseRepeatItem(true, &inner) + QLatin1Char('+');
    else if (sameWord(word, "twoormore") || sameWord(word, "many"))
        result = parseRepeatItem(false, &inner) + QStringLiteral("{2,}");
    else
        RaiseParseError(FPos, QStringLiteral("Invalid quantifier ") + word);
    *simple = !inner;
    return result;
}

QString TGlyphmatch::ParseGroup()
{
    // For ( 'abc' ), ParseAlternatives already returns "(?:abc)", so the result is "((?:abc))"
    // when a digit follows and "(?:(?:abc))" otherwise.
    const QString alternatives = ParseAlternatives(false).text;
    if (FPos <= FPattern.size() && isAsciiDigit(FPattern.at(FPos - 1).unicode())) {
        ReadToken(); // the number after a capturing group is read and dropped
        return QLatin1Char('(') + alternatives + QLatin1Char(')');
    }
    return group(alternatives);
}

QString TGlyphmatch::ParseSpecialGroup(const QString& word)
{
    ReadToken();
    if (!(tokenType == tkOperator && tokenStr == QLatin1String("(")))
        RaiseParseError(FPos, word + QStringLiteral(" must be followed by ( ... )"));
    const Alternatives a = ParseAlternatives(false);
    if (sameWord(word, "capture")) {
        const State afterGroup = save();
        ReadToken();
        // Here "as" is matched case-sensitively, unlike the words matched through sameWord. The
        // name literal is inserted without escaping.
        if (tokenType == tkKeyword && tokenStr == QLatin1String("as")) {
            ReadToken();
            if (tokenType != tkLiteral)
                RaiseParseError(FPos, QStringLiteral("expecting capture() as 'varname'"));
            return QStringLiteral("(?P<") + tokenStr + QLatin1Char('>') + a.text + QLatin1Char(')');
        }
        restore(afterGroup);
        return QLatin1Char('(') + a.text + QLatin1Char(')');
    }
    // mustBeginWith and mustStartWith become lookbehinds, mustEndWith becomes a lookahead, and the
    // Not forms become the negative versions.
    if (sameWord(word, "mustBeginWith") || sameWord(word, "mustStartWith"))
        return QStringLiteral("(?<=") + a.text + QLatin1Char(')');
    if (sameWord(word, "mustNotBeginWith") || sameWord(word, "mustNotStartWith"))
        return QStringLiteral("(?<!") + a.text + QLatin1Char(')');
    if (sameWord(word, "mustEndWith"))
        return QStringLiteral("(?=") + a.text + QLatin1Char(')');
    if (sameWord(word, "mustNotEndWith"))
        return QStringLiteral("(?!") + a.text + QLatin1Char(')');
    // atomic: one quantified item becomes possessive, anything else an
    // atomic group.
    if (a.singleQuantifiedItem && a.text.startsWith(QLatin1String("(?:")) && a.text.endsWith(QLatin1Char(')')))
        return a.text.mid(3, a.text.size() - 4) + QLatin1Char('+');
    return QStringLiteral("(?>") + a.text + QLatin1Char(')');
}

// "not <abc>" gives [^abc]. A body that is already negated (starting with ^) loses the caret
// instead, so "not wordchar" gives the plain delimiter class. A literal gives one negated class
// per character, so "not 'ab'" gives "[^a][^b]".
QString TGlyphmatch::parseNegation()
{
    ReadToken();
    if (tokenType == tkCharacterClass) {
        if (tokenStr == anyCharacterPlaceholder())
            RaiseParseError(FPos, QStringLiteral("'not char' does not make sense"));
        if (tokenStr.startsWith(QLatin1Char('^')))
            return QLatin1Char('[') + tokenStr.mid(1) + QLatin1Char(']');
        return QStringLiteral("[^") + tokenStr + QLatin1Char(']');
    }
    if (tokenType != tkLiteral)
        RaiseParseError(FPos, QStringLiteral("Expecting a character class after 'not'"));
    const QString decoded = DecodeEscapes(tokenStr);
    QString out;
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        // One class per character; a surrogate pair is one character.
        const qsizetype width = (decoded.at(i).isHighSurrogate() && i + 1 < decoded.size()
                                 && decoded.at(i + 1).isLowSurrogate()) ? 2 : 1;
        out += QStringLiteral("[^") + EscapeSetChars(decoded.mid(i, width)) + QLatin1Char(']');
        i += width - 1;
    }
    return out;
}

// Text outside [...] becomes a grouped escaped literal, and each [ opens a Glyphmatch section that
// must end in ]. For example, "id: [digit]" gives "(?:id: )(?:[[:digit:]])". pending and FPos are
// 1-based.
QString TGlyphmatch::Parse(const QString& s)
{
    // This must run before any keyword text is fetched, because "monthnamelocal" and
    // "daynamelocal" read the filled names.
    FillLocaleNames();
    FPattern = s;
    errorPos = 0;
    FDepth = 0;
    tokenType = tkNone;
    tokenStr.clear();
    QString result;
    int pending = 1;
    for (;;) {
        const qsizetype bracket = s.indexOf(QLatin1Char('['), pending - 1);
        if (bracket < 0)
            break;
        const int position = static_cast<int>(bracket) + 1;
        if (position > pending)
            result += group(EscapeLiteral(s.mid(pending - 1, position - pending)));
        FPos = position + 1;
        result += ParseAlternatives(true).text;
        // FPos now stands just after the "]" that ParseAlternatives consumed, so literal text
        // resumes from there.
        pending = FPos;
    }
    if (pending <= s.size())
        result += group(EscapeLiteral(s.mid(pending - 1)));
    return result;
}

} // namespace scribane::jobmodel
