// Built-in document properties (docProps/core.xml and docProps/app.xml)
// through the automation surface: Word's numbering and names, values in
// their types, W3CDTF dates, read-only statistics, parts created on a put;
// and the text DOCPROPERTY fields show for a property name.

#include "property_fixture.h"
#include "tests/support/corpus_folder.h"

#include "platform/ole/ole_errors.h"
#include "platform/word/model/document_model.h"
#include "platform/word/model/document_properties.h"
#include "platform/word/model/property_dates.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// The relationship types and content types of the core and extended property parts. They are used
// both to build input packages and to check that a save which creates a part also registers it in
// _rels/.rels and [Content_Types].xml.
const std::string kCoreRelType = "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const std::string kAppRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
const std::string kCoreType = "application/vnd.openxmlformats-package.core-properties+xml";
const std::string kAppType = "application/vnd.openxmlformats-officedocument.extended-properties+xml";

// Adds docProps/core.xml under relationship id rIdCore, wrapping inner in a coreProperties root
// that declares the cp, dc, dcterms, dcmitype and xsi prefixes, so inner must use exactly those
// prefixes. The builder is taken by value, and the caller chains on the builder returned by
// packagePart.
DocxBuilder withCore(DocxBuilder builder, const std::string& inner)
{
    return builder.packagePart(
        "rIdCore", kCoreRelType, "docProps/core.xml", kCoreType,
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
        "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">" +
            inner + "</cp:coreProperties>");
}

// Adds docProps/app.xml under relationship id rIdApp. The root's default namespace is the
// extended-properties one, so elements in inner are written unprefixed; vt is declared for
// variant-typed values.
DocxBuilder withApp(DocxBuilder builder, const std::string& inner)
{
    return builder.packagePart("rIdApp", kAppRelType, "docProps/app.xml", kAppType,
                               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                               "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                               "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">" +
                                   inner + "</Properties>");
}

// A document as Word writes one: both parts, some properties unset.
DocxBuilder wordDocument()
{
    // The values are chosen for later tests. Only Keywords and Company contain "alpha", which the
    // walk test replaces. Subject, Manager, Hyperlink base and lastPrinted are absent, to test
    // unset reads and element creation. DocSecurity 0 lets a put of "0" be a no-op. There is no
    // byte count in app.xml, so "Number of bytes" must come from the file itself.
    return withApp(withCore(DocxBuilder(para({"body"})),
                            "<dc:title>Annual report</dc:title><dc:creator>Ann Author</dc:creator>"
                            "<cp:keywords>alpha; beta</cp:keywords><dc:description>First draft</dc:description>"
                            "<cp:lastModifiedBy>Bob Editor</cp:lastModifiedBy><cp:revision>3</cp:revision>"
                            "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-03-01T12:00:00Z</dcterms:created>"
                            "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-03-02T08:30:00Z</dcterms:modified>"
                            "<cp:category>Reports</cp:category>"),
                   "<Template>Normal.dotm</Template><TotalTime>12</TotalTime><Pages>3</Pages><Words>450</Words>"
                   "<Characters>2600</Characters><Application>Microsoft Office Word</Application><DocSecurity>0</DocSecurity>"
                   "<Lines>21</Lines><Paragraphs>6</Paragraphs><Company>Acme alpha</Company>"
                   "<CharactersWithSpaces>3044</CharactersWithSpaces><AppVersion>16.0000</AppVersion>");
}

// A fixture for reaching built-in properties through the automation objects. The tests also use
// open, reopen, file, dir, word and messageOf, which this class does not declare.
class BuiltInPropertiesTest : public PropertyDocumentTest {
protected:
    // Fetches the BuiltInDocumentProperties collection afresh on each call, then its Item. The key
    // is either a 1-based int32 index or a name. An unknown key throws EOleException instead of
    // returning an empty object.
    static OleObject item(const OleObject& doc, const OleVariant& key)
    {
        return doc.getObject(QStringLiteral("BuiltInDocumentProperties")).getObject(QStringLiteral("Item"), {key});
    }
    // Reads Value directly. This throws for a property that has no value, so callers that expect
    // the failure wrap the call in messageOf.
    static OleVariant valueOf(const OleObject& doc, const OleVariant& key) { return item(doc, key).get(QStringLiteral("Value")); }
};

