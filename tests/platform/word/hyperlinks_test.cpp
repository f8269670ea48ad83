// Hyperlinks as Word shows them to its callers: w:hyperlink elements and
// HYPERLINK fields of each story, their address, sub-address, screen tip and
// text, read and changed through platform/ole; and the highlight of a range.

#include "docx_fixture.h"
#include "shape_fixtures.h"
#include "word_xml_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/model/hyperlinks.h"
#include "platform/word/word_registration.h"

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// Tests how Word-style automation reports and changes hyperlinks: w:hyperlink elements, HYPERLINK
// fields and shape links, with their Address, SubAddress, ScreenTip and TextToDisplay, plus the
// highlight of a range. The free helpers build WordprocessingML snippets and write a package whose
// .rels parts gain extra external relationships, so each test picks every relationship id itself.
// The HyperlinksTest fixture creates a Word.Application object, opens the file written by write(),
// and uses saveAndReopen() so each check can run on the live object and again on the saved XML
// read by part(). The HyperlinkScan and HyperlinkFieldCode tests skip OLE and call findHyperlinks
// and the field-code functions directly on a testing::WordXml story.
const std::string kHyperlinkType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";

// Builds one external Relationship element. The default type is the same hyperlink relationship
// type as kHyperlinkType. `id` and `target` are pasted in verbatim, so a target such as
// "a%20b.htm" reaches the .rels part exactly as written, and AStoredAddressReadsBackExactly relies
// on that.
std::string externalRelationship(const std::string& id, const std::string& target,
                                 const std::string& type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink")
{
    return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\" TargetMode=\"External\"/>";
}

// A w:hyperlink through relationship `id` showing `text` in the Hyperlink style.
std::string link(const std::string& id, const std::string& text, const std::string& attributes = "")
{
    // `attributes` goes straight after w:history with no blank added, so callers start it with
    // one, as in " w:anchor=\"top\"". The text run carries xml:space="preserve", so blanks in
    // `text` are kept.
    return "<w:hyperlink r:id=\"" + id + "\" w:history=\"1\"" + attributes + "><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>"
           "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:hyperlink>";
}

// A run with no properties. xml:space="preserve" keeps leading and trailing blanks such as those
// in " and ", which the shown-text checks count.
std::string run(const std::string& text)
{
    return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// A complex HYPERLINK field: its code split over `codeParts` runs, then `result`.
std::string complexField(const std::vector<std::string>& codeParts, const std::string& result)
{
    // Each code part gets its own instrText run, so a test can split the code anywhere, even
    // inside the field name (" HYPER", "LINK …"). `result` is inserted as raw XML between separate
    // and end. With an empty result the separate char is followed directly by the end char, which
    // TextPutIntoAnEmptyLinkGoesInsideIt uses.
    std::string xml = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>";
    for (const std::string& part : codeParts)
        xml += "<w:r><w:instrText xml:space=\"preserve\">" + part + "</w:instrText></w:r>";
    return xml + "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + result + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// Writes the builder's package with more relationships added to the named
// .rels parts (created when missing).
void writeWithRelationships(const DocxBuilder& builder, const QString& file, std::map<std::string, std::string> extra)
{
    // The builder writes a complete package first, and each stored entry is then read back so
    // extra relationships can be spliced into its bytes. `extra` is taken by value because entries
    // are erased from it as they are used, and the caller's map stays untouched.
    builder.write(file);
    std::vector<ZipEntry> entries;
    for (const StoredEntry& stored : storedEntries(file)) {
        std::string data = entryBytes(file, stored.name).toStdString();
        auto more = extra.find(stored.name);
        if (more != extra.end()) {
            // The new elements go in front of the last closing tag, so they become children of the
            // root and follow the relationships the builder already wrote.
            data.insert(data.rfind("</Relationships>"), more->second);
            // Removing a matched name leaves in `extra` only .rels parts that the package lacks.
            // The loop below creates those.
            extra.erase(more);
        }
        entries.push_back({stored.name, data});
    }
    // Each remaining name becomes a new .rels part with an XML declaration and the package
    // relationships namespace, for example "word/_rels/header1.xml.rels" when the builder wrote
    // none.
    for (const auto& [name, relationships] : extra)
        entries.push_back({name, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                                     relationships + "</Relationships>"});
    // The zip is rebuilt with the entries in their stored order and any new parts last, and it
    // replaces the file the builder wrote.
    writeFile(file, buildZip(entries));
}

// Each test gets its own temporary directory and its own Word.Application object, created after
// registerWordStandIn and quit in TearDown. `file` holds the path that write() last produced.
// open(), saveAndReopen() and part() all work on that path, so write() must run first, or `file`
// must be set by hand as the corpus test does.
class HyperlinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    // Only the application is quit here. Documents the test left open are not closed by this code.
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    QString write(const DocxBuilder& builder, const std::map<std::string, std::string>& relationships)
    {
        // The name is fixed, so a second write() in the same test, as in the
        // BothCopiesOfATextBoxKeepTheSameAddress loop, overwrites the earlier file.
        file = dir.filePath(QStringLiteral("links.docx"));
        writeWithRelationships(builder, file, relationships);
        return file;
    }
    OleObject open(bool readOnly = false)
    {
        // Opens `file` through the Documents collection and passes `readOnly` as the third
        // argument. The result is the Document object.
        return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file, false, readOnly}).toObject();
    }
    // Saves and closes `document`, then opens the saved file again.
    OleObject saveAndReopen(const OleObject& document)
    {
        // The old `document` is closed after this call. Callers reassign the return value, and
        // objects fetched from the old document, such as a hyperlink from item(), are fetched
        // again.
        document.call(QStringLiteral("Close"), {std::int32_t(-1)});
        return open();
    }
    static OleObject item(const OleObject& document, int index)
    {
        // Item is 1-based in document order. ARangeHoldsTheLinksItMeets shows that 0 and Count + 1
        // both throw EOleException.
        return document.getObject(QStringLiteral("Hyperlinks")).call(QStringLiteral("Item"), {std::int32_t(index)}).toObject();
    }
    static OleObject story(const OleObject& document, int type)
    {
        // In these tests type 1 is the main text, whose Text ends in "\r". Type 2 gives the
        // footnote story and type 5 the text-box story, as EachStoryHoldsItsOwnLinks shows.
        return document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
    }
    // Reads any property as a string. Every Address, SubAddress, ScreenTip, TextToDisplay and Text
    // check goes through this.
    static QString text(const OleObject& object, const char* member) { return object.get(QString::fromLatin1(member)).toString(); }
    // Reads a part straight from the zip on disk, so it shows only what the last save wrote. Edits
    // still unsaved in the open document do not appear.
    QString part(const char* name) const { return QString::fromUtf8(entryBytes(file, name)); }

    // Destroyed with the fixture, which happens after TearDown has quit Word.
    QTemporaryDir dir;
    OleObject word;
    QString file;
};

// ---------------------------------------------------------------------------
// Which links there are, and the text each shows.

TEST(HyperlinkScan, ElementsAndHyperlinkFieldsInDocumentOrder)
{
    // One scan case: body XML and the text each found link shows, in document order.
    struct Case {
        const char* name;
        std::string body;
        std::vector<QString> shown; // each link's text, in order
    };
    // A PAGEREF complex field, so the scan meets a field that is not HYPERLINK and must not report
    // it.
    const std::string tocEntry = complexField({" PAGEREF _Toc1 \\h "}, run("3"));
    // The first case spreads "three" over two result runs and splits the field name as "
    // HYPER"/"LINK", so both the shown text and the code are read across runs. The nested case
    // yields two sites showing the same "inner": the field and the element in its result. A result
    // over two paragraphs reads with "\r" between them. A field with no separate char and an empty
    // element each give one site with empty text. A link inside w:del is not listed.
    const Case cases[] = {
        {"element, simple field and complex field",
         "<w:p>" + link("rId1", "one") + run(" and ") +
             "<w:fldSimple w:instr=\" HYPERLINK &quot;b.htm&quot; \">" + run("two") + "</w:fldSimple>" + run(" or ") +
             complexField({" HYPER", "LINK \"c.htm\" "}, run("thr") + run("ee")) + "</w:p>",
         {"one", "two", "three"}},
        {"other fields are no links", "<w:p>" + tocEntry + "<w:fldSimple w:instr=\" PAGE \">" + run("1") + "</w:fldSimple></w:p>", {}},
        {"a link inside a field result, and a field around a link",
         "<w:p>" + complexField({" hyperlink \"x.htm\" "}, link("rId2", "inner")) + "</w:p>", {"inner", "inner"}},
        {"a field result over two paragraphs",
         "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> HYPERLINK \"y.htm\" </w:instrText></w:r>"
         "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run("first") + "</w:p><w:p>" + run("second") +
             "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
         {"first\rsecond"}},
        {"a field without a result", "<w:p>" + run("a") + "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                                          "<w:r><w:instrText> HYPERLINK \"z.htm\" </w:instrText></w:r>"
                                                          "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>" + run("b") + "</w:p>",
         {""}},
        {"links in a table cell, a content control, an insertion and a smart tag",
         "<w:tbl><w:tr><w:tc><w:p>" + link("rId1", "cell") + "</w:p></w:tc></w:tr></w:tbl><w:p><w:sdt><w:sdtContent>" +
             link("rId1", "control") + "</w:sdtContent></w:sdt><w:ins w:id=\"1\" w:author=\"A\">" + link("rId1", "inserted") +
             "</w:ins><w:smartTag w:uri=\"u\" w:element=\"e\">" + link("rId1", "tagged") + "</w:smartTag></w:p>",
         {"cell", "control", "inserted", "tagged"}},
        {"a deleted link is no link",
         "<w:p><w:del w:id=\"1\" w:author=\"A\"><w:hyperlink r:id=\"rId1\"><w:r><w:delText>gone</w:delText></w:r></w:hyperlink></w:del>" +
             link("rId1", "kept") + "</w:p>",
         {"kept"}},
        {"an empty link", "<w:p>" + run("a") + "<w:hyperlink w:anchor=\"x\"/>" + run("b") + "</w:p>", {""}},
    };
    for (const Case& c : cases) {
        // The case name labels any failure in this iteration.
        SCOPED_TRACE(c.name);
        testing::WordXml xml(c.body);
        std::vector<QString> shown;
        // start and end are character positions in the story text, and text(start, end) gives the
        // characters the link shows.
        for (const HyperlinkSite& site : findHyperlinks(xml.story()))
            shown.push_back(xml.story().text(site.start, site.end));
        EXPECT_EQ(shown, c.shown);
    }
}

