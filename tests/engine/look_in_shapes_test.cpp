// The shapes places: text boxes (both of their copies), grouped boxes,
// header and footer shapes line by line, inline shapes, the cells of table
// shapes, and the source names of linked pictures and objects with the link
// report; one shape's error does not stop the next, and a body text box is
// searched once when the body pass has searched it.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"

#include "engine/job/job_status_window.h"
#include "engine/look_in/word_calls.h"

#include "shape_fixtures.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "platform/ole/ole_errors.h"

namespace scribane::testing {
namespace {

using ole::OleObject;
using ole::OleVariant;
using word::test::DocxBuilder;
using word::test::drawing;
using word::test::entryBytes;
using word::test::groupOfTwoBoxes;
using word::test::instructionText;
using word::test::kPictureUri;
using word::test::kShapeUri;
using word::test::picture;
using word::test::shapeRun;
using word::test::textBoxPair;
using word::test::vmlShape;
using word::test::withRelationships;
using word::test::wpsTextBox;
using word::test::writeFile;

// One bit per place index, so a line's ranges combine with | and a place is tested with &; Body |
// Shapes, for example, sets both the body bit and the shapes bit.
constexpr int Body = 1 << liBody;
constexpr int Headers = 1 << liHeaders;
constexpr int Shapes = 1 << liShapes;
constexpr int InlineShapes = 1 << liInlineShapes;
constexpr int Links = 1 << liLinks;

// Counts matches that do not overlap, because each new search starts just past the match before
// it: "cat" in "cat cat" counts 2, while "aa" in "aaa" counts 1.
int countOf(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size()))
        ++count;
    return count;
}

// A single paragraph with a single run; xml:space="preserve" keeps any leading or trailing spaces
// of the text.
std::string boxParagraph(const std::string& text)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// A paragraph whose INCLUDEPICTURE field shows a picture linked by rIdLink.
std::string includedPicture(const std::string& codePath)
{
    // The field code quotes codePath exactly as given. The field result holds a picture named
    // "Linked" whose relationship rIdLink is supplied by the test through withRelationships.
    return "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> INCLUDEPICTURE \"" +
           codePath + "\" \\d </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
           shapeRun(drawing(picture("r:link=\"rIdLink\""), kPictureUri, false, "Linked")) +
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
}

// Every test reaches the job through the raw pointer job. It points into fake, which SetUp creates
// after the base fixture is set up and TearDown releases before the base fixture is torn down.
class LookInShapes : public JobTest {
protected:
    // Writes the package and opens it as the job's document.
    void open(const QByteArray& package)
    {
        // Every open writes to the same shapes.docx, so a later open in a looped test overwrites
        // the package of the case before it.
        file = path(QStringLiteral("shapes.docx"));
        writeFile(file, package);
        job->open(file);
    }
    // Serialises the builder into package bytes, then takes the same path as a package given
    // directly.
    void open(const DocxBuilder& builder) { open(builder.bytes()); }
    // Adds the line to the fake job's own settings and sets its places. The line is returned by
    // reference, so a test can read ChangesCount after the passes.
    TSearchLine& addLine(const QString& find, const QString& replace, int ranges)
    {
        TSearchLine& line = job->addLine(find, replace);
        line.SetRanges(ranges);
        return line;
    }
    // The floating shapes of the main document; Word collections are indexed from 1.
    OleObject documentShapes() const { return job->document.getObject(QStringLiteral("Shapes")); }
    // The first header of the first section, which in these documents is the one named by the
    // default headerReference.
    OleObject primaryHeader() const
    {
        return itemOf(itemOf(job->document.getObject(QStringLiteral("Sections")), 1).getObject(QStringLiteral("Headers")), 1);
    }
    // Static because it only walks a shape's TextFrame to its TextRange and needs no fixture
    // state.
    static OleObject textRange(const OleObject& shape)
    {
        return shape.getObject(QStringLiteral("TextFrame")).getObject(QStringLiteral("TextRange"));
    }
    // The text of the document's shape `index`.
    QString textBox(int index = 1) const { return textRange(itemOf(documentShapes(), index)).get(QStringLiteral("Text")).toString(); }
    // Reads one part of the package on disk, so it only shows what the last save wrote.
    std::string saved(const char* part) const { return entryBytes(file, part).toStdString(); }
    // The collection is named by a Latin-1 string, either "Shapes" or "InlineShapes". The item at
    // index is asked for its LinkFormat's full source name.
    QString source(const char* collection, int index) const
    {
        return itemOf(job->document.getObject(QString::fromLatin1(collection)), index)
            .getObject(QStringLiteral("LinkFormat"))
            .get(QStringLiteral("SourceFullName"))
            .toString();
    }

