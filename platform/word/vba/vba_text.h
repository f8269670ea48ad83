#pragma once
// Text in a VBA project's code page (PROJECTCODEPAGE), converted with iconv.

#include <QByteArray>
#include <QString>

namespace scribane::word {

// Whether iconv knows the code page.
bool knownCodePage(quint16 codePage);
// Raises VbaError for an unknown code page or bytes it cannot decode.
QString decodeCodePage(const QByteArray& bytes, quint16 codePage);
// Raises VbaError for an unknown code page or a character it lacks.
QByteArray encodeCodePage(const QString& text, quint16 codePage);

} // namespace scribane::word
