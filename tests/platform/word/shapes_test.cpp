// Shapes and inline shapes through the automation surface, as the engine
// reaches them: the collections of the document and of each header and
// footer, shape types, group items, the text frame of a text box (both of
// its copies edited), and the corpus's shapes read without an error.

#include "shape_fixtures.h"

#include "platform/ole/ole_errors.h"

#include "tests/support/corpus_folder.h"

#include <QDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// Binds the o: prefix on the w:pict of the VML picture case, whose image data uses o:title.
const char* const kVmlNs = "xmlns:o=\"urn:schemas-microsoft-com:office:office\"";

// Replace 2 makes Find.Execute replace every match in the range. The returned value is dropped, so
// a range with no match passes silently.
void replaceAll(const OleObject& range, const QString& from, const QString& to)
{
    range.getObject(QStringLiteral("Find"))
        .call(QStringLiteral("Execute"), {},
              {{QStringLiteral("FindText"), from}, {QStringLiteral("ReplaceWith"), to}, {QStringLiteral("Replace"), std::int32_t(2)}});
}

class ShapesTest : public ShapeDocumentTest {
protected:
    // TextFrame and then TextRange are each looked up, so a shape may raise at either step.
    OleObject textRange(const OleObject& shape)
    {
        return shape.getObject(QStringLiteral("TextFrame")).getObject(QStringLiteral("TextRange"));
    }
};

