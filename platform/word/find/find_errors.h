#pragma once
// Errors of Find: the cause of an invalid search is raised as EFindError
// (one sentence, without the document); Execute turns it into Word's error
// naming the document.

#include "platform/rtl/exception.h"

#include <QString>

namespace scribane::word {

SCRIBANE_EXCEPTION_CLASS(EFindError, Exception);

// Raises the automation error Word gives for a failed call on a document:
// EOleException, source "Word", "\"<path>\": <cause>".
[[noreturn]] void raiseWordError(const QString& documentPath, const QString& cause);

} // namespace scribane::word
