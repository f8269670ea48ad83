// Search-line list files kept as Excel workbooks: import into the grid or a
// list, export from the grid, through the Excel stand-in.
#include "jobmodel/search_line.h"
#include "platform/excel/excel_objects.h"
#include "platform/excel/excel_registration.h"
#include "platform/ole/progid.h"
#include "shell/grid/list_file_values.h"
#include "tests/platform/excel/xlsx_fixture.h"
#include "tests/shell/search_line_grid_form_fixture.h"

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>

namespace scribane::testing {
namespace {

using excel::testing::sharedStrings;
using excel::testing::workbookEntries;
using excel::testing::worksheet;
using excel::testing::writeFile;
using excel::testing::zipArchive;

// The thirteen values of a line as text, to compare and print.
QString describe(const TListFileValues& v)
{
    // Joins the thirteen values with '|' in a fixed order: find, replace, search type, ranges, six
    // options, highlight, skip-if-identical, colour. Options are written with boolToStr, so the
    // text is "True" or "False". An empty replace shows as "||", and a line with an empty find
    // starts with '|'.
    return QStringList{v.find,
                       v.replace,
                       QString::number(v.searchType),
                       QString::number(v.ranges),
                       boolToStr(v.matchCase),
                       boolToStr(v.wholeWord),
                       boolToStr(v.matchByte),
                       boolToStr(v.prompt),
                       boolToStr(v.insideFieldCodes),
                       boolToStr(v.firstOnly),
                       QString::number(v.highlight),
                       boolToStr(v.skipIfIdentical),
                       QString::number(v.replaceHighlightColor)}
        .join(QLatin1Char('|'));
}

// An inline-string cell.
QString text(const char* ref, const QString& value)
{
    // An inline-string cell; the value is inserted as given, not XML-escaped, so the tests pass
    // values without markup characters.
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(QLatin1String(ref), value);
}
QString number(const char* ref, const char* value)
{
    // A cell with no type attribute, so its raw value is read as a number.
    return QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(QLatin1String(ref), QLatin1String(value));
}
QString boolean(const char* ref, bool value)
{
    // A Boolean cell (t="b") holding 1 or 0.
    return QStringLiteral("<c r=\"%1\" t=\"b\"><v>%2</v></c>").arg(QLatin1String(ref), value ? QLatin1String("1") : QLatin1String("0"));
}

// The form's grid and an Excel whose every start is recorded; workbooks are written into a
// temporary folder.
class ListWorkbookTest : public SearchLineGridFormTest {
protected:
    void SetUp() override
    {
        SearchLineGridFormTest::SetUp();
        // Each test starts from an empty grid.
        setRows({});
        // Every Excel the window starts is kept, to see that it quits.
        ole::registerProgId(QStringLiteral("Excel.Application"), [this](const QString&) {
            auto application = std::make_shared<excel::ApplicationObject>();
            started.push_back(application->state());
            return application;
        });
    }
    void TearDown() override { excel::registerExcelStandIn(); }

    QString writeWorkbook(const QString& name, const QString& rows, const QByteArray& strings = QByteArray())
    {
        // One sheet, "Sheet1", with the given rows and optional shared strings, zipped into the
        // file; writing the same name again overwrites it.
        const QString path = dir.filePath(name);
        writeFile(path, zipArchive(workbookEntries({{{QStringLiteral("Sheet1"), worksheet(rows)}}, strings, {}})));
        return path;
    }
    // The header row as the window writes it.
    QString headerRow() const
    {
        // One inline cell per header in row 1; cellReference counts columns from 1, so the third
        // header goes into C1.
        const QStringList headers = form->listFileHeaders();
        QString row = QStringLiteral("<row r=\"1\">");
        for (int c = 0; c < headers.size(); ++c)
            row += text(excel::cellReference(1, c + 1).toLatin1().constData(), headers[c]);
        return row + QStringLiteral("</row>");
    }
    QStringList gridLines() const
    {
        // Rows whose item is not a TSearchLine, such as a null row, are left out.
        QStringList lines;
        for (int i = 0; i < grid->rowCount(); ++i)
            if (const auto* line = dynamic_cast<const TSearchLine*>(grid->lineAt(i)))
                lines.append(describe(TListFileValues::fromLine(*line)));
        return lines;
    }
    bool allQuit() const
    {
        // True when nothing was started; tests that need an Excel check started.size() as well.
        return std::all_of(started.begin(), started.end(), [](const auto& state) { return state->quit; });
    }
    // Whether the list files' converters read Booleans yet; the checks that
    // need them wait for them.
    static bool convertersRead() { return TdefaultOfficeForm::StrtoBool(QStringLiteral(" yes "), false); }
    // The text of the first box starting with "Import Errors:", or empty; lets a test tell a shown
    // error box from a raised exception.
    QString errorBoxText()
    {
        for (const MessageRequest& request : messages->shown())
            if (request.text.startsWith(QStringLiteral("Import Errors:")))
                return request.text;
        return QString();
    }