// Counts occurrences that do not overlap, because the search resumes after the whole piece. For
// example, "aaaa" holds "aa" twice, not three times.
int countOf(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

TEST_F(ShapesTest, FloatingShapesHaveWordsTypes)
{
    // Each case sets one floating shape between a table and an inline picture. Shapes given text
    // keep the plain shape's type, while both kinds of text box share theirs.
    struct Case {
        const char* name;
        std::string run;
        int type;
    };
    const std::string box = "<w:p><w:r><w:t>boxed</w:t></w:r></w:p>";
    const std::string group = "<wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:grpSpPr/>" +
                              wpsTextBox(box) + "<wps:wsp><wps:spPr/><wps:bodyPr/></wps:wsp></wpg:wgp>";
    const Case cases[] = {
        {"text box pair", textBoxPair(box, box), 17},
        {"group", drawing(group, kGroupUri), 6},
        {"picture", drawing(picture("r:embed=\"rIdImage\""), kPictureUri), 13},
        {"linked picture", drawing(picture("r:link=\"rIdLink\""), kPictureUri), 11},
        {"shape without text", drawing("<wps:wsp><wps:spPr/><wps:bodyPr/></wps:wsp>", kShapeUri), 1},
        {"shape given text", drawing("<wps:wsp><wps:cNvSpPr/><wps:spPr/><wps:txbx><w:txbxContent>" + box +
                                     "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>", kShapeUri), 1},
        {"canvas", drawing("<wpc:wpc xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\"/>", kCanvasUri), 20},
        {"chart", drawing("<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdChart\"/>", kChartUri), 3},
        {"SmartArt", drawing("<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rIdDm\"/>", kDiagramUri), 24},
        {"VML text box", "<w:pict>" + vmlShape("<v:textbox><w:txbxContent>" + box + "</w:txbxContent></v:textbox>") + "</w:pict>", 17},
        {"VML rectangle", "<w:pict><v:rect style=\"position:absolute;width:10pt;height:10pt\"/></w:pict>", 1},
        {"VML rectangle given text", "<w:pict><v:rect style=\"position:absolute\"><v:textbox><w:txbxContent>" + box +
                                     "</w:txbxContent></v:textbox></v:rect></w:pict>", 1},
        {"VML group", "<w:pict><v:group style=\"position:absolute;width:10pt\"><v:rect/><v:oval/></v:group></w:pict>", 6},
        {"VML picture", std::string("<w:pict ") + kVmlNs + ">" + vmlShape("<v:imagedata r:id=\"rIdImage\" o:title=\"\"/>") + "</w:pict>", 13},
        {"floating embedded object", oleObject("Embed", "rIdOle", true), 7},
        {"floating linked object", oleObject("Link", "rIdOle", true), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A table and an inline picture around the shape are neither counted nor typed as shapes.
        const std::string body = "<w:tbl><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p>" + shapeRun(c.run) +
                                 shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false)) + "</w:p>";
        // Every case writes the same shapes.docx; the previous case's document is closed before
        // the next one writes over it.
        OleObject document = open(DocxBuilder(body));
        OleObject shapes = document.getObject(QStringLiteral("Shapes"));
        // Neither the table cell's paragraph nor the inline picture may add to the floating count.
        ASSERT_EQ(shapes.get(QStringLiteral("Count")).toInt(), 1);
        EXPECT_EQ(item(shapes, 1).get(QStringLiteral("Type")).toInt(), c.type);
        EXPECT_EQ(document.getObject(QStringLiteral("InlineShapes")).get(QStringLiteral("Count")).toInt(), 1);
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

TEST_F(ShapesTest, InlineShapesHaveWordsInlineTypes)
{
    struct Case {
        const char* name;
        std::string run;
        int type;
    };
    // A picture with both r:embed and r:link takes the linked type rather than the embedded one.
    // The AlternateContent pair of an inline picture is counted once.
    const Case cases[] = {
        {"picture", drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false), 3},
        {"linked picture", drawing(picture("r:embed=\"rIdImage\" r:link=\"rIdLink\""), kPictureUri, false), 4},
        {"embedded object", oleObject("Embed", "rIdOle"), 1},
        {"linked object", oleObject("Link", "rIdOle"), 2},
        {"inline VML", "<w:pict>" + vmlShape("", false) + "</w:pict>", 3},
        {"chart", drawing("<c:chart xmlns:c=\"http://schemas.openxmlformats.org/drawingml/2006/chart\" r:id=\"rIdChart\"/>", kChartUri, false), 12},
        {"pair of an inline picture", alternate(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false), "<w:pict>" + vmlShape("", false) + "</w:pict>"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shape follows a text run in the same paragraph, so it is inline text, not a
        // paragraph of its own.
        OleObject document = open(DocxBuilder("<w:p><w:r><w:t>a</w:t></w:r>" + shapeRun(c.run) + "</w:p>"));
        OleObject inlineShapes = document.getObject(QStringLiteral("InlineShapes"));
        ASSERT_EQ(inlineShapes.get(QStringLiteral("Count")).toInt(), 1);
        EXPECT_EQ(item(inlineShapes, 1).get(QStringLiteral("Type")).toInt(), c.type);
        EXPECT_EQ(document.getObject(QStringLiteral("Shapes")).get(QStringLiteral("Count")).toInt(), 0);
        // An inline shape without text has no text frame; the engine's search of inline shapes ends there.
        EXPECT_THROW(item(inlineShapes, 1).getObject(QStringLiteral("TextFrame")), ole::EOleException);
        // A caller that expects it is answered the same error.
        const ole::OleAnswer frame = item(inlineShapes, 1).tryGet(QStringLiteral("TextFrame"));
        ASSERT_TRUE(frame.failed());
        EXPECT_EQ(frame.failure->message, messageOf([&] { item(inlineShapes, 1).getObject(QStringLiteral("TextFrame")); }));
        // Only the end of the message is fixed here; the chained-box test checks that the message
        // starts with the document's quoted path.
        EXPECT_TRUE(frame.failure->message.endsWith(QStringLiteral(": the inline shape holds no text; it has no text frame.")));
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

// Only the shapes anchored in the story itself are listed: a pair is one
// shape, a shape inside a text box belongs to the box, a deleted one is gone,
// a picture shown by an INCLUDEPICTURE field is an inline shape.
TEST_F(ShapesTest, CollectionsListTheStorysOwnShapesOnce)
{
    // The text box holds an anchored and an inline picture. Neither may appear in the document's
    // collections, because both belong to the box's story.
    const std::string inner = "<w:p>" + shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, true, "Inner")) +
                              shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false, "Inner inline")) + "</w:p>";
    // The paragraph order is: the pair named Outer, an anchored picture inside w:del, Second, and
    // then an INCLUDEPICTURE field whose result is a linked inline picture.
    const std::string body =
        "<w:p>" + shapeRun(textBoxPair(inner, inner, "Outer")) +
        "<w:del w:id=\"1\" w:author=\"A\" w:date=\"2020-01-01T00:00:00Z\">" + shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, true, "Deleted")) +
        "</w:del>" + shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, true, "Second")) + "</w:p>"
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> INCLUDEPICTURE \"C:\\\\a.png\" \\d </w:instrText></w:r>"
        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + shapeRun(drawing(picture("r:link=\"rIdLink\""), kPictureUri, false, "Included")) +
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    OleObject document = open(DocxBuilder(body));
    OleObject shapes = document.getObject(QStringLiteral("Shapes"));
    // Two shapes: Outer and Second. Inner lives in the box, and Deleted is inside a deletion.
    ASSERT_EQ(shapes.get(QStringLiteral("Count")).toInt(), 2);
    EXPECT_EQ(item(shapes, 1).get(QStringLiteral("Name")).toString(), QStringLiteral("Outer"));
    EXPECT_EQ(item(shapes, 2).get(QStringLiteral("Name")).toString(), QStringLiteral("Second"));
    // Looking up by "second" finds "Second", so name lookup ignores case. The type is the same as
    // an anchored embedded picture's.
    EXPECT_EQ(shapes.call(QStringLiteral("Item"), {QStringLiteral("second")}).toObject().get(QStringLiteral("Type")).toInt(), 13);
    OleObject inlineShapes = document.getObject(QStringLiteral("InlineShapes"));
    ASSERT_EQ(inlineShapes.get(QStringLiteral("Count")).toInt(), 1);
    // The field's picture is linked, so it gets the linked inline picture's type.
    EXPECT_EQ(item(inlineShapes, 1).get(QStringLiteral("Type")).toInt(), 4);
    // Indexes outside 1..Count raise at both ends.
    EXPECT_THROW(item(shapes, 3), ole::EOleException);
    EXPECT_THROW(item(shapes, 0), ole::EOleException);
}

