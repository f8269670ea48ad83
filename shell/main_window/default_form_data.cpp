/*
 * Gives new per-user window data the tip strip switched on by default, and registers the class
 * with the serializer.
 */
#include "shell/main_window/default_form_data.h"

namespace scribane {

TDefaultFormData::TDefaultFormData(QObject* AOwner) : TSerializableObject(AOwner)
{
    SetDefaultPropertyValue(QStringLiteral("ShowTips"), true);
}

void RegisterDefaultFormData()
{
    RegisterClass<TDefaultFormData>();
}

} // namespace scribane
