// Editing a story: the XML a replacement leaves, live ranges, and the spans
// an edit refuses.

#include "tests/platform/word/word_xml_fixture.h"

#include <QTimeZone>

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

// Decodes the UTF-8 source literal so expected views holding marks such as ¶, ↵ and § compare as
// QString values.
QString para(const char* text) { return QString::fromUtf8(text); }

TEST(StoryEdit, ReplacementAcrossProofingMarksKeepsTheFirstRunsProperties)
{
    // The two runs read as "Say Hello there", and the word "Hello" straddles a spelling-error
    // marker pair and a change from bold to italic.
    WordXml xml("<w:p><w:r w:rsidR=\"1\"><w:rPr><w:b/></w:rPr><w:t>Say Hel</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                "<w:r w:rsidR=\"2\"><w:rPr><w:i/></w:rPr><w:t>lo there</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>");
    // Ranges are end-exclusive: "Say " fills 0..3, so 4..9 is exactly "Hello", split as "Hel" in
    // the bold run and "lo" in the italic run.
    ASSERT_TRUE(xml.story().replace(4, 9, QStringLiteral("Bye")));
    EXPECT_EQ(visible(xml.view()), para("Say Bye there¶"));
    // The new run copies the bold rPr of the run where the hit starts but not its w:rsidR, both
    // proofErr markers go, and each cut piece that now has an edge blank gains
    // xml:space="preserve".
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:r w:rsidR=\"1\"><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Say </w:t></w:r>"
              "<w:r><w:rPr><w:b/></w:rPr><w:t>Bye</w:t></w:r>"
              "<w:r w:rsidR=\"2\"><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\"> there</w:t></w:r></w:p>");
    EXPECT_TRUE(xml.story().modified());
}

TEST(StoryEdit, ReplacingWithTheSameTextTouchesNothing)
{
    // The text reads "Hello" across a proofErr marker, so a naive rewrite would merge the runs and
    // drop the marker.
    WordXml xml("<w:p><w:r><w:t>Hel</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:r><w:t>lo</w:t></w:r></w:p>");
    std::string before = xml.documentXml();
    ASSERT_TRUE(xml.story().replace(0, 5, QStringLiteral("Hello")));
    // Equal text must leave the serialized document byte-identical, with runs and marker untouched
    // and the story not flagged as modified.
    EXPECT_EQ(xml.documentXml(), before);
    EXPECT_FALSE(xml.story().modified());
}

TEST(StoryEdit, DeletingAMarkJoinsIntoTheNextParagraph)
{
    WordXml xml("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
                "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>two</w:t></w:r></w:p><w:p/>");
    // In the view "one¶two¶¶", position 3 is the first paragraph's mark, so deleting 3..4 joins
    // "one" into the next paragraph.
    ASSERT_TRUE(xml.story().replace(3, 4, QString()));
    EXPECT_EQ(visible(xml.view()), para("onetwo¶¶"));
    // The joined paragraph keeps the second paragraph's pPr (right), not the first's (center): the
    // surviving mark decides the properties.
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>one</w:t></w:r><w:r><w:t>two</w:t></w:r></w:p><w:p/>");
}

TEST(StoryEdit, InsertedMarkSplitsTheParagraphAndTheFirstHalfLosesTheSectionBreak)
{
    // The view shows this paragraph's mark as § because its pPr holds a sectPr, and the text sits
    // inside a hyperlink.
    WordXml xml("<w:p><w:pPr><w:jc w:val=\"center\"/><w:sectPr/></w:pPr><w:hyperlink r:id=\"rId4\"><w:r><w:t>abcd</w:t></w:r></w:hyperlink></w:p><w:p/>");
    // QChar(13) inserted at 2, between "ab" and "cd", is a paragraph mark and splits the
    // paragraph.
    ASSERT_TRUE(xml.story().replace(2, 2, QString(QChar(13))));
    EXPECT_EQ(visible(xml.view()), para("ab¶cd§¶"));
    // Both halves copy the jc and the enclosing hyperlink with the same r:id, but only the second
    // half keeps the sectPr, so the section break still ends where it did.
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:hyperlink r:id=\"rId4\"><w:r><w:t>ab</w:t></w:r></w:hyperlink></w:p>"
              "<w:p><w:pPr><w:jc w:val=\"center\"/><w:sectPr/></w:pPr><w:hyperlink r:id=\"rId4\"><w:r><w:t>cd</w:t></w:r></w:hyperlink></w:p><w:p/>");
}

TEST(StoryEdit, ControlCharactersBecomeElements)
{
    WordXml xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    // Tab, \x0b, \x0c and \x1e map in order to w:tab, w:br, a page-type w:br and w:noBreakHyphen,
    // each splitting the w:t text around it inside one run.
    ASSERT_TRUE(xml.story().replace(0, 1, QStringLiteral("a\tb\x0b" "c\x0c\x1e")));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/><w:noBreakHyphen/></w:r></w:p>");
}

TEST(StoryEdit, MarkersMoveToTheEditPointAndEmptiedLinksGo)
{
    WordXml xml("<w:p><w:r><w:t>ab</w:t></w:r><w:hyperlink r:id=\"rId1\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
                "<w:bookmarkStart w:id=\"0\" w:name=\"x\"/><w:r><w:t>b</w:t></w:r><w:bookmarkEnd w:id=\"0\"/><w:r><w:t>c</w:t></w:r></w:p>");
    // In "ablinkbc¶" the hit 1..7 is "blinkb": it empties the whole hyperlink and covers the
    // bookmarked "b".
    ASSERT_TRUE(xml.story().replace(1, 7, QStringLiteral("Z")));
    EXPECT_EQ(visible(xml.view()), para("aZc¶"));
    // The emptied hyperlink is removed, while the bookmark start and end survive and close around
    // the new text.
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"x\"/><w:r><w:t>Z</w:t></w:r>"
              "<w:bookmarkEnd w:id=\"0\"/><w:r><w:t>c</w:t></w:r></w:p>");
}