TEST_F(ShapesTest, AGroupOfTwoTextBoxesListsBothAndEachEditReachesBothCopies)
{
    const std::string body = "<w:p><w:r><w:t>before</w:t></w:r>" +
                             shapeRun(groupOfTwoBoxes("<w:p><w:r><w:t>first alpha</w:t></w:r></w:p>",
                                                      "<w:p><w:r><w:t>second alpha</w:t></w:r></w:p>")) +
                             "</w:p>";
    OleObject document = open(DocxBuilder(body));
    // The group is the document's only shape; its items are reached only through GroupItems.
    OleObject group = item(document.getObject(QStringLiteral("Shapes")), 1);
    EXPECT_EQ(group.get(QStringLiteral("Type")).toInt(), 6);
    EXPECT_EQ(group.get(QStringLiteral("Name")).toString(), QStringLiteral("Group 1"));
    // A group has no text of its own; its items do.
    EXPECT_THROW(textRange(group), ole::EOleException);
    OleObject items = group.getObject(QStringLiteral("GroupItems"));
    ASSERT_EQ(items.get(QStringLiteral("Count")).toInt(), 2);
    const OleObject first = item(items, 1);
    const OleObject second = item(items, 2);
    // Each item of the group has the text box type, like a text box pair.
    EXPECT_EQ(first.get(QStringLiteral("Type")).toInt(), 17);
    EXPECT_EQ(second.get(QStringLiteral("Name")).toString(), QStringLiteral("Text Box 3"));
    // A plain item has no GroupItems of its own.
    EXPECT_THROW(first.getObject(QStringLiteral("GroupItems")), ole::EOleException);

    // The text frame is the box's story, the one NextStoryRange walks.
    OleObject firstRange = textRange(first);
    EXPECT_EQ(firstRange.get(QStringLiteral("StoryType")).toInt(), 5);
    EXPECT_EQ(firstRange.get(QStringLiteral("Text")).toString(), QStringLiteral("first alpha\r"));
    // The boxes get different replacements, so the saved XML shows that each edit reached only its
    // own box's two copies.
    replaceAll(firstRange, QStringLiteral("alpha"), QStringLiteral("omega"));
    replaceAll(textRange(second), QStringLiteral("alpha"), QStringLiteral("sigma"));
    // Story index 5 starts at the first box; NextStoryRange then moves to the second box, in group
    // order.
    OleObject story = document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(5)}).toObject();
    EXPECT_EQ(story.get(QStringLiteral("Text")).toString(), QStringLiteral("first omega\r"));
    EXPECT_EQ(story.getObject(QStringLiteral("NextStoryRange")).get(QStringLiteral("Text")).toString(), QStringLiteral("second sigma\r"));
    // The ShapeRange cannot search: the engine's replace on it fails by name.
    OleObject shapeRange = first.getObject(QStringLiteral("ShapeRange"));
    EXPECT_EQ(shapeRange.get(QStringLiteral("Count")).toInt(), 1);
    // Only EOleSysError is caught. Any other exception escapes and fails the test, and FAIL()
    // catches a Find that succeeds.
    try {
        shapeRange.getObject(QStringLiteral("Find"));
        FAIL() << "ShapeRange has a Find";
    } catch (const ole::EOleSysError& error) {
        EXPECT_EQ(error.errorCode(), ole::DISP_E_UNKNOWNNAME);
    }
    saveAndClose(document);

    // The file is read after saveAndClose. Four w:txbxContent elements are two boxes with two
    // copies each.
    const std::string xml = saved("word/document.xml");
    EXPECT_EQ(countOf(xml, "first omega"), 2) << xml; // DrawingML box and VML copy
    EXPECT_EQ(countOf(xml, "second sigma"), 2) << xml;
    EXPECT_EQ(countOf(xml, "alpha"), 0) << xml;
    EXPECT_EQ(countOf(xml, "<w:txbxContent>"), 4);
    // The text outside the group survives the rewrite of the group's copies.
    EXPECT_NE(xml.find("<w:t>before</w:t>"), std::string::npos);
}

