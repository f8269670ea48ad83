// The link sources of linked pictures and objects: LinkFormat exists only
// for a shape with a link, SourceFullName reads the relationship target as a
// path, and a put changes the relationship and the INCLUDEPICTURE or LINK
// field code together, giving a shape whose relationship others share one
// of its own first.

#include "shape_fixtures.h"

#include "platform/ole/ole_errors.h"


#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// A paragraph holding `shapeRunXml` as the result of a complex field whose
// instruction is split into `codeRuns`.
std::string inField(const std::vector<std::string>& codeRuns, const std::string& shapeRunXml)
{
    // The field takes this shape: a plain "see " run, the begin mark, and one instrText run per
    // code piece. Then come the separate mark, the shape as the field result, the end mark and "
    // after".
    std::string xml = "<w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
    for (const std::string& code : codeRuns)
        xml += "<w:r><w:instrText xml:space=\"preserve\">" + code + "</w:instrText></w:r>";
    return xml + "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + shapeRunXml +
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t xml:space=\"preserve\"> after</w:t></w:r></w:p>";
}

// A shape run whose picture names only an external link and no stored image; `anchored` makes it a
// floating shape instead of an inline one.
std::string linkedPicture(const char* relationshipId = "rIdLink", bool anchored = false)
{
    return shapeRun(drawing(picture(std::string("r:link=\"") + relationshipId + "\""), kPictureUri, anchored, "Linked"));
}

// Every package is opened under the same file name; inlineLink gets the LinkFormat of the inline
// shape at a 1-based index.
class LinkFormatTest : public ShapeDocumentTest {
protected:
    OleObject open(const QByteArray& package) { return ShapeDocumentTest::open(package, QStringLiteral("links.docx")); }
    OleObject inlineLink(const OleObject& document, int index)
    {
        return item(document.getObject(QStringLiteral("InlineShapes")), index).getObject(QStringLiteral("LinkFormat"));
    }
};