    // The base fixture is set up first so the fake job is created after it.
    void SetUp() override
    {
        JobTest::SetUp();
        fake = std::make_unique<FakeReplaceJob>();
        job = fake.get();
    }
    // The reverse of SetUp: the job is destroyed before the base fixture tears down what the job
    // relied on.
    void TearDown() override
    {
        fake.reset();
        JobTest::TearDown();
    }

    // Made once the stand-in is registered.
    std::unique_ptr<FakeReplaceJob> fake;
    FakeReplaceJob* job = nullptr;
    QString file;
};

// --- text of shapes ------------------------------------------------------------

TEST_F(LookInShapes, ATextBoxIsReplacedInBothOfItsCopies)
{
    open(DocxBuilder("<w:p><w:r><w:t>body cat</w:t></w:r>" +
                     shapeRun(textBoxPair(boxParagraph("cat in a box"), boxParagraph("cat in a box"))) + "</w:p>"));
    TSearchLine& line = addLine(QStringLiteral("cat"), QStringLiteral("dog"), Shapes);
    // Only the shapes pass runs here, so the body's own "body cat" is left for a body pass that
    // never comes.
    job->places.searchShapes(documentShapes());
    job->saveAndClose();
    const std::string xml = saved("word/document.xml");
    EXPECT_EQ(countOf(xml, "dog in a box"), 2) << xml; // DrawingML box and its VML copy
    EXPECT_EQ(countOf(xml, "cat in a box"), 0) << xml;
    EXPECT_EQ(countOf(xml, "body cat"), 1) << "the body is no shape";
    // Both copies of the box change, yet the line counts a single change, because the pair is one
    // text box.
    EXPECT_EQ(line.ChangesCount(), 1);
}

TEST_F(LookInShapes, AGroupsItemsAreSearchedThroughTheGroup)
{
    open(DocxBuilder("<w:p>" + shapeRun(groupOfTwoBoxes(boxParagraph("first cat"), boxParagraph("second cat"))) + "</w:p>"));
    TSearchLine& line = addLine(QStringLiteral("cat"), QStringLiteral("dog"), Shapes);
    job->places.searchShapes(documentShapes());
    job->saveAndClose();
    const std::string xml = saved("word/document.xml");
    // Each grouped box is stored twice, so each replaced text appears twice, and the line counts
    // one change per grouped box.
    EXPECT_EQ(countOf(xml, "first dog"), 2) << xml;
    EXPECT_EQ(countOf(xml, "second dog"), 2) << xml;
    EXPECT_EQ(countOf(xml, "cat"), 0) << xml;
    EXPECT_EQ(line.ChangesCount(), 2);
}

// Only the lines that select shapes, in list order, each on what the one
// before it left.
TEST_F(LookInShapes, OnlyLinesSelectingShapesRunInListOrder)
{
    // Trace: first turns cat into dog, elsewhere is skipped because it lacks the shapes bit, and
    // second turns dog into bird. So the box ends as "bird", with one change each for first and
    // second and none for elsewhere.
    open(DocxBuilder("<w:p>" + shapeRun(textBoxPair(boxParagraph("cat"), boxParagraph("cat"))) + "</w:p>"));
    TSearchLine& first = addLine(QStringLiteral("cat"), QStringLiteral("dog"), Shapes | Headers);
    TSearchLine& elsewhere = addLine(QStringLiteral("dog"), QStringLiteral("cow"), Headers);
    TSearchLine& second = addLine(QStringLiteral("dog"), QStringLiteral("bird"), Shapes);
    job->places.searchShapes(documentShapes());
    EXPECT_EQ(textBox(), QStringLiteral("bird\r"));
    EXPECT_EQ(first.ChangesCount(), 1);
    EXPECT_EQ(elsewhere.ChangesCount(), 0);
    EXPECT_EQ(second.ChangesCount(), 1);
}

TEST_F(LookInShapes, AShapeWithoutTextDoesNotStopTheNextShape)
{
    // A picture and a shape with an empty text body come before the text box, which therefore ends
    // up as shape 3. The two shapes before it give the walk nothing to search, and the walk still
    // reaches the box.
    const std::string body = "<w:p>" + shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, true, "Picture 1")) +
                             shapeRun(drawing("<wps:wsp><wps:spPr/><wps:bodyPr/></wps:wsp>", kShapeUri, true, "Plain")) +
                             shapeRun(textBoxPair(boxParagraph("cat"), boxParagraph("cat"))) + "</w:p>";
    open(DocxBuilder(body));
    TSearchLine& line = addLine(QStringLiteral("cat"), QStringLiteral("dog"), Shapes);
    job->places.searchShapes(documentShapes());
    EXPECT_EQ(textBox(3), QStringLiteral("dog\r"));
    EXPECT_EQ(line.ChangesCount(), 1);
}