TEST_F(ShapesTest, ANestedGroupIsOneItem)
{
    // The inner grpSp holds a box and a picture, and is named through its own cNvPr.
    const std::string inner = "<wpg:grpSp><wpg:cNvPr id=\"4\" name=\"Inner group\"/><wpg:grpSpPr/>" + wpsTextBox("<w:p/>") +
                              picture("r:embed=\"rIdImage\"") + "</wpg:grpSp>";
    const std::string group = "<wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"><wpg:grpSpPr/>" +
                              inner + wpsTextBox("<w:p/>", "Outer box") + "</wpg:wgp>";
    OleObject document = open(DocxBuilder("<w:p>" + shapeRun(drawing(group, kGroupUri)) + "</w:p>"));
    OleObject items = item(document.getObject(QStringLiteral("Shapes")), 1).getObject(QStringLiteral("GroupItems"));
    // The nested group counts as one item next to Outer box; its box and picture do not add to the
    // outer count.
    ASSERT_EQ(items.get(QStringLiteral("Count")).toInt(), 2);
    OleObject nested = item(items, 1);
    EXPECT_EQ(nested.get(QStringLiteral("Type")).toInt(), 6);
    EXPECT_EQ(nested.get(QStringLiteral("Name")).toString(), QStringLiteral("Inner group"));
    OleObject nestedItems = nested.getObject(QStringLiteral("GroupItems"));
    ASSERT_EQ(nestedItems.get(QStringLiteral("Count")).toInt(), 2);
    EXPECT_EQ(item(nestedItems, 1).get(QStringLiteral("Type")).toInt(), 17);
    EXPECT_EQ(item(nestedItems, 2).get(QStringLiteral("Type")).toInt(), 13);
    EXPECT_EQ(item(items, 2).get(QStringLiteral("Name")).toString(), QStringLiteral("Outer box"));
}

TEST_F(ShapesTest, AHeaderTextBoxIsTheHeadersShapeOnly)
{
    const std::string box = textBoxPair("<w:p><w:r><w:t>head alpha</w:t></w:r></w:p>", "<w:p><w:r><w:t>head alpha</w:t></w:r></w:p>");
    // Only a default header is referenced, yet the tests below read footer 1 and header 2 as well
    // and expect no shapes in them.
    DocxBuilder builder("<w:p><w:r><w:t>body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/></w:sectPr>");
    builder.header("rIdH1", "header1.xml", "<w:p><w:r><w:t>header</w:t></w:r>" + shapeRun(box) + "</w:p>");
    OleObject document = open(builder);
    // A header's text box is not one of the document's shapes.
    EXPECT_EQ(document.getObject(QStringLiteral("Shapes")).get(QStringLiteral("Count")).toInt(), 0);
    OleObject section = item(document.getObject(QStringLiteral("Sections")), 1);
    OleObject header = item(section.getObject(QStringLiteral("Headers")), 1);
    EXPECT_EQ(item(section.getObject(QStringLiteral("Footers")), 1).getObject(QStringLiteral("Shapes")).get(QStringLiteral("Count")).toInt(), 0);
    EXPECT_EQ(item(section.getObject(QStringLiteral("Headers")), 2).getObject(QStringLiteral("Shapes")).get(QStringLiteral("Count")).toInt(), 0);
    OleObject shapes = header.getObject(QStringLiteral("Shapes"));
    ASSERT_EQ(shapes.get(QStringLiteral("Count")).toInt(), 1);
    OleObject range = textRange(item(shapes, 1));
    EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), QStringLiteral("head alpha\r"));
    replaceAll(range, QStringLiteral("alpha"), QStringLiteral("omega"));
    // The same story on every call.
    EXPECT_EQ(textRange(item(shapes, 1)).get(QStringLiteral("Text")).toString(), QStringLiteral("head omega\r"));
    // The header's own range excludes the box's text; it reads only "header" with its paragraph
    // mark.
    EXPECT_EQ(header.getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString(), QStringLiteral("header\r"));
    EXPECT_EQ(header.getObject(QStringLiteral("InlineShapes")).get(QStringLiteral("Count")).toInt(), 0);
    saveAndClose(document);
    const std::string xml = saved("word/header1.xml");
    // Both the DrawingML and the VML copies in header1.xml carry the edit.
    EXPECT_EQ(countOf(xml, "head omega"), 2) << xml;
    EXPECT_EQ(countOf(xml, "alpha"), 0) << xml;
}

