// Every cell a list import takes is read as text or the import stops. An
// error value in a workbook (.xlsx, legacy .xls) and bytes a CSV or
// tab-separated file's encoding cannot decode refuse the whole list in every
// column the import reads, with one message naming the cell's row, column and
// header; texts that only look like errors are imported as they stand.
#include "jobmodel/search_line.h"
#include "platform/excel/excel_registration.h"
#include "platform/excel/workbook_data.h"
#include "platform/rtl/exception.h"
#include "shell/grid/list_file_values.h"
#include "tests/platform/excel/xlsx_fixture.h"
#include "tests/shell/search_line_grid_form_fixture.h"

#include <QPushButton>
#include <QTemporaryDir>

namespace scribane::testing {
namespace {

using excel::cellReference;

constexpr int kColumns = 13;

// The error values a sheet can hold. The first seven are those of legacy
// .xls workbooks, each with a formula that gives it in LibreOffice Calc.
const struct {
    const char* text;
    const char* formula;
} kErrorKinds[] = {
    {"#DIV/0!", "=1/0"},  {"#N/A", "=NA()"},       {"#VALUE!", "=\"a\"+1"},       {"#REF!", "=#REF!"},
    {"#NAME?", "=nosuchname()"}, {"#NUM!", "=10^400"}, {"#NULL!", "=#NULL!"},    {"#SPILL!", nullptr},
    {"#CALC!", nullptr},  {"#GETTING_DATA", nullptr}, {"#FIELD!", nullptr},
};

// Bytes of a text list file that are no text: `cell` is the file's text
// with the cell holding them.
struct UndecodableKind {
    const char* name;
    QByteArray (*file)(const QString& text, const QString& marker);
};

// `text` encoded as UTF-8, `bytes` standing where `marker` is.
QByteArray utf8With(const QString& text, const QString& marker, const QByteArray& bytes)
{
    QByteArray encoded = text.toUtf8();
    encoded.replace(marker.toUtf8(), bytes);
    return encoded;
}

// `text` encoded as UTF-16 little-endian after its byte-order mark, the
// code units `units` standing where `marker` is.
QByteArray utf16With(const QString& text, const QString& marker, const QString& units)
{
    QString replaced = text;
    replaced.replace(marker, units);
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : replaced) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

const UndecodableKind kUndecodableKinds[] = {
    {"a byte UTF-8 has not, after UTF-8's byte-order mark",
     [](const QString& text, const QString& marker) { return "\xEF\xBB\xBF" + utf8With(text, marker, "a\xFF" "b"); }},
    {"a sequence UTF-8 cut short",
     [](const QString& text, const QString& marker) { return "\xEF\xBB\xBF" + utf8With(text, marker, "a\xE2\x82" "b"); }},
    {"a NUL byte", [](const QString& text, const QString& marker) { return utf8With(text, marker, QByteArray("a\0b", 3)); }},
    {"a byte Windows-1252 leaves undefined, in a file that is no UTF-8",
     [](const QString& text, const QString& marker) { return utf8With(text, marker, "caf\xE9\x81"); }},
    {"half a surrogate pair in UTF-16",
     [](const QString& text, const QString& marker) { return utf16With(text, marker, QString(QChar(0xD83D)) + "x"); }},
};

class ListFileCells : public SearchLineGridFormTest {
protected:
    void SetUp() override
    {
        SearchLineGridFormTest::SetUp();
        setRows({});
        excel::registerExcelStandIn();
        headers = form->listFileHeaders();
        ASSERT_EQ(headers.size(), kColumns);
    }

    // The values of a line whose every cell is read (highlight 1, so the
    // colour cell counts too), as texts.
    static QStringList validRow(const QString& find)
    {
        return {find, QStringLiteral("X"), QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("false"),
                QStringLiteral("false"), QStringLiteral("false"), QStringLiteral("false"), QStringLiteral("false"),
                QStringLiteral("false"), QStringLiteral("1"), QStringLiteral("true"), QStringLiteral("255")};
    }

