#include "platform/word/model/document_properties.h"

#include "platform/word/model/built_in_properties.h"
#include "platform/word/model/document_model.h"
#include "platform/word/model/property_dates.h"

namespace scribane::word {

namespace {

// A value as a field shows it: dates as "M/d/yyyy h:mm:ss AM", Yes-or-No
// values as "Y" or "N", the rest as their text.
QString fieldText(const ole::OleVariant& value)
{
    switch (value.vt()) {
    case ole::VT_DATE:
        return dateFieldText(value);
    case ole::VT_BOOL:
        return value.toBool() ? QStringLiteral("Y") : QStringLiteral("N");
    default:
        return value.toString();
    }
}

} // namespace

std::optional<QString> documentPropertyText(DocumentModel& model, const QString& name)
{
    const int builtIn = BuiltInProperties::indexOfFieldName(name);
    if (builtIn >= 0) {
        const std::optional<ole::OleVariant> value = BuiltInProperties(model).value(builtIn);
        return value ? fieldText(*value) : QString();
    }
    const CustomProperties properties = model.customProperties();
    const int index = properties.indexOf(name);
    if (index < 0)
        return std::nullopt;
    return fieldText(properties.value(index));
}

} // namespace scribane::word
