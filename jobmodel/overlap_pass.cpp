// The overlap pass: a replacement made by one line is never found again by
// a later line.

#include "jobmodel/search_line.h"
#include "jobmodel/settings_with_list.h"

namespace scribane {

namespace {

bool isPatternLine(const TSearchLine& line)
{
    return line.isGlyphSearch() || line.isPerlSearch();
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
        // Pattern lines search with their compiled pattern, which a marker
        // would not reach.
        if (!line || isPatternLine(*line) || !overlaps(*this, i, count))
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
