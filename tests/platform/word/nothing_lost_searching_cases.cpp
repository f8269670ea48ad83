// Rows of the nothing-lost table: searching (what a hit may cover).

#include "nothing_lost_cases.h"

namespace scribane::word::test {

namespace {

using Options = std::vector<std::pair<QString, ole::OleVariant>>;

// A named option added to the replace call by the wildcard rows.
const Options Wildcards = {{QStringLiteral("MatchWildcards"), true}};

// A row that replaces in every story.
NothingLostCase replacing(const std::string& name, DocxBuilder document, const QString& find, const QString& replaceWith,
                          const Options& options = {})
{
    // The find text, replacement and options are copied into the lambda, so the row keeps them
    // after this call returns. A row that needs more than one replacement overwrites act
    // afterwards, as the Arabic row does.
    NothingLostCase row;
    row.name = name;
    row.document = std::move(document);
    row.act = [find, replaceWith, options](const ole::OleObject& doc) { replaceInEveryStory(doc, find, replaceWith, options); };
    return row;
}

// A table of two cells, "alpha" and "beta", then "gamma" (with a footnote
// when `note`).
DocxBuilder twoCells(bool note)
{
    // One row of two cells on a grid of two 2000-wide columns. The footnote reference after gamma
    // and the footnotes part are both added only when note is set, so a reference never lacks its
    // note.
    DocxBuilder document("<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>"
                         "<w:tc><w:p><w:r><w:t>alpha</w:t></w:r></w:p></w:tc>"
                         "<w:tc><w:p><w:r><w:t>beta</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                         "<w:p><w:r><w:t>gamma</w:t></w:r>"
                         + std::string(note ? "<w:r><w:footnoteReference w:id=\"1\"/></w:r>" : "") + "</w:p>");
    if (note)
        document.footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
                           "<w:r><w:t xml:space=\"preserve\"> note</w:t></w:r></w:p></w:footnote>");
    return document;
}

// Italic text: "see", a footnote (with a bookmark around "see"), " page ",
// a PAGE field showing 3, " done".
DocxBuilder italicNoteAndField()
{
    // Every run carries the same italic rPr, the note reference and field runs included. A search
    // for italic formatting therefore covers the whole paragraph.
    const std::string italic = "<w:rPr><w:i/></w:rPr>";
    DocxBuilder document("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"here\"/><w:r>" + italic + "<w:t>see</w:t></w:r>"
                         "<w:bookmarkEnd w:id=\"0\"/><w:r>" + italic + "<w:footnoteReference w:id=\"1\"/></w:r>"
                         "<w:r>" + italic + "<w:t xml:space=\"preserve\"> page </w:t></w:r>"
                         "<w:r>" + italic + "<w:fldChar w:fldCharType=\"begin\"/></w:r>"
                         "<w:r>" + italic + "<w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"
                         "<w:r>" + italic + "<w:fldChar w:fldCharType=\"separate\"/></w:r>"
                         "<w:r>" + italic + "<w:t>3</w:t></w:r><w:r>" + italic + "<w:fldChar w:fldCharType=\"end\"/></w:r>"
                         "<w:r>" + italic + "<w:t xml:space=\"preserve\"> done</w:t></w:r></w:p>");
    document.footnotes("<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r>"
                       "<w:r><w:t xml:space=\"preserve\"> note</w:t></w:r></w:p></w:footnote>");
    return document;
}

} // namespace

