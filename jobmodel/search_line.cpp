#include "jobmodel/search_line.h"

#include "officedialogs/office_dialog_arguments_serializer.h"
#include "persistence/object_creation.h"

namespace scribane {

namespace {

using officedialogs::TOfficeDialogArgumentsListSerializer;

QString serialized(const std::unique_ptr<officedialogs::TOfficeDialogArgumentsList>& list)
{
    return list ? TOfficeDialogArgumentsListSerializer::ToString(*list) : QString();
}

void deserialize(std::unique_ptr<officedialogs::TOfficeDialogArgumentsList>& list, const QString& text)
{
    list.reset();
    if (!text.trimmed().isEmpty())
        list = TOfficeDialogArgumentsListSerializer::FromString(text);
}

bool hasChanges(const std::unique_ptr<officedialogs::TOfficeDialogArgumentsList>& list)
{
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

std::unique_ptr<TSearchLine> TSearchLine::copy() const
{
    return create2(Search_Box(), Replace_Box(), SearchType(), Ranges(), Match_Case(), Whole_Word(), MatchByte(),
                   Highlight(), ReplaceHighlightColor(), Prompt(), InsideFieldCodes(), FirstOnly(),
                   SkipIfIdentical(), SearchOfficeDlgAttrSerialized(), ReplaceOfficeDlgAttrSerialized());
}

TSearchLine::TOfficeDialogArgumentsList* TSearchLine::SearchOfficeDlgAttr()
{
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
    return !hasChanges(fSearchOfficeDlgAttr);
}

bool TSearchLine::HasFormatChanges() const
{
    return hasChanges(fSearchOfficeDlgAttr) || hasChanges(fReplaceOfficeDlgAttr);
}

} // namespace scribane