TEST_F(LookInShapes, AStoppedJobSearchesNoFurther)
{
    open(DocxBuilder("<w:p>" + shapeRun(groupOfTwoBoxes(boxParagraph("cat"), boxParagraph("cat"))) +
                     shapeRun(textBoxPair(boxParagraph("cat"), boxParagraph("cat"))) + "</w:p>"));
    TSearchLine& line = addLine(QStringLiteral("cat"), QStringLiteral("dog"), Shapes);
    // The stop flag is raised before the pass, so neither the group (shape 1) nor the box pair
    // (shape 2) is touched.
    job->flags.terminated = true;
    job->places.searchShapes(documentShapes());
    EXPECT_EQ(line.ChangesCount(), 0);
    EXPECT_EQ(textBox(2), QStringLiteral("cat\r"));
}

// The body pass searches the main document's text boxes (story 5) with every
// line of the job whenever any line looks in the body; the shapes passes
// then leave those boxes alone. A replacement holding its search text shows
// a second search: "cats" would become "catss".
TEST_F(LookInShapes, BodyTextBoxesAreSearchedOnce)
{
    // A case holds the places of each line and the expected text of the first box, of the first
    // grouped box and of the inline box.
    struct Case {
        const char* name;
        std::vector<int> lineRanges; // each line replaces "cat" by "cats"
        bool justFind;
        QString box;
        QString grouped;
        QString inlineBox;
        int finds; // counted for the lines together
    };
    // Trace of the second case: the body pass runs every line on the three body boxes. The first
    // line makes "cats" and the second makes "catss", which is 2 finds × 3 boxes = 6. The shapes
    // passes then skip those boxes. The grouped box holding "dog" never matches.
    const Case cases[] = {
        {"body and shapes on one line", {Body | Shapes | InlineShapes}, false, "cats\r", "cats\r", "cats\r", 3},
        {"body on one line, shapes on another", {Body, Shapes | InlineShapes}, false, "catss\r", "catss\r", "catss\r", 6},
        {"shapes without body", {Shapes | InlineShapes}, false, "cats\r", "cats\r", "cats\r", 3},
        {"search only, body and shapes", {Body | Shapes | InlineShapes}, true, "cat\r", "cat\r", "cat\r", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines and the search-only flag live in the fixture's settings, so every case resets them
        // before adding its own lines.
        job->settings->SearchLines()->Clear();
        job->settings->justfind = c.justFind;
        // The three searchable boxes are a floating pair, the first item of a group and an inline
        // text box.
        open(DocxBuilder("<w:p><w:r><w:t>intro</w:t></w:r>" + shapeRun(textBoxPair(boxParagraph("cat"), boxParagraph("cat"))) +
                         shapeRun(groupOfTwoBoxes(boxParagraph("cat"), boxParagraph("dog"))) +
                         shapeRun(drawing(wpsTextBox(boxParagraph("cat"), "Inline box"), kShapeUri, false, "Inline box")) + "</w:p>"));
        for (int ranges : c.lineRanges)
            addLine(QStringLiteral("cat"), QStringLiteral("cats"), ranges);
        // The run loop's order: the body pass, then the shapes passes.
        for (int i = 0; i < job->settings->SearchLines()->Count(); ++i)
            if (job->settings->SearchLine(i)->Ranges() & Body) {
                // The body pass runs at most once, whatever the number of lines with the body bit,
                // hence the break.
                job->places.searchBody(job->document);
                break;
            }
        // The shapes passes follow the body pass, the same order the run loop keeps.
        job->places.searchShapes(documentShapes());
        job->places.searchInlineShapes(job->document);
        int finds = 0;
        for (int i = 0; i < job->settings->SearchLines()->Count(); ++i)
            finds += job->settings->SearchLine(i)->ChangesCount();
        EXPECT_EQ(finds, c.finds);
        EXPECT_EQ(textBox(1), c.box);
        // Shape 2 is the group; its first item is the grouped "cat" box.
        EXPECT_EQ(textRange(itemOf(itemOf(documentShapes(), 2).getObject(QStringLiteral("GroupItems")), 1)).get(QStringLiteral("Text")).toString(),
                  c.grouped);
        EXPECT_EQ(textRange(itemOf(job->document.getObject(QStringLiteral("InlineShapes")), 1)).get(QStringLiteral("Text")).toString(),
                  c.inlineBox);
    }
}

// A whole job: the run loop's body pass and shapes passes together count
// and replace a text box once, and the link pass changes a linked picture
// and reports it.
TEST_F(LookInShapes, AJobSearchesABodyTextBoxOnceAndChangesLinks)
{
    // The package has a text box in the body and a floating picture whose relationship points at a
    // file: URI.
    open(withRelationships(DocxBuilder("<w:p><w:r><w:t>intro</w:t></w:r>" + shapeRun(textBoxPair(boxParagraph("cat"), boxParagraph("cat"))) +
                                       shapeRun(drawing(picture("r:link=\"rIdLink\""), kPictureUri, true, "Floating")) + "</w:p>"),
                           {{"word/document.xml", "rIdLink", "image", "file:///C:\\pics\\old.png"}}));
    // The fake's document is closed so that runJob can open the same file with its own job.
    job->closeWithoutSaving();
    auto settings = newSettings({file});
    settings->SetLinkReport(true);
    // JobTest::addLine is named in full because this fixture's addLine adds to the fake job and
    // not to the new settings.
    JobTest::addLine(*settings, QStringLiteral("cat"), QStringLiteral("cats")).SetRanges(Body | Shapes);
    JobTest::addLine(*settings, QStringLiteral("old"), QStringLiteral("new")).SetRanges(Links);
    ASSERT_TRUE(runJob(std::move(settings)));
    const std::string xml = saved("word/document.xml");
    // Both copies of the box read "cats" and none reads "catss", which shows the box was replaced
    // only once although the line covers both the body and shapes.
    EXPECT_EQ(countOf(xml, ">cats<"), 2) << xml;
    EXPECT_EQ(countOf(xml, "catss"), 0) << xml;
    EXPECT_NE(saved("word/_rels/document.xml.rels").find("C:\\pics\\new.png"), std::string::npos);
    const auto links = window.rows(TResultList::links);
    ASSERT_EQ(links.size(), 1u);
    // A link report row is the file name, a colon, then the old and new source.
    EXPECT_EQ(links[0].text, file + QStringLiteral(":C:\\pics\\old.png => C:\\pics\\new.png"));
    const auto changed = window.rows(TResultList::changed);
    ASSERT_FALSE(changed.empty());
    // Two changes are counted: one for the text box and one for the link.
    EXPECT_EQ(changed[0].text, file + QStringLiteral(" - At least 2 change(s) made"));
}

// --- inline shapes -----------------------------------------------------------------

TEST_F(LookInShapes, InlineTextBoxesAreSearchedPastPicturesWithoutText)
{
    // The picture comes first, so the text box is inline shape 2.
    const std::string body = "<w:p>" + shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false, "Picture 1")) +
                             shapeRun(drawing(wpsTextBox(boxParagraph("inline cat"), "Inline box"), kShapeUri, false, "Inline box")) +
                             "</w:p>";
    open(DocxBuilder(body));
    TSearchLine& line = addLine(QStringLiteral("cat"), QStringLiteral("dog"), InlineShapes);
    // This line only selects floating shapes, so the inline pass must skip it; "inline dog" below
    // shows that it did.
    addLine(QStringLiteral("inline"), QStringLiteral("floating"), Shapes);
    job->places.searchInlineShapes(job->document);
    EXPECT_EQ(textRange(itemOf(job->document.getObject(QStringLiteral("InlineShapes")), 2)).get(QStringLiteral("Text")).toString(),
              QStringLiteral("inline dog\r"));
    EXPECT_EQ(line.ChangesCount(), 1);
}