TEST_F(ShapesTest, TextFramesOfShapesWithoutTextAndOfChainedBoxes)
{
    // Follower has no txbx, only a linkedTxbx, so its text is the chain's and is held by the first
    // box.
    const std::string linked = "<wps:wsp><wps:cNvPr id=\"9\" name=\"Follower\"/><wps:spPr/><wps:linkedTxbx id=\"1\" seq=\"1\"/><wps:bodyPr/></wps:wsp>";
    const std::string body = "<w:p>" + shapeRun(drawing(wpsTextBox("<w:p><w:r><w:t>chain text</w:t></w:r></w:p>"), kShapeUri)) +
                             shapeRun(drawing(linked, kShapeUri)) + shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, true, "Picture 3")) + "</w:p>";
    OleObject document = open(DocxBuilder(body));
    OleObject shapes = document.getObject(QStringLiteral("Shapes"));
    ASSERT_EQ(shapes.get(QStringLiteral("Count")).toInt(), 3);
    EXPECT_EQ(textRange(item(shapes, 1)).get(QStringLiteral("Text")).toString(), QStringLiteral("chain text\r"));
    // The chain's text belongs to its first box: a later box reads empty.
    OleObject follower = textRange(item(shapes, 2));
    EXPECT_EQ(follower.get(QStringLiteral("Text")).toString(), QString());
    // The replacement in the follower finds nothing and leaves the first box unchanged, so the
    // chain's text cannot be reached through a later box.
    replaceAll(follower, QStringLiteral("chain"), QStringLiteral("x"));
    EXPECT_EQ(textRange(item(shapes, 1)).get(QStringLiteral("Text")).toString(), QStringLiteral("chain text\r"));
    // The message for the picture starts with the document's quoted path and names the picture.
    const QString message = messageOf([&] { textRange(item(shapes, 3)); });
    EXPECT_TRUE(message.startsWith(QLatin1Char('"') + file + QLatin1Char('"'))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Picture"))) << message.toStdString();
    // The picture's TextFrame can be obtained; only its TextRange fails, and tryGet reports the
    // same message that the throw carried.
    const ole::OleAnswer range = item(shapes, 3).getObject(QStringLiteral("TextFrame")).tryGet(QStringLiteral("TextRange"));
    ASSERT_TRUE(range.failed());
    EXPECT_EQ(range.failure->message, message);
    // For a real box the same lookup through tryGet succeeds.
    EXPECT_FALSE(item(shapes, 1).getObject(QStringLiteral("TextFrame")).tryGet(QStringLiteral("TextRange")).failed());
}

TEST_F(ShapesTest, AShapeWhoseTextWasDeletedWithItRaises)
{
    const std::string body = "<w:p><w:r><w:t>cut</w:t></w:r>" + shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false)) +
                             "<w:r><w:t>here</w:t></w:r></w:p>";
    OleObject document = open(DocxBuilder(body));
    OleObject picture = item(document.getObject(QStringLiteral("InlineShapes")), 1);
    EXPECT_EQ(picture.get(QStringLiteral("Type")).toInt(), 3);
    OleObject main = document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    // The inline picture reads as \x01 in the story text.
    EXPECT_EQ(main.get(QStringLiteral("Text")).toString(), QStringLiteral("cut\x01here\r"));
    // ^g matches that picture, so the replacement deletes it together with the words around it.
    replaceAll(main, QStringLiteral("cut^ghere"), QStringLiteral("gone"));
    EXPECT_EQ(main.get(QStringLiteral("Text")).toString(), QStringLiteral("gone\r"));
    EXPECT_EQ(document.getObject(QStringLiteral("InlineShapes")).get(QStringLiteral("Count")).toInt(), 0);
    // The object obtained before the edit now raises on every read.
    EXPECT_EQ(messageOf([&] { picture.get(QStringLiteral("Type")); }), QStringLiteral("The object has been deleted."));
}

