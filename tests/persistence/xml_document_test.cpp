/*
 * Tests XmlDocument and XmlNode. They parse bytes into a tree and write it back byte for byte in
 * the serializer's CRLF layout, indented two spaces per level. They cover escaping and entity
 * decoding, handling of blank text, tree edits, error messages, and limits on nesting depth.
 * crlfLines and applicationInfo build input in that layout, and contentOf renders an element's
 * children as a short string for comparison. XmlDocument::parse throws EXmlParseError on bad
 * input, and toByteArray throws EXmlWriteError on trees it cannot write.
 */
#include "persistence/xml_document.h"

#include <QRandomGenerator>
#include <QStringList>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

QByteArray crlfLines(const QStringList& lines)
{
    // Joins the lines with CRLF and ends with one more, then encodes as UTF-8; {"a","b"} gives
    // "a\r\nb\r\n".
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

// A file-registry file as the serializer writes it: index elements named by
// numbers and an obscured name with "+" and "/".
QByteArray applicationInfo()
{
    // Element names such as 0 and 1, and names containing "+" or "/", are not valid XML names, so
    // the reader must accept them as they stand. The Language text also carries escaped
    // characters.
    return crlfLines({
        R"(<?xml version="1.0" encoding="utf-8"?>)",
        R"(<!--signature=TSerializableObject-signature version=1 obscured=False-->)",
        R"(<!--https://www.quorvel.com-->)",
        R"(<object>)",
        R"(  <ClassName>TFileRegistry</ClassName>)",
        R"(  <PropCount>1</PropCount>)",
        R"(  <Properties>)",
        R"(    <0>)",
        R"(      <PropName>Data</PropName>)",
        R"(      <PropIndex>0</PropIndex>)",
        R"(      <ValueType>9</ValueType>)",
        R"(      <IsNil>False</IsNil>)",
        R"(      <Count>1</Count>)",
        R"(      <Elements>)",
        R"(        <0>)",
        R"(          <Obj som="2">)",
        R"(            <ClassName>TDefaultFormData</ClassName>)",
        R"(            <PropCount>2</PropCount>)",
        R"(            <Properties>)",
        R"(              <0>)",
        R"(                <PropName>Language</PropName>)",
        R"(                <PropIndex>0</PropIndex>)",
        R"(                <ValueType>1</ValueType>)",
        R"(                <Language>Fran&amp;ais &lt;fr&gt;&#13;</Language>)",
        R"(              </0>)",
        R"(              <1>)",
        R"(                <PropName>c3Ru+/RlbQ_O</PropName>)",
        R"(                <PropIndex>1</PropIndex>)",
        R"(                <ValueType>1</ValueType>)",
        R"(                <VQBp+/AB1_/>)",
        R"(              </1>)",
        R"(            </Properties>)",
        R"(          </Obj>)",
        R"(        </0>)",
        R"(      </Elements>)",
        R"(    </0>)",
        R"(  </Properties>)",
        R"(</object>)",
    });
}

TEST(XmlDocumentTest, ReadsAndWritesTheSerializerFileByteForByte)
{
    const QByteArray text = applicationInfo();
    const XmlDocument doc = XmlDocument::parse(text);
    // Equality with the input bytes proves the writer reproduces the declaration, the comments,
    // the indentation and the &#13; form of a carriage return.
    EXPECT_EQ(doc.toByteArray(), text);

    const XmlNode* root = doc.root();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "object");
    // firstComment returns the comment's text without its <!-- and --> delimiters.
    EXPECT_EQ(doc.firstComment()->value(), "signature=TSerializableObject-signature version=1 obscured=False");
    const XmlNode* item = root->findElement("Properties")->findElement("0")->findElement("Elements")
                              ->findElement("0")->findElement("Obj");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->attribute("som"), "2");
    const XmlNode* properties = item->findElement("Properties");
    // &amp; decodes to &, &lt; and &gt; to angle brackets, and &#13; to a carriage return.
    EXPECT_EQ(properties->findElement("0")->findElement("Language")->text(), "Fran&ais <fr>\r");
    // elementAt counts element children only: after PropName, PropIndex and ValueType, index 3 is
    // the self-closed element.
    const XmlNode* obscured = properties->findElement("1")->elementAt(3);
    EXPECT_EQ(obscured->name(), "VQBp+/AB1_");
    EXPECT_EQ(obscured->childCount(), 0);
    // The outer PropName comes first in document order, ahead of the nested ones, so the deep
    // search returns "Data".
    EXPECT_EQ(root->findElementDeep("PropName")->text(), "Data");
}