TEST(StoryEdit, NewTextStaysInTheContainerWhereTheHitStarts)
{
    WordXml xml("<w:p><w:r><w:t>a</w:t></w:r><w:hyperlink r:id=\"rId1\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
                "<w:r><w:t>b</w:t></w:r></w:p>");
    // In "alinkb¶" the hit 1..6 starts inside the hyperlink at "l", so "Z" lands in the hyperlink
    // and the trailing run "b" is dropped.
    ASSERT_TRUE(xml.story().replace(1, 6, QStringLiteral("Z")));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>a</w:t></w:r><w:hyperlink r:id=\"rId1\"><w:r><w:t>Z</w:t></w:r></w:hyperlink></w:p>");
}

TEST(StoryEdit, DeletedObjectsAreReported)
{
    WordXml xml("<w:p><w:r><w:t>a</w:t></w:r><w:commentRangeStart w:id=\"7\"/><w:r><w:t>b</w:t></w:r><w:commentRangeEnd w:id=\"7\"/>"
                "<w:r><w:commentReference w:id=\"7\"/></w:r><w:r><w:footnoteReference w:id=\"3\"/></w:r></w:p>");
    // The comment reference and the footnote reference each count as one position, so 1..4 covers
    // "b" and both references.
    ASSERT_TRUE(xml.story().replace(1, 4, QString()));
    EXPECT_EQ(visible(xml.view()), para("a¶"));
    // Unlike bookmarks, the comment range markers are removed along with the reference.
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>a</w:t></w:r></w:p>");
    // The removed ids are collected so that the caller can delete the matching comment and
    // footnote bodies.
    RemovedObjects removed = xml.story().takeRemovedObjects();
    EXPECT_EQ(removed.commentIds, std::vector<QString>{QStringLiteral("7")});
    EXPECT_EQ(removed.footnoteIds, std::vector<QString>{QStringLiteral("3")});
}

TEST(StoryEdit, AWholeFieldGoesWithItsResult)
{
    WordXml xml("<w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                "<w:r><w:t xml:space=\"preserve\"> now</w:t></w:r></w:p>");
    // Only the field's result "3" is visible; the begin, instruction, separate and end runs take
    // no positions.
    ASSERT_EQ(visible(xml.view()), para("see 3 now¶"));
    // Positions 3..6 are " 3 ", which covers the whole result plus text on both sides, so the
    // entire field goes with it.
    ASSERT_TRUE(xml.story().replace(3, 6, QStringLiteral("-")));
    // The blanks are cut from both neighbouring runs, while their xml:space attribute stays as it
    // was.
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t xml:space=\"preserve\">see</w:t></w:r><w:r><w:t>-</w:t></w:r>"
                             "<w:r><w:t xml:space=\"preserve\">now</w:t></w:r></w:p>");
}

TEST(StoryEdit, ResultTextAloneIsReplacedInsideTheField)
{
    WordXml xml("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    // Here the hit is exactly the result "3" and reaches nothing outside the field, so only the
    // result run's text changes and the field structure stays.
    ASSERT_TRUE(xml.story().replace(0, 1, QStringLiteral("4")));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                             "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>4</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
}

TEST(StoryEdit, FieldCodesAreRewrittenWhenShown)
{
    // The trailing true argument makes the view show field codes in braces instead of results, as
    // the assertion below confirms.
    WordXml xml("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> HYPER</w:instrText></w:r>"
                "<w:r><w:instrText>LINK \"a\" </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>x</w:t></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:fldSimple w:instr=\" DATE \"><w:r><w:t>d</w:t></w:r></w:fldSimple></w:p>",
                "w", TransitionalNamespace, true);
    ASSERT_EQ(visible(xml.view()), para("{ HYPERLINK \"a\" }{ DATE }¶"));
    // Position 13 is the a inside the quotes of "{ HYPERLINK "a" }". The length is unchanged, so
    // the next call's offsets still hold.
    ASSERT_TRUE(xml.story().replace(13, 14, QStringLiteral("b")));
    // Positions 19..23 are "DATE" in the simple field, whose code lives in the w:instr attribute
    // rather than in instrText runs.
    ASSERT_TRUE(xml.story().replace(19, 23, QStringLiteral("TIME")));
    EXPECT_EQ(visible(xml.view()), para("{ HYPERLINK \"b\" }{ TIME }¶"));
    // The edited piece of the instruction, which was split over two instrText runs, ends up as its
    // own instrText element.
    EXPECT_NE(xml.bodyXml().find("<w:instrText>b</w:instrText>"), std::string::npos);
    EXPECT_NE(xml.bodyXml().find("w:instr=\" TIME \""), std::string::npos);
}

// A refused span, with start and end end-exclusive in the view asserted below.
struct RejectCase {
    const char* name;
    int start;
    int end;
};

class StoryEditRejects : public ::testing::TestWithParam<RejectCase> {};

TEST_P(StoryEditRejects, RefusesAndChangesNothing)
{
    // "ab{PAGE}c¶" in a cell, then "x¶", "y¶" as the last mark.
    WordXml xml("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>ab</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                "<w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                "<w:p><w:r><w:t>x</w:t></w:r></w:p><w:p><w:r><w:t>y</w:t></w:r></w:p>",
                "w", TransitionalNamespace, true);
    // In the positions of this view, the field spans 2..7, c is 8, the cell end ¤ is 9, the row
    // end ¦ is 10, x is 11 and the last ¶ is 14.
    ASSERT_EQ(visible(xml.view()), para("ab{PAGE}c¤¦x¶y¶"));
    std::string before = xml.documentXml();
    const RejectCase& c = GetParam();
    // Every case tries to put "Q" over the span. The call must return false and leave the
    // serialized document byte-identical.
    EXPECT_FALSE(xml.story().replace(c.start, c.end, QStringLiteral("Q"))) << c.name;
    EXPECT_EQ(xml.documentXml(), before) << c.name;
}

// For example, 1..4 covers b, { and P and so cuts into the field, while 9..12 runs from the cell
// end into the body's x.
const RejectCase RejectCases[] = {
    {"part of the field markers", 1, 4},
    {"the cell end", 8, 10},
    {"the row end", 10, 11},
    {"the last mark of the story", 14, 15},
    {"across the cell into the body", 9, 12},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoryEditRejects, ::testing::ValuesIn(RejectCases),
                         scribane::testing::NamedBy<&RejectCase::name>());

TEST(StoryEdit, LiveRangesFollowTheEdit)
{
    WordXml xml("<w:p><w:r><w:t>0123456789</w:t></w:r></w:p>");
    // The tracked ranges are read back through the returned handles after the edit, so they must
    // be updated in place.
    auto before = xml.story().track(0, 2);
    auto around = xml.story().track(1, 9);
    auto inside = xml.story().track(4, 5);
    auto after = xml.story().track(7, 9);
    // Replacing "345" with "ABCDE" grows the text by 2.
    ASSERT_TRUE(xml.story().replace(3, 6, QStringLiteral("ABCDE")));
    // A range that ends before the hit is left alone.
    EXPECT_EQ(before->start, 0);
    EXPECT_EQ(before->end, 2);
    EXPECT_EQ(around->start, 1);
    // A range enclosing the hit keeps its start, and its end moves by the growth: 9+2 = 11.
    EXPECT_EQ(around->end, 11);
    // A range strictly inside the hit becomes the whole replacement, 3..8.
    EXPECT_EQ(inside->start, 3);
    EXPECT_EQ(inside->end, 8);
    // A range after the hit shifts by 2: 7..9 becomes 9..11.
    EXPECT_EQ(after->start, 9);
    EXPECT_EQ(after->end, 11);
}

TEST(StoryEdit, RangeTextPutKeepsTheLastMarkAndReadsLineFeedsAsMarks)
{
    WordXml xml("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>old</w:t></w:r></w:p><w:p><w:r><w:t>text</w:t></w:r></w:p>");
    // The span 0..length covers the final mark of "old¶text¶". setText accepts this even though
    // replace refuses the last mark, and it treats \n as a paragraph mark.
    ASSERT_TRUE(xml.story().setText(0, xml.story().length(), QStringLiteral("new\nlines")));
    EXPECT_EQ(visible(xml.view()), para("new¶lines¶"));
    // Both new paragraphs take the italic run properties of the first run, and the old second
    // paragraph's plain run is gone.
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"
                             "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>lines</w:t></w:r></w:p>");
}

