#pragma once
// The named arguments of the Find.Execute the benches make, as the engine
// makes it for a plain line (match case, whole word, no pattern, no format).

#include "platform/ole/ole_object.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace scribane::bench {

inline QList<ole::NamedArgument> findArguments(const QString& text, const QString& with, std::int32_t wrap,
                                               std::int32_t replace)
{
    return {
        {QStringLiteral("FindText"), text},         {QStringLiteral("MatchCase"), true},
        {QStringLiteral("MatchWholeWord"), true},   {QStringLiteral("MatchWildcards"), false},
        {QStringLiteral("MatchSoundsLike"), false}, {QStringLiteral("MatchAllWordForms"), false},
        {QStringLiteral("Forward"), true},          {QStringLiteral("Wrap"), wrap},
        {QStringLiteral("Format"), false},          {QStringLiteral("ReplaceWith"), with},
        {QStringLiteral("Replace"), replace},
    };
}

} // namespace scribane::bench
