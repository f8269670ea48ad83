#pragma once
// Word's Fields collections (of the document's main story, of a Range, of
// the Selection), Field, and Document.TablesOfContents. A Field holds its
// XML node, so it stays the same field across edits; the collections are
// read again at every call.

#include "platform/word/automation/word_host.h"
#include "platform/word/model/bookmarks.h"
#include "platform/word/model/fields.h"
#include "platform/word/model/hyperlinks.h"
#include "platform/word/model/shape_hyperlinks.h"

namespace scribane::word {

struct LiveSpan;

// The document's main text story.
std::shared_ptr<StorySource> mainTextStory(DocumentState& document);
// "The object has been deleted." for an object whose XML is gone.
[[noreturn]] void raiseObjectDeleted();
// An Item index or name the collection does not hold.
[[noreturn]] void raiseNoCollectionMember(DocumentState& document);

// The text of a story of `document`; raises "The object has been deleted."
// once the document is closed or the story was read again.
StoryText& liveStoryText(DocumentState& document, const std::shared_ptr<StorySource>& story);
// After the story's XML was changed outside its text: the text is read
// again, the part marked changed (a text box's VML copy brought in step)
// and the document dirty.
void noteStoryXmlEdited(DocumentState& document, const std::shared_ptr<StorySource>& story);
// After markers without characters (bookmarks) were added or removed and
// no run was split: the part is marked changed and the document dirty.
void noteMarkersEdited(DocumentState& document, const std::shared_ptr<StorySource>& story);

// The fields, bookmarks and hyperlinks of a story, read once for each state
// of its view (a long document walked item by item is read once, not once
// per item). Edits that change the view, or the story's XML
// (noteStoryXmlEdited), make them be read again; edits of markers alone
// (bookmarks added or deleted) adjust them in place; a link's address or
// code changed in place leaves its site as it was.
const std::vector<FieldInfo>& cachedStoryFields(DocumentState& document, const std::shared_ptr<StorySource>& story);
std::vector<BookmarkInfo>& cachedStoryBookmarks(DocumentState& document, const std::shared_ptr<StorySource>& story);
const std::vector<HyperlinkSite>& cachedStoryHyperlinks(DocumentState& document, const std::shared_ptr<StorySource>& story);
const std::vector<ShapeHyperlink>& cachedStoryShapeHyperlinks(DocumentState& document, const std::shared_ptr<StorySource>& story);

// The fields of `story` meeting `span` (the whole story when null). A
// story without a part has none.
ole::OleVariant makeFieldsObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                                 const std::shared_ptr<StorySource>& story, std::shared_ptr<LiveSpan> span = nullptr);
// The main story's TOC fields.
ole::OleVariant makeTablesOfContentsObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document);

// Updates one field: nothing when it is locked, of a kind whose result
// stays, or its result is already the new one.
struct FieldUpdateOutcome {
    bool changed = false; // the XML changed
    bool error = false;   // the result is one of Word's error texts
};
FieldUpdateOutcome updateField(DocumentState& document, const XmlNames& names, const FieldInfo& field);

class FieldsObject : public WordObject {
public:
    FieldsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, std::shared_ptr<StorySource> story,
                 std::shared_ptr<LiveSpan> span);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    std::vector<FieldInfo> fields() const;
    ole::OleVariant update();

    std::shared_ptr<DocumentState> FDocument;
    std::shared_ptr<StorySource> FStory;
    std::shared_ptr<LiveSpan> FSpan;
};

class FieldObject : public WordObject {
public:
    FieldObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, std::shared_ptr<StorySource> story,
                pugi::xml_node begin);

protected:
    std::shared_ptr<DocumentState> errorDocument() const override { return FDocument; }

private:
    // The field as it is now; raises when it is gone.
    FieldInfo resolve() const;

    std::shared_ptr<DocumentState> FDocument;
    std::shared_ptr<StorySource> FStory;
    pugi::xml_node FBegin;
};

} // namespace scribane::word
