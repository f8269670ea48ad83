#pragma once
// Log calls of the language-file and translation units.
// LOGGER: these forward to the foundation logger (DefaultLogger, LogErrorToFiles)
// once it is part of the build; until then they write nothing.

#include "platform/rtl/exception.h"

#include <QString>

namespace scribane::languagelog {

void always(const QString& text);  // level llNone: written whatever the threshold
void error(const QString& text);
void warning(const QString& text);
void info(const QString& text);
void debug(const QString& text);
// LogErrorToFiles at error (warning = false) or warning level, with the exception.
void errorToFiles(const QString& text, const Exception* exception, bool warning);

} // namespace scribane::languagelog
