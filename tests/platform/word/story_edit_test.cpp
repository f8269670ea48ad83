// Editing a story: the XML a replacement leaves, live ranges, and the spans
// an edit refuses.

#include "tests/platform/word/word_xml_fixture.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

QString para(const char* text) { return QString::fromUtf8(text); }

TEST(StoryEdit, ReplacementAcrossProofingMarksKeepsTheFirstRunsProperties)
{
    WordXml xml("<w:p><w:r w:rsidR=\"1\"><w:rPr><w:b/></w:rPr><w:t>Say Hel</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                "<w:r w:rsidR=\"2\"><w:rPr><w:i/></w:rPr><w:t>lo there</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>");
    ASSERT_TRUE(xml.story().replace(4, 9, QStringLiteral("Bye")));
    EXPECT_EQ(visible(xml.view()), para("Say Bye there¶"));
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:r w:rsidR=\"1\"><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Say </w:t></w:r>"
              "<w:r><w:rPr><w:b/></w:rPr><w:t>Bye</w:t></w:r>"
              "<w:r w:rsidR=\"2\"><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\"> there</w:t></w:r></w:p>");
    EXPECT_TRUE(xml.story().modified());
}

TEST(StoryEdit, ReplacingWithTheSameTextTouchesNothing)
{
    WordXml xml("<w:p><w:r><w:t>Hel</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:r><w:t>lo</w:t></w:r></w:p>");
    std::string before = xml.documentXml();
    ASSERT_TRUE(xml.story().replace(0, 5, QStringLiteral("Hello")));
    EXPECT_EQ(xml.documentXml(), before);
    EXPECT_FALSE(xml.story().modified());
}

TEST(StoryEdit, DeletingAMarkJoinsIntoTheNextParagraph)
{
    WordXml xml("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
                "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>two</w:t></w:r></w:p><w:p/>");
    ASSERT_TRUE(xml.story().replace(3, 4, QString()));
    EXPECT_EQ(visible(xml.view()), para("onetwo¶¶"));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>one</w:t></w:r><w:r><w:t>two</w:t></w:r></w:p><w:p/>");
}

TEST(StoryEdit, InsertedMarkSplitsTheParagraphAndTheFirstHalfLosesTheSectionBreak)
{
    WordXml xml("<w:p><w:pPr><w:jc w:val=\"center\"/><w:sectPr/></w:pPr><w:hyperlink r:id=\"rId4\"><w:r><w:t>abcd</w:t></w:r></w:hyperlink></w:p><w:p/>");
    ASSERT_TRUE(xml.story().replace(2, 2, QString(QChar(13))));
    EXPECT_EQ(visible(xml.view()), para("ab¶cd§¶"));
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:hyperlink r:id=\"rId4\"><w:r><w:t>ab</w:t></w:r></w:hyperlink></w:p>"
              "<w:p><w:pPr><w:jc w:val=\"center\"/><w:sectPr/></w:pPr><w:hyperlink r:id=\"rId4\"><w:r><w:t>cd</w:t></w:r></w:hyperlink></w:p><w:p/>");
}

TEST(StoryEdit, ControlCharactersBecomeElements)
{
    WordXml xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    ASSERT_TRUE(xml.story().replace(0, 1, QStringLiteral("a\tb\x0b" "c\x0c\x1e")));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/><w:noBreakHyphen/></w:r></w:p>");
}

TEST(StoryEdit, MarkersMoveToTheEditPointAndEmptiedLinksGo)
{
    WordXml xml("<w:p><w:r><w:t>ab</w:t></w:r><w:hyperlink r:id=\"rId1\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
                "<w:bookmarkStart w:id=\"0\" w:name=\"x\"/><w:r><w:t>b</w:t></w:r><w:bookmarkEnd w:id=\"0\"/><w:r><w:t>c</w:t></w:r></w:p>");
    ASSERT_TRUE(xml.story().replace(1, 7, QStringLiteral("Z")));
    EXPECT_EQ(visible(xml.view()), para("aZc¶"));
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"0\" w:name=\"x\"/><w:r><w:t>Z</w:t></w:r>"
              "<w:bookmarkEnd w:id=\"0\"/><w:r><w:t>c</w:t></w:r></w:p>");
}

TEST(StoryEdit, NewTextStaysInTheContainerWhereTheHitStarts)
{
    WordXml xml("<w:p><w:r><w:t>a</w:t></w:r><w:hyperlink r:id=\"rId1\"><w:r><w:t>link</w:t></w:r></w:hyperlink>"
                "<w:r><w:t>b</w:t></w:r></w:p>");
    ASSERT_TRUE(xml.story().replace(1, 6, QStringLiteral("Z")));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>a</w:t></w:r><w:hyperlink r:id=\"rId1\"><w:r><w:t>Z</w:t></w:r></w:hyperlink></w:p>");
}

