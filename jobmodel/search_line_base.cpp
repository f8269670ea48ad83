/*
 * Sets a search line's recorded defaults and stored names, and fills its fields for create1. The
 * constructor looks up the settings class once and keeps it, and the four text and case properties
 * are stored under that class's name-table names.
 */
#include "jobmodel/search_line_base.h"

#include "jobmodel/name_table.h"

namespace scribane {

TSearchLineBase::TSearchLineBase()
    : TSerializableObject(nullptr)
    , FSettingsClass(FindClass(QStringLiteral("TSettings")))
{
    // Only these two properties get recorded defaults here, while the fields keep their own
    // initializers.
    SetDefaultPropertyValue(QStringLiteral("SkipIfIdentical"), true);
    SetDefaultPropertyValue(QStringLiteral("ReplaceHighlightColor"), DefaultReplaceHighlightColor);
    SetPersistName(QStringLiteral("Search_Box"), NameTableEntry(FSettingsClass, 36));
    SetPersistName(QStringLiteral("Replace_Box"), NameTableEntry(FSettingsClass, 37));
    SetPersistName(QStringLiteral("Match_Case"), NameTableEntry(FSettingsClass, 8));
    SetPersistName(QStringLiteral("Whole_Word"), NameTableEntry(FSettingsClass, 11));
}

void TSearchLineBase::assignCreate1(const QString& search_box, const QString& replace_box, int searchType,
                                    int ranges, bool match_case, bool whole_word, bool matchByte, int highlight,
                                    int replaceHighlightColor, bool prompt, bool skipIfIdentical)
{
    FSearch_Box = search_box;
    FReplace_Box = replace_box;
    // Every other value create1 passes is stored as given.
    FSearchType = searchType < 0 ? styNormal : searchType;
    FRanges = ranges == 0 ? (1 << liBody) : ranges;
    FMatch_Case = match_case;
    FWhole_Word = whole_word;
    FMatchByte = matchByte;
    FHighlight = highlight;
    FReplaceHighlightColor = replaceHighlightColor;
    FPrompt = prompt;
    FSkipIfIdentical = skipIfIdentical;
}

} // namespace scribane
