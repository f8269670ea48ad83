/*
 * Switches a Word add-in off when constructed and back on in restore, both through
 * AddIns.Item(index). Only the index is kept, so restore looks the add-in up again on the
 * application it is given.
 */
#include "engine/connection/office_add_in.h"

namespace scribane {

TAddIn::TAddIn(const ole::OleObject& officeApplication, int i) : FIndex(i)
{
    item(officeApplication, FIndex).put(QStringLiteral("Installed"), false);
}

void TAddIn::restore(const ole::OleObject& officeApplication) const
{
    item(officeApplication, FIndex).put(QStringLiteral("Installed"), true);
}

ole::OleObject TAddIn::item(const ole::OleObject& officeApplication, int i)
{
    return officeApplication.getObject(QStringLiteral("AddIns"))
        .getObject(QStringLiteral("Item"), {ole::OleVariant(std::int32_t(i))});
}

} // namespace scribane
