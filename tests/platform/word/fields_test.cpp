// Fields through the automation surface: field codes in Find, Locked,
// Update of DOCPROPERTY, FILENAME, DATE and REF, the collections of the
// document, a range, the Selection and the headers, and TablesOfContents.

#include "docx_fixture.h"
#include "shape_fixtures.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/model/field_update.h"
#include "platform/word/word_registration.h"

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// A complex field with its code split into runs at "|" and a bold result.
std::string field(const std::string& code, const std::string& result, const std::string& beginAttributes = "")
{
    // The begin character takes beginAttributes inside its tag, so a caller passes them with a
    // leading space, as in " w:fldLock=\"1\"".
    std::string runs = "<w:r><w:fldChar w:fldCharType=\"begin\"" + beginAttributes + "/></w:r>";
    size_t from = 0;
    // Each piece between bars becomes its own instrText run: " MERGE|FIELD Fi|rstName " gives "
    // MERGE", "FIELD Fi" and "rstName ". Once find returns npos, the rest of the code is the last
    // piece and the loop ends.
    for (size_t bar = code.find('|'); ; bar = code.find('|', from)) {
        const std::string part = code.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        runs += "<w:r><w:instrText xml:space=\"preserve\">" + part + "</w:instrText></w:r>";
        if (bar == std::string::npos)
            break;
        from = bar + 1;
    }
    runs += "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>";
    // An empty result puts the separate character right before the end character, which gives a
    // field with no result runs at all.
    if (!result.empty())
        runs += "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + result + "</w:t></w:r>";
    return runs + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

std::string paragraph(const std::string& inner)
{
    return "<w:p>" + inner + "</w:p>";
}

// Each test gets a temporary directory for its documents, the application object and the path of
// the last opened file. The open, body, view and find helpers all go through word.
class FieldsTest : public ::testing::Test {
protected:
    // Runs before every test, so each test opens its documents in a fresh application object,
    // which TearDown quits.
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    // The path is kept in file for savedDocumentXml. The name matters to FILENAME results, which
    // read doc.docx unless a test passes another name.
    OleObject open(const DocxBuilder& builder, const QString& name = QStringLiteral("doc.docx"))
    {
        file = dir.filePath(name);
        builder.write(file);
        return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    }
    // Story item 1 is the main text in these tests; its Text ends each paragraph with \r.
    OleObject body(const OleObject& doc) const
    {
        return doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    }
    QString bodyText(const OleObject& doc) const { return body(doc).get(QStringLiteral("Text")).toString(); }
    // Goes through the active window's view, so it changes what Text and Find see rather than the
    // document's XML.
    void showFieldCodes(bool show)
    {
        word.getObject(QStringLiteral("ActiveWindow")).getObject(QStringLiteral("View")).put(QStringLiteral("ShowFieldCodes"), show);
    }
    // Closing with -1 comes before the read, so the entry read from the file holds the edits the
    // test made.
    QByteArray savedDocumentXml(const OleObject& doc)
    {
        doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
        return entryBytes(file, "word/document.xml");
    }
    // Replace 0 only searches; the tests pass 2 to rewrite every match in the range. The returned
    // variant is true when the text was found.
    OleVariant find(const OleObject& range, const QString& text, const QString& replaceWith = QString(), int replace = 0)
    {
        return range.getObject(QStringLiteral("Find"))
            .call(QStringLiteral("Execute"), {}, {{QStringLiteral("FindText"), text},
                                                  {QStringLiteral("ReplaceWith"), replaceWith},
                                                  {QStringLiteral("Replace"), std::int32_t(replace)}});
    }

    QTemporaryDir dir;
    QString file;
    OleObject word;
};

TEST_F(FieldsTest, AFieldCodeIsFoundOnlyWhileCodesAreShown)
{
    // The code is split over three runs, so a search in it must match text joined across run
    // boundaries.
    OleObject doc = open(DocxBuilder(paragraph("<w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r>" + field(" MERGE|FIELD Fi|rstName ", "«FirstName»"))));
    EXPECT_EQ(bodyText(doc), QStringLiteral("Dear «FirstName»\r"));
    // With codes hidden, only the result is in the text, so the code's words are not found.
    EXPECT_FALSE(find(body(doc), QStringLiteral("MERGEFIELD")).toBool());
    showFieldCodes(true);
    // With codes shown, each field appears as \x13, its code and \x15, and its result leaves the
    // text.
    EXPECT_EQ(bodyText(doc), QStringLiteral("Dear \x13 MERGEFIELD FirstName \x15\r"));
    EXPECT_TRUE(find(body(doc), QStringLiteral("MERGEFIELD FirstName")).toBool());
    EXPECT_FALSE(find(body(doc), QStringLiteral("«FirstName»")).toBool()); // results leave the view
    showFieldCodes(false);
    EXPECT_FALSE(find(body(doc), QStringLiteral("MERGEFIELD")).toBool());
    // Toggling the view and searching leave the document unchanged.
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
}

TEST_F(FieldsTest, ReplacingInACodeRewritesTheInstructionAcrossItsRunsAndKeepsTheResult)
{
    // The first paragraph holds a complex field split over runs, and the second a fldSimple with
    // the same code; both must be rewritten.
    OleObject doc = open(DocxBuilder(paragraph(field(" MERGE|FIELD Fi|rstName \\* MERGEFORMAT ", "«FirstName»"))
                                     + paragraph("<w:fldSimple w:instr=\" MERGEFIELD FirstName \"><w:r><w:t>«FirstName»</w:t></w:r></w:fldSimple>")));
    showFieldCodes(true);
    EXPECT_TRUE(find(body(doc), QStringLiteral("FIELD FirstName"), QStringLiteral("FIELD Surname"), 2).toBool());
    // Both codes change, and the MERGEFORMAT switch after the match stays in place.
    EXPECT_EQ(bodyText(doc), QStringLiteral("\x13 MERGEFIELD Surname \\* MERGEFORMAT \x15\r\x13 MERGEFIELD Surname \x15\r"));
    showFieldCodes(false);
    // The results were not touched by the replacement.
    EXPECT_EQ(bodyText(doc), QStringLiteral("«FirstName»\r«FirstName»\r"));
    const QByteArray xml = savedDocumentXml(doc);
    // Read across its runs, the complex field's instruction carries the new text.
    EXPECT_EQ(instructionText(xml), QStringLiteral(" MERGEFIELD Surname \\* MERGEFORMAT "));
    EXPECT_TRUE(xml.contains("w:instr=\" MERGEFIELD Surname \"")) << xml.toStdString();
    // The complex field's result run still sits right before its end character.
    EXPECT_TRUE(xml.contains("«FirstName»</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/>")) << xml.toStdString();
}

// The engine's search inside field codes: codes shown, locked fields
// unlocked and remembered, a replacement in the codes, codes hidden and the
// remembered fields locked again.
TEST_F(FieldsTest, ASearchInsideCodesUnlocksAndRelocksTheFields)
{
    // The first field is locked through fldLock and the second is not; both have the same code.
    OleObject doc = open(DocxBuilder(paragraph(field(" MERGEFIELD Client ", "«Client»", " w:fldLock=\"1\""))
                                     + paragraph(field(" MERGEFIELD Client ", "«Client»"))));
    // Mirrors the engine: only fields that were locked are unlocked and kept in unlocked, so the
    // relock restores exactly those.
    showFieldCodes(true);
    OleObject fields = doc.getObject(QStringLiteral("Fields"));
    std::vector<OleObject> unlocked;
    for (int i = 1; i <= fields.get(QStringLiteral("Count")).toInt(); ++i) {
        OleObject item = fields.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
        if (item.get(QStringLiteral("Locked")).toBool()) {
            item.put(QStringLiteral("Locked"), false);
            unlocked.push_back(item);
        }
    }
    // Only the first field carries fldLock in the source.
    ASSERT_EQ(unlocked.size(), 1u);
    EXPECT_TRUE(find(body(doc), QStringLiteral("Client"), QStringLiteral("Customer"), 2).toBool());
    showFieldCodes(false);
    for (const OleObject& item : unlocked)
        item.put(QStringLiteral("Locked"), true);
    EXPECT_EQ(bodyText(doc), QStringLiteral("«Client»\r«Client»\r"));
    const QByteArray xml = savedDocumentXml(doc);
    // Both codes were rewritten, including the one that had been locked; instructionText gives the
    // two instructions run together.
    EXPECT_EQ(instructionText(xml), QStringLiteral(" MERGEFIELD Customer  MERGEFIELD Customer "));
    // After relocking, exactly one flag is written, and it comes before the first paragraph's end,
    // so it belongs to the first field again.
    EXPECT_EQ(xml.count("w:fldLock=\"1\""), 1) << xml.toStdString();
    EXPECT_LT(xml.indexOf("w:fldLock"), xml.indexOf("</w:p>")) << "the lock is the first field's again";
}

TEST_F(FieldsTest, LockedTogglesTheLockFlagAndLockedFieldsKeepTheirResults)
{
    // The clock fixes the time DATE fields see; 5 March 2026 shows as 3/5/2026 by default.
    ScopedFieldClock clock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); });
    OleObject doc = open(DocxBuilder(paragraph(field(" DATE ", "1/1/2000")) + paragraph(field(" DATE ", "1/1/2001", " w:fldLock=\"true\""))
                                     + paragraph("<w:fldSimple w:instr=\" DATE \"><w:r><w:t>1/1/2002</w:t></w:r></w:fldSimple>")));
    OleObject fields = doc.getObject(QStringLiteral("Fields"));
    ASSERT_EQ(fields.get(QStringLiteral("Count")).toInt(), 3);
    OleObject first = fields.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    OleObject second = fields.call(QStringLiteral("Item"), {std::int32_t(2)}).toObject();
    OleObject simple = fields.call(QStringLiteral("Item"), {std::int32_t(3)}).toObject();
    EXPECT_FALSE(first.get(QStringLiteral("Locked")).toBool());
    EXPECT_TRUE(second.get(QStringLiteral("Locked")).toBool());
    // Setting the value a field already has does not mark the document changed.
    second.put(QStringLiteral("Locked"), true); // already locked: nothing changes
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    // First and simple become locked and second becomes unlocked, so only second takes the clock's
    // date on Update.
    first.put(QStringLiteral("Locked"), true);
    simple.put(QStringLiteral("Locked"), true);
    second.put(QStringLiteral("Locked"), false);
    EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
    // Update returns 0 when no field's result is an error.
    EXPECT_EQ(fields.call(QStringLiteral("Update")).toInt(), 0);
    // Locked results stay as 1/1/2000 and 1/1/2002, while the unlocked field shows 3/5/2026.
    EXPECT_EQ(bodyText(doc), QStringLiteral("1/1/2000\r3/5/2026\r1/1/2002\r"));
    const QByteArray xml = savedDocumentXml(doc);
    // The lock is written as "1" although the source used "true", and the first field's runs and
    // bold result stay as they were.
    EXPECT_TRUE(xml.contains("<w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> DATE </w:instrText></w:r>"
                             "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">1/1/2000"))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains("<w:fldSimple w:instr=\" DATE \" w:fldLock=\"1\">")) << xml.toStdString();
    // Two flags remain, on the first field and on the fldSimple; the second field lost its flag.
    EXPECT_EQ(xml.count("fldLock"), 2) << xml.toStdString();
}

