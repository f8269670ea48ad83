// Text boxes of the document's own shapes are the body's text-frame
// stories: what the body pass searched through StoryRanges is what the
// shapes pass would reach through Shapes(i).TextFrame.TextRange, so that
// pass leaves them when the job looks in the body. Header boxes are no body.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"

#include "shape_fixtures.h"

#include "engine/look_in/body_text_boxes.h"
#include "engine/look_in/word_calls.h"
#include "jobmodel/search_line.h"

namespace scribane::testing {
namespace {

using ole::OleObject;
using namespace word::test;

// Word ends a frame's text with a paragraph mark, hence the "\r" in every expected value.
QString frameText(const OleObject& shape)
{
    return shape.getObject(QStringLiteral("TextFrame")).getObject(QStringLiteral("TextRange")).get(QStringLiteral("Text")).toString();
}

class BodyTextBoxes : public JobTest {};

TEST_F(BodyTextBoxes, TheBodyPassSearchesTheTextFramesOfTheDocumentsShapesAndInlineShapesButNotOfHeaderShapes)
{
    // The body holds three shape runs: a text box pair, a group of two boxes and an inline
    // drawing. Each of them must come out with "cat" replaced.
    const std::string body = "<w:p>" + shapeRun(textBoxPair(para({"single cat"}), para({"single cat"}))) + "</w:p><w:p>" +
                             shapeRun(groupOfTwoBoxes(para({"grouped cat one"}), para({"grouped cat two"}))) + "</w:p><w:p>" +
                             shapeRun(drawing(wpsTextBox(para({"inline cat"}), "Inline Box"), kShapeUri, false, "Inline Box")) + "</w:p>";
    // The section's header reference puts the "Head Box" shape into a header story rather than the
    // body.
    const std::string document = "<w:document " + std::string(kWordNs) + "><w:body>" + body +
                                 "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/></w:sectPr></w:body></w:document>";
    // The builder starts empty because documentXml below replaces the whole body.
    DocxBuilder builder("");
    builder.documentXml(document).header("rIdH1", "header1.xml",
                                         "<w:p>" + shapeRun(textBoxPair(para({"header cat"}), para({"header cat"}), "Head Box")) + "</w:p>");
    const QString file = path(QStringLiteral("boxes.docx"));
    builder.write(file);

    FakeReplaceJob job;
    job.addLine(QStringLiteral("cat"), QStringLiteral("dog"));
    job.open(file);
    // Only the body places are searched here, so any change seen inside a shape came through the
    // body's text-frame stories.
    job.places.searchBody(job.document);

    const OleObject shapes = job.document.getObject(QStringLiteral("Shapes"));
    // The document's Shapes count two: the box pair counts as one shape and the group as another.
    // The inline drawing is listed under InlineShapes instead.
    ASSERT_EQ(shapes.get(QStringLiteral("Count")).toInt(), 2);
    EXPECT_EQ(frameText(itemOf(shapes, 1)), QStringLiteral("single dog\r"));
    const OleObject group = itemOf(shapes, 2).getObject(QStringLiteral("GroupItems"));
    EXPECT_EQ(frameText(itemOf(group, 1)), QStringLiteral("grouped dog one\r"));
    EXPECT_EQ(frameText(itemOf(group, 2)), QStringLiteral("grouped dog two\r"));

    const OleObject inlineShapes = job.document.getObject(QStringLiteral("InlineShapes"));
    ASSERT_EQ(inlineShapes.get(QStringLiteral("Count")).toInt(), 1);
    EXPECT_EQ(frameText(itemOf(inlineShapes, 1)), QStringLiteral("inline dog\r"));

    const OleObject headerShapes = itemOf(itemOf(job.document.getObject(QStringLiteral("Sections")), 1).getObject(QStringLiteral("Headers")), 1)
                                       .getObject(QStringLiteral("Shapes"));
    // The header box still reads "cat" after the body search.
    EXPECT_EQ(frameText(itemOf(headerShapes, 1)), QStringLiteral("header cat\r")) << "searched by the header places only";
}

// lineRanges holds one look-in bitmask per job line. searched is the expected answer of
// bodyPassSearchesTextBoxes.
struct RangesCase {
    std::vector<int> lineRanges;
    bool searched;
};

class BodyPassRuns : public JobTest, public ::testing::WithParamInterface<RangesCase> {};

TEST_P(BodyPassRuns, WhenALineOfTheJobLooksInTheBody)
{
    FakeReplaceJob job;
    // Each value adds one line and sets its look-in bitmask through SetRanges.
    for (int ranges : GetParam().lineRanges)
        job.addLine(QStringLiteral("a"), QStringLiteral("b")).SetRanges(ranges);
    EXPECT_EQ(bodyPassSearchesTextBoxes(job.replaceSettings()), GetParam().searched);
}

// In these cases the answer is true just when some line sets the liBody bit. This holds whether
// liShapes sits on that line or on another, and liShapes or liHeaders alone give false.
INSTANTIATE_TEST_SUITE_P(BodyTextBoxes, BodyPassRuns,
                         ::testing::Values(RangesCase{{}, false}, RangesCase{{1 << liShapes}, false},
                                           RangesCase{{1 << liShapes | 1 << liHeaders, 1 << liHyperlinkAddresses}, false},
                                           RangesCase{{1 << liShapes, 1 << liBody}, true},
                                           RangesCase{{1 << liBody | 1 << liShapes}, true}));

} // namespace
} // namespace scribane::testing
