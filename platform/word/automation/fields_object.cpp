/*
 * Serves the Fields, Field and TablesOfContents automation objects from a per-story cache of
 * fields, bookmarks and hyperlinks. The cache is keyed by the StoryText and keyed again by the
 * buffer of that text's view. Collections filter a fresh copy of the cached list on every call. A
 * Field keeps only its begin XML node and finds its current FieldInfo by that node each time it is
 * used. Any change to field XML must go through noteStoryXmlEdited, which rebuilds the text and
 * drops the story's cache entry so the next read starts over.
 */
#include "platform/word/automation/fields_object.h"

#include "platform/word/automation/range_object.h"
#include "platform/word/model/field_update.h"
#include "platform/word/story/story_text.h"
#include "platform/word/word_error.h"

#include <map>
#include <mutex>

namespace scribane::word {

using ole::OleVariant;

namespace {

// Compared against fieldType(field.code) to pick out table-of-contents fields from the main story.
constexpr int kTableOfContentsType = 13;

// The main story's table-of-contents fields.
std::vector<FieldInfo> tablesOfContents(DocumentState& document)
{
    // This is a filtered copy, so it stays valid after the cache entry it was read from is reset.
    std::vector<FieldInfo> out;
    for (const FieldInfo& field : cachedStoryFields(document, mainTextStory(document)))
        if (fieldType(field.code) == kTableOfContentsType)
            out.push_back(field);
    return out;
}

// A table of contents: its Update keeps the result (page numbers and
// headings are not laid out here).
class TableOfContentsObject : public WordObject {
public:
    TableOfContentsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document) : WordObject(std::move(host))
    {
        addMethod(QStringLiteral("Update"), {}, [document](const Arguments&) {
            document->model();
            return OleVariant();
        });
        addMethod(QStringLiteral("UpdatePageNumbers"), {}, [document](const Arguments&) {
            document->model();
            return OleVariant();
        });
    }
};

class TablesOfContentsObject : public WordObject {
public:
    TablesOfContentsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document) : WordObject(std::move(host))
    {
        addProperty(QStringLiteral("Count"), [document](const Arguments&) {
            return OleVariant(std::int32_t(tablesOfContents(*document).size()));
        });
        addProperty(
            QStringLiteral("Item"),
            [this, document](const Arguments& args) {
                const int index = args.value(0).toInt();
                // Index is 1-based and checked against a fresh count: with two tables, Item(0) and
                // Item(3) both raise.
                if (index < 1 || index > static_cast<int>(tablesOfContents(*document).size()))
                    raiseNoCollectionMember(*document);
                return makeObject<TableOfContentsObject>(hostPointer(), document);
            },
            {}, {QStringLiteral("Index")});
        setDefaultMember(QStringLiteral("Item"));
    }
};

// What a story's places were read from: its text and the view it had.
struct PlacesCache {
    // A weak reference, so the cache never keeps a StoryText alive; entries whose text has expired
    // are swept in placesOf.
    std::weak_ptr<StoryText> text;
    QString view; // shares the view's buffer: an edit of the view detaches it
    // Each list stays nullopt until it is first asked for under the current view, and is then read
    // once.
    std::optional<std::vector<FieldInfo>> fields;
    std::optional<std::vector<BookmarkInfo>> bookmarks;
    std::optional<std::vector<HyperlinkSite>> hyperlinks;
    std::optional<std::vector<ShapeHyperlink>> shapeHyperlinks;
};

std::mutex placesMutex;
// Process-wide and keyed by the StoryText's address; placesMutex guards the map itself, not the
// lists inside an entry.
std::map<const StoryText*, PlacesCache> placesCaches;

PlacesCache& placesOf(DocumentState& document, const std::shared_ptr<StorySource>& story)
{
    // Called for its check alone: a closed document, or a null, retired or placeholder story,
    // raises before the cache is touched.
    liveStoryText(document, story);
    const std::shared_ptr<StoryText> text = document.text(story);
    std::lock_guard<std::mutex> lock(placesMutex);
    // Removing expired entries first means a new StoryText allocated at a freed address starts
    // from a fresh entry.
    std::erase_if(placesCaches, [](const auto& entry) { return entry.second.text.expired(); });
    PlacesCache& cache = placesCaches[text.get()];
    // A new entry has an empty weak_ptr and is always reset here. An entry is also reset when its
    // view no longer shares the cached buffer (an edit detaches it) or has a different size.
    if (cache.text.lock() != text || cache.view.constData() != text->view().constData() || cache.view.size() != text->view().size()) {
        cache = PlacesCache();
        cache.text = text;
        cache.view = text->view();
    }
    // The reference outlives the lock; std::map keeps it valid until its entry is erased.
    return cache;
}

} // namespace