TEST(XmlDocumentTest, WritesWhatItBuildsInTheFileLayout)
{
    XmlDocument doc;
    XmlNode* root = doc.setRoot("object");
    doc.ensureDeclaration();
    // The declaration sits at index 0 of the document node, so inserting at 1 puts the comment on
    // the second line, as the expected text shows.
    doc.document()->insertChild(1, std::make_unique<XmlNode>(XmlNode::Kind::Comment, QString(), "header"));
    root->appendElement("0")->setText("zero");
    // A name ending in "/" is written with a space before the attribute or the ">", as in <a+b/
    // som="0"/> and <c/ >. Otherwise the slash would read as a self-closing tag.
    XmlNode* empty = root->appendElement("a+b/");
    empty->setAttribute("som", "0");
    root->appendElement("c/")->setText("x");
    // Text holding "]]>" is split across two CDATA sections: the first ends after "]]", and the
    // second begins with "> end".
    root->appendElement("cdata")->appendCData("<raw> & ]]> end");
    XmlNode* attributes = root->appendElement("attrs");
    attributes->setAttribute("q", "say \"hi\"\n\ttab & <");
    attributes->setAttribute("z", "1");
    // Setting q again replaces its value in place, so q still comes before z.
    attributes->setAttribute("q", "replaced \"q\"");
    root->appendElement("Nested")->appendElement("Inner");

    const QByteArray expected = crlfLines({
        R"(<?xml version="1.0" encoding="utf-8"?>)",
        R"(<!--header-->)",
        R"(<object>)",
        R"(  <0>zero</0>)",
        R"(  <a+b/ som="0"/>)",
        R"(  <c/ >x</c/>)",
        R"(  <cdata><![CDATA[<raw> & ]]]]><![CDATA[> end]]></cdata>)",
        R"(  <attrs q="replaced &quot;q&quot;" z="1"/>)",
        R"(  <Nested>)",
        R"(    <Inner/>)",
        R"(  </Nested>)",
        R"(</object>)",
    });
    EXPECT_EQ(doc.toByteArray(), expected);

    const XmlDocument back = XmlDocument::parse(expected);
    EXPECT_EQ(back.toByteArray(), expected);
    EXPECT_EQ(back.root()->elementAt(1)->name(), "a+b/");
    EXPECT_EQ(back.root()->elementAt(2)->name(), "c/");
    EXPECT_EQ(back.root()->elementAt(2)->text(), "x");
    EXPECT_EQ(back.root()->findElement("cdata")->text(), "<raw> & ]]> end");
    EXPECT_EQ(back.root()->findElement("attrs")->attribute("q"), "replaced \"q\"");
}

TEST(XmlDocumentTest, EscapesTextAndAttributesAsXmlRequires)
{
    XmlDocument doc;
    XmlNode* root = doc.setRoot("r");
    const QString text = QStringLiteral("a<b>&c\r\nd\"e'\tf\x01g");
    root->appendElement("t")->setText(text);
    root->appendElement("a")->setAttribute("v", text);
    const QByteArray out = doc.toByteArray();
    // In text, only \r and control characters become character references (&#13;, &#1;). In
    // attributes, \r, \n and tab also become &#13;, &#10; and &#9;, and " becomes &quot;, because
    // a reader would turn raw whitespace in attributes into spaces.
    EXPECT_TRUE(out.contains("<t>a&lt;b&gt;&amp;c&#13;\nd\"e'\tf&#1;g</t>")) << out.constData();
    EXPECT_TRUE(out.contains("v=\"a&lt;b&gt;&amp;c&#13;&#10;d&quot;e'&#9;f&#1;g\"")) << out.constData();
    // The output must not start with a UTF-8 byte order mark.
    EXPECT_FALSE(out.startsWith("\xEF\xBB\xBF"));

    const XmlDocument back = XmlDocument::parse(out);
    EXPECT_EQ(back.root()->findElement("t")->text(), text);
    EXPECT_EQ(back.root()->findElement("a")->attribute("v"), text);
}