// --- headers and footers, one line at a time -------------------------------------

TEST_F(LookInShapes, AHeaderShapeIsSearchedForItsLine)
{
    // The section properties tie header1.xml to the section as its default header.
    DocxBuilder builder("<w:p><w:r><w:t>body</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/></w:sectPr>");
    builder.header("rIdH1", "header1.xml",
                   "<w:p><w:r><w:t>header cat</w:t></w:r>" + shapeRun(groupOfTwoBoxes(boxParagraph("grouped cat"), boxParagraph("other"))) +
                       shapeRun(textBoxPair(boxParagraph("head cat"), boxParagraph("head cat"))) + "</w:p>");
    open(builder);
    TSearchLine& line = addLine(QStringLiteral("cat"), QStringLiteral("dog"), Headers | Shapes);
    // Only this one line is applied, which is how header shapes are searched line by line.
    job->places.searchRangeShapes(primaryHeader().getObject(QStringLiteral("Shapes")), line);
    // Two changes: the grouped box and the text box pair, whose two copies count as one.
    EXPECT_EQ(line.ChangesCount(), 2);
    job->saveAndClose();
    const std::string xml = saved("word/header1.xml");
    EXPECT_EQ(countOf(xml, "head dog"), 2) << xml;
    EXPECT_EQ(countOf(xml, "grouped dog"), 2) << xml;
    EXPECT_EQ(countOf(xml, "header cat"), 1) << "the header's own text is the header place's";
}

