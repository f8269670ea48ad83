#pragma once
// Writes a workbook as an .xlsx file: every sheet with its typed cells
// (strings as shared strings, numbers, Booleans), the active sheet kept.
// The file is written beside the target and renamed over it when complete.

#include "platform/excel/workbook_data.h"

namespace scribane::excel {

// Raises "<path> cannot be saved: <cause>." when the file cannot be written.
void writeWorkbook(const WorkbookData& workbook, const QString& path);

} // namespace scribane::excel