TEST(XmlDocumentTest, DecodesEntitiesAndKeepsWhatIsNone)
{
    const XmlDocument doc = XmlDocument::parse(
        "<r a='&quot;&apos;&#x41;'>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#X43;&#233;&#x1F600; &foo; &#0; &#xD800; & x &#1x;</r>");
    EXPECT_EQ(doc.root()->attribute("a"), "\"'A");
    EXPECT_EQ(doc.root()->text(), QStringLiteral("<>&\"'ABC\u00E9") + QString::fromUcs4(U"\U0001F600")
                                      + QStringLiteral(" &foo; &#0; &#xD800; & x &#1x;"));
}

TEST(XmlDocumentTest, ReadsLineBreaksByteOrderMarkAndDeclaredEncodings)
{
    // CRLF and a lone CR both become LF, as XML line-end handling requires.
    const XmlDocument crlf = XmlDocument::parse("<r>\r\n  <a>one\r\ntwo\rthree</a>\r\n</r>");
    EXPECT_EQ(crlf.root()->findElement("a")->text(), "one\ntwo\nthree");
    EXPECT_EQ(crlf.root()->childCount(), 1); // blank text between elements is dropped

    // A leading UTF-8 byte order mark is skipped, and the bytes that follow decode as UTF-8.
    const XmlDocument bom = XmlDocument::parse("\xEF\xBB\xBF<r>\xC3\xA9</r>");
    EXPECT_EQ(bom.root()->text(), QStringLiteral("\u00E9"));

    // The declared encoding governs decoding here: \xE9 becomes é and \x80 becomes the euro sign.
    const XmlDocument latin = XmlDocument::parse("<?xml version=\"1.0\" encoding=\"windows-1252\"?><r>\xE9\x80</r>");
    EXPECT_EQ(latin.root()->text(), QStringLiteral("\u00E9\u20AC"));

    const XmlDocument spaces = XmlDocument::parse("<r><a> </a><b>x <i>y</i> z</b></r>");
    EXPECT_EQ(spaces.root()->findElement("a")->text(), " ");
    EXPECT_EQ(spaces.root()->findElement("b")->childCount(), 3); // mixed content stays
    EXPECT_TRUE(spaces.toByteArray().contains("<b>x <i>y</i> z</b>"));
}