TEST_F(BuiltInPropertiesTest, AreNumberedAndNamedAsWordDoes)
{
    OleObject doc = open(wordDocument());
    OleObject properties = doc.getObject(QStringLiteral("BuiltInDocumentProperties"));
    // The collection always holds 34 entries, whether or not the parts set them. The list below
    // checks only a sample of the indices.
    EXPECT_EQ(properties.get(QStringLiteral("Count")).toInt(), 34);
    // Index-to-name pairs with gaps. The names must match Word's spelling and capitalisation
    // exactly, e.g. "Last author" with a lower-case a and "Number of characters (with spaces)" as
    // one name.
    const std::pair<int, const char*> names[] = {
        {1, "Title"},           {3, "Author"},         {5, "Comments"},           {6, "Template"},
        {7, "Last author"},     {8, "Revision number"}, {10, "Last print date"},  {11, "Creation date"},
        {12, "Last save time"}, {14, "Number of pages"}, {17, "Security"},        {22, "Number of bytes"},
        {29, "Hyperlink base"}, {30, "Number of characters (with spaces)"},       {34, "Document version"},
    };
    // Looks up each sample by its int32 index and compares the returned Name, so numbering and
    // naming are checked together.
    for (const auto& [number, name] : names)
        EXPECT_EQ(properties.getObject(QStringLiteral("Item"), {std::int32_t(number)}).get(QStringLiteral("Name")).toString(),
                  QString::fromLatin1(name));
    // By name, ignoring case; DOCPROPERTY's own names are not the collection's.
    EXPECT_EQ(item(doc, QStringLiteral("LAST AUTHOR")).get(QStringLiteral("Name")).toString(), QStringLiteral("Last author"));
    // 0 and 35 lie just outside the valid range 1..34. "LastSavedBy" is a name that DOCPROPERTY
    // fields accept (see FieldsFindPropertiesByName), but the collection rejects it. The key is
    // streamed so a failure shows which one did not throw.
    for (const OleVariant& key : {OleVariant(std::int32_t(0)), OleVariant(std::int32_t(35)), OleVariant(QStringLiteral("LastSavedBy"))})
        EXPECT_THROW(item(doc, key), ole::EOleException) << key.toString().toStdString();
    // Close with 0 discards the document without saving, so the file stays as built for the next
    // test.
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

TEST_F(BuiltInPropertiesTest, ReadValuesInTheirTypesFromBothParts)
{
    OleObject doc = open(wordDocument());
    // One expected property: its name, its Type code (4 for the text rows, 3 for the dates, 1 for
    // the counts in this table) and its Value as an OleVariant.
    struct Row {
        const char* name;
        int type;
        OleVariant value;
    };
    // Revision number is read as the text "3", not as a number. Total editing time comes from
    // TotalTime 12, and the dates from the UTC texts in core.xml. localDate's arguments are those
    // UTC components, and 12:00Z compares equal to localDate(2024, 3, 1, 12, 0, 0).
    const Row rows[] = {
        {"Title", 4, OleVariant(QStringLiteral("Annual report"))},
        {"Author", 4, OleVariant(QStringLiteral("Ann Author"))},
        {"Keywords", 4, OleVariant(QStringLiteral("alpha; beta"))},
        {"Comments", 4, OleVariant(QStringLiteral("First draft"))},
        {"Last author", 4, OleVariant(QStringLiteral("Bob Editor"))},
        {"Revision number", 4, OleVariant(QStringLiteral("3"))},
        {"Category", 4, OleVariant(QStringLiteral("Reports"))},
        {"Template", 4, OleVariant(QStringLiteral("Normal.dotm"))},
        {"Company", 4, OleVariant(QStringLiteral("Acme alpha"))},
        {"Creation date", 3, localDate(2024, 3, 1, 12, 0, 0)},
        {"Last save time", 3, localDate(2024, 3, 2, 8, 30, 0)},
        {"Total editing time", 1, OleVariant(std::int32_t(12))},
        {"Number of pages", 1, OleVariant(std::int32_t(3))},
        {"Number of characters (with spaces)", 1, OleVariant(std::int32_t(3044))},
        // Unset: text is empty, Word's own counts are 0.
        {"Subject", 4, OleVariant(QString())},
        {"Manager", 4, OleVariant(QString())},
        {"Hyperlink base", 4, OleVariant(QString())},
    };
    for (const Row& row : rows) {
        OleObject property = item(doc, QString::fromLatin1(row.name));
        // The row name is streamed on failure, because a single loop covers every row.
        EXPECT_EQ(property.get(QStringLiteral("Type")).toInt(), row.type) << row.name;
        EXPECT_EQ(property.get(QStringLiteral("Value")), row.value) << row.name;
    }
    // The byte count is the size of the file on disk, narrowed to int32, since app.xml in this
    // document carries no such value.
    EXPECT_EQ(valueOf(doc, QStringLiteral("Number of bytes")), OleVariant(std::int32_t(QFileInfo(file).size())));
    // Properties Word has no value for raise, naming the document; a loop
    // that skips them (as the engine's does) reads every other one.
    for (const char* name : {"Last print date", "Format", "Number of slides", "Number of multimedia clips"}) {
        // messageOf runs the lambda and returns the message of the error it throws. For "Last
        // print date" the message must name both the file path and the property.
        const QString message = messageOf([&] { valueOf(doc, QString::fromLatin1(name)); });
        EXPECT_TRUE(message.contains(file) && message.contains(QString::fromLatin1(name))) << message.toStdString();
        // A caller that expects it is answered the same failure.
        const ole::OleAnswer answer = item(doc, QString::fromLatin1(name)).tryGet(QStringLiteral("Value"));
        // ASSERT rather than EXPECT, because the lines below dereference answer.failure.
        ASSERT_TRUE(answer.failed()) << name;
        EXPECT_EQ(answer.failure->message, message);
        EXPECT_EQ(answer.failure->source, QStringLiteral("Word"));
    }
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

// Prefixes are the part's own, and a namespace may be declared on the
// element itself; a put writes in the part's prefixes.
TEST_F(BuiltInPropertiesTest, ReadsAndWritesWhateverPrefixesThePartUses)
{
    // This declaration has no standalone attribute and ends in a bare LF, unlike the parts from
    // withCore and withApp.
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // core.xml puts core-properties in the default namespace and uses d for Dublin Core. It
    // declares the terms namespace on the created element itself. The unprefixed title is in the
    // core-properties namespace, so a reader that matched on local names alone would return "not
    // Dublin Core" as the Title. app.xml puts everything under the ep prefix.
    OleObject doc = open(
        DocxBuilder(para({"body"}))
            .packagePart("rIdCore", kCoreRelType, "docProps/core.xml", kCoreType,
                         decl + "<core xmlns=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                                "xmlns:d=\"http://purl.org/dc/elements/1.1/\"><d:title>Own prefix</d:title>"
                                "<t:created xmlns:t=\"http://purl.org/dc/terms/\">2024-03-01T12:00:00Z</t:created>"
                                "<title>not Dublin Core</title></core>")
            .packagePart("rIdApp", kAppRelType, "docProps/app.xml", kAppType,
                         decl + "<ep:Properties xmlns:ep=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\">"
                                "<ep:Company>Acme</ep:Company></ep:Properties>"));
    EXPECT_EQ(valueOf(doc, QStringLiteral("Title")).toString(), QStringLiteral("Own prefix"));
    EXPECT_EQ(valueOf(doc, QStringLiteral("Creation date")), localDate(2024, 3, 1, 12, 0, 0));
    EXPECT_EQ(valueOf(doc, QStringLiteral("Company")).toString(), QStringLiteral("Acme"));
    // Subject is absent, so it is created with the part's own Dublin Core prefix d. Keywords
    // belongs to the default core-properties namespace, so it is written unprefixed. Manager goes
    // into app.xml under ep.
    item(doc, QStringLiteral("Subject")).put(QStringLiteral("Value"), QStringLiteral("New subject"));
    item(doc, QStringLiteral("Keywords")).put(QStringLiteral("Value"), QStringLiteral("k"));
    item(doc, QStringLiteral("Manager")).put(QStringLiteral("Value"), QStringLiteral("Carol"));
    // Close with -1 saves before closing, so the new elements can be read from the stored package
    // entries.
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    const QByteArray core = entryBytes(file, "docProps/core.xml");
    EXPECT_TRUE(core.contains("<d:subject>New subject</d:subject>")) << core.toStdString();
    EXPECT_TRUE(core.contains("<keywords>k</keywords>")) << core.toStdString();
    EXPECT_TRUE(entryBytes(file, "docProps/app.xml").contains("<ep:Manager>Carol</ep:Manager>"));
}

// A put reaches the part, and the save changes that part alone.
TEST_F(BuiltInPropertiesTest, APutReachesItsPartAndNothingElse)
{
    OleObject doc = open(wordDocument());
    // Snapshots every stored zip entry before any change, so that afterwards the compressed bytes
    // of all other parts can be compared one by one.
    const std::vector<StoredEntry> before = storedEntries(file);
    item(doc, QStringLiteral("Title")).put(QStringLiteral("Value"), QStringLiteral("Annual report & <plans>"));
    item(doc, QStringLiteral("Company")).put(QStringLiteral("Value"), QStringLiteral("Acme beta"));
    // A property the part lacks gets its element.
    item(doc, QStringLiteral("Subject")).put(QStringLiteral("Value"), QStringLiteral("Finance"));
    item(doc, QStringLiteral("Manager")).put(QStringLiteral("Value"), QStringLiteral("Carol"));
    // A changing put marks the document unsaved, and Close(-1) then writes it.
    EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
    EXPECT_EQ(valueOf(doc, QStringLiteral("Title")).toString(), QStringLiteral("Annual report & <plans>"));
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});

    const QByteArray core = entryBytes(file, "docProps/core.xml");
    EXPECT_TRUE(core.contains("<dc:title>Annual report &amp; &lt;plans&gt;</dc:title>")) << core.toStdString();
    EXPECT_TRUE(core.contains("<dc:subject>Finance</dc:subject>")) << core.toStdString();
    // A core property that was not put keeps its original element and prefix.
    EXPECT_TRUE(core.contains("<cp:keywords>alpha; beta</cp:keywords>"));
    const QByteArray app = entryBytes(file, "docProps/app.xml");
    EXPECT_TRUE(app.contains("<Company>Acme beta</Company>")) << app.toStdString();
    EXPECT_TRUE(app.contains("<Manager>Carol</Manager>")) << app.toStdString();
    // Every entry except the two property parts must already have existed and must keep identical
    // compressed bytes. No relationship or content-type change is expected here, because both
    // parts were present. ASSERT stops at an unexpected new entry before same is dereferenced.
    for (const StoredEntry& entry : storedEntries(file)) {
        if (entry.name == "docProps/core.xml" || entry.name == "docProps/app.xml")
            continue;
        const auto same = std::find_if(before.begin(), before.end(), [&](const StoredEntry& e) { return e.name == entry.name; });
        ASSERT_NE(same, before.end()) << entry.name;
        EXPECT_EQ(same->compressed, entry.compressed) << entry.name;
    }

    // Reopens the saved file, so the values come from disk and not from the session that wrote
    // them.
    OleObject again = reopen();
    EXPECT_EQ(valueOf(again, QStringLiteral("Subject")).toString(), QStringLiteral("Finance"));
    EXPECT_EQ(valueOf(again, QStringLiteral("Company")).toString(), QStringLiteral("Acme beta"));
    again.call(QStringLiteral("Close"), {std::int32_t(0)});
}