TEST_F(LookInShapes, AHeaderInlineTextBoxIsSearchedForItsLine)
{
    // The header holds an inline picture without text and then an inline text box.
    DocxBuilder builder("<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/></w:sectPr>");
    builder.header("rIdH1", "header1.xml",
                   "<w:p>" + shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false)) +
                       shapeRun(drawing(wpsTextBox(boxParagraph("inline cat")), kShapeUri, false)) + "</w:p>");
    open(builder);
    TSearchLine& line = addLine(QStringLiteral("cat"), QStringLiteral("dog"), Headers | InlineShapes);
    job->places.searchRangeInlineShapes(primaryHeader(), line);
    EXPECT_EQ(line.ChangesCount(), 1);
    job->saveAndClose();
    EXPECT_EQ(countOf(saved("word/header1.xml"), "inline dog"), 1);
}

// One floating and one inline linked picture in the header, each with its own relationship in
// header1.xml.rels.
TEST_F(LookInShapes, AHeaderPicturesLinkIsChangedForALineWithLinks)
{
    DocxBuilder builder("<w:p/><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/></w:sectPr>");
    builder.header("rIdH1", "header1.xml",
                   "<w:p>" + shapeRun(drawing(picture("r:link=\"rIdLink\""), kPictureUri, true, "Floating")) +
                       shapeRun(drawing(picture("r:link=\"rIdLink2\""), kPictureUri, false, "Inline")) + "</w:p>");
    open(withRelationships(builder, {{"word/header1.xml", "rIdLink", "image", "file:///C:\\pics\\old.png"},
                                     {"word/header1.xml", "rIdLink2", "image", "file:///C:\\pics\\old2.png"}}));
    TSearchLine& line = addLine(QStringLiteral("old"), QStringLiteral("new"), Headers | Links);
    // Floating and inline pictures are reached by separate passes, and each pass adds one change
    // to the line.
    job->places.searchRangeShapes(primaryHeader().getObject(QStringLiteral("Shapes")), line);
    job->places.searchRangeInlineShapes(primaryHeader(), line);
    EXPECT_EQ(line.ChangesCount(), 2);
    job->saveAndClose();
    const std::string rels = saved("word/_rels/header1.xml.rels");
    EXPECT_NE(rels.find("C:\\pics\\new.png"), std::string::npos) << rels;
    EXPECT_NE(rels.find("C:\\pics\\new2.png"), std::string::npos) << rels;
    EXPECT_EQ(rels.find("old"), std::string::npos) << rels;
}

// --- link sources -------------------------------------------------------------------

TEST_F(LookInShapes, ALinkedPicturesSourceChangesWithItsField)
{
    // In C++ "\\\\" becomes two backslashes in the field code, while the relationship target
    // encodes the space as %20.
    open(withRelationships(DocxBuilder(includedPicture("C:\\\\pics\\\\old name.png")),
                           {{"word/document.xml", "rIdLink", "image", "file:///C:\\pics\\old%20name.png"}}));
    job->settings->SetLinkReport(true);
    TSearchLine& line = addLine(QStringLiteral("old name"), QStringLiteral("new name"), Links);
    job->places.searchLinks(job->document.getObject(QStringLiteral("InlineShapes")));
    // The report shows plain paths: no file: prefix, no %20 and single backslashes.
    EXPECT_EQ(job->links, QStringList({QStringLiteral("C:\\pics\\old name.png => C:\\pics\\new name.png")}));
    EXPECT_EQ(line.ChangesCount(), 1);
    job->saveAndClose();
    const std::string rels = saved("word/_rels/document.xml.rels");
    EXPECT_NE(rels.find("Target=\"file:///C:\\pics\\new%20name.png\""), std::string::npos) << rels;
    const std::string code = instructionText(saved("word/document.xml"));
    // The field code keeps its doubled backslashes with the new name, and no "old" is left
    // anywhere in it.
    EXPECT_NE(code.find("INCLUDEPICTURE \"C:\\\\pics\\\\new name.png\""), std::string::npos) << code;
    EXPECT_EQ(code.find("old"), std::string::npos) << code;
}

