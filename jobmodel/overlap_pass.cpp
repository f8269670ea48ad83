// The overlap pass: a replacement made by one line is never found again by
// a later line.

#include "foundation/logging/logging.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings_with_list.h"

namespace scribane {

namespace {

bool isPatternLine(const TSearchLine& line)
{
    return line.isGlyphSearch() || line.isPerlSearch();
}

// Whether the line's replacement takes text from each occurrence it
// replaces: the found text ("^&"), or a group of it ("\1" to "\9" in a
// wildcard or pattern line, "$1" or "${name}" in a pattern line). A marker
// written in its place could not carry that text to the line that turns the
// marker into the replacement.
bool usesTheMatch(const TSearchLine& line)
{
    const QString& r = line.Replace_Box();
    const bool pattern = isPatternLine(line);
    const bool groups = pattern || line.SearchType() == styWordWildcards;
    for (qsizetype at = 0; at + 1 < r.size(); ++at) {
        const QChar next = r[at + 1];
        if (r[at] == u'^') {
            if (next == u'&')
                return true;
            ++at; // "^^" and every other code
        } else if (r[at] == u'\\' && groups) {
            if (next >= u'1' && next <= u'9')
                return true;
            ++at;
        } else if (r[at] == u'$' && pattern) {
            if ((next >= u'0' && next <= u'9') || next == u'{')
                return true;
            ++at;
        }
    }
    return false;
}

// Whether the replacement of `lines[index]` occurs in the find text of
// another normal line among the first `count`.
bool overlaps(const TSettingsBaseWithList& settings, int index, int count)
{
    const TSearchLine* line = settings.SearchLine(index);
    const bool matchCase = line->Match_Case();
    const QString replacement = matchCase ? line->Replace_Box() : line->Replace_Box().toUpper();
    if (replacement.isEmpty())
        return false;
    for (int j = 0; j < count; ++j) {
        const TSearchLine* other = settings.SearchLine(j);
        if (j == index || !other || other->SearchType() != styNormal)
            continue;
        const QString find = matchCase ? other->Search_Box() : other->Search_Box().toUpper();
        if (find.contains(replacement))
            return true;
    }
    return false;
}

} // namespace

void TSettingsBaseWithList::checkForOverlap()
{
    const int count = FSearchLines->Count();
    for (int i = 0; i < count; ++i) {
        TSearchLine* line = SearchLine(i);
        if (!line || line->findsNothing())
            continue;
        if (usesTheMatch(*line)) {
            DefaultLogger()->logInfo(
                QStringLiteral("Search line %1 (\"%2\") is left out of the overlap check: its replacement \"%3\" "
                               "uses the text it replaces, which a marker cannot carry, so a later line may "
                               "change what it wrote")
                    .arg(i + 1)
                    .arg(line->Search_Box(), line->Replace_Box()));
            continue;
        }
        // A pattern line takes part as any other: it writes the marker with
        // its own pattern, and the copy finds the marker as plain text.
        if (!overlaps(*this, i, count))
            continue;
        const QString marker = QStringLiteral("#_#Overlap%1#_#").arg(i);
        std::unique_ptr<TSearchLine> copy = line->copy();
        line->setOverlapReplacement(line->Replace_Box());
        line->SetReplace_Box(marker);
        // The copy finds exactly the marker the line wrote, whatever the
        // line's own way of searching and the formatting it looked for.
        copy->SetSearch_Box(marker);
        copy->SetSearchType(styNormal);
        copy->SetMatch_Case(true);
        copy->SetWhole_Word(false);
        copy->SetSearchOfficeDlgAttrSerialized(QString());
        // The user answered for each hit at the line itself: the marker
        // becomes what was accepted there, unasked and counted once.
        copy->SetPrompt(false);
        copy->setOverlapMarkerLine(true);
        // A list that does not own its lines leaves the copy to the settings.
        if (!FSearchLines->OwnsObjects())
            copy->setParent(this);
        FSearchLines->AddObject(QString(), copy.release());
    }
}

} // namespace scribane
