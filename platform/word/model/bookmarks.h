#pragma once
// The bookmarks of a story: w:bookmarkStart and the w:bookmarkEnd of the
// same w:id, as view spans; Word's rule for names; adding and removing the
// markers.

#include "platform/word/story/story_text.h"

#include <QString>

#include <vector>

namespace scribane::word {

class Package;

struct BookmarkInfo {
    QString name;
    QString id;
    pugi::xml_node start; // the w:bookmarkStart
    pugi::xml_node end;   // the w:bookmarkEnd of the same id (null when missing)
    int startOffset = 0;
    int endOffset = 0;
    // Hidden bookmarks ("_Toc...", "_Ref...", "_GoBack") start with "_".
    bool isHidden() const { return name.startsWith(QLatin1Char('_')); }
};

// Every bookmark of the story, in the order the bookmarks start (hidden ones
// included; deleted text and text boxes left out).
std::vector<BookmarkInfo> storyBookmarks(const StoryText& text);

// Word's rule: a letter first, then letters, digits and "_", at most 40 characters.
bool isValidBookmarkName(const QString& name);

// Removes the bookmark's markers.
void removeBookmarkMarkers(const BookmarkInfo& bookmark);

// Inserts run-level markers named `name` with w:id `id` around the view
// span [start, end) of `text`. Where an end of the span falls inside a run,
// the run is split and the story read again (`runsSplit` tells). Returns
// the new bookmark (its start null when the span has no place in the XML).
BookmarkInfo insertBookmarkMarkers(StoryText& text, int start, int end, const QString& name, const QString& id, bool& runsSplit);

// Inserts markers named `name` with w:id `id` beside those of `other`
// (just before its start and just after its end), so the new bookmark
// spans what `other` spans, table columns included. Nothing is split.
BookmarkInfo insertBookmarkMarkersBeside(const XmlNames& w, const BookmarkInfo& other, const QString& name, const QString& id);

// A text box has a second copy for readers without DrawingML (the VML
// Fallback), which is no story. The markers of a bookmark in the read copy
// have their counterparts there by name: `fallbackBookmarkOf` finds the
// counterpart of `bookmark` named `name` (its start null when the bookmark
// lies in no such box, or the copy holds no bookmark of that name).
BookmarkInfo fallbackBookmarkOf(const XmlNames& w, const BookmarkInfo& bookmark, const QString& name);

// The highest numeric w:id of the document's story parts (-1 without one).
long long highestBookmarkId(Package& package);

} // namespace scribane::word
