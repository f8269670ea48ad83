// A text box's two copies: after the DrawingML copy (the Choice) is edited,
// the VML copy (the Fallback) takes its content, without duplicating ids.

#include "docx_fixture.h"

#include "platform/word/story/story_revisions.h"
#include "platform/word/story/text_box_fallback.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

namespace scribane::word {
namespace {

using test::kWordNs;

class TextBoxFallback : public ::testing::Test {
protected:
    // `root` is the part's root element name ("w:document", "w:hdr").
    void load(const std::string& root, const std::string& content)
    {
        const std::string xml = "<" + root + " " + kWordNs + ">" + content + "</" + root + ">";
        ASSERT_TRUE(FDocument.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
        FNames = XmlNames::fromDocument(FDocument);
    }
    // The n-th w:txbxContent of the part in document order.
    pugi::xml_node box(int n)
    {
        return FDocument.select_nodes("//w:txbxContent")[static_cast<size_t>(n)].node();
    }
    std::string xmlOf(const pugi::xml_node& node)
    {
        std::ostringstream out;
        for (pugi::xml_node child : node.children())
            child.print(out, "", pugi::format_raw);
        return out.str();
    }
    bool copy(const pugi::xml_node& edited) { return copyTextBoxToFallback(FNames, edited, FIds); }

    pugi::xml_document FDocument;
    XmlNames FNames;
    RevisionIds FIds{[] { return 20LL; }};
};

std::string pair(const std::string& choiceBox, const std::string& fallbackBox, const char* required = "wps")
{
    return std::string("<mc:AlternateContent><mc:Choice Requires=\"") + required +
           "\"><w:drawing><wp:anchor><wps:wsp><wps:txbx><w:txbxContent>" + choiceBox +
           "</w:txbxContent></wps:txbx></wps:wsp></wp:anchor></w:drawing></mc:Choice>"
           "<mc:Fallback><w:pict><v:shape style=\"position:absolute\"><v:textbox><w:txbxContent>" + fallbackBox +
           "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent>";
}

TEST_F(TextBoxFallback, TheCopyLeavesOutMarkersAndParagraphIdsAndRenumbersRevisions)
{
    const std::string edited =
        "<w:p w14:paraId=\"11111111\" w14:textId=\"22222222\"><w:bookmarkStart w:id=\"3\" w:name=\"b\"/><w:permStart w:id=\"p1\"/>"
        "<w:commentRangeStart w:id=\"4\"/><w:r><w:t>new</w:t></w:r><w:commentRangeEnd w:id=\"4\"/>"
        "<w:r><w:commentReference w:id=\"4\"/></w:r><w:del w:id=\"5\" w:author=\"A\"><w:r><w:delText>old</w:delText></w:r></w:del>"
        "<w:ins w:id=\"6\" w:author=\"A\"><w:r><w:rPr><w:rPrChange w:id=\"7\" w:author=\"A\"><w:rPr/></w:rPrChange></w:rPr>"
        "<w:t>x</w:t></w:r></w:ins><w:bookmarkEnd w:id=\"3\"/><w:permEnd w:id=\"p1\"/></w:p>";
    load("w:document", "<w:body><w:p><w:r>" + pair(edited, "<w:p w14:paraId=\"33333333\"><w:r><w:t>stale</w:t></w:r></w:p>") +
                           "</w:r></w:p></w:body>");
    ASSERT_TRUE(copy(box(0)));
    EXPECT_EQ(xmlOf(box(0)), edited); // the edited copy stays as it is
    EXPECT_EQ(xmlOf(box(1)), "<w:p><w:r><w:t>new</w:t></w:r><w:del w:id=\"21\" w:author=\"A\"><w:r><w:delText>old</w:delText></w:r></w:del>"
                             "<w:ins w:id=\"22\" w:author=\"A\"><w:r><w:rPr><w:rPrChange w:id=\"23\" w:author=\"A\"><w:rPr/></w:rPrChange></w:rPr>"
                             "<w:t>x</w:t></w:r></w:ins></w:p>");
}

// The VML copy's bookmarks are its own and no edit of the text replaced
// them: one the edited copy holds too stays around the same text with the
// VML copy's id; one only the VML copy held (a second _GoBack) stays at the
// start of its paragraph; the edited copy's other bookmarks are not copied.
TEST_F(TextBoxFallback, TheCopyKeepsTheFallbacksOwnBookmarks)
{
    const std::string edited =
        "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:bookmarkStart w:id=\"7\" w:name=\"Box_2\"/><w:r><w:t>Crate</w:t></w:r>"
        "<w:bookmarkEnd w:id=\"7\"/><w:bookmarkStart w:id=\"8\" w:name=\"Other\"/><w:r><w:t> text</w:t></w:r>"
        "<w:bookmarkEnd w:id=\"8\"/></w:p><w:p><w:r><w:t>second</w:t></w:r></w:p>";
    const std::string stale =
        "<w:p><w:bookmarkStart w:id=\"2\" w:name=\"Box_2\"/><w:r><w:t>Box</w:t></w:r><w:bookmarkEnd w:id=\"2\"/>"
        "<w:r><w:t> text</w:t></w:r></w:p><w:p><w:r><w:t>sec</w:t></w:r><w:bookmarkStart w:id=\"3\" w:name=\"_GoBack\"/>"
        "<w:bookmarkEnd w:id=\"3\"/><w:r><w:t>ond</w:t></w:r></w:p>";
    load("w:document", "<w:body><w:p><w:r>" + pair(edited, stale) + "</w:r></w:p></w:body>");
    ASSERT_TRUE(copy(box(0)));
    EXPECT_EQ(xmlOf(box(0)), edited);
    EXPECT_EQ(xmlOf(box(1)),
              "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr><w:bookmarkStart w:id=\"2\" w:name=\"Box_2\"/><w:r><w:t>Crate</w:t></w:r>"
              "<w:bookmarkEnd w:id=\"2\"/><w:r><w:t> text</w:t></w:r></w:p>"
              "<w:p><w:bookmarkStart w:id=\"3\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"3\"/><w:r><w:t>second</w:t></w:r></w:p>");
}

TEST_F(TextBoxFallback, ABoxInsideABoxBringsEveryEnclosingFallbackInStep)
{
    const std::string inner = pair("<w:p><w:r><w:t>inner new</w:t></w:r></w:p>", "<w:p><w:r><w:t>inner stale</w:t></w:r></w:p>");
    load("w:document", "<w:body><w:p><w:r>" +
                           pair("<w:p><w:r><w:t>outer</w:t></w:r>" + std::string("<w:r>") + inner + "</w:r></w:p>",
                                "<w:p><w:r><w:t>outer stale</w:t></w:r></w:p>") +
                           "</w:r></w:p></w:body>");
    // Boxes in document order: outer choice, inner choice, inner fallback, outer fallback.
    const pugi::xml_node innerChoice = box(1);
    ASSERT_TRUE(copy(innerChoice));
    EXPECT_EQ(xmlOf(box(2)), "<w:p><w:r><w:t>inner new</w:t></w:r></w:p>");
    const std::string outerFallback = xmlOf(FDocument.select_node("/w:document/w:body/w:p/w:r/mc:AlternateContent/mc:Fallback").node());
    EXPECT_EQ(outerFallback.find("stale"), std::string::npos) << outerFallback;
    EXPECT_NE(outerFallback.find("inner new"), std::string::npos) << outerFallback;
    EXPECT_NE(outerFallback.find("outer"), std::string::npos) << outerFallback;
}

TEST_F(TextBoxFallback, NothingIsCopiedWhereTheCopiesDoNotCorrespond)
{
    struct Case {
        const char* name;
        std::string content;
    };
    const Case cases[] = {
        // The Choice is not the copy that is read: its edits never happen.
        {"unread choice", pair("<w:p/>", "<w:p><w:r><w:t>kept</w:t></w:r></w:p>", "w99")},
        // Two boxes against one: which is whose copy is unknown.
        {"boxes do not pair up",
         "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><w:txbxContent><w:p/></w:txbxContent>"
         "<w:txbxContent><w:p/></w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:pict><v:textbox><w:txbxContent>"
         "<w:p><w:r><w:t>kept</w:t></w:r></w:p></w:txbxContent></v:textbox></w:pict></mc:Fallback></mc:AlternateContent>"},
        // A lone box has no second copy.
        {"lone VML box", "<w:pict><v:textbox><w:txbxContent><w:p><w:r><w:t>kept</w:t></w:r></w:p></w:txbxContent></v:textbox></w:pict>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load("w:document", "<w:body><w:p><w:r>" + c.content + "</w:r></w:p></w:body>");
        std::ostringstream before;
        FDocument.save(before, "", pugi::format_raw);
        EXPECT_FALSE(copy(box(0)));
        std::ostringstream after;
        FDocument.save(after, "", pugi::format_raw);
        EXPECT_EQ(after.str(), before.str());
    }
}

TEST_F(TextBoxFallback, ABoxInAHeaderIsCopiedTheSameWay)
{
    load("w:hdr", "<w:p><w:r>" + pair("<w:p><w:r><w:t>head new</w:t></w:r></w:p>", "<w:p><w:r><w:t>head old</w:t></w:r></w:p>") +
                      "</w:r></w:p>");
    ASSERT_TRUE(copy(box(0)));
    EXPECT_EQ(xmlOf(box(1)), "<w:p><w:r><w:t>head new</w:t></w:r></w:p>");
}

// Alternate content that is not a text box but holds text: an edited Choice
// gives its text to the Fallback, leaving out what the Choice requires.
TEST_F(TextBoxFallback, AlternateTextFollowsItsEditedChoice)
{
    struct Case {
        const char* name;
        std::string body;         // with the Choice already edited
        std::string fallbackXml;  // the Fallback's content afterwards
    };
    const std::string choiceRun = "<w:r><w:rPr><w:b/><w14:glow w14:rad=\"1\"/></w:rPr><w:t>new text</w:t></w:r>";
    const Case cases[] = {
        {"inside a run",
         "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>new</w:t><w:bookmarkStart w:id=\"1\" w:name=\"b\"/></mc:Choice>"
         "<mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>",
         "<w:t>new</w:t>"},
        {"in a paragraph",
         "<w:p><mc:AlternateContent><mc:Choice Requires=\"w14\">" + choiceRun + "</mc:Choice><mc:Fallback><w:r><w:rPr><w:b/></w:rPr>"
         "<w:t>old text</w:t></w:r></mc:Fallback></mc:AlternateContent></w:p>",
         "<w:r><w:rPr><w:b/></w:rPr><w:t>new text</w:t></w:r>"},
        {"among paragraphs",
         "<mc:AlternateContent><mc:Choice Requires=\"w14\"><w:p w14:paraId=\"12345678\"><w:r><w:t>new para</w:t></w:r></w:p></mc:Choice>"
         "<mc:Fallback><w:p><w:r><w:t>old para</w:t></w:r></w:p></mc:Fallback></mc:AlternateContent>",
         "<w:p><w:r><w:t>new para</w:t></w:r></w:p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load("w:document", "<w:body>" + c.body + "</w:body>");
        const pugi::xml_node body = FDocument.document_element().first_child();
        ASSERT_TRUE(copyAlternateTextToFallback(FNames, body, FIds));
        EXPECT_EQ(xmlOf(FDocument.select_node("//mc:Fallback").node()), c.fallbackXml);
        // Once in step, nothing more changes.
        EXPECT_FALSE(copyAlternateTextToFallback(FNames, body, FIds));
    }
}

TEST_F(TextBoxFallback, AlternateContentInStepOrHoldingDrawingsIsLeftAlone)
{
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"same text", "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>same</w:t><w14:x/></mc:Choice>"
                      "<mc:Fallback><w:t>same</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>"},
        {"text box pair (followed box by box)", "<w:p><w:r>" + pair("<w:p><w:r><w:t>new</w:t></w:r></w:p>", "<w:p><w:r><w:t>old</w:t></w:r></w:p>") + "</w:r></w:p>"},
        {"drawing beside text", "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:t>new</w:t><w:drawing/></mc:Choice>"
                                "<mc:Fallback><w:t>old</w:t><w:pict/></mc:Fallback></mc:AlternateContent></w:r></w:p>"},
        {"unread choice", "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w99\"><w:t>new</w:t></mc:Choice>"
                          "<mc:Fallback><w:t>old</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>"},
        {"no fallback", "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>new</w:t></mc:Choice></mc:AlternateContent></w:r></w:p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load("w:document", "<w:body>" + c.body + "</w:body>");
        std::ostringstream before;
        FDocument.save(before, "", pugi::format_raw);
        EXPECT_FALSE(copyAlternateTextToFallback(FNames, FDocument.document_element().first_child(), FIds));
        std::ostringstream after;
        FDocument.save(after, "", pugi::format_raw);
        EXPECT_EQ(after.str(), before.str());
    }
}

} // namespace
} // namespace scribane::word

namespace scribane::word {
namespace {

// A pair whose branches differ on purpose (a character in the Choice, the
// same symbol from a symbol font in the Fallback) keeps its Fallback unless
// its own Choice was edited since the story was read.
TEST_F(TextBoxFallback, OnlyPairsEditedSinceReadingTakeTheirChoice)
{
    const std::string box = "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>\xE2\x98\x91</w:t></mc:Choice>"
                            "<mc:Fallback><w:sym w:font=\"Wingdings\" w:char=\"F0FE\"/></mc:Fallback></mc:AlternateContent></w:r></w:p>";
    const std::string inStep = "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>same</w:t></mc:Choice>"
                               "<mc:Fallback><w:t>same</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>";
    // Text inside markup the Choice requires does not reach the Fallback.
    const std::string required = "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"w14\"><w:t>a</w:t><w14:x><w:t>b</w:t></w14:x>"
                                 "</mc:Choice><mc:Fallback><w:t>a</w:t></mc:Fallback></mc:AlternateContent></w:r></w:p>";
    load("w:document", "<w:body>" + box + box + inStep + required + "</w:body>");
    const pugi::xml_node body = FDocument.document_element().first_child();
    AlternateContentRecord asRead;
    recordAlternateContent(FNames, body, asRead);
    EXPECT_EQ(asRead.size(), 3u); // a pair in step needs nothing kept
    EXPECT_FALSE(copyAlternateTextToFallback(FNames, body, FIds, &asRead));
    // Three Choices are edited: only their Fallbacks follow.
    const auto texts = FDocument.select_nodes("//mc:Choice/w:t");
    texts[1].node().text().set("x");
    texts[2].node().text().set("changed");
    texts[3].node().text().set("c");
    EXPECT_TRUE(copyAlternateTextToFallback(FNames, body, FIds, &asRead));
    const auto fallbacks = FDocument.select_nodes("//mc:Fallback");
    EXPECT_EQ(xmlOf(fallbacks[0].node()), "<w:sym w:font=\"Wingdings\" w:char=\"F0FE\"/>");
    EXPECT_EQ(xmlOf(fallbacks[1].node()), "<w:t>x</w:t>");
    EXPECT_EQ(xmlOf(fallbacks[2].node()), "<w:t>changed</w:t>");
    EXPECT_EQ(xmlOf(fallbacks[3].node()), "<w:t>c</w:t>");
    // The record is what reading the story again would take, so the copy
    // that still reads differently is not made again.
    AlternateContentRecord fresh;
    recordAlternateContent(FNames, body, fresh);
    EXPECT_EQ(asRead, fresh);
    EXPECT_FALSE(copyAlternateTextToFallback(FNames, body, FIds, &asRead));
}

} // namespace
} // namespace scribane::word
