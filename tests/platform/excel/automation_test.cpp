// The stand-in driven as Excel is: late-bound through "Excel.Application".
#include "platform/excel/error_values.h"
#include "platform/excel/excel_registration.h"
#include "platform/excel/workbook_data.h"
#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "tests/platform/excel/xlsx_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace scribane::excel {
namespace {

using namespace testing;
using ole::OleObject;
using ole::OleVariant;

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerExcelStandIn();
        excel = ole::createOleObject(QStringLiteral("Excel.Application"));
    }
    // Cells(row, column) counts from 1. WrongCallsRaise shows that row 0 and column 16385 raise.
    OleObject cell(const OleObject& sheet, int row, int column) const
    {
        return sheet.getObject(QStringLiteral("Cells"), {row, column});
    }
    // A new workbook with typed values in row 1, saved as `name`.
    QString saveTypedWorkbook(const QString& name)
    {
        // ActiveSheet on the next line is read from the application, not from book. The tests that
        // reopen the saved file expect the values in that file's active sheet.
        const OleObject book = excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Add")).toObject();
        const OleObject sheet = excel.getObject(QStringLiteral("ActiveSheet"));
        // The nine values fill A1:I1 in order, row 2 stays empty, and B3 gets a second "text". A
        // reader therefore sees a gap row and a used range of rows 1 to 3 by 9 columns. Integers
        // go in here but come back as doubles: 3 returns as 3.0 and the int32 -7 as -7.0.
        const QList<OleVariant> values{QStringLiteral("text"), 3, 2.5, true, false, QStringLiteral(" spaced "),
                                       QStringLiteral("two\r\nlines"), QStringLiteral("_x0041_"), std::int32_t(-7)};
        for (int c = 0; c < values.size(); ++c)
            cell(sheet, 1, c + 1).put(QStringLiteral("Value"), values[c]);
        cell(sheet, 3, 2).put(QStringLiteral("Value"), QStringLiteral("text"));
        // The name only sets the file's extension. SaveAsWritesAnXlsxWorkbookWhateverTheExtension
        // checks that the content is an xlsx workbook either way.
        const QString path = dir.filePath(name);
        book.call(QStringLiteral("SaveAs"), {path});
        return path;
    }

    // The folder is removed with the fixture, so each test's saved files go away after it.
    QTemporaryDir dir;
    OleObject excel;
};

TEST_F(AutomationTest, TheApplicationAnswersItsProperties)
{
    // A fresh application reports version "16.0", starts hidden and has no workbook. So
    // ActiveWorkbook and ActiveSheet give null objects rather than raising.
    EXPECT_EQ(excel.get(QStringLiteral("Version")).toString(), QStringLiteral("16.0"));
    EXPECT_FALSE(excel.get(QStringLiteral("Visible")).toBool());
    excel.put(QStringLiteral("Visible"), true);
    excel.put(QStringLiteral("DisplayAlerts"), false);
    EXPECT_TRUE(excel.get(QStringLiteral("Visible")).toBool());
    EXPECT_FALSE(excel.get(QStringLiteral("DisplayAlerts")).toBool());
    EXPECT_TRUE(excel.getObject(QStringLiteral("ActiveWorkbook")).isNull());
    EXPECT_TRUE(excel.getObject(QStringLiteral("ActiveSheet")).isNull());
    // The registration also answers for the versioned ProgID.
    EXPECT_TRUE(ole::isProgIdRegistered(QStringLiteral("Excel.Application.16")));
}

