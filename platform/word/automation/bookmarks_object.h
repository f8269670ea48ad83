#pragma once
// Word's Bookmarks collection of a document and Bookmark. The collection
// holds the bookmarks of every story (main text, notes, comments, headers,
// footers and text boxes), sorted by name ignoring case, and leaves hidden
// ("_") bookmarks out; a Bookmark holds its w:bookmarkStart.
//
// Renaming: a caller walks the collection from Count down to 1 and renames
// a bookmark by adding the new name over the old one's range
// (Add(new, Item(i).Range)) and then deleting Item(i). So that Item(i)
// still names the old bookmark and no bookmark is skipped or met twice,
// after an Add the positions stay those the collection had before the
// first Add until the next Count: bookmarks added since have none, and a
// deleted one leaves its position empty. When the new name differs from
// the old one only in case (or not at all), Add renames the bookmark where
// it is, and the Delete through its old position that follows leaves it be.

#include "platform/word/automation/word_host.h"
#include "platform/word/model/bookmarks.h"

namespace scribane::word {

// A bookmark with the story it is in.
struct PlacedBookmark {
    std::shared_ptr<StorySource> story;
    BookmarkInfo bookmark;
};

class BookmarksObject : public WordObject {
public:
    BookmarksObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    ole::OleVariant item(const ole::OleVariant& index);
    ole::OleVariant add(const Arguments& args);

    std::shared_ptr<DocumentState> FDocument;
};

class BookmarkObject : public WordObject {
public:
    // `renameSource` is set for a bookmark got while a rename is pending.
    BookmarkObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, pugi::xml_node start,
                   bool renameSource = false);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    PlacedBookmark resolve() const;

    std::shared_ptr<DocumentState> FDocument;
    pugi::xml_node FStart;
    bool FRenameSource;
};

} // namespace scribane::word
