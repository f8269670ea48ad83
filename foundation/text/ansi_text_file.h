#pragma once
// Text files a user wrote by hand (lists of documents and the like): a
// byte-order mark names the encoding (UTF-8, UTF-16 little- or big-endian);
// without one the text is in the ANSI code page, which is UTF-8 here, and a
// file whose bytes are no UTF-8 is read as Windows-1252, as older versions
// wrote it.

#include "foundation/text/text_encoding.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace scribane {

// The text of `bytes` by the rule above (the byte-order mark left out);
// bytes its encoding does not define become what `undefined` says.
QString DecodeAnsiText(const QByteArray& bytes, TUndefinedBytes undefined = TUndefinedBytes::replacement);

// The lines of `text`: a line ends with CR LF, LF or CR, and a final line
// break adds no empty line.
QStringList SplitTextLines(const QString& text);

// The text of file `fileName` read by the rule above, line breaks as they
// stand, bytes its encoding does not define as `undefined` says. Raises as
// ReadAnsiTextFileLines does.
QString ReadAnsiTextFile(const QString& fileName, TUndefinedBytes undefined = TUndefinedBytes::replacement);

// The lines of file `fileName` read by the rule above (SplitTextLines).
// Raises EFOpenError ("Cannot open file \"<name>\". <reason>") when the file
// cannot be opened and EReadError when it cannot be read.
QStringList ReadAnsiTextFileLines(const QString& fileName);

// Writes `text` to `fileName` in the ANSI code page (UTF-8, no byte-order
// mark), through a file beside it renamed into place: a failed write leaves
// the old file as it was and no partial one. Raises EFCreateError ("Cannot
// create file \"<full name>\". <reason>").
void WriteAnsiTextFile(const QString& fileName, const QString& text);

} // namespace scribane