TEST(HyperlinkScan, AnEmptyLinkSitsBetweenItsNeighbours)
{
    // "ab" fills positions 0 and 1, so the empty element sits at 2 with start == end, before "cd".
    testing::WordXml xml("<w:p>" + run("ab") + "<w:hyperlink w:anchor=\"x\"/>" + run("cd") + "</w:p>");
    const std::vector<HyperlinkSite> sites = findHyperlinks(xml.story());
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].start, 2);
    EXPECT_EQ(sites[0].end, 2);
}

// ---------------------------------------------------------------------------
// The HYPERLINK field code.

TEST(HyperlinkFieldCode, ArgumentsAreReadFromTheCode)
{
    struct Case {
        const char* code;
        const char* address;
        const char* subAddress;
        const char* screenTip;
    };
    // The third code has no leading blank and a \h switch, which reads as no argument. In the
    // fourth, \t "_blank" and \o "tip" come first, and the first unswitched argument, "b.htm", is
    // still the address. In the fifth, the C++ source "\\\\" is the code's "\\", read as one
    // backslash, and \" reads as a quote. An unquoted address ends at the next blank. The last
    // code shows that switches need no blanks around quoted arguments.
    const Case cases[] = {
        {" HYPERLINK \"http://a.com/x y\" ", "http://a.com/x y", "", ""},
        {" HYPERLINK \"a.htm\" \\l \"top\" \\o \"The tip\" ", "a.htm", "top", "The tip"},
        {"HYPERLINK \\l \"_Toc1\" \\h", "", "_Toc1", ""},
        {" HYPERLINK \\t \"_blank\" \\o \"tip\" \"b.htm\" ", "b.htm", "", "tip"},
        {" HYPERLINK \"C:\\\\docs\\\\a \\\"b\\\".doc\" ", "C:\\docs\\a \"b\".doc", "", ""},
        {" HYPERLINK http://plain.example/ \\m ", "http://plain.example/", "", ""},
        {" HYPERLINK \"c.htm\"\\l\"sub\" ", "c.htm", "sub", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_TRUE(isHyperlinkCode(code));
        EXPECT_EQ(hyperlinkCodeArgument(code, HyperlinkArgument::Address), QString::fromLatin1(c.address));
        EXPECT_EQ(hyperlinkCodeArgument(code, HyperlinkArgument::SubAddress), QString::fromLatin1(c.subAddress));
        EXPECT_EQ(hyperlinkCodeArgument(code, HyperlinkArgument::ScreenTip), QString::fromLatin1(c.screenTip));
    }
    // Only an unquoted first word counts as the field name: PAGEREF does not, and neither does a
    // quoted "HYPERLINK".
    EXPECT_FALSE(isHyperlinkCode(QStringLiteral(" PAGEREF _Toc1 \\h ")));
    EXPECT_FALSE(isHyperlinkCode(QStringLiteral(" \"HYPERLINK\" ")));
}

TEST(HyperlinkFieldCode, AnArgumentPutChangesOnlyItsOwnCharacters)
{
    struct Case {
        const char* code;
        HyperlinkArgument argument;
        const char* value;
        const char* expected;
    };
    using A = HyperlinkArgument;
    // The first case replaces the address and keeps the order of the later switches. With no
    // address, a new one goes straight after HYPERLINK. An empty value removes the argument, or
    // the \l switch with its argument. A new sub-address goes before the trailing blank. Quotes in
    // a screen tip and backslashes in a path gain a backslash each. A bare \o gets its argument.
    // An empty tip where there is none leaves the code as it was.
    const Case cases[] = {
        {" HYPERLINK \"a.htm\" \\l \"top\" \\t \"_blank\" ", A::Address, "b.htm", " HYPERLINK \"b.htm\" \\l \"top\" \\t \"_blank\" "},
        {" HYPERLINK \\l \"top\" ", A::Address, "b.htm", " HYPERLINK \"b.htm\" \\l \"top\" "},
        {" HYPERLINK \"a.htm\" \\l \"top\" ", A::Address, "", " HYPERLINK \\l \"top\" "},
        {" HYPERLINK \"a.htm\" ", A::SubAddress, "sec 2", " HYPERLINK \"a.htm\" \\l \"sec 2\" "},
        {" HYPERLINK \"a.htm\" \\l \"top\" \\o \"tip\" ", A::SubAddress, "", " HYPERLINK \"a.htm\" \\o \"tip\" "},
        {" HYPERLINK \"a.htm\" \\o \"tip\" ", A::ScreenTip, "Say \"hi\"", " HYPERLINK \"a.htm\" \\o \"Say \\\"hi\\\"\" "},
        {" HYPERLINK \"a.htm\" \\o ", A::ScreenTip, "tip", " HYPERLINK \"a.htm\" \\o \"tip\" "},
        {" HYPERLINK \"a.htm\" ", A::Address, "C:\\d\\x.doc", " HYPERLINK \"C:\\\\d\\\\x.doc\" "},
        {" HYPERLINK \"a.htm\" ", A::ScreenTip, "", " HYPERLINK \"a.htm\" "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const QString changed = withHyperlinkCodeArgument(QString::fromLatin1(c.code), c.argument, QString::fromLatin1(c.value));
        EXPECT_EQ(changed, QString::fromLatin1(c.expected));
        // Reading the changed code back returns `value` unescaped, so the escaping on write and
        // the unescaping on read match for every case.
        EXPECT_EQ(hyperlinkCodeArgument(changed, c.argument), QString::fromLatin1(c.value));
    }
}

TEST(HyperlinkFieldCode, ACodeOverSeveralRunsIsChangedWhereItDiffers)
{
    // The code spans three runs: " HYPERLINK \"old", ".htm\" \\l " and "\"top\" ". The quoted
    // address straddles the first two runs.
    testing::WordXml xml("<w:p>" + complexField({" HYPERLINK \"old", ".htm\" \\l ", "\"top\" "}, run("shown")) + "</w:p>");
    const std::vector<HyperlinkSite> sites = findHyperlinks(xml.story());
    ASSERT_EQ(sites.size(), 1u);
    // `code` has one entry per instrText run of the field.
    ASSERT_EQ(sites[0].code.size(), 3u);
    const QString code = hyperlinkFieldCode(xml.story(), sites[0]);
    // hyperlinkArgumentEdit works out the change on the joined code, and editHyperlinkFieldCode
    // writes it back into the runs, touching only the runs where characters differ.
    editHyperlinkFieldCode(xml.story(), sites[0], hyperlinkArgumentEdit(code, HyperlinkArgument::Address, QStringLiteral("new.htm")));
    EXPECT_EQ(hyperlinkFieldCode(xml.story(), sites[0]), QStringLiteral(" HYPERLINK \"new.htm\" \\l \"top\" "));
    // The quoted address spanned the first two runs: its new text went to the
    // first one, and the third run kept its text.
    EXPECT_NE(xml.bodyXml().find("> HYPERLINK \"new.htm\"</w:instrText>"), std::string::npos) << xml.bodyXml();
    EXPECT_NE(xml.bodyXml().find("> \\l </w:instrText>"), std::string::npos) << xml.bodyXml();
    EXPECT_NE(xml.bodyXml().find(">\"top\" </w:instrText>"), std::string::npos) << xml.bodyXml();
    // A switch added at the end goes to the last run.
    const QString changed = hyperlinkFieldCode(xml.story(), sites[0]);
    editHyperlinkFieldCode(xml.story(), sites[0], hyperlinkArgumentEdit(changed, HyperlinkArgument::ScreenTip, QStringLiteral("tip")));
    EXPECT_NE(xml.bodyXml().find(">\"top\" \\o \"tip\" </w:instrText>"), std::string::npos) << xml.bodyXml();
}

// ---------------------------------------------------------------------------
// Addresses of w:hyperlink elements.

TEST_F(HyperlinksTest, AStoredAddressReadsBackExactly)
{
    // The relationship target and the shown text are both "a%20b.htm". The percent escape is
    // stored and read as given, not decoded into a blank.
    write(DocxBuilder("<w:p>" + run("see ") + link("rId9", "a%20b.htm") + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId9", "a%20b.htm")}});
    OleObject document = open();
    OleObject hyperlinks = document.getObject(QStringLiteral("Hyperlinks"));
    ASSERT_EQ(hyperlinks.get(QStringLiteral("Count")).toInt(), 1);
    OleObject first = hyperlinks.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    EXPECT_EQ(text(first, "Address"), QStringLiteral("a%20b.htm"));
    EXPECT_EQ(text(first, "TextToDisplay"), QStringLiteral("a%20b.htm"));
    OleObject linkRange = first.getObject(QStringLiteral("Range"));
    // Finding "a%20b" inside the link's Range shows that the range covers the shown text.
    EXPECT_TRUE(linkRange.getObject(QStringLiteral("Find")).call(QStringLiteral("Execute"), {QStringLiteral("a%20b")}).toBool());

    // "%41" and a blank are stored exactly. The saved relationship target carries the same
    // characters, with no encoding added.
    first.put(QStringLiteral("Address"), QStringLiteral("c%41d e.htm"));
    EXPECT_EQ(text(first, "Address"), QStringLiteral("c%41d e.htm"));
    document = saveAndReopen(document);
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("c%41d e.htm"));
    EXPECT_TRUE(part("word/_rels/document.xml.rels").contains(QStringLiteral("Target=\"c%41d e.htm\"")));
}

TEST_F(HyperlinksTest, AHashSplitsOffTheSubAddressAndLongAddressesAreRefused)
{
    // The sub-address comes from w:anchor. The shown text "a.htm#top" is only text and plays no
    // part in the address.
    write(DocxBuilder("<w:p>" + link("rId9", "a.htm#top", " w:anchor=\"top\"") + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId9", "a.htm")}});
    OleObject document = open();
    OleObject first = item(document, 1);
    EXPECT_EQ(text(first, "SubAddress"), QStringLiteral("top"));
    // At the "#", "b.htm#part 2" splits into the address "b.htm" and the sub-address "part 2".
    first.put(QStringLiteral("Address"), QStringLiteral("b.htm#part 2"));
    EXPECT_EQ(text(first, "Address"), QStringLiteral("b.htm"));
    EXPECT_EQ(text(first, "SubAddress"), QStringLiteral("part 2"));
    // Without "#" the sub-address stays.
    first.put(QStringLiteral("Address"), QStringLiteral("c.htm"));
    EXPECT_EQ(text(first, "SubAddress"), QStringLiteral("part 2"));
    first.put(QStringLiteral("SubAddress"), QString());
    EXPECT_EQ(text(first, "SubAddress"), QString());
    // Save clears the changes, so Saved reads true before the refused put below.
    document.call(QStringLiteral("Save"));
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool());

    // The prefix is 19 characters, and 19 + 281 gives the 300 asserted next.
    const QString tooLong = QStringLiteral("http://example.com/") + QString(281, QLatin1Char('x'));
    ASSERT_EQ(tooLong.size(), 300);
    // The put returns without throwing, yet the address keeps "c.htm" and the document stays
    // saved. In this test 300 characters are refused and 255 are taken.
    first.put(QStringLiteral("Address"), tooLong);
    EXPECT_EQ(text(first, "Address"), QStringLiteral("c.htm"));
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool()) << "a refused address changes nothing";
    first.put(QStringLiteral("Address"), QString(255, QLatin1Char('y')));
    EXPECT_EQ(text(first, "Address"), QString(255, QLatin1Char('y')));

    document = saveAndReopen(document);
    first = item(document, 1);
    EXPECT_EQ(text(first, "Address"), QString(255, QLatin1Char('y')));
    EXPECT_EQ(text(first, "SubAddress"), QString());
    // The sub-address emptied earlier leaves no w:anchor in the saved body.
    EXPECT_FALSE(part("word/document.xml").contains(QStringLiteral("w:anchor")));
}

TEST_F(HyperlinksTest, OnlyTheChangedLinkOfASharedRelationshipMoves)
{
    // Both links point through rId7.
    write(DocxBuilder("<w:p>" + link("rId7", "first") + run(" and ") + link("rId7", "second") + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId7", "http://old.example/")}});
    OleObject document = open();
    // Only the second link gets the new address. The first still reads the old one because rId7
    // keeps its target.
    item(document, 2).put(QStringLiteral("Address"), QStringLiteral("http://new.example/"));
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("http://old.example/"));
    EXPECT_EQ(text(item(document, 2), "Address"), QStringLiteral("http://new.example/"));

    document = saveAndReopen(document);
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("http://old.example/"));
    EXPECT_EQ(text(item(document, 2), "Address"), QStringLiteral("http://new.example/"));
    const QString rels = part("word/_rels/document.xml.rels");
    EXPECT_EQ(rels.count(QStringLiteral("<Relationship ")), 3) << rels.toStdString(); // settings, the old link and the new one
    EXPECT_TRUE(rels.contains(QStringLiteral("Target=\"http://new.example/\" TargetMode=\"External\"")));

    // Alone with its relationship now, the first link changes it in place.
    item(document, 1).put(QStringLiteral("Address"), QStringLiteral("http://third.example/"));
    document = saveAndReopen(document);
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("http://third.example/"));
    // The count stays at 3: rId7, used only by the first link now, is rewritten in place rather
    // than joined by a fourth relationship.
    EXPECT_EQ(part("word/_rels/document.xml.rels").count(QStringLiteral("<Relationship ")), 3);
}

TEST_F(HyperlinksTest, AChangedTargetIsExternal)
{
    // This relationship has no TargetMode, unlike those from externalRelationship.
    write(DocxBuilder("<w:p>" + link("rId9", "page") + "</w:p>"),
          {{"word/_rels/document.xml.rels", "<Relationship Id=\"rId9\" Type=\"" + kHyperlinkType + "\" Target=\"page.htm\"/>"}});
    OleObject document = open();
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("page.htm"));
    item(document, 1).put(QStringLiteral("Address"), QStringLiteral("http://page.example/"));
    document = saveAndReopen(document);
    // The same id, rId9, remains, and it gains TargetMode="External" along with the new target.
    EXPECT_TRUE(part("word/_rels/document.xml.rels")
                    .contains(QStringLiteral("Id=\"rId9\" Type=\"%1\" Target=\"http://page.example/\" TargetMode=\"External\"")
                                  .arg(QString::fromStdString(kHyperlinkType))));
}

TEST_F(HyperlinksTest, ALinkWithoutAddressGetsARelationshipAndAnEmptyAddressDropsIt)
{
    // The first link has only w:anchor and no r:id, so its Address reads empty. The second link
    // goes through rId8.
    write(DocxBuilder("<w:p>" + std::string("<w:hyperlink w:anchor=\"_Toc1\">") + run("Chapter") + "</w:hyperlink>" +
                      link("rId8", "web") + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId8", "http://web.example/")}});
    OleObject document = open();
    EXPECT_EQ(text(item(document, 1), "Address"), QString());
    EXPECT_EQ(text(item(document, 1), "SubAddress"), QStringLiteral("_Toc1"));
    // Giving the anchor-only link an address creates a relationship for it while its sub-address
    // stays. An empty address on the second link removes its r:id, so rId8 is left unused.
    item(document, 1).put(QStringLiteral("Address"), QStringLiteral("other.docx"));
    item(document, 2).put(QStringLiteral("Address"), QString());
    document = saveAndReopen(document);
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("other.docx"));
    EXPECT_EQ(text(item(document, 1), "SubAddress"), QStringLiteral("_Toc1"));
    EXPECT_EQ(text(item(document, 2), "Address"), QString());
    const QString rels = part("word/_rels/document.xml.rels");
    EXPECT_TRUE(rels.contains(QStringLiteral("Target=\"other.docx\"")));
    EXPECT_FALSE(rels.contains(QStringLiteral("web.example"))) << "the unused relationship goes";
}

TEST_F(HyperlinksTest, ScreenTipIsTheTooltipAttribute)
{
    write(DocxBuilder("<w:p>" + link("rId9", "x", " w:tooltip=\"Old tip\"") + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId9", "x.htm")}});
    OleObject document = open();
    OleObject first = item(document, 1);
    EXPECT_EQ(text(first, "ScreenTip"), QStringLiteral("Old tip"));
    // Markup characters in the tip survive save and reopen, so the attribute is escaped on write
    // and unescaped on read.
    first.put(QStringLiteral("ScreenTip"), QStringLiteral("New <tip> & \"more\""));
    document = saveAndReopen(document);
    EXPECT_EQ(text(item(document, 1), "ScreenTip"), QStringLiteral("New <tip> & \"more\""));
    item(document, 1).put(QStringLiteral("ScreenTip"), QString());
    document = saveAndReopen(document);
    // An empty screen tip removes the w:tooltip attribute rather than writing an empty one.
    EXPECT_FALSE(part("word/document.xml").contains(QStringLiteral("tooltip")));
}

TEST_F(HyperlinksTest, CharactersADocumentCannotHoldAreRefused)
{
    // Item 1 is the w:hyperlink element and item 2 the HYPERLINK field, so both kinds meet the
    // same character rules.
    write(DocxBuilder("<w:p>" + link("rId9", "x") + "</w:p><w:p>" + complexField({" HYPERLINK \"f.htm\" "}, run("f")) + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId9", "x.htm")}});
    OleObject document = open();
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        OleObject hyperlink = item(document, index);
        const QString before = text(hyperlink, "Address");
        // The put with a control character returns without throwing, and the address stays as it
        // was.
        hyperlink.put(QStringLiteral("Address"), QStringLiteral("bad\x01.htm"));
        EXPECT_EQ(text(hyperlink, "Address"), before) << "an invalid destination keeps the old address";
        // A screen tip holding U+001F throws instead. The message names the file path in quotes
        // and the character.
        EXPECT_EQ(messageOf([&] { hyperlink.put(QStringLiteral("ScreenTip"), QStringLiteral("tip\x1F")); }),
                  QLatin1Char('"') + file + QStringLiteral("\": the sub-address or screen tip holds the character U+001F, which a Word document cannot hold."));
    }
    // Neither refused put marked the document as changed.
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool());
}

// A part that does not declare the relationships namespace gets its
// declaration with the first r:id.
TEST_F(HyperlinksTest, APartWithoutTheRelationshipsNamespaceGetsIt)
{
    // The header part declares only the w namespace, and its link has w:anchor but no r:id.
    DocxBuilder builder("<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr></w:pPr></w:p>");
    builder.related("rIdH", "header", "header1.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                    "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p>"
                    "<w:hyperlink w:anchor=\"top\"><w:r><w:t>Top</w:t></w:r></w:hyperlink></w:p></w:hdr>");
    write(builder, {});
    OleObject document = open();
    auto headerLink = [](const OleObject& doc) {
        return doc.getObject(QStringLiteral("Sections")).call(QStringLiteral("Item"), {1}).toObject()
            .getObject(QStringLiteral("Headers")).call(QStringLiteral("Item"), {1}).toObject()
            .getObject(QStringLiteral("Range")).getObject(QStringLiteral("Hyperlinks")).call(QStringLiteral("Item"), {1}).toObject();
    };
    // A header link that gains an address needs an r:id, so the header root must first declare the
    // r prefix.
    headerLink(document).put(QStringLiteral("Address"), QStringLiteral("http://h.example/"));
    document = saveAndReopen(document);
    EXPECT_EQ(text(headerLink(document), "Address"), QStringLiteral("http://h.example/"));
    // The anchor survives the change of address.
    EXPECT_EQ(text(headerLink(document), "SubAddress"), QStringLiteral("top"));
    const QString header = part("word/header1.xml");
    EXPECT_TRUE(header.contains(QStringLiteral("xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"")))
        << header.toStdString();
    EXPECT_TRUE(part("word/_rels/header1.xml.rels").contains(QStringLiteral("Target=\"http://h.example/\"")));
}

// ---------------------------------------------------------------------------
// HYPERLINK fields.

TEST_F(HyperlinksTest, FieldArgumentsAreReadAndWrittenInTheInstruction)
{
    // The first instrText run holds the address and the \l switch, and the second holds \o "Tip ".
    const std::string complex = complexField({" HYPERLINK \"http://a.example/x\" \\l \"sec\" ", "\\o \"Tip\" "},
                                             "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>Visit</w:t></w:r>");
    // In the attribute form the code's quotes are written as &quot;.
    const std::string simple = "<w:fldSimple w:instr=\" HYPERLINK &quot;b.htm&quot; \">" + run("Simple") + "</w:fldSimple>";
    write(DocxBuilder("<w:p>" + complex + run(" then ") + simple + "</w:p>"), {});
    OleObject document = open();
    OleObject field = item(document, 1);
    EXPECT_EQ(text(field, "Address"), QStringLiteral("http://a.example/x"));
    EXPECT_EQ(text(field, "SubAddress"), QStringLiteral("sec"));
    EXPECT_EQ(text(field, "ScreenTip"), QStringLiteral("Tip"));
    EXPECT_EQ(text(field, "TextToDisplay"), QStringLiteral("Visit"));
    EXPECT_EQ(text(field.getObject(QStringLiteral("Range")), "Text"), QStringLiteral("Visit"));
    OleObject simpleLink = item(document, 2);
    EXPECT_EQ(text(simpleLink, "Address"), QStringLiteral("b.htm"));
    EXPECT_EQ(text(simpleLink, "TextToDisplay"), QStringLiteral("Simple"));

    // For a field too, "#top" splits off into the sub-address, which replaces "sec".
    field.put(QStringLiteral("Address"), QStringLiteral("http://b.example/y#top"));
    field.put(QStringLiteral("ScreenTip"), QString());
    simpleLink.put(QStringLiteral("SubAddress"), QStringLiteral("end"));
    simpleLink.put(QStringLiteral("ScreenTip"), QStringLiteral("A tip"));
    document = saveAndReopen(document);
    field = item(document, 1);
    EXPECT_EQ(text(field, "Address"), QStringLiteral("http://b.example/y"));
    EXPECT_EQ(text(field, "SubAddress"), QStringLiteral("top"));
    EXPECT_EQ(text(field, "ScreenTip"), QString());
    const QString xml = part("word/document.xml");
    // The removed tip reached from the first run into the second, which keeps its last blank.
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:instrText xml:space=\"preserve\"> HYPERLINK \"http://b.example/y\" \\l \"top\"</w:instrText>"
                                            "</w:r><w:r><w:instrText xml:space=\"preserve\"> </w:instrText>")))
        << xml.toStdString();
    // New switches go at the end of the simple field's code, \l first and then \o, still escaped
    // as &quot; in w:instr.
    EXPECT_TRUE(xml.contains(QStringLiteral("w:instr=\" HYPERLINK &quot;b.htm&quot; \\l &quot;end&quot; \\o &quot;A tip&quot; \"")))
        << xml.toStdString();
    // The main story's text holds field results only and no codes, so it reads "Visit then
    // Simple\r".
    EXPECT_EQ(text(story(document, 1), "Text"), QStringLiteral("Visit then Simple\r"));
}

// ---------------------------------------------------------------------------
// The shown text.

TEST_F(HyperlinksTest, TextToDisplayPutKeepsTheFirstRunsProperties)
{
    // The element's text spans a bold run styled Hyperlink, a proofErr and an italic run. The
    // field result spans an underlined "fi" and a plain "eld".
    write(DocxBuilder("<w:p>" + run("Go: ") +
                      "<w:hyperlink r:id=\"rId9\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:b/></w:rPr><w:t>Cl</w:t></w:r>"
                      "<w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:i/></w:rPr><w:t>ick</w:t></w:r></w:hyperlink>" +
                      run(" now") + "</w:p>" + "<w:p>" +
                      complexField({" HYPERLINK \"f.htm\" "}, "<w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>fi</w:t></w:r>" + run("eld")) +
                      "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId9", "a.htm")}});
    OleObject document = open();
    item(document, 1).put(QStringLiteral("TextToDisplay"), QStringLiteral("There"));
    item(document, 2).put(QStringLiteral("TextToDisplay"), QStringLiteral("Result"));
    EXPECT_EQ(text(item(document, 1), "TextToDisplay"), QStringLiteral("There"));
    EXPECT_EQ(text(item(document, 2), "TextToDisplay"), QStringLiteral("Result"));
    document = saveAndReopen(document);
    EXPECT_EQ(text(story(document, 1), "Text"), QStringLiteral("Go: There now\rResult\r"));
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("a.htm"));
    const QString xml = part("word/document.xml");
    // The new text goes into the first run, which keeps its rPr. The second run and the proofErr
    // between the runs are gone.
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:hyperlink r:id=\"rId9\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:b/></w:rPr>"
                                            "<w:t>There</w:t></w:r></w:hyperlink>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>Result</w:t></w:r>"))) << xml.toStdString();
    // The only italic was the element's second run, so no w:i is left in the part.
    EXPECT_FALSE(xml.contains(QStringLiteral("<w:i/>")));
}