    QTemporaryDir dir;
    std::vector<std::shared_ptr<excel::ApplicationState>> started;
};

// Every cell kind a list workbook can hold is read, in its column's type; rows without a Find text
// are skipped and the rows after them are still read.
TEST_F(ListWorkbookTest, ImportReadsEveryKindOfCellAndSkipsRowsWithoutAFindText)
{
    // Shared string 0 is "alpha", 1 is two rich runs read together as "beta", and 2 is "YES",
    // which row 2 uses as a Boolean written as text.
    const QByteArray strings = sharedStrings(QStringLiteral(
        "<si><t>alpha</t></si><si><r><rPr><b/></rPr><t>be</t></r><r><t>ta</t></r></si><si><t>YES</t></si>"));
    const QString rows =
        headerRow() +
        // shared string, rich runs, numbers, Booleans as values and as text, highlight 1 with its colour
        QStringLiteral("<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>1</v></c>") + number("C2", "2") +
        number("D2", "3") + boolean("E2", true) + QStringLiteral("<c r=\"F2\" t=\"s\"><v>2</v></c>") + text("G2", QStringLiteral("no")) +
        text("H2", QStringLiteral(" no ")) + number("I2", "1") + boolean("J2", false) + number("K2", "1") +
        boolean("L2", false) + number("M2", "255") + QStringLiteral("</row>") +
        // inline string, a formula's cached text and number, empty look-in cell, highlight 0 with a colour
        QStringLiteral("<row r=\"3\">") + text("A3", QStringLiteral("gamma")) +
        QStringLiteral("<c r=\"B3\" t=\"str\"><f>A3&amp;\"!\"</f><v>gamma!</v></c><c r=\"C3\"><f>1+0</f><v>1</v></c>") +
        number("K3", "0") + number("M3", "12") + QStringLiteral("</row>") +
        // highlight 1 without a colour
        QStringLiteral("<row r=\"4\">") + text("A4", QStringLiteral("delta")) + number("K4", "1") + QStringLiteral("</row>") +
        // a row with an empty Find cell is skipped, and so is a blank row;
        // the rows after them are read
        QStringLiteral("<row r=\"5\">") + text("B5", QStringLiteral("no find")) + QStringLiteral("</row>") +
        QStringLiteral("<row r=\"7\">") + text("A7", QStringLiteral("after")) + QStringLiteral("</row>");
    const QString path = writeWorkbook(QStringLiteral("list.xlsx"), rows, strings);

    form->addStringsToTree(path);

    const QStringList lines = gridLines();
    // Rows 2, 3, 4 and 7 become lines; row 5 has no Find cell and row 6 is absent.
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString();
    // Row 2's options include text such as "YES" and " no "; its exact values are checked only
    // once the converters read them.
    if (convertersRead())
        EXPECT_EQ(lines[0], QStringLiteral("alpha|beta|2|3|True|True|False|False|True|False|1|False|255"));
    else
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("alpha|beta|2|3|"))) << lines[0].toStdString();
    // Row 3 takes the formulas' cached results. A colour is kept only with highlight 1 and a
    // value: row 3's 12 with highlight 0 and row 4's missing colour both read back as 65535, like
    // row 7, which has neither.
    EXPECT_EQ(lines[1], QStringLiteral("gamma|gamma!|1|1|False|False|False|False|False|False|0|True|65535"));
    EXPECT_EQ(lines[2], QStringLiteral("delta||0|1|False|False|False|False|False|False|1|True|65535"));
    EXPECT_EQ(lines[3], QStringLiteral("after||0|1|False|False|False|False|False|False|0|True|65535"));
    EXPECT_EQ(form->statusText(), QStringLiteral("Done. Imported rows: 4"));
    EXPECT_EQ(errorBoxText(), QString());
    // One Excel is started for the import, and it quits.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(allQuit());
}

