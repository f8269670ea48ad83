#pragma once
// A workbook's content as the stand-in keeps it: its sheets, each a map of
// cell values by position, and the active sheet. A value is empty, a string,
// a number (a double), a Boolean or one of Excel's error values
// (error_values.h).

#include "platform/ole/ole_variant.h"

#include <QHash>
#include <QString>

#include <vector>

namespace scribane::excel {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

class SheetData {
public:
    explicit SheetData(QString name = QString()) : FName(std::move(name)) {}

    const QString& name() const { return FName; }
    // The value at (row, column), counted from 1; empty when none.
    ole::OleVariant value(int row, int column) const;
    // An empty value clears the cell.
    void setValue(int row, int column, const ole::OleVariant& value);
    // The filled cells as (row, column) in row order, then column order.
    std::vector<std::pair<int, int>> filledCells() const;

private:
    static quint64 key(int row, int column) { return (quint64(row) << 16) | quint64(column); }
    QString FName;
    QHash<quint64, ole::OleVariant> FCells;
};

struct WorkbookData {
    std::vector<SheetData> sheets;
    int activeSheet = 0;
};

// "A1" style references: column letters, then the row ("AB12" -> row 12,
// column 28). False for anything else or positions outside the sheet.
bool parseCellReference(const QString& reference, int* row, int* column);
QString cellReference(int row, int column);

} // namespace scribane::excel