TEST_F(HyperlinksTest, TextPutIntoAnEmptyLinkGoesInsideIt)
{
    // An empty element sits between "ab" and "cd", and a field with an empty result between "ef"
    // and "gh".
    write(DocxBuilder("<w:p>" + run("ab") + "<w:hyperlink w:anchor=\"x\"/>" + run("cd") + "</w:p><w:p>" + run("ef") +
                      complexField({" HYPERLINK \"f.htm\" "}, "") + run("gh") + "</w:p>"),
          {});
    OleObject document = open();
    // Positions 0 to 3 are "abcd", so Range(3, 4) is "d". The empty link sits at 2, before "cd".
    OleObject after = document.call(QStringLiteral("Range"), {3, 4}).toObject();
    item(document, 1).put(QStringLiteral("TextToDisplay"), QStringLiteral("Link"));
    item(document, 2).put(QStringLiteral("TextToDisplay"), QStringLiteral("Field"));
    EXPECT_EQ(text(item(document, 1), "TextToDisplay"), QStringLiteral("Link"));
    EXPECT_EQ(text(item(document, 2), "TextToDisplay"), QStringLiteral("Field"));
    // Inserting "Link" at 2 moves "d" to 7, and the live range follows it.
    EXPECT_EQ(text(after, "Text"), QStringLiteral("d")) << "ranges made before the put stay on their text";
    document = saveAndReopen(document);
    EXPECT_EQ(text(story(document, 1), "Text"), QStringLiteral("abLinkcd\refFieldgh\r"));
    const QString xml = part("word/document.xml");
    // The new text becomes a run with no properties inside the empty element, not beside it.
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:hyperlink w:anchor=\"x\"><w:r><w:t>Link</w:t></w:r></w:hyperlink>"))) << xml.toStdString();
    // The field's text goes between its separate and end chars.
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>Field</w:t></w:r>"
                                            "<w:r><w:fldChar w:fldCharType=\"end\"/>")))
        << xml.toStdString();
}

