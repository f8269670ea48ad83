#pragma once
// Application.Selection, as far as field updates need it: the active
// document's selection, an insertion point at the start of its main story
// until WholeStory selects the whole story; its Fields are those it meets.

#include "platform/word/automation/word_host.h"

namespace scribane::word {

struct LiveSpan;

// What the Application keeps of its selection.
struct SelectionState {
    std::weak_ptr<DocumentState> document;
    std::shared_ptr<StorySource> story;
    std::shared_ptr<LiveSpan> span;
};

class SelectionObject : public WordObject {
public:
    SelectionObject(std::shared_ptr<WordHost> host, std::shared_ptr<SelectionState> state);

private:
    // The selection in the active document (raises when none is open).
    std::shared_ptr<DocumentState> current();
    std::shared_ptr<SelectionState> FState;
};

} // namespace scribane::word
