/*
 * Registers one factory under Excel.Application and the pattern Excel.Application.*, so each
 * creation through either gives a fresh ApplicationObject with its own state and no open
 * workbooks.
 */
#include "platform/excel/excel_registration.h"

#include "platform/excel/excel_objects.h"
#include "platform/ole/progid.h"

namespace scribane::excel {

void registerExcelStandIn()
{
    const ole::OleFactory factory = [](const QString&) -> std::shared_ptr<ole::Dispatch> {
        return std::make_shared<ApplicationObject>();
    };
    ole::registerProgId(QStringLiteral("Excel.Application"), factory);
    ole::registerProgId(QStringLiteral("Excel.Application.*"), factory);
}

} // namespace scribane::excel
