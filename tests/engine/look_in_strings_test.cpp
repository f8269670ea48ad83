// The string places: bookmark names (renamed over the same span, the old
// name gone), drop-down entries, the attached template, built-in and custom
// document properties (one property named by a "[name]" prefix, or all),
// and code modules, searched only by the lines that select them and
// reported when Word gives no access to them. A search-only job counts
// finds and writes nothing back.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"
#include "tests/support/corpus_folder.h"
#include "tests/platform/ole/ole_test_support.h"

#include "docx_fixture.h"
#include "shape_fixtures.h"
#include "vba_fixture.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "platform/rtl/exception.h"

#include <QDir>
#include <QFile>

namespace scribane::testing {
namespace {

using ole::OleObject;
using ole::OleVariant;
using word::test::DocxBuilder;

// Bookmarks in document order: "old_one" (a word), "keep" (a word),
// "old_two" (across two runs).
const std::string kBookmarks =
    "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"old_one\"/><w:r><w:t>quick</w:t></w:r><w:bookmarkEnd w:id=\"0\"/>"
    "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"keep\"/><w:r><w:t>brown</w:t></w:r>"
    "<w:bookmarkEnd w:id=\"1\"/><w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:bookmarkStart w:id=\"2\" w:name=\"old_two\"/>"
    "<w:r><w:rPr><w:b/></w:rPr><w:t>f</w:t></w:r><w:r><w:t>ox</w:t></w:r><w:bookmarkEnd w:id=\"2\"/></w:p>";

// A legacy form field of `code` with `data` in its w:ffData.
std::string formField(const std::string& code, const std::string& data, const std::string& result)
{
    // Builds the five runs of a legacy form field: a begin marker carrying the w:ffData, the
    // instruction text padded by spaces, a separate marker, a run showing `result`, and an end
    // marker. For example, formField("FORMTEXT", ..., "green") gives a field whose shown text is
    // "green".
    return "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>" + data + "</w:ffData></w:fldChar></w:r>"
           "<w:r><w:instrText xml:space=\"preserve\"> " + code + " </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + result + "</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// One paragraph with a text form field showing "green" and a drop-down named "Colour" whose
// entries are red, green and dark green, showing "red". The text field's "green" shows that only
// drop-down entries change. "dark green" shows that a match inside an entry is replaced, not only
// a whole entry.
const std::string kForm =
    "<w:p>" + formField("FORMTEXT", "<w:name w:val=\"Text1\"/><w:textInput><w:default w:val=\"green\"/></w:textInput>", "green")
    + formField("FORMDROPDOWN",
                "<w:name w:val=\"Colour\"/><w:enabled/><w:ddList><w:listEntry w:val=\"red\"/><w:listEntry w:val=\"green\"/>"
                "<w:listEntry w:val=\"dark green\"/></w:ddList>",
                "red")
    + "</w:p>";

// Relationship type by which the settings part points at its attached template, written into the
// relationships part that attachedTo builds.
const std::string kTemplateRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate";

// A one-paragraph document whose settings name a template through rId1, with a settings
// relationships part giving `target` as an external target. The template tests pass a file URL
// holding "%20", which Word later reports back as a plain path with a space.
DocxBuilder attachedTo(const std::string& target)
{
    return DocxBuilder(word::test::para({"body"}))
        .settingsXml("<w:attachedTemplate r:id=\"rId1\"/>")
        .extra("word/_rels/settings.xml.rels",
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"" + kTemplateRelType + "\" Target=\"" + target + "\" TargetMode=\"External\"/>"
               "</Relationships>");
}

// One custom property element with the given pid and name. `typedValue` is the vt: element, so
// vt:lpwstr gives a text property and vt:i4 an integer one.
std::string customProperty(int pid, const std::string& name, const std::string& typedValue)
{
    return "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"" + std::to_string(pid) + "\" name=\"" + name + "\">"
           + typedValue + "</property>";
}

// Core properties Title "Old plan" and Keywords "450 old items", extended properties Words 450 and
// Company "Old corp", and custom Client and Order (text) and Copies (integer 450). 450 appears
// both as numbers and inside text, so a line finding "450" can show that only the text values
// change.
DocxBuilder withProperties()
{
    return DocxBuilder(word::test::para({"body"}))
        .packagePart("rIdCore", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", "docProps/core.xml",
                     "application/vnd.openxmlformats-package.core-properties+xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                     "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                     "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
                     "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:title>Old plan</dc:title>"
                     "<cp:keywords>450 old items</cp:keywords></cp:coreProperties>")
        .packagePart("rIdApp", "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties", "docProps/app.xml",
                     "application/vnd.openxmlformats-officedocument.extended-properties+xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                     "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
                     "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
                     "<Words>450</Words><Company>Old corp</Company></Properties>")
        .customProperties(customProperty(2, "Client", "<vt:lpwstr>Old client</vt:lpwstr>")
                          + customProperty(3, "Order", "<vt:lpwstr>old order</vt:lpwstr>") + customProperty(4, "Copies", "<vt:i4>450</vt:i4>"));
}

// Fixture around a FakeReplaceJob and the path of the document under test. Helpers write and open
// a document, add a search line limited to one place, and read back bookmarks, drop-down entries,
// the template and property values through the job's open document.
class StringPlaces : public JobTest {
protected:
    // Writes the builder's package to places.docx in the test folder and keeps its path in `file`,
    // so reopen and the expected error rows can use it.
    void open(const DocxBuilder& builder)
    {
        file = path(QStringLiteral("places.docx"));
        builder.write(file);
        job.open(file);
    }
    // Opens the same file again; used after saveAndClose so a test sees what Word actually saved
    // rather than the in-memory state.
    void reopen() { job.open(file); }
    // Adds a find/replace line to the job's settings and sets only the bit for `place` in its
    // range mask, so that line selects that one place. The reference is returned so a test can
    // read ChangesCount after searching.
    TSearchLine& line(const QString& find, const QString& replace, TLookInLocation place)
    {
        TSearchLine& added = job.addLine(find, replace);
        added.SetRanges(1 << place);
        return added;
    }
    // "name=text" for each bookmark, in the collection's order.
    QStringList bookmarks() const
    {
        // Word collections are indexed from 1, so the loop runs from 1 through Count inclusive.
        const OleObject collection = job.document.getObject(QStringLiteral("Bookmarks"));
        QStringList out;
        for (int i = 1; i <= collection.get(QStringLiteral("Count")).toInt(); ++i) {
            const OleObject bookmark = collection.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
            out << bookmark.get(QStringLiteral("Name")).toString() + QLatin1Char('=')
                       + bookmark.getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString();
        }
        return out;
    }
    // Names of the list entries of the drop-down form field called "Colour", in list order, read
    // by 1-based index.
    QStringList dropDownEntries() const
    {
        const OleObject entries = job.document.getObject(QStringLiteral("FormFields"))
                                      .call(QStringLiteral("Item"), {QStringLiteral("Colour")})
                                      .toObject()
                                      .getObject(QStringLiteral("DropDown"))
                                      .getObject(QStringLiteral("ListEntries"));
        QStringList out;
        for (int k = 1; k <= entries.get(QStringLiteral("Count")).toInt(); ++k)
            out << entries.call(QStringLiteral("Item"), {std::int32_t(k)}).toObject().get(QStringLiteral("Name")).toString();
        return out;
    }
    // Full name of the attached template as Word reports it, used to see whether the template
    // place was renamed.
    QString templateName() const
    {
        return job.document.getObject(QStringLiteral("AttachedTemplate")).get(QStringLiteral("FullName")).toString();
    }
    // Value of the named built-in or custom property, kept as a variant so that integer values are
    // compared by type as well as by value.
    OleVariant property(bool builtIn, const QString& name) const
    {
        return job.document.getObject(builtIn ? QStringLiteral("BuiltInDocumentProperties") : QStringLiteral("CustomDocumentProperties"))
            .call(QStringLiteral("Item"), {name})
            .toObject()
            .get(QStringLiteral("Value"));
    }

    // Path of the document last written or opened; refusal rows are expected to begin with it.
    QString file;
    FakeReplaceJob job;
};

// --- bookmarks ------------------------------------------------------------------

TEST_F(StringPlaces, RenamedBookmarksKeepTheirSpansAndTheOldNamesGo)
{
    // A case gives the text looked for in bookmark names, its replacement, whether the job only
    // searches, the "name=text" list after saving, the expected finds (also expected as file
    // changes), and how many refusal rows appear.
    struct Case {
        const char* name;
        QString find;
        QString replace;
        bool justFind;
        QStringList expected; // after saving and opening again
        int finds;
        int refusedRows = 0; // rows saying a rename was refused
    };
    // "old" to "new" matches old_one and old_two, giving new_one and new_two over the same text
    // with 2 finds. "keep" to "KEEP" counts 1 and, compared ignoring case, leaves the list as it
    // was. Per these expectations, a space ("keep it") or a "-" ("new-") is refused: no finds, and
    // one row for each matched bookmark.
    const std::vector<Case> cases = {
        {"two bookmarks match", QStringLiteral("old"), QStringLiteral("new"), false,
         {QStringLiteral("keep=brown"), QStringLiteral("new_one=quick"), QStringLiteral("new_two=fox")}, 2},
        {"one bookmark, renamed to sort first", QStringLiteral("old_two"), QStringLiteral("aaa"), false,
         {QStringLiteral("aaa=fox"), QStringLiteral("keep=brown"), QStringLiteral("old_one=quick")}, 1},
        {"a search-only job renames nothing", QStringLiteral("old"), QStringLiteral("new"), true,
         {QStringLiteral("keep=brown"), QStringLiteral("old_one=quick"), QStringLiteral("old_two=fox")}, 2},
        {"letter case only: the same bookmark stays", QStringLiteral("keep"), QStringLiteral("KEEP"), false,
         {QStringLiteral("keep=brown"), QStringLiteral("old_one=quick"), QStringLiteral("old_two=fox")}, 1},
        // Refused: no change counted, a row for each bookmark left as it was.
        {"a name Word refuses: the bookmark stays", QStringLiteral("keep"), QStringLiteral("keep it"), false,
         {QStringLiteral("keep=brown"), QStringLiteral("old_one=quick"), QStringLiteral("old_two=fox")}, 0, 1},
        {"a new name with \"-\" for two bookmarks", QStringLiteral("old"), QStringLiteral("new-"), false,
         {QStringLiteral("keep=brown"), QStringLiteral("old_one=quick"), QStringLiteral("old_two=fox")}, 0, 2},
        {"in a search-only job such a name is a find", QStringLiteral("old"), QStringLiteral("new-"), true,
         {QStringLiteral("keep=brown"), QStringLiteral("old_one=quick"), QStringLiteral("old_two=fox")}, 2, 0},
    };
    // Each case opens a freshly written document, so one case's renames never carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(DocxBuilder(kBookmarks));
        // Starts the per-document state, then empties the rows and lines, so counts and rows
        // belong to this case alone.
        job.places.startDocument(false);
        job.errorFiles.clear();
        job.settings->SearchLines()->Clear();
        job.settings->justfind = c.justFind;
        TSearchLine& renaming = line(c.find, c.replace, liBookmarkNames);
        // Only the bookmark place is searched. fileChanges must equal the finds, also in a
        // search-only job, where 2 are counted and nothing is renamed.
        job.places.searchBookmarks(job.document, renaming);
        EXPECT_EQ(renaming.ChangesCount(), c.finds);
        EXPECT_EQ(job.fileChanges, c.finds);
        // Every refusal row is expected to start with the file path and to name the bookmark that
        // was not renamed.
        ASSERT_EQ(job.errorFiles.size(), c.refusedRows) << job.errorFiles.join(QLatin1Char('\n')).toStdString();
        for (const QString& row : std::as_const(job.errorFiles)) {
            EXPECT_TRUE(row.startsWith(file + QStringLiteral(" - The bookmark "))) << row.toStdString();
            EXPECT_TRUE(row.contains(QStringLiteral(" was not renamed to "))) << row.toStdString();
        }
        // Saving and opening again checks what Word wrote, not only what the open collection
        // showed.
        job.saveAndClose();
        reopen();
        // Bookmark names are compared ignoring case, as Word compares them.
        QStringList got = bookmarks().join(QLatin1Char('|')).toLower().split(QLatin1Char('|'));
        QStringList expected = c.expected.join(QLatin1Char('|')).toLower().split(QLatin1Char('|'));
        got.sort();
        expected.sort();
        EXPECT_EQ(got, expected);
        job.closeWithoutSaving();
    }
}

// A bookmark and the links that name it (their sub-address) are renamed
// together or not at all: a new name Word refuses leaves the bookmark and
// the sub-addresses naming it as they were, and counts neither; the rest of
// a link's address still changes. A name Word takes renames them alike.
TEST_F(StringPlaces, ABookmarkAndTheLinksNamingItChangeTogetherOrNotAtAll)
{
    // A case gives the replacement for "old", then the bookmark, the internal link's sub-address,
    // the external link's address and sub-address as expected after saving, the changes counted
    // and the refusal rows.
    struct Case {
        const char* name;
        QString replace;
        QString bookmark;         // "name=text" afterwards
        QString internalAnchor;   // the sub-address of the link to the bookmark
        QString externalAddress;  // a web address holding the same text
        QString externalAnchor;   // that link's own sub-address, no bookmark's
        int changes;
        int refusedRows;
    };
    // With "new" the bookmark, the internal sub-address and the external address and sub-address
    // all read new_one, with 3 changes counted. With "new-" only the external address changes, to
    // new-_one.htm, with 1 change and 1 row; both sub-addresses keep old_one.
    const std::vector<Case> cases = {
        {"a name Word takes", QStringLiteral("new"), QStringLiteral("new_one=quick"), QStringLiteral("new_one"),
         QStringLiteral("http://example.com/new_one.htm"), QStringLiteral("new_one"), 3, 0},
        {"a name Word refuses", QStringLiteral("new-"), QStringLiteral("old_one=quick"), QStringLiteral("old_one"),
         QStringLiteral("http://example.com/new-_one.htm"), QStringLiteral("old_one"), 1, 1},
    };
    // A bookmark old_one over "quick", a link inside the document to it, and a link through
    // relationship rIdWeb that carries the same anchor.
    const std::string body =
        "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"old_one\"/><w:r><w:t>quick</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>"
        "<w:p><w:hyperlink w:anchor=\"old_one\"><w:r><w:t>to the bookmark</w:t></w:r></w:hyperlink></w:p>"
        "<w:p><w:hyperlink r:id=\"rIdWeb\" w:anchor=\"old_one\"><w:r><w:t>to the web</w:t></w:r></w:hyperlink></w:p>";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        file = path(QStringLiteral("linked bookmark.docx"));
        // The rIdWeb relationship makes the second link's address a web address that also holds
        // "old_one".
        word::test::writeFile(file, word::test::withRelationships(
                                        DocxBuilder(body), {{"word/document.xml", "rIdWeb", "hyperlink",
                                                             "http://example.com/old_one.htm"}}));
        job.open(file);
        job.places.startDocument(false);
        job.errorFiles.clear();
        job.settings->SearchLines()->Clear();
        TSearchLine& renaming = job.addLine(QStringLiteral("old"), c.replace);
        // The one line selects both bookmark names and link addresses.
        renaming.SetRanges((1 << liBookmarkNames) | (1 << liHyperlinkAddresses));
        // In the job's order: the line's own places, then the links.
        job.places.searchBookmarks(job.document, renaming);
        // Searched after the bookmarks, so the links are seen once any rename has already been
        // made or refused.
        job.places.searchHyperlinks(job.document);
        EXPECT_EQ(renaming.ChangesCount(), c.changes);
        EXPECT_EQ(job.errorFiles.size(), c.refusedRows) << job.errorFiles.join(QLatin1Char('\n')).toStdString();
        job.saveAndClose();
        reopen();
        EXPECT_EQ(bookmarks(), QStringList{c.bookmark});
        const OleObject links = job.document.getObject(QStringLiteral("Hyperlinks"));
        // The two Item calls below need both links to exist, so a wrong count stops the case here.
        ASSERT_EQ(links.get(QStringLiteral("Count")).toInt(), 2);
        const OleObject internal = links.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
        const OleObject external = links.call(QStringLiteral("Item"), {std::int32_t(2)}).toObject();
        EXPECT_EQ(internal.get(QStringLiteral("SubAddress")).toString(), c.internalAnchor);
        EXPECT_EQ(external.get(QStringLiteral("Address")).toString(), c.externalAddress);
        EXPECT_EQ(external.get(QStringLiteral("SubAddress")).toString(), c.externalAnchor);
        job.closeWithoutSaving();
    }
}

// With the job already marked as terminated before the walk starts, no bookmark is renamed and the
// count stays 0.
TEST_F(StringPlaces, TheBookmarkWalkStopsWhenTheJobStops)
{
    open(DocxBuilder(kBookmarks));
    TSearchLine& renaming = line(QStringLiteral("old"), QStringLiteral("new"), liBookmarkNames);
    job.flags.terminated = true;
    job.places.searchBookmarks(job.document, renaming);
    EXPECT_EQ(renaming.ChangesCount(), 0);
}

// --- drop-downs -------------------------------------------------------------------

TEST_F(StringPlaces, DropDownEntriesAreRenamedAndOtherFormFieldsLeft)
{
    // Run once replacing and once only searching. Both count 2 finds (green and dark green); only
    // the replacing run writes lime.
    for (const bool justFind : {false, true}) {
        SCOPED_TRACE(justFind ? "search only" : "replace");
        open(DocxBuilder(kForm));
        job.settings->SearchLines()->Clear();
        job.settings->justfind = justFind;
        TSearchLine& renaming = line(QStringLiteral("green"), QStringLiteral("lime"), liFormDropDownChoices);
        job.places.searchDropDowns(job.document, renaming);
        EXPECT_EQ(renaming.ChangesCount(), 2);
        job.saveAndClose();
        reopen();
        EXPECT_EQ(dropDownEntries(), justFind ? (QStringList{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("dark green")})
                                              : (QStringList{QStringLiteral("red"), QStringLiteral("lime"), QStringLiteral("dark lime")}));
        // "greenred\r" is the text field's shown "green", the drop-down's shown "red" and the
        // paragraph mark, so the text field kept its value.
        EXPECT_EQ(job.document.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString(), QStringLiteral("greenred\r"))
            << "a text form field is no drop-down";
        job.closeWithoutSaving();
    }
}

// --- template ---------------------------------------------------------------------

TEST_F(StringPlaces, TheTemplateNameIsChangedThroughTheTemplatesDialog)
{
    // Both modes count one find; the saved template name changes only when the job replaces.
    for (const bool justFind : {false, true}) {
        SCOPED_TRACE(justFind ? "search only" : "replace");
        open(attachedTo("file:///C:\\Templates\\Old%20Letter.dotx"));
        job.settings->SearchLines()->Clear();
        job.settings->justfind = justFind;
        TSearchLine& renaming = line(QStringLiteral("Old"), QStringLiteral("New"), liDocumentTemplate);
        job.places.handleTemplate(job.document, renaming);
        EXPECT_EQ(renaming.ChangesCount(), 1);
        EXPECT_TRUE(job.errorFiles.isEmpty()) << job.errorFiles.join(QLatin1Char('\n')).toStdString();
        job.saveAndClose();
        reopen();
        // Word reports the file URL's "%20" as a space and gives a plain path without the scheme.
        EXPECT_EQ(templateName(), justFind ? QStringLiteral("C:\\Templates\\Old Letter.dotx") : QStringLiteral("C:\\Templates\\New Letter.dotx"));
        job.closeWithoutSaving();
    }
}

// A document that names no template is attached to the user's Normal
// template, whose path the templates dialog gives: nothing of the
// document's own is there, so no line finds anything, no row is reported
// and the document stays as it was, with or without a settings part and
// whatever part of the Normal template's path the line matches.
TEST_F(StringPlaces, ADocumentAttachedToTheNormalTemplateHasNothingThere)
{
    // The Normal template's path is read from Word itself; the check that it ends in
    // Templates/Normal.dotm ensures that each find below really occurs in that path.
    const QString normal = job.application.getObject(QStringLiteral("NormalTemplate")).get(QStringLiteral("FullName")).toString();
    ASSERT_TRUE(normal.endsWith(QStringLiteral("/Templates/Normal.dotm"))) << normal.toStdString();
    struct Case {
        const char* name;
        DocxBuilder builder;
    };
    // One document names no template, the other has no settings part at all; both are attached to
    // the Normal template.
    const Case cases[] = {
        {"no template named", DocxBuilder(word::test::para({"body"}))},
        {"no settings part", DocxBuilder(word::test::para({"body"})).withoutSettings()},
    };
    for (const Case& c : cases) {
        for (const QString& find : {QStringLiteral("Templates"), QStringLiteral("Normal"), normal}) {
            for (const bool justFind : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", " + find.toStdString() + (justFind ? ", search only" : ", replace"));
                open(c.builder);
                // Bytes before the search, compared after saveAndClose to show that nothing was
                // written. Saved staying true shows that Word saw no edit.
                const QByteArray before = word::test::readFile(file);
                job.settings->SearchLines()->Clear();
                job.settings->justfind = justFind;
                TSearchLine& renaming = line(find, QStringLiteral("Layouts"), liDocumentTemplate);
                job.places.handleTemplate(job.document, renaming);
                EXPECT_EQ(renaming.ChangesCount(), 0);
                EXPECT_EQ(job.fileChanges, 0);
                EXPECT_TRUE(job.errorFiles.isEmpty()) << job.errorFiles.join(QLatin1Char('\n')).toStdString();
                EXPECT_TRUE(job.document.get(QStringLiteral("Saved")).toBool());
                job.saveAndClose();
                EXPECT_EQ(word::test::readFile(file), before);
            }
        }
    }
}

