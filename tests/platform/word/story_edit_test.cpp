// Editing a story: the XML a replacement leaves, live ranges, and the spans
// an edit refuses.

#include "tests/platform/word/word_xml_fixture.h"

#include <QTimeZone>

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

namespace {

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
    ASSERT_TRUE(xml.story().replace(4, 9, QStringLiteral("bye")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("say bye now¶"));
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
    ASSERT_TRUE(xml.story().replace(0, 7, QString()));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("¶"));
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:ins w:id=\"2\" w:author=\"Bob\"><w:del w:id=\"3\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\">"
              "<w:r><w:delText>his</w:delText></w:r></w:del></w:ins></w:p>");
}

TEST(StoryEditTracked, AnInsertedMarkIsFlagged)
{
    WordXml xml("<w:p><w:r><w:t>ab</w:t></w:r></w:p>");
    xml.story().setRevisions(tracking("Ann"));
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
    ASSERT_EQ(visible(xml.view()), QStringLiteral("a¶b¶c¤¦z¶"));
    ASSERT_TRUE(xml.story().replace(1, 2, QString()));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("ab¶c¤¦z¶"));
    ASSERT_TRUE(xml.story().replace(4, 4, QStringLiteral("x\ry")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("ab¶cx¶y¤¦z¶"));
    EXPECT_FALSE(xml.story().replace(6, 8, QString()));
    ASSERT_TRUE(xml.story().replace(9, 10, QStringLiteral("Z")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("ab¶cx¶y¤¦Z¶"));
}

TEST(StoryEditFields, AFieldAcrossParagraphsFallsBackToAFullReading)
{
    WordXml xml("<w:p><w:r><w:t>a</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>X</w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>r1</w:t></w:r></w:p>"
                "<w:p><w:r><w:t>r2</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>b</w:t></w:r></w:p><w:p/>");
    ASSERT_EQ(visible(xml.view()), QStringLiteral("ar1¶r2b¶¶"));
    ASSERT_TRUE(xml.story().replace(0, 1, QStringLiteral("A")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("Ar1¶r2b¶¶"));
    EXPECT_FALSE(xml.story().replace(0, 2, QString()));
    ASSERT_TRUE(xml.story().replace(1, 6, QStringLiteral("-")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("A-b¶¶"));
}

} // namespace

namespace {

TEST(StoryEdit, FloatingShapesInDeletedTextStay)
{
    WordXml xml("<w:p><w:r><w:t>ab</w:t><w:drawing><wp:anchor/></w:drawing><w:t>cd</w:t></w:r>"
                "<w:r><w:drawing><wp:inline/></w:drawing></w:r><w:r><w:t>e</w:t></w:r></w:p>");
    ASSERT_EQ(visible(xml.view()), QStringLiteral("abcd◊e¶"));
    ASSERT_TRUE(xml.story().replace(1, 5, QStringLiteral("X")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("aXe¶"));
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
    bold.character = [&](pugi::xml_node rPr) { rPr.insert_child_before("w:b", rPr.first_child()); };
    ASSERT_TRUE(xml.story().reformat(0, 4, bold));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:rPr><w:b/><w:i/><w:rPrChange w:id=\"0\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\">"
                             "<w:rPr><w:i/></w:rPr></w:rPrChange></w:rPr><w:t>word</w:t></w:r></w:p>");
}

} // namespace

namespace {

TEST(StoryEdit, AlternateContentInARunIsOneObject)
{
    WordXml xml("<w:p><w:r><w:t>ab</w:t><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                "<mc:Choice Requires=\"wps\"><w:drawing><wp:inline/></w:drawing></mc:Choice>"
                "<mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent><w:t>cd</w:t></w:r></w:p>");
    ASSERT_EQ(visible(xml.view()), QStringLiteral("ab◊cd¶"));
    ASSERT_TRUE(xml.story().replace(2, 3, QStringLiteral("X")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("abXcd¶"));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>ab</w:t></w:r><w:r><w:t>X</w:t></w:r><w:r><w:t>cd</w:t></w:r></w:p>");
}

} // namespace

namespace {

TEST(StoryEdit, AMarkInASimpleFieldsResultIsALineBreak)
{
    WordXml xml("<w:p><w:fldSimple w:instr=\" AUTHOR \"><w:r><w:t>Ann Lee</w:t></w:r></w:fldSimple></w:p>");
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
    ASSERT_TRUE(xml.story().replace(0, 3, QStringLiteral("her")));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("her text¶"));
    EXPECT_EQ(xml.bodyXml(),
              "<w:p><w:ins w:id=\"1\" w:author=\"Bob\"><w:del w:id=\"2\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\">"
              "<w:r><w:delText>his</w:delText></w:r></w:del></w:ins>"
              "<w:ins w:id=\"4\" w:author=\"Ann\" w:date=\"2026-03-04T10:11:00Z\"><w:r><w:t>her</w:t></w:r></w:ins>"
              "<w:ins w:id=\"3\" w:author=\"Bob\"><w:r><w:t xml:space=\"preserve\"> text</w:t></w:r></w:ins></w:p>");
}

} // namespace