// Each node of an element's content, in order: elements by name, text in
// quotes, CDATA and comments marked.
QString contentOf(const XmlNode& element)
{
    QStringList parts;
    for (int i = 0; i < element.childCount(); ++i) {
        const XmlNode& c = *element.child(i);
        switch (c.kind()) {
        // Recurses, so a nested element prints as <name> followed by its own bracketed list.
        case XmlNode::Kind::Element: parts << QLatin1Char('<') + c.name() + QLatin1Char('>') + contentOf(c); break;
        case XmlNode::Kind::Text: parts << QLatin1Char('"') + c.value() + QLatin1Char('"'); break;
        case XmlNode::Kind::CData: parts << QStringLiteral("cdata\"") + c.value() + QLatin1Char('"'); break;
        case XmlNode::Kind::Comment: parts << QStringLiteral("comment"); break;
        default: parts << QStringLiteral("other"); break;
        }
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

// Blank text is dropped from an element that holds markup and no other text;
// an element of blank text alone, or of text and markup mixed, keeps all of
// it where it stood.
TEST(XmlDocumentTest, BlankTextBetweenMarkupIsDroppedAndOtherwiseKept)
{
    // A blank made by a character reference (&#32;, &#x20;) counts as blank and is dropped. &#65;
    // gives "A", which is not blank, so every blank in that element is kept. A comment or
    // processing instruction counts as markup, while a CDATA section counts as text.
    const struct {
        const char* xml;
        const char* content;
    } cases[] = {
        {"<r>\n  <a>x</a>\n  <b/>\n</r>", "[<a>[\"x\"],<b>[]]"},
        {"<r>   </r>", "[\"   \"]"},
        {"<r> <!--c--> </r>", "[comment]"},
        {"<r> <?pi x?> <a/> </r>", "[other,<a>[]]"},
        {"<r> x <a/> </r>", "[\" x \",<a>[],\" \"]"},
        {"<r> <a/> x <b/> </r>", "[\" \",<a>[],\" x \",<b>[],\" \"]"},
        {"<r> <a> </a> <b> <c/> y</b> </r>", "[<a>[\" \"],<b>[\" \",<c>[],\" y\"]]"},
        {"<r> <![CDATA[ ]]> </r>", "[\" \",cdata\" \",\" \"]"},
        {"<r>&#32;<a/>&#x20;</r>", "[<a>[]]"},
        {"<r>&#65;<a/> </r>", "[\"A\",<a>[],\" \"]"},
    };
    for (const auto& c : cases) {
        const XmlDocument doc = XmlDocument::parse(c.xml);
        EXPECT_EQ(contentOf(*doc.root()), QString::fromUtf8(c.content)) << c.xml;
    }
}

TEST(XmlDocumentTest, TreeOperations)
{
    XmlDocument doc;
    XmlNode* root = doc.setRoot("r");
    root->appendElement("a");
    root->appendText("t");
    root->appendElement("c");
    // Index 1 places b between a and the text t, giving a, b, t, c: four children, three of them
    // elements.
    root->insertChild(1, std::make_unique<XmlNode>(XmlNode::Kind::Element, "b"));
    ASSERT_EQ(root->childCount(), 4);
    EXPECT_EQ(root->elementCount(), 3);
    EXPECT_EQ(root->elementAt(1)->name(), "b");
    // An element index past the end returns nullptr rather than throwing.
    EXPECT_EQ(root->elementAt(3), nullptr);
    EXPECT_EQ(root->child(1)->indexInParent(), 1);
    EXPECT_EQ(root->elementAt(0)->nextElementSibling()->name(), "b");
    EXPECT_EQ(root->elementAt(1)->nextElementSibling()->name(), "c");
    EXPECT_EQ(root->elementAt(2)->nextElementSibling(), nullptr);

    // swapChildren takes child indices, text included: swapping 0 and 3 exchanges a and c, and t
    // stays at 2.
    root->swapChildren(0, 3);
    EXPECT_EQ(root->elementAt(0)->name(), "c");
    EXPECT_EQ(root->elementAt(2)->name(), "a");
    // Index 9 is beyond the four children, so the swap throws EListError.
    EXPECT_THROW(root->swapChildren(0, 9), EListError);

    auto taken = root->takeChild(0);
    EXPECT_EQ(taken->name(), "c");
    // takeChild detaches the node, clearing its parent, and hands it over in a unique_ptr.
    EXPECT_EQ(taken->parent(), nullptr);
    EXPECT_EQ(root->findElement("c"), nullptr);
    // An index past the end appends the child.
    root->insertChild(99, std::move(taken));
    EXPECT_EQ(root->child(root->childCount() - 1)->name(), "c");

    XmlNode* e = root->findElement("b");
    e->setAttribute("x", "1");
    e->setAttribute("y", "2");
    // Setting x again keeps it at attribute position 0.
    e->setAttribute("x", "3");
    ASSERT_EQ(e->attributeCount(), 2);
    EXPECT_EQ(e->attributeAt(0).name, "x");
    EXPECT_EQ(e->attributeAt(0).value, "3");
    e->removeAttribute("x");
    EXPECT_FALSE(e->hasAttribute("x"));
    // The second argument is returned when the attribute is absent.
    EXPECT_EQ(e->attribute("missing", "dflt"), "dflt");
}

TEST(XmlDocumentTest, RefusesBrokenDocumentsWithClearMessages)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"", "No root element"},
        {"<a>", "Element <a> is not closed"},
        {"<a></b>", "End tag </b> does not match <a>"},
        {"<a/><b/>", "More than one root element"},
        {"text<a/>", "Text outside the root element"},
        {"<a x></a>", "Attribute x has no value"},
        {"<a x=1></a>", "Attribute x has no quoted value"},
        {"<a x='1></a>", "Value of attribute x is not closed"},
        {"<a><!-- x</a>", "Comment is not closed"},
        {"<a><![CDATA[ x</a>", "CDATA section is not closed"},
        {"</a>", "End tag </a> without start tag"},
        {"<>", "Element without a name"},
        {"<a", "Start tag <a> is not closed"},
    };
    for (const Case& c : cases) {
        try {
            XmlDocument::parse(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const EXmlParseError& e) {
            // Only the start of each message is checked.
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.message))) << e.message().toStdString();
        }
    }
}

