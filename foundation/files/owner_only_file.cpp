#include "foundation/files/owner_only_file.h"

#include <QFileInfo>
#include <QSaveFile>

namespace scribane {

bool OpenOwnerOnly(QSaveFile& file)
{
    const bool exists = QFileInfo::exists(file.fileName());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (exists || file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return true;
    // The new file is dropped when the object goes.
    file.cancelWriting();
    return false;
}

} // namespace scribane
