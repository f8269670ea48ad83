#pragma once
// Errors the Word stand-in raises: EOleException with the source "Word".
// Messages about a document name it by full path in double quotes and state
// the cause; "Unable to read file" is one of the host's fixed texts and never
// carries more words (the path and reason travel as the inner exception).

#include "platform/ole/ole_errors.h"

#include <QString>

namespace scribane::word {

// EOleException DISP_E_EXCEPTION, source "Word", with `description`.
[[noreturn]] void raiseWordError(const QString& description);

// Word's run-time error 5792 ("The file appears to be corrupted") as the
// code of an EOleException: a part of the document cannot be read. Word
// reads a whole file at Open; this Word reads a part when it is first
// needed, so the error may also come from any later call on the document.
inline constexpr ole::HResult kDocumentDamaged = static_cast<ole::HResult>(0x800A16A0);
// `"<path>"` followed by `tail`, with the code kDocumentDamaged.
[[noreturn]] void raiseDamagedDocument(const QString& path, const QString& tail);
// `"<path>"` followed by `tail` (which starts with " " or ":").
QString documentMessage(const QString& path, const QString& tail);
// The error raiseDocumentError raises, as a failure a call may answer
// instead (ole::Dispatch::tryInvoke).
ole::OleFailure documentFailure(const QString& path, const QString& tail);
[[noreturn]] void raiseDocumentError(const QString& path, const QString& tail);
// "Unable to read file", with the path and the system's reason as inner exception.
[[noreturn]] void raiseUnableToRead(const QString& path, const QString& reason);

inline const QString kUnableToReadFile = QStringLiteral("Unable to read file");

} // namespace scribane::word
