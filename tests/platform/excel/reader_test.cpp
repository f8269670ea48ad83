// Reading workbooks: cell values by type, the active sheet, escapes, and
// document type declarations left unresolved.
#include "platform/excel/error_values.h"
#include "platform/excel/xlsx_reader.h"
#include "tests/platform/excel/xlsx_fixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace scribane::excel {
namespace {

using namespace testing;
using ole::OleVariant;

class ReaderTest : public ::testing::Test {
protected:
    // Each call writes book.xlsx over the previous one in the same folder and reads it back, so
    // one test can read several workbooks in turn.
    WorkbookData read(const WorkbookParts& parts)
    {
        const QString path = dir.filePath(QStringLiteral("book.xlsx"));
        writeFile(path, zipArchive(workbookEntries(parts)));
        return readWorkbook(path);
    }
    QTemporaryDir dir;
};

TEST_F(ReaderTest, CellsGiveTheirValuesByType)
{
    // Row 2 is left out. Row 3's cells have no r attribute, so they take the next columns in
    // order, A3 then B3, and B3 joins its two runs into "inline".
    const QByteArray sheet = worksheet(QStringLiteral(
        "<row r=\"1\">"
        "<c r=\"A1\" t=\"s\"><v>0</v></c>"                                    // shared string
        "<c r=\"B1\" t=\"s\"><v>1</v></c>"                                    // rich text runs
        "<c r=\"C1\" t=\"inlineStr\"><is><t>inline</t></is></c>"              // inline string
        "<c r=\"D1\" t=\"b\"><v>1</v></c>"                                    // Boolean
        "<c r=\"E1\" t=\"b\"><v>0</v></c>"
        "<c r=\"F1\"><v>42</v></c>"                                           // number
        "<c r=\"G1\"><v>2.5</v></c>"
        "<c r=\"H1\"><f>F1*2</f><v>84</v></c>"                                // formula, cached number
        "<c r=\"I1\" t=\"str\"><f>A1&amp;\"!\"</f><v>first!</v></c>"          // formula, cached text
        "<c r=\"J1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"                    // error
        "<c r=\"K1\" s=\"1\"/>"                                               // styled, empty
        "<c r=\"L1\" t=\"b\"><f>TRUE()</f><v>1</v></c>"                       // formula, cached Boolean
        "<c r=\"M1\" t=\"e\"><v>#REF!</v></c>"                                // error without its formula
        // texts that look like errors are texts
        "<c r=\"N1\" t=\"s\"><v>2</v></c>"
        "<c r=\"O1\" t=\"inlineStr\"><is><t>#DIV/0!</t></is></c>"
        "<c r=\"P1\" t=\"str\"><f>\"#VALUE!\"</f><v>#VALUE!</v></c>"
        "</row>"
        "<row r=\"3\"><c><v>7</v></c><c t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>"));
    // The second shared string joins its runs into "bold text" and drops the phonetic rPh text.
    // The third is "#N/A" stored as text, which N1 must give as a string, not an error.
    const QByteArray strings = sharedStrings(QStringLiteral(
        "<si><t>first</t></si>"
        "<si><r><rPr><b/></rPr><t>bo</t></r><r><t xml:space=\"preserve\">ld text</t></r><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>"
        "<si><t>#N/A</t></si>"));
    const WorkbookData book = read({{{QStringLiteral("Sheet1"), sheet}}, strings, {}});
    ASSERT_EQ(book.sheets.size(), 1u);
    const SheetData& s = book.sheets[0];
    // Cached formula results are read as values: H1 gives 84.0, I1 gives "first!" and L1 gives
    // true. J1 and M1 give error values with or without their formula. K1 has only a style, so it
    // is empty.
    const struct {
        int row, column;
        OleVariant expected;
    } cases[] = {
        {1, 1, OleVariant(QStringLiteral("first"))},  {1, 2, OleVariant(QStringLiteral("bold text"))},
        {1, 3, OleVariant(QStringLiteral("inline"))}, {1, 4, OleVariant(true)},
        {1, 5, OleVariant(false)},                    {1, 6, OleVariant(42.0)},
        {1, 7, OleVariant(2.5)},                      {1, 8, OleVariant(84.0)},
        {1, 9, OleVariant(QStringLiteral("first!"))}, {1, 10, errorValueFromText(QStringLiteral("#DIV/0!"))},
        {1, 11, OleVariant()},                        {1, 12, OleVariant(true)},
        {1, 13, errorValueFromText(QStringLiteral("#REF!"))},
        {1, 14, OleVariant(QStringLiteral("#N/A"))},  {1, 15, OleVariant(QStringLiteral("#DIV/0!"))},
        {1, 16, OleVariant(QStringLiteral("#VALUE!"))},
        {2, 1, OleVariant()},                         {3, 1, OleVariant(7.0)},
        {3, 2, OleVariant(QStringLiteral("inline"))},
    };
    // The failure message prints the value actually read, to show which case differs.
    for (const auto& c : cases)
        EXPECT_EQ(s.value(c.row, c.column), c.expected) << c.row << "," << c.column << ": " << s.value(c.row, c.column).toString().toStdString();
}

TEST_F(ReaderTest, TheActiveSheetIsTheViewsActiveTabElseTheFirst)
{
    const QByteArray first = worksheet(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
    const QByteArray second = worksheet(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>"));
    const std::vector<std::pair<QString, QByteArray>> sheets{{QStringLiteral("One"), first}, {QStringLiteral("Two"), second}};
    // activeTab picks a sheet by its 0-based index. A missing view, a view without activeTab, or
    // an index past the last sheet (7 with two sheets) all give 0.
    const struct {
        QString views;
        int active;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("<workbookView activeTab=\"1\"/>"), 1},
        {QStringLiteral("<workbookView/>"), 0},
        {QStringLiteral("<workbookView activeTab=\"7\"/>"), 0},
    };
    for (const auto& c : cases) {
        const WorkbookData book = read({sheets, {}, c.views});
        EXPECT_EQ(book.activeSheet, c.active) << c.views.toStdString();
        // The order and contents of the sheets stay the same whichever sheet is active.
        EXPECT_EQ(book.sheets[1].name(), QStringLiteral("Two"));
        EXPECT_EQ(book.sheets[1].value(1, 1), OleVariant(2.0));
    }
}

TEST_F(ReaderTest, EscapedCharactersAreDecoded)
{
    // _x000D_ decodes to CR, which with the literal newline gives "a\r\nb". _x005F_ escapes the
    // underscore, so the rest stays the literal "_x0041_". _xZZ_ is not hexadecimal and is kept as
    // written.
    const QByteArray strings =
        sharedStrings(QStringLiteral("<si><t>a_x000D_\nb</t></si><si><t>_x005F_x0041_</t></si><si><t>_xZZ_</t></si>"));
    const QByteArray sheet = worksheet(QStringLiteral(
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c></row>"));
    const WorkbookData book = read({{{QStringLiteral("S"), sheet}}, strings, {}});
    EXPECT_EQ(book.sheets[0].value(1, 1).toString(), QStringLiteral("a\r\nb"));
    EXPECT_EQ(book.sheets[0].value(1, 2).toString(), QStringLiteral("_x0041_"));
    EXPECT_EQ(book.sheets[0].value(1, 3).toString(), QStringLiteral("_xZZ_"));
}

TEST_F(ReaderTest, ExternalEntitiesAreNeverResolved)
{
    // The file lies in the test's folder, and the entity points at it through a file URL.
    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    writeFile(secret, "SECRET-CONTENT");
    const QByteArray strings = QStringLiteral(
        "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY xxe SYSTEM \"file://%1\">]>"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&xxe;</t></si></sst>")
                                   .arg(secret)
                                   .toUtf8();
    const QByteArray sheet = worksheet(QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"));
    const WorkbookData book = read({{{QStringLiteral("S"), sheet}}, strings, {}});
    // The test passes as long as the entity's target text never reaches the cell, whatever else
    // the reader puts there.
    EXPECT_FALSE(book.sheets[0].value(1, 1).toString().contains(QStringLiteral("SECRET")));
}

TEST(CellReferenceTest, ReferencesParseAndPrint)
{
    // Column letters count in base 26 with A = 1. AB = 1 × 26 + 2 = 28, and XFD = 24 × 676 + 6 ×
    // 26 + 4 = 16384, the last column, so XFE is rejected. Rows run from 1 to 1048576, so A0 and
    // A1048577 fail. A reference with no row, digits first, or empty text also fails.
    const struct {
        const char* text;
        bool ok;
        int row, column;
    } cases[] = {{"A1", true, 1, 1},       {"AB12", true, 12, 28},  {"xfd1048576", true, 1048576, 16384},
                 {"XFE1", false, 0, 0},    {"A0", false, 0, 0},     {"A1048577", false, 0, 0},
                 {"1A", false, 0, 0},      {"A", false, 0, 0},      {"", false, 0, 0}};
    for (const auto& c : cases) {
        int row = 0;
        int column = 0;
        EXPECT_EQ(parseCellReference(QString::fromLatin1(c.text), &row, &column), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(row, c.row) << c.text;
            EXPECT_EQ(column, c.column) << c.text;
            // Parsing accepts lower case and printing gives upper case, so "xfd1048576" prints as
            // "XFD1048576".
            EXPECT_EQ(cellReference(row, column), QString::fromLatin1(c.text).toUpper());
        }
    }
}

} // namespace
} // namespace scribane::excel
