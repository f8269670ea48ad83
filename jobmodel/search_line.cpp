/*
 * Builds search lines and moves their Word formatting between in-memory argument lists and JSON
 * text. create1 fills a fresh line through the base's assignCreate1. create2 adds the field-code,
 * first-only and formatting values. copy goes through create2, so a copy's formatting lists are
 * parsed anew from text and are not shared. createFromXML reads an older settings file under names
 * from the settings class's name table. The null-tolerant helpers let an absent list stand for no
 * formatting.
 */
#include "jobmodel/search_line.h"

#include "jobmodel/legacy_xml_values.h"
#include "jobmodel/name_table.h"
#include "jobmodel/replacement_macros.h"
#include "officedialogs/office_dialog_arguments_serializer.h"
#include "persistence/object_creation.h"

namespace scribane {

namespace {

using officedialogs::TOfficeDialogArgumentsListSerializer;

QString serialized(const std::unique_ptr<officedialogs::TOfficeDialogArgumentsList>& list)
{
    // An absent list gives "", which deserialize turns back into an absent list, so a round trip
    // keeps absence.
    return list ? TOfficeDialogArgumentsListSerializer::ToString(*list) : QString();
}

void deserialize(std::unique_ptr<officedialogs::TOfficeDialogArgumentsList>& list, const QString& text)
{
    // The old list is dropped first, so a FromString that raises leaves no list at all, not the
    // previous one.
    list.reset();
    if (!text.trimmed().isEmpty())
        list = TOfficeDialogArgumentsListSerializer::FromString(text);
}

bool hasChanges(const std::unique_ptr<officedialogs::TOfficeDialogArgumentsList>& list)
{
    // An absent list counts as having no changes.
    return list && list->HasChanges();
}

} // namespace

TSearchLine::TSearchLine() = default;

TSearchLine::~TSearchLine() = default;

std::unique_ptr<TSearchLine> TSearchLine::create1(const QString& search_box, const QString& replace_box,
                                                  int searchType, int ranges, bool match_case, bool whole_word,
                                                  bool matchByte, int highlight, int replaceHighlightColor,
                                                  bool prompt, bool skipIfIdentical)
{
    // assignCreate1 runs after create<TSearchLine>() and overwrites every field it takes, so the
    // passed values win over any defaults set at creation.
    auto line = create<TSearchLine>();
    line->assignCreate1(search_box, replace_box, searchType, ranges, match_case, whole_word, matchByte, highlight,
                        replaceHighlightColor, prompt, skipIfIdentical);
    return line;
}

std::unique_ptr<TSearchLine> TSearchLine::create2(const QString& search_box, const QString& replace_box,
                                                  int searchType, int ranges, bool match_case, bool whole_word,
                                                  bool matchByte, int highlight, int replaceHighlightColor,
                                                  bool prompt, bool insideFieldCodes, bool firstOnly,
                                                  bool skipIfIdentical, const QString& aSearchOfficeDlgAttrSerialized,
                                                  const QString& aReplaceOfficeDlgAttrSerialized)
{
    auto line = create1(search_box, replace_box, searchType, ranges, match_case, whole_word, matchByte, highlight,
                        replaceHighlightColor, prompt, skipIfIdentical);
    line->SetInsideFieldCodes(insideFieldCodes);
    line->SetFirstOnly(firstOnly);
    line->SetSearchOfficeDlgAttrSerialized(aSearchOfficeDlgAttrSerialized);
    line->SetReplaceOfficeDlgAttrSerialized(aReplaceOfficeDlgAttrSerialized);
    return line;
}

std::unique_ptr<TSearchLine> TSearchLine::createFromXML(const XmlNode* ANode)
{
    auto line = create<TSearchLine>();
    const auto name = [&](int index) { return NameTableEntry(line->SettingsClass(), index); };
    const int lookInType = ReadLegacyInteger(ANode, name(14), 0);
    // The older file stores one look-in place as a number, which becomes a one-bit set used when
    // no ranges value is stored: 3 gives 8, and 33 wraps to 1 << 1, giving 2.
    const int singlePlace = static_cast<int>(1u << (static_cast<unsigned>(lookInType) % 32));
    line->SetSearch_Box(ReadLegacyText(ANode, name(36)));
    line->SetReplace_Box(ReadLegacyText(ANode, name(37)));
    line->SetRanges(ReadLegacyInteger(ANode, name(23), singlePlace));
    line->SetMatch_Case(ReadLegacyBool(ANode, name(8), false));
    line->SetWhole_Word(ReadLegacyBool(ANode, name(11), false));
    line->SetSearchType(ReadLegacyInteger(ANode, name(12), styNormal));
    line->SetPrompt(ReadLegacyBool(ANode, name(70), false));
    line->SetMatchByte(ReadLegacyBool(ANode, name(74), false));
    line->SetHighlight(ReadLegacyInteger(ANode, name(76), hlNone));
    // A missing entry falls back to the same two defaults the base constructor records: skipping
    // on, and DefaultReplaceHighlightColor.
    line->SetSkipIfIdentical(ReadLegacyBool(ANode, name(80), true));
    line->SetReplaceHighlightColor(ReadLegacyInteger(ANode, name(86), DefaultReplaceHighlightColor));
    line->SetInsideFieldCodes(ReadLegacyBool(ANode, name(18), false));
    line->SetFirstOnly(ReadLegacyBool(ANode, name(50), false));
    return line;
}

std::unique_ptr<TSearchLine> TSearchLine::copy() const
{
    // Formatting passes as JSON text, so an absent list stays absent in the copy. The overlap
    // roles and the full-line check are no arguments, so the copy keeps its own fresh values for
    // them.
    return create2(Search_Box(), Replace_Box(), SearchType(), Ranges(), Match_Case(), Whole_Word(), MatchByte(),
                   Highlight(), ReplaceHighlightColor(), Prompt(), InsideFieldCodes(), FirstOnly(),
                   SkipIfIdentical(), SearchOfficeDlgAttrSerialized(), ReplaceOfficeDlgAttrSerialized());
}

QString TSearchLine::userReplacement(const QString& fileName) const
{
    // While the line writes a marker, its Replace_Box holds the marker, so the user's text is
    // expanded from the kept replacement instead.
    return writesOverlapMarker() ? ExpandReplacementMacros(FOverlapReplacement, fileName)
                                 : replace_box_Substituted(fileName);
}

TSearchLine::TOfficeDialogArgumentsList* TSearchLine::SearchOfficeDlgAttr()
{
    // This getter creates an empty list on first call; reading through SearchOfficeDlgAttrOrNull
    // leaves an absent list absent.
    if (!fSearchOfficeDlgAttr)
        fSearchOfficeDlgAttr = std::make_unique<TOfficeDialogArgumentsList>();
    return fSearchOfficeDlgAttr.get();
}

TSearchLine::TOfficeDialogArgumentsList* TSearchLine::ReplaceOfficeDlgAttr()
{
    if (!fReplaceOfficeDlgAttr)
        fReplaceOfficeDlgAttr = std::make_unique<TOfficeDialogArgumentsList>();
    return fReplaceOfficeDlgAttr.get();
}

QString TSearchLine::SearchOfficeDlgAttrSerialized() const
{
    return serialized(fSearchOfficeDlgAttr);
}

QString TSearchLine::ReplaceOfficeDlgAttrSerialized() const
{
    return serialized(fReplaceOfficeDlgAttr);
}

void TSearchLine::SetSearchOfficeDlgAttrSerialized(const QString& AValue)
{
    deserialize(fSearchOfficeDlgAttr, AValue);
}

void TSearchLine::SetReplaceOfficeDlgAttrSerialized(const QString& AValue)
{
    deserialize(fReplaceOfficeDlgAttr, AValue);
}

bool TSearchLine::CheckEmpty() const
{
    // Only find formatting counts here; replace formatting alone does not make the line non-empty.
    return !hasChanges(fSearchOfficeDlgAttr);
}

bool TSearchLine::HasFormatChanges() const
{
    return hasChanges(fSearchOfficeDlgAttr) || hasChanges(fReplaceOfficeDlgAttr);
}

} // namespace scribane