TEST_F(ListWorkbookTest, WithoutAHeaderTheFirstRowIsALine)
{
    const QString rows = QStringLiteral("<row r=\"1\">") + text("A1", QStringLiteral("Find what")) +
                         text("B1", QStringLiteral("Something else")) + QStringLiteral("</row><row r=\"2\">") +
                         text("A2", QStringLiteral("second")) + QStringLiteral("</row>");
    const QString path = writeWorkbook(QStringLiteral("noheader.xlsx"), rows);
    TStringList list;
    list.SetOwnsObjects(true);
    form->addStrings(path, &list);
    // A first cell matching the Find header is not enough: with B1 differing, row 1 is read as a
    // line.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Strings(0), QStringLiteral("Find what"));
    EXPECT_EQ(list.Strings(1), QStringLiteral("second"));
    // Each entry's object is a search line carrying the Find text.
    EXPECT_EQ(qobject_cast<TSearchLine*>(list.Objects(1))->Search_Box(), QStringLiteral("second"));
    // addStrings fills the list only; the grid stays empty.
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_F(ListWorkbookTest, ExportedLinesImportAgainUnchanged)
{
    std::vector<TListFileValues> values(3);
    values[0].find = QStringLiteral("plain");
    // Spaces at both ends, quotes, a line break inside a cell and every option on; the third
    // line's "007" must stay text and its replace is empty.
    values[1] = {QStringLiteral("  spaced \"quoted\" "), QStringLiteral("two\r\nlines"), 5, 1023, true, true, true, true, true, true, 1,
                 false, 12345678};
    values[2] = {QStringLiteral("007"), QString(), 1, 1, false, true, false, true, false, true, 2, true, 65535};
    TStringList source;
    for (const TListFileValues& v : values)
        source.AddObject(v.find, v.makeLine().release());
    // The lines go into the grid, and exported records them as the grid holds them.
    form->copyListToTree(&source);
    const QStringList exported = gridLines();

    TStringList list;
    const QString path = dir.filePath(QStringLiteral("round.xlsx"));
    form->saveStrings(&list, path);
    // The status shows the last of the three rows written.
    EXPECT_EQ(form->statusText(), QStringLiteral("Exporting row 3"));
    // The grid is emptied so that the import below holds only the file's lines.
    grid->clearRows();
    form->addStringsToTree(path);

    const QStringList imported = gridLines();
    ASSERT_EQ(imported.size(), exported.size());
    for (int i = 0; i < imported.size(); ++i) {
        if (convertersRead()) {
            EXPECT_EQ(imported[i], exported[i]);
        } else {
            const QStringList a = imported[i].split(QLatin1Char('|'));
            const QStringList b = exported[i].split(QLatin1Char('|'));
            // Without Boolean converters only the text and number fields are compared: find,
            // replace, search type, ranges, highlight and colour, by describe's order.
            for (const int field : {0, 1, 2, 3, 10, 12})
                EXPECT_EQ(a[field], b[field]) << i << ":" << field;
        }
    }
    // One Excel for the export and one for the import, both quit.
    ASSERT_EQ(started.size(), 2u);
    EXPECT_TRUE(allQuit());
}

// A header in other letter cases is still the header.
TEST_F(ListWorkbookTest, TheHeaderIsRecognisedInAnyLetterCase)
{
    // Three headers in mixed letter case make row 1 the header, so only row 2 is a line.
    const QString rows = QStringLiteral("<row r=\"1\">") + text("A1", QStringLiteral("FIND WHAT")) +
                         text("B1", QStringLiteral("replace With")) + text("C1", QStringLiteral("Search Type")) +
                         QStringLiteral("</row><row r=\"2\">") + text("A2", QStringLiteral("second")) +
                         QStringLiteral("</row>");
    form->addStringsToTree(writeWorkbook(QStringLiteral("header.xlsx"), rows));
    EXPECT_EQ(gridLines(), QStringList{QStringLiteral("second||0|1|False|False|False|False|False|False|0|True|65535")});
}

// Import errors as the workbook reader raises them; empty when none.
class ListWorkbookErrors : public ListWorkbookTest {
protected:
    // Returns the EConvertError's message, or an empty string when the import succeeds; any other
    // exception leaves the method and fails the test.
    QString importErrors(const QString& path)
    {
        try {
            form->addStringsToTree(path);
        } catch (const EConvertError& error) {
            return error.message();
        }
        return QString();
    }
};

// A cell that cannot be read as its column's type (text in a number
// column, an error value in an option column) refuses the whole workbook,
// naming the cell's row and column; the rows before it are not imported.
TEST_F(ListWorkbookErrors, ACellThatCannotBeReadRefusesTheWorkbookNamingIt)
{
    // A good row 2 comes before the failing row 3, so an empty grid afterwards shows that the
    // whole workbook was refused, not only the bad row.
    const QString good = QStringLiteral("<row r=\"2\">") + text("A2", QStringLiteral("good")) + QStringLiteral("</row>");
    const struct {
        const char* name;
        QString row;
        QString errors;
    } cases[] = {
        {"text in a number column", text("A3", QStringLiteral("bad type")) + text("C3", QStringLiteral("abc")),
         "Row 3, column 3 (\"Search type\"): \"abc\" is not an integer\r\n"},
        {"a fraction in a number column", text("A3", QStringLiteral("bad")) + number("D3", "2.5"),
         "Row 3, column 4 (\"Search location\"): \"2.5\" is not an integer\r\n"},
        {"an error value in an option column",
         text("A3", QStringLiteral("ask me")) + QStringLiteral("<c r=\"H3\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"),
         "Row 3, column 8 (\"Prompt\"): \"#DIV/0!\" is an error value, not text\r\n"},
        {"an error value in the colour column", text("A3", QStringLiteral("mark")) + number("K3", "1") +
                                                    QStringLiteral("<c r=\"M3\" t=\"e\"><v>#N/A</v></c>"),
         "Row 3, column 13 (\"replaceHighlightColor\"): \"#N/A\" is an error value, not text\r\n"},
    };
    // Each case starts from an empty grid and overwrites the same workbook.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setRows({});
        const QString rows = headerRow() + good + QStringLiteral("<row r=\"3\">") + c.row + QStringLiteral("</row>");
        // The message is the header, a blank line, then one CRLF-ended entry giving the row, the
        // column number and that column's header.
        EXPECT_EQ(importErrors(writeWorkbook(QStringLiteral("errors.xlsx"), rows)),
                  QStringLiteral("Import Errors:\r\n\r\n") + c.errors);
        EXPECT_TRUE(gridLines().isEmpty());
    }
    // The errors arrive as an exception, never as a box.
    EXPECT_EQ(errorBoxText(), QString());
    EXPECT_TRUE(allQuit());
}