TEST(StoryEdit, MarksInsideAContentControlBecomeLineBreaks)
{
    WordXml xml("<w:p><w:sdt><w:sdtPr/><w:sdtContent><w:r><w:t>ab</w:t></w:r></w:sdtContent></w:sdt></w:p>");
    // A mark inserted inside a block-level content control cannot split the paragraph, so it
    // becomes a line break, shown as ↵.
    ASSERT_TRUE(xml.story().replace(1, 1, QString(QChar(13))));
    EXPECT_EQ(visible(xml.view()), para("a↵b¶"));
}

TEST(StoryEdit, EmptyRunsAreNotLeftBehind)
{
    WordXml xml("<w:p><w:r><w:t>abc</w:t></w:r><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>def</w:t></w:r></w:ins></w:p>");
    // In "abcdef¶", the span 2..6 deletes "c" and the whole tracked insertion "def". The emptied
    // w:ins goes with its run instead of staying as an empty wrapper.
    ASSERT_TRUE(xml.story().replace(2, 6, QString()));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>ab</w:t></w:r></w:p>");
}

} // namespace

namespace {

// Builds tracking settings for one author with a fixed time. The expected XML shows that seconds
// are dropped, so 10:11:42 is written as 10:11:00Z.
RevisionSettings tracking(const char* author)
{
    RevisionSettings settings;
    settings.track = true;
    settings.author = QString::fromUtf8(author);
    settings.date = QDateTime(QDate(2026, 3, 4), QTime(10, 11, 42), Qt::UTC);
    return settings;
}

TEST(StoryEditTracked, TheHitIsDeletedAndTheNewTextInserted)
{
    WordXml xml("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>say hello now</w:t></w:r><w:bookmarkStart w:id=\"5\" w:name=\"b\"/></w:p>");
    xml.story().setRevisions(tracking("Ann"));
    // With tracking on, "hello" (4..9) is kept as deleted text and "bye" is added as an insertion.
    // The view shows only the result.
    ASSERT_TRUE(xml.story().replace(4, 9, QStringLiteral("bye")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("say bye now¶"));
    // The new revision ids 6 and 7 follow the bookmark's existing id 5, and both revision runs
    // copy the bold rPr.
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">say </w:t></w:r>"
              "<w:del w:id=\"6\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\"><w:r><w:rPr><w:b/></w:rPr><w:delText>hello</w:delText></w:r></w:del>"
              "<w:ins w:id=\"7\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\"><w:r><w:rPr><w:b/></w:rPr><w:t>bye</w:t></w:r></w:ins>"
              "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> now</w:t></w:r><w:bookmarkStart w:id=\"5\" w:name=\"b\"/></w:p>");
}

TEST(StoryEditTracked, MarksAreFlaggedNotMerged)
{
    WordXml xml("<w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p><w:p/>");
    xml.story().setRevisions(tracking("Ann"));
    // Deleting the mark at 1 under tracking keeps both paragraphs. The mark only gets a w:del flag
    // in its paragraph's rPr, and the view already reads the text as joined.
    ASSERT_TRUE(xml.story().replace(1, 2, QString()));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("ab¶¶"));
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:pPr><w:rPr><w:del w:id=\"0\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\"/></w:rPr></w:pPr>"
              "<w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p><w:p/>");
}

