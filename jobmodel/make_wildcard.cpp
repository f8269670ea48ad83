// A Word wildcard phrase for a find text too long for Word.

#include "jobmodel/office_base.h"
#include "jobmodel/wildcard_units.h"
#include "platform/word/find/find_codes.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace scribane {

namespace {

// The characters that mean something in Word's wildcard search.
bool isWildcardCharacter(QChar c)
{
    static const QString special = QStringLiteral("()[]{}<>?*@!\\");
    return special.contains(c);
}

// Where the code that starts with the "^" at `at` ends: "^" and a number
// ("^13", "^0149"), "^^" (a literal caret) or "^" and any other character.
// `at` itself when no character follows the caret.
qsizetype caretCodeEnd(QStringView s, qsizetype at)
{
    qsizetype end = at + 1;
    if (end >= s.size())
        return at;
    const qsizetype digits = s[end] == u'0' ? 4 : 3;
    while (end < s.size() && end - at - 1 < digits && s[end].isDigit() && s[end].unicode() < 0x80)
        ++end;
    if (end > at + 1)
        return end;
    return at + 2 + ((s[at + 1].isHighSurrogate() && at + 2 < s.size() && s[at + 2].isLowSurrogate()) ? 1 : 0);
}

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// One unit of a text searched as it stands: a code "^..." (with the digits
// of "^unnnn") or a character (both halves of a surrogate pair).
qsizetype plainUnitEnd(QStringView s, qsizetype at)
{
    if (s[at] == u'^' && at + 1 < s.size()) {
        if (s[at + 1] != u'u' && s[at + 1] != u'U')
            return caretCodeEnd(s, at);
        qsizetype end = at + 2;
        while (end < s.size() && end - at - 2 < 5 && isAsciiDigit(s[end]))
            ++end;
        return end;
    }
    return at + ((s[at].isHighSurrogate() && at + 1 < s.size() && s[at + 1].isLowSurrogate()) ? 2 : 1);
}

// Every character whose case folds to the same as `c`'s, `c` among them
// (a, A; s, S, U+017F; k, K, U+212A): what a search that ignores case takes
// for it. Letters outside the BMP keep their case.
QString caseVariants(QChar c)
{
    // The characters that fold to another, by what they fold to.
    static const QHash<char16_t, QString> folding = [] {
        QHash<char16_t, QString> others;
        for (char32_t u = 0; u <= 0xFFFF; ++u) {
            const char32_t folded = QChar::toCaseFolded(u);
            if (folded != u && folded <= 0xFFFF && !QChar::isSurrogate(u))
                others[char16_t(folded)] += QChar(char16_t(u));
        }
        return others;
    }();
    const char16_t folded = char16_t(QChar::toCaseFolded(c.unicode()));
    QString variants = QChar(folded) + folding.value(folded);
    // The character itself first, so a class reads as the text does.
    variants.remove(c);
    return c + variants;
}

// The Word wildcard form of one unit of a text searched as it stands: a
// normal search's code becomes the wildcard code for the same character, or
// a wildcard that finds at least what it finds ("^?" any character, "^w"
// one or more); a wildcard character is escaped; without `matchCase` a
// letter becomes the set of its cases. The check of the whole line (its own
// codes, case and words) decides about each hit.
QString wildcardUnit(QStringView unit, bool matchCase)
{
    if (unit.size() >= 2 && unit[0] == u'^') {
        switch (unit[1].toLower().unicode()) {
        case u'p': return QStringLiteral("^13");
        case u'?': case u'$': case u'b': case u'f': case u'e': case u'a': return QStringLiteral("?");
        case u'#': return QStringLiteral("[0-9]");
        case u'w': case u'd': return QStringLiteral("?@");
        case u'u': {
            bool valid = false;
            const uint value = unit.mid(2).toUInt(&valid);
            if (valid && value > 0 && value <= 0xFFFF && !QChar::isSurrogate(value))
                return wildcardUnit(QStringView(QString(QChar(char16_t(value)))), matchCase);
            return unit.toString();
        }
        default: return unit.toString();
        }
    }
    if (isWildcardCharacter(unit[0]))
        return QStringLiteral("\\") + unit.toString();
    if (!matchCase && unit.size() == 1) {
        const QString variants = caseVariants(unit[0]);
        if (variants.size() > 1)
            return QLatin1Char('[') + variants + QLatin1Char(']');
    }
    return unit.toString();
}

// `unit` to follow `phrase`: a digit after a numeric code ("^13") would be
// read as part of it, so it is written as a set ("[6]").
QString digitSafe(const QString& phrase, QString unit)
{
    if (unit.isEmpty() || !isAsciiDigit(unit[0]))
        return unit;
    qsizetype at = phrase.size();
    while (at > 0 && isAsciiDigit(phrase[at - 1]))
        --at;
    if (at == phrase.size() || at == 0 || phrase[at - 1] != u'^')
        return unit;
    // A caret that is itself escaped ("^^") is no code.
    qsizetype carets = 0;
    for (qsizetype k = at - 1; k >= 0 && phrase[k] == u'^'; --k)
        ++carets;
    if (carets % 2 == 0)
        return unit;
    return QLatin1Char('[') + unit[0] + QLatin1Char(']') + unit.mid(1);
}

// Appends the wildcard form of `text` (a text searched as it stands) to
// `out`, as far as it fits within `limit` characters; a unit (a character
// with its escape or its cases, a surrogate pair, a code) is never split.
// False when something was left.
bool appendEscaped(QString& out, QStringView text, qsizetype limit, bool matchCase = true)
{
    for (qsizetype k = 0; k < text.size();) {
        const qsizetype end = plainUnitEnd(text, k);
        const QString unit = digitSafe(out, wildcardUnit(text.mid(k, end - k), matchCase));
        if (out.size() + unit.size() > limit)
            return false;
        out += unit;
        k = end;
    }
    return true;
}

// Whether a text searched as it stands holds only letters and digits: Word
// then keeps to whole words when asked.
bool onlyWordCharacters(const QString& s)
{
    const QList<uint> codes = QStringView(s).toUcs4();
    return !codes.isEmpty() && std::all_of(codes.begin(), codes.end(), [](uint c) { return word::isWordCharacter(c); });
}

// The start of the unit of a plain text that holds position `at`: a cut
// there never leaves half a code on either side.
qsizetype plainUnitStart(QStringView s, qsizetype at)
{
    for (qsizetype k = 0; k < s.size();) {
        const qsizetype end = plainUnitEnd(s, k);
        if (end > at)
            return k;
        k = end;
    }
    return at;
}

// One unit of a Word wildcard phrase: an escape, a set "[...]", a count
// "{...}", a surrogate pair or a single character.
qsizetype wildcardTokenEnd(const QString& s, qsizetype at)
{
    const QChar c = s[at];
    if (c == u'\\' && at + 1 < s.size())
        return at + 2 + ((s[at + 1].isHighSurrogate() && at + 2 < s.size() && s[at + 2].isLowSurrogate()) ? 1 : 0);
    if (c == u'[' || c == u'{') {
        const qsizetype close = s.indexOf(c == u'[' ? u']' : u'}', at + 2);
        if (close > 0)
            return close + 1;
    }
    // A code: "^" and a number ("^13", "^0149"), "^^" (a literal caret, so a
    // "(" after it opens a group), or "^" and the unit after it.
    if (c == u'^' && at + 1 < s.size()) {
        if (s[at + 1] == u'^' || (s[at + 1].isDigit() && s[at + 1].unicode() < 0x80))
            return caretCodeEnd(s, at);
        return wildcardTokenEnd(s, at + 1);
    }
    if (c.isHighSurrogate() && at + 1 < s.size() && s[at + 1].isLowSurrogate())
        return at + 2;
    return at + 1;
}

// Where a Word wildcard phrase may be cut so that both sides stay phrases of
// their own: between units, outside every group "(...)", and not before a
// count or "@" (they repeat the unit before them).
std::vector<qsizetype> wildcardCuts(const QString& s)
{
    std::vector<qsizetype> cuts{0};
    int depth = 0;
    for (qsizetype at = 0; at < s.size();) {
        const qsizetype end = wildcardTokenEnd(s, at);
        if (end == at + 1 && s[at] == u'(')
            ++depth;
        else if (end == at + 1 && s[at] == u')' && depth > 0)
            --depth;
        at = end;
        const bool repeats = at < s.size() && (s[at] == u'{' || s[at] == u'@');
        if (depth == 0 && !repeats)
            cuts.push_back(at);
    }
    if (cuts.back() != s.size())
        cuts.push_back(s.size());
    return cuts;
}

// make_wildcard for a line that already searches with Word's wildcards: its
// own wildcards stay as they are. Both parts are cut between whole units,
// outside groups. The end keeps the text's last non-blank character: from
// the last word on, or, when the last word sits inside a group, from that
// group's start; trailing blanks only as far as they fit. The start is as
// much as still fits. Empty when the end cannot be kept within Word's limit,
// or when no start fits before it (a line that begins with a long group).
QString keepWildcards(const QString& s, qsizetype lastWord)
{
    const qsizetype room = TOfficeBase::MaxWordFindLength - 1;
    qsizetype lastChar = s.size() - 1;
    while (lastChar >= 0 && s[lastChar] == u' ')
        --lastChar;
    if (lastChar < 0)
        return QString();
    const std::vector<qsizetype> cuts = wildcardCuts(s);
    qsizetype endAt = -1;
    for (qsizetype cut : cuts) {
        if (cut > lastChar)
            break;
        if (cut >= lastWord) {
            endAt = cut;
            break;
        }
    }
    if (endAt < 0)
        for (qsizetype cut : cuts)
            if (cut < lastWord)
                endAt = cut;
    if (lastChar + 1 - endAt > room)
        return QString();
    // Every place among the trailing blanks is a cut: blanks are single units.
    const qsizetype endLength = std::min(s.size() - endAt, room);
    qsizetype startAt = 0;
    for (qsizetype cut : cuts)
        if (cut <= endAt && cut + endLength <= room)
            startAt = cut;
    if (startAt == 0)
        return QString();
    return s.left(startAt) + QLatin1Char('*') + s.mid(endAt, endLength);
}

} // namespace

