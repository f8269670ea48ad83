// A Word wildcard phrase for a find text too long for Word.

#include "jobmodel/office_base.h"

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

// One unit of a text searched as it stands: a code "^..." or a character
// (both halves of a surrogate pair).
qsizetype plainUnitEnd(QStringView s, qsizetype at)
{
    if (s[at] == u'^' && at + 1 < s.size())
        return caretCodeEnd(s, at);
    return at + ((s[at].isHighSurrogate() && at + 1 < s.size() && s[at + 1].isLowSurrogate()) ? 2 : 1);
}

// Appends `text` to `out` with Word's wildcard characters escaped, as far as
// it fits within `limit` characters; a unit (a character with its escape, a
// surrogate pair, a code) is never split. False when something was left.
bool appendEscaped(QString& out, QStringView text, qsizetype limit)
{
    for (qsizetype k = 0; k < text.size();) {
        const qsizetype end = plainUnitEnd(text, k);
        QString unit;
        if (isWildcardCharacter(text[k]))
            unit = QStringLiteral("\\");
        unit += text.mid(k, end - k);
        if (out.size() + unit.size() > limit)
            return false;
        out += unit;
        k = end;
    }
    return true;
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

QString TOfficeBase::make_wildcard(const QString& search_box, bool wildcards)
{
    const QString& s = search_box;
    if (wildcards && s.size() <= MaxWordFindLength)
        return s;
    QString whole;
    if (appendEscaped(whole, s, MaxWordFindLength))
        return whole;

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
    appendEscaped(end, QStringView(s).mid(endAt), MaxWordFindLength - 1);
    QString start;
    appendEscaped(start, QStringView(s).left(std::min(i, endAt)), MaxWordFindLength - 1 - end.size());
    // A phrase that begins with "*" finds everything before its end.
    if (start.isEmpty())
        return QString();
    return start + QLatin1Char('*') + end;
}

} // namespace scribane