    // The refusal of the cell in `row` and `column` (from 1).
    QString refusal(int row, int column, const QString& problem) const
    {
        return QStringLiteral("Import Errors:\r\n\r\nRow %1, column %2 (\"%3\"): %4\r\n")
            .arg(row)
            .arg(column)
            .arg(headers[column - 1], problem);
    }
    static QString errorValue(const QString& text) { return QStringLiteral("\"%1\" is an error value, not text").arg(text); }
    static QString undecodable() { return QStringLiteral("the cell holds bytes that cannot be read as text"); }

    // The message the import of `path` is refused with; "" when it is not.
    QString importErrors(const QString& path)
    {
        try {
            form->addStringsToTree(path);
        } catch (const EConvertError& error) {
            return error.message();
        }
        return QString();
    }

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        excel::testing::writeFile(path, bytes);
        return path;
    }

    // A workbook of the header row and `rows`, each row's cells given as
    // XML by column.
    QString writeWorkbook(const QString& name, const std::vector<QStringList>& rows)
    {
        QString data;
        std::vector<QStringList> all{QStringList()};
        for (const QString& header : headers)
            all[0] << textCell(header);
        all.insert(all.end(), rows.begin(), rows.end());
        for (size_t r = 0; r < all.size(); ++r) {
            data += QStringLiteral("<row r=\"%1\">").arg(r + 1);
            for (int c = 0; c < all[r].size(); ++c)
                if (!all[r][c].isEmpty())
                    data += QString(all[r][c]).replace(QStringLiteral("@CELL@"), cellReference(int(r) + 1, c + 1));
            data += QStringLiteral("</row>");
        }
        return write(name, excel::testing::zipArchive(excel::testing::workbookEntries(
                               {{{QStringLiteral("Lines"), excel::testing::worksheet(data)}}, {}, {}})));
    }
    static QString textCell(const QString& text)
    {
        return QStringLiteral("<c r=\"@CELL@\" t=\"inlineStr\"><is><t>%1</t></is></c>").arg(text.toHtmlEscaped());
    }
    // The cells of validRow(find) as a workbook writes them.
    static QStringList validCells(const QString& find)
    {
        QStringList cells;
        for (const QString& value : validRow(find)) {
            bool number = false;
            value.toInt(&number);
            cells << (number ? QStringLiteral("<c r=\"@CELL@\"><v>%1</v></c>").arg(value) : textCell(value));
        }
        return cells;
    }

    QStringList gridTexts() const
    {
        QStringList texts;
        for (int i = 0; i < grid->rowCount(); ++i)
            if (const TSearchLine* line = grid->lineAt(i))
                texts << line->Search_Box() + QLatin1Char('|') + line->Replace_Box();
        return texts;
    }

    // One line of a text list file.
    static QString textLine(const QStringList& fields, bool csv)
    {
        return fields.join(csv ? QLatin1Char(',') : QLatin1Char('\t')) + QStringLiteral("\r\n");
    }