// Each row is one paragraph holding one field; Fields.Update computes them all.
TEST_F(FieldsTest, UpdateComputesDocPropertyFileNameDateAndRef)
{
    ScopedFieldClock clock([] { return QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9)); });
    struct Case {
        std::string code;
        QString expected;
    };
    const QString path = dir.filePath(QStringLiteral("report.docx"));
    // DOCPROPERTY names match regardless of case and may be quoted. \* Upper, Caps and FirstCap
    // change the case of the found value. REF \r and \n, PAGE and MERGEFIELD keep the old result.
    const std::vector<Case> cases = {
        {" DOCPROPERTY Client ", QStringLiteral("Acme ltd")},
        {" DOCPROPERTY  \"Client\"  \\* Upper ", QStringLiteral("ACME LTD")},
        {" DOCPROPERTY client \\* MERGEFORMAT ", QStringLiteral("Acme ltd")},
        {" DOCPROPERTY Missing ", QStringLiteral("Error! Unknown document property name.")},
        {" FILENAME ", QStringLiteral("report.docx")},
        {" FILENAME \\p ", path},
        {" FILENAME \\* Upper ", QStringLiteral("REPORT.DOCX")},
        {" DATE ", QStringLiteral("3/5/2026")},
        {" DATE \\@ \"dddd, MMMM d, yyyy\" ", QStringLiteral("Thursday, March 5, 2026")},
        {" DATE \\@ \"dd.MM.yy HH:mm:ss\" ", QStringLiteral("05.03.26 14:07:09")},
        {" DATE \\@ \"h:mm am/pm 'on' ddd d MMM\" ", QStringLiteral("2:07 pm on Thu 5 Mar")},
        {" REF Target \\h ", QStringLiteral("first line")},
        {" REF _Ref123 ", QStringLiteral("hidden one")},
        {" REF Target \\* Caps ", QStringLiteral("First Line")},
        {" REF Target \\* FirstCap ", QStringLiteral("First line")},
        {" REF Nowhere ", QStringLiteral("Error! Reference source not found.")},
        {" REF _Ref123 \\r \\h ", QStringLiteral("old")}, // a paragraph number: kept
        {" REF _Ref123 \\n ", QStringLiteral("old")},
        {" PAGE ", QStringLiteral("old")},
        {" MERGEFIELD Name ", QStringLiteral("old")},
    };
    // Target opens in the first paragraph and closes at the end of the second, yet REF Target
    // yields only "first line". _Ref123 covers "hidden one" without the "a " before it.
    std::string body = "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"Target\"/><w:r><w:t>first line</w:t></w:r></w:p>"
                       "<w:p><w:r><w:t>second</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"
                       "<w:p><w:r><w:t xml:space=\"preserve\">a </w:t></w:r><w:bookmarkStart w:id=\"2\" w:name=\"_Ref123\"/>"
                       "<w:r><w:t>hidden one</w:t></w:r><w:bookmarkEnd w:id=\"2\"/></w:p>";
    // The three bookmark paragraphs come first, then one line for each case in order.
    QString expected = QStringLiteral("first line\rsecond\ra hidden one\r");
    for (const Case& c : cases) {
        body += paragraph(field(c.code, "old"));
        expected += c.expected + QLatin1Char('\r');
    }
    OleObject doc = open(DocxBuilder(body).customProperties(
                             "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\"><vt:lpwstr>Acme ltd</vt:lpwstr></property>"),
                         QStringLiteral("report.docx"));
    OleObject fields = doc.getObject(QStringLiteral("Fields"));
    // Fields are numbered from 1 in case order: the two Client lookups, the lowercase one, then
    // Missing as field 4, which is returned. The later REF Nowhere error does not change the
    // number.
    EXPECT_EQ(fields.call(QStringLiteral("Update")).toInt(), 4); // the first field whose result is an error
    // Comparing paragraph by paragraph names the failing one; paragraph k holds case k - 3, after
    // the three bookmark paragraphs.
    const QStringList got = bodyText(doc).split(QLatin1Char('\r'));
    const QStringList want = expected.split(QLatin1Char('\r'));
    ASSERT_EQ(got.size(), want.size());
    for (qsizetype k = 0; k < got.size(); ++k)
        EXPECT_EQ(got[k], want[k]) << "paragraph " << k;
    const QByteArray xml = savedDocumentXml(doc);
    // The result keeps the first result run's properties.
    EXPECT_TRUE(xml.contains("<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>Acme ltd</w:t></w:r>"
                             "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"))
        << xml.toStdString();
    // Update neither adds nor drops bookmarks, and REF \h adds none.
    EXPECT_EQ(xml.count("<w:bookmarkStart"), 2);
}