TEST_F(LinkFormatTest, OnlyLinkedShapesHaveALinkFormat)
{
    struct Case {
        const char* name;
        std::string run;
        bool linked;
    };
    // A shape is linked when it names the external relationship rIdLink, through r:link, a VML
    // imagedata id, or an OLE object of type Link. rIdImage is added with false and stays a stored
    // part, so naming it gives no link.
    const Case cases[] = {
        {"embedded picture", shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false)), false},
        {"picture linked and stored", shapeRun(drawing(picture("r:embed=\"rIdImage\" r:link=\"rIdLink\""), kPictureUri, false)), true},
        {"VML picture of an external relationship", shapeRun("<w:pict>" + vmlShape("<v:imagedata r:id=\"rIdLink\"/>", false) + "</w:pict>"), true},
        {"VML picture of a stored image", shapeRun("<w:pict>" + vmlShape("<v:imagedata r:id=\"rIdImage\"/>", false) + "</w:pict>"), false},
        {"embedded object", shapeRun(oleObject("Embed", "rIdImage")), false},
        {"linked object", shapeRun(oleObject("Link", "rIdLink")), true},
        {"inline VML without a picture", shapeRun("<w:pict>" + vmlShape("", false) + "</w:pict>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocxBuilder builder("<w:p>" + c.run + "</w:p>");
        builder.extra("word/media/image1.png", "png");
        OleObject document = open(withRelationships(builder, {{"word/document.xml", "rIdLink", "image", "file:///C:\\pics\\a.png"},
                                                              {"word/document.xml", "rIdImage", "image", "media/image1.png", false}}));
        // LinkFormat is a dispatch value even for an unlinked shape, which gives a null object
        // rather than an empty variant.
        const OleVariant link = item(document.getObject(QStringLiteral("InlineShapes")), 1).get(QStringLiteral("LinkFormat"));
        EXPECT_EQ(link.vt(), ole::VT_DISPATCH);
        EXPECT_EQ(!link.toObject().isNull(), c.linked);
        if (c.linked) {
            EXPECT_EQ(link.toObject().get(QStringLiteral("SourceFullName")).toString(), QStringLiteral("C:\\pics\\a.png"));
        }
        // Close with 0 discards changes, so each case starts from its own package.
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

TEST_F(LinkFormatTest, TargetsReadAsPaths)
{
    // In file URLs, percent escapes are decoded (%20 to a blank, %25 to %), and a host becomes a
    // //server path. A target that is not a file URL, whether relative or http, is returned
    // unchanged, escapes included.
    const std::pair<const char*, const char*> cases[] = {
        {"file:///C:\\My%20Pictures\\a%25b.png", "C:\\My Pictures\\a%b.png"},
        {"file:///C:/pics/a.png", "C:/pics/a.png"},
        {"file:///home/ann/a%20b.png", "/home/ann/a b.png"},
        {"file://server/share/a.png", "//server/share/a.png"},
        {"file:///\\\\server\\share\\a%20b.png", "\\\\server\\share\\a b.png"},
        {"..\\pics\\a b.png", "..\\pics\\a b.png"},
        {"http://example.com/a%20b.png", "http://example.com/a%20b.png"},
    };
    for (const auto& [target, path] : cases) {
        SCOPED_TRACE(target);
        OleObject document = open(withRelationships(DocxBuilder("<w:p>" + linkedPicture() + "</w:p>"),
                                                    {{"word/document.xml", "rIdLink", "image", target}}));
        OleObject link = inlineLink(document, 1);
        EXPECT_EQ(link.get(QStringLiteral("SourceFullName")).toString(), QString::fromUtf8(path));
        // A put reads back exactly.
        const QString next = QString::fromUtf8(path) + QStringLiteral("x");
        link.put(QStringLiteral("SourceFullName"), next);
        EXPECT_EQ(link.get(QStringLiteral("SourceFullName")).toString(), next);
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

// The relationship target and the path in the field code change together,
// however the code is split into runs.
TEST_F(LinkFormatTest, APutChangesTheRelationshipAndTheIncludePictureCode)
{
    struct Case {
        const char* name;
        std::vector<std::string> code;
    };
    // The same path is written whole, split over three instruction runs, and unquoted with extra
    // blanks and a MERGEFORMAT switch; the rewrite must handle all three.
    const Case cases[] = {
        {"one run", {" INCLUDEPICTURE \"C:\\\\pics\\\\old name.png\" \\d "}},
        {"path split across runs", {" INCLUDEPICTURE \"C:\\\\pi", "cs\\\\old ", "name.png\" \\d "}},
        {"unquoted path", {" INCLUDEPICTURE  C:\\\\pics\\\\old.png \\* MERGEFORMAT "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The relationship target and the field code name the same old file, and both are expected
        // to change with one put.
        OleObject document = open(withRelationships(DocxBuilder(inField(c.code, linkedPicture())),
                                                    {{"word/document.xml", "rIdLink", "image", "file:///C:\\pics\\old%20name.png"}}));
        OleObject link = inlineLink(document, 1);
        link.put(QStringLiteral("SourceFullName"), QStringLiteral("D:\\new place\\pic.png"));
        EXPECT_EQ(link.get(QStringLiteral("SourceFullName")).toString(), QStringLiteral("D:\\new place\\pic.png"));
        EXPECT_FALSE(document.get(QStringLiteral("Saved")).toBool());
        const OleObject body = document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
        // The field reads as its result only, the picture as \x01 between "see " and " after", so
        // rewriting the code leaves the visible text as it was.
        EXPECT_EQ(body.get(QStringLiteral("Text")).toString(), QStringLiteral("see \x01 after\r"));
        saveAndClose(document);

        const std::string rels = saved("word/_rels/document.xml.rels");
        // The new path is saved as a file URL, its blank escaped as %20, with TargetMode External.
        EXPECT_NE(rels.find("Target=\"file:///D:\\new%20place\\pic.png\" TargetMode=\"External\""), std::string::npos) << rels;
        const std::string xml = saved("word/document.xml");
        const std::string code = instructionText(xml);
        EXPECT_NE(code.find("INCLUDEPICTURE"), std::string::npos) << code;
        // In the field code the new path is quoted with its backslashes doubled, even where the
        // old one stood unquoted.
        EXPECT_NE(code.find("\"D:\\\\new place\\\\pic.png\""), std::string::npos) << code;
        EXPECT_EQ(code.find("old"), std::string::npos) << code;
        // The switches after the path survive the rewrite, whichever case supplied them.
        EXPECT_TRUE(code.find("\\d") != std::string::npos || code.find("MERGEFORMAT") != std::string::npos) << code;
        EXPECT_NE(xml.find("r:link=\"rIdLink\""), std::string::npos); // nobody else used it: no split

        // The saved document opens again and reads the new source.
        OleObject again = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
        EXPECT_EQ(inlineLink(again, 1).get(QStringLiteral("SourceFullName")).toString(), QStringLiteral("D:\\new place\\pic.png"));
        again.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

TEST_F(LinkFormatTest, ASharedRelationshipIsSplitOffFirst)
{
    // Two pictures name one relationship; a pair names it from both its copies.
    const std::string pair = shapeRun(alternate(drawing(picture("r:link=\"rIdLink\""), kPictureUri, false, "Pair"),
                                                "<w:pict>" + vmlShape("<v:imagedata r:id=\"rIdLink\"/>", false) + "</w:pict>", "a14"));
    // Inline shape 1 is the first linked picture and 2 is the pair; the pair's drawing and its VML
    // fallback both name rIdLink.
    OleObject document = open(withRelationships(DocxBuilder("<w:p>" + linkedPicture() + pair + "</w:p>"),
                                                {{"word/document.xml", "rIdLink", "image", "file:///C:\\pics\\shared.png"}}));
    // The put on the pair finds rIdLink also named by the first picture. So the pair gets a new
    // relationship for both its copies, and the first picture keeps the shared target.
    inlineLink(document, 2).put(QStringLiteral("SourceFullName"), QStringLiteral("C:\\pics\\own.png"));
    EXPECT_EQ(inlineLink(document, 1).get(QStringLiteral("SourceFullName")).toString(), QStringLiteral("C:\\pics\\shared.png"));
    EXPECT_EQ(inlineLink(document, 2).get(QStringLiteral("SourceFullName")).toString(), QStringLiteral("C:\\pics\\own.png"));
    // The first picture was alone with the relationship now: no further split.
    inlineLink(document, 1).put(QStringLiteral("SourceFullName"), QStringLiteral("C:\\pics\\first.png"));
    saveAndClose(document);

    const std::string rels = saved("word/_rels/document.xml.rels");
    EXPECT_NE(rels.find("Id=\"rIdLink\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                        "Target=\"file:///C:\\pics\\first.png\""),
              std::string::npos)
        << rels;
    const size_t own = rels.find("Target=\"file:///C:\\pics\\own.png\" TargetMode=\"External\"");
    ASSERT_NE(own, std::string::npos) << rels;
    // rfind walks back from the new target to the Id attribute of the same relationship element,
    // and +4 skips `Id="` to reach the id's first character.
    const size_t idAt = rels.rfind("Id=\"", own) + 4;
    const std::string newId = rels.substr(idAt, rels.find('"', idAt) - idAt);
    EXPECT_NE(newId, "rIdLink");
    const std::string xml = saved("word/document.xml");
    // Both copies of the pair name the new relationship; the first picture keeps the old one.
    EXPECT_NE(xml.find("r:link=\"" + newId + "\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("r:id=\"" + newId + "\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("r:link=\"rIdLink\""), std::string::npos) << xml;
}

TEST_F(LinkFormatTest, ALinkedObjectChangesItsLinkFieldsSecondArgument)
{
    const std::string body = "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                             "<w:r><w:instrText xml:space=\"preserve\"> LINK Excel.Sheet.12 \"C:\\\\data\\\\book.xlsx\" \"Sheet1!R1C1\" \\a \\f 4 \\h </w:instrText></w:r>"
                             "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                             shapeRun(oleObject("Link", "rIdOle")) + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    OleObject document = open(withRelationships(DocxBuilder(body), {{"word/document.xml", "rIdOle", "oleObject", "file:///C:\\data\\book.xlsx"}}));
    OleObject shape = item(document.getObject(QStringLiteral("InlineShapes")), 1);
    // Type 2 is a linked OLE object among inline shapes.
    EXPECT_EQ(shape.get(QStringLiteral("Type")).toInt(), 2);
    OleObject link = shape.getObject(QStringLiteral("LinkFormat"));
    EXPECT_EQ(link.get(QStringLiteral("SourceFullName")).toString(), QStringLiteral("C:\\data\\book.xlsx"));
    link.put(QStringLiteral("SourceFullName"), QStringLiteral("C:\\data\\book2.xlsx"));
    saveAndClose(document);
    // Only the LINK field's second argument, the path, changes; the program id, the item and the
    // switches stay as written.
    EXPECT_EQ(instructionText(saved("word/document.xml")),
              " LINK Excel.Sheet.12 \"C:\\\\data\\\\book2.xlsx\" \"Sheet1!R1C1\" \\a \\f 4 \\h ");
    EXPECT_NE(saved("word/_rels/document.xml.rels").find("Target=\"file:///C:\\data\\book2.xlsx\""), std::string::npos);
}

TEST_F(LinkFormatTest, ASimpleFieldAndAFloatingLinkedPicture)
{
    // One picture sits in a w:fldSimple, whose code lives in the w:instr attribute. A second,
    // floating picture has a plain path as its target and no field around it.
    const std::string body = "<w:p><w:fldSimple w:instr=\" INCLUDEPICTURE &quot;C:\\\\a.png&quot; \\d \">" + linkedPicture() + "</w:fldSimple>" +
                             linkedPicture("rIdFloat", true) + "</w:p>";
    OleObject document = open(withRelationships(DocxBuilder(body), {{"word/document.xml", "rIdLink", "image", "file:///C:\\a.png"},
                                                                    {"word/document.xml", "rIdFloat", "image", "C:\\float.png"}}));
    inlineLink(document, 1).put(QStringLiteral("SourceFullName"), QStringLiteral("C:\\b.png"));
    OleObject floating = item(document.getObject(QStringLiteral("Shapes")), 1);
    // Type 11 is a linked picture among floating shapes.
    EXPECT_EQ(floating.get(QStringLiteral("Type")).toInt(), 11);
    OleObject link = floating.getObject(QStringLiteral("LinkFormat"));
    EXPECT_EQ(link.get(QStringLiteral("SourceFullName")).toString(), QStringLiteral("C:\\float.png"));
    link.put(QStringLiteral("SourceFullName"), QStringLiteral("C:\\float2.png"));
    saveAndClose(document);
    const std::string xml = saved("word/document.xml");
    // The simple field's attribute is rewritten in place, with its quotes escaped as &quot;.
    EXPECT_NE(xml.find("w:instr=\" INCLUDEPICTURE &quot;C:\\\\b.png&quot; \\d \""), std::string::npos) << xml;
    const std::string rels = saved("word/_rels/document.xml.rels");
    // The floating picture's target stays a plain path, as it was read, while the inline one, read
    // from a file URL, is written as one.
    EXPECT_NE(rels.find("Target=\"C:\\float2.png\""), std::string::npos) << rels;
    EXPECT_NE(rels.find("Target=\"file:///C:\\b.png\""), std::string::npos) << rels;
}

TEST_F(LinkFormatTest, AProtectedDocumentRefusesANewSource)
{
    DocxBuilder builder("<w:p>" + linkedPicture() + "</w:p>");
    builder.settingsXml("<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>");
    OleObject document = open(withRelationships(builder, {{"word/document.xml", "rIdLink", "image", "C:\\a.png"}}));
    OleObject link = inlineLink(document, 1);
    // A put under read-only enforcement throws EOleException and changes nothing: the source reads
    // as before and Saved stays true.
    EXPECT_THROW(link.put(QStringLiteral("SourceFullName"), QStringLiteral("C:\\b.png")), ole::EOleException);
    EXPECT_EQ(link.get(QStringLiteral("SourceFullName")).toString(), QStringLiteral("C:\\a.png"));
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool());
}

} // namespace
} // namespace scribane::word