    QStringList headers;
    QTemporaryDir dir;
};

// An error value in any column of an .xlsx list, of any kind, refuses the
// list: nothing is imported, not even the good row before it.
TEST_F(ListFileCells, AnErrorValueInAnyColumnOfAWorkbookRefusesIt)
{
    for (int column = 1; column <= kColumns; ++column) {
        for (const auto& kind : kErrorKinds) {
            SCOPED_TRACE(QStringLiteral("column %1, %2").arg(column).arg(QLatin1String(kind.text)).toStdString());
            QStringList bad = validCells(QStringLiteral("bad"));
            bad[column - 1] = QStringLiteral("<c r=\"@CELL@\" t=\"e\"><f>X()</f><v>%1</v></c>").arg(QLatin1String(kind.text));
            const QString path = writeWorkbook(QStringLiteral("errors.xlsx"), {validCells(QStringLiteral("good")), bad});
            EXPECT_EQ(importErrors(path), refusal(3, column, errorValue(QLatin1String(kind.text))));
            EXPECT_TRUE(gridTexts().isEmpty());
            EXPECT_NE(form->statusText(), QStringLiteral("Done. Imported rows: 1"));
        }
    }
    EXPECT_TRUE(messages->shown().empty());
}

// Bytes that cannot be read as text in any column of a CSV or tab-separated
// list refuse it the same way.
TEST_F(ListFileCells, UndecodableBytesInAnyColumnOfATextListRefuseIt)
{
    const QString marker = QStringLiteral("@@");
    for (const bool csv : {true, false}) {
        for (int column = 1; column <= kColumns; ++column) {
            for (const UndecodableKind& kind : kUndecodableKinds) {
                SCOPED_TRACE(QStringLiteral("%1, column %2, %3")
                                 .arg(csv ? QStringLiteral("CSV") : QStringLiteral("tab"))
                                 .arg(column)
                                 .arg(QLatin1String(kind.name))
                                 .toStdString());
                QStringList bad = validRow(QStringLiteral("bad"));
                bad[column - 1] = marker;
                const QString text = textLine(headers, csv) + textLine(validRow(QStringLiteral("good")), csv) + textLine(bad, csv);
                const QString path = write(csv ? QStringLiteral("list.csv") : QStringLiteral("list.tab"), kind.file(text, marker));
                EXPECT_EQ(importErrors(path), refusal(3, column, undecodable()));
                EXPECT_TRUE(gridTexts().isEmpty());
            }
        }
    }
    EXPECT_TRUE(messages->shown().empty());
}

// The inverse: texts that look like error values, and characters that are
// odd but decoded from the file's bytes, are imported as text.
TEST_F(ListFileCells, TextsThatOnlyLookOddAreImportedAsTheyStand)
{
    const QString lookAlikes = QStringLiteral("#DIV/0!|#N/A");
    // Workbooks: a shared string, an inline string, a formula's text result.
    const QString strings = QStringLiteral("<si><t>#DIV/0!</t></si>");
    const QString sheet = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                         "<c r=\"B1\" t=\"inlineStr\"><is><t>#N/A</t></is></c></row>"
                                         "<row r=\"2\"><c r=\"A2\" t=\"str\"><f>\"#VALUE!\"</f><v>#VALUE!</v></c>"
                                         "<c r=\"B2\" t=\"str\"><f>\"#REF!\"</f><v>#REF!</v></c></row>");
    const QString workbook = write(QStringLiteral("texts.xlsx"),
                                   excel::testing::zipArchive(excel::testing::workbookEntries(
                                       {{{QStringLiteral("Lines"), excel::testing::worksheet(sheet)}},
                                        excel::testing::sharedStrings(strings),
                                        {}})));
    form->addStringsToTree(workbook);
    EXPECT_EQ(gridTexts(), (QStringList{lookAlikes, QStringLiteral("#VALUE!|#REF!")}));

    const struct {
        const char* name;
        QByteArray bytes;
        QString imported;
    } textFiles[] = {
        {"error texts.csv", "#DIV/0!,#N/A\r\n", lookAlikes},
        {"error texts.tab", "#DIV/0!\t#N/A\r\n", lookAlikes},
        {"replacement character.csv", "\xEF\xBF\xBD,\xC2\x81\r\n", QString(QChar(0xFFFD)) + '|' + QChar(0x81)},
        {"Windows-1252.tab", "caf\xE9\t\x80 5\r\n", QStringLiteral("café|€ 5")},
        {"UTF-16 pair.csv", utf16With(QStringLiteral("@@,x\r\n"), QStringLiteral("@@"), QStringLiteral("😀")),
         QStringLiteral("😀|x")},
    };
    for (const auto& c : textFiles) {
        SCOPED_TRACE(c.name);
        setRows({});
        form->addStringsToTree(write(QString::fromUtf8(c.name), c.bytes));
        EXPECT_EQ(gridTexts(), QStringList{c.imported});
    }
    EXPECT_TRUE(messages->shown().empty());
}

