#include "platform/excel/excel_error.h"

#include "platform/ole/ole_errors.h"

#include <QMimeDatabase>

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
    // By the content alone: a list saved as text under a workbook's name
    // is text.
    const QMimeType kind = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchContent);
    raiseExcelError(QStringLiteral("%1 is not a workbook (.xlsx or .xls): its content is %2 (%3)")
                        .arg(path, kind.comment(), kind.name()));
}

} // namespace scribane::excel