TEST(StoryEditTracked, OwnInsertionsGoOthersGetANestedDeletion)
{
    WordXml xml("<w:p><w:ins w:id=\"1\" w:author=\"Ann\"><w:r><w:t>mine</w:t></w:r></w:ins>"
                "<w:ins w:id=\"2\" w:author=\"Bob\"><w:r><w:t>his</w:t></w:r></w:ins></w:p>");
    xml.story().setRevisions(tracking("Ann"));
    // In "minehis¶", 0..7 covers Ann's own insertion and Bob's insertion.
    ASSERT_TRUE(xml.story().replace(0, 7, QString()));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("¶"));
    // Ann's own insertion is removed outright, while Bob's is kept with a deletion by Ann nested
    // inside it and the text moved to delText. The new id 3 follows the existing ids 1 and 2.
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:ins w:id=\"2\" w:author=\"Bob\"><w:del w:id=\"3\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\">"
              "<w:r><w:delText>his</w:delText></w:r></w:del></w:ins></w:p>");
}

TEST(StoryEditTracked, AnInsertedMarkIsFlagged)
{
    WordXml xml("<w:p><w:r><w:t>ab</w:t></w:r></w:p>");
    xml.story().setRevisions(tracking("Ann"));
    // The \r in the inserted text splits the paragraph, and under tracking the new mark is flagged
    // as inserted in its pPr.
    ASSERT_TRUE(xml.story().replace(1, 1, QStringLiteral("X\rY")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("aX¶Yb¶"));
    std::string body = xml.bodyXml();
    EXPECT_NE(body.find("<w:pPr><w:rPr><w:ins w:id="), std::string::npos) << body;
    EXPECT_NE(body.find("<w:t>Y</w:t>"), std::string::npos) << body;
}

} // namespace

