// The text and link places: headers and footers of their own (a linked one
// is not searched again), hyperlinks in a story range and in the whole
// document (link text split back into address and sub-address, the text
// shown, highlighting, the link report, the screen tip) and subdocument
// names, which are reported for the user to change and never changed.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"

#include "shape_fixtures.h"
#include "word_fixtures.h"

#include "engine/look_in/word_calls.h"
#include "jobmodel/search_line.h"

#include <memory>

namespace scribane::testing {
namespace {

using ole::OleObject;
using word::test::DocxBuilder;
using word::test::ExtraRelationship;
using word::test::para;

// One bit per place, built from the li enumerators; they are OR-ed together to give SetRanges
// several places at once.
constexpr int Body = 1 << liBody;
constexpr int Headers = 1 << liHeaders;
constexpr int Footers = 1 << liFooters;
constexpr int Links = 1 << liHyperlinkAddresses;
constexpr int Subdocuments = 1 << liSubdocumentFilenames;

// Reads the named property of an OLE object as a QString; the tests use it for Text, Address,
// SubAddress, TextToDisplay, ScreenTip and Name.
QString text(const OleObject& object, const char* member)
{
    return object.get(QString::fromLatin1(member)).toString();
}

// A w:hyperlink through relationship `id` showing `shown`.
std::string link(const std::string& id, const std::string& shown, const std::string& attributes = "")
{
    // `attributes` goes straight into the opening tag, so it must start with a space, as "
    // w:anchor=\"top\"" does; xml:space="preserve" keeps any leading or trailing spaces of
    // `shown`.
    return "<w:hyperlink r:id=\"" + id + "\"" + attributes + "><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t xml:space=\"preserve\">" +
           shown + "</w:t></w:r></w:hyperlink>";
}

std::string linkParagraph(const std::string& before, const std::string& hyperlink)
{
    // A plain run holding `before`, then the hyperlink, in one paragraph.
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + before + "</w:t></w:r>" + hyperlink + "</w:p>";
}

// Links in the main text, a footnote and the header:
//   main 1: a.htm#top, showing "a.htm#top"
//   main 2: x.htm, tip "old tip", showing "plain"
//   footnote " fn note ": http://old.example/fn.htm, showing "the link"
//   header: a.htm#top, showing "a.htm#top"
QByteArray linksDocument()
{
    // The anchor "top" on the first link is what gives it SubAddress "top" beside the relationship
    // target a.htm, so its link text reads "a.htm#top".
    const std::string body =
        linkParagraph("Main ", link("rIdL1", "a.htm#top", " w:anchor=\"top\"")) +
        linkParagraph("See ", link("rIdL2", "plain", " w:tooltip=\"old tip\"")) +
        "<w:p><w:r><w:t>note</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>";
    // The document XML is written out in full so the section properties can carry the default
    // header reference rIdH1 that the header part is registered under below.
    const std::string document = "<w:document " + std::string(word::test::kWordNs) + "><w:body>" + body +
                                 "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/></w:sectPr></w:body></w:document>";
    DocxBuilder builder("");
    // The separator footnote with id -1 comes first; footnote 1, matching the body's footnote
    // reference, holds " fn note " and the link.
    builder.documentXml(document)
        .header("rIdH1", "header1.xml", linkParagraph("Head ", link("rIdHL1", "a.htm#top", " w:anchor=\"top\"")))
        .footnotes("<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                   "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> fn note </w:t></w:r>" +
                   link("rIdF1", "the link") + "</w:p></w:footnote>");
    // Each r:id is resolved through its own part's relationships, so the header's rIdHL1 needs its
    // own entry in header1.xml's relationships.
    return word::test::withRelationships(builder, {{"word/document.xml", "rIdL1", "hyperlink", "a.htm"},
                                                   {"word/document.xml", "rIdL2", "hyperlink", "x.htm"},
                                                   {"word/footnotes.xml", "rIdF1", "hyperlink", "http://old.example/fn.htm"},
                                                   {"word/header1.xml", "rIdHL1", "hyperlink", "a.htm"}});
}

// Drives a FakeReplaceJob's places one call at a time instead of running whole jobs; the helpers
// reach links, headers and story ranges through the opened document's object model.
class LookInText : public JobTest {
protected:
    // Writes a fresh copy of linksDocument and opens it; every link test starts here.
    void openLinks()
    {
        const QString file = path(QStringLiteral("links.docx"));
        word::test::writeFile(file, linksDocument());
        job->open(file);
    }
    // Adds a line to the job and sets its place mask; the returned reference lets a test adjust
    // the line afterwards or pass it to a range pass.
    TSearchLine& addLine(const QString& find, const QString& replace, int ranges)
    {
        TSearchLine& line = job->addLine(find, replace);
        line.SetRanges(ranges);
        return line;
    }
    // The document's Hyperlinks collection as these tests use it: item 1 is the a.htm#top link and
    // item 2 is the x.htm link with the tip.
    OleObject mainLink(int index) const { return itemOf(job->document.getObject(QStringLiteral("Hyperlinks")), index); }
    OleObject footnoteLink() const
    {
        // Story range 2 is the footnotes story, so this is the " fn note " link.
        return itemOf(itemOf(job->document.getObject(QStringLiteral("StoryRanges")), 2).getObject(QStringLiteral("Hyperlinks")), 1);
    }
    OleObject header(int section = 1, int index = 1, const char* collection = "Headers") const
    {
        // Sections(section) then its Headers or Footers collection, chosen by name, at `index`; in
        // the all-stories document, index 2 of section 1 is the first-page header.
        return itemOf(itemOf(job->document.getObject(QStringLiteral("Sections")), section).getObject(QString::fromLatin1(collection)), index);
    }
    OleObject headerLink() const { return itemOf(header().getObject(QStringLiteral("Range")).getObject(QStringLiteral("Hyperlinks")), 1); }