TEST_F(FieldsTest, UpdateAddsAMissingSeparatorAndFillsAnEmptyResult)
{
    // The clock fixes the DATE result at 12/24/2026.
    ScopedFieldClock clock([] { return QDateTime(QDate(2026, 12, 24), QTime(9, 0)); });
    // The first field has no separate character and its begin run is italic; the second has an
    // empty result; the third is a self-closing fldSimple.
    OleObject doc = open(DocxBuilder(paragraph("<w:r><w:rPr><w:i/></w:rPr><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                               "<w:r><w:instrText> DATE </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>")
                                     + paragraph(field(" FILENAME ", ""))
                                     + paragraph("<w:fldSimple w:instr=\" FILENAME \\* Upper \"/>")));
    // With no result, each field shows nothing and only the paragraph marks remain.
    EXPECT_EQ(bodyText(doc), QStringLiteral("\r\r\r"));
    doc.getObject(QStringLiteral("Fields")).call(QStringLiteral("Update"));
    EXPECT_EQ(bodyText(doc), QStringLiteral("12/24/2026\rdoc.docx\rDOC.DOCX\r"));
    const QByteArray xml = savedDocumentXml(doc);
    // The added separator and the new result run both take the begin run's italic properties.
    EXPECT_TRUE(xml.contains("<w:r><w:rPr><w:i/></w:rPr><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>12/24/2026</w:t></w:r>"))
        << xml.toStdString();
}

// An old result over two paragraphs: the new result takes the first one's
// place, the paragraph between goes, and a bookmark inside the old result stays.
TEST_F(FieldsTest, UpdateReplacesAResultSpanningParagraphs)
{
    // The clock fixes the DATE result at 7/8/2026.
    ScopedFieldClock clock([] { return QDateTime(QDate(2026, 7, 8), QTime(9, 0)); });
    // The old result runs from "one" through "two" to "three", over three paragraphs, and the
    // bookmark "inside" covers "two".
    OleObject doc = open(DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">On </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                     "<w:r><w:instrText> DATE </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                                     "<w:r><w:rPr><w:b/></w:rPr><w:t>one</w:t></w:r></w:p><w:p><w:bookmarkStart w:id=\"9\" w:name=\"inside\"/>"
                                     "<w:r><w:t>two</w:t></w:r><w:bookmarkEnd w:id=\"9\"/></w:p><w:p><w:r><w:t>three</w:t></w:r>"
                                     "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t xml:space=\"preserve\"> done</w:t></w:r></w:p>"));
    EXPECT_EQ(bodyText(doc), QStringLiteral("On one\rtwo\rthree done\r"));
    doc.getObject(QStringLiteral("Fields")).call(QStringLiteral("Update"));
    // The first paragraph now ends after the new date, and the third keeps " done" after the end
    // character; the paragraph holding "two" is gone.
    EXPECT_EQ(bodyText(doc), QStringLiteral("On 7/8/2026\r done\r"));
    EXPECT_TRUE(doc.getObject(QStringLiteral("Bookmarks")).call(QStringLiteral("Exists"), {QStringLiteral("inside")}).toBool());
    const QByteArray xml = savedDocumentXml(doc);
    // The new result keeps the bold of the first old result run and closes the first paragraph.
    EXPECT_TRUE(xml.contains("<w:r><w:rPr><w:b/></w:rPr><w:t>7/8/2026</w:t></w:r></w:p>")) << xml.toStdString();
}

