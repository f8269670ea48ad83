// The Word-code galleries' table: what each gallery offers for the Find and
// the Replace column of a normal and of a "Use wildcards" line.
#include "shell/main_window/code_galleries.h"
#include "shell/main_window/word_codes.h"

#include <QSet>

#include <gtest/gtest.h>

namespace scribane {
namespace {

// One case per gallery, per line kind (wildcards or not) and per column, with the exact list of
// action names offered.
struct GalleryCase {
    const char* what;
    bool wildcards;
    bool replaceColumn;
    int gallery;
    QStringList entries;
};

class CodeGalleryCases : public ::testing::TestWithParam<GalleryCase> {};

// Compares the whole list, so the order of the entries matters as much as what they are.
TEST_P(CodeGalleryCases, OffersTheEntriesOfTheColumnAndLineInTableOrder)
{
    const GalleryCase& c = GetParam();
    EXPECT_EQ(CodeGalleryEntries(c.gallery, c.wildcards, c.replaceColumn), c.entries) << c.what;
}

// One list is shared by the Replace column of both line kinds, so the two are checked against the
// same entries.
const QStringList kReplaceCommon = {"acnParagraphmarkp3",  "acnClipboardcontentsc1", "acnContentsofFindWhatbox2",
                                    "acnabcharactert3",    "acnCaretcharacter3",     "acnNonbreakingspaces3"};
// The line-break list shared by both kinds of Replace cell.
const QStringList kReplaceBreaks = {"acnManualpagebreakm3", "acnManuallinkbreak3", "acnColumnbreakn3"};
// The character list shared by both kinds of Replace cell.
const QStringList kReplaceChars = {"acnASCIIcharnnn3", "acnASCIIcharnnn1"};
// The dash-and-hyphen list shared by both kinds of Replace cell.
const QStringList kReplaceOther = {"acnEmdash3", "acnEndash3", "acnNonbreakinghyphen2", "acnOptionalhyphen3"};

// An empty list means that gallery offers nothing for that cell. The notes gallery, for example,
// offers nothing to any Replace cell or to the Find cell of a wildcards line.
INSTANTIATE_TEST_SUITE_P(
    Galleries, CodeGalleryCases,
    ::testing::Values(
        // Replace cell of a "Use wildcards" line.
        GalleryCase{"wildcards replace common", true, true, galCommon, kReplaceCommon},
        GalleryCase{"wildcards replace breaks", true, true, galBreaks, kReplaceBreaks},
        GalleryCase{"wildcards replace chars", true, true, galChars, kReplaceChars},
        GalleryCase{"wildcards replace notes", true, true, galNotes, {}},
        GalleryCase{"wildcards replace complex", true, true, galComplex, {}},
        GalleryCase{"wildcards replace other", true, true, galOther, kReplaceOther},
        // The Replace column offers the same for a normal line.
        GalleryCase{"normal replace common", false, true, galCommon, kReplaceCommon},
        GalleryCase{"normal replace chars", false, true, galChars, kReplaceChars},
        GalleryCase{"normal replace notes", false, true, galNotes, {}},
        // Find cell of a normal line.
        GalleryCase{"normal find common", false, false, galCommon,
                    {"acnParagraphmarkp3", "acnabcharactert3", "acnAnycharacter3", "acnWhitespacew2",
                     "acnCaretcharacter3", "acnNonbreakingspaces3"}},
        GalleryCase{"normal find breaks", false, false, galBreaks,
                    {"acnManualpagebreakm3", "acnManuallinkbreak3", "acnColumnbreakn3", "acnSectionbreakb1"}},
        GalleryCase{"normal find chars", false, false, galChars,
                    {"acnAnycharacter4", "acnAnydigit1", "acnAnyletter1", "acnASCIIcharnnn3", "acnASCIIcharnnn1"}},
        GalleryCase{"normal find notes", false, false, galNotes,
                    {"acnFootnotemarkf1", "acnEndnotemarke1", "acnFIeldd1"}},
        GalleryCase{"normal find complex", false, false, galComplex, {}},
        GalleryCase{"normal find other", false, false, galOther,
                    {"acnmnuInlineComment", "acnEmdash3", "acnEndash3", "acnNonbreakinghyphen2",
                     "acnOptionalhyphen3"}},
        // Find cell of a "Use wildcards" line.
        GalleryCase{"wildcards find common", true, false, galCommon,
                    {"acnabcharactert3", "acnCaretcharacter3", "acnNonbreakingspaces3"}},
        GalleryCase{"wildcards find chars", true, false, galChars,
                    {"acnAnysinglecharacter1", "acnAnystringofcharacters1", "acnOneofthespecifiedcharacters1"}},
        GalleryCase{"wildcards find notes", true, false, galNotes, {}},
        GalleryCase{"wildcards find complex", true, false, galComplex,
                    {"acnAnysinglecharacterinthisrange1", "acnAnysinglecharacterexceptthecharactersintherangexz1",
                     "acnExactlynoccurrencesofthepreviouscharacterorexpressionn1",
                     "acnAtleastnoccurrencesofthepreviouscharacterorexpressionn1",
                     "acnFromntomoccurrencesofthepreviouscharacterorexpressionnm1",
                     "acnOneormoreoccurrencesofthepreviouscharacterorexpression1"}},
        GalleryCase{"wildcards find other", true, false, galOther,
                    {"acnhebeginningofaword1", "acnheendofaword1", "acnEmdash3", "acnEndash3",
                     "acnNonbreakinghyphen2", "acnOptionalhyphen3"}}));

// Every Word-code action must appear in exactly one gallery entry: no entry names an unknown
// action, none is listed twice, and none is left out.
TEST(CodeGalleries, EveryWordCodeActionIsOfferedByExactlyOneGallery)
{
    QSet<QString> actions;
    // Actions go into a set, so a name listed twice in WordCodeActions counts only once towards
    // the 36.
    for (const TWordCodeAction& action : WordCodeActions())
        actions.insert(QLatin1String(action.name));
    EXPECT_EQ(actions.size(), 36);
    QSet<QString> offered;
    for (const TCodeGalleryEntry& entry : CodeGalleryTable()) {
        const QString name = QLatin1String(entry.action);
        EXPECT_TRUE(actions.contains(name)) << entry.action;
        // A name seen before means two gallery entries offer the same action.
        EXPECT_FALSE(offered.contains(name)) << entry.action;
        offered.insert(name);
    }
    // The sets must be equal, so no action is left without a gallery.
    EXPECT_EQ(offered, actions);
    // The galleries are filled in this fixed order, which the test pins exactly.
    EXPECT_EQ(CodeGalleryFillOrder(), (QList<int>{96, 97, 98, 99, 102, 101}));
}

} // namespace
} // namespace scribane
