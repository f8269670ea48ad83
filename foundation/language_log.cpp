#include "foundation/language_log.h"

namespace scribane::languagelog {

// LOGGER: minimal call sites; replace the bodies with DefaultLogger()->log(...)
// and LogErrorToFiles(...) when the logger lands.
void always(const QString&) {}
void error(const QString&) {}
void warning(const QString&) {}
void info(const QString&) {}
void debug(const QString&) {}
void errorToFiles(const QString&, const Exception*, bool) {}

} // namespace scribane::languagelog
