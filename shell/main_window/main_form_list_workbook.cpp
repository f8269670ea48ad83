// TForm1's search-line list files kept as Excel workbooks, read and written
// through Excel's automation interface ("Excel.Application").
//
// Rows without a find text are blank: export leaves them out and import
// skips them, up to the sheet's last filled row.
//
// A cell's text is its Value as text: a number gives its shortest decimal
// form (3.0 gives "3"), a Boolean "True" or "False" (which StrtoBool reads
// back in any letter case), an empty cell "". A cell holding an error value
// (#DIV/0!, #N/A: Excel gives it as VT_ERROR) has no text: it refuses the
// list, in every column the import reads.
#include "shell/main_window/main_form.h"

#include "foundation/text/format.h"
#include "foundation/threads/messages.h"
#include "jobmodel/search_line.h"
#include "persistence/object_lists.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"
#include "shell/grid/list_file_values.h"

#include <QCoreApplication>
#include <QFileInfo>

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

// The text of a cell that is not read as a line's value (the header's).
QString plainCellText(const ole::OleObject& sheet, int row, int column)
{
    const ole::OleVariant value = cellValue(sheet, row, column);
    return value.vt() == ole::VT_ERROR ? QString() : value.toString();
}

// The text of a cell the import takes; an error value is kept in `cells`
// as a cell that cannot be read, and reads "".
QString cellText(const ole::OleObject& sheet, int row, int column, TListFileCells& cells)
{
    const ole::OleVariant value = cellValue(sheet, row, column);
    if (value.vt() != ole::VT_ERROR)
        return value.toString();
    cells.errorValue(row, column, cell(sheet, row, column).get(QStringLiteral("Text")).toString());
    return QString();
}

// The name a list exported as a workbook is saved under. Excel, given only
// a name, writes an .xlsx workbook whatever it says: a name whose extension
// is another one ("list.xls") takes ".xlsx" in its place, so the file holds
// what its name says. A name without an extension stays as it is.
QString workbookFileName(const QString& filename)
{
    const QFileInfo info(filename);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return filename;
    return filename.chopped(suffix.size()) + QStringLiteral("xlsx");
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
    const QStringList headers = listFileHeaders();
    TListFileCells cells(headers);
    withExcel([&](const ole::OleObject& excel) {
        excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {filename});
        const ole::OleObject sheet = excel.getObject(QStringLiteral("ActiveSheet"));
        // Every row up to the sheet's last filled one: a row without a find
        // text is skipped, so blank rows between lines lose no line.
        const ole::OleObject used = sheet.getObject(QStringLiteral("UsedRange"));
        const int lastRow = used.get(QStringLiteral("Row")).toInt() +
                            used.getObject(QStringLiteral("Rows")).get(QStringLiteral("Count")).toInt() - 1;
        for (int i = 1; i <= lastRow && !cells.full(); ++i) {
            if (i % 1000 == 0)
                setStatusText(Format(QStringLiteral("Importing row %d"), {i + 1}));
            if (i == 1 && IsListFileHeader({plainCellText(sheet, 1, 1), plainCellText(sheet, 1, 2)}, headers)) {
                QCoreApplication::processEvents();
                continue;
            }
            TListFileValues values;
            const auto text = [&](int column) { return cells.text(i, column, cellText(sheet, i, column, cells)); };
            values.find = text(1);
            if (values.find.isEmpty()) {
                QCoreApplication::processEvents();
                continue;
            }
            try {
                const auto integer = [&](int column) { return cells.integer(i, column, cellText(sheet, i, column, cells)); };
                const auto boolean = [&](int column, bool value) {
                    return cells.boolean(i, column, cellText(sheet, i, column, cells), value);
                };
                values.replace = text(2);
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
                if (values.highlight == 1 && !cellValue(sheet, i, 13).isEmpty())
                    values.replaceHighlightColor = integer(13);
                imported.push_back(values);
            } catch (const std::exception& error) {
                cells.rowFailed(i, errorMessage(error));
            }
            QCoreApplication::processEvents();
        }
    });
    cells.raiseErrors();
    addImportedLines(imported, list);
    setStatusText(Format(QStringLiteral("Done. Imported rows: %d"), {static_cast<int>(imported.size())}));
}

void TForm1::saveStringsToWorkbook(TStringList* list, const QString& filename)
{
    const QString target = workbookFileName(filename);
    const bool renamed = target != filename;
    // Whoever chose the name was asked about replacing that file, not this
    // one.
    if (renamed && QFileInfo::exists(target))
        throw Exception(Format(QStringLiteral("The list is an .xlsx workbook and would be saved as \"%s\", which "
                                              "already exists: nothing was saved"),
                               {target}));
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
        book.call(QStringLiteral("SaveAs"), {target});
    });
    if (renamed)
        ShowInformation(Format(QStringLiteral("The list is an .xlsx workbook, so it was saved as \"%s\" rather than "
                                              "\"%s\""),
                               {target, filename}));
}

} // namespace scribane
