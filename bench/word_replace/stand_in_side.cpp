/*
 * Runs the bench's replace job on one Word document through automation, in the same steps the
 * engine takes. replaceInDocument opens the file and lifts any protection. It then has
 * replaceInStory run over every body story and over each header and footer that
 * replaceInHeadersAndFooters picks. When something changed, it protects again and saves, and it
 * always closes. The bool perHit chooses between one replace-all Execute per story and one Execute
 * per hit, for comparison.
 */
#include "bench/word_replace/stand_in_side.h"

#include "bench/stand_in_calls.h"
#include "platform/rtl/exception.h"

namespace scribane::bench {

using ole::OleObject;

namespace {

// As the engine does: one Execute with Replace:=wdReplaceAll on the story's
// range, wrapping. With perHit (the engine's earlier way, kept to compare):
// a copy of the range, one replacement per Execute, then on from the end of
// the new text.
int replaceInStory(const OleObject& story, const QString& text, const QString& with, bool perHit)
{
    const bool replaceAll = !perHit;
    // Replace-all works on the story range itself. The per-hit mode works on a copy, so collapsing
    // and stretching it never moves the story's own range.
    const OleObject range = replaceAll ? story : story.getObject(QStringLiteral("Duplicate"));
    const OleObject find = range.getObject(QStringLiteral("Find"));
    find.call(QStringLiteral("ClearFormatting"));
    find.getObject(QStringLiteral("Replacement")).call(QStringLiteral("ClearFormatting"));
    const QList<ole::NamedArgument> arguments = findArguments(text, with, replaceAll ? 1 : 0, replaceAll ? 2 : 1);
    if (replaceAll)
        return find.call(QStringLiteral("Execute"), {}, arguments).toBool() ? 1 : 0;
    int count = 0;
    int lastStart = -1;
    int lastStoryEnd = -1;
    while (find.call(QStringLiteral("Execute"), {}, arguments).toBool()) {
        ++count;
        range.call(QStringLiteral("Collapse"), {}, {{QStringLiteral("Direction"), std::int32_t(0)}});
        // The story's end is read again after every hit because each replacement can change the
        // story's length.
        const int start = range.get(QStringLiteral("Start")).toInt();
        const int storyEnd = story.get(QStringLiteral("End")).toInt();
        range.put(QStringLiteral("End"), storyEnd);
        // Stops when the collapsed start has not moved and the story has not changed length. For
        // example, a hit leaving start 10 and end 500 twice in a row ends the loop, and that last
        // hit is still counted.
        if (start <= lastStart && storyEnd == lastStoryEnd)
            break;
        lastStart = start;
        lastStoryEnd = storyEnd;
    }
    return count;
}

int replaceInHeadersAndFooters(const OleObject& document, const QString& text, const QString& with, bool perHit)
{
    int changes = 0;
    const OleObject sections = document.getObject(QStringLiteral("Sections"));
    const int count = sections.get(QStringLiteral("Count")).toInt();
    for (int s = 1; s <= count; ++s) {
        const OleObject section = sections.call(QStringLiteral("Item"), {std::int32_t(s)}).toObject();
        for (const QString& which : {QStringLiteral("Headers"), QStringLiteral("Footers")})
            for (int k = 1; k <= 3; ++k) {
                const OleObject item = section.getObject(which).call(QStringLiteral("Item"), {std::int32_t(k)}).toObject();
                // Section 1 is always searched. A later section's header or footer is searched
                // only when not linked to the previous one, so linked text is replaced and counted
                // once.
                if (item.get(QStringLiteral("Exists")).toBool() && (s == 1 || !item.get(QStringLiteral("LinkToPrevious")).toBool()))
                    changes += replaceInStory(item.getObject(QStringLiteral("Range")), text, with, perHit);
            }
    }
    return changes;
}

} // namespace

int replaceInDocument(const OleObject& word, const QString& file, const QString& text, const QString& with, bool perHit)
{
    const OleObject document = openDocument(word, file);
    try {
        int protection = -1;
        try {
            // A document whose ProtectionType cannot be read keeps -1 and is handled as
            // unprotected.
            protection = document.get(QStringLiteral("ProtectionType")).toInt();
        } catch (const Exception&) {
        }
        if (protection != -1)
            document.call(QStringLiteral("Unprotect"), {PlaceholderPassword});
        document.get(QStringLiteral("ReadOnlyRecommended"));
        const int changes = searchBodyStories(document,
                                              [&](const OleObject& story) {
                                                  return replaceInStory(story, text, with, perHit);
                                              }) +
                            replaceInHeadersAndFooters(document, text, with, perHit);
        // Protection is put back only on the save path. When nothing changed, the document is
        // closed as it was opened.
        if (changes > 0) {
            if (protection != -1) {
                QList<ole::NamedArgument> arguments = {{QStringLiteral("Type"), std::int32_t(protection)}};
                if (protection != 1)
                    arguments.append({QStringLiteral("NoReset"), true});
                document.call(QStringLiteral("Protect"), {}, arguments);
            }
            document.call(QStringLiteral("Save"));
        }
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
        return changes;
    } catch (const Exception&) {
        // The document is closed on failure too, and the error then goes on to the caller.
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
        throw;
    }
}

} // namespace scribane::bench
