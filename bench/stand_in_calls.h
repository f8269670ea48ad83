#pragma once
// The calls to Word the benches' stand-in sides make as the engine makes
// them: the open of a document, the walk over its body stories, and the
// named arguments of a plain line's Find.Execute.

#include "platform/ole/ole_object.h"

#include <QList>
#include <QString>

#include <cstdint>

namespace scribane::bench {

// The engine's placeholder password: a protected document opens without a prompt.
inline const QString PlaceholderPassword = QStringLiteral("zorph");

// Documents.Open as the engine opens a document.
inline ole::OleObject openDocument(const ole::OleObject& word, const QString& file)
{
    return word.getObject(QStringLiteral("Documents"))
        .call(QStringLiteral("Open"), {file, false, false, false, PlaceholderPassword, QString(), false,
                                       PlaceholderPassword, QString(), std::int32_t(0)})
        .toObject();
}

// `search` on every body story (main text, notes, comments, text frames);
// the sum of what it answers.
template <typename Search>
int searchBodyStories(const ole::OleObject& document, Search search)
{
    int changes = 0;
    const ole::OleObject stories = document.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= 5; ++type) {
        // A story type the document lacks is an answer, as the engine asks.
        const ole::OleAnswer item = stories.tryCall(QStringLiteral("Item"), {std::int32_t(type)});
        if (item.failed())
            continue;
        for (ole::OleObject story = item.value.toObject(); story; story = story.getObject(QStringLiteral("NextStoryRange")))
            changes += search(story);
    }
    return changes;
}

// A plain line: match case, whole word, no pattern, no format.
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