std::vector<NothingLostCase> searchingCases()
{
    std::vector<NothingLostCase> rows;
    {
        // A cell end reads "\r\a": a class without ^13 stops there.
        NothingLostCase row = replacing("class_without_marks_in_table_cells", twoCells(true), QStringLiteral("[!^13^2]@"),
                                        QStringLiteral("cell"), Wildcards);
        // Trace: [!^13^2]@ takes runs of characters that are neither a paragraph mark nor a note
        // mark. So "alpha" and "beta" stop at their cell ends, "gamma" stops at \x02, and " note"
        // runs from after \x02 to its mark. "\x02" "cell" is split so the escape does not swallow
        // the hex letters c and e.
        row.expectedStories = {{1, QStringLiteral("cell\r\acell\r\a\r\acell\x02\r")}, {2, QStringLiteral("\x02" "cell\r")}};
        row.expectedExport = QStringLiteral("cell");
        row.absent = {{"word/document.xml", "alpha"}, {"word/document.xml", "beta"}, {"word/document.xml", "gamma"}};
        rows.push_back(std::move(row));
    }
    {
        // Any text reaches the cell end, then is retried shorter: the text
        // of each cell, and of the paragraph up to its (last) mark.
        NothingLostCase row = replacing("any_text_retried_shorter", twoCells(false), QStringLiteral("?@"),
                                        QStringLiteral("x"), Wildcards);
        // Each cell's text becomes one x and the row end \r\a stays. "gamma" becomes x while its
        // paragraph mark survives, so the shortened hit never takes a mark.
        row.expectedStories = {{1, QStringLiteral("x\r\ax\r\a\r\ax\r")}};
        row.absent = {{"word/document.xml", "alpha"}, {"word/document.xml", "gamma"}};
        rows.push_back(std::move(row));
    }
    {
        // "cafe" is not a word of "café" written with a combining accent.
        NothingLostCase row = replacing("combining_accent_stays_with_its_word",
                                        DocxBuilder(para({"caf", "e\xCC\x81 and cafe"})), QStringLiteral("cafe"),
                                        QStringLiteral("tea"), {{QStringLiteral("MatchWholeWord"), true}});
        // Only the second cafe, spelled with a plain e, is a whole word. The first spans two runs
        // ("caf", then e plus U+0301), and the combining accent keeps the word from ending at e.
        row.expectedStories = {{1, QStringLiteral("cafe\u0301 and tea\r")}};
        row.expectedExport = QStringLiteral("cafe\u0301 and tea");
        rows.push_back(std::move(row));
    }
    {
        // Both emoji lie outside the Basic Multilingual Plane, so each is a surrogate pair in a
        // QString. The class must match each pair as one character, and each of the two becomes
        // "(:".
        NothingLostCase row = replacing("class_of_emoji", DocxBuilder(para({"smile \xF0\x9F\x98\x80 wink \xF0\x9F\x99\x82"})),
                                        QStringLiteral("[\U0001F600\U0001F642]"), QStringLiteral("(:"), Wildcards);
        row.expectedStories = {{1, QStringLiteral("smile (: wink (:\r")}};
        row.expectedExport = QStringLiteral("smile (: wink (:");
        rows.push_back(std::move(row));
    }
    {
        // (<[a-z]@>) captures a whole lowercase word, followed by a space and the same word ending
        // at a word end. \1 writes the word back once, so "the the" and "sat sat" each shrink to
        // one word.
        NothingLostCase row = replacing("duplicate_words_by_back_reference", DocxBuilder(para({"the the cat sat sat down"})),
                                        QStringLiteral("(<[a-z]@>) \\1>"), QStringLiteral("\\1"), Wildcards);
        row.expectedStories = {{1, QStringLiteral("the cat sat down\r")}};
        row.expectedExport = QStringLiteral("the cat sat down");
        rows.push_back(std::move(row));
    }
    {
        // كتاب stretched, pointed; أحمد for احمد.
        NothingLostCase row = replacing("arabic_variant_spellings",
                                        DocxBuilder(para({"كتـــاب كِتَاب"}) + para({"أحمد"})),
                                        QStringLiteral("كتاب"), QStringLiteral("book"));
        // Replaces the act set by replacing() so that two searches run in order. The stretched and
        // the pointed spelling in the first paragraph must both match the bare search text, and
        // the spelling with hamza must match the one without.
        row.act = [](const ole::OleObject& doc) {
            replaceInEveryStory(doc, QStringLiteral("كتاب"), QStringLiteral("book"));
            replaceInEveryStory(doc, QStringLiteral("احمد"), QStringLiteral("Ahmad"));
        };
        row.expectedStories = {{1, QStringLiteral("book book\rAhmad\r")}};
        row.expectedExport = QStringLiteral("book book");
        rows.push_back(std::move(row));
    }
    {
        // Replacement formatting alone (no replacement text) over italic
        // text holding a note, a bookmark and a field: only properties change.
        NothingLostCase row;
        row.name = "formatting_only_over_a_note_and_a_field";
        row.document = italicNoteAndField();
        row.act = [](const ole::OleObject& doc) {
            // Story 1 is fetched through StoryRanges.Item. Find.Font.Italic is the format searched
            // for and Replacement.Font.Bold the format applied. With an empty FindText and Format
            // true, the hit is the italic text itself.
            ole::OleObject find = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().getObject(QStringLiteral("Find"));
            find.getObject(QStringLiteral("Font")).put(QStringLiteral("Italic"), true);
            find.getObject(QStringLiteral("Replacement")).getObject(QStringLiteral("Font")).put(QStringLiteral("Bold"), true);
            // ReplaceWith is empty yet the text survives, as the expected story shows; only run
            // properties change. Each run gains w:b, written before its w:i, and the bookmark
            // around "see" stays.
            find.call(QStringLiteral("Execute"), {},
                      {{QStringLiteral("FindText"), QString()}, {QStringLiteral("Format"), true},
                       {QStringLiteral("ReplaceWith"), QString()}, {QStringLiteral("Replace"), std::int32_t(2)}});
        };
        row.expectedStories = {{1, QStringLiteral("see\x02 page 3 done\r")}, {2, QStringLiteral("\x02 note\r")}};
        row.expectedExport = QStringLiteral(" done");
        row.contains = {{"word/document.xml", "<w:b/><w:i/>"}, {"word/document.xml", "<w:bookmarkStart w:id=\"0\" w:name=\"here\"/>"}};
        rows.push_back(std::move(row));
    }
    {
        // The hit copied back ("^&") with Replacement formatting keeps its note.
        NothingLostCase row;
        row.name = "replacement_formatting_on_a_copied_hit";
        row.document = italicNoteAndField();
        row.act = [](const ole::OleObject& doc) {
            ole::OleObject find = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().getObject(QStringLiteral("Find"));
            ole::OleObject replacement = find.getObject(QStringLiteral("Replacement"));
            // Replacement carries Size 14 and Alignment 1. The saved XML is expected to show w:sz
            // 28, since sz counts half-points, and w:jc center.
            replacement.getObject(QStringLiteral("Font")).put(QStringLiteral("Size"), 14);
            replacement.getObject(QStringLiteral("ParagraphFormat")).put(QStringLiteral("Alignment"), std::int32_t(1));
            // ^f matches the note reference between "see" and " page", so the hit spans text, a
            // note and text. ^& writes the found text back, so the note and its footnote story
            // must read as before.
            find.call(QStringLiteral("Execute"), {},
                      {{QStringLiteral("FindText"), QStringLiteral("see^f page")}, {QStringLiteral("Format"), true},
                       {QStringLiteral("ReplaceWith"), QStringLiteral("^&")}, {QStringLiteral("Replace"), std::int32_t(2)}});
        };
        row.expectedStories = {{1, QStringLiteral("see\x02 page 3 done\r")}, {2, QStringLiteral("\x02 note\r")}};
        row.expectedExport = QStringLiteral(" done");
        row.contains = {{"word/document.xml", "<w:sz w:val=\"28\"/>"}, {"word/document.xml", "<w:jc w:val=\"center\"/>"}};
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace scribane::word::test