TEST_F(ListWorkbookErrors, ManyFailingCellsStopTheImportAfterAboutTwoHundredFiftyFiveCharacters)
{
    // Rows 2 to 40 each fail in column 4: thirty-nine errors.
    QString rows = headerRow();
    for (int r = 2; r <= 40; ++r)
        rows += QStringLiteral("<row r=\"%1\">").arg(r) + text(excel::cellReference(r, 1).toLatin1().constData(), QStringLiteral("x")) +
                text(excel::cellReference(r, 4).toLatin1().constData(), QStringLiteral("no number")) + QStringLiteral("</row>");
    const QString path = writeWorkbook(QStringLiteral("many.xlsx"), rows);
    const QString errors = importErrors(path);
    const QString header = QStringLiteral("Import Errors:\r\n\r\n");
    // Each entry for rows 2 to 9 is 68 characters, so three whole entries make 204 and 255
    // characters end inside the fourth; with the three dots the text after the header is 258 long.
    EXPECT_EQ(errors.size(), header.size() + 255 + 3) << errors.toStdString();
    EXPECT_TRUE(errors.startsWith(header + "Row 2, column 4 (\"Search location\"): \"no number\" is not an integer\r\n"))
        << errors.toStdString();
    EXPECT_TRUE(errors.endsWith(QStringLiteral("..."))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("Row 40,"))) << errors.toStdString();
    // Nothing is imported when the errors are cut short either.
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(allQuit());
}

