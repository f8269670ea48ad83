// The floor of the bench: what rewriting a document costs with libzip alone.
#pragma once

#include <QString>

namespace scribane::bench {

// Inflates word/document.xml, deflates it again at level 6, copies every
// other entry compressed, writes the new package to a temporary file beside
// `file` and renames it over `file`. No XML work. Returns false when libzip
// fails.
bool rewriteWithLibzip(const QString& file);

// The read a document the stand-in leaves unwritten still costs: inflates
// word/document.xml only. False when libzip fails.
bool readWithLibzip(const QString& file);

// fsync of `file` and of its folder, as the stand-in's safe save does.
void syncFileAndFolder(const QString& file);

} // namespace scribane::bench
