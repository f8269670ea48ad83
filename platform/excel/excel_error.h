#pragma once
// Errors the Excel stand-in raises: EOleException with the source
// "Microsoft Excel". Messages about a workbook name its file.

#include <QString>

namespace scribane::excel {

// EOleException DISP_E_EXCEPTION, source "Microsoft Excel", with `description`.
[[noreturn]] void raiseExcelError(const QString& description);
// "<path> cannot be opened: <cause>."
[[noreturn]] void raiseCannotOpen(const QString& path, const QString& cause);
// "<path> is not a workbook (.xlsx or .xls): its content is <kind> (<media
// type>)", the kind of file its content shows ("plain text document
// (text/plain)", "HTML document (text/html)").
[[noreturn]] void raiseNotWorkbook(const QString& path);

} // namespace scribane::excel
