// Rows of the nothing-lost table: the stories of a document and what joins
// them (a text box's two copies, floating shapes, revision ids across parts).

#include "nothing_lost_cases.h"

namespace scribane::word::test {

namespace {

// A settings fragment that turns on revision tracking; rows that pass it to settingsXml record
// their replacements as revisions.
const char* const kTrackRevisions = "<w:trackRevisions/><w:defaultTabStop w:val=\"720\"/>";

// A 1x1 grey PNG.
const std::string kPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00\x01\x08\x00\x00"
                       "\x00\x00\x3a\x7e\x9b\x55\x00\x00\x00\x0a\x49\x44\x41\x54\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01\x48\xaf"
                       "\xa4\x71\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                       67);

// Adds media/image1.png under relationship id rIdImg, the id every blip from inlinePicture embeds.
// It returns the builder, though the rows call it only for its effect.
DocxBuilder& withPicturePart(DocxBuilder& builder)
{
    return builder.related("rIdImg", "image", "media/image1.png", "image/png", kPng);
}

// A run holding an inline picture.
std::string inlinePicture(int id)
{
    // The id fills both wp:docPr and pic:cNvPr and numbers the picture's name. The 95250-EMU size
    // is the same in wp:extent and a:ext.
    const std::string n = std::to_string(id);
    return "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"95250\" cy=\"95250\"/>"
           "<wp:docPr id=\"" + n + "\" name=\"Picture " + n + "\"/><a:graphic>"
           "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:nvPicPr>"
           "<pic:cNvPr id=\"" + n + "\" name=\"image1.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
           "<pic:blipFill><a:blip r:embed=\"rIdImg\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"95250\" cy=\"95250\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

// An anchored (floating) DrawingML text box holding `content`.
std::string anchoredBox(const std::string& content)
{
    // The 1828800 x 457200 EMU extent is 144 x 36 pt at 12700 EMU per point. This matches the
    // width and height in the VML style of floatingBoxPair, and the docPr name matches the VML
    // shape id.
    return "<w:drawing><wp:anchor distT=\"0\" distB=\"0\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" relativeHeight=\"1\" "
           "behindDoc=\"0\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"column\"><wp:posOffset>0</wp:posOffset></wp:positionH>"
           "<wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>0</wp:posOffset></wp:positionV>"
           "<wp:extent cx=\"1828800\" cy=\"457200\"/><wp:wrapSquare wrapText=\"bothSides\"/><wp:docPr id=\"1\" name=\"Text Box 1\"/>"
           "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp>"
           "<wps:cNvSpPr txBox=\"1\"/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"457200\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></wps:spPr><wps:txbx><w:txbxContent>" + content +
           "</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

// A floating text box as Word writes it: the DrawingML copy and its VML
// fallback, each holding its own content.
std::string floatingBoxPair(const std::string& choice, const std::string& fallback)
{
    // The Choice requires wps and holds the anchored DrawingML box. The Fallback is a VML text box
    // with its own w:txbxContent, so the two copies can start with different content.
    return "<mc:AlternateContent><mc:Choice Requires=\"wps\">" + anchoredBox(choice) +
           "</mc:Choice><mc:Fallback><w:pict><v:shape id=\"Text Box 1\" type=\"#_x0000_t202\" "
           "style=\"position:absolute;margin-left:0;margin-top:0;width:144pt;height:36pt;z-index:1\">"
           "<v:textbox><w:txbxContent>" + fallback + "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent>";
}

std::string boxParagraph(const std::string& paraId, const std::string& textId)
{
    // Each box paragraph carries a w14 paraId and textId. Bookmark 3, named inbox, surrounds "box
    // " and "alpha", which sit in separate runs.
    return "<w:p w14:paraId=\"" + paraId + "\" w14:textId=\"" + textId + "\"><w:bookmarkStart w:id=\"3\" w:name=\"inbox\"/>"
           "<w:r><w:t xml:space=\"preserve\">box </w:t></w:r><w:r><w:t>alpha</w:t></w:r><w:bookmarkEnd w:id=\"3\"/></w:p>";
}

std::string revision(const char* kind, int id, const char* text)
{
    // kind names the element, ins or del. A deletion's text goes in w:delText and any other kind's
    // in w:t, with fixed author and date attributes.
    const bool deleted = std::string(kind) == "del";
    return std::string("<w:") + kind + " w:id=\"" + std::to_string(id) + "\" w:author=\"Ann\" w:date=\"2020-01-01T00:00:00Z\"><w:r><w:" +
           (deleted ? "delText" : "t") + " xml:space=\"preserve\">" + text + "</w:" + (deleted ? "delText" : "t") + "></w:r></w:" + kind + ">";
}

void replaceInBody(const ole::OleObject& document, const QString& findText, const QString& replaceWith)
{
    // Unlike replaceInEveryStory, this searches only story 1, taken as StoryRanges item 1, so text
    // boxes and headers are not searched.
    const ole::OleObject body =
        document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    body.getObject(QStringLiteral("Find"))
        .call(QStringLiteral("Execute"), {},
              {{QStringLiteral("FindText"), findText}, {QStringLiteral("ReplaceWith"), replaceWith}, {QStringLiteral("Replace"), std::int32_t(2)}});
}

} // namespace

std::vector<NothingLostCase> storyCases()
{
    std::vector<NothingLostCase> rows;
    {
        // The VML copy takes the edited text; the paragraph ids of the
        // DrawingML copy are not duplicated into it, and it keeps its own
        // bookmark, as the file had it.
        NothingLostCase row;
        row.name = "edited_text_box_fallback_follows_the_box";
        row.document = DocxBuilder(para({"body alpha"}) + "<w:p><w:r>" +
                                   floatingBoxPair(boxParagraph("1A2B3C4D", "77777777"), boxParagraph("5E6F7A8B", "66666666")) +
                                   "</w:r></w:p>");
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("omega"));
        };
        // The body's second paragraph reads only \r because a floating box adds no character.
        // Story 5 shows the edited box text.
        row.expectedStories = {{1, QStringLiteral("body omega\r\r")}, {5, QStringLiteral("box omega\r")}};
        row.expectedExport = QStringLiteral("body omega");
        // The Choice's ids stay after the save, while the fallback's own ids 5E6F7A8B and 66666666
        // must be gone.
        row.contains = {{"word/document.xml", "1A2B3C4D"}, {"word/document.xml", "77777777"}};
        row.absent = {{"word/document.xml", "alpha"}, {"word/document.xml", "5E6F7A8B"}, {"word/document.xml", "66666666"}};
        rows.push_back(std::move(row));
    }
    {
        // Tracked, the copy's revisions get ids of their own (the DrawingML
        // copy has 0 and 1).
        NothingLostCase row;
        row.name = "tracked_text_box_fallback_gets_revision_ids_of_its_own";
        row.document = DocxBuilder(para({"body"}) + "<w:p><w:r>" +
                                   floatingBoxPair(para({"box ", "alpha"}), para({"box ", "alpha"})) + "</w:r></w:p>")
                           .settingsXml(kTrackRevisions);
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("omega"));
        };
        row.expectedStories = {{1, QStringLiteral("body\r\r")}, {5, QStringLiteral("box omega\r")}};
        row.expectedExport = QStringLiteral("body");
        // A tracked replacement of alpha becomes a deletion and an insertion in each copy. The
        // DrawingML copy uses ids 0 and 1, and the VML copy must use 2 and 3 rather than repeat
        // them.
        row.contains = {{"word/document.xml", "w:id=\"0\""}, {"word/document.xml", "w:id=\"1\""},
                        {"word/document.xml", "w:id=\"2\""}, {"word/document.xml", "w:id=\"3\""}};
        rows.push_back(std::move(row));
    }
    {
        // Revisions in the header are numbered after those of the body, all
        // above the ids in use anywhere (7 in the body, 9 in the header).
        NothingLostCase row;
        row.name = "revision_ids_are_unique_across_parts";
        // The body holds insertion 7 and the header deletion 9, so the highest id in use is 9.
        const std::string body = "<w:p>" + revision("ins", 7, "old ") + "<w:r><w:t>body alpha</w:t></w:r></w:p>";
        row.document = DocxBuilder("")
                           .documentXml("<w:document " + std::string(kWordNs) + "><w:body>" + body +
                                        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/></w:sectPr></w:body></w:document>")
                           .header("rIdH1", "header1.xml", "<w:p>" + revision("del", 9, "gone ") + "<w:r><w:t>head alpha</w:t></w:r></w:p>")
                           .settingsXml(kTrackRevisions);
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("omega"));
        };
        // Story 7 is the header. It reads "head omega" because its deleted "gone " is not story
        // text, while the body's inserted "old " is.
        row.expectedStories = {{1, QStringLiteral("old body omega\r")}, {7, QStringLiteral("head omega\r")}};
        row.expectedExport = QStringLiteral("old body");
        // Trace: new ids start above 9. The body's deletion and insertion take 10 and 11, then the
        // header's take 12 and 13. The absent checks forbid either part from reusing the other's
        // ids.
        row.contains = {{"word/document.xml", "w:id=\"10\""}, {"word/document.xml", "w:id=\"11\""},
                        {"word/header1.xml", "w:id=\"12\""}, {"word/header1.xml", "w:id=\"13\""}};
        row.absent = {{"word/header1.xml", "w:id=\"10\""}, {"word/header1.xml", "w:id=\"11\""},
                      {"word/document.xml", "w:id=\"12\""}, {"word/document.xml", "w:id=\"13\""}};
        rows.push_back(std::move(row));
    }
    {
        // A floating box has no character: "^g" finds nothing in the body,
        // and a hit around the box keeps it, with the picture it holds.
        NothingLostCase row;
        row.name = "floating_box_holding_a_picture_survives_a_hit_around_it";
        const std::string box = "<w:p><w:r><w:t>caption</w:t></w:r>" + inlinePicture(2) + "</w:p>";
        // The same paragraph, "caption" plus inline picture 2, goes into both copies of the box,
        // and withPicturePart supplies the image its blip names.
        row.document = DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">one two</w:t></w:r><w:r>" + floatingBoxPair(box, box) +
                                   "</w:r><w:r><w:t xml:space=\"preserve\"> three</w:t></w:r></w:p>");
        withPicturePart(row.document);
        row.act = [](const ole::OleObject& document) {
            // The order matters. ^g runs first and must find nothing, since the floating box has
            // no character in the body. Then "one two three" matches across the box's run and
            // becomes "done", while the anchor and the picture stay.
            replaceInBody(document, QStringLiteral("^g"), QString());
            replaceInBody(document, QStringLiteral("one two three"), QStringLiteral("done"));
        };
        // Story 5 reads the caption, then \x01 for the inline picture.
        row.expectedStories = {{1, QStringLiteral("done\r")}, {5, QStringLiteral("caption\x01\r")}};
        row.expectedExport = QStringLiteral("done");
        row.contains = {{"word/document.xml", "wp:anchor"}, {"word/document.xml", "r:embed=\"rIdImg\""}};
        rows.push_back(std::move(row));
    }
    {
        // The picture belongs to the box's own story: "^g" in every story
        // removes it there and leaves the box in the body.
        NothingLostCase row;
        row.name = "picture_in_a_floating_box_is_an_object_of_the_box_only";
        // Only the DrawingML anchor is used here, with no VML copy. The box holds "caption alpha"
        // and inline picture 2.
        row.document = DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">one two</w:t></w:r><w:r>" +
                                   anchoredBox("<w:p><w:r><w:t>caption alpha</w:t></w:r>" + inlinePicture(2) + "</w:p>") +
                                   "</w:r><w:r><w:t xml:space=\"preserve\"> three</w:t></w:r></w:p>");
        withPicturePart(row.document);
        // ^g in every story reaches story 5, where the inline picture is a character, so it is
        // removed; the body's floating box gives no hit.
        row.act = [](const ole::OleObject& document) { replaceInEveryStory(document, QStringLiteral("^g"), QString()); };
        row.expectedStories = {{1, QStringLiteral("one two three\r")}, {5, QStringLiteral("caption alpha\r")}};
        row.expectedExport = QStringLiteral("one two three");
        // The document held two w:drawing elements, the anchor and the picture. One is recorded as
        // removed on purpose, and rIdImg must no longer appear in the XML.
        row.removedOnPurpose = {{"drawing", 1}};
        row.contains = {{"word/document.xml", "wp:anchor"}, {"word/document.xml", "caption alpha"}};
        row.absent = {{"word/document.xml", "rIdImg"}};
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace scribane::word::test
