/*
 * Implements the Selection members that field updates use. Each member first calls current(),
 * which rebinds the selection when the active document has changed or its story was retired: it
 * moves to the first main story, as an insertion point at 0. WholeStory widens the tracked span to
 * the story's length. Fields, Start and End all read that same span.
 */
#include "platform/word/automation/selection_object.h"

#include "platform/word/automation/fields_object.h"
#include "platform/word/story/story_text.h"
#include "platform/word/word_error.h"

namespace scribane::word {

using ole::OleVariant;

SelectionObject::SelectionObject(std::shared_ptr<WordHost> host, std::shared_ptr<SelectionState> state)
    : WordObject(std::move(host))
    , FState(std::move(state))
{
    addMethod(QStringLiteral("WholeStory"), {}, [this](const Arguments&) {
        auto document = current();
        StoryText& text = liveStoryText(*document, FState->story);
        // The span is the one track() returned, so it is changed in place rather than replaced.
        // For a story of 120 characters the selection becomes 0 to 120.
        FState->span->start = 0;
        FState->span->end = text.length();
        return OleVariant();
    });
    addProperty(QStringLiteral("Fields"), [this](const Arguments&) {
        auto document = current();
        return makeFieldsObject(hostPointer(), document, FState->story, FState->span);
    });
    addProperty(QStringLiteral("Start"), [this](const Arguments&) {
        // Called only for its check and rebinding; the returned document is not needed here.
        current();
        return OleVariant(std::int32_t(FState->span->start));
    });
    addProperty(QStringLiteral("End"), [this](const Arguments&) {
        current();
        return OleVariant(std::int32_t(FState->span->end));
    });
}

std::shared_ptr<DocumentState> SelectionObject::current()
{
    auto document = host().activeDocument();
    if (!document)
        raiseWordError(QStringLiteral("This command is not available because no document is open."));
    // A retired story is treated like a change of document, so the old span is dropped and a new
    // one is tracked in the live text.
    if (FState->document.lock() != document || !FState->story || FState->story->retired) {
        // Another document became active: its selection starts at the top.
        FState->document = document;
        FState->story = document->model().stories().firstStory(StoryType::MainText);
        FState->span = liveStoryText(*document, FState->story).track(0, 0);
    }
    return document;
}

} // namespace scribane::word
