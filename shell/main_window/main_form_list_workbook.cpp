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
#include "jobmodel/search_line.h"
#include "persistence/object_lists.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"
#include "shell/grid/list_file_values.h"

#include <QCoreApplication>

namespace scribane {

namespace {

const QString kExcelMissing = QStringLiteral("Microsoft Excel is not available to import this file");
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
    // The lines are added once the whole sheet has been read: a list with a
    // cell or row that cannot be read gives none.
    std::vector<TListFileValues> imported;
    TListFileOptionCells options;
    withExcel([&](const ole::OleObject& excel) {
        excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {filename});
        const ole::OleObject sheet = excel.getObject(QStringLiteral("ActiveSheet"));
        const QStringList headers = listFileHeaders();
        // Every row up to the sheet's last filled one: a row without a find
        // text is skipped, so blank rows between lines lose no line.
        const ole::OleObject used = sheet.getObject(QStringLiteral("UsedRange"));
        const int lastRow = used.get(QStringLiteral("Row")).toInt() +
                            used.getObject(QStringLiteral("Rows")).get(QStringLiteral("Count")).toInt() - 1;
        for (int i = 1; i <= lastRow && !options.full(); ++i) {
            if (i % 1000 == 0)
                setStatusText(Format(QStringLiteral("Importing row %d"), {i + 1}));
            if (i == 1 && IsListFileHeader({cellText(sheet, 1, 1), cellText(sheet, 1, 2)}, headers)) {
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
                const auto integer = [&](int column) { return options.integer(i, column, cellText(sheet, i, column)); };
                const auto boolean = [&](int column, bool value) {
                    return options.boolean(i, column, cellText(sheet, i, column), value);
                };
                values.replace = cellText(sheet, i, 2);
                values.searchType = integer(3);
                values.ranges = integer(4);
                values.matchCase = boolean(5, values.matchCase);
                values.wholeWord = boolean(6, values.wholeWord);
                values.matchByte = boolean(7, values.matchByte);
                values.prompt = boolean(8, values.prompt);
                values.insideFieldCodes = boolean(9, values.insideFieldCodes);
                values.firstOnly = boolean(10, values.firstOnly);
                values.highlight = integer(11);
                values.skipIfIdentical = boolean(12, values.skipIfIdentical);
                // The colour counts only for highlight 1; an empty cell
                // keeps the default.
                if (values.highlight == 1 && !cellText(sheet, i, 13).isEmpty())
                    values.replaceHighlightColor = integer(13);
                imported.push_back(values);
            } catch (const std::exception& error) {
                options.rowFailed(i, errorMessage(error));
            }
            QCoreApplication::processEvents();
        }
    });
    options.raiseErrors();
    addImportedLines(imported, list);
    setStatusText(Format(QStringLiteral("Done. Imported rows: %d"), {static_cast<int>(imported.size())}));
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