// Every document of the corpus: each shape and inline shape of the body and
// of every header and footer is read the way the engine reads it, and only
// the members Word refuses raise.
TEST_F(ShapesTest, CorpusShapesEnumerateWithoutErrors)
{
    const QDir corpus(testing::CorpusFolder(QStringLiteral("docx")));
    const QStringList files = corpus.entryList({QStringLiteral("*.docx"), QStringLiteral("*.docm"), QStringLiteral("*.dotx"),
                                                QStringLiteral("*.dotm")},
                                               QDir::Files, QDir::Name);
    // Without corpus files the test is skipped instead of passing on zero documents.
    if (files.isEmpty())
        GTEST_SKIP() << "no corpus";
    int shapesSeen = 0;
    int textFrames = 0;
    // Groups are walked down to their items, and the type 19 must never appear. A failed text
    // frame read is swallowed and only successes are counted. LinkFormat is queried only when it
    // holds an object. ShapeRange is read only for floating shapes.
    std::function<void(const OleObject&, bool)> visit = [&](const OleObject& shape, bool isInline) {
        ++shapesSeen;
        const int type = shape.get(QStringLiteral("Type")).toInt();
        EXPECT_NE(type, 19);
        if (!isInline && type == 6) {
            const OleObject items = shape.getObject(QStringLiteral("GroupItems"));
            for (int k = 1; k <= items.get(QStringLiteral("Count")).toInt(); ++k)
                visit(item(items, k), false);
        }
        try {
            textRange(shape).get(QStringLiteral("Text"));
            ++textFrames;
        } catch (const ole::EOleException&) {
        }
        const OleVariant link = shape.get(QStringLiteral("LinkFormat"));
        if (!link.toObject().isNull())
            link.toObject().get(QStringLiteral("SourceFullName"));
        if (!isInline)
            shape.getObject(QStringLiteral("ShapeRange")).get(QStringLiteral("Type"));
    };
    auto visitAll = [&](const OleObject& owner) {
        for (const char* collection : {"Shapes", "InlineShapes"}) {
            const OleObject shapes = owner.getObject(QString::fromLatin1(collection));
            for (int k = 1; k <= shapes.get(QStringLiteral("Count")).toInt(); ++k)
                visit(item(shapes, k), collection[0] == 'I');
        }
    };
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        // The corpus file is copied into the test's folder, and the copy is the one opened.
        const QString copy = dir.filePath(name);
        QFile::copy(corpus.filePath(name), copy);
        OleObject document;
        try {
            document = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {copy, false, true}).toObject();
        } catch (const ole::EOleException&) {
            // Files that fail to open are skipped. Only errors after a successful open count as
            // failures.
            continue; // the corpus's damaged and unsupported files
        }
        try {
            visitAll(document);
            const OleObject sections = document.getObject(QStringLiteral("Sections"));
            for (int s = 1; s <= sections.get(QStringLiteral("Count")).toInt(); ++s)
                for (const char* kind : {"Headers", "Footers"})
                    for (int k = 1; k <= 3; ++k) {
                        // All three kinds of header and footer are read for each section. Ones
                        // linked to the previous section are not visited.
                        const OleObject place = item(item(sections, s).getObject(QString::fromLatin1(kind)), k);
                        if (!place.get(QStringLiteral("LinkToPrevious")).toBool())
                            visitAll(place);
                    }
        } catch (const ole::EOleException& error) {
            // An automation error fails this file, but the loop still closes the document and goes
            // on to the next one.
            ADD_FAILURE() << error.what();
        }
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
    // The lower bounds show that the corpus really exercised shapes and text frames.
    EXPECT_GT(shapesSeen, 100);
    EXPECT_GT(textFrames, 10);
}

} // namespace
} // namespace scribane::word
