// Rows of the nothing-lost table: editing a story (what a replacement
// rebuilds, splits and keeps).

#include "nothing_lost_cases.h"

namespace scribane::word::test {

// Builds the editing rows. Each block fills one NothingLostCase and moves it into the list, so any
// field a block leaves unset keeps its default: empty contains and absent lists, and an empty
// removedOnPurpose, which makes the table test require every kept element to occur as often after
// the edit as before.
std::vector<NothingLostCase> editingCases()
{
    std::vector<NothingLostCase> rows;
    {
        NothingLostCase row;
        // "alpha" occurs once in the body and once in the footnote, so the expected text of story
        // 1 and story 2 shows that replaceInEveryStory reaches the footnote story too. The
        // footnote reference between the two body runs must survive as the mark between "beta" and
        // " two".
        row.name = "plain_replacement_beside_a_footnote";
        row.document = DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">one alpha</w:t></w:r>"
                                   "<w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:t xml:space=\"preserve\"> two</w:t></w:r></w:p>")
                           .footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
                                      "<w:r><w:t xml:space=\"preserve\"> note alpha</w:t></w:r></w:p></w:footnote>");
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("beta"));
        };
        row.expectedStories = {{1, QStringLiteral("one beta\x02 two\r")}, {2, QStringLiteral("\x02 note beta\r")}};
        row.expectedExport = QStringLiteral("one beta");
        rows.push_back(std::move(row));
    }
    // Captured by value into the wildcard lambdas, because each act runs only after editingCases
    // has returned and this local is gone.
    const std::pair<QString, ole::OleVariant> wildcards{QStringLiteral("MatchWildcards"), true};
    // No private view marker (U+FDD0..U+FDD3, UTF-8 EF B7 90..93) may reach a part.
    const std::pair<std::string, std::string> noPrivateMarker{"word/document.xml", "\xEF\xB7"};
    {
        NothingLostCase row;
        // The footnote reference run is superscript and sits just before a full stop. The wildcard
        // groups must swap the reference and the punctuation mark without dropping the reference
        // or its run properties.
        row.name = "wildcard_groups_move_a_footnote_after_the_punctuation";
        row.document = DocxBuilder("<w:p><w:r><w:t>word</w:t></w:r><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"
                                   "<w:footnoteReference w:id=\"1\"/></w:r><w:r><w:t xml:space=\"preserve\">. Next</w:t></w:r></w:p>")
                           .footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
                                      "<w:r><w:t xml:space=\"preserve\"> the note</w:t></w:r></w:p></w:footnote>");
        row.act = [wildcards](const ole::OleObject& document) {
            // "(^2)" matches the note reference mark and "([.,;:])" one punctuation mark; "\\2\\1"
            // writes them back in swapped order, so "word" + reference + "." becomes "word." +
            // reference.
            replaceInEveryStory(document, QStringLiteral("(^2)([.,;:])"), QStringLiteral("\\2\\1"), {wildcards});
        };
        row.expectedStories = {{1, QStringLiteral("word.\x02 Next\r")}, {2, QStringLiteral("\x02 the note\r")}};
        row.expectedExport = QStringLiteral("word.1 Next"); // the note's number after the full stop
        // The full stop must end a plain text run, and the superscript reference run must follow
        // it whole, with its vertAlign kept.
        row.contains = {{"word/document.xml", ".</w:t></w:r><w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"
                                              "<w:footnoteReference w:id=\"1\"/>"}};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // "Fig*." matches from "Fig" up to the first full stop, which lies after the PAGE field's
        // result. The hit therefore spans the endnote reference, the picture and the whole field.
        row.name = "whole_hit_copy_keeps_endnote_picture_and_field";
        row.document = DocxBuilder("<w:p><w:r><w:t>Fig</w:t></w:r><w:r><w:endnoteReference w:id=\"1\"/></w:r>"
                                   "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:r><w:drawing><wp:inline><wp:extent cx=\"9525\" cy=\"9525\"/>"
                                   "<wp:docPr id=\"1\" name=\"dot\"/></wp:inline></w:drawing></w:r>"
                                   "<w:r><w:t xml:space=\"preserve\"> page </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                   "<w:r><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                                   "<w:r><w:t>3</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t>. done</w:t></w:r></w:p>")
                           .endnotes("<w:endnote w:id=\"1\"><w:p><w:r><w:endnoteRef/></w:r>"
                                     "<w:r><w:t xml:space=\"preserve\"> end note</w:t></w:r></w:p></w:endnote>");
        row.act = [wildcards](const ole::OleObject& document) {
            // "[^&]" writes the whole hit back between brackets, so the endnote reference, the
            // picture and the field must be copied into the replacement rather than flattened to
            // text.
            replaceInEveryStory(document, QStringLiteral("Fig*."), QStringLiteral("[^&]"), {wildcards});
        };
        row.expectedStories = {{1, QStringLiteral("[Fig\x02 \x01 page 3.] done\r")}, {3, QStringLiteral("\x02 end note\r")}};
        row.expectedExport = QStringLiteral(" page 1.] done"); // the field is a field again
        // The copy must not leave any private view marker in the saved document part.
        row.absent = {noPrivateMarker};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // "one*two" crosses the end of the first paragraph, and that paragraph carries a
        // nextColumn section break. The copied hit must still hold the break, so the story's
        // "\x0c" stands between "one" and "two" and the sectPr type survives in the part.
        row.name = "whole_hit_copy_keeps_a_section_break";
        row.document = DocxBuilder("<w:p><w:pPr><w:sectPr><w:type w:val=\"nextColumn\"/></w:sectPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>"
                                   "<w:p><w:r><w:t>two</w:t></w:r></w:p>");
        row.act = [wildcards](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("one*two"), QStringLiteral("<^&>"), {wildcards});
        };
        row.expectedStories = {{1, QStringLiteral("<one\x0ctwo>\r")}};
        row.expectedExport = QStringLiteral("two>");
        row.contains = {{"word/document.xml", "<w:type w:val=\"nextColumn\"/>"}};
        row.absent = {noPrivateMarker};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // The hit starts in a plain run and ends inside the content control's text. " Lee" stays
        // inside the control, and its tag must still be in the saved part.
        row.name = "hit_reaching_into_a_content_control_keeps_its_properties";
        row.document = DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r><w:sdt><w:sdtPr><w:alias w:val=\"Name\"/>"
                                   "<w:tag w:val=\"name\"/><w:id w:val=\"7\"/></w:sdtPr><w:sdtContent><w:r><w:t>Ann Lee</w:t></w:r>"
                                   "</w:sdtContent></w:sdt><w:r><w:t>, hello</w:t></w:r></w:p>");
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("Dear Ann"), QStringLiteral("Hi"));
        };
        row.expectedStories = {{1, QStringLiteral("Hi Lee, hello\r")}};
        row.expectedExport = QStringLiteral("Hi Lee, hello");
        row.contains = {{"word/document.xml", "<w:tag w:val=\"name\"/>"}};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // The hit covers the control and the text on both sides of it, leaving only "later" in the
        // paragraph. Because removedOnPurpose stays empty, the default count check still requires
        // the control's property elements after the replacement.
        row.name = "hit_over_a_whole_content_control_keeps_the_control";
        row.document = DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">to </w:t></w:r><w:sdt><w:sdtPr><w:tag w:val=\"who\"/>"
                                   "<w:id w:val=\"8\"/></w:sdtPr><w:sdtContent><w:r><w:t>Ann</w:t></w:r></w:sdtContent></w:sdt>"
                                   "<w:r><w:t xml:space=\"preserve\"> now</w:t></w:r></w:p>");
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("to Ann now"), QStringLiteral("later"));
        };
        row.expectedStories = {{1, QStringLiteral("later\r")}};
        row.expectedExport = QStringLiteral("later");
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // The hit starts before the smart tag and ends inside it. By the default count check, the
        // smartTagPr and its attr must remain while "York" keeps its place in the tag.
        row.name = "hit_reaching_into_a_smart_tag_keeps_its_properties";
        row.document = DocxBuilder("<w:p><w:r><w:t xml:space=\"preserve\">in </w:t></w:r><w:smartTag w:uri=\"urn:places\" w:element=\"City\">"
                                   "<w:smartTagPr><w:attr w:name=\"kind\" w:val=\"town\"/></w:smartTagPr><w:r><w:t>Old York</w:t></w:r>"
                                   "</w:smartTag></w:p>");
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("in Old"), QStringLiteral("at New"));
        };
        row.expectedStories = {{1, QStringLiteral("at New York\r")}};
        row.expectedExport = QStringLiteral("at New York");
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // Splitting the middle run around "alpha" must not make its unshown edge blanks visible.
        // The expected text is "[gamma beta]", not "[ gamma beta ]".
        row.name = "hidden_edge_blanks_stay_hidden_after_a_split";
        // Without xml:space="preserve" the blanks around "alpha beta" are not shown.
        row.document = DocxBuilder("<w:p><w:r><w:t>[</w:t></w:r><w:r><w:t> alpha beta </w:t></w:r><w:r><w:t>]</w:t></w:r></w:p>");
        row.act = [](const ole::OleObject& document) {
            replaceInEveryStory(document, QStringLiteral("alpha"), QStringLiteral("gamma"));
        };
        row.expectedStories = {{1, QStringLiteral("[gamma beta]\r")}};
        row.expectedExport = QStringLiteral("[gamma beta]");
        rows.push_back(std::move(row));
    }
    // The table test joins these rows with those of the other areas.
    return rows;
}

} // namespace scribane::word::test
