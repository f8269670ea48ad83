// Loading a persisted object from its file-registry file. The readers of the
// serializer's formats fill this in; until they exist the operation reports
// that it cannot load.

#include "persistence/serializable_object.h"

namespace scribane {

void TSerializableObject::LoadFromFileRegistry(const QString& AFileName)
{
    throw ENotImplemented(QStringLiteral("Not implemented: LoadFromFileRegistry(") + AFileName + u')');
}

} // namespace scribane
