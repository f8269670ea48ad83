#pragma once
// A walk over a story's XML in document order that tells, for every element,
// the view offset where it stands. Markers without characters of their own
// (bookmarks, field characters while codes are hidden) get the offset after
// the characters before them, so a bookmark's or a field's extent reads as
// a view span.

#include "platform/word/story/story_text.h"

#include <functional>

namespace scribane::word {

// Called on entering and on leaving each element. `offset` is the view
// offset before the element's own characters when entering, and after them
// when leaving. Returning false on entering skips the element's children
// (its leaving call still comes).
using StoryNodeVisitor = std::function<bool(const pugi::xml_node& element, int offset, bool leaving)>;

// Walks the segments of `text`. The branch of alternate content that is not
// read, text box contents (other stories) and deleted content (w:del,
// w:moveFrom) are not entered.
void walkStoryNodes(const StoryText& text, const StoryNodeVisitor& visit);

} // namespace scribane::word