// Lines with links work one after the other on the same source; lines
// without them are not applied.
TEST_F(LookInShapes, LinkLinesWorkOnTheSameSourceInOrder)
{
    // A single floating picture linked to C:\pics\a.png.
    const std::string body = "<w:p>" + shapeRun(drawing(picture("r:link=\"rIdLink\""), kPictureUri, true, "Floating")) + "</w:p>";
    open(withRelationships(DocxBuilder(body), {{"word/document.xml", "rIdLink", "image", "file:///C:\\pics\\a.png"}}));
    job->settings->SetLinkReport(true);
    addLine(QStringLiteral("pics"), QStringLiteral("images"), Links);
    // This line only selects the body, so its a.png → b.png never reaches the link.
    addLine(QStringLiteral("a.png"), QStringLiteral("b.png"), Body);
    addLine(QStringLiteral("images"), QStringLiteral("art"), Links);
    job->places.searchLinks(documentShapes());
    // Trace: pics → images gives C:\images\a.png, and images → art gives C:\art\a.png. One report
    // row runs from the first source to the last.
    EXPECT_EQ(job->links, QStringList({QStringLiteral("C:\\pics\\a.png => C:\\art\\a.png")}));
    EXPECT_EQ(source("Shapes", 1), QStringLiteral("C:\\art\\a.png"));
}

// Cancel in the prompt stops the job: the next line is not asked and the
// link keeps its source.
TEST_F(LookInShapes, ACancelledPromptAsksNoFurtherLineAndWritesNothing)
{
    const std::string body = "<w:p>" + shapeRun(drawing(picture("r:link=\"rIdLink\""), kPictureUri, true, "Floating")) + "</w:p>";
    open(withRelationships(DocxBuilder(body), {{"word/document.xml", "rIdLink", "image", "file:///C:\\pics\\a.png"}}));
    // Both lines ask before replacing; the answers are given out in order, so the first question
    // is answered Cancel.
    addLine(QStringLiteral("pics"), QStringLiteral("images"), Links).SetPrompt(true);
    addLine(QStringLiteral("a.png"), QStringLiteral("b.png"), Links).SetPrompt(true);
    job->answers = {{raCancel, std::nullopt}, {raReplace, std::nullopt}};
    job->places.searchLinks(documentShapes());
    // Only one question is asked; the Replace answer queued for the second line is never used.
    EXPECT_EQ(job->questions.size(), 1u);
    EXPECT_TRUE(job->flags.terminated);
    EXPECT_EQ(source("Shapes", 1), QStringLiteral("C:\\pics\\a.png"));
}

// Only linked sources are listed: the embedded picture (inline shape 1) gives no row, while the
// linked picture and the VML image data each give one.
TEST_F(LookInShapes, TheLinkReportWithoutWriting)
{
    struct Case {
        const char* name;
        bool justFind;
        bool lineWithLinks;
        QStringList rows;
        QString firstSource;
    };
    const QString old = QStringLiteral("C:\\pics\\old.png");
    const Case cases[] = {
        {"search only", true, true,
         {QStringLiteral("C:\\pics\\old.png => C:\\pics\\new.png"), QStringLiteral("C:\\pics\\other.png (no change)")}, old},
        {"no line selects links", false, false,
         {QStringLiteral("C:\\pics\\old.png (no change)"), QStringLiteral("C:\\pics\\other.png (no change)")}, old},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports, lines and the search-only flag are reset per case, because they stay on the one
        // fake job.
        job->settings->SearchLines()->Clear();
        job->links.clear();
        job->settings->justfind = c.justFind;
        job->settings->SetLinkReport(true);
        const std::string body = "<w:p>" + shapeRun(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false)) +
                                 shapeRun(drawing(picture("r:link=\"rIdLink\""), kPictureUri, false)) +
                                 shapeRun("<w:pict>" + vmlShape("<v:imagedata r:id=\"rIdOther\"/>", false) + "</w:pict>") + "</w:p>";
        open(withRelationships(DocxBuilder(body), {{"word/document.xml", "rIdLink", "image", "file:///C:\\pics\\old.png"},
                                                   {"word/document.xml", "rIdOther", "image", "file:///C:\\pics\\other.png"}}));
        // In the second case the line selects only the body, so both sources are reported "(no
        // change)".
        addLine(QStringLiteral("old"), QStringLiteral("new"), c.lineWithLinks ? Links : Body);
        job->places.searchLinks(job->document.getObject(QStringLiteral("InlineShapes")));
        EXPECT_EQ(job->links, c.rows);
        EXPECT_EQ(source("InlineShapes", 2), c.firstSource);
        // Saved stays true, so neither reporting nor a search-only run has written to the
        // document.
        EXPECT_TRUE(job->document.get(QStringLiteral("Saved")).toBool()) << "nothing written";
    }
}