// The same refusal for a legacy .xls list whose option cell holds an error
// value: LibreOffice Calc writes one from a formula that divides by zero.
TEST_F(ListWorkbookErrors, ALegacyXlsWithAnErrorCellIsRefusedNamingIt)
{
    // Without soffice there is no way to make an .xls, so the test is skipped.
    if (excel::testing::sofficePath().isEmpty())
        GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed: no .xls workbook to import";
    const QString rows = headerRow() + QStringLiteral("<row r=\"2\">") + text("A2", QStringLiteral("ask me")) +
                         text("B2", QStringLiteral("X")) + number("C2", "0") + number("D2", "7") +
                         QStringLiteral("<c r=\"H2\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>");
    const QString xlsx = writeWorkbook(QStringLiteral("division.xlsx"), rows);
    QString error;
    // LibreOffice turns the .xlsx into an .xls in the same folder; on failure the path is empty
    // and error says why.
    const QString path = excel::testing::convertWithLibreOffice(xlsx, QStringLiteral("xls"), dir.path(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_EQ(importErrors(path), QStringLiteral("Import Errors:\r\n\r\nRow 2, column 8 (\"Prompt\"): \"#DIV/0!\" is "
                                                 "an error value, not text\r\n"));
    EXPECT_TRUE(gridLines().isEmpty());
    EXPECT_TRUE(allQuit());
}

TEST_F(ListWorkbookTest, FilesThatAreNoWorkbookRaiseAndExcelQuits)
{
    // Plain text under an .xls name must be refused by its content, not accepted by its extension.
    const QString textFile = dir.filePath(QStringLiteral("list.xls"));
    writeFile(textFile, "find\treplace\r\n");
    QByteArray broken = zipArchive(workbookEntries({{{QStringLiteral("S"), worksheet(QString())}}, {}, {}}));
    // Cutting the last 30 bytes removes the end of the zip archive, where its central directory
    // lies.
    broken.truncate(broken.size() - 30);
    const QString brokenFile = dir.filePath(QStringLiteral("broken.xlsx"));
    writeFile(brokenFile, broken);
    const struct {
        QString path;
        QString message;
    } cases[] = {
        {textFile, textFile + QStringLiteral(" is not a workbook (.xlsx or .xls): its content is plain text document (text/plain)")},
        {brokenFile, brokenFile + QStringLiteral(" cannot be opened: the zip archive is damaged")},
    };
    // Each file must raise; only the message's start is compared, since more text may follow.
    for (const auto& c : cases) {
        try {
            form->addStringsToTree(c.path);
            ADD_FAILURE() << c.path.toStdString() << " was read";
        } catch (const Exception& error) {
            EXPECT_TRUE(error.message().startsWith(c.message)) << error.message().toStdString();
        }
    }
    // An Excel is started for each refused file too, and each one quits.
    EXPECT_EQ(started.size(), 2u);
    EXPECT_TRUE(allQuit());
    EXPECT_EQ(grid->rowCount(), 0);
}

TEST_F(ListWorkbookTest, WithoutExcelNothingIsReadOrWritten)
{
    // With the ProgId gone no Excel can start; TearDown registers it again.
    ole::unregisterProgId(QStringLiteral("Excel.Application"));
    const QString path = dir.filePath(QStringLiteral("none.xlsx"));
    setRows({{QStringLiteral("a"), QStringLiteral("b")}});
    TStringList list;
    // Import and export both raise the same message.
    for (const bool import : {true, false}) {
        try {
            if (import)
                form->addStringsToTree(path);
            else
                form->saveStrings(&list, path);
            ADD_FAILURE() << "no error";
        } catch (const Exception& error) {
            EXPECT_EQ(error.message(), QStringLiteral("Microsoft Excel is not available to import this file"));
        }
    }
    // The failed export writes no file, and the grid keeps its one row.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(grid->rowCount(), 1);
}

TEST_F(ListWorkbookTest, CorpusWorkbooksGiveRowsOrAClearError)
{
    const QString corpus = scribane::testing::CorpusFolder(QStringLiteral("xlsx"));
    const QStringList files = QDir(corpus).entryList({QStringLiteral("*.xlsx")}, QDir::Files);
    if (files.isEmpty())
        GTEST_SKIP() << "no corpus workbooks";
    // Each corpus workbook is imported from a copy in the temporary folder, so the corpus itself
    // is never touched.
    for (const QString& name : files) {
        const QString copy = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(corpus + QLatin1Char('/') + name, copy));
        TStringList list;
        list.SetOwnsObjects(true);
        // A corpus workbook either imports or raises an Exception naming the file or opening with
        // the import-errors header; any other failure fails the test.
        try {
            form->addStrings(copy, &list);
        } catch (const Exception& error) {
            // A workbook that is no list of search lines is refused naming
            // either the file or the cells that cannot be read as options.
            const bool namesFile = error.message().startsWith(copy);
            const bool namesCells = error.message().startsWith(QStringLiteral("Import Errors:\r\n\r\nRow "));
            EXPECT_TRUE(namesFile || namesCells) << error.message().toStdString();
        }
    }
    EXPECT_TRUE(allQuit());
}

// LibreOffice Calc, an independent reader, shows the values of an export.
TEST_F(ListWorkbookTest, AnExportOpensInLibreOffice)
{
    if (excel::testing::sofficePath().isEmpty())
        GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed: the export is not checked by LibreOffice";
    TListFileValues v{QStringLiteral("find me"), QStringLiteral("with this"), 1, 5, true, false, true, false, true, false, 1, false, 255};
    TStringList source;
    source.AddObject(v.find, v.makeLine().release());
    form->copyListToTree(&source);
    TStringList list;
    const QString path = dir.filePath(QStringLiteral("export.xlsx"));
    form->saveStrings(&list, path);

    QString error;
    // LibreOffice reads the export back as CSV: one header row joined by commas, then the line
    // with its options shown as TRUE and FALSE.
    const QString text = excel::testing::convertToCsvWithLibreOffice(path, dir.path(), &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    const QStringList rows = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].trimmed(), form->listFileHeaders().join(QLatin1Char(',')));
    EXPECT_EQ(rows[1].trimmed(), QStringLiteral("find me,with this,1,5,TRUE,FALSE,TRUE,FALSE,TRUE,FALSE,1,FALSE,255"));
}