namespace {

TEST(StoryEditCells, MarksInsideACellKeepItsEnd)
{
    WordXml xml("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>"
                "<w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p><w:r><w:t>z</w:t></w:r></w:p>");
    // In the view, a is 0, b is 2, c is 4, the cell end ¤ is 5, the row end ¦ is 6 and z is 7.
    ASSERT_EQ(visible(xml.view()), QStringLiteral("a¶b¶c¤¦z¶"));
    // Deleting the mark at 1 joins "a" and "b" inside the cell.
    ASSERT_TRUE(xml.story().replace(1, 2, QString()));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("ab¶c¤¦z¶"));
    // Position 4 is now the cell end, so the text goes just before it, and the new mark becomes a
    // new paragraph in the cell.
    ASSERT_TRUE(xml.story().replace(4, 4, QStringLiteral("x\ry")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("ab¶cx¶y¤¦z¶"));
    // Positions 6..8 are "y" and the cell end, and spans containing a cell end are refused.
    EXPECT_FALSE(xml.story().replace(6, 8, QString()));
    // Position 9 is z, outside the table after the row end at 8.
    ASSERT_TRUE(xml.story().replace(9, 10, QStringLiteral("Z")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("ab¶cx¶y¤¦Z¶"));
}

TEST(StoryEditFields, AFieldAcrossParagraphsFallsBackToAFullReading)
{
    WordXml xml("<w:p><w:r><w:t>a</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>X</w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>r1</w:t></w:r></w:p>"
                "<w:p><w:r><w:t>r2</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>b</w:t></w:r></w:p><w:p/>");
    // The field begins in the first paragraph and ends in the second, and its result "r1¶r2" spans
    // the mark at 3.
    ASSERT_EQ(visible(xml.view()), QStringLiteral("ar1¶r2b¶¶"));
    // An edit that touches only text outside the field is still allowed.
    ASSERT_TRUE(xml.story().replace(0, 1, QStringLiteral("A")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("Ar1¶r2b¶¶"));
    // The span 0..2 takes "A" and only the first character of the field's result, so it is
    // refused.
    EXPECT_FALSE(xml.story().replace(0, 2, QString()));
    // The span 1..6 is the whole result "r1¶r2", so the field and the mark inside it go, and the
    // two paragraphs join.
    ASSERT_TRUE(xml.story().replace(1, 6, QStringLiteral("-")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("A-b¶¶"));
}

} // namespace

namespace {

TEST(StoryEdit, FloatingShapesInDeletedTextStay)
{
    WordXml xml("<w:p><w:r><w:t>ab</w:t><w:drawing><wp:anchor/></w:drawing><w:t>cd</w:t></w:r>"
                "<w:r><w:drawing><wp:inline/></w:drawing></w:r><w:r><w:t>e</w:t></w:r></w:p>");
    // The anchored drawing takes no position in the view, while the inline drawing shows as ◊ at
    // 4.
    ASSERT_EQ(visible(xml.view()), QStringLiteral("abcd◊e¶"));
    // The span 1..5 is "bcd◊". The inline drawing is deleted, but the floating one inside the hit
    // is kept.
    ASSERT_TRUE(xml.story().replace(1, 5, QStringLiteral("X")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("aXe¶"));
    // The kept anchor gets its own run at the edit point before the new text.
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:drawing><wp:anchor/></w:drawing></w:r>"
                             "<w:r><w:t>X</w:t></w:r><w:r><w:t>e</w:t></w:r></w:p>");
}

} // namespace

namespace {

TEST(StoryEditTracked, FormattingChangesKeepTheOldProperties)
{
    WordXml xml("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>word</w:t></w:r></w:p>");
    RevisionSettings settings;
    settings.track = true;
    settings.author = QStringLiteral("Ann");
    settings.date = QDateTime(QDate(2026, 3, 4), QTime(10, 11, 42), Qt::UTC);
    xml.story().setRevisions(settings);
    FormattingEdit bold;
    // The callback edits the rPr of each run in the span. Here it puts w:b first, ahead of the
    // existing w:i.
    bold.character = [&](pugi::xml_node rPr) { rPr.insert_child_before("w:b", rPr.first_child()); };
    ASSERT_TRUE(xml.story().reformat(0, 4, bold));
    // Under tracking, the old properties are kept as a copy in w:rPrChange appended to the new
    // rPr.
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:rPr><w:b/><w:i/><w:rPrChange w:id=\"0\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\">"
                             "<w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>word</w:t></w:r></w:p>");
}

} // namespace

namespace {

TEST(StoryEdit, AlternateContentInARunIsOneObject)
{
    // The choice and its fallback are two renderings of one object.
    WordXml xml("<w:p><w:r><w:t>ab</w:t><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                "<mc:Choice Requires=\"wps\"><w:drawing><wp:inline/></w:drawing></mc:Choice>"
                "<mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent><w:t>cd</w:t></w:r></w:p>");
    // The whole AlternateContent element counts as a single ◊ at position 2.
    ASSERT_EQ(visible(xml.view()), QStringLiteral("ab◊cd¶"));
    ASSERT_TRUE(xml.story().replace(2, 3, QStringLiteral("X")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("abXcd¶"));
    // Replacing it drops both the choice and the fallback, and the run is split into three runs
    // around the new text.
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:t>X</w:t></w:r><w:r><w:t>cd</w:t></w:r></w:p>");
}

} // namespace

namespace {

TEST(StoryEdit, AMarkInASimpleFieldsResultIsALineBreak)
{
    WordXml xml("<w:p><w:fldSimple w:instr=\" AUTHOR \"><w:r><w:t>Ann Lee</w:t></w:r></w:fldSimple></w:p>");
    // Position 3 is the blank in "Ann Lee". A mark inside a simple field's result cannot start a
    // paragraph, so it becomes a w:br in its own run within the field.
    ASSERT_TRUE(xml.story().replace(3, 4, QString(QChar(13))));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("Ann↵Lee¶"));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:fldSimple w:instr=\" AUTHOR \"><w:r><w:t>Ann</w:t></w:r><w:r><w:br/></w:r>"
                             "<w:r><w:t>Lee</w:t></w:r></w:fldSimple></w:p>");
}

} // namespace

namespace {

TEST(StoryEditTracked, ReplacingInsideAnInsertionDoesNotNestRevisions)
{
    WordXml xml("<w:p><w:ins w:id=\"1\" w:author=\"Bob\"><w:r><w:t>his text</w:t></w:r></w:ins></w:p>");
    RevisionSettings settings;
    settings.track = true;
    settings.author = QStringLiteral("Ann");
    settings.date = QDateTime(QDate(2026, 3, 4), QTime(10, 11, 42), Qt::UTC);
    xml.story().setRevisions(settings);
    // Ann replaces "his" inside Bob's insertion.
    ASSERT_TRUE(xml.story().replace(0, 3, QStringLiteral("her")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("her text¶"));
    // Ann's deletion is nested in Bob's insertion (id 2). Her own insertion (id 4) sits beside
    // Bob's, not inside it. Bob's remaining " text" gets a new wrapper (id 3) that copies only the
    // original's author.
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:ins w:id=\"1\" w:author=\"Bob\"><w:del w:id=\"2\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\">"
              "<w:r><w:delText>his</w:delText></w:r></w:del></w:ins>"
              "<w:ins w:id=\"4\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\"><w:r><w:t>her</w:t></w:r></w:ins>"
              "<w:ins w:id=\"3\" w:author=\"Bob\"><w:r><w:t xml:space=\"preserve\"> text</w:t></w:r></w:ins></w:p>");
}

namespace copies {

// Turns a braced list of items into the vector that replace takes.
std::vector<InsertedItem> items(std::initializer_list<InsertedItem> list) { return list; }

} // namespace copies

TEST(StoryEditCopies, AGroupMovesWithItsNoteReference)
{
    // "(^2)([.,;:])" -> "\2\1": the note reference goes after the full stop.
    WordXml xml("<w:p><w:r><w:t>word</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"Ref\"/></w:rPr><w:footnoteReference w:id=\"3\"/></w:r>"
                "<w:r><w:t xml:space=\"preserve\">. Next</w:t></w:r></w:p>");
    // The footnote reference reads as † and takes the single position 4, and "." is at 5.
    ASSERT_EQ(visible(xml.view()), para("word†. Next¶"));
    // copyOf ranges use positions from before the edit. Here "." (5..6) is reinserted first and
    // the reference (4..5) second, which swaps them.
    ASSERT_TRUE(xml.story().replace(4, 6, copies::items({InsertedItem::copyOf(5, 6), InsertedItem::copyOf(4, 5)})));
    EXPECT_EQ(visible(xml.view()), para("word.† Next¶"));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>word</w:t></w:r><w:r><w:t xml:space=\"preserve\">.</w:t></w:r>"
                             "<w:r><w:rPr><w:rStyle w:val=\"Ref\"/></w:rPr><w:footnoteReference w:id=\"3\"/></w:r>"
                             "<w:r><w:t xml:space=\"preserve\"> Next</w:t></w:r></w:p>");
    // The reference was deleted and then copied back, so its footnote is not reported as removed.
    RemovedObjects removed = xml.story().takeRemovedObjects();
    EXPECT_TRUE(removed.footnoteIds.empty());
}

TEST(StoryEditCopies, TheHitKeepsItsObjectsAndNoPrivateMarkerReachesTheXml)
{
    WordXml xml("<w:p><w:r><w:t>see</w:t></w:r><w:r><w:endnoteReference w:id=\"4\"/></w:r>"
                "<w:r><w:drawing><wp:inline/></w:drawing></w:r><w:r><w:commentReference w:id=\"2\"/></w:r></w:p>"
                "<w:p><w:pPr><w:jc w:val=\"center\"/><w:sectPr/></w:pPr><w:r><w:t>end</w:t></w:r></w:p><w:p/>");
    // The endnote reference, the inline drawing and the comment reference each take one position
    // (3, 4 and 5). The mark is at 6 and § is at 10.
    ASSERT_EQ(visible(xml.view()), para("see[endnote]◊[comment]¶end§¶"));
    // "^&!" over "see…end§", with a private marker in the literal text too.
    ASSERT_TRUE(xml.story().replace(0, 11, copies::items({InsertedItem::copyOf(0, 11),
                                                          InsertedItem::literal(QStringLiteral("!\xFDD0"))})));
    // The marker character in the literal does not appear in the view: only "!" is added.
    EXPECT_EQ(visible(xml.view()), para("see[endnote]◊[comment]¶end§!¶"));
    const std::string body = xml.bodyXml();
    EXPECT_NE(body.find("<w:endnoteReference w:id=\"4\"/>"), std::string::npos);
    EXPECT_NE(body.find("<w:drawing><wp:inline/></w:drawing>"), std::string::npos);
    EXPECT_NE(body.find("<w:commentReference w:id=\"2\"/>"), std::string::npos);
    // The copied section-break mark brings back its pPr with the sectPr.
    EXPECT_NE(body.find("<w:pPr><w:jc w:val=\"center\"/><w:sectPr/></w:pPr><w:r><w:t>end</w:t></w:r>"), std::string::npos);
    EXPECT_EQ(body.find("\xEF\xB7"), std::string::npos) << body; // U+FDD0..U+FDD3 in UTF-8
    RemovedObjects removed = xml.story().takeRemovedObjects();
    // The references were copied back, so neither the endnote nor the comment is reported as
    // removed.
    EXPECT_TRUE(removed.endnoteIds.empty());
    EXPECT_TRUE(removed.commentIds.empty());
}

TEST(StoryEditCopies, WholeFieldsAreCopiedAndPartOfAFieldIsText)
{
    // Only the result "12" of this field is visible.
    const char* field = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
                        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>12</w:t></w:r>"
                        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    {
        // "(p )(12)" -> "\2\1" with the field wholly in the second group.
        WordXml xml(std::string("<w:p><w:r><w:t xml:space=\"preserve\">p </w:t></w:r>") + field + "<w:r><w:t>!</w:t></w:r></w:p>");
        ASSERT_EQ(visible(xml.view()), para("p 12!¶"));
        // In "p 12!¶", the group 2..5 holds the whole field plus "!", so the field structure is
        // copied with it.
        ASSERT_TRUE(xml.story().replace(0, 5, copies::items({InsertedItem::copyOf(2, 5), InsertedItem::copyOf(0, 2)})));
        EXPECT_EQ(visible(xml.view()), para("12!p ¶"));
        EXPECT_EQ(xml.bodyXml(), std::string("<w:p>") + field
                                     + "<w:r><w:t>!</w:t></w:r><w:r><w:t xml:space=\"preserve\">p </w:t></w:r></w:p>");
    }
    {
        // A group ending inside the field's result copies that text alone.
        WordXml xml(std::string("<w:p><w:r><w:t>ab</w:t></w:r>") + field + "<w:r><w:t>c</w:t></w:r></w:p>");
        ASSERT_EQ(visible(xml.view()), para("ab12c¶"));
        // The group 1..3 is "b1", which ends inside the result "12", so only the text "1" is
        // copied as a plain run and the field itself is dropped.
        ASSERT_TRUE(xml.story().replace(0, 5, copies::items({InsertedItem::copyOf(1, 3)})));
        EXPECT_EQ(visible(xml.view()), para("b1¶"));
        EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>b</w:t></w:r><w:r><w:t>1</w:t></w:r></w:p>");
    }
}

TEST(StoryEditCopies, PlainTextInTheFirstRunsFormattingStaysOneRunAndOtherFormattingIsKept)
{
    {
        WordXml xml("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>cat</w:t></w:r></w:p>");
        // The literal "s" takes the formatting of the run it follows, so it merges into the same
        // bold run, giving "cats".
        ASSERT_TRUE(xml.story().replace(0, 3, copies::items({InsertedItem::copyOf(0, 3), InsertedItem::literal(QStringLiteral("s"))})));
        EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>cats</w:t></w:r></w:p>");
    }
    {
        // "(bold)(italic)" -> "\2\1": each group keeps its own properties.
        WordXml xml("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>ab</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>cd</w:t></w:r></w:p>");
        // In the swapped order "cd" then "ab", each copied group keeps its own run properties.
        ASSERT_TRUE(xml.story().replace(0, 4, copies::items({InsertedItem::copyOf(2, 4), InsertedItem::copyOf(0, 2)})));
        EXPECT_EQ(visible(xml.view()), para("cdab¶"));
        EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>cd</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>ab</w:t></w:r></w:p>");
    }
}

TEST(StoryEditCopies, ACopiedMarkBringsItsParagraphsProperties)
{
    WordXml xml("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
                "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>two</w:t></w:r></w:p><w:p/>");
    // "(one^13)(two)" -> "\2\1"
    ASSERT_TRUE(xml.story().replace(0, 7, copies::items({InsertedItem::copyOf(4, 7), InsertedItem::copyOf(0, 4)})));
    EXPECT_EQ(visible(xml.view()), para("twoone¶¶¶"));
    // The copied mark brings the first paragraph's center jc. The original second mark at 7 lies
    // outside the hit, so it stays right-aligned and is now empty.
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>two</w:t></w:r><w:r><w:t>one</w:t></w:r></w:p>"
                             "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr></w:p><w:p/>");
}

