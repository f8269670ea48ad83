#pragma once
// What the file registry asks of the job settings class: the class registered
// under the name "TSettings" and the application it belongs to.
//
// A settings class names its application with
//   Q_CLASSINFO("CurrentApplicationID", "qvaScribane")
// (the most-derived declaration wins); a class without one belongs to
// qvaCurrent, as the settings base class does.

#include "persistence/class_registry.h"

#include "foundation/files/identity.h"

namespace scribane {

// The class registered as "TSettings"; raises the class registry's
// "Class TSettings not found" when there is none.
const TClassInfo* GetSettingsClass();
// The application the settings class belongs to.
TQuorvelApplication CurrentApplicationID(const TClassInfo* ASettingsClass);
// AApplicationID unchanged unless it is qvaCurrent; then CurrentApplicationID.
TQuorvelApplication ActualApplicationID(const TClassInfo* ASettingsClass, TQuorvelApplication AApplicationID);

} // namespace scribane