// ---------------------------------------------------------------------------
// Which collection holds which links.

TEST_F(HyperlinksTest, EachStoryHoldsItsOwnLinks)
{
    // A text box written twice in mc:AlternateContent: a DrawingML Choice and a VML Fallback. Each
    // holds the same link through rId4.
    const std::string box = "<w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor><wp:docPr id=\"1\" name=\"Box\"/>"
                            "<a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent><w:p>" + link("rId4", "boxed") +
                            "</w:p></w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>"
                            "<mc:Fallback><w:pict><v:shape style=\"position:absolute\"><v:textbox><w:txbxContent><w:p>" +
                            link("rId4", "boxed") + "</w:p></w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback>"
                            "</mc:AlternateContent></w:r>";
    // The body holds its own link, a footnote reference, the box, and a section whose header comes
    // through rIdH.
    DocxBuilder builder("<w:p>" + link("rId3", "body") + "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" + box + "</w:p>"
                        "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr></w:pPr></w:p>");
    // The footnote and the header both use rId1, each resolved against its own part's .rels.
    builder.footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>" + link("rId1", "noted") + "</w:p></w:footnote>")
        .header("rIdH", "header1.xml", "<w:p>" + link("rId1", "headed") + "</w:p>");
    write(builder, {{"word/_rels/document.xml.rels", externalRelationship("rId3", "body.htm") + externalRelationship("rId4", "box.htm")},
                    {"word/_rels/footnotes.xml.rels", externalRelationship("rId1", "note.htm")},
                    {"word/_rels/header1.xml.rels", externalRelationship("rId1", "head.htm")}});
    OleObject document = open();
    // The document's Hyperlinks counts one link. The footnote, box and header links are not in it.
    ASSERT_EQ(document.getObject(QStringLiteral("Hyperlinks")).get(QStringLiteral("Count")).toInt(), 1);
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("body.htm"));
    struct Place {
        OleObject range;
        const char* address;
        const char* shown;
    };
    // The footnote and text-box stories come from StoryRanges, and the header comes from the first
    // section's first header.
    const Place places[] = {
        {story(document, 2), "note.htm", "noted"},
        {story(document, 5), "box.htm", "boxed"},
        {document.getObject(QStringLiteral("Sections")).call(QStringLiteral("Item"), {1}).toObject()
             .getObject(QStringLiteral("Headers")).call(QStringLiteral("Item"), {1}).toObject().getObject(QStringLiteral("Range")),
         "head.htm", "headed"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.address);
        OleObject hyperlinks = place.range.getObject(QStringLiteral("Hyperlinks"));
        ASSERT_EQ(hyperlinks.get(QStringLiteral("Count")).toInt(), 1);
        OleObject found = hyperlinks.call(QStringLiteral("Item"), {1}).toObject();
        EXPECT_EQ(text(found, "Address"), QString::fromLatin1(place.address));
        EXPECT_EQ(text(found, "TextToDisplay"), QString::fromLatin1(place.shown));
        // A found link's Range reports the same story type as the range it was found in.
        EXPECT_EQ(found.getObject(QStringLiteral("Range")).get(QStringLiteral("StoryType")).toInt(),
                  place.range.get(QStringLiteral("StoryType")).toInt());
    }
    // Each story part keeps its own relationships.
    OleObject noteLink = story(document, 2).getObject(QStringLiteral("Hyperlinks")).call(QStringLiteral("Item"), {1}).toObject();
    noteLink.put(QStringLiteral("Address"), QStringLiteral("note2.htm"));
    OleObject boxLink = story(document, 5).getObject(QStringLiteral("Hyperlinks")).call(QStringLiteral("Item"), {1}).toObject();
    boxLink.put(QStringLiteral("Address"), QStringLiteral("box2.htm"));
    document = saveAndReopen(document);
    EXPECT_TRUE(part("word/_rels/footnotes.xml.rels").contains(QStringLiteral("Target=\"note2.htm\"")));
    // The header's relationship keeps its old target. Only the footnote's own .rels part changed.
    EXPECT_TRUE(part("word/_rels/header1.xml.rels").contains(QStringLiteral("Target=\"head.htm\"")));
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("body.htm"));
    // The box's relationship was its choice's and its fallback's: changed in place, both copies follow.
    const QString rels = part("word/_rels/document.xml.rels");
    // The id rId4 remains and is rewritten with the box's new address.
    EXPECT_TRUE(rels.contains(QString::fromStdString("Id=\"rId4\" Type=\"" + kHyperlinkType + "\" Target=\"box2.htm\"")))
        << rels.toStdString();
}