const std::vector<FieldInfo>& cachedStoryFields(DocumentState& document, const std::shared_ptr<StorySource>& story)
{
    PlacesCache& cache = placesOf(document, story);
    if (!cache.fields)
        cache.fields = storyFields(*document.text(story));
    return *cache.fields;
}

// Non-const so callers can adjust bookmarks in place after marker-only edits, without the list
// being read again.
std::vector<BookmarkInfo>& cachedStoryBookmarks(DocumentState& document, const std::shared_ptr<StorySource>& story)
{
    PlacesCache& cache = placesOf(document, story);
    if (!cache.bookmarks)
        cache.bookmarks = storyBookmarks(*document.text(story));
    return *cache.bookmarks;
}

const std::vector<HyperlinkSite>& cachedStoryHyperlinks(DocumentState& document, const std::shared_ptr<StorySource>& story)
{
    PlacesCache& cache = placesOf(document, story);
    if (!cache.hyperlinks)
        cache.hyperlinks = findHyperlinks(*document.text(story));
    return *cache.hyperlinks;
}

const std::vector<ShapeHyperlink>& cachedStoryShapeHyperlinks(DocumentState& document, const std::shared_ptr<StorySource>& story)
{
    PlacesCache& cache = placesOf(document, story);
    if (!cache.shapeHyperlinks)
        cache.shapeHyperlinks = findShapeHyperlinks(*document.text(story), document.model().package(), *story->part);
    return *cache.shapeHyperlinks;
}

std::shared_ptr<StorySource> mainTextStory(DocumentState& document)
{
    return document.model().stories().firstStory(StoryType::MainText);
}

void raiseObjectDeleted()
{
    raiseWordError(QStringLiteral("The object has been deleted."));
}

void raiseNoCollectionMember(DocumentState& document)
{
    raiseDocumentError(document.model().displayName(), QStringLiteral(": the requested member of the collection does not exist."));
}

StoryText& liveStoryText(DocumentState& document, const std::shared_ptr<StorySource>& story)
{
    // Any one of these conditions ends in raiseObjectDeleted, which does not return.
    if (document.isClosed() || !story || story->retired || story->isEmptyPlaceholder())
        raiseObjectDeleted();
    return *document.text(story);
}

void noteStoryXmlEdited(DocumentState& document, const std::shared_ptr<StorySource>& story)
{
    const std::shared_ptr<StoryText> text = document.text(story);
    // The text is rebuilt before the cache entry is erased, so the next placesOf stores the new
    // view.
    text->rebuild();
    {
        std::lock_guard<std::mutex> lock(placesMutex);
        placesCaches.erase(text.get());
    }
    // As an edit of the text: the part is written, and a text box's other
    // copy follows.
    text->setModified(true);
    document.syncChanges();
}

void noteMarkersEdited(DocumentState& document, const std::shared_ptr<StorySource>& story)
{
    // Neither rebuilds the text nor drops the cache; callers adjust the cached bookmarks
    // themselves.
    story->part->markChanged();
    document.model().noteChange();
}

ole::OleVariant makeFieldsObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                                 const std::shared_ptr<StorySource>& story, std::shared_ptr<LiveSpan> span)
{
    return makeObject<FieldsObject>(host, document, story, std::move(span));
}

ole::OleVariant makeTablesOfContentsObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document)
{
    return makeObject<TablesOfContentsObject>(host, document);
}

FieldUpdateOutcome updateField(DocumentState& document, const XmlNames& names, const FieldInfo& field)
{
    FieldUpdateOutcome outcome;
    // Locked or incomplete fields return the default outcome, with both changed and error false.
    if (isFieldLocked(names, field) || !field.isComplete())
        return outcome;
    FieldSources sources = documentFieldSources(document.model());
    // Only when results are shown: bookmark lookups then go to the main story's cached bookmarks
    // and its view, matching names case-insensitively and falling back to the previous lookup. For
    // example, a bookmark at offsets 10 to 25 yields mid(10, 15), cut by textUpToFirstMark.
    if (!document.showFieldCodes()) {
        // The main story's bookmarks are read already, and its view shows results.
        auto others = std::move(sources.bookmarkText);
        sources.bookmarkText = [&document, others](const QString& name) -> std::optional<QString> {
            const std::shared_ptr<StorySource> story = mainTextStory(document);
            for (const BookmarkInfo& bookmark : cachedStoryBookmarks(document, story))
                if (bookmark.name.compare(name, Qt::CaseInsensitive) == 0)
                    return textUpToFirstMark(document.text(story)->view().mid(bookmark.startOffset, bookmark.endOffset - bookmark.startOffset));
            return others(name);
        };
    }
    const std::optional<QString> result = computeFieldResult(field.code, sources);
    if (!result)
        return outcome;
    // Set from the new result even when the XML is left as it is below.
    outcome.error = *result == kUnknownPropertyResult || *result == kMissingReferenceResult;
    // When a simple or separate field already shows this exact text, nothing is written and
    // changed stays false.
    if ((field.simple || field.separate) && fieldResultText(names, field) == *result)
        return outcome;
    outcome.changed = setFieldResult(names, field, *result);
    return outcome;
}