TEST_F(BuiltInPropertiesTest, APutOfTheStoredValueChangesNothing)
{
    OleObject doc = open(wordDocument());
    // The whole file's bytes, compared after Close(-1) to prove that nothing was rewritten.
    const QByteArray bytes = readFile(file);
    // Each put equals what is stored. Title matches its text, an empty string matches the unset
    // Subject, and the text "0" converts to the numeric DocSecurity 0. None of them marks the
    // document changed.
    item(doc, QStringLiteral("Title")).put(QStringLiteral("Value"), QStringLiteral("Annual report"));
    item(doc, QStringLiteral("Subject")).put(QStringLiteral("Value"), QString());
    item(doc, QStringLiteral("Security")).put(QStringLiteral("Value"), QStringLiteral("0"));
    // Saved stays true, so Close(-1) has nothing to write and the file is byte-identical
    // afterwards.
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    EXPECT_EQ(readFile(file), bytes);
}

// A document without the property parts gets each part, its package
// relationship and its content type; later puts in the same session reach
// the new part too.
TEST_F(BuiltInPropertiesTest, APutCreatesTheMissingPart)
{
    // This package has only the document part: no core.xml, no app.xml and no relationships for
    // them.
    OleObject doc = open(DocxBuilder(para({"body"})));
    item(doc, QStringLiteral("Title")).put(QStringLiteral("Value"), QStringLiteral("New title"));
    item(doc, QStringLiteral("Author")).put(QStringLiteral("Value"), QStringLiteral("Dana"));
    item(doc, QStringLiteral("Creation date")).put(QStringLiteral("Value"), localDate(2025, 1, 2, 3, 4, 5));
    item(doc, QStringLiteral("Company")).put(QStringLiteral("Value"), QStringLiteral("Initech"));
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});

    const QByteArray core = entryBytes(file, "docProps/core.xml");
    // A created part starts with an XML declaration, as the parts Word writes do.
    EXPECT_TRUE(core.startsWith("<?xml")) << core.toStdString();
    EXPECT_TRUE(core.contains("<dc:title>New title</dc:title>")) << core.toStdString();
    EXPECT_TRUE(core.contains("<dc:creator>Dana</dc:creator>")) << core.toStdString();
    EXPECT_TRUE(core.contains("<dcterms:created xsi:type=\"dcterms:W3CDTF\">2025-01-02T03:04:05Z</dcterms:created>"))
        << core.toStdString();
    EXPECT_TRUE(entryBytes(file, "docProps/app.xml").contains("<Company>Initech</Company>"));
    // The package relationships gain one entry for each new part and keep the one pointing at the
    // main document.
    const QByteArray rels = entryBytes(file, "_rels/.rels");
    EXPECT_TRUE(rels.contains(QByteArray::fromStdString("Type=\"" + kCoreRelType + "\" Target=\"docProps/core.xml\"")))
        << rels.toStdString();
    EXPECT_TRUE(rels.contains(QByteArray::fromStdString("Type=\"" + kAppRelType + "\" Target=\"docProps/app.xml\"")));
    EXPECT_TRUE(rels.contains("Target=\"word/document.xml\""));
    // Each new part gets an Override with its content type. Without it, reopening could not
    // identify the part.
    const QByteArray types = entryBytes(file, "[Content_Types].xml");
    EXPECT_TRUE(types.contains(QByteArray::fromStdString("PartName=\"/docProps/core.xml\" ContentType=\"" + kCoreType + "\"")))
        << types.toStdString();
    EXPECT_TRUE(types.contains(QByteArray::fromStdString("PartName=\"/docProps/app.xml\" ContentType=\"" + kAppType + "\"")));

    OleObject again = reopen();
    EXPECT_EQ(valueOf(again, QStringLiteral("Title")).toString(), QStringLiteral("New title"));
    EXPECT_EQ(valueOf(again, QStringLiteral("Creation date")), localDate(2025, 1, 2, 3, 4, 5));
    // The body must survive the added parts unchanged. Story 1's text ends with the paragraph mark
    // \r.
    EXPECT_EQ(again.getObject(QStringLiteral("StoryRanges")).getObject(QStringLiteral("Item"), {std::int32_t(1)}).get(QStringLiteral("Text")).toString(),
              QStringLiteral("body\r"));
    again.call(QStringLiteral("Close"), {std::int32_t(0)});
}

