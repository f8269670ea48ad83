// Rows of the nothing-lost table for shapes and link sources: text edited
// through a group's items reaches both copies of each box, a linked
// picture's new source changes its relationship and field code only, and
// edited alternate content that is not a text box keeps its Fallback in step.

#include "nothing_lost_cases.h"
#include "shape_fixtures.h"

namespace scribane::word::test {

namespace {

// Fetches a 1-based item of a collection; the index is passed as a 32-bit integer and the result
// is taken as an object.
ole::OleObject itemOf(const ole::OleObject& collection, int index)
{
    return collection.call(QStringLiteral("Item"), {std::int32_t(index)}).toObject();
}

// Runs Find.Execute on the given range with find text, replacement and the same Replace value as
// the other rows, all passed as named arguments.
void replaceIn(const ole::OleObject& range, const QString& findText, const QString& replaceWith)
{
    range.getObject(QStringLiteral("Find"))
        .call(QStringLiteral("Execute"), {},
              {{QStringLiteral("FindText"), findText}, {QStringLiteral("ReplaceWith"), replaceWith}, {QStringLiteral("Replace"), std::int32_t(2)}});
}

// Builds one paragraph: the run "lead " followed by mc:AlternateContent. Its Choice requires w14
// and its Fallback holds its own runs. Callers pass the same runs to both for an in-step pair, or
// different runs for a pair that differs on purpose.
std::string alternateText(const std::string& choiceRuns, const std::string& fallbackRuns)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">lead </w:t></w:r><mc:AlternateContent><mc:Choice Requires=\"w14\">" + choiceRuns +
           "</mc:Choice><mc:Fallback>" + fallbackRuns + "</mc:Fallback></mc:AlternateContent></w:p>";
}

} // namespace