TEST(XmlDocumentTest, CapsTheNestingDepth)
{
    QByteArray deep;
    // kMaxXmlDepth + 1 unclosed tags: the depth check must report before the "not closed" error
    // does.
    for (int i = 0; i < kMaxXmlDepth + 1; ++i)
        deep += "<a>";
    try {
        XmlDocument::parse(deep);
        FAIL();
    } catch (const EXmlParseError& e) {
        EXPECT_TRUE(e.message().contains("nested deeper")) << e.message().toStdString();
    }
    QByteArray fine;
    for (int i = 0; i < kMaxXmlDepth; ++i)
        fine += "<a>";
    for (int i = 0; i < kMaxXmlDepth; ++i)
        fine += "</a>";
    // Exactly kMaxXmlDepth levels parse, and the written form parses again.
    const XmlDocument deepest = XmlDocument::parse(fine);
    EXPECT_NO_THROW(XmlDocument::parse(deepest.toByteArray()));
    XmlNode* last = deepest.root();
    while (last->elementCount())
        last = last->elementAt(0);
    // One more level below the deepest element makes the tree one level too deep for the writer.
    last->appendElement("one-more");
    EXPECT_THROW(deepest.toByteArray(), EXmlWriteError);
    // A million "<" bytes must end in a parse error rather than deep recursion.
    EXPECT_THROW(XmlDocument::parse(QByteArray(1000000, '<')), EXmlParseError);

    // Trees built in code may go deeper; they are freed without recursion and
    // refused by the writer.
    XmlDocument built;
    XmlNode* node = built.setRoot("a");
    // 200000 levels built in code, far past the limit.
    for (int i = 0; i < 200000; ++i)
        node = node->appendElement("a");
    EXPECT_THROW(built.toByteArray(), EXmlWriteError);
}

TEST(XmlDocumentTest, DamagedInputNeverCrashes)
{
    const QByteArray good = applicationInfo();
    int refused = 0;
    // Parses every prefix of a valid file and writes each one that parses. A refused prefix may
    // throw any Exception.
    for (qsizetype cut = 0; cut < good.size(); ++cut) {
        try {
            XmlDocument::parse(good.left(cut)).toByteArray();
        } catch (const Exception&) {
            ++refused;
        }
    }
    // At least one prefix must be refused; the empty prefix, for example, has no root element.
    EXPECT_GT(refused, 0);
    // A fixed seed makes the damaged inputs the same on every run.
    QRandomGenerator random(20261213);
    const QByteArray alphabet("<>/=\"'&#;!?[]-xa0 \r\n\xC3\xA9");
    for (int round = 0; round < 3000; ++round) {
        QByteArray noise = good;
        // Overwrites 8 random bytes with markup characters or UTF-8 bytes of é. Any Exception is
        // accepted, so only a crash fails the test.
        for (int i = 0; i < 8; ++i)
            noise[random.bounded(static_cast<int>(noise.size()))] = alphabet[random.bounded(static_cast<int>(alphabet.size()))];
        try {
            XmlDocument::parse(noise).toByteArray();
        } catch (const Exception&) {
        }
    }
}

TEST(XmlDocumentTest, RefusesNamesThatCannotBeWritten)
{
    // A name that is empty, contains a space, "<" or ">", or starts with "!", "?" or "/" is
    // accepted by setRoot but refused by the writer. A "/" later in a name, as in "a+b/", is
    // written.
    for (const char* name : {"", "a b", "a>b", "!x", "?x", "/x", "a<b"}) {
        XmlDocument doc;
        doc.setRoot(QString::fromLatin1(name));
        EXPECT_THROW(doc.toByteArray(), EXmlWriteError) << name;
    }
    XmlDocument doc;
    // An attribute name containing "=" cannot be written either.
    doc.setRoot("r")->setAttribute("a=b", "1");
    EXPECT_THROW(doc.toByteArray(), EXmlWriteError);
}

TEST(XmlDocumentTest, CommentsAreWrittenSoTheyReadBack)
{
    XmlDocument doc;
    doc.setRoot("r")->appendComment("a -- b-");
    const QByteArray out = doc.toByteArray();
    // XML forbids "--" inside a comment and a "-" just before the closing "-->". The writer adds
    // spaces, so "a -- b-" reads back as "a - - b- ".
    EXPECT_EQ(XmlDocument::parse(out).root()->child(0)->value(), "a - - b- ");
}

} // namespace
} // namespace scribane::testing
