// TForm1's search-line list files kept as Excel workbooks, read and written
// through Excel's automation interface ("Excel.Application").
//
// Rows without a find text are blank: export leaves them out and import
// skips them, up to the sheet's last filled row.
//
// A cell's text is its Value as text: a number gives its shortest decimal
// form (3.0 gives "3"), a Boolean "True" or "False" (which StrtoBool reads
// back in any letter case), an empty cell "".
#include "shell/main_window/main_form.h"

#include "foundation/text/format.h"
#include "foundation/threads/messages.h"
#include "jobmodel/search_line.h"
#include "persistence/object_lists.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"
#include "shell/grid/list_file_values.h"

#include <QCoreApplication>

namespace scribane {

namespace {

const QString kExcelMissing = QStringLiteral("Microsoft Excel is not available to import this file");
// The most error text one import collects.
constexpr qsizetype kMaxErrorText = 255;

ole::OleObject startExcel()
{
    try {
        return ole::createOleObject(QStringLiteral("Excel.Application"));
    } catch (const std::exception&) {
        throw Exception(kExcelMissing);
    }
}

// Runs `work` with Excel and quits Excel afterwards, also when `work` raises.
template <typename Work>
void withExcel(Work work)
{
    ole::OleObject excel = startExcel();
    try {
        work(excel);
    } catch (...) {
        try {
            excel.call(QStringLiteral("Quit"));
        } catch (const std::exception&) {
            // The first failure is the one to report.
        }
        throw;
    }
    excel.call(QStringLiteral("Quit"));
}

ole::OleObject cell(const ole::OleObject& sheet, int row, int column)
{
    return sheet.getObject(QStringLiteral("Cells"), {row, column});
}

ole::OleVariant cellValue(const ole::OleObject& sheet, int row, int column)
{
    return cell(sheet, row, column).get(QStringLiteral("Value"));
}

QString cellText(const ole::OleObject& sheet, int row, int column)
{
    return cellValue(sheet, row, column).toString();
}

QString errorMessage(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

} // namespace

void TForm1::addStringsFromWorkbook(const QString& filename, TStringList* list)
{
    QString errors;
    int imported = 0;
    withExcel([&](const ole::OleObject& excel) {
        excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {filename});
        const ole::OleObject sheet = excel.getObject(QStringLiteral("ActiveSheet"));
        const QStringList headers = listFileHeaders();
        // Every row up to the sheet's last filled one: a row without a find
        // text is skipped, so blank rows between lines lose no line.
        const ole::OleObject used = sheet.getObject(QStringLiteral("UsedRange"));
        const int lastRow = used.get(QStringLiteral("Row")).toInt() +
                            used.getObject(QStringLiteral("Rows")).get(QStringLiteral("Count")).toInt() - 1;
        for (int i = 1; i <= lastRow; ++i) {
            if (i % 1000 == 0)
                setStatusText(Format(QStringLiteral("Importing row %d"), {i + 1}));
            if (i == 1 && cellText(sheet, 1, 1) == headers[0] && cellText(sheet, 1, 2) == headers[1]) {
                QCoreApplication::processEvents();
                continue;
            }
            TListFileValues values;
            values.find = cellText(sheet, i, 1);
            if (values.find.isEmpty()) {
                QCoreApplication::processEvents();
                continue;
            }
            try {
                values.replace = cellText(sheet, i, 2);
                values.searchType = cellValue(sheet, i, 3).toInt();
                values.ranges = cellValue(sheet, i, 4).toInt();
                values.matchCase = StrtoBool(cellText(sheet, i, 5), values.matchCase);
                values.wholeWord = StrtoBool(cellText(sheet, i, 6), values.wholeWord);
                values.matchByte = StrtoBool(cellText(sheet, i, 7), values.matchByte);
                values.prompt = StrtoBool(cellText(sheet, i, 8), values.prompt);
                values.insideFieldCodes = StrtoBool(cellText(sheet, i, 9), values.insideFieldCodes);
                values.firstOnly = StrtoBool(cellText(sheet, i, 10), values.firstOnly);
                values.highlight = MyStrToInt(cellText(sheet, i, 11), i - 1);
                values.skipIfIdentical = StrtoBool(cellText(sheet, i, 12), values.skipIfIdentical);
                if (values.highlight == 1) {
                    const QString colour = cellText(sheet, i, 13);
                    if (!colour.isEmpty())
                        values.replaceHighlightColor = MyStrToInt(colour, i - 1);
                }
                addImportedLine(values, list);
                ++imported;
            } catch (const std::exception& error) {
                errors += QStringLiteral("Row:") + QString::number(i) + QStringLiteral(" Error:") + errorMessage(error) +
                          QStringLiteral("\r\n");
            }
            QCoreApplication::processEvents();
            if (errors.size() > kMaxErrorText)
                break;
        }
    });
    setStatusText(Format(QStringLiteral("Done. Imported rows: %d"), {imported}));
    if (!errors.isEmpty()) {
        // The box shows the first characters; a cut text ends in "...".
        QString shown = errors.left(kMaxErrorText);
        if (errors.size() > kMaxErrorText)
            shown += QStringLiteral("...");
        ShowError(QStringLiteral("Import Errors:\r\n\r\n") + shown);
    }
}

void TForm1::saveStringsToWorkbook(TStringList* list, const QString& filename)
{
    withExcel([&](const ole::OleObject& excel) {
        const ole::OleObject book = excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Add")).toObject();
        const ole::OleObject sheet = excel.getObject(QStringLiteral("ActiveSheet"));
        const QStringList headers = listFileHeaders();
        for (int c = 0; c < headers.size(); ++c)
            cell(sheet, 1, c + 1).put(QStringLiteral("Value"), headers[c]);
        int row = 2;
        for (int k = 0; k < list->Count(); ++k) {
            setStatusText(Format(QStringLiteral("Exporting row %d"), {k + 1}));
            const auto* line = qobject_cast<const TSearchLine*>(list->Objects(k));
            if (!line || IsBlankListLine(*line))
                continue;
            const TListFileValues v = TListFileValues::fromLine(*line);
            const QList<ole::OleVariant> values{v.find,     v.replace,   v.searchType, v.ranges,           v.matchCase,
                                             v.wholeWord, v.matchByte, v.prompt,     v.insideFieldCodes, v.firstOnly,
                                             v.highlight, v.skipIfIdentical, v.replaceHighlightColor};
            for (int c = 0; c < values.size(); ++c)
                cell(sheet, row, c + 1).put(QStringLiteral("Value"), values[c]);
            ++row;
            QCoreApplication::processEvents();
        }
        book.call(QStringLiteral("SaveAs"), {filename});
    });
}

} // namespace scribane
