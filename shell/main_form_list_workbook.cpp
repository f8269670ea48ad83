// TForm1's search-line list files kept as Excel workbooks, read and written
// through Excel's automation interface.
#include "shell/main_form.h"

#include "platform/rtl/exception.h"

namespace scribane {

void TForm1::addStringsFromWorkbook(const QString& filename, TStringList* list)
{
    (void)filename;
    (void)list;
    throw Exception(QStringLiteral("Microsoft Excel is not available to import this file"));
}

void TForm1::saveStringsToWorkbook(TStringList* list, const QString& filename)
{
    (void)filename;
    (void)list;
    throw Exception(QStringLiteral("Microsoft Excel is not available to import this file"));
}

} // namespace scribane