FieldsObject::FieldsObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, std::shared_ptr<StorySource> story,
                           std::shared_ptr<LiveSpan> span)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
    , FStory(std::move(story))
    , FSpan(std::move(span))
{
    addProperty(QStringLiteral("Count"), [this](const Arguments&) { return OleVariant(std::int32_t(fields().size())); });
    addProperty(
        QStringLiteral("Item"),
        [this](const Arguments& args) {
            // Index is 1-based; the FieldObject returned keeps only the field's begin node.
            const std::vector<FieldInfo> all = fields();
            const int index = args.value(0).toInt();
            if (index < 1 || index > static_cast<int>(all.size()))
                raiseNoCollectionMember(*FDocument);
            return makeObject<FieldObject>(hostPointer(), FDocument, FStory, all[static_cast<size_t>(index - 1)].begin);
        },
        {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
    addMethod(QStringLiteral("Update"), {}, [this](const Arguments&) { return update(); });
}

std::vector<FieldInfo> FieldsObject::fields() const
{
    // A placeholder story in an open document has no fields. Once the document is closed, the call
    // falls through to cachedStoryFields, which raises via liveStoryText.
    if (FStory && FStory->isEmptyPlaceholder() && !FDocument->isClosed())
        return {};
    std::vector<FieldInfo> all = cachedStoryFields(*FDocument, FStory);
    if (!FSpan)
        return all;
    // With a span, only fields that fieldMeetsRange accepts for the span's current start and end
    // are kept.
    std::erase_if(all, [this](const FieldInfo& field) { return !fieldMeetsRange(field, FSpan->start, FSpan->end); });
    return all;
}

OleVariant FieldsObject::update()
{
    const std::vector<FieldInfo> all = fields();
    if (all.empty())
        return OleVariant(std::int32_t(0));
    const XmlNames& names = FStory->part->names();
    // Last to first: a field's update never moves the ones before it, and a
    // field inside another's result is done before that result is replaced.
    int firstError = 0;
    bool changed = false;
    // The countdown runs k from size-1 to 0. firstError is overwritten at each error, so the
    // lowest position wins: errors at fields 2 and 5 return 2, and 0 means none.
    for (size_t k = all.size(); k-- > 0;) {
        const FieldUpdateOutcome outcome = updateField(*FDocument, names, all[k]);
        changed = changed || outcome.changed;
        if (outcome.error)
            firstError = static_cast<int>(k) + 1;
    }
    // Called once after all updates, not once per changed field.
    if (changed)
        noteStoryXmlEdited(*FDocument, FStory);
    return OleVariant(std::int32_t(firstError));
}

FieldObject::FieldObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, std::shared_ptr<StorySource> story,
                         pugi::xml_node begin)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
    , FStory(std::move(story))
    , FBegin(begin)
{
    addProperty(
        QStringLiteral("Locked"), [this](const Arguments&) { return OleVariant(isFieldLocked(FStory->part->names(), resolve())); },
        [this](const OleVariant& value, const Arguments&) {
            const FieldInfo field = resolve();
            // Only a reported change marks the part and the document; the text is not rebuilt for
            // a lock change.
            if (setFieldLocked(FStory->part->names(), field, value.toBool())) {
                FStory->part->markChanged();
                FDocument->model().noteChange();
            }
        });
    addProperty(QStringLiteral("Type"), [this](const Arguments&) { return OleVariant(std::int32_t(fieldType(resolve().code))); });
    addMethod(QStringLiteral("Update"), {}, [this](const Arguments&) {
        const FieldUpdateOutcome outcome = updateField(*FDocument, FStory->part->names(), resolve());
        if (outcome.changed)
            noteStoryXmlEdited(*FDocument, FStory);
        // True unless the new result is one of the error texts, even when nothing changed.
        return OleVariant(!outcome.error);
    });
}

FieldInfo FieldObject::resolve() const
{
    // Matched by XML node identity; once the node is no longer among the story's fields, the
    // object raises.
    for (const FieldInfo& field : cachedStoryFields(*FDocument, FStory))
        if (field.begin == FBegin)
            return field;
    raiseObjectDeleted();
}

} // namespace scribane::word
