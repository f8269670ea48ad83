#pragma once
// Reads a legacy Excel workbook (.xls, the BIFF records of Excel 97 to 2003
// and older, in a compound file) through FreeXL: every sheet's cell values
// (text, numbers; dates and times as the text FreeXL gives them). The first
// sheet is the active one. Legacy workbooks are only read, never written.
// Boolean and error cells and the results of formulas come from the workbook
// stream's records (xls_cell_records.h); a cell that cannot be read is an
// error naming its row and column.

#include "platform/excel/workbook_data.h"

namespace scribane::excel {

// Whether the file at `path` starts like a compound file (the container of
// legacy workbooks); false when it cannot be read.
bool isLegacyWorkbookFile(const QString& path);

// Raises "<path> cannot be opened: <cause>." when FreeXL cannot read it
// (damaged, password-protected, not a workbook) or a cell cannot be read.
WorkbookData readLegacyWorkbook(const QString& path);

} // namespace scribane::excel