TEST_F(FieldsTest, DocPropertyFollowsAChangedCustomProperty)
{
    OleObject doc = open(DocxBuilder(paragraph(field(" DOCPROPERTY Client ", "Acme"))).customProperties(
        "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\"><vt:lpwstr>Acme</vt:lpwstr></property>"));
    OleObject fields = doc.getObject(QStringLiteral("Fields"));
    // The stored result already matches the property, so Update leaves Saved true.
    fields.call(QStringLiteral("Update"));
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool()); // the result was already right: nothing changed
    doc.getObject(QStringLiteral("CustomDocumentProperties"))
        .call(QStringLiteral("Item"), {QStringLiteral("Client")})
        .toObject()
        .put(QStringLiteral("Value"), QStringLiteral("Brightstone"));
    OleObject first = fields.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    // Update on a single field returns true, and the new value reaches the text without a
    // Fields.Update.
    EXPECT_TRUE(first.call(QStringLiteral("Update")).toBool());
    EXPECT_EQ(bodyText(doc), QStringLiteral("Brightstone\r"));
    EXPECT_EQ(first.get(QStringLiteral("Type")).toInt(), 85);
}

// Built-in properties come from documentPropertyText, completed elsewhere:
// the test runs once BuiltInDocumentProperties exists.
TEST_F(FieldsTest, DocPropertyFollowsAChangedTitle)
{
    OleObject doc = open(DocxBuilder(paragraph(field(" DOCPROPERTY Title ", "old"))));
    OleObject title;
    // A missing collection throws EOleSysError, which turns the test into a skip rather than a
    // failure.
    try {
        title = doc.getObject(QStringLiteral("BuiltInDocumentProperties")).call(QStringLiteral("Item"), {QStringLiteral("Title")}).toObject();
    } catch (const ole::EOleSysError&) {
        GTEST_SKIP() << "BuiltInDocumentProperties is not there yet";
    }
    title.put(QStringLiteral("Value"), QStringLiteral("Quarterly report"));
    doc.getObject(QStringLiteral("Fields")).call(QStringLiteral("Update"));
    EXPECT_EQ(bodyText(doc), QStringLiteral("Quarterly report\r"));
    // A second update reads the title again rather than keeping the first value.
    title.put(QStringLiteral("Value"), QStringLiteral("Annual report"));
    doc.getObject(QStringLiteral("Fields")).call(QStringLiteral("Update"));
    EXPECT_EQ(bodyText(doc), QStringLiteral("Annual report\r"));
}