TEST_F(HyperlinksTest, ARangeHoldsTheLinksItMeets)
{
    // "one two three four": links over "two" [4, 7) and "four" [14, 18).
    write(DocxBuilder("<w:p>" + run("one ") + link("rId1", "two") + run(" three ") + link("rId2", "four") + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId1", "2.htm") + externalRelationship("rId2", "4.htm")}});
    OleObject document = open();
    struct Case {
        int start;
        int end;
        std::vector<QString> addresses;
    };
    // "one " ends at 4 where the link starts, so [0, 4) meets nothing and [0, 5) meets "two". [6,
    // 15) reaches into both links, and [7, 14) sits between them. A collapsed range meets a link
    // when it lies inside or at its start: 5 and 4 count, 7 does not. [0, 19) goes past the 18
    // characters into the paragraph mark.
    const Case cases[] = {
        {0, 4, {}},
        {0, 5, {"2.htm"}},
        {6, 15, {"2.htm", "4.htm"}},
        {7, 14, {}},
        {5, 5, {"2.htm"}},
        {4, 4, {"2.htm"}},
        {7, 7, {}},
        {0, 19, {"2.htm", "4.htm"}},
    };
    for (const Case& c : cases) {
        // Failures name the range as start..end.
        SCOPED_TRACE(::testing::Message() << c.start << ".." << c.end);
        OleObject range = document.call(QStringLiteral("Range"), {std::int32_t(c.start), std::int32_t(c.end)}).toObject();
        OleObject hyperlinks = range.getObject(QStringLiteral("Hyperlinks"));
        std::vector<QString> addresses;
        for (int i = 1; i <= hyperlinks.get(QStringLiteral("Count")).toInt(); ++i)
            addresses.push_back(text(hyperlinks.call(QStringLiteral("Item"), {i}).toObject(), "Address"));
        EXPECT_EQ(addresses, c.addresses);
    }
    OleObject hyperlinks = document.getObject(QStringLiteral("Hyperlinks"));
    // A property get of the default member with 2 is the same as Item(2).
    const OleObject second(hyperlinks.dispatch()->invoke(ole::DISPID_VALUE, ole::InvokeKind::PropertyGet, {2}, {}).toObject());
    EXPECT_EQ(text(second, "Address"), QStringLiteral("4.htm")) << "Item is the default member";
    // Count is 2 and items start at 1, so 3 and 0 are both out of range.
    EXPECT_THROW(hyperlinks.call(QStringLiteral("Item"), {3}), ole::EOleException);
    EXPECT_THROW(hyperlinks.call(QStringLiteral("Item"), {0}), ole::EOleException);
}

// ---------------------------------------------------------------------------
// Identity.

TEST_F(HyperlinksTest, AHyperlinkFollowsEditsAndIsDeletedWithItsText)
{
    // "ab " fills 0 to 3, and the link's "link" fills 3 to 7.
    write(DocxBuilder("<w:p>" + run("ab ") + link("rId1", "link") + run(" end") + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId1", "l.htm")}});
    OleObject document = open();
    OleObject hyperlink = item(document, 1);
    // Replacing "ab" (2 characters) with "longer" (6) shifts everything after it by 4, so the link
    // now starts at 7.
    document.call(QStringLiteral("Range"), {0, 2}).toObject().put(QStringLiteral("Text"), QStringLiteral("longer"));
    OleObject range = hyperlink.getObject(QStringLiteral("Range"));
    EXPECT_EQ(range.get(QStringLiteral("Start")).toInt(), 7);
    EXPECT_EQ(text(range, "Text"), QStringLiteral("link"));
    EXPECT_EQ(text(hyperlink, "Address"), QStringLiteral("l.htm"));

    // The text now reads "longer link end". [6, 12) covers the blank, "link" and the next blank,
    // so the link's text is gone when it becomes "-".
    document.call(QStringLiteral("Range"), {6, 12}).toObject().put(QStringLiteral("Text"), QStringLiteral("-"));
    EXPECT_EQ(document.getObject(QStringLiteral("Hyperlinks")).get(QStringLiteral("Count")).toInt(), 0);
    // The held Hyperlink object still exists but throws on any read once its link is gone.
    EXPECT_EQ(messageOf([&] { hyperlink.get(QStringLiteral("Address")); }), QStringLiteral("The object has been deleted."));
}

TEST_F(HyperlinksTest, ProtectionForbidsLinkEdits)
{
    // Enforced read-only protection is set in the settings part.
    write(DocxBuilder("<w:p>" + link("rId1", "link") + "</w:p>")
              .settingsXml("<w:documentProtection w:edit=\"readOnly\" w:enforcement=\"1\"/>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId1", "l.htm")}});
    OleObject document = open();
    OleObject hyperlink = item(document, 1);
    for (const char* member : {"Address", "SubAddress", "ScreenTip", "TextToDisplay"}) {
        SCOPED_TRACE(member);
        // Every one of the four puts fails with a message that mentions protection.
        EXPECT_TRUE(messageOf([&] { hyperlink.put(QString::fromLatin1(member), QStringLiteral("new")); }).contains(QStringLiteral("protection")));
    }
    EXPECT_THROW(hyperlink.getObject(QStringLiteral("Range")).put(QStringLiteral("HighlightColorIndex"), 7), ole::EOleException);
    // Nothing changed, so Saved stays true and the address reads as before.
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool());
    EXPECT_EQ(text(hyperlink, "Address"), QStringLiteral("l.htm"));
}

// ---------------------------------------------------------------------------
// Highlighting a range.

TEST_F(HyperlinksTest, HighlightColorIndexSplitsRunsAndKeepsTheirProperties)
{
    // One bold run: "alpha" at 0 to 5, "beta" at 6 to 10, "gamma" at 11 to 16.
    write(DocxBuilder("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">alpha beta gamma</w:t></w:r></w:p><w:p>" +
                      link("rId1", "link") + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId1", "l.htm")}});
    OleObject document = open();
    OleObject beta = document.call(QStringLiteral("Range"), {6, 10}).toObject();
    OleObject gamma = document.call(QStringLiteral("Range"), {11, 16}).toObject();
    // 0 means no highlight.
    EXPECT_EQ(beta.get(QStringLiteral("HighlightColorIndex")).toInt(), 0);
    beta.put(QStringLiteral("HighlightColorIndex"), 7);
    EXPECT_EQ(beta.get(QStringLiteral("HighlightColorIndex")).toInt(), 7);
    EXPECT_EQ(text(beta, "Text"), QStringLiteral("beta"));
    // Splitting the run for "beta" does not move the range that was made earlier over "gamma".
    EXPECT_EQ(text(gamma, "Text"), QStringLiteral("gamma")) << "live ranges stay on their text";
    // Over a range that is partly highlighted the index reads 9999999.
    EXPECT_EQ(document.call(QStringLiteral("Range"), {0, 16}).toObject().get(QStringLiteral("HighlightColorIndex")).toInt(), 9999999);
    EXPECT_FALSE(document.get(QStringLiteral("Saved")).toBool());

    // The link's own range takes a highlight too, through its Range object.
    item(document, 1).getObject(QStringLiteral("Range")).put(QStringLiteral("HighlightColorIndex"), 4);
    EXPECT_EQ(item(document, 1).getObject(QStringLiteral("Range")).get(QStringLiteral("HighlightColorIndex")).toInt(), 4);
    // 17 and -1 throw. HighlightColorTakesTheHighlightColoursOnly reaches index 16.
    EXPECT_THROW(beta.put(QStringLiteral("HighlightColorIndex"), 17), ole::EOleException);
    EXPECT_THROW(beta.put(QStringLiteral("HighlightColorIndex"), -1), ole::EOleException);

    document = saveAndReopen(document);
    const QString xml = part("word/document.xml");
    // The bold run is split into three, each keeping w:b, and only the middle one gains the
    // highlight, which index 7 writes as yellow.
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">alpha </w:t></w:r>"
                                            "<w:r><w:rPr><w:b/><w:highlight w:val=\"yellow\"/></w:rPr><w:t xml:space=\"preserve\">beta</w:t></w:r>"
                                            "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> gamma</w:t></w:r>")))
        << xml.toStdString();
    // Index 4 is written as green, after the run's Hyperlink style.
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:rStyle w:val=\"Hyperlink\"/><w:highlight w:val=\"green\"/>"))) << xml.toStdString();
    EXPECT_EQ(item(document, 1).getObject(QStringLiteral("Range")).get(QStringLiteral("HighlightColorIndex")).toInt(), 4);

    // 0 removes it; the same colour again changes nothing.
    OleObject reopenedBeta = document.call(QStringLiteral("Range"), {6, 10}).toObject();
    // In the freshly reopened document, setting the colour "beta" already has leaves the document
    // unchanged.
    reopenedBeta.put(QStringLiteral("HighlightColorIndex"), 7);
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool());
    reopenedBeta.put(QStringLiteral("HighlightColorIndex"), 0);
    EXPECT_EQ(reopenedBeta.get(QStringLiteral("HighlightColorIndex")).toInt(), 0);
    document = saveAndReopen(document);
    EXPECT_FALSE(part("word/document.xml").contains(QStringLiteral("yellow")));
    EXPECT_EQ(text(story(document, 1), "Text"), QStringLiteral("alpha beta gamma\rlink\r"));
}