// A template place that fails yields one error row ending in "-" and the search text.
TEST_F(StringPlaces, ATemplateErrorIsAnErrorRowWithTheSearchText)
{
    open(attachedTo("file:///C:\\Templates\\Old%20Letter.dotx"));
    TSearchLine& renaming = line(QStringLiteral("Old"), QStringLiteral("New"), liDocumentTemplate);
    // The document object is kept before closing, so handleTemplate is given a document that is no
    // longer the active one.
    const OleObject document = job.document;
    job.closeWithoutSaving(); // no active document: the dialog has no template
    job.places.handleTemplate(document, renaming);
    ASSERT_EQ(job.errorFiles.size(), 1);
    EXPECT_TRUE(job.errorFiles[0].endsWith(QStringLiteral("-Old"))) << job.errorFiles[0].toStdString();
    // More than four characters means something precedes the "-Old" ending.
    EXPECT_GT(job.errorFiles[0].size(), 4);
}

// --- document properties -----------------------------------------------------------

TEST_F(StringPlaces, DocumentPropertiesAreChangedAsTextAndAPrefixNamesOne)
{
    // A case gives the collection, the find text (an optional "[name]" prefix picks one property),
    // the replacement and (property, value) pairs expected after saving.
    struct Case {
        const char* name;
        bool builtIn;
        QString find;
        QString replace;
        std::vector<std::pair<QString, OleVariant>> expected; // (property, value) after saving
    };
    // "[Title]Old" changes only Title, so Company stays "Old corp". "450" to "451" leaves the
    // integer word count at 450 and makes Keywords "451 old items". "old" on custom properties
    // leaves the integer Copies at 450. "[Missing]old" names no property and changes nothing. The
    // expectations show matches ignore letter case ("Old client" to "new client").
    const std::vector<Case> cases = {
        {"every built-in property", true, QStringLiteral("Old"), QStringLiteral("New"),
         {{QStringLiteral("Title"), QStringLiteral("New plan")},
          {QStringLiteral("Company"), QStringLiteral("New corp")},
          {QStringLiteral("Keywords"), QStringLiteral("450 New items")}}},
        {"the built-in Title alone", true, QStringLiteral("[Title]Old"), QStringLiteral("New"),
         {{QStringLiteral("Title"), QStringLiteral("New plan")}, {QStringLiteral("Company"), QStringLiteral("Old corp")}}},
        // The statistic cannot be written and stays; the loop goes on.
        {"a statistic stays", true, QStringLiteral("450"), QStringLiteral("451"),
         {{QStringLiteral("Number of words"), OleVariant(std::int32_t(450))}, {QStringLiteral("Keywords"), QStringLiteral("451 old items")}}},
        {"every custom property", false, QStringLiteral("old"), QStringLiteral("new"),
         {{QStringLiteral("Client"), QStringLiteral("new client")},
          {QStringLiteral("Order"), QStringLiteral("new order")},
          {QStringLiteral("Copies"), OleVariant(std::int32_t(450))}}},
        {"the custom Order alone", false, QStringLiteral("[Order]old"), QStringLiteral("new"),
         {{QStringLiteral("Client"), QStringLiteral("Old client")}, {QStringLiteral("Order"), QStringLiteral("new order")}}},
        {"a prefix naming no property changes nothing", false, QStringLiteral("[Missing]old"), QStringLiteral("new"),
         {{QStringLiteral("Client"), QStringLiteral("Old client")}, {QStringLiteral("Order"), QStringLiteral("old order")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(withProperties());
        job.settings->SearchLines()->Clear();
        TSearchLine& changing = line(c.find, c.replace, c.builtIn ? liBuiltInProperties : liCustomProperties);
        // The flag picks the built-in or custom collection; the line's range bit is set to the
        // same place.
        job.places.replaceInDocumentProperties(job.document, c.builtIn, changing);
        job.saveAndClose();
        reopen();
        // A failing comparison names the property it was made for.
        for (const auto& [name, value] : c.expected)
            EXPECT_EQ(property(c.builtIn, name), value) << name.toStdString();
        job.closeWithoutSaving();
    }
}

// Only Client and Order are text holding "old", ignoring case; Copies is an integer, so 2 finds
// are counted. Saved staying true and Client keeping its value show that nothing was written.
TEST_F(StringPlaces, ASearchOnlyJobCountsPropertyFindsAndWritesNothing)
{
    open(withProperties());
    job.settings->justfind = true;
    TSearchLine& changing = line(QStringLiteral("old"), QStringLiteral("new"), liCustomProperties);
    job.places.replaceInDocumentProperties(job.document, false, changing);
    EXPECT_EQ(changing.ChangesCount(), 2);
    EXPECT_TRUE(job.document.get(QStringLiteral("Saved")).toBool());
    EXPECT_EQ(property(false, QStringLiteral("Client")), OleVariant(QStringLiteral("Old client")));
}

// --- code modules -------------------------------------------------------------------

const QString kNoAccess = QStringLiteral("Access to code modules disallowed for term [%1]. See the help file under Code Modules security");

// A project Word cannot read (here not a compound file) is one such case.
TEST_F(StringPlaces, CodeModulesWordGivesNoAccessToAreReportedOncePerSelectingLine)
{
    // The project bytes are not a compound file, so Word can give no access to the code modules.
    open(word::test::docmWithProject(QByteArray("not a compound file"), word::test::para({"body"})));
    TSearchLine& selecting = line(QStringLiteral("Sub Old"), QStringLiteral("Sub New"), liCodeModules);
    TSearchLine& other = line(QStringLiteral("body"), QStringLiteral("text"), liBody);
    // Both lines are searched, yet only the line selecting code modules yields an error, so
    // exactly one entry appears and no change is counted.
    job.places.replaceInCodeModules(job.document, selecting);
    job.places.replaceInCodeModules(job.document, other);
    EXPECT_EQ(job.errors, QStringList{file + QStringLiteral(": ") + kNoAccess.arg(QStringLiteral("Sub Old"))});
    EXPECT_EQ(job.globalChanges, 0);
}

// A Word that gives the project: the whole module text is replaced; a
// project locked for viewing that no password window opens is reported and
// its components are not read; a line that does not select code modules
// reads nothing.
TEST_F(StringPlaces, CodeModulesAreReplacedAsAWholeTextUnlessLocked)
{
    using ole::testing::TestObject;
    // Module text shared by the fake module's methods through reference captures. CountOfLines
    // counts "\n", so this two-line text gives 2. `calls` records the order of calls.
    QString code = QStringLiteral("Sub Old()\r\nEnd Sub\r\n");
    QStringList calls;
    // Lines returns the whole text whatever its arguments, DeleteLines empties it and InsertLines
    // replaces it with the given string.
    auto module = std::make_shared<TestObject>();
    module->addProperty(QStringLiteral("CountOfLines"), [&](const auto&) { return OleVariant(std::int32_t(code.count(QLatin1Char('\n')))); });
    module->addMethod(QStringLiteral("Lines"), {QStringLiteral("StartLine"), QStringLiteral("Count")}, [&](const auto& args) {
        calls << QStringLiteral("Lines %1 %2").arg(args.value(0).toInt()).arg(args.value(1).toInt());
        return OleVariant(code);
    });
    module->addMethod(QStringLiteral("DeleteLines"), {QStringLiteral("StartLine"), QStringLiteral("Count")}, [&](const auto& args) {
        calls << QStringLiteral("DeleteLines %1 %2").arg(args.value(0).toInt()).arg(args.value(1).toInt());
        code.clear();
        return OleVariant();
    });
    module->addMethod(QStringLiteral("InsertLines"), {QStringLiteral("Line"), QStringLiteral("String")}, [&](const auto& args) {
        calls << QStringLiteral("InsertLines %1").arg(args.value(0).toInt());
        code = args.value(1).toString();
        return OleVariant();
    });
    // A component collection of one, whose Item returns the same component for any index.
    auto component = std::make_shared<TestObject>();
    component->addProperty(QStringLiteral("CodeModule"), [module](const auto&) { return OleVariant(OleObject(module)); });
    auto components = std::make_shared<TestObject>();
    components->addProperty(QStringLiteral("Count"), [](const auto&) { return OleVariant(std::int32_t(1)); });
    components->addProperty(
        QStringLiteral("Item"), [component](const auto&) { return OleVariant(OleObject(component)); }, {}, {QStringLiteral("Index")});
    // Read each time Protection is asked for: 0 reads the project, and the later value 1 takes the
    // locked path.
    int protection = 0;
    auto project = std::make_shared<TestObject>();
    project->addProperty(QStringLiteral("Protection"), [&](const auto&) { return OleVariant(std::int32_t(protection)); });
    project->addProperty(QStringLiteral("Name"), [](const auto&) { return OleVariant(QStringLiteral("Project")); });
    // Recording VBComponents lets an empty `calls` prove that the components were never read.
    project->addProperty(QStringLiteral("VBComponents"), [&](const auto&) {
        calls << QStringLiteral("VBComponents");
        return OleVariant(OleObject(components));
    });
    auto document = std::make_shared<TestObject>();
    document->addProperty(QStringLiteral("VBProject"), [project](const auto&) { return OleVariant(OleObject(project)); });
    const OleObject fakeDocument(document);

    TSearchLine& selecting = line(QStringLiteral("Sub Old"), QStringLiteral("Sub New"), liCodeModules);
    TSearchLine& other = line(QStringLiteral("Sub Old"), QStringLiteral("Sub Other"), liBody);
    // A line not selecting code modules makes no call at all, not even for VBComponents.
    job.places.replaceInCodeModules(fakeDocument, other);
    EXPECT_TRUE(calls.isEmpty());

    job.places.replaceInCodeModules(fakeDocument, selecting);
    EXPECT_EQ(code, QStringLiteral("Sub New()\r\nEnd Sub\r\n"));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("VBComponents"), QStringLiteral("Lines 1 2"), QStringLiteral("DeleteLines 1 2"),
                                  QStringLiteral("InsertLines 1")}));
    EXPECT_EQ(selecting.ChangesCount(), 1);
    EXPECT_TRUE(job.errors.isEmpty());

    calls.clear();
    // The text is reset to its old form. The count reaches 2 because finds add up on the same
    // line: 1 from the replacing run plus 1 here.
    job.settings->justfind = true;
    code = QStringLiteral("Sub Old()\r\nEnd Sub\r\n");
    job.places.replaceInCodeModules(fakeDocument, selecting);
    EXPECT_EQ(code, QStringLiteral("Sub Old()\r\nEnd Sub\r\n")) << "a search-only job writes no code";
    EXPECT_EQ(selecting.ChangesCount(), 2);

    calls.clear();
    // With the project locked no component is read, and one error ends with the no-access text for
    // the line's find.
    protection = 1;
    job.places.replaceInCodeModules(fakeDocument, selecting);
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_EQ(job.errors.size(), 1);
    EXPECT_TRUE(job.errors[0].endsWith(kNoAccess.arg(QStringLiteral("Sub Old"))));
}