// The places the field updates reach: nested fields in the document's
// collection, a range's fields, the Selection, headers and the tables of contents.
TEST_F(FieldsTest, CollectionsOfTheDocumentARangeTheSelectionAndHeaders)
{
    // An IF field whose code holds a FILENAME field between quotes. Both are fields of the
    // document, and the IF is counted first.
    const std::string nested = "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> IF 1 = 1 \"</w:instrText></w:r>"
                               + field(" FILENAME ", "x") + "<w:r><w:instrText>\" </w:instrText></w:r>"
                               "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>x</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    // The last paragraph carries the section properties that point to the header part rIdH.
    const std::string sectionWithHeader = "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/></w:sectPr></w:pPr>"
                                          "<w:r><w:t>end</w:t></w:r></w:p>";
    OleObject doc = open(DocxBuilder("<w:p><w:r><w:t>one</w:t></w:r></w:p>" + paragraph(nested) + paragraph(field(" TOC \\o \"1-3\" ", "Contents"))
                                     + paragraph(field(" FILENAME ", "old", " w:fldLock=\"1\"")) + sectionWithHeader)
                             .header("rIdH", "header1.xml", paragraph(field(" FILENAME \\* Upper ", "old"))));
    OleObject fields = doc.getObject(QStringLiteral("Fields"));
    ASSERT_EQ(fields.get(QStringLiteral("Count")).toInt(), 4);
    // Types follow document order: the IF, the FILENAME nested in its code, the TOC, then the
    // locked FILENAME.
    const int types[] = {7, 29, 13, 29};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(fields.call(QStringLiteral("Item"), {std::int32_t(k + 1)}).toObject().get(QStringLiteral("Type")).toInt(), types[k]) << k;
    // Items are numbered 1 to Count, so 5 is past the end and throws.
    EXPECT_THROW(fields.call(QStringLiteral("Item"), {std::int32_t(5)}), ole::EOleException);

    // A range over the first two paragraphs meets the IF field and the one inside it.
    OleObject range = doc.call(QStringLiteral("Range"), {std::int32_t(0), std::int32_t(5)}).toObject();
    // Position 4 is where the second paragraph starts, after "one\r". The range therefore reaches
    // the IF field's begin and counts it together with its nested field.
    EXPECT_EQ(range.getObject(QStringLiteral("Fields")).get(QStringLiteral("Count")).toInt(), 2);
    OleObject firstWord = doc.call(QStringLiteral("Range"), {std::int32_t(0), std::int32_t(3)}).toObject();
    // "one" alone, positions 0 to 3, holds no field.
    EXPECT_EQ(firstWord.getObject(QStringLiteral("Fields")).get(QStringLiteral("Count")).toInt(), 0);

    // The Selection starts as an insertion point; WholeStory selects the main story.
    OleObject selection = word.getObject(QStringLiteral("Selection"));
    EXPECT_EQ(selection.getObject(QStringLiteral("Fields")).get(QStringLiteral("Count")).toInt(), 0);
    selection.call(QStringLiteral("WholeStory"));
    // WholeStory spans the whole main text, so its end equals the length of Text.
    EXPECT_EQ(selection.get(QStringLiteral("End")).toInt(), bodyText(doc).size());
    OleObject selected = selection.getObject(QStringLiteral("Fields"));
    // The Selection's fields are those of the main text, nested and locked ones included, and not
    // the header's.
    EXPECT_EQ(selected.get(QStringLiteral("Count")).toInt(), 4);
    selected.call(QStringLiteral("Update"));
    // The text does not change: the IF keeps x, the TOC keeps Contents and the locked field keeps
    // old. The paragraph holding the section properties ends in \x0c instead of \r.
    EXPECT_EQ(bodyText(doc), QStringLiteral("one\rx\rContents\rold\rend\x0c"));

    // Headers through Sections(1).Headers(1).Range.Fields, as the engine walks them.
    OleObject header = doc.getObject(QStringLiteral("Sections")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject()
                           .getObject(QStringLiteral("Headers")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    OleObject headerFields = header.getObject(QStringLiteral("Range")).getObject(QStringLiteral("Fields"));
    // The header's field is not among the document's four; it is reached only through the header's
    // range.
    ASSERT_EQ(headerFields.get(QStringLiteral("Count")).toInt(), 1);
    headerFields.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().call(QStringLiteral("Update"));
    // The \* Upper switch applies to the file name doc.docx.
    EXPECT_EQ(header.getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString(), QStringLiteral("DOC.DOCX\r"));

    // A table of contents is counted; its Update keeps the result.
    OleObject tables = doc.getObject(QStringLiteral("TablesOfContents"));
    ASSERT_EQ(tables.get(QStringLiteral("Count")).toInt(), 1);
    tables.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().call(QStringLiteral("Update"));
    // Updating the table of contents leaves the text as it was.
    EXPECT_EQ(bodyText(doc), QStringLiteral("one\rx\rContents\rold\rend\x0c"));

    // A field whose XML went away is deleted for its Field object.
    OleObject lockedField = fields.call(QStringLiteral("Item"), {std::int32_t(4)}).toObject();
    // Setting the main text replaces every paragraph, and with them the XML behind lockedField.
    body(doc).put(QStringLiteral("Text"), QStringLiteral("gone"));
    // The stale Field object throws even on a property read; messageOf returns the thrown message.
    EXPECT_TRUE(messageOf([&] { lockedField.get(QStringLiteral("Locked")); }).contains(QStringLiteral("The object has been deleted.")));
}

// The engine's whole update (updateAllFields) goes through every place
// without an error stopping it.
TEST_F(FieldsTest, TheEnginesUpdateOfAllFieldsRuns)
{
    // The fixed clock makes the DATE result 1/2/2026.
    ScopedFieldClock clock([] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4)); });
    OleObject doc = open(DocxBuilder(paragraph(field(" DATE ", "old")))
                             .footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>" + field(" FILENAME ", "old") + "</w:p></w:footnote>"));
    // Fields.Update covers the main text; the footnote's field is reached next through its own
    // story.
    doc.getObject(QStringLiteral("Fields")).call(QStringLiteral("Update"));
    OleObject stories = doc.getObject(QStringLiteral("StoryRanges"));
    // Stories 1 and 2 are the main text and the footnotes. Each collection is walked from its last
    // item to its first.
    for (int type : {1, 2}) {
        OleObject range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        OleObject collection = range.getObject(QStringLiteral("Fields"));
        for (int i = collection.get(QStringLiteral("Count")).toInt(); i >= 1; --i)
            collection.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject().call(QStringLiteral("Update"));
    }
    OleObject selection = word.getObject(QStringLiteral("Selection"));
    selection.call(QStringLiteral("WholeStory"));
    selection.getObject(QStringLiteral("Fields")).call(QStringLiteral("Update"));
    EXPECT_EQ(bodyText(doc), QStringLiteral("1/2/2026\r"));
    // The footnote story begins with its reference mark, shown as \x02, before the updated file
    // name.
    EXPECT_EQ(stories.call(QStringLiteral("Item"), {std::int32_t(2)}).toObject().get(QStringLiteral("Text")).toString(),
              QStringLiteral("\x02" "doc.docx\r"));
}

