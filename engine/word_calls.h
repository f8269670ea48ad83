#pragma once
// Small late-bound calls the look-in places share: a collection's count and
// items, a step whose Word errors are ignored, and Word's story types.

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

// Runs `step`; a Word error ends it and is ignored.
template <class Step>
void ignoringErrors(Step&& step)
{
    try {
        step();
    } catch (const Exception&) {
    }
}

} // namespace scribane