// Range.HighlightColor and Options.DefaultHighlightColor take a colour
// value (0x00BBGGRR) only when it is one of the 16 highlight colours.
TEST_F(HyperlinksTest, HighlightColorTakesTheHighlightColoursOnly)
{
    write(DocxBuilder("<w:p>" + run("alpha beta") + "</w:p>"), {});
    OleObject document = open();
    OleObject beta = document.call(QStringLiteral("Range"), {6, 10}).toObject();
    OleObject options = word.getObject(QStringLiteral("Options"));
    // int(0xFF000000) is the value for no highlight.
    EXPECT_EQ(beta.get(QStringLiteral("HighlightColor")).toInt(), int(0xFF000000)) << "no highlight reads as automatic";
    EXPECT_EQ(options.get(QStringLiteral("DefaultHighlightColor")).toInt(), 0x00FFFF) << "yellow by default";
    struct Case {
        int color;
        int index; // -1: refused
    };
    // Each colour maps to one index, and reading the colour back returns the same value. 0x0080FF
    // and 0x00FF01 match no highlight colour and are refused.
    const Case cases[] = {{0x00FFFF, 7}, {0x00FF00, 4}, {0x008000, 11}, {0x800000, 9}, {0xC0C0C0, 16}, {0x000000, 1},
                          {int(0xFF000000), 0}, {0x0080FF, -1}, {0x00FF01, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        // Both are reset to 3 on every pass, so a refused put can be checked as leaving 3 in
        // place.
        beta.put(QStringLiteral("HighlightColorIndex"), 3);
        options.put(QStringLiteral("DefaultHighlightColorIndex"), 3);
        if (c.index < 0) {
            EXPECT_THROW(beta.put(QStringLiteral("HighlightColor"), c.color), ole::EOleException);
            EXPECT_THROW(options.put(QStringLiteral("DefaultHighlightColor"), c.color), ole::EOleException);
            EXPECT_EQ(beta.get(QStringLiteral("HighlightColorIndex")).toInt(), 3) << "a refused colour changes nothing";
            EXPECT_EQ(options.get(QStringLiteral("DefaultHighlightColorIndex")).toInt(), 3);
            continue;
        }
        beta.put(QStringLiteral("HighlightColor"), c.color);
        options.put(QStringLiteral("DefaultHighlightColor"), c.color);
        EXPECT_EQ(beta.get(QStringLiteral("HighlightColorIndex")).toInt(), c.index);
        EXPECT_EQ(options.get(QStringLiteral("DefaultHighlightColorIndex")).toInt(), c.index);
        EXPECT_EQ(beta.get(QStringLiteral("HighlightColor")).toInt(), c.color);
        EXPECT_EQ(options.get(QStringLiteral("DefaultHighlightColor")).toInt(), c.color);
    }
    beta.put(QStringLiteral("HighlightColor"), 0x000000);
    // "alpha " has no highlight and "beta" is black, so the range over both reads 9999999.
    EXPECT_EQ(document.call(QStringLiteral("Range"), {0, 10}).toObject().get(QStringLiteral("HighlightColor")).toInt(), 9999999) << "mixed";
    // Close with -1 saves, so the part read next holds the black highlight.
    document.call(QStringLiteral("Close"), {std::int32_t(-1)});
    EXPECT_TRUE(part("word/document.xml").contains(QStringLiteral("<w:highlight w:val=\"black\"/>")));
}

// `xml` with the empty element ending in `tail` ("name=\"Picture 1\"/>")
// given `child` as its content.
std::string withChild(std::string xml, const std::string& tail, const std::string& element, const std::string& child)
{
    // The last two characters of `tail` are the "/>" that is replaced. For example "name=\"Picture
    // 1\"/>" becomes "name=\"Picture 1\"><a:hlinkClick …/></wp:docPr>". Only the first match of
    // `tail` is changed.
    const size_t at = xml.find(tail);
    xml.replace(at + tail.size() - 2, 2, ">" + child + "</" + element + ">");
    return xml;
}

// Links on shapes and pictures: a VML shape's href, a picture's DrawingML
// links (wp:docPr and pic:cNvPr through one relationship) and a text box
// pair's two copies are listed with the text's links, in document order, and
// a new address reaches every copy; a relationship another link shares stays.
TEST_F(HyperlinksTest, ShapesAndPicturesLinksAreListedAndChangedInEveryCopy)
{
    // A VML shape whose text box holds plain text and no link.
    const std::string vml = "<w:r><w:pict>" +
                            vmlShape("<v:textbox><w:txbxContent><w:p>" + run("boxed") + "</w:p></w:txbxContent></v:textbox>") + "</w:pict></w:r>";
    std::string lone = vml;
    // "<v:shape " is 9 characters long, so href and title go in as the shape's first attributes.
    lone.insert(lone.find("<v:shape ") + 9, "href=\"http://a.example.org/x\" title=\"tip\" ");
    const std::string click = "<a:hlinkClick r:id=\"rIdP\"/>";
    // The picture's wp:docPr and its inner pic:cNvPr, named "Picture 9", each get an hlinkClick
    // through the same rIdP.
    const std::string pictureDrawing =
        withChild(withChild(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false, "Picture 1"), "name=\"Picture 1\"/>", "wp:docPr", click),
                  "name=\"Picture 9\"/>", "pic:cNvPr", click);
    // The DrawingML copy of the pair links through rIdT with a tooltip. Its VML copy carries the
    // same address as an href.
    std::string pair = withChild(textBoxPair("<w:p>" + run("pair") + "</w:p>", "<w:p>" + run("pair") + "</w:p>", "Text Box 7"),
                                 "name=\"Text Box 7\"/>", "wp:docPr", "<a:hlinkClick r:id=\"rIdT\" tooltip=\"tip\"/>");
    pair.insert(pair.find("<v:shape ") + 9, "href=\"http://c.example.org/z\" ");
    const std::string body = "<w:p>" + link("rIdL", "text link") + "</w:p><w:p>" + lone + "</w:p><w:p><w:r>" + pictureDrawing +
                             "</w:r><w:r>" + pair + "</w:r></w:p>";
    write(DocxBuilder(body),
          {{"word/_rels/document.xml.rels", externalRelationship("rIdL", "http://example.org/t") + externalRelationship("rIdP", "http://b.example.org/y") +
                                                externalRelationship("rIdT", "http://c.example.org/z")}});
    OleObject document = open();
    OleObject links = document.getObject(QStringLiteral("Hyperlinks"));
    // There are four links: the text link, the lone VML shape, the picture (its two hlinkClicks
    // count as one) and the pair (its two copies count as one).
    ASSERT_EQ(links.get(QStringLiteral("Count")).toInt(), 4);
    const QStringList addresses = {QStringLiteral("http://example.org/t"), QStringLiteral("http://a.example.org/x"),
                                   QStringLiteral("http://b.example.org/y"), QStringLiteral("http://c.example.org/z")};
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text(item(document, i), "Address"), addresses[i - 1]);
        // Type reads 0 for the text link and 1 for each shape link.
        EXPECT_EQ(item(document, i).get(QStringLiteral("Type")).toInt(), i == 1 ? 0 : 1);
    }
    // The VML title is the screen tip, and a shape link shows no text.
    EXPECT_EQ(text(item(document, 2), "ScreenTip"), QStringLiteral("tip"));
    EXPECT_EQ(text(item(document, 2), "TextToDisplay"), QString());
    EXPECT_EQ(story(document, 1).getObject(QStringLiteral("Hyperlinks")).get(QStringLiteral("Count")).toInt(), 1) << "a range holds text links only";

    // What the engine does with a changed link.
    for (int i = 2; i <= 4; ++i) {
        OleObject shapeLink = item(document, i);
        shapeLink.put(QStringLiteral("Address"), text(shapeLink, "Address").replace(QStringLiteral("example"), QStringLiteral("sample")));
        shapeLink.put(QStringLiteral("SubAddress"), QString());
        // The TextToDisplay put on a shape link changes nothing, and the highlight put leaves no
        // highlight in the saved XML.
        shapeLink.put(QStringLiteral("TextToDisplay"), QStringLiteral("ignored"));
        shapeLink.getObject(QStringLiteral("Range")).put(QStringLiteral("HighlightColor"), 0x00FFFF);
    }
    item(document, 4).put(QStringLiteral("ScreenTip"), QStringLiteral("new tip"));
    item(document, 3).put(QStringLiteral("Address"), QString()); // never taken away
    EXPECT_EQ(text(item(document, 3), "Address"), QStringLiteral("http://b.sample.org/y"));
    EXPECT_FALSE(document.get(QStringLiteral("Saved")).toBool());
    document = saveAndReopen(document);
    for (int i = 2; i <= 4; ++i)
        EXPECT_EQ(text(item(document, i), "Address"), QString(addresses[i - 1]).replace(QStringLiteral("example"), QStringLiteral("sample")));
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("http://example.org/t"));
    const QString xml = part("word/document.xml");
    EXPECT_TRUE(xml.contains(QStringLiteral("href=\"http://a.sample.org/x\" title=\"tip\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("href=\"http://c.sample.org/z\""))) << "the pair's VML copy";
    EXPECT_TRUE(xml.contains(QStringLiteral("<a:hlinkClick r:id=\"rIdT\" tooltip=\"new tip\"/>"))) << xml.toStdString();
    // rIdP is rewritten in place, so both hlinkClick elements still name it.
    EXPECT_EQ(xml.count(QStringLiteral("<a:hlinkClick r:id=\"rIdP\"/>")), 2) << "the picture's two links keep their one relationship";
    EXPECT_FALSE(xml.contains(QStringLiteral("example.org"))) << xml.toStdString();
    EXPECT_FALSE(xml.contains(QStringLiteral("highlight"))) << "a shape shows no text to highlight";
    const QString rels = part("word/_rels/document.xml.rels");
    EXPECT_TRUE(rels.contains(QStringLiteral("Target=\"http://b.sample.org/y\""))) << rels.toStdString();
    // The text link's relationship is untouched by the shape edits.
    EXPECT_TRUE(rels.contains(QStringLiteral("Target=\"http://example.org/t\""))) << rels.toStdString();
}

