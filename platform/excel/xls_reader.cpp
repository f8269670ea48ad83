#include "platform/excel/xls_reader.h"

#include "platform/excel/excel_error.h"
#include "platform/excel/xls_cell_records.h"

#include <QFile>
#include <QFileInfo>

#include <freexl.h>

#include <algorithm>
#include <memory>

namespace scribane::excel {

namespace {

struct FreeXlClose {
    void operator()(const void* handle) const { freexl_close(handle); }
};
using FreeXlHandle = std::unique_ptr<const void, FreeXlClose>;

QString freeXlError(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND: return QStringLiteral("the file does not exist");
    case FREEXL_INSUFFICIENT_MEMORY: return QStringLiteral("there is not enough memory to read it");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("the compound file is damaged (FreeXL error %1)").arg(code);
    default: return QStringLiteral("it is not a readable .xls workbook (FreeXL error %1)").arg(code);
    }
}

ole::OleVariant cellValue(const FreeXL_CellValue& cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT: return ole::OleVariant(static_cast<double>(cell.value.int_value));
    case FREEXL_CELL_DOUBLE: return ole::OleVariant(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return cell.value.text_value ? ole::OleVariant(QString::fromUtf8(cell.value.text_value)) : ole::OleVariant();
    default: return ole::OleVariant();
    }
}

} // namespace

bool isLegacyWorkbookFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(8) == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

WorkbookData readLegacyWorkbook(const QString& path)
{
    if (!QFileInfo(path).isFile())
        raiseCannotOpen(path, QStringLiteral("the file does not exist"));
    const void* raw = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &raw);
    FreeXlHandle handle(raw);
    if (opened != FREEXL_OK)
        raiseCannotOpen(path, freeXlError(opened));
    unsigned int protection = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &protection) == FREEXL_OK && protection == FREEXL_BIFF_OBFUSCATED)
        raiseCannotOpen(path, QStringLiteral("it is protected by a password"));
    unsigned int sheetCount = 0;
    if (const int code = freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheetCount); code != FREEXL_OK)
        raiseCannotOpen(path, freeXlError(code));
    if (sheetCount == 0)
        raiseCannotOpen(path, QStringLiteral("it holds no sheet"));

    // FreeXL leaves out formula results and reads Boolean cells as numbers:
    // those come from the workbook stream's own records.
    const XlsCellRecords records = parseXlsCellRecords(readXlsWorkbookStream(path));
    WorkbookData data;
    for (unsigned short index = 0; index < sheetCount; ++index) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(raw, index, &name) != FREEXL_OK || freexl_select_active_worksheet(raw, index) != FREEXL_OK)
            raiseCannotOpen(path, QStringLiteral("its sheet %1 cannot be read").arg(index + 1));
        SheetData sheet(name ? QString::fromUtf8(name) : QStringLiteral("Sheet%1").arg(index + 1));
        const XlsCellRecords::Sheet* own = nullptr;
        for (const XlsCellRecords::Sheet& candidate : records.sheets)
            if (candidate.name == sheet.name())
                own = &candidate;
        const auto unreadableCell = [&](int row, int column) {
            raiseCannotOpen(path, QStringLiteral("the cell in row %1, column %2 of its sheet %3 cannot be read")
                                      .arg(row + 1)
                                      .arg(column + 1)
                                      .arg(sheet.name()));
        };
        if (own && !own->unreadable.isEmpty())
            unreadableCell(own->unreadable.first().first, own->unreadable.first().second);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_worksheet_dimensions(raw, &rows, &columns) != FREEXL_OK)
            raiseCannotOpen(path, QStringLiteral("its sheet %1 cannot be read").arg(index + 1));
        const unsigned int lastRow = std::min<unsigned int>(rows, kMaxRows);
        const unsigned short lastColumn = std::min<unsigned short>(columns, kMaxColumns);
        for (unsigned int row = 0; row < lastRow; ++row) {
            for (unsigned short column = 0; column < lastColumn; ++column) {
                if (own) {
                    const auto found = own->values.constFind({int(row), int(column)});
                    if (found != own->values.constEnd()) {
                        if (!found->isEmpty())
                            sheet.setValue(static_cast<int>(row) + 1, column + 1, *found);
                        continue;
                    }
                }
                FreeXL_CellValue cell{};
                if (freexl_get_cell_value(raw, row, column, &cell) != FREEXL_OK)
                    unreadableCell(int(row), column);
                const ole::OleVariant value = cellValue(cell);
                if (!value.isEmpty())
                    sheet.setValue(static_cast<int>(row) + 1, column + 1, value);
            }
        }
        data.sheets.push_back(std::move(sheet));
    }
    data.activeSheet = 0;
    return data;
}

} // namespace scribane::excel
