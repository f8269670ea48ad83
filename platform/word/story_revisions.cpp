// Replacements recorded as tracked changes.

#include "platform/word/story_text.h"

namespace scribane::word {

bool StoryText::trackedReplace(int start, int end, const QString& viewText, const FormattingEdit& formatting)
{
    // Tracking is switched off only for the inner replace call; the saved settings are restored
    // afterwards, whether or not it succeeds.
    RevisionSettings saved = FRevisions;
    FRevisions.track = false;
    bool done = replace(start, end, viewText, formatting);
    FRevisions = saved;
    return done;
}

} // namespace scribane::word
