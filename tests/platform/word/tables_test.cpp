// Tables through the automation surface: Range.Tables (the tables a range
// meets, nested ones inside their cells), Rows and Columns counts, Cell(i, k)
// with its Range and Shape.TextFrame.TextRange, and Shape.Table of a text
// box holding a table; a cell's text put keeps the cell and the rest.

#include "shape_fixtures.h"

#include "platform/ole/ole_errors.h"

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

// Builds table XML by hand and checks tables through the automation surface. cell() wraps content
// in a w:tc of fixed width, and textCell() adds one italic paragraph. table() combines them into
// two grid columns: the first row's second cell ends with a nested table, and the second row is
// one cell spanning both columns. The TablesTest helpers shorten the chains to a cell, its
// TextFrame text range and a collection's Count. The tests open documents built from these
// strings, read and put cell text, then save and search the written document.xml.
std::string cell(const std::string& inner, const std::string& properties = "")
{
    return "<w:tc><w:tcPr><w:tcW w:w=\"2000\" w:type=\"dxa\"/>" + properties + "</w:tcPr>" + inner + "</w:tc>";
}

std::string textCell(const std::string& text, const std::string& properties = "")
{
    return cell("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>", properties);
}

// A table of two grid columns: row 1 "a cat" | "a bird" (a nested table
// after it), row 2 one merged cell "cat and cat".
std::string table()
{
    // The empty w:p after the nested table gives the outer cell a final paragraph.
    const std::string nested = "<w:tbl><w:tblGrid><w:gridCol w:w=\"900\"/></w:tblGrid><w:tr>" + textCell("inner") + "</w:tr></w:tbl><w:p/>";
    return "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"
           "<w:tr>" + textCell("a cat") + cell("<w:p><w:r><w:t>a bird</w:t></w:r></w:p>" + nested) + "</w:tr>"
           "<w:tr>" + textCell("cat and cat", "<w:gridSpan w:val=\"2\"/>") + "</w:tr></w:tbl>";
}

class TablesTest : public ShapeDocumentTest {
protected:
    static OleObject cellOf(const OleObject& table, int row, int column)
    {
        // Row and column go out as 32-bit integers in the call's argument list.
        return table.call(QStringLiteral("Cell"), {std::int32_t(row), std::int32_t(column)}).toObject();
    }
    static OleObject cellText(const OleObject& table, int row, int column)
    {
        return cellOf(table, row, column).getObject(QStringLiteral("Shape")).getObject(QStringLiteral("TextFrame")).getObject(QStringLiteral("TextRange"));
    }
    static int count(const OleObject& object, const char* collection)
    {
        return object.getObject(QString::fromLatin1(collection)).get(QStringLiteral("Count")).toInt();
    }
};

