/*
 * A static table lists each code action with the gallery it belongs to and two masks, one for the
 * Find column and one for the Replace column. CodeMaskHolds turns a mask and the wildcards mode
 * into yes or no. CodeGalleryEntries walks the table and keeps, in table order, the action names
 * of one gallery whose mask for the chosen column holds. CodeGalleryFillOrder lists the galleries
 * in the order they are filled.
 */
#include "shell/main_window/code_galleries.h"

namespace scribane {

const QList<TCodeGalleryEntry>& CodeGalleryTable()
{
    using enum TCodeMask;
    // The function-local static is built once, on the first call, and every caller shares that one
    // list. Two galleries may hold entries with similar names, such as acnAnycharacter3 and
    // acnAnycharacter4.
    static const QList<TCodeGalleryEntry> table = {
        {galCommon, "acnParagraphmarkp3", normalOnly, always},
        {galCommon, "acnClipboardcontentsc1", never, always},
        {galCommon, "acnContentsofFindWhatbox2", never, always},
        {galCommon, "acnabcharactert3", always, always},
        {galCommon, "acnAnycharacter3", normalOnly, never},
        {galCommon, "acnWhitespacew2", normalOnly, never},
        {galCommon, "acnCaretcharacter3", always, always},
        {galCommon, "acnNonbreakingspaces3", always, always},
        {galBreaks, "acnManualpagebreakm3", always, always},
        {galBreaks, "acnManuallinkbreak3", always, always},
        {galBreaks, "acnColumnbreakn3", always, always},
        {galBreaks, "acnSectionbreakb1", normalOnly, never},
        {galChars, "acnAnycharacter4", normalOnly, never},
        {galChars, "acnAnydigit1", normalOnly, never},
        {galChars, "acnAnyletter1", normalOnly, never},
        {galChars, "acnASCIIcharnnn3", normalOnly, always},
        {galChars, "acnASCIIcharnnn1", normalOnly, always},
        {galChars, "acnAnysinglecharacter1", wildcardsOnly, never},
        {galChars, "acnAnystringofcharacters1", wildcardsOnly, never},
        {galChars, "acnOneofthespecifiedcharacters1", wildcardsOnly, never},
        {galNotes, "acnFootnotemarkf1", normalOnly, never},
        {galNotes, "acnEndnotemarke1", normalOnly, never},
        {galNotes, "acnFIeldd1", normalOnly, never},
        {galOther, "acnhebeginningofaword1", wildcardsOnly, never},
        {galOther, "acnheendofaword1", wildcardsOnly, never},
        {galOther, "acnmnuInlineComment", normalOnly, never},
        {galOther, "acnEmdash3", always, always},
        {galOther, "acnEndash3", always, always},
        {galOther, "acnNonbreakinghyphen2", always, always},
        {galOther, "acnOptionalhyphen3", always, always},
        {galComplex, "acnAnysinglecharacterinthisrange1", wildcardsOnly, never},
        {galComplex, "acnAnysinglecharacterexceptthecharactersintherangexz1", wildcardsOnly, never},
        {galComplex, "acnExactlynoccurrencesofthepreviouscharacterorexpressionn1", wildcardsOnly, never},
        {galComplex, "acnAtleastnoccurrencesofthepreviouscharacterorexpressionn1", wildcardsOnly, never},
        {galComplex, "acnFromntomoccurrencesofthepreviouscharacterorexpressionnm1", wildcardsOnly, never},
        {galComplex, "acnOneormoreoccurrencesofthepreviouscharacterorexpression1", wildcardsOnly, never},
    };
    return table;
}

const QList<int>& CodeGalleryFillOrder()
{
    // The order holds each gallery of the table once, and it follows the order in which they first
    // appear in the table.
    static const QList<int> order = {galCommon, galBreaks, galChars, galNotes, galOther, galComplex};
    return order;
}

bool CodeMaskHolds(TCodeMask mask, bool wildcards)
{
    // normalOnly holds only without wildcards, wildcardsOnly holds only with them, always holds in
    // both modes and never holds in neither.
    switch (mask) {
    case TCodeMask::normalOnly:
        return !wildcards;
    case TCodeMask::wildcardsOnly:
        return wildcards;
    case TCodeMask::always:
        return true;
    case TCodeMask::never:
        return false;
    }
    // This line is reached only for a value outside the four enumerators, and such a value is
    // never offered.
    return false;
}

// For example, galBreaks with wildcards on gives the page, line and column break names for either
// column. The section break is normalOnly in one column and never in the other, so it fails in
// both columns.
QStringList CodeGalleryEntries(int gallery, bool wildcards, bool replaceColumn)
{
    QStringList names;
    for (const TCodeGalleryEntry& entry : CodeGalleryTable())
        if (entry.gallery == gallery && CodeMaskHolds(replaceColumn ? entry.replace : entry.find, wildcards))
            names << QLatin1String(entry.action);
    return names;
}

} // namespace scribane
