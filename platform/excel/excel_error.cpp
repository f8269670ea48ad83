#include "platform/excel/excel_error.h"

#include "platform/ole/ole_errors.h"

namespace scribane::excel {

void raiseExcelError(const QString& description)
{
    throw ole::EOleException(description, ole::DISP_E_EXCEPTION, QStringLiteral("Microsoft Excel"));
}

void raiseCannotOpen(const QString& path, const QString& cause)
{
    raiseExcelError(QStringLiteral("%1 cannot be opened: %2.").arg(path, cause));
}

void raiseNotWorkbook(const QString& path)
{
    raiseExcelError(QStringLiteral("%1 is not an .xlsx workbook").arg(path));
}

} // namespace scribane::excel