TEST_F(AutomationTest, SavedValuesOpenAgainWithTheirTypes)
{
    const QString path = saveTypedWorkbook(QStringLiteral("typed.xlsx"));
    // The first application quits and a second one opens the file. Every value checked below
    // therefore comes from the saved file, not from cells still held in memory.
    excel.call(QStringLiteral("Quit"));

    const OleObject other = ole::createOleObject(QStringLiteral("Excel.Application"));
    const OleObject book = other.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {path}).toObject();
    EXPECT_EQ(book.get(QStringLiteral("Name")).toString(), QStringLiteral("typed.xlsx"));
    const OleObject sheet = other.getObject(QStringLiteral("ActiveSheet"));
    // Each case pairs the Value a cell gives with the Text it shows. Whole numbers come back as
    // doubles and show with no decimal point (3.0 shows "3"), and Booleans show as TRUE and FALSE.
    // Leading and trailing spaces, a CR LF pair and a text shaped like an _xHHHH_ escape all come
    // back unchanged. Column 10 was never written, so its value and its text are empty.
    const struct {
        int column;
        OleVariant value;
        QString text;
    } cases[] = {
        {1, OleVariant(QStringLiteral("text")), QStringLiteral("text")},
        {2, OleVariant(3.0), QStringLiteral("3")},
        {3, OleVariant(2.5), QStringLiteral("2.5")},
        {4, OleVariant(true), QStringLiteral("TRUE")},
        {5, OleVariant(false), QStringLiteral("FALSE")},
        {6, OleVariant(QStringLiteral(" spaced ")), QStringLiteral(" spaced ")},
        {7, OleVariant(QStringLiteral("two\r\nlines")), QStringLiteral("two\r\nlines")},
        {8, OleVariant(QStringLiteral("_x0041_")), QStringLiteral("_x0041_")},
        {9, OleVariant(-7.0), QStringLiteral("-7")},
        {10, OleVariant(), QString()},
    };
    for (const auto& c : cases) {
        const OleObject range = cell(sheet, 1, c.column);
        EXPECT_EQ(range.get(QStringLiteral("Value")), c.value) << c.column;
        EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), c.text) << c.column;
    }
    // Row 2 was skipped when writing, so A2 is empty. B3 shows that a row after the gap is still
    // read.
    EXPECT_EQ(cell(sheet, 2, 1).get(QStringLiteral("Value")), OleVariant());
    EXPECT_EQ(cell(sheet, 3, 2).get(QStringLiteral("Value")).toString(), QStringLiteral("text"));
    other.call(QStringLiteral("Quit"));
}