TEST_F(LookInShapes, ALinkThatCannotBeWrittenDoesNotStopTheNext)
{
    // The first source would become empty, which Word refuses.
    const std::string body = "<w:p>" + shapeRun(drawing(picture("r:link=\"rIdLink\""), kPictureUri, false)) +
                             shapeRun(drawing(picture("r:link=\"rIdOther\""), kPictureUri, false)) + "</w:p>";
    // The first target is the bare word "old", so removing "old" leaves an empty source.
    open(withRelationships(DocxBuilder(body), {{"word/document.xml", "rIdLink", "image", "old"},
                                               {"word/document.xml", "rIdOther", "image", "file:///C:\\old\\a.png"}}));
    job->settings->SetLinkReport(true);
    // An empty replacement removes every "old".
    addLine(QStringLiteral("old"), QString(), Links);
    job->places.searchLinks(job->document.getObject(QStringLiteral("InlineShapes")));
    EXPECT_EQ(source("InlineShapes", 1), QStringLiteral("old"));
    // The second source loses "old" between its backslashes, giving C:\\a.png, and that write
    // succeeds after the first write failed.
    EXPECT_EQ(source("InlineShapes", 2), QStringLiteral("C:\\\\a.png"));
    // Only the link that was written gets a row.
    EXPECT_EQ(job->links, QStringList({QStringLiteral("C:\\old\\a.png => C:\\\\a.png")}));
}

// --- table shapes ---------------------------------------------------------------------

// Word's automation objects built from member tables, for a shape type the
// stand-in never gives: a table holding shapes (type 19).
class FakeObject : public ole::DispatchObject {
public:
    using DispatchObject::addMethod;
    using DispatchObject::addProperty;

    // Runs the build callback on a new object before wrapping it, so every member exists before
    // the object is used.
    static OleObject make(const std::function<void(FakeObject&)>& build)
    {
        auto object = std::make_shared<FakeObject>();
        build(*object);
        return OleObject(object);
    }
};

// An object with a single property returning a fixed value. Nested calls build chains such as
// TextFrame → TextRange, or Rows → Count.
OleObject constant(const char* name, const OleVariant& value)
{
    return FakeObject::make([=](FakeObject& o) { o.addProperty(QString::fromLatin1(name), [=](const auto&) { return value; }); });
}

