#include "foundation/text/shown_value.h"

namespace scribane {

QString ShownValue(const QString& value)
{
    if (value.size() <= ShownValueLength)
        return value;
    // A cut never splits a surrogate pair.
    qsizetype cut = ShownValueLength;
    if (value.at(cut - 1).isHighSurrogate())
        --cut;
    return value.left(cut) + QStringLiteral("... (%1 characters)").arg(value.size());
}

} // namespace scribane
