#pragma once
// The built-in blank document that Documents.Add starts from.

#include <QByteArray>

namespace scribane::word {

// The bytes of a minimal .docx package: one empty paragraph, settings and
// the content types and relationships that tie them together.
QByteArray blankDocumentPackage();

} // namespace scribane::word