TEST_F(AutomationTest, SaveAsWritesAnXlsxWorkbookWhateverTheExtension)
{
    const QString path = saveTypedWorkbook(QStringLiteral("list.xls"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An xlsx workbook is a zip archive, so its first four bytes are the zip local-file signature
    // even though the name ends in .xls.
    EXPECT_TRUE(file.read(4).startsWith("PK\x03\x04"));
    // Opening the .xls-named file again shows that the reader goes by the content, not by the
    // extension.
    const OleObject sheet = excel.getObject(QStringLiteral("Workbooks"))
                                .call(QStringLiteral("Open"), {path})
                                .toObject()
                                .getObject(QStringLiteral("ActiveSheet"));
    EXPECT_EQ(cell(sheet, 1, 1).get(QStringLiteral("Value")).toString(), QStringLiteral("text"));
}

// A cell holding an error value gives it as VT_ERROR, Excel's way, shows
// its text, and keeps it through a save; a text that looks like one stays
// text.
TEST_F(AutomationTest, ErrorCellsGiveErrorValuesAndKeepThemWhenSaved)
{
    // #SPILL! and #CALC! have no code in legacy workbooks, so the list also covers errors that
    // only the xlsx text form can hold.
    const QStringList texts{"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#SPILL!", "#CALC!"};
    QString row1 = QStringLiteral("<row r=\"1\">");
    QString row2 = QStringLiteral("<row r=\"2\">");
    // Row 1 holds each error as an error cell with a formula and its cached result. Row 2 holds
    // the same text as an inline string, which must stay a plain string.
    for (int c = 0; c < texts.size(); ++c) {
        const QString ref = cellReference(1, c + 1);
        row1 += QStringLiteral("<c r=\"%1\" t=\"e\"><f>X()</f><v>%2</v></c>").arg(ref, texts[c]);
        row2 += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(cellReference(2, c + 1), texts[c]);
    }
    const QString path = dir.filePath(QStringLiteral("errors.xlsx"));
    writeFile(path, zipArchive(workbookEntries({{{QStringLiteral("Sheet1"), worksheet(row1 + "</row>" + row2 + "</row>")}}, {}, {}})));

    const QString saved = dir.filePath(QStringLiteral("saved again.xlsx"));
    // The first pass reads the hand-built file and saves it under a second name, and the second
    // pass reads that saved copy. The order of the list matters, because saved does not exist
    // until the first pass ends.
    for (const QString& file : {path, saved}) {
        SCOPED_TRACE(file.toStdString());
        const OleObject book = excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {file}).toObject();
        const OleObject sheet = excel.getObject(QStringLiteral("ActiveSheet"));
        for (int c = 0; c < texts.size(); ++c) {
            const OleVariant value = cell(sheet, 1, c + 1).get(QStringLiteral("Value"));
            EXPECT_EQ(value.vt(), ole::VT_ERROR) << texts[c].toStdString();
            // errorValueFromText must give exactly the value the cell gives, so this checks the
            // error code as well as the VT_ERROR type above.
            EXPECT_EQ(value, errorValueFromText(texts[c]));
            EXPECT_EQ(cell(sheet, 1, c + 1).get(QStringLiteral("Text")).toString(), texts[c]);
            EXPECT_EQ(cell(sheet, 2, c + 1).get(QStringLiteral("Value")), OleVariant(texts[c]));
        }
        if (file == path)
            book.call(QStringLiteral("SaveAs"), {saved});
        // Quit closes the workbook, so the next pass opens its file from scratch.
        excel.call(QStringLiteral("Quit"));
    }
}

TEST_F(AutomationTest, WrongCallsRaise)
{
    const OleObject sheet = excel.getObject(QStringLiteral("Workbooks"))
                                .call(QStringLiteral("Add"))
                                .toObject()
                                .getObject(QStringLiteral("ActiveSheet"));
    const QString missing = dir.filePath(QStringLiteral("none.xlsx"));
    // Each case is a call that must raise EOleSysError. An empty message means only the raising is
    // checked, not its text.
    const struct {
        const char* what;
        std::function<void()> call;
        QString message;
    } cases[] = {
        {"row 0", [&] { cell(sheet, 0, 1); }, QStringLiteral("Cells(0, 1) lies outside the worksheet.")},
        {"column past the last", [&] { cell(sheet, 1, 16385); }, QStringLiteral("Cells(1, 16385) lies outside the worksheet.")},
        {"open a missing file",
         [&] { excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {missing}); },
         missing + QStringLiteral(" cannot be opened: the file does not exist.")},
        {"an object as value", [&] { cell(sheet, 1, 1).put(QStringLiteral("Value"), OleVariant(excel)); }, QString()},
    };
    // A call that returns normally is reported through ADD_FAILURE with its description, and the
    // loop goes on to the next case.
    for (const auto& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " did not raise";
        } catch (const ole::EOleSysError& error) {
            if (!c.message.isEmpty()) {
                EXPECT_EQ(error.message(), c.message) << c.what;
            }
        }
    }
}

TEST_F(AutomationTest, QuitClosesTheWorkbooks)
{
    const OleObject book = excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Add")).toObject();
    const OleObject sheet = book.getObject(QStringLiteral("ActiveSheet"));
    EXPECT_EQ(excel.getObject(QStringLiteral("Workbooks")).get(QStringLiteral("Count")).toInt(), 1);
    excel.call(QStringLiteral("Quit"));
    EXPECT_EQ(excel.getObject(QStringLiteral("Workbooks")).get(QStringLiteral("Count")).toInt(), 0);
    // sheet was taken before Quit closed its workbook, so using it afterwards raises
    // EOleException.
    EXPECT_THROW(cell(sheet, 1, 1).get(QStringLiteral("Value")), ole::EOleException);
}

