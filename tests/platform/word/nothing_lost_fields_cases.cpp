// Rows of the nothing-lost table: fields, form fields and bookmarks
// (updating fields, locking them, renaming bookmarks and drop-down entries).

#include "nothing_lost_cases.h"

#include "platform/word/model/field_update.h"

namespace scribane::word::test {

namespace {

// A note, a picture, a content control and a comment around the places the
// rows change, so a row shows when its edit takes anything else along.
const std::string kSurroundings =
    "<w:p><w:r><w:t>Note</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r><w:r><w:drawing><wp:inline><wp:extent cx=\"9525\" cy=\"9525\"/>"
    "<wp:docPr id=\"1\" name=\"dot\"/></wp:inline></w:drawing></w:r><w:sdt><w:sdtPr><w:alias w:val=\"Who\"/><w:tag w:val=\"who\"/><w:id w:val=\"7\"/></w:sdtPr>"
    "<w:sdtContent><w:r><w:t>Ann</w:t></w:r></w:sdtContent></w:sdt></w:p>";

// The footnote that the reference in kSurroundings points to. Rows that expect story 2 check that
// it survives unchanged.
const std::string kFootnotes = "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> the note</w:t></w:r></w:p></w:footnote>";

// Builds a complex field as five runs: begin, instruction, separate, one italic result run and
// end. The italic property lets a row check that an update rewrites only the result text and keeps
// its formatting.
std::string complexField(const std::string& code, const std::string& result)
{
    return "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\">" + code
           + "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>" + result
           + "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
}

} // namespace

// Every document starts with the kSurroundings paragraph, so each expected main story begins with
// "Note", the note and picture marks, "Ann" and a paragraph mark before the row's own paragraph.
std::vector<NothingLostCase> fieldsCases()
{
    std::vector<NothingLostCase> rows;
    {
        NothingLostCase row;
        // Both field results start out stale: the DATE result holds an old date, and the REF
        // result holds "Bergen" while the bookmark Where spans "Oslo".
        row.name = "field_update_rewrites_only_the_results";
        row.document = DocxBuilder(kSurroundings + "<w:p><w:bookmarkStart w:id=\"3\" w:name=\"Where\"/><w:r><w:t>Oslo</w:t></w:r><w:bookmarkEnd w:id=\"3\"/>"
                                   "<w:r><w:t xml:space=\"preserve\"> on </w:t></w:r>" + complexField(" DATE \\@ \"d MMMM yyyy\" ", "1 May 2000")
                                   + "<w:r><w:t xml:space=\"preserve\"> in </w:t></w:r>" + complexField(" REF Where ", "Bergen") + "</w:p>")
                           .footnotes(kFootnotes);
        row.act = [](const ole::OleObject& document) {
            // Fixes the time the field update reads for as long as clock lives, so the DATE result
            // under the picture "d MMMM yyyy" is known in advance.
            ScopedFieldClock clock([] { return QDateTime(QDate(2026, 6, 1), QTime(8, 0)); });
            document.getObject(QStringLiteral("Fields")).call(QStringLiteral("Update"));
        };
        row.expectedStories = {{1, QStringLiteral("Note\x02\x01" "Ann\rOslo on 1 June 2026 in Oslo\r")}, {2, QStringLiteral("\x02 the note\r")}};
        row.expectedExport = QStringLiteral(" in Oslo"); // LibreOffice shows DATE fields with its own date
        // The REF result must read "Oslo" and keep the italic run properties of the result it
        // replaced.
        row.contains = {{"word/document.xml", "<w:rPr><w:i/></w:rPr><w:t>Oslo</w:t>"}};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // Locking, unlocking and locking again must end with the field still whole and its begin
        // mark carrying fldLock="1". This shows that no step of the toggling drops or flattens the
        // field.
        row.name = "field_lock_and_unlock_keep_the_field";
        row.document = DocxBuilder(kSurroundings + "<w:p>" + complexField(" MERGEFIELD Name ", "Name") + "</w:p>").footnotes(kFootnotes);
        row.act = [](const ole::OleObject& document) {
            ole::OleObject field = document.getObject(QStringLiteral("Fields")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
            field.put(QStringLiteral("Locked"), true);
            field.put(QStringLiteral("Locked"), false);
            field.put(QStringLiteral("Locked"), true);
        };
        row.expectedStories = {{1, QStringLiteral("Note\x02\x01" "Ann\rName\r")}};
        row.expectedExport = QStringLiteral("Name");
        row.contains = {{"word/document.xml", "<w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\"/>"}};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // The rename is done as an Add of "NewPlace" over an existing bookmark's Range, followed
        // by a Delete. Count is read before the Add, and kSurroundings holds no bookmark.
        row.name = "bookmark_rename_keeps_the_span_and_the_text";
        row.document = DocxBuilder(kSurroundings + "<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:bookmarkStart w:id=\"5\" w:name=\"OldPlace\"/>"
                                   "<w:r><w:rPr><w:b/></w:rPr><w:t>here</w:t></w:r><w:bookmarkEnd w:id=\"5\"/><w:r><w:t>.</w:t></w:r></w:p>")
                           .footnotes(kFootnotes);
        row.act = [](const ole::OleObject& document) {
            ole::OleObject bookmarks = document.getObject(QStringLiteral("Bookmarks"));
            const int count = bookmarks.get(QStringLiteral("Count")).toInt();
            bookmarks.call(QStringLiteral("Add"), {QStringLiteral("NewPlace"),
                                                   bookmarks.call(QStringLiteral("Item"), {std::int32_t(count)}).toObject().get(QStringLiteral("Range"))});
            bookmarks.call(QStringLiteral("Item"), {std::int32_t(count)}).toObject().call(QStringLiteral("Delete"));
        };
        row.expectedStories = {{1, QStringLiteral("Note\x02\x01" "Ann\rSee here.\r")}};
        row.expectedExport = QStringLiteral("See here.");
        // The new bookmark must start exactly before the bold run and end right after it, and
        // "OldPlace" must not appear anywhere in the part.
        row.contains = {{"word/document.xml", "w:name=\"NewPlace\"/><w:r><w:rPr><w:b/></w:rPr><w:t>here</w:t></w:r><w:bookmarkEnd"}};
        row.absent = {{"word/document.xml", "OldPlace"}};
        rows.push_back(std::move(row));
    }
    {
        NothingLostCase row;
        // The form field's result points at the second entry, whose text "large" is the shown
        // result. The act renames that second entry, using Item(2).
        row.name = "drop_down_entry_rename_keeps_the_form_field";
        row.document = DocxBuilder(kSurroundings + "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Size\"/><w:enabled/>"
                                   "<w:calcOnExit w:val=\"0\"/><w:ddList><w:result w:val=\"1\"/><w:listEntry w:val=\"small\"/><w:listEntry w:val=\"large\"/>"
                                   "</w:ddList></w:ffData></w:fldChar></w:r><w:r><w:instrText xml:space=\"preserve\"> FORMDROPDOWN </w:instrText></w:r>"
                                   "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>large</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>")
                           .footnotes(kFootnotes);
        row.act = [](const ole::OleObject& document) {
            document.getObject(QStringLiteral("FormFields"))
                .call(QStringLiteral("Item"), {std::int32_t(1)})
                .toObject()
                .getObject(QStringLiteral("DropDown"))
                .getObject(QStringLiteral("ListEntries"))
                .call(QStringLiteral("Item"), {std::int32_t(2)})
                .toObject()
                .put(QStringLiteral("Name"), QStringLiteral("huge"));
        };
        // The shown result follows the rename to "huge". No expectedExport is set, so the
        // LibreOffice export check is skipped for this row.
        row.expectedStories = {{1, QStringLiteral("Note\x02\x01" "Ann\rhuge\r")}};
        row.contains = {{"word/document.xml", "<w:listEntry w:val=\"small\"/><w:listEntry w:val=\"huge\"/>"}};
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace scribane::word::test