TEST_F(BuiltInPropertiesTest, StatisticsAreReadOnly)
{
    OleObject doc = open(wordDocument());
    // Every statistic rejects a put of 7. The error names the file and the property, just as
    // failing reads do.
    for (const char* name : {"Total editing time", "Number of pages", "Number of words", "Number of characters", "Number of bytes",
                             "Number of lines", "Number of paragraphs", "Number of characters (with spaces)"}) {
        const QString message = messageOf([&] { item(doc, QString::fromLatin1(name)).put(QStringLiteral("Value"), std::int32_t(7)); });
        EXPECT_TRUE(message.contains(file) && message.contains(QString::fromLatin1(name))) << message.toStdString();
    }
    // A value that is no number for a number property does not convert.
    EXPECT_THROW(item(doc, QStringLiteral("Security")).put(QStringLiteral("Value"), QStringLiteral("high")), ole::EOleSysError);
    // The failed puts leave both the value and the Saved flag untouched.
    EXPECT_EQ(valueOf(doc, QStringLiteral("Number of pages")), OleVariant(std::int32_t(3)));
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

TEST_F(BuiltInPropertiesTest, DatesAreWrittenAsW3cdtfInUtc)
{
    OleObject doc = open(wordDocument());
    item(doc, QStringLiteral("Last save time")).put(QStringLiteral("Value"), localDate(2024, 12, 31, 23, 59, 58));
    // A W3CDTF text converts as well; an unset date gets its element.
    item(doc, QStringLiteral("Last print date")).put(QStringLiteral("Value"), QStringLiteral("2024-06-01T10:00:00+02:00"));
    EXPECT_EQ(valueOf(doc, QStringLiteral("Last print date")), localDate(2024, 6, 1, 8, 0, 0));
    EXPECT_THROW(item(doc, QStringLiteral("Creation date")).put(QStringLiteral("Value"), QStringLiteral("yesterday")), ole::EOleSysError);
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    const QByteArray core = entryBytes(file, "docProps/core.xml");
    EXPECT_TRUE(core.contains("<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2024-12-31T23:59:58Z</dcterms:modified>"))
        << core.toStdString();
    // The newly created lastPrinted element is written without an xsi:type attribute, unlike
    // created and modified.
    EXPECT_TRUE(core.contains("<cp:lastPrinted>2024-06-01T08:00:00Z</cp:lastPrinted>")) << core.toStdString();
    EXPECT_TRUE(core.contains("<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-03-01T12:00:00Z</dcterms:created>"));
}

// Tests the conversion functions directly, with no document. dateFromW3cdtf returns an empty
// optional for text it cannot parse.
TEST(PropertyDates, W3cdtfTextsConvertToLocalDates)
{
    // Every W3CDTF precision is accepted. 13:30 at +01:30 is 12:00 UTC, fractional seconds are
    // dropped, and a missing time, day or month defaults to midnight, the 1st or January.
    const std::pair<const char*, OleVariant> rows[] = {
        {"2024-03-01T12:00:00Z", localDate(2024, 3, 1, 12, 0, 0)},
        {"2024-03-01T13:30:00+01:30", localDate(2024, 3, 1, 12, 0, 0)},
        {"2024-03-01T12:00:00.000Z", localDate(2024, 3, 1, 12, 0, 0)},
        {"2024-03-01", localDate(2024, 3, 1, 0, 0, 0)},
        {"2024-03", localDate(2024, 3, 1, 0, 0, 0)},
        {"1999", localDate(1999, 1, 1, 0, 0, 0)},
    };
    for (const auto& [text, date] : rows) {
        const std::optional<OleVariant> read = dateFromW3cdtf(QString::fromLatin1(text));
        ASSERT_TRUE(read.has_value()) << text;
        EXPECT_EQ(*read, date) << text;
    }
    // Rejected texts: empty, non-numeric, month 13, and February 30 (2024 is a leap year, but
    // February still ends on the 29th).
    for (const char* text : {"", "March 2024", "2024-13-01", "2024-02-30T00:00:00Z"})
        EXPECT_FALSE(dateFromW3cdtf(QString::fromLatin1(text)).has_value()) << text;
    EXPECT_EQ(w3cdtfFromDate(localDate(2024, 3, 1, 12, 0, 0)), QStringLiteral("2024-03-01T12:00:00Z"));
    // w3cdtfFromDate also accepts W3CDTF text and normalises it to UTC with Z, so 13:30 at +01:30
    // becomes 12:00:00Z.
    EXPECT_EQ(w3cdtfFromDate(QStringLiteral("2024-03-01T13:30:00+01:30")), QStringLiteral("2024-03-01T12:00:00Z"));
}

// The engine's walk over the properties: each value read as text, a
// replacement put back, errors of single properties ignored.
TEST_F(BuiltInPropertiesTest, TheEnginesWalkReplacesInEveryTextProperty)
{
    OleObject doc = open(wordDocument());
    OleObject properties = doc.getObject(QStringLiteral("BuiltInDocumentProperties"));
    int failed = 0;
    // Iterates 1..Count, so all 34 entries are visited, including those that throw.
    const int count = properties.get(QStringLiteral("Count")).toInt();
    for (int i = 1; i <= count; ++i) {
        try {
            OleObject property = properties.getObject(QStringLiteral("Item"), {std::int32_t(i)});
            // Every value is read as text: numbers and dates go through toString. A property
            // without a value throws here and is counted below.
            QString value = property.get(QStringLiteral("Value")).toString();
            // Only values that contain "alpha" are put back. The read-only statistics never
            // contain it, so their puts never fail in this walk.
            if (value.contains(QStringLiteral("alpha"))) {
                value.replace(QStringLiteral("alpha"), QStringLiteral("gamma"));
                property.put(QStringLiteral("Value"), value);
            }
        } catch (const ole::EOleException&) {
            ++failed;
        }
    }
    // Six is the number of properties without a value in wordDocument. Any change to its unset
    // fields changes this count.
    EXPECT_EQ(failed, 6); // Last print date, Format, and the four presentation counts
    // Keywords and Company are the only values that contain "alpha", and both are rewritten in
    // place.
    EXPECT_EQ(valueOf(doc, QStringLiteral("Keywords")).toString(), QStringLiteral("gamma; beta"));
    EXPECT_EQ(valueOf(doc, QStringLiteral("Company")).toString(), QStringLiteral("Acme gamma"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
}

TEST_F(BuiltInPropertiesTest, FieldsFindPropertiesByName)
{
    // The custom properties include a "Title" that clashes with the built-in one, a text property
    // "Client" and a bool "Final", so that precedence and value formatting can be checked. The
    // builder is written straight to fields.docx.
    withCore(withApp(DocxBuilder(para({"body"})), "<Company>Acme</Company><Pages>3</Pages>"),
             "<dc:title>Annual report</dc:title><cp:lastModifiedBy>Bob</cp:lastModifiedBy>"
             "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2024-03-01T12:00:00Z</dcterms:created>")
        .customProperties("<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Title\">"
                          "<vt:lpwstr>custom title</vt:lpwstr></property>"
                          "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Client\">"
                          "<vt:lpwstr>Initech</vt:lpwstr></property>"
                          "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"4\" name=\"Final\">"
                          "<vt:bool>true</vt:bool></property>")
        .write(dir.filePath(QStringLiteral("fields.docx")));
    // Reads through DocumentModel directly, without the automation objects, opened read-only
    // because nothing is saved.
    DocumentModel::OpenOptions readOnly;
    readOnly.readOnly = true;
    std::unique_ptr<DocumentModel> model = DocumentModel::open(dir.filePath(QStringLiteral("fields.docx")), readOnly);
    // The expected CreateTime is the local time of 12:00 UTC, because the field shows local time.
    const QDateTime created = QDateTime(QDate(2024, 3, 1), QTime(12, 0), QTimeZone::utc()).toLocalTime();
    // The lookup ignores case ("title"). It accepts both the collection's names ("Last author")
    // and DOCPROPERTY's own ("LastSavedBy", "CreateTime", "LastPrinted"). The date is formatted
    // with the C locale as M/d/yyyy h:mm:ss AP, e.g. 3/1/2024 12:00:00 PM in a UTC zone. Unset
    // properties give an empty string, a bool true gives "Y", and an unknown name gives nullopt.
    const std::pair<const char*, std::optional<QString>> rows[] = {
        {"title", QStringLiteral("Annual report")}, // the built-in property before the custom one
        {"Last author", QStringLiteral("Bob")},
        {"LastSavedBy", QStringLiteral("Bob")},
        {"Pages", QStringLiteral("3")},
        {"Company", QStringLiteral("Acme")},
        {"CreateTime", QLocale::c().toString(created, QStringLiteral("M/d/yyyy h:mm:ss AP"))},
        {"Subject", QString()},
        {"LastPrinted", QString()},
        {"Client", QStringLiteral("Initech")},
        {"Final", QStringLiteral("Y")},
        {"Nothing", std::nullopt},
    };
    for (const auto& [name, text] : rows)
        EXPECT_EQ(documentPropertyText(*model, QString::fromLatin1(name)), text) << name;
}

// Over the real documents: every property reads (or has no value), and a
// new title and template reach only the property, relationship and
// content-type parts; the saved copy reads them back.
TEST_F(BuiltInPropertiesTest, RealDocumentsReadAndKeepEverythingElse)
{
    // The corpus is optional, and the test is skipped when its folder is missing.
    const QDir corpus(scribane::testing::CorpusFolder(QStringLiteral("docx")));
    if (!corpus.exists())
        GTEST_SKIP() << "no corpus at " << corpus.path().toStdString();
    // The parts that a Title put and a template change may touch, including the relationship and
    // content-type parts that are created when core.xml is missing. Every other entry must stay
    // byte-identical.
    const QSet<std::string> mayChange = {"docProps/core.xml", "_rels/.rels", "[Content_Types].xml", "word/settings.xml",
                                         "word/_rels/settings.xml.rels"};
    int checked = 0;
    for (const QString& name : corpus.entryList(QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        const QString source = corpus.filePath(name);
        OleObject doc;
        try {
            // The document is opened read-only (the third argument). A file that fails to open is
            // skipped and does not count towards checked.
            doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {source, false, true}).toObject();
        } catch (const ole::EOleException&) {
            continue; // the corrupt ones
        }
        OleObject properties = doc.getObject(QStringLiteral("BuiltInDocumentProperties"));
        // For each index 1..34, reading must either succeed or fail only with the "has no value."
        // message. Any other error is reported with its index.
        for (int i = 1; i <= 34; ++i) {
            const QString message = messageOf([&] { properties.getObject(QStringLiteral("Item"), {std::int32_t(i)}).get(QStringLiteral("Value")); });
            EXPECT_TRUE(message == QLatin1String("(no error)") || message.endsWith(QLatin1String("has no value."))) << i << ": " << message.toStdString();
        }
        EXPECT_FALSE(doc.getObject(QStringLiteral("AttachedTemplate")).get(QStringLiteral("FullName")).toString().isEmpty());
        properties.getObject(QStringLiteral("Item"), {QStringLiteral("Title")}).put(QStringLiteral("Value"), QStringLiteral("Corpus title"));
        // A document without a settings part rejects the template change with a message that
        // mentions it. In that case the template is not checked after reopening.
        const bool hasSettings = !messageOf([&] { doc.put(QStringLiteral("AttachedTemplate"), QStringLiteral("C:\\T\\New.dotx")); })
                                      .contains(QLatin1String("settings part"));
        const QString copy = dir.filePath(QStringLiteral("copy_") + name);
        // SaveAs writes a copy into the test's directory, leaving the corpus file unchanged for
        // the comparison below.
        doc.call(QStringLiteral("SaveAs"), {copy});
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});

        OleObject again = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {copy, false, true}).toObject();
        EXPECT_EQ(again.getObject(QStringLiteral("BuiltInDocumentProperties")).getObject(QStringLiteral("Item"), {QStringLiteral("title")}).get(QStringLiteral("Value")).toString(),
                  QStringLiteral("Corpus title"));
        if (hasSettings) {
            EXPECT_EQ(again.getObject(QStringLiteral("AttachedTemplate")).get(QStringLiteral("FullName")).toString(), QStringLiteral("C:\\T\\New.dotx"));
        }
        again.call(QStringLiteral("Close"), {std::int32_t(0)});
        // Compares the copy with the source. Every entry outside mayChange must exist in the
        // source and keep identical compressed bytes.
        const std::vector<StoredEntry> before = storedEntries(source);
        for (const StoredEntry& entry : storedEntries(copy)) {
            if (mayChange.contains(entry.name))
                continue;
            const auto same = std::find_if(before.begin(), before.end(), [&](const StoredEntry& e) { return e.name == entry.name; });
            ASSERT_NE(same, before.end()) << entry.name;
            EXPECT_EQ(same->compressed, entry.compressed) << entry.name;
        }
        ++checked;
    }
    // Requires more than 100 checked documents, so that a corpus where most files fail to open
    // does not pass silently.
    EXPECT_GT(checked, 100);
}

