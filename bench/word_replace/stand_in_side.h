// The stand-in's side of the bench: one document through Word's automation
// surface with the calls the engine makes for a replace job.
#pragma once

#include "platform/ole/ole_object.h"

#include <QString>

namespace scribane::bench {

// Documents.Open, unprotect, every occurrence of `word` replaced by `with`
// (whole word, match case; one Execute with Replace:=wdReplaceAll per story
// as the engine does, or with `perHit` one Execute per occurrence) in every
// body story (StoryRanges 1–5 with NextStoryRange) and in every header and
// footer of its own; then protect again and Save when something changed,
// and Close(0). Returns the number of Executes that replaced something.
int replaceInDocument(const ole::OleObject& word, const QString& file, const QString& text, const QString& with,
                      bool perHit = false);

} // namespace scribane::bench
