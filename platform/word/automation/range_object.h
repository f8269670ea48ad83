#pragma once
// Word's Range over one story, and the Find and Replacement objects of a
// range. A range is a live span of its story: edits anywhere in the story
// move it as Word moves its ranges.

#include "platform/word/automation/format_objects.h"
#include "platform/word/automation/word_host.h"
#include "platform/word/find/find_execute.h"

namespace scribane::word {

// What a Range and its Find share: the document, the story and the span.
struct RangeState {
    std::shared_ptr<DocumentState> document;
    std::shared_ptr<StorySource> story;
    std::shared_ptr<StoryText> text;     // null for a story without a part
    std::shared_ptr<LiveSpan> span;      // registered with `text`
    LiveSpan emptySpan;                  // the span of a story without a part
    int generation = 0;

    // Raises when the document was closed or its stories rebuilt since.
    void check() const;
    LiveSpan& current() { return span ? *span : emptySpan; }
    int storyLength() const;
};

// Raises when the document's protection forbids editing the range's story;
// under tracked-changes protection the story records its edits as revisions.
void checkEditAllowed(RangeState& range);
// The same with the document's protection type as already read.
void checkEditAllowed(RangeState& range, int protection);

// A Range over [start, end) of `story` (the whole story by default).
ole::OleVariant makeRangeObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                                const std::shared_ptr<StorySource>& story, int start = 0, int end = -1);

class FindObject;

class RangeObject : public WordObject {
public:
    RangeObject(std::shared_ptr<WordHost> host, std::shared_ptr<RangeState> state);
    // What the range covers (for members that take a Range argument).
    const std::shared_ptr<RangeState>& state() const { return FState; }

private:
    std::shared_ptr<RangeState> FState;
    std::shared_ptr<FindObject> FFind; // the same Find for the life of the Range
};

// The criteria and text of a Replacement, shared with its Find.
struct ReplacementState {
    QString text;
    std::shared_ptr<FormatCriteria> format = std::make_shared<FormatCriteria>();
};

class ReplacementObject : public CriteriaObject {
public:
    ReplacementObject(std::shared_ptr<WordHost> host, std::shared_ptr<RangeState> range,
                      std::shared_ptr<ReplacementState> state);
};

class FindObject : public CriteriaObject {
public:
    FindObject(std::shared_ptr<WordHost> host, std::shared_ptr<RangeState> range);

private:
    ole::OleVariant execute(const Arguments& args);

    std::shared_ptr<RangeState> FRange;
    FindRequest FStored; // Text and flags as last put (the criteria are FCriteria)
    std::shared_ptr<ReplacementState> FReplacement;
    std::shared_ptr<ReplacementObject> FReplacementObject;
    bool FFound = false;
};

} // namespace scribane::word