TEST_F(LookInShapes, EveryCellOfATableShapeIsWrittenBack)
{
    open(DocxBuilder("<w:p/>"));
    // Cell 2 reads "fails", and reading its text throws a member-not-found error.
    QStringList cells = {QStringLiteral("a cat"), QStringLiteral("a bird"), QStringLiteral("fails"), QStringLiteral("cat and cat")};
    // Counts writes per cell, so a write that leaves the text as it was can be seen.
    QList<int> writes(4, 0);
    auto cellShape = [&](int index) {
        const OleObject range = FakeObject::make([&, index](FakeObject& o) {
            o.addProperty(
                QStringLiteral("Text"),
                [&, index](const auto&) {
                    if (cells[index] == QStringLiteral("fails"))
                        throw ole::EOleSysError(ole::DISP_E_MEMBERNOTFOUND);
                    return OleVariant(cells[index]);
                },
                [&, index](const OleVariant& value, const auto&) {
                    cells[index] = value.toString();
                    ++writes[index];
                });
        });
        return constant("TextFrame", constant("TextRange", range));
    };
    const OleObject table = FakeObject::make([&](FakeObject& o) {
        o.addProperty(QStringLiteral("Rows"), [](const auto&) { return OleVariant(constant("Count", std::int32_t(2))); });
        o.addProperty(QStringLiteral("Columns"), [](const auto&) { return OleVariant(constant("Count", std::int32_t(2))); });
        o.addMethod(QStringLiteral("Cell"), {QStringLiteral("Row"), QStringLiteral("Column")}, [&](const auto& args) {
            // Row and column run from 1, so the cell index is (row − 1) × 2 + column − 1. Row 2,
            // column 1 gives cell 2, the failing one; row 2, column 2 gives cell 3.
            return OleVariant(constant("Shape", cellShape((args[0].toInt() - 1) * 2 + args[1].toInt() - 1)));
        });
    });
    const OleObject shape = FakeObject::make([&](FakeObject& o) {
        // Type 19 is what sends the walk through the table's cells instead of one text frame.
        o.addProperty(QStringLiteral("Type"), [](const auto&) { return OleVariant(std::int32_t(19)); });
        o.addProperty(QStringLiteral("Table"), [&](const auto&) { return OleVariant(table); });
    });
    const OleObject shapes = FakeObject::make([&](FakeObject& o) {
        o.addProperty(QStringLiteral("Count"), [](const auto&) { return OleVariant(std::int32_t(1)); });
        // Every index yields the same single shape, since Count is 1.
        o.addProperty(QStringLiteral("Item"), [&](const auto&) { return OleVariant(shape); }, {}, {QStringLiteral("Index")});
    });
    TSearchLine& line = addLine(QStringLiteral("cat"), QStringLiteral("dog"), Headers | Shapes);
    job->places.searchRangeShapes(shapes, line);
    // The failing cell keeps its text and takes no write, and the cells after it are still
    // searched.
    EXPECT_EQ(cells, QStringList({QStringLiteral("a dog"), QStringLiteral("a bird"), QStringLiteral("fails"), QStringLiteral("dog and dog")}));
    EXPECT_EQ(writes, QList<int>({1, 1, 0, 1})) << "a cell without a match is written back as it was";
    // The line counts 2 though three matches are made, one for each of the two cells that hold
    // "cat".
    EXPECT_EQ(line.ChangesCount(), 2);

    // A search-only job writes every cell back as it was.
    cells = {QStringLiteral("a cat"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
    job->settings->justfind = true;
    // The same line is used again, so its count goes on from 2.
    job->places.searchRangeShapes(shapes, line);
    EXPECT_EQ(cells[0], QStringLiteral("a cat"));
    // Cell 0 keeps "a cat" while the count rises by one to 3: a search-only run counts the match
    // without changing the text.
    EXPECT_EQ(line.ChangesCount(), 3);
}

// The same walk over the stand-in's own table: a text box holding a table,
// given to the header pass as a table shape (a type Word's documents give
// no shape), has each cell replaced and written back, its other copy too.
TEST_F(LookInShapes, TheCellsOfATableInTheStandInAreReplaced)
{
    // Every cell has a fixed width of 2000 twentieths of a point and holds a single paragraph.
    auto cell = [](const std::string& text) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/></w:tcPr>" + boxParagraph(text) + "</w:tc>";
    };
    // A 2 × 2 table followed by an empty paragraph; the cells hold "a cat", "a bird", "cat and
    // cat" and "none".
    const std::string table = "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>" + cell("a cat") +
                              cell("a bird") + "</w:tr><w:tr>" + cell("cat and cat") + cell("none") + "</w:tr></w:tbl><w:p/>";
    // The table is in the box's first copy, and its other copy holds only "old copy".
    open(DocxBuilder("<w:p>" + shapeRun(textBoxPair(table, boxParagraph("old copy"))) + "</w:p>"));
    // The table is taken from the document's own shape 1 and handed to the walk through a type-19
    // shape built here.
    const OleObject standInTable = itemOf(documentShapes(), 1).getObject(QStringLiteral("Table"));
    const OleObject shape = FakeObject::make([&](FakeObject& o) {
        o.addProperty(QStringLiteral("Type"), [](const auto&) { return OleVariant(std::int32_t(19)); });
        o.addProperty(QStringLiteral("Table"), [&](const auto&) { return OleVariant(standInTable); });
    });
    const OleObject shapes = FakeObject::make([&](FakeObject& o) {
        o.addProperty(QStringLiteral("Count"), [](const auto&) { return OleVariant(std::int32_t(1)); });
        o.addProperty(QStringLiteral("Item"), [&](const auto&) { return OleVariant(shape); }, {}, {QStringLiteral("Index")});
    });
    TSearchLine& line = addLine(QStringLiteral("cat"), QStringLiteral("dog"), Headers | Shapes);
    job->places.searchRangeShapes(shapes, line);
    // Two changes: one each for the two cells holding "cat".
    EXPECT_EQ(line.ChangesCount(), 2);
    // The document is saved without closing it, and the package is then read from disk.
    job->document.call(QStringLiteral("Save"));
    const std::string xml = saved("word/document.xml");
    // Every cell text is in the saved XML twice, once in the box and once in its second copy.
    EXPECT_EQ(countOf(xml, "a dog"), 2) << "the box and its VML copy: " << xml;
    EXPECT_EQ(countOf(xml, "dog and dog"), 2) << xml;
    EXPECT_EQ(countOf(xml, "a bird"), 2) << xml;
    EXPECT_EQ(xml.find("cat"), std::string::npos) << xml;
    // "old copy" is gone: writing the table back has rewritten the other copy from the box.
    EXPECT_EQ(xml.find("old copy"), std::string::npos) << xml;
}

} // namespace
} // namespace scribane::testing
