#include "platform/word/model/document_properties.h"

#include "platform/word/model/document_model.h"

namespace scribane::word {

std::optional<QString> documentPropertyText(DocumentModel& model, const QString& name)
{
    // First cut: custom properties only; the built-in ones follow.
    const CustomProperties properties = model.customProperties();
    const int index = properties.indexOf(name);
    if (index < 0)
        return std::nullopt;
    return properties.value(index).toString();
}

} // namespace scribane::word
