/*
 * Builds WordprocessingML fragments for the shape tests by string concatenation, and opens and
 * reads back documents through Word.Application. The small builders nest into one another:
 * textBoxPair and groupOfTwoBoxes are made from drawing, wpsTextBox, vmlShape and alternate, and
 * shapeRun wraps any of them in a run. withRelationships writes a DocxBuilder package to a
 * temporary file and rebuilds the zip entry by entry, adding relationship elements to existing
 * .rels parts or creating new ones. ShapeDocumentTest creates one application object per test and
 * remembers the last file it opened, so saved() can read that file's parts after a save.
 */
#include "shape_fixtures.h"

#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <map>

namespace scribane::word::test {

// Passed as the uri of drawing(). The chosen URI decides which kind of graphic the a:graphicData
// declares, whatever the data holds.
const char* const kPictureUri = "http://schemas.openxmlformats.org/drawingml/2006/picture";
const char* const kShapeUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
const char* const kGroupUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
const char* const kCanvasUri = "http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas";
const char* const kChartUri = "http://schemas.openxmlformats.org/drawingml/2006/chart";
const char* const kDiagramUri = "http://schemas.openxmlformats.org/drawingml/2006/diagram";

namespace {

// Put on w:object by oleObject(), so the o: prefix of o:OLEObject and of the preview's o:title is
// bound on the enclosing element.
const std::string kOfficeNs = "xmlns:o=\"urn:schemas-microsoft-com:office:office\"";
// Prefix of every relationship Type that withRelationships writes. ExtraRelationship::type
// supplies only the last segment, which is appended to it.
const std::string kRelationshipsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

} // namespace

// The run's properties come before its content, as a run requires. The content is inserted as
// given and is not checked.
std::string shapeRun(const std::string& content)
{
    return "<w:r><w:rPr><w:noProof/></w:rPr>" + content + "</w:r>";
}

// Only an anchored drawing gets behindDoc and relativeHeight; an inline one carries just the
// extent, docPr and graphic. The same placement name opens and closes the element, so the result
// is always balanced.
std::string drawing(const std::string& data, const char* uri, bool anchored, const std::string& name)
{
    const std::string placement = anchored ? "wp:anchor" : "wp:inline";
    return "<w:drawing><" + placement + (anchored ? " behindDoc=\"0\" relativeHeight=\"251659264\"" : "") +
           "><wp:extent cx=\"914400\" cy=\"457200\"/><wp:docPr id=\"7\" name=\"" + name + "\"/><a:graphic><a:graphicData uri=\"" +
           uri + "\">" + data + "</a:graphicData></a:graphic></" + placement + "></w:drawing>";
}

// txBox="1" on cNvSpPr marks the shape as a text box. The paragraphs sit in
// wps:txbx/w:txbxContent, ahead of bodyPr.
std::string wpsTextBox(const std::string& paragraphs, const std::string& name)
{
    return "<wps:wsp><wps:cNvPr id=\"8\" name=\"" + name + "\"/><wps:cNvSpPr txBox=\"1\"/><wps:spPr/><wps:txbx><w:txbxContent>" +
           paragraphs + "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>";
}

// relationshipAttributes is spliced raw into a:blip, so a caller may pass r:embed, r:link or both.
// The pic prefix is declared on pic:pic itself.
std::string picture(const std::string& relationshipAttributes)
{
    return "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr><pic:cNvPr id=\"9\" "
           "name=\"Picture 9\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip " +
           relationshipAttributes + "/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr/></pic:pic>";
}

// Only an inner that contains a v:textbox start tag gets the type attribute. floating adds
// absolute position and zero margins ahead of the fixed width and height.
std::string vmlShape(const std::string& inner, bool floating, const std::string& id)
{
    const bool textBox = inner.find("<v:textbox>") != std::string::npos;
    return "<v:shape id=\"" + id + "\"" + (textBox ? " type=\"#_x0000_t202\"" : "") + " style=\"" + (floating ? "position:absolute;margin-left:0;margin-top:0;" : "") +
           "width:144pt;height:36pt\">" + inner + "</v:shape>";
}

// Requires names the prefix a reader must know to take the Choice; a reader that does not know it
// takes the Fallback instead.
std::string alternate(const std::string& choice, const std::string& fallback, const char* requires_)
{
    return std::string("<mc:AlternateContent><mc:Choice Requires=\"") + requires_ + "\">" + choice + "</mc:Choice><mc:Fallback>" +
           fallback + "</mc:Fallback></mc:AlternateContent>";
}

// The Choice is an anchored DrawingML box named name; the Fallback is a floating VML box with
// vmlShape's default id. The two copies may be given different paragraphs, so a test can tell
// which copy was read.
std::string textBoxPair(const std::string& choiceParagraphs, const std::string& fallbackParagraphs, const std::string& name)
{
    return alternate(drawing(wpsTextBox(choiceParagraphs, name), kShapeUri, true, name),
                     "<w:pict>" + vmlShape("<v:textbox><w:txbxContent>" + fallbackParagraphs + "</w:txbxContent></v:textbox>") +
                         "</w:pict>");
}

// The DrawingML group holds boxes named Text Box 2 and Text Box 3. The VML group uses the same
// names as its shape ids, so each item has the same name in both copies.
std::string groupOfTwoBoxes(const std::string& first, const std::string& second)
{
    const std::string group = "<wpg:wgp xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\">"
                              "<wpg:cNvGrpSpPr/><wpg:grpSpPr/>" +
                              wpsTextBox(first, "Text Box 2") + wpsTextBox(second, "Text Box 3") + "</wpg:wgp>";
    auto vmlBox = [](const std::string& paragraphs, const char* id) {
        return std::string("<v:shape id=\"") + id + "\" type=\"#_x0000_t202\" style=\"position:absolute;width:100;height:50\"><v:textbox><w:txbxContent>" +
               paragraphs + "</w:txbxContent></v:textbox></v:shape>";
    };
    const std::string fallback = "<w:pict><v:group id=\"Group 1\" style=\"position:absolute;margin-left:0;margin-top:0;"
                                 "width:144pt;height:72pt\" coordsize=\"200,100\">" +
                                 vmlBox(first, "Text Box 2") + vmlBox(second, "Text Box 3") + "</v:group></w:pict>";
    // Word declares wpg on the root; here the pair declares it, above its Choice.
    std::string pair = alternate(drawing(group, kGroupUri, true, "Group 1"), fallback, "wpg");
    // The offset is the length of "<mc:AlternateContent", so the attribute lands right after the
    // tag name and before the existing space and mc:Choice. This relies on alternate() beginning
    // its text with that tag.
    pair.insert(std::string("<mc:AlternateContent").size(),
                " xmlns:wpg=\"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup\"");
    return pair;
}

// The preview image always points at rIdPreview and is floating only when asked. type fills the
// Type attribute of o:OLEObject, and relationshipId fills its r:id.
std::string oleObject(const char* type, const std::string& relationshipId, bool floating)
{
    return "<w:object " + kOfficeNs + " w:dxaOrig=\"1440\" w:dyaOrig=\"720\">" + vmlShape("<v:imagedata r:id=\"rIdPreview\" o:title=\"\"/>", floating) +
           "<o:OLEObject Type=\"" + type + "\" ProgID=\"Excel.Sheet.12\" ShapeID=\"_x0000_s1025\" DrawAspect=\"Content\" " +
           "r:id=\"" + relationshipId + "\" UpdateMode=\"Always\"/></w:object>";
}

// Concatenates the text of every w:instrText in document order, with nothing between the pieces.
// For example, instructions " REF x " and "PAGE" give " REF x PAGE".
std::string instructionText(const std::string& xml)
{
    std::string code;
    for (size_t at = xml.find("<w:instrText"); at != std::string::npos; at = xml.find("<w:instrText", at + 1)) {
        // open is the first character after the start tag's '>', so attributes such as xml:space
        // are not copied into the result.
        const size_t open = xml.find('>', at) + 1;
        code += xml.substr(open, xml.find("</w:instrText>", open) - open);
    }
    return code;
}

// The package is written to disk only so its entries can be read back. The temporary folder goes
// away when the function returns, after buildZip has produced the bytes.
QByteArray withRelationships(const DocxBuilder& builder, const std::vector<ExtraRelationship>& relationships)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("base.docx"));
    builder.write(file);
    std::map<std::string, std::string> added; // .rels name -> relationship elements
    for (const ExtraRelationship& r : relationships) {
        const size_t slash = r.part.rfind('/');
        // The .rels name follows the package rule: "word/header1.xml" gives
        // "word/_rels/header1.xml.rels". A part with no slash makes rfind return npos, and npos +
        // 1 is 0, so "a.xml" gives "_rels/a.xml.rels".
        const std::string rels = r.part.substr(0, slash + 1) + "_rels/" + r.part.substr(slash + 1) + ".rels";
        // Several relationships for one part are joined into one string, in the order given. Only
        // the external ones get TargetMode.
        added[rels] += "<Relationship Id=\"" + r.id + "\" Type=\"" + kRelationshipsNs + r.type + "\" Target=\"" + r.target + "\"" +
                       (r.external ? " TargetMode=\"External\"" : "") + "/>";
    }
    std::vector<ZipEntry> entries;
    // Each entry is copied unchanged except a .rels part named in added, which gets the new
    // elements just before its last closing tag. Erasing the match leaves in added only the .rels
    // parts the package lacks.
    for (const StoredEntry& stored : storedEntries(file)) {
        std::string data = entryBytes(file, stored.name).toStdString();
        auto found = added.find(stored.name);
        if (found != added.end()) {
            data.insert(data.rfind("</Relationships>"), found->second);
            added.erase(found);
        }
        entries.push_back({stored.name, data});
    }
    // The missing .rels parts are created whole and follow the existing entries, ordered by the
    // map's key order.
    for (const auto& [name, elements] : added)
        entries.push_back({name, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                                     elements + "</Relationships>"});
    return buildZip(entries);
}