// The workbooks users make: LibreOffice Calc, given formulas that fail,
// writes error values into .xlsx and legacy .xls files. In both formats the
// Replace column with every kind the legacy format holds and every column
// with #DIV/0! (the table above covers the rest); beside them a quoted
// "#DIV/0!" that Calc keeps as text is imported.
TEST_F(ListFileCells, ErrorValuesLibreOfficeWroteRefuseTheList)
{
    if (excel::testing::sofficePath().isEmpty())
        GTEST_SKIP() << "soffice (libreoffice-calc-nogui) is not installed: no workbook of LibreOffice's to import";
    struct Case {
        int column;
        QString kind;
        QString csv;
    };
    const auto csvField = [](const QString& value) {
        return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    };
    const auto csvLine = [&](const QStringList& values) {
        QStringList fields;
        for (const QString& value : values)
            fields << csvField(value);
        return fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    };
    QString text = csvLine(headers) + csvLine(validRow(QStringLiteral("good")));
    std::vector<Case> cases;
    for (int column = 1; column <= kColumns; ++column)
        for (const auto& kind : kErrorKinds) {
            if (!kind.formula || (column != 2 && &kind != kErrorKinds))
                continue;
            QStringList bad = validRow(QStringLiteral("bad"));
            bad[column - 1] = QString::fromLatin1(kind.formula);
            cases.push_back({column, QString::fromLatin1(kind.text),
                             write(QStringLiteral("c%1 %2.csv").arg(column).arg(&kind - kErrorKinds), (text + csvLine(bad)).toUtf8())});
        }
    const QString lookAlike = write(QStringLiteral("look alike.csv"),
                                    (text + csvLine({QStringLiteral("#N/A"), QStringLiteral("#DIV/0!")})).toUtf8());
    for (const QString& format : {QStringLiteral("xls"), QStringLiteral("xlsx")}) {
        QStringList sources{lookAlike};
        for (const Case& c : cases)
            sources << c.csv;
        QString error;
        const QStringList converted = excel::testing::convertAllWithLibreOffice(sources, format, dir.path(), &error);
        ASSERT_EQ(converted.size(), sources.size()) << error.toStdString();

        setRows({});
        form->addStringsToTree(converted[0]);
        EXPECT_EQ(gridTexts(), (QStringList{QStringLiteral("good|X"), QStringLiteral("#N/A|#DIV/0!")})) << format.toStdString();
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(QStringLiteral("%1, column %2, %3").arg(format).arg(cases[i].column).arg(cases[i].kind).toStdString());
            setRows({});
            EXPECT_EQ(importErrors(converted[qsizetype(i) + 1]), refusal(3, cases[i].column, errorValue(cases[i].kind)));
            EXPECT_TRUE(gridTexts().isEmpty());
        }
    }
    EXPECT_TRUE(messages->shown().empty());
}

// The Import button and the "/I=" switch show the refusal and add nothing to
// the rows the grid held.
TEST_F(ListFileCells, TheImportButtonAndSwitchShowTheRefusalAndKeepTheGrid)
{
    QStringList bad = validCells(QStringLiteral("sea"));
    bad[1] = QStringLiteral("<c r=\"@CELL@\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>");
    const QString path = writeWorkbook(QStringLiteral("Liste über Δ.xlsx"), {bad});
    const QString expected = refusal(2, 2, errorValue(QStringLiteral("#DIV/0!")));
    ASSERT_TRUE(expected.contains(QStringLiteral("column 2 (\"Replace with\")"))) << expected.toStdString();

    setRows({{QStringLiteral("kept"), QStringLiteral("k")}});
    form->chooseImportFileName = [&] { return path; };
    form->Importsearchreplacelist2->click();
    form->eachCommandLineParam(QStringLiteral("/I=") + path);

    const std::vector<MessageRequest> shown = messages->shown();
    ASSERT_EQ(shown.size(), 2u);
    for (const MessageRequest& box : shown) {
        EXPECT_EQ(box.type, TMsgDlgType::mtError);
        EXPECT_EQ(box.text, expected);
    }
    EXPECT_EQ(gridTexts(), QStringList{QStringLiteral("kept|k")});
    EXPECT_FALSE(form->statusText().startsWith(QStringLiteral("Done.")));
}

} // namespace
} // namespace scribane::testing
