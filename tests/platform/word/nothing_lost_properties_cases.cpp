// Rows of the nothing-lost table: document properties and the attached
// template (parts beside the stories, written by a put).

#include "nothing_lost_cases.h"

namespace scribane::word::test {

namespace {

// A body with a footnote and a picture, and the replacement the rows make in it.
DocxBuilder bodyWithNoteAndPicture()
{
    // Builds the body every row starts from. It holds the text "one alpha", a reference to
    // footnote 1 and an inline drawing whose docPr has id 1 and name "dot". The footnote part
    // holds that one note, whose text " note" follows its own reference mark.
    return DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">one alpha</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                       "<w:r><w:drawing><wp:inline><wp:extent cx=\"9525\" cy=\"9525\"/><wp:docPr id=\"1\" name=\"dot\"/></wp:inline>"
                       "</w:drawing></w:r></w:p>")
        .footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> note</w:t></w:r></w:p></w:footnote>");
}

// Replaces alpha with beta in every story. Only the body holds alpha, so the footnote story reads
// " note" after the act in each row.
void replaceAlpha(const ole::OleObject& document)
{
    replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("beta"));
}

} // namespace

std::vector<NothingLostCase> propertiesCases()
{
    std::vector<NothingLostCase> rows;
    {
        // The package had no core properties: the put adds the part.
        NothingLostCase row;
        row.name = "built_in_property_put_adds_the_core_part";
        row.document = bodyWithNoteAndPicture();
        row.act = [](const ole::OleObject& document) {
            replaceAlpha(document);
            // Built-in properties are fetched by name through Item. Title is expected in
            // docProps/core.xml as dc:title and Company in docProps/app.xml, so this one act
            // writes two parts.
            const ole::OleObject properties = document.getObject(QStringLiteral("BuiltInDocumentProperties"));
            properties.getObject(QStringLiteral("Item"), {QStringLiteral("Title")}).put(QStringLiteral("Value"), QStringLiteral("Minutes"));
            properties.getObject(QStringLiteral("Item"), {QStringLiteral("Company")}).put(QStringLiteral("Value"), QStringLiteral("Acme"));
        };
        // Story 1 reads "one beta", then \x02 where the note reference sits and \x01 where the
        // drawing sits. Story 2 is the footnote text, which opens with \x02 at its own
        // w:footnoteRef.
        row.expectedStories = {{1, QStringLiteral("one beta\x02\x01\r")}, {2, QStringLiteral("\x02 note\r")}};
        row.expectedExport = QStringLiteral("one beta");
        // The package relationships must gain a core.xml target while still pointing at
        // word/document.xml. The drawing's docPr must come through the save as it was.
        row.contains = {{"docProps/core.xml", "<dc:title>Minutes</dc:title>"},
                        {"docProps/app.xml", "<Company>Acme</Company>"},
                        {"_rels/.rels", "Target=\"word/document.xml\""},
                        {"_rels/.rels", "Target=\"docProps/core.xml\""},
                        {"word/document.xml", "<wp:docPr id=\"1\" name=\"dot\"/>"}};
        rows.push_back(std::move(row));
    }
    {
        // Renaming the template changes its relationship alone.
        NothingLostCase row;
        row.name = "attached_template_put_changes_the_link_alone";
        row.document =
            bodyWithNoteAndPicture()
                .settingsXml("<w:zoom w:percent=\"100\"/><w:attachedTemplate r:id=\"rId1\"/><w:defaultTabStop w:val=\"720\"/>"
                             "<w:compat><w:compatSetting w:name=\"compatibilityMode\" w:uri=\"http://schemas.microsoft.com/office/word\" "
                             "w:val=\"15\"/></w:compat>")
                .extra("word/_rels/settings.xml.rels",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                       "attachedTemplate\" Target=\"file:///C:\\Templates\\Acme%20Letter.dotx\" TargetMode=\"External\"/>"
                       "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                       "mailMergeSource\" Target=\"file:///C:\\Data\\list.xlsx\" TargetMode=\"External\"/></Relationships>");
        row.act = [](const ole::OleObject& document) {
            replaceAlpha(document);
            document.put(QStringLiteral("AttachedTemplate"), QStringLiteral("C:\\Templates\\Initech Letter.dotx"));
        };
        row.expectedStories = {{1, QStringLiteral("one beta\x02\x01\r")}};
        row.expectedExport = QStringLiteral("one beta");
        row.contains = {{"word/_rels/settings.xml.rels", "Target=\"file:///C:\\Templates\\Initech%20Letter.dotx\" TargetMode=\"External\""},
                        {"word/_rels/settings.xml.rels", "Target=\"file:///C:\\Data\\list.xlsx\""},
                        {"word/settings.xml", "<w:attachedTemplate r:id=\"rId1\"/>"},
                        {"word/settings.xml", "w:name=\"compatibilityMode\""}};
        // The old template name must be gone from the settings relationships, so the link was
        // rewritten rather than added beside the old one.
        row.absent = {{"word/_rels/settings.xml.rels", "Acme"}};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        row.name = "custom_property_put_keeps_the_others";
        // Two custom properties: a string Client and a one-element string vector Items. Only
        // Client is put, so the vector must come through the save unchanged in
        // docProps/custom.xml.
        row.document = bodyWithNoteAndPicture().customProperties(
            "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"2\" name=\"Client\"><vt:lpwstr>Acme alpha</vt:lpwstr></property>"
            "<property fmtid=\"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}\" pid=\"3\" name=\"Items\"><vt:vector size=\"1\" baseType=\"lpwstr\">"
            "<vt:lpwstr>kept</vt:lpwstr></vt:vector></property>");
        row.act = [](const ole::OleObject& document) {
            replaceAlpha(document);
            // The property is looked up by its name through Item on CustomDocumentProperties, then
            // its Value is put.
            document.getObject(QStringLiteral("CustomDocumentProperties"))
                .getObject(QStringLiteral("Item"), {QStringLiteral("Client")})
                .put(QStringLiteral("Value"), QStringLiteral("Acme beta"));
        };
        row.expectedStories = {{1, QStringLiteral("one beta\x02\x01\r")}};
        row.expectedExport = QStringLiteral("one beta");
        row.contains = {{"docProps/custom.xml", "name=\"Client\"><vt:lpwstr>Acme beta</vt:lpwstr>"},
                        {"docProps/custom.xml", "<vt:vector size=\"1\" baseType=\"lpwstr\"><vt:lpwstr>kept</vt:lpwstr></vt:vector>"}};
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace scribane::word::test