void ShapeDocumentTest::SetUp()
{
    // Registered before Word.Application is created; each test gets its own application object,
    // which TearDown quits.
    registerWordStandIn();
    word = ole::createOleObject(QStringLiteral("Word.Application"));
}

void ShapeDocumentTest::TearDown()
{
    word.call(QStringLiteral("Quit"));
}

ole::OleObject ShapeDocumentTest::open(const QByteArray& package, const QString& name)
{
    // Stored in file, which saved() reads later; a second open replaces it, so saved() always
    // reads the last file opened.
    file = dir.filePath(name);
    writeFile(file, package);
    return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
}

ole::OleObject ShapeDocumentTest::item(const ole::OleObject& collection, int index)
{
    // The index is sent as a 32-bit integer. The tests treat 1 as the first item, and 0 or an
    // index past Count as raising.
    return collection.call(QStringLiteral("Item"), {std::int32_t(index)}).toObject();
}

void ShapeDocumentTest::saveAndClose(const ole::OleObject& document)
{
    // Saves first, then closes passing 0 as Close's argument, so the file on disk holds the edits
    // for saved() to read.
    document.call(QStringLiteral("Save"));
    document.call(QStringLiteral("Close"), {std::int32_t(0)});
}

std::string ShapeDocumentTest::saved(const char* partName) const
{
    // Reads the part from the file on disk, not from the open document, so edits appear only after
    // a Save.
    return entryBytes(file, partName).toStdString();
}

} // namespace scribane::word::test
