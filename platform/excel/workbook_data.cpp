/*
 * Keeps each sheet's cells in a hash keyed by the row shifted left sixteen bits and or-ed with the
 * column, and converts between A1 references and numeric positions.
 */
#include "platform/excel/workbook_data.h"

#include <algorithm>

namespace scribane::excel {

ole::OleVariant SheetData::value(int row, int column) const
{
    return FCells.value(key(row, column));
}

void SheetData::setValue(int row, int column, const ole::OleVariant& value)
{
    // Empty values are removed instead of stored, so the hash holds only filled cells.
    if (value.isEmpty())
        FCells.remove(key(row, column));
    else
        FCells.insert(key(row, column), value);
}

std::vector<std::pair<int, int>> SheetData::filledCells() const
{
    // Sorted keys give row order, then column order, since the column fits in the low sixteen
    // bits: (3,2) has key 196610, below (4,1) at 262145.
    std::vector<quint64> keys(FCells.keyBegin(), FCells.keyEnd());
    std::sort(keys.begin(), keys.end());
    std::vector<std::pair<int, int>> cells;
    cells.reserve(keys.size());
    for (const quint64 k : keys)
        cells.emplace_back(static_cast<int>(k >> 16), static_cast<int>(k & 0xFFFF));
    return cells;
}

bool parseCellReference(const QString& reference, int* row, int* column)
{
    qsizetype i = 0;
    qint64 col = 0;
    // AB12: A gives 1, then B gives 1*26+2 = 28, and the digits give row 12. Lowercase ASCII
    // letters are accepted through toUpper, and the limits are checked as each character is added.
    while (i < reference.size() && reference[i].isLetter() && reference[i].unicode() < 128) {
        col = col * 26 + (reference[i].toUpper().unicode() - 'A' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == reference.size())
        return false;
    qint64 r = 0;
    for (; i < reference.size(); ++i) {
        const QChar c = reference[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        r = r * 10 + (c.unicode() - '0');
        if (r > kMaxRows)
            return false;
    }
    if (r < 1)
        return false;
    *row = static_cast<int>(r);
    *column = static_cast<int>(col);
    return true;
}

QString cellReference(int row, int column)
{
    QString letters;
    // Column 28 gives B from 27 % 26, then c becomes 1 and gives A, so the result is AB.
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

} // namespace scribane::excel
