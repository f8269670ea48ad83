#pragma once
// Reads an .xlsx workbook: every sheet's cell values (shared and inline
// strings with their rich-text runs joined, numbers, Booleans, the cached
// values of formulas, error values as Excel's error values, error_values.h)
// and the active sheet (the workbook view's active tab, else the first
// sheet). Document type
// declarations are never read and entities never resolved.

#include "platform/excel/workbook_data.h"

namespace scribane::excel {

// Raises "<path> is not a workbook (.xlsx or .xls): ..." with the kind of
// file for other files (legacy .xls, OpenDocument, text, Word documents),
// and "<path> cannot be opened: <cause>." for a damaged workbook, one
// without sheets, or one that passes the archive's bounds.
WorkbookData readWorkbook(const QString& path);

} // namespace scribane::excel