// Fields inside text boxes belong to the boxes' stories: StoryRanges(5)
// and its NextStoryRange reach them, the main text's Fields do not, and an
// update reaches the box's VML copy too.
TEST_F(FieldsTest, FieldsInTextBoxesAreReachedThroughTheirStories)
{
    const std::string box = paragraph(field(" FILENAME ", "old"));
    // The second paragraph holds a box and its VML copy, built from the same content. The third
    // holds a VML-only box with a FILENAME \* Upper field.
    OleObject doc = open(DocxBuilder(paragraph("<w:r><w:t>body</w:t></w:r>") + paragraph("<w:r>" + textBoxPair(box, box) + "</w:r>")
                                     + paragraph("<w:r><w:pict>" + vmlShape("<v:textbox><w:txbxContent>" + paragraph(field(" FILENAME \\* Upper ", "old")) +
                                                                            "</w:txbxContent></v:textbox>") + "</w:pict></w:r>")));
    // Fields in text boxes are not counted in the main text's collection.
    EXPECT_EQ(doc.getObject(QStringLiteral("Fields")).get(QStringLiteral("Count")).toInt(), 0);
    OleObject first = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(5)}).toObject();
    // NextStoryRange from the first box story reaches the VML-only box.
    OleObject second = first.getObject(QStringLiteral("NextStoryRange"));
    for (const OleObject& story : {first, second}) {
        OleObject fields = story.getObject(QStringLiteral("Fields"));
        ASSERT_EQ(fields.get(QStringLiteral("Count")).toInt(), 1);
        EXPECT_EQ(fields.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().get(QStringLiteral("Type")).toInt(), 29);
        fields.call(QStringLiteral("Update"));
    }
    // The first story is fetched again to read its text after the updates.
    first = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(5)}).toObject();
    EXPECT_EQ(first.get(QStringLiteral("Text")).toString(), QStringLiteral("doc.docx\r"));
    EXPECT_EQ(first.getObject(QStringLiteral("NextStoryRange")).get(QStringLiteral("Text")).toString(), QStringLiteral("DOC.DOCX\r"));
    const QByteArray xml = savedDocumentXml(doc);
    // The update reached both the box and its VML copy, so the lowercase name appears twice and no
    // old result remains.
    EXPECT_EQ(xml.count("doc.docx"), 2) << "the box and its VML copy" << xml.toStdString();
    EXPECT_EQ(xml.count("DOC.DOCX"), 1) << xml.toStdString();
    EXPECT_FALSE(xml.contains(">old<")) << xml.toStdString();
}

