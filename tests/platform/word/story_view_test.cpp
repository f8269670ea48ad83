// The story text model: what each kind of WordprocessingML content
// contributes to the search view and to Range.Text.

#include "tests/platform/word/word_xml_fixture.h"

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

// Checks what the story text model puts in its search view and in Range.Text for each kind of
// WordprocessingML content. Each ViewCase row pairs a body fragment with its expected view,
// written through visible(), and becomes one instance of the parameterized test, named after the
// row. The remaining tests build a WordXml, or a StoryText over chosen nodes, and check several
// things: field codes shown and hidden, the raw Range.Text characters, elements recognised by
// namespace URI rather than by prefix, offsets mapped back to pieces and run properties, and
// footnotes joined as segments. Each test builds its own fixture, so no state passes from one test
// to the next.
struct ViewCase {
    const char* name;
    const char* body;
    const char* view; // through visible()
};

// Holds no state of its own, so each row of ViewCases is checked in isolation.
class StoryViewTable : public ::testing::TestWithParam<ViewCase> {};

TEST_P(StoryViewTable, FlattensToTheExpectedView)
{
    const ViewCase& c = GetParam();
    WordXml xml(c.body);
    // visible() turns control characters into symbols, for example ¶ for a paragraph mark, so the
    // expected views read as text. Streaming the row's name shows which row failed.
    EXPECT_EQ(visible(xml.view()), QString::fromUtf8(c.view)) << c.name;
}

// Field codes are hidden by default here, so the field row keeps only the results 3 and 9. In the
// table row each cell's last paragraph mark becomes ¤, inner paragraphs keep ¶, and ¦ ends the
// row: a¤ + b¶c¤ + ¦, then the empty paragraph's ¶. The first paragraph of the section row ends in
// § in place of ¶. The body's final w:sectPr adds nothing.
const ViewCase ViewCases[] = {
    {"paragraphs", "<w:p><w:r><w:t>One</w:t></w:r></w:p><w:p><w:r><w:t>Two</w:t></w:r></w:p>", "One¶Two¶"},
    {"word split by proofing marks and rsids",
     "<w:p w:rsidR=\"00A1\"><w:r w:rsidRPr=\"1\"><w:t>Hel</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
     "<w:bookmarkStart w:id=\"0\" w:name=\"b\"/><w:r><w:t>lo</w:t></w:r><w:bookmarkEnd w:id=\"0\"/>"
     "<w:proofErr w:type=\"spellEnd\"/></w:p>",
     "Hello¶"},
    {"transparent containers",
     "<w:p><w:hyperlink r:id=\"rId1\"><w:r><w:t>a</w:t></w:r></w:hyperlink><w:smartTag><w:r><w:t>b</w:t></w:r></w:smartTag>"
     "<w:customXml><w:r><w:t>c</w:t></w:r></w:customXml><w:sdt><w:sdtPr/><w:sdtContent><w:r><w:t>d</w:t></w:r></w:sdtContent></w:sdt>"
     "<w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>e</w:t></w:r></w:ins><w:moveTo w:id=\"2\"><w:r><w:t>f</w:t></w:r></w:moveTo>"
     "<w:commentRangeStart w:id=\"3\"/><w:permStart w:id=\"4\"/><w:r><w:t>g</w:t></w:r></w:p>",
     "abcdefg¶"},
    {"deleted text is outside the view",
     "<w:p><w:r><w:t>keep</w:t></w:r><w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>gone</w:delText></w:r></w:del>"
     "<w:moveFrom w:id=\"2\"><w:r><w:t>moved</w:t></w:r></w:moveFrom><w:r><w:t>!</w:t></w:r></w:p>",
     "keep!¶"},
    {"deleted paragraph mark",
     "<w:p><w:pPr><w:rPr><w:del w:id=\"1\" w:author=\"A\"/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p>"
     "<w:p><w:r><w:t>b</w:t></w:r></w:p>",
     "ab¶"},
    {"control elements",
     "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:br w:type=\"page\"/><w:br w:type=\"column\"/>"
     "<w:cr/><w:noBreakHyphen/><w:softHyphen/><w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/></w:r></w:p>",
     "a→b↵c[page][column]↵[nbhyphen][softhyphen]→¶"},
    {"pictures, notes and comments",
     "<w:p><w:r><w:drawing><wp:inline/></w:drawing></w:r><w:r><w:drawing><wp:anchor/></w:drawing></w:r>"
     "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:endnoteReference w:id=\"2\"/></w:r>"
     "<w:r><w:commentReference w:id=\"3\"/></w:r><w:r><w:object/></w:r></w:p>",
     "◊†[endnote][comment]◊¶"},
    {"section break mark",
     "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p><w:sectPr/>",
     "a§b¶"},
    {"table cells and rows",
     "<w:tbl><w:tblPr/><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p>"
     "<w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl><w:p/>",
     "a¤b¶c¤¦¶"},
    {"field codes hidden: results only",
     "<w:p><w:r><w:t xml:space=\"preserve\">Page </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> PAGE </w:instrText></w:r>"
     "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
     "<w:fldSimple w:instr=\" NUMPAGES \"><w:r><w:t>9</w:t></w:r></w:fldSimple></w:p>",
     "Page 39¶"},
};