TEST(StoryEditCopies, HiddenFieldsAndControlsMoveOnceWithTheirGroup)
{
    {
        // A field showing nothing between two groups goes with one of them.
        WordXml xml("<w:p><w:r><w:t>a</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                    "<w:r><w:instrText>LISTNUM</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>b</w:t></w:r></w:p>");
        // The LISTNUM field shows nothing and sits between "a" at 0 and "b" at 1. It is copied
        // once, going with the group that holds "b", and is not duplicated.
        ASSERT_TRUE(xml.story().replace(0, 2, copies::items({InsertedItem::copyOf(1, 2), InsertedItem::copyOf(0, 1)})));
        EXPECT_EQ(visible(xml.view()), para("ba¶"));
        EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>LISTNUM</w:instrText></w:r>"
                                 "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>b</w:t></w:r><w:r><w:t>a</w:t></w:r></w:p>");
    }
    {
        // A content control a group holds whole moves with it; one whose
        // text alone a group holds stays, emptied.
        WordXml xml("<w:p><w:r><w:t>x</w:t></w:r><w:r><w:t>a</w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>"
                    "<w:r><w:t>b</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>c</w:t></w:r></w:p>");
        // In "xabc¶", the group 1..4 holds the whole content control plus text on both sides of
        // it, so the control moves with the group.
        ASSERT_TRUE(xml.story().replace(0, 4, copies::items({InsertedItem::copyOf(1, 4), InsertedItem::copyOf(0, 1)})));
        EXPECT_EQ(visible(xml.view()), para("abcx¶"));
        EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>a</w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent>"
                                 "<w:r><w:t>b</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>c</w:t></w:r><w:r><w:t>x</w:t></w:r></w:p>");
        WordXml part("<w:p><w:r><w:t>a</w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent><w:r><w:t>b</w:t></w:r>"
                     "</w:sdtContent></w:sdt></w:p>");
        // In "ab¶", the group 1..2 is only the control's text "b". That text is copied as a plain
        // run, and the control stays in place with empty content.
        ASSERT_TRUE(part.story().replace(0, 2, copies::items({InsertedItem::copyOf(1, 2), InsertedItem::copyOf(0, 1)})));
        EXPECT_EQ(visible(part.view()), para("ba¶"));
        EXPECT_EQ(part.bodyXml(), "<w:p><w:r><w:t>b</w:t></w:r><w:r><w:t>a</w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr>"
                                  "<w:sdtContent/></w:sdt></w:p>");
    }
}

