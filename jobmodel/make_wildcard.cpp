// A Word wildcard phrase for a find text too long for Word.

#include "jobmodel/office_base.h"

namespace scribane {

namespace {

// The characters that mean something in Word's wildcard search.
bool isWildcardCharacter(QChar c)
{
    static const QString special = QStringLiteral("()[]{}<>?*@!\\");
    return special.contains(c);
}

// Appends `text` to `out` with Word's wildcard characters escaped, as far as
// it fits within `limit` characters; a character (with its escape, or both
// halves of a surrogate pair) is never split. False when something was left.
bool appendEscaped(QString& out, QStringView text, qsizetype limit)
{
    for (qsizetype k = 0; k < text.size(); ++k) {
        QString unit;
        if (isWildcardCharacter(text[k]))
            unit = QStringLiteral("\\");
        unit += text[k];
        if (text[k].isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate())
            unit += text[++k];
        if (out.size() + unit.size() > limit)
            return false;
        out += unit;
    }
    return true;
}

} // namespace

QString TOfficeBase::make_wildcard(const QString& search_box)
{
    const QString& s = search_box;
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

    // The end is kept first (a long run of trailing blanks only as far as it
    // fits beside the "*"), then as much of the start as still fits.
    QString end;
    appendEscaped(end, QStringView(s).mid(i + 1), MaxWordFindLength - 1);
    QString start;
    appendEscaped(start, QStringView(s).left(i), MaxWordFindLength - 1 - end.size());
    return start + QLatin1Char('*') + end;
}

} // namespace scribane
