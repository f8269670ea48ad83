// The check of a search line too long for Word against each text its
// shorter phrase finds.

#include "jobmodel/full_line_check.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "jobmodel/wildcard_units.h"
#include "platform/rtl/exception.h"
#include "platform/word/find/find_codes.h"
#include "platform/word/find/wildcards.h"

namespace scribane {

namespace {

// How Word's find reads a text: Unicode classes, "." any character.
constexpr QRegularExpression::PatternOptions WordMatching =
    QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::DotMatchesEverythingOption;

QRegularExpression compiled(const QString& pattern, QRegularExpression::PatternOptions options)
{
    QRegularExpression expression(pattern, options);
    if (!expression.isValid())
        throw Exception(QStringLiteral("its pattern is not valid (%1)").arg(expression.errorString()));
    expression.optimize();
    return expression;
}

QRegularExpression wholeText(const QString& pattern, QRegularExpression::PatternOptions options)
{
    return compiled(QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z"), options);
}

// The line's pattern as Word's find reads it (the Word stand-in's
// translation), with the options that go with it.
QString linePattern(const TSearchLine& line, QRegularExpression::PatternOptions& options)
{
    options = WordMatching;
    try {
        if (line.reg_exp())
            return word::translateWildcards(line.Search_Box()).pattern;
        // A normal search: its codes, Arabic and Hebrew spellings folded as
        // Word folds them by default, case as the line says, whole words
        // where the text is letters and digits only.
        bool onlyWordCharacters = false;
        word::RtlFolding rtl;
        rtl.ignoreKashida = true;
        rtl.ignoreDiacritics = true;
        rtl.ignoreAlefHamza = true;
        QString pattern = word::literalFindPattern(line.Search_Box(), onlyWordCharacters, false, rtl);
        if (line.Whole_Word() && onlyWordCharacters) {
            const QString wordCharacter = word::wordCharacterClass();
            pattern = QStringLiteral("(?<!") + wordCharacter + QStringLiteral(")(?:") + pattern + QStringLiteral(")(?!")
                      + wordCharacter + u')';
        }
        if (!line.Match_Case())
            options |= QRegularExpression::CaseInsensitiveOption;
        return pattern;
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("Word cannot search it (%1)").arg(e.message()));
    }
}

} // namespace

std::shared_ptr<const TFullLineCheck> TFullLineCheck::make(const TSearchLine& line, const QString& phrase)
{
    if (line.sounds_like() || line.word_forms())
        throw Exception(QStringLiteral("Word finds \"Sounds like\" and \"Find all word forms\" lines word by word, "
                                       "which no wildcard phrase does"));
    if (line.SearchType() != styNormal && !line.reg_exp())
        throw Exception(QStringLiteral("Word does not search lines of its type"));
    std::shared_ptr<TFullLineCheck> check(new TFullLineCheck);
    check->FFindText = line.Search_Box();
    check->FSearchType = line.SearchType();
    QRegularExpression::PatternOptions options;
    const QString pattern = linePattern(line, options);
    check->FWhole = wholeText(pattern, options);
    check->FAnywhere = compiled(pattern, options);
    check->FAtStart = compiled(QStringLiteral("\\A(?:") + pattern + u')', options);

    // Where the phrase or the replacement refers to a group, the phrase's
    // group of that number must be the line's; and the phrase must be one
    // Word takes.
    if (line.reg_exp()) {
        const QStringList lineGroups = wildcardGroupTexts(line.Search_Box());
        const QStringList phraseGroups = wildcardGroupTexts(phrase);
        const auto keeps = [&](int group) {
            return group <= phraseGroups.size() && group <= lineGroups.size()
                   && phraseGroups[group - 1] == lineGroups[group - 1];
        };
        for (int group : wildcardBackReferences(phrase))
            if (!keeps(group))
                throw Exception(
                    QStringLiteral("its shorter phrase refers to group %1, which it does not keep as it is").arg(group));
        check->FTakenGroups = wildcardReplacementGroups(line.Replace_Box());
        for (int group : check->FTakenGroups)
            if (!keeps(group))
                throw Exception(QStringLiteral("its replacement takes group %1, which the shorter phrase does not keep "
                                               "as it is")
                                    .arg(group));
    }
    QString phrasePattern;
    try {
        phrasePattern = word::translateWildcards(phrase).pattern;
    } catch (const Exception& e) {
        throw Exception(QStringLiteral("its shorter phrase is not valid (%1)").arg(e.message()));
    }
    if (!check->FTakenGroups.isEmpty())
        check->FPhrase = wholeText(phrasePattern, WordMatching);
    return check;
}

bool TFullLineCheck::fromNormalSearch() const
{
    return FSearchType == styNormal;
}

bool TFullLineCheck::matches(const QString& hit) const
{
    const QRegularExpressionMatch line = FWhole.match(hit);
    if (!line.hasMatch())
        return false;
    if (FTakenGroups.isEmpty())
        return true;
    // What the replacement takes from the hit Word takes from the phrase's
    // groups: they must hold what the line's hold.
    const QRegularExpressionMatch phrase = FPhrase.match(hit);
    if (!phrase.hasMatch())
        return false;
    for (int group : FTakenGroups)
        if (phrase.captured(group) != line.captured(group))
            return false;
    return true;
}

qsizetype TFullLineCheck::nextPossibleStart(const QString& hit) const
{
    if (hit.size() < 2)
        return -1;
    const QRegularExpressionMatch match =
        FAnywhere.match(hit, 1, QRegularExpression::PartialPreferFirstMatch);
    if (!match.hasMatch() && !match.hasPartialMatch())
        return -1;
    return match.capturedStart(0);
}

qsizetype TFullLineCheck::matchAtStart(const QString& text, bool textEnds, bool& needsMore) const
{
    const QRegularExpressionMatch match = FAtStart.match(
        text, 0, textEnds ? QRegularExpression::NormalMatch : QRegularExpression::PartialPreferFirstMatch);
    needsMore = match.hasPartialMatch();
    return match.hasMatch() ? match.capturedLength(0) : -1;
}

namespace {

// Whether a cut at `at` splits a surrogate pair.
bool cutsPair(QStringView text, qsizetype at)
{
    return at > 0 && at < text.size() && text[at - 1].isHighSurrogate() && text[at].isLowSurrogate();
}

// Whether Word, searching the wildcard `phrase` from the start of `match`,
// finds all of it and no less. Its literal text can stand for more than its
// characters (a control character is written as "?", any character), so an
// end that occurs nowhere earlier as text may still be met earlier.
bool findsExactly(const QString& phrase, const QString& match)
{
    try {
        const QRegularExpression expression(QStringLiteral("\\A(?:") + word::translateWildcards(phrase).pattern + u')',
                                            WordMatching);
        const QRegularExpressionMatch found = expression.match(match);
        return found.hasMatch() && found.capturedLength(0) == match.size();
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

QString TFullLineCheck::exactPhrase(const QString& match) const
{
    constexpr qsizetype limit = 255;
    if (!FTakenGroups.isEmpty() || match.isEmpty())
        return QString();
    if (const QString whole = wildcardLiteralText(match); whole.size() <= limit)
        return findsExactly(whole, match) ? whole : QString();
    // The start's literal text, one character (or surrogate pair) at a
    // time, each written after the ones before it, as long as any of it can
    // fit: after piece k the start holds startSizes[k] characters and takes
    // match up to startEnds[k].
    QString start;
    QList<qsizetype> startEnds;
    QList<qsizetype> startSizes;
    for (qsizetype at = 0; at < match.size();) {
        const qsizetype next = at + (cutsPair(match, at + 1) ? 2 : 1);
        const QString more = wildcardLiteralText(QStringView(match).mid(at, next - at), start);
        if (start.size() + more.size() + 2 > limit)
            break;
        start += more;
        startEnds.append(next);
        startSizes.append(start.size());
        at = next;
    }
    // The shortest end that the lazy "*" meets first at the end of `match`,
    // after as much of the start as still fits.
    for (qsizetype endLength = 1; endLength < match.size(); ++endLength) {
        const qsizetype endAt = match.size() - endLength;
        if (cutsPair(match, endAt))
            continue;
        const QString end = wildcardLiteralText(QStringView(match).mid(endAt));
        if (end.size() + 2 > limit)
            break;
        qsizetype pieces = 0;
        while (pieces < startEnds.size() && startEnds[pieces] <= endAt
               && startSizes[pieces] + 1 + end.size() <= limit)
            ++pieces;
        if (pieces == 0)
            break;
        const qsizetype startLength = startEnds[pieces - 1];
        if (match.indexOf(QStringView(match).mid(endAt), startLength) != endAt)
            continue;
        if (QString phrase = start.left(startSizes[pieces - 1]) + QLatin1Char('*') + end; findsExactly(phrase, match))
            return phrase;
    }
    return QString();
}

} // namespace scribane