TEST_F(AutomationTest, CloseSavesChangesWhenAsked)
{
    const QString path = saveTypedWorkbook(QStringLiteral("close.xlsx"));
    OleObject book = excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {path}).toObject();
    cell(book.getObject(QStringLiteral("ActiveSheet")), 5, 5).put(QStringLiteral("Value"), QStringLiteral("kept"));
    // Close(true) writes E5 = "kept" to the file, so the reopened book shows it. Close(false)
    // below drops the later "dropped", so the third open still shows "kept".
    book.call(QStringLiteral("Close"), {true});
    book = excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {path}).toObject();
    EXPECT_EQ(cell(book.getObject(QStringLiteral("ActiveSheet")), 5, 5).get(QStringLiteral("Value")).toString(),
              QStringLiteral("kept"));
    cell(book.getObject(QStringLiteral("ActiveSheet")), 5, 5).put(QStringLiteral("Value"), QStringLiteral("dropped"));
    book.call(QStringLiteral("Close"), {false});
    book = excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {path}).toObject();
    EXPECT_EQ(cell(book.getObject(QStringLiteral("ActiveSheet")), 5, 5).get(QStringLiteral("Value")).toString(),
              QStringLiteral("kept"));
}

// LibreOffice Calc, an independent reader, opens what SaveAs writes.
TEST_F(AutomationTest, LibreOfficeReadsTheSavedWorkbook)
{
    // The check needs the soffice program. Without it the test is skipped rather than failed.
    if (sofficePath().isEmpty())
        GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed: the saved workbook is not checked by LibreOffice";
    const QString path = saveTypedWorkbook(QStringLiteral("calc.xlsx"));
    QString error;
    const QString text = convertToCsvWithLibreOffice(path, dir.path(), &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    // LibreOffice may write the cell's line break as CR LF or as LF inside the quoted field, so
    // either first row is accepted. The rest must match exactly: Booleans as TRUE and FALSE, and
    // the stored -7 as -7.
    EXPECT_TRUE(text.startsWith(QStringLiteral("text,3,2.5,TRUE,FALSE, spaced ,\"two\r\nlines\",_x0041_,-7")) ||
                text.startsWith(QStringLiteral("text,3,2.5,TRUE,FALSE, spaced ,\"two\nlines\",_x0041_,-7")))
        << text.toStdString();
    // Row 2 is empty, so row 3 follows a newline and starts with an empty A3 and then B3 = "text".
    EXPECT_TRUE(text.contains(QStringLiteral("\n,text"))) << text.toStdString();
}

// A legacy .xls workbook (here one LibreOffice Calc wrote) is read through
// FreeXL, and never overwritten in another format.
TEST_F(AutomationTest, ALegacyWorkbookIsReadAndNeverOverwritten)
{
    if (sofficePath().isEmpty())
        GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed: no .xls workbook to read";
    const QString xlsx = saveTypedWorkbook(QStringLiteral("legacy.xlsx"));
    QString error;
    // LibreOffice turns the saved xlsx into a legacy .xls file, the only way this test gets such a
    // file. An empty path means failure, with the reason in error.
    const QString path = convertWithLibreOffice(xlsx, QStringLiteral("xls"), dir.path(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    QFile original(path);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The bytes are kept so the test can show below that the refused Save leaves the file as it
    // was.
    const QByteArray before = original.readAll();
    original.close();

    const OleObject book = excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {path}).toObject();
    const OleObject sheet = excel.getObject(QStringLiteral("ActiveSheet"));
    EXPECT_EQ(cell(sheet, 1, 1).get(QStringLiteral("Value")).toString(), QStringLiteral("text"));
    EXPECT_EQ(cell(sheet, 1, 2).get(QStringLiteral("Value")).toDouble(), 3.0);
    EXPECT_EQ(cell(sheet, 1, 3).get(QStringLiteral("Value")).toDouble(), 2.5);
    EXPECT_EQ(cell(sheet, 1, 6).get(QStringLiteral("Value")).toString(), QStringLiteral(" spaced "));
    EXPECT_EQ(cell(sheet, 3, 2).get(QStringLiteral("Value")).toString(), QStringLiteral("text"));
    // A2 was never written, so the legacy reader must give an empty value for it too.
    EXPECT_TRUE(cell(sheet, 2, 1).get(QStringLiteral("Value")).isEmpty());
    // LibreOffice keeps Booleans as formulas in .xls files: their results.
    const OleVariant yes = cell(sheet, 1, 4).get(QStringLiteral("Value"));
    const OleVariant no = cell(sheet, 1, 5).get(QStringLiteral("Value"));
    EXPECT_EQ(yes.vt(), ole::VT_BOOL);
    EXPECT_TRUE(yes.toBool());
    EXPECT_EQ(no.vt(), ole::VT_BOOL);
    EXPECT_FALSE(no.toBool());
    EXPECT_EQ(cell(sheet, 1, 9).get(QStringLiteral("Value")).toDouble(), -7.0);
    // UsedRange starts at row 1 and spans 3 rows (rows 1 to 3, row 2 empty) and 9 columns (A to
    // I), matching what saveTypedWorkbook wrote.
    const OleObject used = sheet.getObject(QStringLiteral("UsedRange"));
    EXPECT_EQ(used.get(QStringLiteral("Row")).toInt(), 1);
    EXPECT_EQ(used.getObject(QStringLiteral("Rows")).get(QStringLiteral("Count")).toInt(), 3);
    EXPECT_EQ(used.getObject(QStringLiteral("Columns")).get(QStringLiteral("Count")).toInt(), 9);

    // Saving in place would replace the legacy file with another format, so Save raises and the
    // file's bytes stay the same.
    EXPECT_THROW(book.call(QStringLiteral("Save")), ole::EOleException);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
    // Under another name it is saved as any workbook.
    book.call(QStringLiteral("SaveAs"), {dir.filePath(QStringLiteral("converted.xlsx"))});
    // After SaveAs the book belongs to converted.xlsx, so a plain Save now succeeds.
    book.call(QStringLiteral("Save"));
}

// A cell whose value the reader cannot make out is an error that names it,
// never a silent empty cell.
TEST_F(AutomationTest, ALegacyCellThatCannotBeReadIsNamed)
{
    if (sofficePath().isEmpty())
        GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed: no .xls workbook to read";
    const QString xlsx = saveTypedWorkbook(QStringLiteral("unreadable.xlsx"));
    QString error;
    const QString path = convertWithLibreOffice(xlsx, QStringLiteral("xls"), dir.path(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    // The formula record of D1 (row 0, column 3): its result becomes a kind
    // no reader knows.
    qsizetype at = -1;
    // The scan stops at the first match. The bound i + 8 <= size keeps the four bytes compared at
    // i + 4 inside the array. at ends at the offset where the record's row and column bytes begin.
    for (qsizetype i = 0; i + 8 <= bytes.size(); ++i)
        if (bytes[i] == 0x06 && bytes[i + 1] == 0 && bytes.mid(i + 4, 4) == QByteArray("\x00\x00\x03\x00", 4)) {
            at = i + 4;
            break;
        }
    ASSERT_GE(at, 0) << "LibreOffice wrote the Boolean as a formula";
    // Only single bytes are replaced, so the record keeps its length and the file keeps its size.
    bytes[at + 6] = char(0x09);
    bytes[at + 12] = char(0xFF);
    bytes[at + 13] = char(0xFF);
    // The file was opened ReadWrite and is written again from the start with an array of the same
    // length, so nothing is left over and no truncation is needed.
    file.seek(0);
    file.write(bytes);
    file.close();
    try {
        excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {path});
        FAIL() << "a workbook with an unreadable cell opened";
    } catch (const ole::EOleException& e) {
        // Row 1, column 4 in 1-based terms is D1, the cell the record named as row 0, column 3.
        EXPECT_TRUE(e.message().startsWith(path + QStringLiteral(" cannot be opened: the cell in row 1, column 4 of its sheet ")))
            << e.message().toStdString();
    }
}

TEST_F(AutomationTest, ADamagedLegacyWorkbookSaysWhy)
{
    const QString path = dir.filePath(QStringLiteral("damaged.xls"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file holds a fixed header and then 600 filler bytes. The test checks only that the
    // message names the path and says the file cannot be opened.
    file.write(QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x07'));
    file.close();
    try {
        excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {path});
        FAIL() << "a damaged workbook opened";
    } catch (const ole::EOleException& e) {
        EXPECT_TRUE(e.message().startsWith(path + QStringLiteral(" cannot be opened: "))) << e.message().toStdString();
    }
}

} // namespace
} // namespace scribane::excel