TEST(StoryEdit, AHitHoldingAParagraphsStartTakesTheFieldThatOpensIt)
{
    WordXml xml("<w:p><w:r><w:t>x</w:t></w:r></w:p><w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                "<w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>4</w:t></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>y</w:t></w:r></w:p><w:p/>");
    // The second paragraph begins with a field whose result "4" is at 2, right after the mark at
    // 1.
    ASSERT_EQ(visible(xml.view()), para("x¶4y¶¶"));
    // The hit 0..4 holds that paragraph's start, so the field goes as a whole and the mark at 4
    // survives.
    ASSERT_TRUE(xml.story().replace(0, 4, QStringLiteral("-")));
    EXPECT_EQ(visible(xml.view()), para("-¶¶"));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>-</w:t></w:r></w:p><w:p/>");
}

TEST(StoryEditCopies, TrackedCopiesGoIntoTheInsertion)
{
    WordXml xml("<w:p><w:r><w:t>x</w:t></w:r><w:r><w:footnoteReference w:id=\"3\"/></w:r><w:r><w:t>.</w:t></w:r></w:p>");
    xml.story().setRevisions(tracking("Ann"));
    // In "x†.¶", the reference at 1 and "." at 2 are swapped under tracking.
    ASSERT_TRUE(xml.story().replace(1, 3, copies::items({InsertedItem::copyOf(2, 3), InsertedItem::copyOf(1, 2)})));
    EXPECT_EQ(visible(xml.view()), para("x.†¶"));
    const std::string body = xml.bodyXml();
    EXPECT_NE(body.find("<w:del "), std::string::npos);
    // The copies are wrapped in the new insertion, the originals are marked deleted, and the
    // footnote is not reported as removed.
    EXPECT_NE(body.find("<w:r><w:t>.</w:t></w:r><w:r><w:footnoteReference w:id=\"3\"/></w:r></w:ins>"), std::string::npos) << body;
    EXPECT_TRUE(xml.story().takeRemovedObjects().footnoteIds.empty());
}

TEST(StoryEditContainers, PropertiesStayWhenAHitReachesIntoAContainer)
{
    {
        WordXml xml("<w:p><w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r><w:sdt><w:sdtPr><w:alias w:val=\"Name\"/><w:tag w:val=\"name\"/>"
                    "<w:id w:val=\"7\"/></w:sdtPr><w:sdtContent><w:r><w:t>Ann Lee</w:t></w:r></w:sdtContent></w:sdt></w:p>");
        // In "Dear Ann Lee¶", the span 0..9 is "Dear Ann ". The new text goes into the run where
        // the hit starts, and the control keeps its sdtPr with "Lee" left as its content.
        ASSERT_TRUE(xml.story().replace(0, 9, QStringLiteral("Hi ")));
        EXPECT_EQ(visible(xml.view()), para("Hi Lee¶"));
        EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t xml:space=\"preserve\">Hi </w:t></w:r><w:sdt><w:sdtPr><w:alias w:val=\"Name\"/>"
                                 "<w:tag w:val=\"name\"/><w:id w:val=\"7\"/></w:sdtPr><w:sdtContent><w:r><w:t>Lee</w:t></w:r>"
                                 "</w:sdtContent></w:sdt></w:p>");
    }
    {
        WordXml xml("<w:p><w:r><w:t xml:space=\"preserve\">in </w:t></w:r><w:smartTag w:uri=\"u\" w:element=\"City\"><w:smartTagPr>"
                    "<w:attr w:name=\"n\" w:val=\"v\"/></w:smartTagPr><w:r><w:t>Old York</w:t></w:r></w:smartTag></w:p>");
        // In "in Old York", 0..6 is "in Old". The smartTag keeps its properties, the " York" run
        // gains xml:space="preserve" and the "at New" run drops it.
        ASSERT_TRUE(xml.story().replace(0, 6, QStringLiteral("at New")));
        EXPECT_EQ(visible(xml.view()), para("at New York¶"));
        EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>at New</w:t></w:r><w:smartTag w:uri=\"u\" w:element=\"City\"><w:smartTagPr>"
                                 "<w:attr w:name=\"n\" w:val=\"v\"/></w:smartTagPr><w:r><w:t xml:space=\"preserve\"> York</w:t></w:r>"
                                 "</w:smartTag></w:p>");
    }
}