// The wordscript tool reads and writes the properties and the template.
TEST_F(BuiltInPropertiesTest, AScriptReadsAndWritesThem)
{
    const QString document = dir.filePath(QStringLiteral("scripted.docx"));
    wordDocument().write(document);
    const QString script = QStringLiteral("doc = Documents.Open(\"%1\")\n"
                                          "doc.BuiltInDocumentProperties.Item(\"Title\").Value\n"
                                          "doc.BuiltInDocumentProperties.Item(\"number of pages\").Value\n"
                                          "doc.BuiltInDocumentProperties.Item(\"Subject\").Value = \"Finance\"\n"
                                          "doc.AttachedTemplate = \"/t/Letter.dotx\"\n"
                                          "Dialogs.Item(87).Template\n"
                                          "doc.AttachedTemplate.Name\n"
                                          "doc.Close(-1)\n")
                               .arg(document);
    QProcess process;
    // WORDSCRIPT_PATH is a macro naming the tool's executable. The script is sent on standard
    // input.
    process.start(QStringLiteral(WORDSCRIPT_PATH), {});
    ASSERT_TRUE(process.waitForStarted());
    process.write(script.toUtf8());
    // Closing standard input ends the script, so the tool can finish.
    process.closeWriteChannel();
    // Waits at most 30 seconds before failing instead of hanging.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Text values print quoted and numbers print bare. The template assignment shows up both in
    // the dialog's Template and in AttachedTemplate.Name.
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()).toStdString(), "1: doc = [object]\n"
                                                                              "2: \"Annual report\"\n"
                                                                              "3: 3\n"
                                                                              "6: \"/t/Letter.dotx\"\n"
                                                                              "7: \"Letter.dotx\"\n");
    // The Subject put reached the saved core part, with the dc prefix of the document's own part.
    EXPECT_TRUE(entryBytes(document, "docProps/core.xml").contains("<dc:subject>Finance</dc:subject>"));
}

} // namespace
} // namespace scribane::word