    void SetUp() override
    {
        JobTest::SetUp();
        // Each test gets its own job, created after the base setup has run.
        job = std::make_unique<FakeReplaceJob>();
    }

    std::unique_ptr<FakeReplaceJob> job;
};

// --- headers and footers ------------------------------------------------------

TEST_F(LookInText, EachHeaderAndFooterOfItsOwnIsSearchedOnce)
{
    const QString file = path(QStringLiteral("stories.docx"));
    // The document has headers in two sections; the second section's footer is linked to the first
    // section's footer.
    word::test::allStoriesDocument().write(file);
    job->open(file);
    // Searched twice, "alpha" would become "alphaXX".
    TSearchLine& headers = addLine(QStringLiteral("alpha"), QStringLiteral("alphaX"), Headers);
    job->places.searchHeaders(job->document, headers);
    EXPECT_EQ(text(header(1, 1).getObject(QStringLiteral("Range")), "Text"), QStringLiteral("head one alphaX\r"));
    EXPECT_EQ(text(header(1, 2).getObject(QStringLiteral("Range")), "Text"), QStringLiteral("first head alphaX\r"));
    EXPECT_EQ(text(header(2, 1).getObject(QStringLiteral("Range")), "Text"), QStringLiteral("head two alphaX\r"));
    // Three changes, one for each header that exists: the primary and first-page headers of
    // section 1 and the primary header of section 2.
    EXPECT_EQ(headers.ChangesCount(), 3);

    // The second section's footer is the first one's, linked to it.
    ASSERT_TRUE(header(2, 1, "Footers").get(QStringLiteral("LinkToPrevious")).toBool());
    // The linked footer is the same text as section 1's footer, so one change is expected, not
    // two.
    TSearchLine& footers = addLine(QStringLiteral("alpha"), QStringLiteral("alphaX"), Footers);
    job->places.searchFooters(job->document, footers);
    EXPECT_EQ(text(header(1, 1, "Footers").getObject(QStringLiteral("Range")), "Text"), QStringLiteral("foot one alphaX\r"));
    EXPECT_EQ(footers.ChangesCount(), 1);
    // Header and footer slots the document does not fill produce no row in errors.
    EXPECT_EQ(job->errors, QStringList()) << "headers and footers the document lacks are no error";
    // Neither is the body.
    EXPECT_EQ(text(itemOf(job->document.getObject(QStringLiteral("StoryRanges")), 1), "Text").left(10), QStringLiteral("alpha beta"));
}

TEST_F(LookInText, HeaderHyperlinksAreSearchedOnlyForLinesThatSelectThem)
{
    openLinks();
    // Headers alone: the link text shown is searched like any text, but Address keeps a.htm.
    TSearchLine& textOnly = addLine(QStringLiteral("a.htm"), QStringLiteral("t.htm"), Headers);
    job->places.searchHeaders(job->document, textOnly);
    EXPECT_EQ(text(headerLink(), "Address"), QStringLiteral("a.htm"));
    EXPECT_EQ(text(headerLink(), "TextToDisplay"), QStringLiteral("t.htm#top")) << "the text is searched";

    // With the link bit as well, the header's address is searched: "a.htm" becomes "b.htm" and the
    // sub-address "top" is kept.
    TSearchLine& withLinks = addLine(QStringLiteral("a.htm"), QStringLiteral("b.htm"), Headers | Links);
    job->places.searchHeaders(job->document, withLinks);
    EXPECT_EQ(text(headerLink(), "Address"), QStringLiteral("b.htm"));
    EXPECT_EQ(text(headerLink(), "SubAddress"), QStringLiteral("top"));
    // The main text's links are the document pass's.
    EXPECT_EQ(text(mainLink(1), "Address"), QStringLiteral("a.htm"));
}

// --- hyperlinks in the body ---------------------------------------------------

TEST_F(LookInText, NoteHyperlinksGoWithTheBodyAndMainTextOnesWithTheDocumentPass)
{
    openLinks();
    // "old.example" occurs only inside the footnote link's address, so without the link bit there
    // is nothing to find.
    TSearchLine& textOnly = addLine(QStringLiteral("old.example"), QStringLiteral("new.example"), Body);
    // searchBody takes no line; it searches with the job's own lines.
    job->places.searchBody(job->document);
    EXPECT_EQ(text(footnoteLink(), "Address"), QStringLiteral("http://old.example/fn.htm")) << "the line does not select links";
    EXPECT_EQ(textOnly.ChangesCount(), 0);

    textOnly.SetRanges(Body | Links);
    // Gives main link 2 an address that also matches, to show that searchBody leaves main text
    // links alone.
    mainLink(2).put(QStringLiteral("Address"), QStringLiteral("http://old.example/main.htm"));
    job->places.searchBody(job->document);
    EXPECT_EQ(text(footnoteLink(), "Address"), QStringLiteral("http://new.example/fn.htm"));
    EXPECT_EQ(text(mainLink(2), "Address"), QStringLiteral("http://old.example/main.htm")) << "not the body's";

    // The document pass then changes the main text link; the footnote link, already changed, stays
    // as it is.
    job->places.searchHyperlinks(job->document);
    EXPECT_EQ(text(mainLink(2), "Address"), QStringLiteral("http://new.example/main.htm"));
    EXPECT_EQ(text(footnoteLink(), "Address"), QStringLiteral("http://new.example/fn.htm"));
}

TEST_F(LookInText, ARangePassSeesEveryLinkOfTheStoryAfterTheTextWasSearched)
{
    // The footnote's text holds "fn" before its link: Word's Find narrows a
    // searched range to its hit, yet the link after the hit is searched.
    for (bool justFind : {true, false}) {
        openLinks();
        job->settings->justfind = justFind;
        job->settings->SetLinkReport(true);
        job->links.clear();
        addLine(QStringLiteral("fn"), QStringLiteral("fx"), Body | Links);
        job->places.searchBody(job->document);
        // The row reads old address => new address; in a search-only job both sides are the old
        // address because nothing is written.
        EXPECT_EQ(job->links, QStringList({justFind ? QStringLiteral("http://old.example/fn.htm => http://old.example/fn.htm")
                                                   : QStringLiteral("http://old.example/fn.htm => http://old.example/fx.htm")}));
        EXPECT_EQ(text(footnoteLink(), "Address"), justFind ? QStringLiteral("http://old.example/fn.htm") : QStringLiteral("http://old.example/fx.htm"));
        job->settings->SearchLines()->Clear();
    }
}

// --- the text shown: range pass and document pass -----------------------------

TEST_F(LookInText, ALinkTextSplitsBackAndTheTextShownFollowsByPass)
{
    openLinks();
    // The link text is address + "#" + sub-address, so "a.htm#top" becomes "b.htm#top" and is
    // split at the '#' into Address "b.htm" and SubAddress "top".
    TSearchLine& line = addLine(QStringLiteral("a.htm"), QStringLiteral("b.htm"), Links);
    // The header's link through the range pass: the text shown is the address.
    job->places.searchRangeHyperlinks(header().getObject(QStringLiteral("Range")), line);
    EXPECT_EQ(text(headerLink(), "Address"), QStringLiteral("b.htm"));
    EXPECT_EQ(text(headerLink(), "SubAddress"), QStringLiteral("top"));
    // In the range pass the text shown becomes the new address only, without "#top".
    EXPECT_EQ(text(headerLink(), "TextToDisplay"), QStringLiteral("b.htm"));
    // The main text's through the document pass: the whole link text.
    job->places.searchHyperlinks(job->document);
    EXPECT_EQ(text(mainLink(1), "Address"), QStringLiteral("b.htm"));
    EXPECT_EQ(text(mainLink(1), "SubAddress"), QStringLiteral("top"));
    // In the document pass the text shown was the whole link text, so it becomes the whole new
    // link text "b.htm#top".
    EXPECT_EQ(text(mainLink(1), "TextToDisplay"), QStringLiteral("b.htm#top"));
    // A text shown that is not the link text stays.
    EXPECT_EQ(text(mainLink(2), "TextToDisplay"), QStringLiteral("plain"));
    // Two changes: the header link in the range pass and main link 1 in the document pass; x.htm
    // does not match.
    EXPECT_EQ(line.ChangesCount(), 2);
}

TEST_F(LookInText, ALinkTextWithoutHashClearsTheSubAddress)
{
    openLinks();
    // The whole link text "a.htm#top" is replaced by "c.htm", which has no '#', so there is no
    // sub-address left to set.
    TSearchLine& line = addLine(QStringLiteral("a.htm#top"), QStringLiteral("c.htm"), Links);
    job->places.searchRangeHyperlinks(header().getObject(QStringLiteral("Range")), line);
    EXPECT_EQ(text(headerLink(), "Address"), QStringLiteral("c.htm"));
    EXPECT_EQ(text(headerLink(), "SubAddress"), QString());
    job->places.searchHyperlinks(job->document);
    EXPECT_EQ(text(mainLink(1), "Address"), QStringLiteral("c.htm"));
    EXPECT_EQ(text(mainLink(1), "SubAddress"), QString());
    EXPECT_EQ(text(mainLink(1), "TextToDisplay"), QStringLiteral("c.htm"));
}

TEST_F(LookInText, TheDocumentPassChainsItsLinesOnOneLinkTextAndTip)
{
    openLinks();
    // Lines run in order on the same link text: x.htm becomes y.htm, then the third line turns
    // y.htm into z.htm; the body-only line is skipped in this pass.
    addLine(QStringLiteral("x.htm"), QStringLiteral("y.htm"), Links);
    addLine(QStringLiteral("body only"), QStringLiteral("never"), Body);
    TSearchLine& second = addLine(QStringLiteral("y.htm"), QStringLiteral("z.htm"), Links);
    TSearchLine& tip = addLine(QStringLiteral("old tip"), QStringLiteral("new tip"), Links);
    job->settings->SetLinkReport(true);
    job->places.searchHyperlinks(job->document);
    EXPECT_EQ(text(mainLink(2), "Address"), QStringLiteral("z.htm"));
    EXPECT_EQ(text(mainLink(2), "ScreenTip"), QStringLiteral("new tip"));
    EXPECT_EQ(second.ChangesCount(), 1);
    EXPECT_EQ(tip.ChangesCount(), 1);
    // One row per main text link: link 1 unchanged, and link 2 from its first text to its final
    // address, with the in-between y.htm not shown.
    EXPECT_EQ(job->links, QStringList({QStringLiteral("a.htm#top (no change)"), QStringLiteral("x.htm => z.htm")}));
}

TEST_F(LookInText, TheRangePassChangesTheScreenTip)
{
    openLinks();
    TSearchLine& line = addLine(QStringLiteral("old tip"), QStringLiteral("new tip"), Links);
    // Story range 1 is the main text; the range pass there reaches main link 2's tip, and only the
    // tip matches.
    job->places.searchRangeHyperlinks(itemOf(job->document.getObject(QStringLiteral("StoryRanges")), 1), line);
    EXPECT_EQ(text(mainLink(2), "ScreenTip"), QStringLiteral("new tip"));
    EXPECT_EQ(text(mainLink(2), "Address"), QStringLiteral("x.htm"));
}

// --- highlighting -------------------------------------------------------------

TEST_F(LookInText, AChangedLinkIsHighlightedByTheLine)
{
    openLinks();
    TSearchLine& line = addLine(QStringLiteral("a.htm"), QStringLiteral("b.htm"), Links);
    line.SetHighlight(hlHighlight);
    line.SetReplaceHighlightColor(0x00FF00);
    // A changed link gets the line's highlight, mapped to a Word colour index by
    // nearestColorIndex.
    job->places.searchRangeHyperlinks(header().getObject(QStringLiteral("Range")), line);
    EXPECT_EQ(headerLink().getObject(QStringLiteral("Range")).get(QStringLiteral("HighlightColorIndex")).toInt(),
              TReplaceEngine::nearestColorIndex(0x00FF00));

    // The document pass highlights by the job's last line.
    line.SetHighlight(hlNone);
    TSearchLine& last = addLine(QStringLiteral("unused"), QStringLiteral("none"), Body);
    last.SetHighlight(hlHighlight);
    last.SetReplaceHighlightColor(0x0000FF);
    job->places.searchHyperlinks(job->document);
    EXPECT_EQ(mainLink(1).getObject(QStringLiteral("Range")).get(QStringLiteral("HighlightColorIndex")).toInt(),
              TReplaceEngine::nearestColorIndex(0x0000FF));
    // Index 0 means no highlight: main link 2 did not match and so is left alone.
    EXPECT_EQ(mainLink(2).getObject(QStringLiteral("Range")).get(QStringLiteral("HighlightColorIndex")).toInt(), 0)
        << "unchanged links are left";

    // The last line now removes highlights, and the first line is redirected to match b.htm, the
    // address written just before, so main link 1 changes again and its highlight goes.
    last.SetHighlight(hlRemove);
    line.SetReplace_Box(QStringLiteral("c.htm"));
    line.SetSearch_Box(QStringLiteral("b.htm"));
    job->places.searchHyperlinks(job->document);
    EXPECT_EQ(mainLink(1).getObject(QStringLiteral("Range")).get(QStringLiteral("HighlightColorIndex")).toInt(), 0);
}

// --- the link report ----------------------------------------------------------

struct ReportCase {
    // Also the suffix of the generated test name.
    const char* name;
    bool justFind;
    // True runs searchHyperlinks; false runs searchRangeHyperlinks over the main text story.
    bool documentPass;
    // The expected Address of main link 1 after the pass.
    QString expectedAddress;
    // The expected report rows, in order.
    QStringList rows;
};

class LinkReportRows : public LookInText, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(LinkReportRows, MatchingAndUnchangedLinksEachGetARow)
{
    const ReportCase& c = GetParam();
    openLinks();
    job->settings->justfind = c.justFind;
    job->settings->SetLinkReport(true);
    TSearchLine& line = addLine(QStringLiteral("a.htm"), QStringLiteral("b.htm"), Links);
    if (c.documentPass)
        job->places.searchHyperlinks(job->document);
    else
        job->places.searchRangeHyperlinks(itemOf(job->document.getObject(QStringLiteral("StoryRanges")), 1), line);
    EXPECT_EQ(job->links, c.rows);
    EXPECT_EQ(text(mainLink(1), "Address"), c.expectedAddress);
    // The sub-address stays "top" whether or not the address was written.
    EXPECT_EQ(text(mainLink(1), "SubAddress"), QStringLiteral("top"));
    EXPECT_EQ(line.ChangesCount(), 1) << "a find counts in a search-only job too";
}

INSTANTIATE_TEST_SUITE_P(
    LookInText, LinkReportRows,
    ::testing::Values(
        // A search-only job shows the address as Word holds it.
        ReportCase{"SearchOnlyRange", true, false, QStringLiteral("a.htm"),
                   {QStringLiteral("a.htm#top => a.htm"), QStringLiteral("x.htm (no change)")}},
        ReportCase{"SearchOnlyDocument", true, true, QStringLiteral("a.htm"),
                   {QStringLiteral("a.htm#top => a.htm"), QStringLiteral("x.htm (no change)")}},
        ReportCase{"ReplaceRange", false, false, QStringLiteral("b.htm"),
                   {QStringLiteral("a.htm#top => b.htm"), QStringLiteral("x.htm (no change)")}},
        ReportCase{"ReplaceDocument", false, true, QStringLiteral("b.htm"),
                   {QStringLiteral("a.htm#top => b.htm"), QStringLiteral("x.htm (no change)")}}),
    [](const ::testing::TestParamInfo<ReportCase>& info) { return std::string(info.param.name); });

// Only main text links are listed, since the document pass does not reach the header link.
TEST_F(LookInText, WithTheReportOnAndNoLineSelectingLinksEveryLinkIsUnchanged)
{
    openLinks();
    job->settings->SetLinkReport(true);
    // This line selects body text only, so each link gets an unchanged row and no address is
    // touched.
    addLine(QStringLiteral("a.htm"), QStringLiteral("b.htm"), Body);
    job->places.searchHyperlinks(job->document);
    EXPECT_EQ(job->links, QStringList({QStringLiteral("a.htm#top (no change)"), QStringLiteral("x.htm (no change)")}));
    EXPECT_EQ(text(mainLink(1), "Address"), QStringLiteral("a.htm"));
}

TEST_F(LookInText, AnAddressWordRefusesIsReportedAndTheOldOneStays)
{
    openLinks();
    const QString tooLong = QStringLiteral("http://example.com/") + QString(281, QLatin1Char('p'));
    ASSERT_EQ(tooLong.size(), 300);
    TSearchLine& line = addLine(QStringLiteral("x.htm"), tooLong, Links);
    // The row holds the refused new address, not the old one.
    const QString row = tooLong + QStringLiteral(" - change did not work (invalid destination, or longer than 255 chars)");

    job->places.searchRangeHyperlinks(itemOf(job->document.getObject(QStringLiteral("StoryRanges")), 1), line);
    EXPECT_EQ(job->links, QStringList({row}));
    EXPECT_EQ(text(mainLink(2), "Address"), QStringLiteral("x.htm"));

    // Cleared between the passes, so the second check sees only the document pass's row.
    job->links.clear();
    job->places.searchHyperlinks(job->document);
    EXPECT_EQ(job->links, QStringList({row}));
    EXPECT_EQ(text(mainLink(2), "Address"), QStringLiteral("x.htm"));
}

TEST_F(LookInText, ASearchOnlyJobChangesNoLink)
{
    openLinks();
    job->settings->justfind = true;
    addLine(QStringLiteral("a.htm"), QStringLiteral("b.htm"), Links);
    addLine(QStringLiteral("old tip"), QStringLiteral("new tip"), Links);
    job->places.searchHyperlinks(job->document);
    // SearchLine(0) is the first line added (a.htm to b.htm), now run over the header range.
    job->places.searchRangeHyperlinks(header().getObject(QStringLiteral("Range")), *job->settings->SearchLine(0));
    EXPECT_EQ(text(mainLink(1), "Address"), QStringLiteral("a.htm"));
    EXPECT_EQ(text(mainLink(2), "ScreenTip"), QStringLiteral("old tip"));
    EXPECT_EQ(text(headerLink(), "Address"), QStringLiteral("a.htm"));
    // Saved still true shows that neither pass marked the document as modified.
    EXPECT_TRUE(job->document.get(QStringLiteral("Saved")).toBool());
}

// --- subdocuments -------------------------------------------------------------

TEST_F(LookInText, AMatchingSubdocumentNameIsReportedNeverChangedNorCounted)
{
    // Two subdocuments, part1.docx and other.docx; only the first name contains "part".
    const std::string body = para({"Master"}) + "<w:subDoc r:id=\"rIdS1\"/>" + para({"between"}) + "<w:subDoc r:id=\"rIdS2\"/>";
    const QString file = path(QStringLiteral("master.docx"));
    word::test::writeFile(file, word::test::withRelationships(DocxBuilder(body),
                                                              {{"word/document.xml", "rIdS1", "subDocument", "part1.docx"},
                                                               {"word/document.xml", "rIdS2", "subDocument", "other.docx"}}));
    job->open(file);
    TSearchLine& line = addLine(QStringLiteral("part"), QStringLiteral("chapter"), Subdocuments);
    // The last argument is only the name put at the start of the row; it need not be the path that
    // was opened.
    job->places.searchSubdocuments(job->document, line, QStringLiteral("C:\\docs\\master.docx"));
    EXPECT_EQ(job->errorFiles,
              QStringList({QStringLiteral("C:\\docs\\master.docx - Manually change subdocument name from part1.docx to chapter1.docx")}));
    EXPECT_EQ(text(itemOf(job->document.getObject(QStringLiteral("Subdocuments")), 1), "Name"), QStringLiteral("part1.docx"));
    // A rename request is not a change: no counts go up, no caption is set, and Saved stays true.
    EXPECT_EQ(job->fileChanges, 0) << "nothing in the document changed";
    EXPECT_EQ(job->globalChanges, 0);
    EXPECT_EQ(line.ChangesCount(), 0);
    EXPECT_TRUE(job->changesCaption.isEmpty());
    EXPECT_TRUE(job->document.get(QStringLiteral("Saved")).toBool());
    // The scan counter going up shows the names were searched, not skipped.
    EXPECT_GT(job->flags.scans, 0) << "the names were searched";
}

// In a search-only job the match is a find: counted, and still reported.
TEST_F(LookInText, ASubdocumentNameMatchIsAFindInASearchOnlyJob)
{
    const std::string body = para({"Master"}) + "<w:subDoc r:id=\"rIdS1\"/>";
    const QString file = path(QStringLiteral("master.docx"));
    word::test::writeFile(file, word::test::withRelationships(DocxBuilder(body),
                                                              {{"word/document.xml", "rIdS1", "subDocument", "part1.docx"}}));
    job->open(file);
    job->settings->justfind = true;
    TSearchLine& line = addLine(QStringLiteral("part"), QStringLiteral("chapter"), Subdocuments);
    // Even when searching only, the request row is still written, as the size check below shows.
    job->places.searchSubdocuments(job->document, line, QStringLiteral("C:\\docs\\master.docx"));
    EXPECT_EQ(job->errorFiles.size(), 1);
    EXPECT_EQ(line.ChangesCount(), 1);
    // The find counts for both the line and the file.
    EXPECT_EQ(job->fileChanges, 1);
    EXPECT_EQ(text(itemOf(job->document.getObject(QStringLiteral("Subdocuments")), 1), "Name"), QStringLiteral("part1.docx"));
}

} // namespace
} // namespace scribane::testing
