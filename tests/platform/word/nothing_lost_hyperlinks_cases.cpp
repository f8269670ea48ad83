// Rows of the nothing-lost table: hyperlinks (their address, tip and shown
// text) and the highlight of a range.

#include "nothing_lost_cases.h"

namespace scribane::word::test {

namespace {

// Returns Hyperlinks.Item(1). Each row that calls it holds a single link, either a hyperlink
// element or a HYPERLINK field.
ole::OleObject firstHyperlink(const ole::OleObject& document)
{
    return document.getObject(QStringLiteral("Hyperlinks")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
}

// This file's own copy of footnote 1. The anonymous namespace keeps it apart from the copy of the
// same name in the fields rows.
const char* const kFootnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
                               "<w:r><w:t xml:space=\"preserve\"> the note</w:t></w:r></w:p></w:footnote>";

} // namespace

std::vector<NothingLostCase> hyperlinkCases()
{
    std::vector<NothingLostCase> rows;
    {
        NothingLostCase row;
        // The link's text spans two runs with a bookmark around the second. Putting TextToDisplay
        // must replace both runs' text, keep the first run's Hyperlink style, and leave the
        // footnote reference after the link in place.
        row.name = "link_text_put_keeps_its_bookmark_and_the_note_beside_it";
        row.document = DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:hyperlink w:anchor=\"_Ref1\" w:history=\"1\">"
                                   "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>old</w:t></w:r>"
                                   "<w:bookmarkStart w:id=\"4\" w:name=\"inside\"/><w:r><w:t xml:space=\"preserve\"> text</w:t></w:r>"
                                   "<w:bookmarkEnd w:id=\"4\"/></w:hyperlink><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
                                   "<w:r><w:t xml:space=\"preserve\"> after</w:t></w:r></w:p>")
                           .footnotes(kFootnotes);
        row.act = [](const ole::OleObject& document) {
            firstHyperlink(document).put(QStringLiteral("TextToDisplay"), QStringLiteral("new words"));
        };
        row.expectedStories = {{1, QStringLiteral("See new words\x02 after\r")}, {2, QStringLiteral("\x02 the note\r")}};
        row.expectedExport = QStringLiteral("See new words");
        // The bookmark inside the replaced text moves to the edit point.
        row.contains = {{"word/document.xml", "<w:hyperlink w:anchor=\"_Ref1\" w:history=\"1\"><w:bookmarkStart w:id=\"4\" w:name=\"inside\"/>"
                                              "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>new words</w:t></w:r><w:bookmarkEnd w:id=\"4\"/>"}};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // The HYPERLINK instruction is split over two runs, and the second run is bold. Putting
        // Address and ScreenTip must rewrite only the instruction text and leave the field's
        // result and the runs' properties alone.
        row.name = "field_link_arguments_put_keeps_the_field_and_its_result";
        row.document = DocxBuilder("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                   "<w:r><w:instrText xml:space=\"preserve\"> HYPERLINK \"http://old.example/\" </w:instrText></w:r>"
                                   "<w:r><w:rPr><w:b/></w:rPr><w:instrText xml:space=\"preserve\">\\o \"old tip\" </w:instrText></w:r>"
                                   "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr>"
                                   "<w:t>Example</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                                   "<w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>")
                           .footnotes(kFootnotes);
        row.act = [](const ole::OleObject& document) {
            const ole::OleObject link = firstHyperlink(document);
            link.put(QStringLiteral("Address"), QStringLiteral("http://new.example/#part"));
            link.put(QStringLiteral("ScreenTip"), QStringLiteral("new tip"));
        };
        row.expectedStories = {{1, QStringLiteral("Example\x02\r")}};
        row.expectedExport = QStringLiteral("Example");
        // An address with "#part" is stored as the plain address in the first run plus a \l "part"
        // switch. That switch is appended to the bold run, after the rewritten \o tip.
        row.contains = {{"word/document.xml", "> HYPERLINK \"http://new.example/\" </w:instrText></w:r>"
                                              "<w:r><w:rPr><w:b/></w:rPr><w:instrText xml:space=\"preserve\">\\o \"new tip\" \\l \"part\" </w:instrText>"}};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // An anchor-only link is given an external address that contains a blank. The link must
        // keep its anchor and tooltip and gain a relationship id.
        row.name = "anchor_link_given_an_address_keeps_its_anchor";
        row.document = DocxBuilder("<w:p><w:hyperlink w:anchor=\"_Toc2\" w:tooltip=\"tip\"><w:r><w:t>Chapter</w:t></w:r></w:hyperlink>"
                                   "<w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>")
                           .footnotes(kFootnotes);
        row.act = [](const ole::OleObject& document) {
            firstHyperlink(document).put(QStringLiteral("Address"), QStringLiteral("http://web.example/a b"));
        };
        row.expectedStories = {{1, QStringLiteral("Chapter\x02\r")}};
        row.expectedExport = QStringLiteral("Chapter");
        // The address is expected unchanged, blank included, as an external Target in the document
        // part's relationships.
        row.contains = {{"word/_rels/document.xml.rels", "Target=\"http://web.example/a b\" TargetMode=\"External\""},
                        {"word/document.xml", "w:anchor=\"_Toc2\" w:tooltip=\"tip\" r:id=\"rId"}};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // The highlight is put on the whole Content range, which holds an italic run, a PAGE
        // field, a comment range and a footnote reference. None of these may be lost, and story 4,
        // the comment, must still read "remark".
        row.name = "highlight_put_keeps_comment_field_and_note";
        row.document = DocxBuilder("<w:p><w:commentRangeStart w:id=\"0\"/><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">one </w:t></w:r>"
                                   "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
                                   "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>1</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                                   "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"
                                   "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:t xml:space=\"preserve\"> two</w:t></w:r></w:p>")
                           .footnotes(kFootnotes)
                           .comments("<w:comment w:id=\"0\" w:author=\"A\"><w:p><w:r><w:annotationRef/></w:r><w:r><w:t>remark</w:t></w:r>"
                                     "</w:p></w:comment>");
        row.act = [](const ole::OleObject& document) {
            document.getObject(QStringLiteral("Content")).put(QStringLiteral("HighlightColorIndex"), std::int32_t(6));
        };
        row.expectedStories = {{1, QStringLiteral("one 1\x05\x02 two\r")}, {4, QStringLiteral("\x05remark\r")}};
        row.expectedExport = QStringLiteral("one 1");
        // Index 6 is expected as highlight "red", written after the italic property already in
        // that run's rPr rather than replacing it.
        row.contains = {{"word/document.xml", "<w:rPr><w:i/><w:highlight w:val=\"red\"/></w:rPr><w:t xml:space=\"preserve\">one </w:t>"}};
        rows.push_back(std::move(row));
    }
    // Returned for the table test to join with the other areas' rows.
    return rows;
}

} // namespace scribane::word::test