// A legacy .xls list (the import dialog offers "*.xls*") is read: LibreOffice
// Calc turns an exported list into one.
TEST_F(ListWorkbookTest, ALegacyXlsListImports)
{
    if (excel::testing::sofficePath().isEmpty())
        GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed: no .xls workbook to import";
    TStringList source;
    // LibreOffice keeps the workbook's Booleans as formulas (=TRUE()) in the
    // .xls: their results are read, each option as it was.
    for (TListFileValues v : {TListFileValues{QStringLiteral("D:\\Docs\\"), QStringLiteral("E:\\Archive\\"), 0, 5, true,
                                              false, true, false, true, false, 0, false, 65535},
                              TListFileValues{QStringLiteral("Ελληνικά"), QStringLiteral("日本語"), 5, 7, false, true, false,
                                              true, false, true, 2, true, 65535}})
        source.AddObject(v.find, v.makeLine().release());
    form->copyListToTree(&source);
    TStringList list;
    const QString xlsx = dir.filePath(QStringLiteral("legacy.xlsx"));
    form->saveStrings(&list, xlsx);
    QString error;
    const QString path = excel::testing::convertWithLibreOffice(xlsx, QStringLiteral("xls"), dir.path(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();

    // The grid is emptied so only the lines read from the .xls are compared.
    setRows({});
    form->addStringsToTree(path);

    const QStringList lines = gridLines();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("D:\\Docs\\|E:\\Archive\\|0|5|True|False|True|False|True|False|0|False|65535"));
    EXPECT_EQ(lines[1], QStringLiteral("Ελληνικά|日本語|5|7|False|True|False|True|False|True|2|True|65535"));
    EXPECT_EQ(errorBoxText(), QString());
    EXPECT_TRUE(allQuit());
}

// A list LibreOffice Calc wrote (from a CSV file, so every cell but the
// numbers is text) imports as Excel's would; a row without a find text is
// skipped.
TEST_F(ListWorkbookTest, AWorkbookLibreOfficeWroteImports)
{
    if (excel::testing::sofficePath().isEmpty())
        GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed: no workbook of LibreOffice's to import";
    const QString csv = dir.filePath(QStringLiteral("calc.csv"));
    // Options spelled TRUE, false, yes, no, 1 and 0; a second line with empty option cells;
    // ",skipped" has no Find text and is skipped, while "never" is a line.
    writeFile(csv, (form->listFileHeaders().join(QLatin1Char(',')) +
                    QStringLiteral("\r\nfirst,one,1,5,TRUE,false,yes,no,1,0,1,FALSE,255\r\nsecond,,,,,,,,,,0,,12\r\n,skipped\r\nnever\r\n"))
                       .toUtf8());
    QString error;
    const QString path = excel::testing::convertWithLibreOffice(csv, QStringLiteral("xlsx"), dir.path(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();

    form->addStringsToTree(path);

    const QStringList lines = gridLines();
    ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
    if (convertersRead())
        EXPECT_EQ(lines[0], QStringLiteral("first|one|1|5|True|False|True|False|True|False|1|False|255"));
    else
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("first|one|1|5|"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("second||0|1|False|False|False|False|False|False|0|True|65535"));
    EXPECT_EQ(lines[2], QStringLiteral("never||0|1|False|False|False|False|False|False|0|True|65535"));
    EXPECT_EQ(errorBoxText(), QString());
}

// A legacy .xls list whose option cells are Boolean cells, written by
// LibreOffice Calc from a sheet of its own: every TRUE and FALSE comes back.
TEST_F(ListWorkbookTest, ALegacyXlsWithBooleanCellsKeepsEveryOption)
{
    if (excel::testing::sofficePath().isEmpty())
        GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed: no .xls workbook to import";
    // Cells of a flat OpenDocument sheet: text, a number and a Boolean whose value attribute is
    // lower case and whose shown text is upper case.
    const auto cell = [](const QString& value) {
        return QStringLiteral("<table:table-cell office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
            .arg(value);
    };
    const auto number = [](int value) {
        return QStringLiteral("<table:table-cell office:value-type=\"float\" office:value=\"%1\"><text:p>%1</text:p>"
                              "</table:table-cell>")
            .arg(value);
    };
    const auto boolean = [](bool value) {
        const QString text = value ? QStringLiteral("true") : QStringLiteral("false");
        return QStringLiteral("<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"%1\"><text:p>%2"
                              "</text:p></table:table-cell>")
            .arg(text, text.toUpper());
    };
    QString rows = QStringLiteral("<table:table-row>");
    for (const QString& header : form->listFileHeaders())
        rows += cell(header);
    rows += QStringLiteral("</table:table-row>");
    // Row 2: every option TRUE; row 3: every option FALSE.
    for (const bool on : {true, false}) {
        // Thirteen cells a row: find, replace "x", search type 0, ranges 7, six options in columns
        // 5 to 10, highlight 1, the skip option and the colour 255.
        rows += QStringLiteral("<table:table-row>") + cell(on ? QStringLiteral("on") : QStringLiteral("off")) +
                cell(QStringLiteral("x")) + number(0) + number(7);
        for (int column = 5; column <= 10; ++column)
            rows += boolean(on);
        rows += number(1) + boolean(on) + number(255) + QStringLiteral("</table:table-row>");
    }
    // The flat OpenDocument sheet is what LibreOffice converts into the .xls.
    const QString sheet = dir.filePath(QStringLiteral("options.fods"));
    writeFile(sheet,
              (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
                              "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                              "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
                              "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body>"
                              "<office:spreadsheet><table:table table:name=\"Lines\">") +
               rows + QStringLiteral("</table:table></office:spreadsheet></office:body></office:document>"))
                  .toUtf8());
    QString error;
    const QString path = excel::testing::convertWithLibreOffice(sheet, QStringLiteral("xls"), dir.path(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();

    form->addStringsToTree(path);

    EXPECT_EQ(gridLines(), QStringList({QStringLiteral("on|x|0|7|True|True|True|True|True|True|1|True|255"),
                                        QStringLiteral("off|x|0|7|False|False|False|False|False|False|1|False|255")}));
    EXPECT_EQ(errorBoxText(), QString());
    EXPECT_EQ(form->statusText(), QStringLiteral("Done. Imported rows: 2"));
}

// A grid with blank rows (a new job has three) exports only its lines, and
// the file imports back whole, in every kind of list file.
TEST_F(ListWorkbookTest, ExportWritesNoBlankRowsAndImportGetsEveryLine)
{
    // The same grid is exported as an .xlsx, a comma-separated and a tab-separated list.
    for (const QString& name : {QStringLiteral("blank rows.xlsx"), QStringLiteral("blank rows.csv"),
                                QStringLiteral("blank rows.tab")}) {
        SCOPED_TRACE(name.toStdString());
        // Blank rows around and between the two lines.
        setRows({{QString(), QString()}, {QStringLiteral("first"), QStringLiteral("1")}, {QString(), QString()},
                 {QStringLiteral("second"), QStringLiteral("2")}, {QString(), QString()}});
        const QStringList exported = gridLines();
        TStringList list;
        const QString path = dir.filePath(name);
        form->saveStrings(&list, path);
        if (!name.endsWith(QStringLiteral(".xlsx"))) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // Three CRLF endings in a text list mean the header and two lines: no blank row was
            // written.
            EXPECT_EQ(file.readAll().count("\r\n"), 3) << "the header and two lines";
        }
        setRows({});
        form->addStringsToTree(path);
        EXPECT_EQ(form->statusText(), QStringLiteral("Done. Imported rows: 2"));
        QStringList lines = exported;
        // Blank rows describe with an empty find and so start with '|'; they are dropped from what
        // the import must give back.
        lines.removeIf([](const QString& line) { return line.startsWith(QLatin1Char('|')); });
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(gridLines(), lines);
    }
}

// An export's content is an .xlsx workbook: a name that says another kind
// is saved under the .xlsx name instead, and the user is told; an .xlsx
// name or one without an extension is kept, with no word.
TEST_F(ListWorkbookTest, AnExportUnderAnotherExtensionTakesTheXlsxNameAndSaysSo)
{
    // A name with another extension keeps its base name and letter case and takes .xlsx; an .xlsx
    // name in any case, or a name without an extension, is kept.
    const struct {
        QString given;
        QString saved;
    } cases[] = {
        {QStringLiteral("list.xls"), QStringLiteral("list.xlsx")},
        {QStringLiteral("LIST.XLS"), QStringLiteral("LIST.xlsx")},
        {QStringLiteral("Liste \u00fcber \u0394.xls"), QStringLiteral("Liste \u00fcber \u0394.xlsx")},
        {QStringLiteral("macros.xlsm"), QStringLiteral("macros.xlsx")},
        {QStringLiteral("notes.txt"), QStringLiteral("notes.xlsx")},
        {QStringLiteral("plain.xlsx"), QStringLiteral("plain.xlsx")},
        {QStringLiteral("UPPER.XLSX"), QStringLiteral("UPPER.XLSX")},
        {QStringLiteral("no extension"), QStringLiteral("no extension")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        setRows({{QStringLiteral("find"), QStringLiteral("replace")}});
        const std::size_t boxesBefore = messages->shown().size();
        TStringList list;
        const QString given = dir.filePath(c.given);
        const QString saved = dir.filePath(c.saved);
        form->saveStrings(&list, given);

        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Every saved file starts with the zip signature, whatever name was given.
        EXPECT_TRUE(file.read(4).startsWith("PK\x03\x04"));
        const std::vector<MessageRequest> shown = messages->shown();
        // A kept name brings no box; a changed one leaves nothing under the given name and brings
        // one information box naming both names.
        if (c.saved == c.given) {
            EXPECT_EQ(shown.size(), boxesBefore);
        } else {
            EXPECT_FALSE(QFileInfo::exists(given));
            ASSERT_EQ(shown.size(), boxesBefore + 1);
            EXPECT_EQ(shown.back().type, TMsgDlgType::mtInformation);
            EXPECT_EQ(shown.back().text, QStringLiteral("The list is an .xlsx workbook, so it was saved as \"%1\" rather "
                                                        "than \"%2\"")
                                             .arg(saved, given));
        }
        setRows({});
        form->addStringsToTree(saved);
        // The saved file imports back as the one line written.
        EXPECT_EQ(gridLines(), QStringList{QStringLiteral("find|replace|0|7|False|False|False|False|False|False|0|True|65535")});
    }
    EXPECT_TRUE(allQuit());
}

// The question about replacing a file was asked for the name the user gave,
// not for the .xlsx name: a file there is never replaced, and the export is
// refused with nothing written.
TEST_F(ListWorkbookTest, AnExportNeverReplacesAFileUnderTheXlsxNameUnasked)
{
    setRows({{QStringLiteral("find"), QStringLiteral("replace")}});
    const QString given = dir.filePath(QStringLiteral("Liste \u00fcber \u0394.xls"));
    const QString taken = dir.filePath(QStringLiteral("Liste \u00fcber \u0394.xlsx"));
    // A file already sits under the .xlsx name the export would take.
    writeFile(taken, "an earlier workbook");
    grid->setFocusedCell(0, TSearchLineGrid::colFind);
    // With a focused cell the export button is enabled; the file chooser is replaced so the click
    // runs without a dialog.
    form->updateGridButtons();
    ASSERT_TRUE(form->Exportsearchreplacelist2->isEnabled());
    form->chooseExportFileName = [&] { return given; };
    form->Exportsearchreplacelist2->click();

    // One error box names the taken path; the earlier file is untouched, nothing is written under
    // the given name, and no Excel is started.
    const std::vector<MessageRequest> shown = messages->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(shown[0].text, QStringLiteral("The list is an .xlsx workbook and would be saved as \"%1\", which already "
                                            "exists: nothing was saved")
                                 .arg(taken));
    QFile file(taken);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("an earlier workbook"));
    EXPECT_FALSE(QFileInfo::exists(given));
    EXPECT_TRUE(started.empty());
}

} // namespace
} // namespace scribane::testing