TEST(StoryEditContainers, AContentControlWhollyInTheHitStaysEmptied)
{
    WordXml xml("<w:p><w:r><w:t>a</w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent><w:r><w:t>b</w:t></w:r>"
                "<w:bookmarkStart w:id=\"1\" w:name=\"m\"/><w:r><w:t>c</w:t></w:r></w:sdtContent></w:sdt><w:r><w:t>d</w:t></w:r></w:p>");
    // In "abcd¶", the hit 0..4 takes everything. The bookmark inside the control moves to the edit
    // point, and the control stays with empty content.
    ASSERT_TRUE(xml.story().replace(0, 4, QStringLiteral("X")));
    EXPECT_EQ(visible(xml.view()), para("X¶"));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"m\"/><w:r><w:t>X</w:t></w:r>"
                             "<w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent/></w:sdt></w:p>");
}

TEST(StoryEditBlanks, HiddenEdgeBlanksStayHiddenOnBothSidesOfASplit)
{
    // Without xml:space="preserve" a reader shows " a b " as "a b".
    struct Case {
        // start and end are positions in the view "[a b]¶", and xml is the expected content
        // between the two bracket runs.
        int start, end;
        const char* replacement;
        const char* view;
        const char* xml;
    } cases[] = {
        {2, 3, "-", "[a-b]¶", "<w:r><w:t>a</w:t></w:r><w:r><w:t>-</w:t></w:r><w:r><w:t>b</w:t></w:r>"},
        {2, 3, "", "[ab]¶", "<w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r>"},
        {3, 4, "", "[a ]¶", "<w:r><w:t xml:space=\"preserve\">a </w:t></w:r>"},
        {1, 2, "", "[ b]¶", "<w:r><w:t xml:space=\"preserve\"> b</w:t></w:r>"},
        {2, 2, "x", "[ax b]¶", "<w:r><w:t>a</w:t></w:r><w:r><w:t>x</w:t></w:r><w:r><w:t xml:space=\"preserve\"> b</w:t></w:r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        // The middle run's outer blanks are shown as hidden, so the view is "[a b]" with "a" at 1,
        // the blank at 2 and "b" at 3.
        WordXml xml("<w:p><w:r><w:t>[</w:t></w:r><w:r><w:t> a b </w:t></w:r><w:r><w:t>]</w:t></w:r></w:p>");
        ASSERT_EQ(visible(xml.view()), para("[a b]¶"));
        // A blank that was hidden must stay hidden: it is dropped rather than kept under
        // xml:space="preserve". Only the visible middle blank is preserved, as in "a " or " b".
        ASSERT_TRUE(xml.story().replace(c.start, c.end, QString::fromUtf8(c.replacement)));
        EXPECT_EQ(visible(xml.view()), para(c.view));
        EXPECT_EQ(xml.bodyXml(), std::string("<w:p><w:r><w:t>[</w:t></w:r>") + c.xml + "<w:r><w:t>]</w:t></w:r></w:p>");
    }
}

// The stretches a replacement may span (between table cells, rows and the
// ends of the story) are worked out once and kept up to date by edits that
// add or remove paragraphs: after each edit every position reads the same
// stretch as in the same XML read afresh.
TEST(StoryEdit, EditsThatAddParagraphsKeepTheStretchesOfAFreshRead)
{
    const std::string cell = "<w:tc><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc>";
    WordXml xml("<w:p><w:r><w:t>before</w:t></w:r></w:p><w:tbl><w:tr>" + cell + cell + "</w:tr></w:tbl>"
                "<w:p><w:r><w:t>after</w:t></w:r></w:p><w:p><w:r><w:t>end</w:t></w:r></w:p>");
    StoryText& story = xml.story();
    const auto expectFreshStretches = [&](const char* step) {
        SCOPED_TRACE(step);
        // Builds a second story from the current body XML, so its extents come from a fresh read
        // rather than from incremental updates.
        const StoryText fresh(std::vector<pugi::xml_node>{xml.body()}, XmlNames::fromDocument(xml.document()));
        ASSERT_EQ(visible(fresh.view()), visible(story.view()));
        // The check runs at every position, asking for the span up to the story's end, and
        // compares all three extent fields.
        for (int pos = 0; pos < story.length(); ++pos) {
            const StoryText::Extent edited = story.replaceableExtent(pos, story.length());
            const StoryText::Extent read = fresh.replaceableExtent(pos, fresh.length());
            EXPECT_EQ(edited.end, read.end) << pos;
            EXPECT_EQ(edited.next, read.next) << pos;
            EXPECT_EQ(edited.barrier, read.barrier) << pos;
        }
    };
    expectFreshStretches("as read");
    // Paragraphs added before the table, inside a cell and after it, then
    // some joined again.
    ASSERT_TRUE(story.replace(2, 3, QStringLiteral("x\ry\rz")));
    expectFreshStretches("before the table");
    const int inCell = static_cast<int>(story.view().indexOf(QStringLiteral("cell")));
    // This finds the first cell's text and replaces its "e" with "1\r2", adding a paragraph inside
    // that cell.
    ASSERT_TRUE(story.replace(inCell + 1, inCell + 2, QStringLiteral("1\r2")));
    expectFreshStretches("in a cell");
    const int after = static_cast<int>(story.view().indexOf(QStringLiteral("after")));
    // Replacing the "a" of "after" adds three paragraphs after the table.
    ASSERT_TRUE(story.replace(after, after + 1, QStringLiteral("A\rB\rC\r")));
    expectFreshStretches("after the table");
    const int joined = static_cast<int>(story.view().indexOf(QStringLiteral("B")));
    // The span "B¶C" is replaced by "b", which removes one of the marks just added.
    ASSERT_TRUE(story.replace(joined, joined + 3, QStringLiteral("b")));
    expectFreshStretches("paragraphs joined");
}

} // namespace