// --- the whole job ---------------------------------------------------------------------

// Each line reaches only its own string places; the code modules the one
// line selects are those of a document without a project: none, and no row.
TEST_F(StringPlaces, AJobChangesEachLinesOwnPlaces)
{
    // A document with the bookmarks, the form fields and a custom Client property "old green",
    // which holds both lines' find texts.
    const QString name = path(QStringLiteral("job.docx"));
    DocxBuilder(kBookmarks + kForm)
        .customProperties(customProperty(2, "Client", "<vt:lpwstr>old green</vt:lpwstr>"))
        .write(name);
    // The whole job runs over the file list, not single places called by hand.
    auto settings = newSettings({name});
    // The first line selects only bookmark names; the second selects drop-down choices and code
    // modules, so neither reaches the custom property.
    addLine(*settings, QStringLiteral("old"), QStringLiteral("new")).SetRanges(1 << liBookmarkNames);
    addLine(*settings, QStringLiteral("green"), QStringLiteral("lime")).SetRanges((1 << liFormDropDownChoices) | (1 << liCodeModules));
    ASSERT_TRUE(runJob(std::move(settings)));
    // A .docx has no project, so the code module place adds no error row.
    EXPECT_TRUE(window.rows(TResultList::errors).empty()) << window.rows(TResultList::errors).front().text.toStdString();
    job.open(name);
    QStringList got = bookmarks();
    // Sorted ignoring case, since the collection's order can follow names that a rename changed.
    got.sort(Qt::CaseInsensitive);
    EXPECT_EQ(got, (QStringList{QStringLiteral("keep=brown"), QStringLiteral("new_one=quick"), QStringLiteral("new_two=fox")}));
    EXPECT_EQ(dropDownEntries(), (QStringList{QStringLiteral("red"), QStringLiteral("lime"), QStringLiteral("dark lime")}));
    EXPECT_EQ(job.document.getObject(QStringLiteral("CustomDocumentProperties"))
                  .call(QStringLiteral("Item"), {QStringLiteral("Client")})
                  .toObject()
                  .get(QStringLiteral("Value"))
                  .toString(),
              QStringLiteral("old green"))
        << "no line selects custom properties";
}