std::vector<NothingLostCase> shapesCases()
{
    std::vector<NothingLostCase> rows;
    {
        NothingLostCase row;
        row.name = "group_item_text_edits_reach_both_copies";
        row.document = DocxBuilder(para({"body text"}) + "<w:p>" +
                                   shapeRun(groupOfTwoBoxes(para({"first al", "pha"}), para({"first al", "pha"}))) + "</w:p>");
        row.act = [](const ole::OleObject& document) {
            // The GroupItems of the first shape are visited as items 1 and 2. Each box's text is
            // split into "first al" and "pha", so every replacement has to join two runs.
            const ole::OleObject items = itemOf(document.getObject(QStringLiteral("Shapes")), 1).getObject(QStringLiteral("GroupItems"));
            for (int k = 1; k <= 2; ++k)
                replaceIn(itemOf(items, k).getObject(QStringLiteral("TextFrame")).getObject(QStringLiteral("TextRange")),
                          QStringLiteral("alpha"), QStringLiteral("omega"));
        };
        // The body's second paragraph reads only \r where the group sits, and story 5 reads the
        // edited box text. No "al</w:t>" may remain in either copy. v:group and wpg:grpSpPr show
        // that both group forms survived.
        row.expectedStories = {{1, QStringLiteral("body text\r\r")}, {5, QStringLiteral("first omega\r")}};
        row.expectedExport = QStringLiteral("body text");
        row.contains = {{"word/document.xml", "<v:group id=\"Group 1\""}, {"word/document.xml", "<wpg:grpSpPr/>"}};
        row.absent = {{"word/document.xml", "alpha"}, {"word/document.xml", "al</w:t>"}};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        row.name = "header_linked_picture_source_changes_with_its_field_code";
        // The picture has a stored image (rIdStored) and a link (rIdLinked). The header holds it
        // as the result of an INCLUDEPICTURE field whose code writes each backslash twice.
        const std::string picture = shapeRun(drawing(test::picture("r:embed=\"rIdStored\" r:link=\"rIdLinked\""), kPictureUri, false, "Linked"));
        row.document =
            DocxBuilder(para({"body"}) + "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/></w:sectPr>")
                .header("rIdH1", "header1.xml",
                        "<w:p><w:r><w:t>head</w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">"
                        " INCLUDEPICTURE \"C:\\\\pics\\\\old.png\" \\* MERGEFORMAT </w:instrText></w:r><w:r><w:fldChar "
                        "w:fldCharType=\"separate\"/></w:r>" + picture + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>")
                .extra("word/media/image1.png", "png")
                .extra("word/_rels/header1.xml.rels",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                       "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rIdStored\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/>"
                       "<Relationship Id=\"rIdLinked\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                       "Target=\"file:///C:\\pics\\old.png\" TargetMode=\"External\"/></Relationships>");
        row.act = [](const ole::OleObject& document) {
            // Reaches the picture through the first section's first header, its first inline shape
            // and that shape's LinkFormat. Only SourceFullName is put.
            const ole::OleObject header = itemOf(itemOf(document.getObject(QStringLiteral("Sections")), 1).getObject(QStringLiteral("Headers")), 1);
            const ole::OleObject link = itemOf(header.getObject(QStringLiteral("InlineShapes")), 1).getObject(QStringLiteral("LinkFormat"));
            link.put(QStringLiteral("SourceFullName"), QStringLiteral("D:\\new pics\\new.png"));
        };
        row.expectedStories = {{1, QStringLiteral("body\r")}, {7, QStringLiteral("head\x01\r")}};
        row.contains = {{"word/_rels/header1.xml.rels", "Target=\"file:///D:\\new%20pics\\new.png\" TargetMode=\"External\""},
                        {"word/_rels/header1.xml.rels", "Target=\"media/image1.png\""},
                        {"word/header1.xml", "INCLUDEPICTURE \"D:\\\\new pics\\\\new.png\" \\* MERGEFORMAT"},
                        {"word/header1.xml", "r:embed=\"rIdStored\" r:link=\"rIdLinked\""}};
        row.absent = {{"word/header1.xml", "old.png"}, {"word/_rels/header1.xml.rels", "old.png"}};
        rows.push_back(std::move(row));
    }
    for (const bool acrossRuns : {false, true}) {
        // The edit goes to the Choice in place (one text element) or by
        // rebuilding the runs (a hit across two); either way the Fallback
        // reads the same afterwards.
        NothingLostCase row;
        row.name = acrossRuns ? "alternate_text_rebuilt_across_runs_keeps_its_fallback_in_step"
                              : "alternate_text_edited_in_place_keeps_its_fallback_in_step";
        // acrossRuns chooses between one bold run holding "alt alpha" and a bold "alt al" followed
        // by a plain "pha". The same runs go into both the Choice and the Fallback.
        const std::string choice = acrossRuns ? "<w:r><w:rPr><w:b/></w:rPr><w:t>alt al</w:t></w:r><w:r><w:t>pha</w:t></w:r>"
                                              : "<w:r><w:rPr><w:b/></w:rPr><w:t>alt alpha</w:t></w:r>";
        row.document = DocxBuilder(alternateText(choice, choice) + para({"tail"}));
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("omega"));
        };
        row.expectedStories = {{1, QStringLiteral("lead alt omega\rtail\r")}};
        row.expectedExport = QStringLiteral("lead alt omega");
        // Across runs, both rebuilt runs carry the first run's bold: "alt " gains xml:space
        // preserve for its trailing space and "omega" gets its own run. In place, the single w:t
        // is edited and keeps its form. Either result must appear in both branches.
        const std::string edited = acrossRuns ? "<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">alt </w:t></w:r>"
                                                "<w:r><w:rPr><w:b/></w:rPr><w:t>omega</w:t></w:r>"
                                              : "<w:r><w:rPr><w:b/></w:rPr><w:t>alt omega</w:t></w:r>";
        row.contains = {{"word/document.xml", "<mc:Choice Requires=\"w14\">" + edited + "</mc:Choice>"},
                        {"word/document.xml", "<mc:Fallback>" + edited + "</mc:Fallback>"}};
        row.absent = {{"word/document.xml", "alpha"}};
        rows.push_back(std::move(row));
    }
    {
        // A pair whose branches differ on purpose (a check box character in
        // the Choice, the same symbol from a symbol font in the Fallback)
        // keeps its Fallback when only other text of the story is edited.
        NothingLostCase row;
        row.name = "untouched_alternate_content_keeps_its_own_fallback";
        const std::string fallback = "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F0FE\"/></w:r>";
        // The Choice holds U+2611 as text, while the Fallback draws it as a w:sym from a symbol
        // font. Story 1 reads the Choice's character.
        row.document = DocxBuilder(alternateText("<w:r><w:t>\xE2\x98\x91</w:t></w:r>", fallback) + para({"alpha"}));
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("omega"));
        };
        row.expectedStories = {{1, QStringLiteral("lead \u2611\romega\r")}};
        row.expectedExport = QStringLiteral("omega");
        // The Fallback must come through exactly as written, even though another paragraph of the
        // same story was edited.
        row.contains = {{"word/document.xml", "<mc:Fallback>" + fallback + "</mc:Fallback>"}};
        rows.push_back(std::move(row));
    }
    {
        // The same pair in a table cell, between edited paragraphs: found
        // where the load saw it, not lost among the branches passed over.
        NothingLostCase row;
        row.name = "untouched_alternate_content_in_a_cell_keeps_its_own_fallback";
        const std::string fallback = "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F0FE\"/></w:r>";
        // alpha paragraphs sit on both sides of a one-row table whose second cell holds the pair.
        // The edits before and after it pass over the AlternateContent branches.
        row.document = DocxBuilder(para({"alpha"}) + "<w:tbl><w:tr><w:tc>" + para({"x"}) + "</w:tc><w:tc>" +
                                   alternateText("<w:r><w:t>\xE2\x98\x91</w:t></w:r>", fallback) + "</w:tc></w:tr></w:tbl>" +
                                   para({"alpha"}));
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("omega"));
        };
        // Story trace: omega\r, then the cell x\r\a, then the cell "lead ☑\r\a", then the row end
        // \r\a, then omega\r.
        row.expectedStories = {{1, QStringLiteral("omega\rx\r\alead \u2611\r\a\r\aomega\r")}};
        row.contains = {{"word/document.xml", "<mc:Fallback>" + fallback + "</mc:Fallback>"}};
        row.absent = {{"word/document.xml", "alpha"}};
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace scribane::word::test