QString TOfficeBase::make_wildcard(const QString& search_box, bool wildcards, bool matchCase, bool wholeWord)
{
    const QString& s = search_box;
    if (wildcards && s.size() <= MaxWordFindLength)
        return s;
    // A whole-word search of letters and digits starts and ends at word
    // boundaries: "<" and ">" keep them in the phrase.
    const bool bounded = !wildcards && wholeWord && onlyWordCharacters(s);
    const QString before = bounded ? QStringLiteral("<") : QString();
    const QString after = bounded ? QStringLiteral(">") : QString();
    const qsizetype limit = MaxWordFindLength - before.size() - after.size();
    QString whole;
    if (appendEscaped(whole, s, limit, matchCase))
        return before + whole + after;

    // The last character that is not a blank, then left over at most 10
    // characters of the last word: what follows i is the text's end.
    qsizetype i = s.size() - 1;
    while (i > 0 && s[i] == u' ')
        --i;
    for (int steps = 0; i > 0 && steps < 10 && s[i] != u' '; ++steps)
        --i;
    if (wildcards)
        return keepWildcards(s, i + 1);

    // The end is kept first (a long run of trailing blanks only as far as it
    // fits beside the "*"), then as much of the start as still fits. It
    // begins with a whole unit: a code cut in two would mean another one.
    const qsizetype endAt = plainUnitStart(s, i + 1);
    QString end;
    appendEscaped(end, QStringView(s).mid(endAt), limit - 1, matchCase);
    QString start;
    appendEscaped(start, QStringView(s).left(std::min(i, endAt)), limit - 1 - end.size(), matchCase);
    // A phrase that begins with "*" finds everything before its end.
    if (start.isEmpty())
        return QString();
    return before + start + QLatin1Char('*') + end + after;
}

