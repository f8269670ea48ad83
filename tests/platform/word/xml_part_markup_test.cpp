// What XmlPart::load accepts: markup that writes back as it was read, in
// UTF-8 (read by the byte scanner) and UTF-16 alike.
#include "platform/word/package/xml_part.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace scribane::word {
namespace {

struct MarkupCase {
    const char* name;
    const char* xml;
    const char* refusal; // part of the message, "" when the part loads
};

const MarkupCase kCases[] = {
    {"plain", "<a x=\"1\"><b>t &amp; &lt;u&gt; &#65;&#x42;</b></a>", ""},
    {"carriage return reference in an attribute", "<a x=\"1&#13;2\"/>", ""},
    {"carriage return reference in text", "<a>1&#13;2</a>", "carriage return"},
    {"unknown entity in text", "<a>&nbsp;</a>", "neither a predefined entity"},
    {"unknown entity in an attribute", "<a x='&nbsp;'/>", "neither a predefined entity"},
    {"bare ampersand", "<a>fish & chips</a>", "neither a predefined entity"},
    {"ampersand in a comment", "<a><!-- fish & chips --></a>", ""},
    {"ampersand in CDATA", "<a><![CDATA[fish & chips]]></a>", ""},
    {"ampersand in an instruction", "<a><?pi fish & chips?></a>", ""},
    {"quotes and > inside attribute values", "<a x='say \"hi\" >' y=\"it's > &amp;\">t</a>", ""},
    {"control character in text", "<a>\x01</a>", "control character U+0001"},
    {"control character in an attribute", "<a x=\"\x1f\"/>", "control character U+001f"},
    {"tab and line feed", "<a x=\"\t\">\n</a>", ""},
    {"document type", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "document type"},
    {"reference to a character XML lacks", "<a>&#1;</a>", "neither a predefined entity"},
};

QByteArray utf16le(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QByteArray out("\xFF\xFE", 2);
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return out;
}

TEST(XmlPartMarkup, ReadsBackOnlyWhatWritesBackTheSame)
{
    for (const MarkupCase& c : kCases) {
        for (const bool wide : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (wide ? " (UTF-16)" : " (UTF-8)"));
            const QByteArray utf8 = QByteArray("<?xml version=\"1.0\"?>") + c.xml;
            XmlPart part;
            QString error;
            const bool loaded = part.load(wide ? utf16le(utf8) : utf8, &error);
            if (*c.refusal == '\0') {
                EXPECT_TRUE(loaded) << error.toStdString();
            } else {
                EXPECT_FALSE(loaded);
                EXPECT_TRUE(error.contains(QString::fromUtf8(c.refusal))) << error.toStdString();
            }
        }
    }
}

// The UTF-8 scanner reads the bytes in blocks; the UTF-16 reader goes one
// character at a time. Over markup put together from the pieces that decide
// a verdict, placed at every distance from a block's edge, both must give
// the same verdict with the same words.
TEST(XmlPartMarkup, ReadsUtf8AsItReadsUtf16)
{
    const char* const pieces[] = {
        "<a>", "</a>", "<b x=\"1\">", "<b y='2'/>", "</b>", "t", "text of some length ", "&amp;", "&#65;", "&#13;",
        "&nbsp;", "& ", "\x01", "\t", "\n", "\"", "'", ">", "<!-- & < -->", "<![CDATA[ & < ]]>", "<?pi & ?>",
        "<c z=\"&amp; > '\">", "<c z='&#13;\x02'>", "</c>", "<!DOCTYPE a>",
    };
    std::mt19937 random(1729);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray xml = "<r>" + QByteArray(static_cast<qsizetype>(random() % 70), 'x');
        const int count = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k)
            xml += pieces[random() % std::size(pieces)];
        xml += "</r>";
        SCOPED_TRACE(xml.toStdString());
        XmlPart narrow;
        XmlPart wide;
        QString narrowError;
        QString wideError;
        const bool narrowLoaded = narrow.load(xml, &narrowError);
        EXPECT_EQ(narrowLoaded, wide.load(utf16le(xml), &wideError));
        EXPECT_EQ(narrowError.toStdString(), wideError.toStdString());
        refused += narrowLoaded ? 0 : 1;
    }
    // Both kinds of markup came up.
    EXPECT_GT(refused, 300);
    EXPECT_LT(refused, 2700);
}

TEST(XmlPartMarkup, RefusesElementsNestedPastTheLimit)
{
    for (const int depth : {XmlPart::kMaxDepth - 1, XmlPart::kMaxDepth + 1}) {
        for (const bool selfClosing : {false, true}) {
            QByteArray xml;
            for (int k = 0; k < depth; ++k)
                xml += "<e>";
            xml += selfClosing ? "<e/>" : "t";
            for (int k = 0; k < depth; ++k)
                xml += "</e>";
            XmlPart part;
            QString error;
            SCOPED_TRACE(depth);
            EXPECT_EQ(part.load(xml, &error), depth < XmlPart::kMaxDepth) << error.toStdString();
        }
    }
}

TEST(XmlPartMarkup, NamesTheFirstByteThatIsNotUtf8)
{
    // Past runs of plain ASCII of every length the scanner takes at once,
    // and at the end of runs of other characters.
    for (const int ascii : {0, 7, 8, 15, 16, 17, 40}) {
        for (const char* run : {"\xC3\xA9", "\xD0\x9A\xD0\xBE\xD0\xBC", "\xE2\x82\xAC\xD0\x9A\xF0\x9F\x98\x80"}) {
            for (const char* bad : {"\xC3(", "\xE2\x82", "\xFF", "\xED\xA0\x80", "\x80", "\xC1\xBF", "\xDF"}) {
                const QByteArray head = "<a>" + QByteArray(ascii, 'x') + run;
                XmlPart part;
                QString error;
                SCOPED_TRACE((head + bad).toHex().toStdString());
                EXPECT_FALSE(part.load(head + bad + "</a>", &error));
                EXPECT_TRUE(error.contains(QStringLiteral("(at byte %1)").arg(head.size()))) << error.toStdString();
            }
        }
    }
}

TEST(XmlPartMarkup, KnowsFromItsElementsWhetherItMayHoldTextBoxesOrAlternateContent)
{
    struct Case {
        const char* xml;
        bool textBoxes;
        bool alternateContent;
    };
    const Case cases[] = {
        {"<w:document><w:body><w:p/></w:body></w:document>", false, false},
        {"<w:document><w:txbxContent><w:p/></w:txbxContent></w:document>", true, false},
        {"<d><mc:AlternateContent><mc:Choice/></mc:AlternateContent><txbxContent/></d>", true, true},
        {"<d><markup-compatibility:AlternateContent/></d>", false, true},
        // Only elements count: not text, comments, attributes or longer names.
        {"<d a=\"txbxContent\"><!-- <w:txbxContent> --><t>AlternateContent</t><w:txbxContents/><w:AlternateContentX/></d>", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        XmlPart part;
        QString error;
        ASSERT_TRUE(part.load(QByteArray(c.xml), &error)) << error.toStdString();
        EXPECT_EQ(part.mayHoldTextBoxes(), c.textBoxes);
        EXPECT_EQ(part.mayHoldAlternateContent(), c.alternateContent);
    }
}

} // namespace
} // namespace scribane::word
