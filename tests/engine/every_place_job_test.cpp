// One job, one line, a document holding its search text in every place a
// line can look in: each place is changed and counted, and no copy of the
// old text is left anywhere in the saved package.

#include "tests/engine/job_fixture.h"

#include "docx_fixture.h"
#include "shape_fixtures.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"

namespace scribane::testing {
namespace {

using namespace word::test;

// Wraps the text in a single run; xml:space="preserve" keeps leading and trailing spaces, so text
// such as " tok in a note" keeps its space.
std::string textParagraph(const std::string& text)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

// Builds a legacy form field as five runs: a begin fldChar carrying the ffData, the field code
// padded by one space on each side, the separator, the shown result and the end mark; the
// drop-down's entries live in the ffData, not in the result.
std::string formField(const std::string& code, const std::string& data, const std::string& result)
{
    return "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData>" + data + "</w:ffData></w:fldChar></w:r>"
           "<w:r><w:instrText xml:space=\"preserve\"> " + code + " </w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" + result + "</w:t></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

// "tok" in the body, a footnote, a text box (both copies), a hyperlink's
// address, a linked picture's source, a bookmark's name, a drop-down entry,
// the header and the footer, the title, a custom property and the
// attached template.
QByteArray documentWithTokenEverywhere()
{
    // Each paragraph holds one place. The INCLUDEPICTURE code stores the path with doubled
    // backslashes, as field codes escape them, and wraps a drawing whose picture is linked through
    // rIdPicture. The last paragraph's section properties point the default header and footer at
    // rIdH and rIdF, which the builder registers below.
    const std::string body =
        "<w:p><w:r><w:t xml:space=\"preserve\">tok in the body</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>"
        "<w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:hyperlink r:id=\"rIdLink1\"><w:r><w:t>the site</w:t></w:r></w:hyperlink></w:p>"
        "<w:p>" + shapeRun(textBoxPair(textParagraph("tok in a box"), textParagraph("tok in a box"))) + "</w:p>"
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> INCLUDEPICTURE "
        "\"C:\\\\tok\\\\pic.png\" \\d </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
        shapeRun(drawing(picture("r:link=\"rIdPicture\""), kPictureUri, false, "Linked")) +
        "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
        "<w:p><w:bookmarkStart w:id=\"0\" w:name=\"tok_mark\"/><w:r><w:t>marked</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p>"
        "<w:p>" + formField("FORMDROPDOWN", "<w:name w:val=\"Choice\"/><w:enabled/><w:ddList><w:listEntry w:val=\"first\"/>"
                                            "<w:listEntry w:val=\"tok choice\"/></w:ddList>", "first") + "</w:p>"
        "<w:p><w:pPr><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH\"/>"
        "<w:footerReference w:type=\"default\" r:id=\"rIdF\"/></w:sectPr></w:pPr></w:p>";
    // The attached template is reachable only through settings.xml's own relationship part, so
    // both the reference and that part are added. The title needs core.xml added as a
    // package-level part with its relationship and content type.
    const DocxBuilder builder =
        DocxBuilder(body)
            .footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> tok in a note</w:t></w:r></w:p></w:footnote>")
            .header("rIdH", "header1.xml", textParagraph("tok in the header"))
            .footer("rIdF", "footer1.xml", textParagraph("tok in the footer"))
            .settingsXml("<w:attachedTemplate r:id=\"rIdTemplate\"/>")
            .extra("word/_rels/settings.xml.rels",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rIdTemplate\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/attachedTemplate\" "
                   "Target=\"file:///C:\\Templates\\tok.dotx\" TargetMode=\"External\"/></Relationships>")
            .packagePart("rIdCore", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                         "docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                         "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
                         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>tok title</dc:title></cp:coreProperties>")
            .customProperties("<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\">"
                              "<vt:lpwstr>tok client</vt:lpwstr></property>");
    // Adds the two relationships of document.xml whose targets hold the hyperlink address and the
    // linked picture's file path.
    return withRelationships(builder, {{"word/document.xml", "rIdLink1", "hyperlink", "http://tok.example/a.htm"},
                                       {"word/document.xml", "rIdPicture", "image", "file:///C:\\tok\\pic.png"}});
}

class EveryPlaceJob : public JobTest {};

TEST_F(EveryPlaceJob, EachPlaceIsChangedAndCountedOnce)
{
    const QString file = path(QStringLiteral("everywhere.docx"));
    writeFile(file, documentWithTokenEverywhere());
    auto settings = newSettings({file});
    settings->SetBackup(false);
    // (1 << (n + 1)) - 1 sets bits 0 through n. For n = 3 that is 15, binary 1111, so every range
    // up to and including liLinks is searched. The liCodeModules bit is then cleared.
    constexpr int everyPlace = ((1 << (liLinks + 1)) - 1) & ~(1 << liCodeModules);
    // The ranges are set on the line that addLine returns, so they apply to this line alone.
    addLine(*settings, QStringLiteral("tok"), QStringLiteral("new"), 0, true).SetRanges(everyPlace);
    ASSERT_TRUE(runJob(std::move(settings)));

    // Where each place's new text is saved, and how often.
    const struct {
        const char* place;
        const char* part;
        const char* text;
        int copies;
    } places[] = {
        {"body", "word/document.xml", "new in the body", 1},
        {"text box, both copies", "word/document.xml", "new in a box", 2},
        {"linked picture's field code", "word/document.xml", "C:\\\\new\\\\pic.png", 1},
        {"bookmark", "word/document.xml", "w:name=\"new_mark\"", 1},
        {"drop-down entry", "word/document.xml", "w:val=\"new choice\"", 1},
        {"footnote", "word/footnotes.xml", "new in a note", 1},
        {"header", "word/header1.xml", "new in the header", 1},
        {"footer", "word/footer1.xml", "new in the footer", 1},
        {"hyperlink address", "word/_rels/document.xml.rels", "http://new.example/a.htm", 1},
        {"linked picture's source", "word/_rels/document.xml.rels", "new\\pic.png", 1},
        {"attached template", "word/_rels/settings.xml.rels", "new.dotx", 1},
        {"title", "docProps/core.xml", "new title", 1},
        {"custom property", "docProps/custom.xml", "new client", 1},
    };
    // Counts occurrences inside the saved part's bytes. The text box expects 2 because textBoxPair
    // writes the same paragraph into both copies, and both must change.
    for (const auto& place : places)
        EXPECT_EQ(entryBytes(file, place.part).count(place.text), place.copies) << place.place;
    // Checks every stored entry of the package, not just the parts listed above, so a copy of
    // "tok" left in any part fails here.
    for (const StoredEntry& entry : storedEntries(file))
        EXPECT_FALSE(entryBytes(file, entry.name).contains("tok")) << entry.name << " still holds the old text";

    // Counted once per range or string: the main text, the footnote, the
    // text box, the header, the footer, the hyperlink, the link source, the
    // bookmark, the drop-down entry, the template, the title and the custom
    // property.
    const auto changed = window.rows(TResultList::changed);
    // The term and its count are read from the second of exactly two changed rows.
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1].term, QStringLiteral("tok"));
    // The table above has thirteen rows, but the count is 12, because the linked picture's field
    // code is checked in the table apart from its source yet is not counted on its own.
    EXPECT_EQ(changed[1].count, 12);
    // Errors are asserted empty only after the counts, so a failed place still reports which text
    // was left.
    EXPECT_TRUE(window.rows(TResultList::errors).empty()) << window.rows(TResultList::errors).front().text.toStdString();
}

} // namespace
} // namespace scribane::testing
