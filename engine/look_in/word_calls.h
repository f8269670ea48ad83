#pragma once
// Small late-bound calls the look-in places share: a collection's count and
// items, a step whose Word errors are ignored, posted calls' errors, and
// Word's story types.

#include "platform/ole/dispatch.h"
#include "platform/ole/ole_errors.h"
#include "platform/ole/ole_object.h"
#include "platform/rtl/exception.h"

#include <QString>

namespace scribane {

// Word's story types run from 1 (main text) to 17 (endnote continuation
// notice).
inline constexpr int LastStoryType = 17;

inline int countOf(const ole::OleObject& collection)
{
    return collection.get(QStringLiteral("Count")).toInt();
}

// Item `index` (a number, or a name where the collection takes one).
inline ole::OleObject itemOf(const ole::OleObject& collection, const ole::OleVariant& index)
{
    return collection.call(QStringLiteral("Item"), {index}).toObject();
}

// Call inside a catch block: rethrows an error that a posted call raised
// (and the call caught here only passed on), so it reaches the handler that
// would have seen it at the posted call.
inline void rethrowIfPosted(const Exception& e)
{
    if (const auto* ole = dynamic_cast<const ole::EOleSysError*>(&e); ole && !ole->postedMember().isEmpty())
        throw;
}

// Word's error 5792, "The file appears to be corrupted": a part of the
// document (a story's text, its markup) cannot be read. It is the
// document's error wherever it shows, never one a place may ignore.
inline constexpr ole::HResult WordDocumentDamaged = static_cast<ole::HResult>(0x800A16A0);

inline bool isDocumentDamaged(const Exception& e)
{
    const auto* ole = dynamic_cast<const ole::EOleSysError*>(&e);
    return ole && ole->errorCode() == WordDocumentDamaged;
}

// Call inside a catch block of a place: rethrows the error of a document
// that cannot be read, so it ends the document with its row.
inline void rethrowIfDamaged(const Exception& e)
{
    if (isDocumentDamaged(e))
        throw;
}

// A call whose failure the caller expects: raises the failure of a document
// that cannot be read (any other failure stays the caller's answer).
inline void raiseIfDamaged(const ole::OleAnswer& answer)
{
    if (answer.failed() && answer.failure->code == WordDocumentDamaged)
        answer.failure->raise();
}

// Runs `step`; a Word error ends it and is ignored, but for a document that
// cannot be read.
template <class Step>
void ignoringErrors(Step&& step)
{
    try {
        step();
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
}

} // namespace scribane
