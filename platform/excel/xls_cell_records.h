#pragma once
// The cell values of a legacy workbook that FreeXL leaves out, read from the
// BIFF records of its workbook stream: Boolean and error cells (BOOLERR) and
// the last calculated results of formulas (FORMULA, with the STRING record
// that follows a text result). Booleans come as Booleans, error values as
// Excel's error values (error_values.h), numbers as doubles, texts as
// strings.

#include "platform/ole/ole_variant.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace scribane::excel {

struct XlsCellRecords {
    struct Sheet {
        QString name;
        // By (row, column) counted from 0; an empty value is an empty result.
        QHash<QPair<int, int>, ole::OleVariant> values;
        // Cells whose value record could not be understood, (row, column)
        // counted from 0.
        QList<QPair<int, int>> unreadable;
    };
    QList<Sheet> sheets; // in the workbook's order of sheets
};

// The records of a workbook stream (BIFF8, or BIFF5 with Latin-1 texts).
// An encrypted stream gives no sheets.
XlsCellRecords parseXlsCellRecords(const QByteArray& stream);
// The workbook stream ("Workbook", else "Book") of the compound file at
// `path`; empty when it has none or cannot be read.
QByteArray readXlsWorkbookStream(const QString& path);

} // namespace scribane::excel
