// Floating shapes have no character in the view, whatever they hold: a
// picture inside a floating text box belongs to the box's own story. An edit
// around a floating shape keeps it.

#include "docx_fixture.h"

#include "platform/word/story/story_text.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

namespace scribane::word {
namespace {

using test::kWordNs;

// Builds one-paragraph documents around a run that holds an inline picture, a floating DrawingML
// text box, its absolutely positioned VML counterpart, or an AlternateContent pair of both, then
// checks the story's view and an edit made across the shape. The fixture parses the XML into its
// own document, builds a StoryText over the body element and keeps both alive. Each load replaces
// them, so a reference returned by an earlier load no longer refers to the current story. bodyXml
// prints that same body after edits so the tests can search the raw markup.
const char* const kInlinePicture = "<w:drawing><wp:inline><wp:docPr id=\"2\" name=\"Picture 2\"/><a:graphic/></wp:inline></w:drawing>";

std::string boxHoldingAPicture()
{
    return std::string("<w:txbxContent><w:p><w:r>") + kInlinePicture + "<w:t>caption</w:t></w:r></w:p></w:txbxContent>";
}

std::string anchored(const std::string& content)
{
    return "<w:drawing><wp:anchor><wp:docPr id=\"1\" name=\"Text Box 1\"/><a:graphic><a:graphicData><wps:wsp><wps:txbx>" + content +
           "</wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

std::string absoluteVml(const std::string& content)
{
    return "<w:pict><v:shape style=\"position:absolute;width:100pt\"><v:textbox>" + content + "</v:textbox></v:shape></w:pict>";
}

class FloatingObjects : public ::testing::Test {
protected:
    StoryText& load(const std::string& paragraphContent)
    {
        const std::string xml = "<w:document " + std::string(kWordNs) + "><w:body><w:p>" + paragraphContent + "</w:p></w:body></w:document>";
        // parse_ws_pcdata keeps whitespace-only text nodes that the default parse would drop.
        EXPECT_TRUE(FDocument.load_string(xml.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
        // The first child of the document element is w:body, and it is the only node the story is
        // built over.
        FStory = std::make_unique<StoryText>(std::vector<pugi::xml_node>{FDocument.document_element().first_child()},
                                             XmlNames::fromDocument(FDocument));
        return *FStory;
    }
    std::string bodyXml()
    {
        std::ostringstream out;
        // format_raw prints with no indentation or line breaks, so the substring searches below
        // match tags exactly as written.
        FDocument.document_element().first_child().print(out, "", pugi::format_raw);
        return out.str();
    }

    pugi::xml_document FDocument;
    std::unique_ptr<StoryText> FStory;
};

TEST_F(FloatingObjects, OnlyInlineObjectsHaveACharacter)
{
    struct Case {
        const char* name;
        std::string run;
        const char* view;
    };
    const std::string pair = "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + anchored(boxHoldingAPicture()) +
                             "</mc:Choice><mc:Fallback>" + absoluteVml(boxHoldingAPicture()) + "</mc:Fallback></mc:AlternateContent>";
    const Case cases[] = {
        {"inline picture", kInlinePicture, "a\x01z\r"},
        {"anchored box holding a picture", anchored(boxHoldingAPicture()), "az\r"},
        {"box pair holding a picture", pair, "az\r"},
        {"absolutely positioned VML box holding a picture", absoluteVml(boxHoldingAPicture()), "az\r"},
        {"inline VML box", "<w:pict><v:shape style=\"width:100pt\"/></w:pict>", "a\x01z\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoryText& story = load("<w:r><w:t>a</w:t></w:r><w:r>" + c.run + "</w:r><w:r><w:t>z</w:t></w:r>");
        // Example: the inline picture adds one \x01 between a and z, while a floating box adds
        // nothing even with a picture inside it; \r ends the paragraph in every case.
        EXPECT_EQ(story.view(), QString::fromLatin1(c.view));
    }
}

TEST_F(FloatingObjects, AReplacementAroundABoxPairHoldingAPictureKeepsTheBox)
{
    const std::string pair = "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + anchored(boxHoldingAPicture()) +
                             "</mc:Choice><mc:Fallback>" + absoluteVml(boxHoldingAPicture()) + "</mc:Fallback></mc:AlternateContent>";
    StoryText& story = load("<w:r><w:t>one two</w:t></w:r><w:r>" + pair + "</w:r><w:r><w:t xml:space=\"preserve\"> three</w:t></w:r>");
    ASSERT_EQ(story.view(), QStringLiteral("one two three\r"));
    // The view has 14 characters, so replacing the first 13 covers the text on both sides of the
    // pair but leaves the paragraph mark.
    ASSERT_TRUE(story.replace(0, 13, QStringLiteral("done")));
    EXPECT_EQ(story.view(), QStringLiteral("done\r"));
    const std::string xml = bodyXml();
    EXPECT_NE(xml.find("<mc:AlternateContent>"), std::string::npos) << xml;
    // The picture inside the box survives as well, because it belongs to the box's own story and
    // not to the story that was edited.
    EXPECT_NE(xml.find("<wp:inline>"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("one two"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("three"), std::string::npos) << xml;
}

} // namespace
} // namespace scribane::word
