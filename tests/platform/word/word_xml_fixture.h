#pragma once
// A story built from a WordprocessingML fragment written in a test: the
// fragment is the content of w:body, parsed as Word's packages are (white
// space kept), with helpers to read the body back as XML.

#include "platform/word/story/story_text.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <QString>

#include <algorithm>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>


namespace scribane::word::testing {

inline const char* const TransitionalNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline const char* const StrictNamespace = "http://purl.oclc.org/ooxml/wordprocessingml/main";

class WordXml {
public:
    // `body` uses the prefix "w:" unless `prefix` names another one.
    explicit WordXml(const std::string& body, const std::string& prefix = "w",
                     const char* namespaceUri = TransitionalNamespace, bool showFieldCodes = false)
        : FPrefix(prefix)
    {
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + prefix
                           + ":document xmlns:" + prefix + "=\"" + namespaceUri
                           + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
                             " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><"
                           + prefix + ":body>" + body + "</" + prefix + ":body></" + prefix + ":document>";
        pugi::xml_parse_result parsed = FDocument.load_string(text.c_str(), pugi::parse_default | pugi::parse_ws_pcdata);
        if (!parsed)
            throw std::runtime_error(std::string("fixture XML: ") + parsed.description());
        pugi::xml_node body_ = FDocument.document_element().first_child();
        FStory = std::make_unique<StoryText>(std::vector<pugi::xml_node>{body_}, XmlNames::fromDocument(FDocument),
                                             showFieldCodes);
    }

    StoryText& story() { return *FStory; }
    pugi::xml_document& document() { return FDocument; }
    pugi::xml_node body() { return FDocument.document_element().first_child(); }

    // The body's content as raw XML.
    std::string bodyXml()
    {
        std::ostringstream out;
        for (pugi::xml_node c : body().children())
            c.print(out, "", pugi::format_raw);
        return out.str();
    }
    // The whole document as raw XML (to check nothing changed).
    std::string documentXml()
    {
        std::ostringstream out;
        FDocument.save(out, "", pugi::format_raw);
        return out.str();
    }
    // The view, after checking that the story (updated paragraph by
    // paragraph by its edits) equals a story read afresh from the XML.
    QString view()
    {
        StoryText fresh(FStory->segments(), FStory->names(), FStory->showFieldCodes());
        EXPECT_EQ(fresh.view(), FStory->view()) << "the edited view differs from a fresh reading";
        const auto& a = fresh.paragraphs();
        const auto& b = FStory->paragraphs();
        EXPECT_EQ(a.size(), b.size());
        for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
            EXPECT_EQ(a[k].node, b[k].node) << "paragraph " << k;
            EXPECT_EQ(a[k].start, b[k].start) << "paragraph " << k;
            EXPECT_EQ(a[k].length, b[k].length) << "paragraph " << k;
            EXPECT_EQ(a[k].lastOfSegment, b[k].lastOfSegment) << "paragraph " << k;
            EXPECT_EQ(a[k].lastOfCell, b[k].lastOfCell) << "paragraph " << k;
            EXPECT_EQ(a[k].beforeTable, b[k].beforeTable) << "paragraph " << k;
            EXPECT_EQ(a[k].pieces.size(), b[k].pieces.size()) << "paragraph " << k;
            for (size_t p = 0; p < std::min(a[k].pieces.size(), b[k].pieces.size()); ++p) {
                EXPECT_EQ(a[k].pieces[p].start, b[k].pieces[p].start);
                EXPECT_EQ(a[k].pieces[p].length, b[k].pieces[p].length);
                EXPECT_EQ(a[k].pieces[p].kind, b[k].pieces[p].kind);
                EXPECT_EQ(a[k].pieces[p].node, b[k].pieces[p].node);
                EXPECT_EQ(a[k].pieces[p].nodeOffset, b[k].pieces[p].nodeOffset);
            }
        }
        return FStory->view();
    }

private:
    std::string FPrefix;
    pugi::xml_document FDocument;
    std::unique_ptr<StoryText> FStory;
};

// Control characters written visibly in expectations: "¶" a paragraph mark,
// "→" a tab, "§" a section mark, "¤" a cell end, "¦" a row end, "{" "}" field
// braces, "↵" a line break, "◊" an object, "†" a note mark.
inline QString visible(const QString& view)
{
    QString out;
    for (QChar c : view) {
        switch (c.unicode()) {
        case 13: out += u'¶'; break;
        case 9: out += u'→'; break;
        case 11: out += u'↵'; break;
        case 12: out += QStringLiteral("[page]"); break;
        case 14: out += QStringLiteral("[column]"); break;
        case 1: out += u'◊'; break;
        case 2: out += u'†'; break;
        case 5: out += QStringLiteral("[comment]"); break;
        case 19: out += u'{'; break;
        case 21: out += u'}'; break;
        case 30: out += QStringLiteral("[nbhyphen]"); break;
        case 31: out += QStringLiteral("[softhyphen]"); break;
        case 0xFDD0: out += u'§'; break;
        case 0xFDD1: out += QStringLiteral("[endnote]"); break;
        case 0xFDD2: out += u'¤'; break;
        case 0xFDD3: out += u'¦'; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace scribane::word::testing