TEST(StoryEdit, DeletedObjectsAreReported)
{
    WordXml xml("<w:p><w:r><w:t>a</w:t></w:r><w:commentRangeStart w:id=\"7\"/><w:r><w:t>b</w:t></w:r><w:commentRangeEnd w:id=\"7\"/>"
                "<w:r><w:commentReference w:id=\"7\"/></w:r><w:r><w:footnoteReference w:id=\"3\"/></w:r></w:p>");
    ASSERT_TRUE(xml.story().replace(1, 4, QString()));
    EXPECT_EQ(visible(xml.view()), para("a¶"));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>a</w:t></w:r></w:p>");
    RemovedObjects removed = xml.story().takeRemovedObjects();
    EXPECT_EQ(removed.commentIds, std::vector<QString>{QStringLiteral("7")});
    EXPECT_EQ(removed.footnoteIds, std::vector<QString>{QStringLiteral("3")});
}

TEST(StoryEdit, AWholeFieldGoesWithItsResult)
{
    WordXml xml("<w:p><w:r><w:t>see </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                "<w:r><w:t> now</w:t></w:r></w:p>");
    ASSERT_EQ(visible(xml.view()), para("see 3 now¶"));
    ASSERT_TRUE(xml.story().replace(3, 6, QStringLiteral("-")));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>see</w:t></w:r><w:r><w:t>-</w:t></w:r><w:r><w:t>now</w:t></w:r></w:p>");
}

TEST(StoryEdit, ResultTextAloneIsReplacedInsideTheField)
{
    WordXml xml("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
    ASSERT_TRUE(xml.story().replace(0, 1, QStringLiteral("4")));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                             "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>4</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
}

TEST(StoryEdit, FieldCodesAreRewrittenWhenShown)
{
    WordXml xml("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> HYPER</w:instrText></w:r>"
                "<w:r><w:instrText>LINK \"a\" </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>x</w:t></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:fldSimple w:instr=\" DATE \"><w:r><w:t>d</w:t></w:r></w:fldSimple></w:p>",
                "w", TransitionalNamespace, true);
    ASSERT_EQ(visible(xml.view()), para("{ HYPERLINK \"a\" }{ DATE }¶"));
    ASSERT_TRUE(xml.story().replace(13, 14, QStringLiteral("b")));
    ASSERT_TRUE(xml.story().replace(19, 23, QStringLiteral("TIME")));
    EXPECT_EQ(visible(xml.view()), para("{ HYPERLINK \"b\" }{ TIME }¶"));
    EXPECT_NE(xml.bodyXml().find("<w:instrText>b</w:instrText>"), std::string::npos);
    EXPECT_NE(xml.bodyXml().find("w:instr=\" TIME \""), std::string::npos);
}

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
    ASSERT_EQ(visible(xml.view()), para("ab{PAGE}c¤¦x¶y¶"));
    std::string before = xml.documentXml();
    const RejectCase& c = GetParam();
    EXPECT_FALSE(xml.story().replace(c.start, c.end, QStringLiteral("Q"))) << c.name;
    EXPECT_EQ(xml.documentXml(), before) << c.name;
}

const RejectCase RejectCases[] = {
    {"part of the field markers", 1, 4},
    {"the cell end", 8, 10},
    {"the row end", 10, 11},
    {"the last mark of the story", 14, 15},
    {"across the cell into the body", 9, 12},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoryEditRejects, ::testing::ValuesIn(RejectCases));

TEST(StoryEdit, LiveRangesFollowTheEdit)
{
    WordXml xml("<w:p><w:r><w:t>0123456789</w:t></w:r></w:p>");
    auto before = xml.story().track(0, 2);
    auto around = xml.story().track(1, 9);
    auto inside = xml.story().track(4, 5);
    auto after = xml.story().track(7, 9);
    ASSERT_TRUE(xml.story().replace(3, 6, QStringLiteral("ABCDE")));
    EXPECT_EQ(before->start, 0);
    EXPECT_EQ(before->end, 2);
    EXPECT_EQ(around->start, 1);
    EXPECT_EQ(around->end, 11);
    EXPECT_EQ(inside->start, 3);
    EXPECT_EQ(inside->end, 8);
    EXPECT_EQ(after->start, 9);
    EXPECT_EQ(after->end, 11);
}

TEST(StoryEdit, RangeTextPutKeepsTheLastMarkAndReadsLineFeedsAsMarks)
{
    WordXml xml("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>old</w:t></w:r></w:p><w:p><w:r><w:t>text</w:t></w:r></w:p>");
    ASSERT_TRUE(xml.story().setText(0, xml.story().length(), QStringLiteral("new\nlines")));
    EXPECT_EQ(visible(xml.view()), para("new¶lines¶"));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>new</w:t></w:r></w:p>"
                             "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>lines</w:t></w:r></w:p>");
}

TEST(StoryEdit, MarksInsideAContentControlBecomeLineBreaks)
{
    WordXml xml("<w:p><w:sdt><w:sdtPr/><w:sdtContent><w:r><w:t>ab</w:t></w:r></w:sdtContent></w:sdt></w:p>");
    ASSERT_TRUE(xml.story().replace(1, 1, QString(QChar(13))));
    EXPECT_EQ(visible(xml.view()), para("a↵b¶"));
}

TEST(StoryEdit, EmptyRunsAreNotLeftBehind)
{
    WordXml xml("<w:p><w:r><w:t>abc</w:t></w:r><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>def</w:t></w:r></w:ins></w:p>");
    ASSERT_TRUE(xml.story().replace(2, 6, QString()));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>ab</w:t></w:r></w:p>");
}

} // namespace