// --- the corpus ----------------------------------------------------------------------

// Every corpus document (a copy) through the string places and the field
// places: renamed bookmarks keep their number and spans, locked fields are
// locked again, nothing escapes the places, and the saved document opens
// again with as many bookmarks, fields and locked fields.
TEST_F(StringPlaces, TheCorpusKeepsItsBookmarksAndLockedFields)
{
    // Documents in the corpus folder, in name order; with none the test is skipped.
    const QDir corpus(CorpusFolder(QStringLiteral("docx")));
    const QStringList names = corpus.entryList({QStringLiteral("*.docx"), QStringLiteral("*.docm")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        GTEST_SKIP() << "no corpus at " << corpus.absolutePath().toStdString();
    // Count of a named collection of the open document.
    auto count = [this](const char* collection) {
        return job.document.getObject(QString::fromLatin1(collection)).get(QStringLiteral("Count")).toInt();
    };
    // Number of fields whose Locked is true, walking from Count down to 1.
    auto lockedFields = [this] {
        const OleObject fields = job.document.getObject(QStringLiteral("Fields"));
        int locked = 0;
        for (int i = fields.get(QStringLiteral("Count")).toInt(); i >= 1; --i)
            locked += fields.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject().get(QStringLiteral("Locked")).toBool() ? 1 : 0;
        return locked;
    };
    // The text of each bookmark, after its first "=", sorted; renames that keep spans compare
    // equal whatever the new names.
    auto spans = [this] {
        QStringList texts;
        for (const QString& entry : bookmarks())
            texts << entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
        texts.sort();
        return texts;
    };
    // "e" to "e9" on bookmark names, then the other string places are added to the same line's
    // mask.
    TSearchLine& renaming = line(QStringLiteral("e"), QStringLiteral("e9"), liBookmarkNames);
    renaming.SetRanges(renaming.Ranges() | (1 << liFormDropDownChoices) | (1 << liBuiltInProperties) | (1 << liCustomProperties)
                       | (1 << liDocumentTemplate) | (1 << liCodeModules));
    int checked = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        file = path(name);
        // Work on a copy so the corpus stays as it is, made writable so that it can be saved over.
        ASSERT_TRUE(QFile::copy(corpus.filePath(name), file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        // A document that fails to open, or whose content cannot be read, is skipped.
        try {
            reopen();
            job.document.getObject(QStringLiteral("Content"));
        } catch (const Exception&) {
            continue; // damaged or unsupported on purpose
        }
        // Counts, spans and locked fields are taken before any place is searched, to compare
        // against afterwards.
        const int bookmarkCount = count("Bookmarks");
        const QStringList bookmarkSpans = spans();
        const int fields = count("Fields");
        const int locked = lockedFields();

        // Searching inside field codes unlocks every field (none locked), and leaving them locks
        // the same number again.
        job.places.startDocument(false);
        job.places.SetInsideFieldCodes(true);
        EXPECT_EQ(lockedFields(), 0);
        job.places.SetInsideFieldCodes(false);
        EXPECT_EQ(lockedFields(), locked);
        // Renaming bookmarks must keep their number and the text each spans.
        job.places.searchBookmarks(job.document, renaming);
        EXPECT_EQ(count("Bookmarks"), bookmarkCount);
        EXPECT_EQ(spans(), bookmarkSpans);
        job.places.searchDropDowns(job.document, renaming);
        job.places.replaceInDocumentProperties(job.document, true, renaming);
        job.places.replaceInDocumentProperties(job.document, false, renaming);
        job.places.handleTemplate(job.document, renaming);
        job.places.replaceInCodeModules(job.document, renaming);
        // Fields are updated before saving; a save that throws means Word opened the document
        // read-only, so it is closed unsaved and skipped.
        job.places.updateAllFields();
        try {
            job.saveAndClose();
        } catch (const Exception&) {
            job.closeWithoutSaving(); // a document Word opened read-only
            continue;
        }
        // The saved document is opened again and must have as many bookmarks, fields and locked
        // fields as before.
        reopen();
        EXPECT_EQ(count("Bookmarks"), bookmarkCount);
        EXPECT_EQ(count("Fields"), fields);
        EXPECT_EQ(lockedFields(), locked);
        job.closeWithoutSaving();
        ++checked;
    }
    // More than 50 documents must reach the end, so a corpus that is mostly skipped fails.
    EXPECT_GT(checked, 50);
    // Documents that name no template have nothing in the template place,
    // also those without a settings part: no row for it. The only rows are
    // for bookmarks whose names other writers made ("-" in them), whose new
    // names Word refuses: they stay as they were.
    for (const QString& row : std::as_const(job.errorFiles))
        EXPECT_TRUE(row.contains(QStringLiteral(" - The bookmark ")) && row.contains(QLatin1Char('-'), Qt::CaseSensitive) &&
                    row.endsWith(QStringLiteral("Bad bookmark name.")))
            << row.toStdString();
}

} // namespace
} // namespace scribane::testing