// The address every w:hyperlink of a text box's VML copy (an mc:Fallback)
// points at in the saved `documentXml`, through `rels`.
QStringList fallbackAddresses(const QString& documentXml, const QString& rels)
{
    // Parses the saved body and its .rels. If either does not parse, the result is one "not
    // well-formed" entry, so the comparison fails and shows why.
    pugi::xml_document document;
    pugi::xml_document relationships;
    const QByteArray xml = documentXml.toUtf8();
    const QByteArray relsXml = rels.toUtf8();
    if (!document.load_buffer(xml.constData(), size_t(xml.size())) || !relationships.load_buffer(relsXml.constData(), size_t(relsXml.size())))
        return {QStringLiteral("not well-formed")};
    QStringList addresses;
    // pugixml XPath matches prefixed names literally, so this finds only elements written with the
    // mc: and w: prefixes.
    for (const pugi::xpath_node& found : document.select_nodes("//mc:Fallback//w:hyperlink")) {
        const std::string id = found.node().attribute("r:id").value();
        // Looks up the Target of the relationship whose Id is the link's r:id. When no
        // relationship matches, "(no relationship)" is recorded.
        const pugi::xpath_node target = relationships.select_node(("//*[@Id='" + id + "']/@Target").c_str());
        addresses.append(target ? QString::fromUtf8(target.attribute().value()) : QStringLiteral("(no relationship)"));
    }
    return addresses;
}