// NamedBy takes the row's name member, so each instance carries a readable test name.
INSTANTIATE_TEST_SUITE_P(Cases, StoryViewTable, ::testing::ValuesIn(ViewCases),
                         scribane::testing::NamedBy<&ViewCase::name>());

TEST(StoryView, ShownFieldCodesReplaceResults)
{
    // The last argument shows field codes. Each complex field becomes braces around its
    // instruction, a nested field nests inside its parent's braces, and w:fldSimple shows its
    // w:instr. No result appears.
    WordXml xml("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF </w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>2</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>result</w:t></w:r>"
                "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:fldSimple w:instr=\"DATE\"><w:r><w:t>today</w:t></w:r></w:fldSimple></w:p>",
                "w", TransitionalNamespace, true);
    // The nested PAGE field lies inside the outer REF field's code part, so its braces sit inside
    // the REF braces.
    EXPECT_EQ(visible(xml.view()), QStringLiteral("{ REF {PAGE}}{DATE}¶"));
    xml.story().setShowFieldCodes(false);
    // Once codes are hidden, the inner result 2 goes too, because it sits inside the outer field's
    // code part. Only the outer result and the simple field's result remain.
    EXPECT_EQ(visible(xml.view()), QStringLiteral("resulttoday¶"));
}

TEST(StoryView, RangeTextShowsWordsCharacters)
{
    WordXml xml("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                "<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:endnoteReference w:id=\"1\"/></w:r></w:p><w:p/>");
    // Trace: a, then \r\a ends the cell and \r\a ends the row. The endnote reference gives \x02.
    // The paragraph holding w:sectPr ends in \x0c in place of \r, and the empty last paragraph
    // gives \r.
    EXPECT_EQ(xml.story().text(0, xml.story().length()), QStringLiteral("a\r\a\r\a\x02\x0c\r"));
}

TEST(StoryView, PrefixesComeFromThePart)
{
    const char* body = "<ns0:p><ns0:r><ns0:t>strict</ns0:t></ns0:r></ns0:p>";
    // Text is found because ns0 is bound to the Strict namespace URI in the part, whatever the
    // prefix is called.
    WordXml strict(body, "ns0", StrictNamespace);
    EXPECT_EQ(visible(strict.view()), QStringLiteral("strict¶"));
}

TEST(StoryView, OtherNamespacesWithTheSamePrefixAreNotText)
{
    // "w" bound to something else: nothing is WordprocessingML.
    WordXml xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>", "w", "urn:example:other");
    // With w bound to another URI, no element counts as a paragraph, run or text, so not even a
    // paragraph mark is produced.
    EXPECT_EQ(xml.story().length(), 0);
}

TEST(StoryView, PiecesMapBackToTheirNodes)
{
    WordXml xml("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Hel</w:t></w:r><w:r><w:t>lo</w:t></w:r></w:p>");
    // Offsets are Hel at 0–2, lo at 3–4 and the paragraph mark at 5. Offset 4 therefore falls in
    // the second text piece, which starts at 3.
    const Piece* piece = xml.story().pieceAt(4);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->kind, PieceKind::Text);
    EXPECT_EQ(piece->start, 3);
    EXPECT_STREQ(piece->node.child_value(), "lo");
    // Offset 1 lies in the first run, whose w:rPr holds w:b. Offset 3 lies in the second run,
    // which has no w:rPr, so it gives an empty handle.
    EXPECT_TRUE(xml.story().runPropertiesAt(1).child("w:b"));
    EXPECT_FALSE(xml.story().runPropertiesAt(3));
    EXPECT_EQ(xml.story().pieceAt(5)->kind, PieceKind::ParagraphMark);
}

TEST(StoryView, SegmentsFollowEachOther)
{
    pugi::xml_document doc;
    // Each w:footnote child becomes one segment of the story, in document order.
    doc.load_string("<w:footnotes xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                    "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> one</w:t></w:r></w:p></w:footnote>"
                    "<w:footnote w:id=\"2\"><w:p><w:r><w:t>two</w:t></w:r></w:p></w:footnote></w:footnotes>",
                    pugi::parse_default | pugi::parse_ws_pcdata);
    std::vector<pugi::xml_node> notes;
    for (pugi::xml_node n : doc.document_element().children())
        notes.push_back(n);
    StoryText story(notes, XmlNames::fromDocument(doc));
    // w:footnoteRef shows as †. The two segments join one after the other, each ending with its
    // own paragraph mark.
    EXPECT_EQ(visible(story.view()), QStringLiteral("† one¶two¶"));
    EXPECT_TRUE(story.paragraphs()[0].lastOfSegment);
    // Each footnote holds one paragraph, so paragraph 0 closes segment 0 and paragraph 1 belongs
    // to segment 1.
    EXPECT_EQ(story.paragraphs()[1].segment, 1);
}

} // namespace