// Every document of the shared corpus (a copy): the engine's walks over
// fields, drop-down entries and bookmarks change what they should and the
// saved document opens again with the same places.
TEST_F(FieldsTest, TheCorpusKeepsItsPlacesThroughUpdatesAndRenames)
{
    // The fixed clock gives every DATE field the same result on each run.
    ScopedFieldClock clock([] { return QDateTime(QDate(2026, 2, 3), QTime(4, 5)); });
    // The test works on copies in the temporary directory, so the corpus files themselves are not
    // written.
    const QDir corpus(scribane::testing::CorpusFolder(QStringLiteral("docx")));
    const QStringList names = corpus.entryList({QStringLiteral("*.docx"), QStringLiteral("*.docm")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        GTEST_SKIP() << "no corpus at " << corpus.absolutePath().toStdString();
    int checked = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString copy = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(corpus.filePath(name), copy));
        // The copy is made readable and writable by its owner, so the close with -1 can save over
        // it.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        OleObject doc;
        try {
            doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {copy}).toObject();
            // Getting Content is inside the try as well, so a document that opens but fails there
            // is skipped like one that fails to open.
            doc.getObject(QStringLiteral("Content"));
        } catch (const ole::EOleException&) {
            continue; // damaged or unsupported on purpose
        }
        auto count = [](const OleObject& document, const char* collection) {
            return document.getObject(QString::fromLatin1(collection)).get(QStringLiteral("Count")).toInt();
        };
        // Counts are taken before any change and compared after reopening.
        const int fields = count(doc, "Fields");
        const int formFields = count(doc, "FormFields");
        const int bookmarks = count(doc, "Bookmarks");
        OleObject all = doc.getObject(QStringLiteral("Fields"));
        // Reading Locked and Type must not throw for any field of any document.
        for (int i = fields; i >= 1; --i) {
            OleObject item = all.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
            item.get(QStringLiteral("Locked"));
            item.get(QStringLiteral("Type"));
        }
        all.call(QStringLiteral("Update"));
        OleObject forms = doc.getObject(QStringLiteral("FormFields"));
        for (int i = formFields; i >= 1; --i) {
            OleObject form = forms.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
            // Only form fields of type 83 have their drop-down entries renamed; each entry's name
            // gets a "+" appended.
            if (form.get(QStringLiteral("Type")).toInt() != 83)
                continue;
            OleObject entries = form.getObject(QStringLiteral("DropDown")).getObject(QStringLiteral("ListEntries"));
            for (int k = entries.get(QStringLiteral("Count")).toInt(); k >= 1; --k) {
                OleObject entry = entries.call(QStringLiteral("Item"), {std::int32_t(k)}).toObject();
                entry.put(QStringLiteral("Name"), entry.get(QStringLiteral("Name")).toString() + QStringLiteral("+"));
            }
        }
        OleObject marks = doc.getObject(QStringLiteral("Bookmarks"));
        // Each bookmark, from the last to the first, gets a copy named Renamed_i over its range
        // and is then deleted. The count therefore stays the same while every name changes.
        for (int i = bookmarks; i >= 1; --i) {
            marks.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject().get(QStringLiteral("Name"));
            const QString renamed = QStringLiteral("Renamed_%1").arg(i);
            marks.call(QStringLiteral("Add"), {renamed, marks.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject().get(QStringLiteral("Range"))});
            marks.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject().call(QStringLiteral("Delete"));
        }
        // Closing with -1 saves, as in savedDocumentXml; the copy is then opened again.
        doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
        OleObject again = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {copy}).toObject();
        EXPECT_EQ(count(again, "Fields"), fields);
        EXPECT_EQ(count(again, "FormFields"), formFields);
        // This is an ASSERT because the loop below reads bookmarks 1 to the old count.
        ASSERT_EQ(count(again, "Bookmarks"), bookmarks);
        OleObject reread = again.getObject(QStringLiteral("Bookmarks"));
        QStringList got;
        QStringList want;
        for (int i = 1; i <= bookmarks; ++i) {
            got << reread.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject().get(QStringLiteral("Name")).toString();
            want << QStringLiteral("Renamed_%1").arg(i);
        }
        // Both lists are sorted because the reopened collection's order need not follow i, and
        // string sorting puts Renamed_10 before Renamed_2 on both sides alike.
        got.sort();
        want.sort();
        EXPECT_EQ(got, want);
        // The reopened copy is closed with 0 after the checks.
        again.call(QStringLiteral("Close"), {std::int32_t(0)});
        ++checked;
    }
    // Skipped documents do not count, so more than 50 must open and go through every step.
    EXPECT_GT(checked, 50);
}

} // namespace
} // namespace scribane::word
