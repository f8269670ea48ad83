#include "platform/word/package/xml_names.h"

#include <gtest/gtest.h>

#include <string>

namespace scribane::word {
namespace {

pugi::xml_node parse(pugi::xml_document& document, const std::string& xml)
{
    EXPECT_TRUE(document.load_string(xml.c_str()));
    return document.document_element();
}

TEST(XmlNamesTest, WordElementsFollowThePartsOwnPrefix)
{
    struct Case {
        const char* xml;
        const char* paragraph; // the name a w:p has in that part
        bool matches;          // whether that element is a w:p
        bool strict;
    };
    const Case cases[] = {
        {"<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:p/></w:document>", "w:p", true, false},
        {"<document xmlns='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><p/></document>", "p", true, false},
        {"<ns0:document xmlns:ns0='http://purl.oclc.org/ooxml/wordprocessingml/main'><ns0:p/></ns0:document>", "ns0:p", true, true},
        // Undeclared: the conventional prefix.
        {"<w:document><w:p/></w:document>", "w:p", true, false},
        // "w" means something else here: nothing is WordprocessingML.
        {"<w:document xmlns:w='urn:other'><w:p/></w:document>", "\x01:p", false, false},
    };
    for (const Case& c : cases) {
        pugi::xml_document document;
        const pugi::xml_node root = parse(document, c.xml);
        const XmlNames names = XmlNames::fromDocument(root.first_child());
        EXPECT_EQ(names.q("p"), c.paragraph) << c.xml;
        EXPECT_EQ(names.is(root.first_child(), "p"), c.matches) << c.xml;
        EXPECT_EQ(names.wordLocalName(root.first_child()) != nullptr, c.matches) << c.xml;
        EXPECT_EQ(names.isStrict(), c.strict) << c.xml;
    }
}

TEST(XmlNamesTest, OnOffProperties)
{
    pugi::xml_document document;
    const pugi::xml_node root = parse(document, "<w:rPr xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                                                "<w:b/><w:i w:val='0'/><w:u w:val='false'/><w:strike w:val='off'/>"
                                                "<w:vanish w:val='1'/><w:caps w:val='true'/></w:rPr>");
    const XmlNames names = XmlNames::fromDocument(root);
    for (const char* on : {"b", "vanish", "caps"})
        EXPECT_TRUE(names.isOn(names.child(root, on))) << on;
    for (const char* off : {"i", "u", "strike", "smallCaps"})
        EXPECT_FALSE(names.isOn(names.child(root, off))) << off;
}

TEST(XmlNamesTest, AlternateContentUsesAnUnderstoodChoiceElseTheFallback)
{
    pugi::xml_document document;
    const pugi::xml_node root = parse(
        document, "<w:r xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main' "
                  "xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' "
                  "xmlns:wps='http://schemas.microsoft.com/office/word/2010/wordprocessingShape' xmlns:x='urn:unknown'>"
                  "<mc:AlternateContent><mc:Choice Requires='x'/><mc:Choice Requires='wps' n='2'/><mc:Fallback/></mc:AlternateContent>"
                  "<mc:AlternateContent><mc:Choice Requires='wps x'/><mc:Fallback n='f'/></mc:AlternateContent>"
                  "<mc:AlternateContent><mc:Choice Requires='undeclared'/></mc:AlternateContent></w:r>");
    const XmlNames names = XmlNames::fromDocument(root);
    pugi::xml_node alternate = root.first_child();
    EXPECT_STREQ(names.chosenBranch(alternate).attribute("n").value(), "2");
    alternate = alternate.next_sibling();
    EXPECT_STREQ(names.chosenBranch(alternate).attribute("n").value(), "f");
    alternate = alternate.next_sibling();
    EXPECT_FALSE(names.chosenBranch(alternate));
}

} // namespace
} // namespace scribane::word