QStringList wildcardGroupTexts(const QString& phrase)
{
    QStringList groups;
    std::vector<qsizetype> open; // the index in `groups` and the start of each open group
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < phrase.size();) {
        const qsizetype end = wildcardTokenEnd(phrase, at);
        if (end == at + 1 && phrase[at] == u'(') {
            open.push_back(groups.size());
            starts.push_back(at);
            groups.append(QString());
        } else if (end == at + 1 && phrase[at] == u')' && !open.empty()) {
            groups[open.back()] = phrase.mid(starts.back(), end - starts.back());
            open.pop_back();
            starts.pop_back();
        }
        at = end;
    }
    for (size_t k = 0; k < open.size(); ++k)
        groups[open[k]] = phrase.mid(starts[k]);
    return groups;
}

QList<int> wildcardBackReferences(const QString& phrase)
{
    QList<int> references;
    for (qsizetype at = 0; at < phrase.size();) {
        const qsizetype end = wildcardTokenEnd(phrase, at);
        if (end == at + 2 && phrase[at] == u'\\' && phrase[at + 1] >= u'1' && phrase[at + 1] <= u'9')
            references.append(phrase[at + 1].unicode() - u'0');
        at = end;
    }
    return references;
}

QList<int> wildcardReplacementGroups(const QString& replacement)
{
    QList<int> groups;
    for (qsizetype at = 0; at + 1 < replacement.size(); ++at) {
        if (replacement[at] != u'\\')
            continue;
        ++at;
        if (replacement[at] >= u'1' && replacement[at] <= u'9')
            groups.append(replacement[at].unicode() - u'0');
    }
    return groups;
}

QString wildcardLiteralText(QStringView text, const QString& before)
{
    QString literals = before;
    for (QChar c : text) {
        if (isWildcardCharacter(c))
            literals += u'\\';
        if (c == u'^')
            literals += QStringLiteral("^^");
        else if (c == u'\r')
            literals += QStringLiteral("^13");
        else if (c == u'\t')
            literals += QStringLiteral("^t");
        else if (c.unicode() < 0x20)
            literals += u'?';
        else
            literals += digitSafe(literals, QString(c));
    }
    return literals.mid(before.size());
}

} // namespace scribane
