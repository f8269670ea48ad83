#pragma once
// The document properties as text, by name: the built-in ones by Word's
// English names ("Title", "Author", "Last author", ..., and the names
// DOCPROPERTY fields use: "LastSavedBy", "CreateTime", ...) in
// docProps/core.xml and docProps/app.xml, then the custom ones in
// docProps/custom.xml.

#include <QString>

#include <optional>

namespace scribane::word {

class DocumentModel;

// The value of the built-in property named `name` (case ignored), else of
// the custom property so named, as Word shows it in a DOCPROPERTY field
// (dates as "M/d/yyyy h:mm:ss AM", Yes-or-No values as "Y" or "N"; a
// built-in property without a value gives ""); nullopt when the document
// knows no property of that name.
std::optional<QString> documentPropertyText(DocumentModel& model, const QString& name);

} // namespace scribane::word