// A link in a text box: the new address reaches both copies of the box,
// whether they share one relationship, each has its own, or the box's
// relationship is shared with a link outside the box too. A relationship
// only the VML copy used goes with the old address; one another box's VML
// copy still uses stays.
TEST_F(HyperlinksTest, BothCopiesOfATextBoxKeepTheSameAddress)
{
    const std::string old = "http://old.example/";
    // One text box pair whose DrawingML copy links through `choiceId` and whose VML copy links
    // through `fallbackId`.
    auto boxWith = [](const char* choiceId, const char* fallbackId) {
        return "<w:p><w:r>" +
               textBoxPair("<w:p>" + run("see ") + link(choiceId, "boxed") + "</w:p>",
                           "<w:p>" + run("see ") + link(fallbackId, "boxed") + "</w:p>") +
               "</w:r></w:p>";
    };
    struct Case {
        const char* name;
        std::string body; // the changed box is the first one
        std::string relationships;
        const char* fallbacks; // the addresses of the VML copies' links afterwards
        int oldLeft;           // relationships left with the old address
    };
    const std::string both = externalRelationship("rId4", old) + externalRelationship("rId5", old);
    // When the box's two copies have their own ids, both end up with the new address and no old
    // relationship is left. A body link sharing rId4 keeps one old relationship. When a second
    // box's VML copy also uses rId5, that copy still reads the old address, and rId5 and the
    // second box's rId6 remain, giving 2.
    const Case cases[] = {
        {"one relationship", boxWith("rId4", "rId4"), externalRelationship("rId4", old), "http://new.example/", 0},
        {"one each", boxWith("rId4", "rId5"), both, "http://new.example/", 0},
        {"one each, the box's fallback first", boxWith("rId5", "rId4"), both, "http://new.example/", 0},
        {"shared with a body link", "<w:p>" + link("rId4", "outside") + "</w:p>" + boxWith("rId4", "rId5"), both,
         "http://new.example/", 1},
        {"the VML copy's shared with another box's copy", boxWith("rId4", "rId5") + boxWith("rId6", "rId5"),
         both + externalRelationship("rId6", old), "http://new.example/ http://old.example/", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(DocxBuilder(c.body), {{"word/_rels/document.xml.rels", c.relationships}});
        OleObject document = open();
        // The first link of the text-box story belongs to the first box, which is the one the
        // cases change.
        OleObject boxLink = story(document, 5).getObject(QStringLiteral("Hyperlinks")).call(QStringLiteral("Item"), {1}).toObject();
        boxLink.put(QStringLiteral("Address"), QStringLiteral("http://new.example/"));
        document = saveAndReopen(document);
        boxLink = story(document, 5).getObject(QStringLiteral("Hyperlinks")).call(QStringLiteral("Item"), {1}).toObject();
        EXPECT_EQ(text(boxLink, "Address"), QStringLiteral("http://new.example/"));
        const QString rels = part("word/_rels/document.xml.rels");
        // The VML copies' addresses are listed in document order and joined with blanks, to match
        // `fallbacks`.
        EXPECT_EQ(fallbackAddresses(part("word/document.xml"), rels).join(QLatin1Char(' ')).toStdString(), c.fallbacks);
        EXPECT_EQ(rels.count(QString::fromStdString(old)), c.oldLeft) << rels.toStdString();
        // 0 closes without saving, since the document was already saved, and the next case writes
        // a fresh file.
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

// A shape's link whose relationship a text link shares gets its own.
TEST_F(HyperlinksTest, AShapesLinkLeavesASharedRelationshipToTheOthers)
{
    // The picture's hlinkClick shares rIdL with the text link.
    const std::string lone = "<w:r>" + withChild(drawing(picture("r:embed=\"rIdImage\""), kPictureUri, false, "Picture 1"), "name=\"Picture 1\"/>",
                                                 "wp:docPr", "<a:hlinkClick r:id=\"rIdL\"/>") + "</w:r>";
    write(DocxBuilder("<w:p>" + link("rIdL", "text link") + lone + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rIdL", "http://example.org/t")}});
    OleObject document = open();
    ASSERT_EQ(document.getObject(QStringLiteral("Hyperlinks")).get(QStringLiteral("Count")).toInt(), 2);
    // "#top" splits off into the picture link's sub-address, and the text link keeps its address.
    item(document, 2).put(QStringLiteral("Address"), QStringLiteral("http://example.org/new#top"));
    EXPECT_EQ(text(item(document, 2), "Address"), QStringLiteral("http://example.org/new"));
    EXPECT_EQ(text(item(document, 2), "SubAddress"), QStringLiteral("top"));
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("http://example.org/t"));
    document = saveAndReopen(document);
    EXPECT_EQ(text(item(document, 1), "Address"), QStringLiteral("http://example.org/t"));
    EXPECT_EQ(text(item(document, 2), "Address"), QStringLiteral("http://example.org/new"));
    // The picture link's new relationship stores the address and sub-address joined by "#".
    EXPECT_TRUE(part("word/_rels/document.xml.rels").contains(QStringLiteral("Target=\"http://example.org/new#top\"")));
}

TEST_F(HyperlinksTest, TrackedHighlightKeepsTheOldProperties)
{
    // Revision tracking is on in settings, so formatting changes are recorded.
    write(DocxBuilder(para({"alpha beta"})).settingsXml("<w:trackRevisions/>"), {});
    OleObject document = open();
    // Index 3 is written as cyan.
    document.call(QStringLiteral("Range"), {0, 5}).toObject().put(QStringLiteral("HighlightColorIndex"), 3);
    document = saveAndReopen(document);
    const QString xml = part("word/document.xml");
    // The highlight is followed by a w:rPrChange that keeps the run's properties from before the
    // change.
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:highlight w:val=\"cyan\"/><w:rPrChange "))) << xml.toStdString();
    EXPECT_EQ(document.call(QStringLiteral("Range"), {0, 5}).toObject().get(QStringLiteral("HighlightColorIndex")).toInt(), 3);
}

// ---------------------------------------------------------------------------
// Real documents and the script tool.

TEST_F(HyperlinksTest, EveryLinkOfTheCorpusReads)
{
    // The corpus folder holds real .docx and .docm files.
    const QDir corpus(scribane::testing::CorpusFolder(QStringLiteral("docx")));
    const QStringList names = corpus.entryList({QStringLiteral("*.docx"), QStringLiteral("*.docm")}, QDir::Files, QDir::Name);
    // With no corpus files the test is skipped rather than failed.
    if (names.isEmpty())
        GTEST_SKIP() << "no corpus at " << corpus.path().toStdString();
    int links = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        file = dir.filePath(name);
        // QFile::copy does not overwrite an existing file, so any earlier copy is removed first.
        // `file` is set here, so open() and the close below act on the copy.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(corpus.filePath(name), file));
        OleObject document;
        try {
            // Opened read-only, since the test only reads.
            document = open(true);
        } catch (const ole::EOleException&) {
            continue; // damaged and foreign files are the corpus test's
        }
        // Story types 1 to 5 are tried in turn. A type a document lacks throws from Item, and the
        // loop moves on to the next type.
        for (int type = 1; type <= 5; ++type) {
            OleObject range;
            try {
                range = story(document, type);
            } catch (const ole::EOleException&) {
                continue;
            }
            // NextStoryRange walks further stories of the same type until it returns a null
            // object.
            for (; !range.isNull(); range = range.getObject(QStringLiteral("NextStoryRange"))) {
                OleObject hyperlinks = range.getObject(QStringLiteral("Hyperlinks"));
                const int count = hyperlinks.get(QStringLiteral("Count")).toInt();
                for (int i = 1; i <= count; ++i) {
                    OleObject hyperlink = hyperlinks.call(QStringLiteral("Item"), {i}).toObject();
                    // These reads have no expected value; each must simply not throw for any link.
                    for (const char* member : {"Address", "SubAddress", "ScreenTip"})
                        hyperlink.get(QString::fromLatin1(member));
                    // For every link, the shown text must equal the text of its Range.
                    EXPECT_EQ(text(hyperlink, "TextToDisplay"), text(hyperlink.getObject(QStringLiteral("Range")), "Text"));
                    ++links;
                }
            }
        }
        document.call(QStringLiteral("Close"), {0});
    }
    // The files together must yield more than 300 links.
    EXPECT_GT(links, 300);
}

TEST_F(HyperlinksTest, AScriptReadsTheLinks)
{
#ifndef WORDSCRIPT_PATH
    // WORDSCRIPT_PATH is defined only when the tool is built.
    GTEST_SKIP() << "the wordscript tool is not built";
#else
    write(DocxBuilder("<w:p>" + link("rId9", "site", " w:anchor=\"top\"") + "</w:p>"),
          {{"word/_rels/document.xml.rels", externalRelationship("rId9", "http://site.example/")}});
    // Each line of the script is echoed on the output as its number and its value. Opening the
    // document yields "[object]" and Close(0) prints nothing.
    const QString script = QStringLiteral("doc = Documents.Open(\"%1\")\n"
                                          "doc.Hyperlinks.Count\n"
                                          "doc.Hyperlinks.Item(1).Address\n"
                                          "doc.Hyperlinks.Item(1).SubAddress\n"
                                          "doc.Subdocuments.Count\n"
                                          "doc.Close(0)\n")
                               .arg(file);
    QProcess process;
    // The script is fed through standard input. Closing the write channel ends the input, so the
    // tool can finish.
    process.start(QStringLiteral(WORDSCRIPT_PATH), QStringList());
    ASSERT_TRUE(process.waitForStarted());
    process.write(script.toUtf8());
    process.closeWriteChannel();
    // The wait is capped at 30000 ms.
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString() << process.readAllStandardError().toStdString();
    // The Address comes from the relationship and the SubAddress from w:anchor. Subdocuments.Count
    // reads 0.
    EXPECT_EQ(output.toStdString(), "1: doc = [object]\n"
                                    "2: 1\n"
                                    "3: \"http://site.example/\"\n"
                                    "4: \"top\"\n"
                                    "5: 0\n");
#endif
}

} // namespace
} // namespace scribane::word