TEST_F(TablesTest, RangeTablesGivesRowsColumnsAndCells)
{
    OleObject document = open(DocxBuilder("<w:p><w:r><w:t>before</w:t></w:r></w:p>" + table() + "<w:p><w:r><w:t>after</w:t></w:r></w:p>"));
    OleObject content = document.getObject(QStringLiteral("Content"));
    OleObject tables = content.getObject(QStringLiteral("Tables"));
    // A nested table is reached through its cell, not through Range.Tables of the content.
    ASSERT_EQ(tables.get(QStringLiteral("Count")).toInt(), 1) << "the nested table is inside a cell";
    OleObject first = item(tables, 1);
    EXPECT_EQ(count(first, "Rows"), 2);
    EXPECT_EQ(count(first, "Columns"), 2);
    EXPECT_EQ(cellOf(first, 1, 1).getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString(), QStringLiteral("a cat"));
    EXPECT_EQ(cellText(first, 2, 1).get(QStringLiteral("Text")).toString(), QStringLiteral("cat and cat"));
    // The second row's only cell spans both grid columns, so Cell(2, 2) has no range. Cell(3, 1)
    // lies past the last row.
    EXPECT_THROW(cellOf(first, 2, 2).get(QStringLiteral("Range")), ole::EOleException) << "the merged row has one cell";
    EXPECT_THROW(cellOf(first, 3, 1).get(QStringLiteral("Range")), ole::EOleException);
    EXPECT_THROW(item(tables, 2), ole::EOleException);

    // Ranges before and after the table meet none.
    EXPECT_EQ(count(document.call(QStringLiteral("Range"), {0, 6}).toObject(), "Tables"), 0);
    // The word before and its paragraph mark fill offsets 0 to 6, and the table starts at 7. A
    // collapsed range at 8 lies in the cell a cat, so it meets the table.
    EXPECT_EQ(count(document.call(QStringLiteral("Range"), {8, 8}).toObject(), "Tables"), 1);

    // The engine's write-back: every cell, changed or not.
    cellText(first, 1, 1).put(QStringLiteral("Text"), QStringLiteral("a dog"));
    // A cell holding a nested table cannot take plain text: it stays whole.
    EXPECT_THROW(cellText(first, 1, 2).put(QStringLiteral("Text"), cellText(first, 1, 2).get(QStringLiteral("Text"))), ole::EOleException);
    cellText(first, 2, 1).put(QStringLiteral("Text"), QStringLiteral("dog and dog"));
    // There are 7 ends: a cat, a bird, the nested cell, the nested row, the first row, the merged
    // cell and the second row.
    EXPECT_EQ(content.get(QStringLiteral("Text")).toString().count(QStringLiteral("\r\a")), 7) << "every cell and row end stays";
    saveAndClose(document);
    const std::string xml = saved("word/document.xml");
    // The put kept the cell's italic run properties and replaced only the text.
    EXPECT_NE(xml.find("<w:r><w:rPr><w:i/></w:rPr><w:t xml:space=\"preserve\">a dog</w:t></w:r></w:p></w:tc>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\">dog and dog</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:r><w:t>a bird</w:t></w:r></w:p><w:tbl>"), std::string::npos) << "the nested table's cell is left as it was";
    // Both cells that mentioned cat were rewritten, so the word is gone everywhere.
    EXPECT_EQ(xml.find("cat"), std::string::npos) << xml;
}

TEST_F(TablesTest, AShapesTableIsTheFirstTableOfItsText)
{
    // The first argument is the box's text. The second is the fallback copy's text, which differs
    // from the first on purpose.
    const std::string boxWithTable = textBoxPair(table() + "<w:p/>", "<w:p><w:r><w:t>copy</w:t></w:r></w:p>", "Table Box");
    const std::string plainBox = textBoxPair("<w:p><w:r><w:t>plain</w:t></w:r></w:p>", "<w:p/>", "Plain Box");
    OleObject document = open(DocxBuilder("<w:p><w:r>" + boxWithTable + "</w:r><w:r>" + plainBox + "</w:r></w:p>"));
    OleObject shapes = document.getObject(QStringLiteral("Shapes"));
    OleObject tableOfBox = item(shapes, 1).getObject(QStringLiteral("Table"));
    EXPECT_EQ(count(tableOfBox, "Rows"), 2);
    EXPECT_EQ(cellText(tableOfBox, 1, 1).get(QStringLiteral("Text")).toString(), QStringLiteral("a cat"));
    // The test expects shape type 17, the value it gets for a text box, even when the box holds a
    // table.
    EXPECT_EQ(item(shapes, 1).get(QStringLiteral("Type")).toInt(), 17) << "a text box holding a table is still a text box";
    const QString message = messageOf([&] { item(shapes, 2).get(QStringLiteral("Table")); });
    // messageOf catches the error raised for a box without a table, so its text, which names the
    // shape, can be checked.
    EXPECT_TRUE(message.contains(QStringLiteral("the shape \"Plain Box\" holds no table."))) << message.toStdString();

    cellText(tableOfBox, 1, 1).put(QStringLiteral("Text"), QStringLiteral("a dog"));
    saveAndClose(document);
    const std::string xml = saved("word/document.xml");
    // Saving writes the box's text into both copies. So neither a cat nor the fallback's own copy
    // text remains.
    EXPECT_EQ(xml.find("a cat"), std::string::npos) << "the box and its VML copy both changed: " << xml;
    EXPECT_EQ(xml.find("<w:t>copy</w:t>"), std::string::npos) << xml;
}

} // namespace
} // namespace scribane::word
