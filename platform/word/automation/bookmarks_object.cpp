/*
 * Implements the Bookmarks collection and Bookmark objects over every story of a document. Each
 * lookup goes through allBookmarks, which reads each story's cached bookmark list;
 * visibleBookmarks drops hidden ones and sorts by name ignoring case. Per-document state, guarded
 * by bookmarksMutex, records whether an Add has frozen the collection's positions, the frozen
 * order of w:bookmarkStart nodes, the starts renamed in place and the next w:id to give. Count
 * clears that state, the first Add after it sets it, Item reads the frozen order while it is set,
 * and a Bookmark's Delete consults renamedInPlace. A Bookmark keeps only its start node and finds
 * its story and offsets again on every call through resolve.
 */
#include "platform/word/automation/bookmarks_object.h"

#include "platform/word/automation/fields_object.h"
#include "platform/word/automation/range_object.h"
#include "platform/word/story/story_text.h"
#include "platform/word/word_error.h"

#include <algorithm>
#include <mutex>
#include <optional>

namespace scribane::word {

using ole::OleVariant;

namespace {

// What the Bookmarks collections of one document share: the positions kept
// while bookmarks are renamed (see the header) and the next w:id.
struct DocumentBookmarks {
    // Weak, so this entry does not keep a closed document alive; sharedState drops entries whose
    // document has expired.
    std::weak_ptr<DocumentState> document;
    // True from the first Add after a Count until the next Count; while true, Item takes positions
    // from order instead of the live list.
    bool keeping = false;
    std::vector<pugi::xml_node> order; // starts of the visible bookmarks, sorted
    // Starts of bookmarks that Add renamed where they were; each entry excuses exactly one Delete
    // made through the old position, which then erases it.
    std::vector<pugi::xml_node> renamedInPlace;
    // -1 until the first Add that needs an id, which sets it one above the package's highest id,
    // or to 1 when that is below zero: highest 5 gives 6, highest -1 gives 1.
    long long nextId = -1;
};

// Guards documentBookmarks and every DocumentBookmarks in it, since that list is shared by all
// documents in the process.
std::mutex bookmarksMutex;
// One entry per live document, found by a linear search in sharedState.
std::vector<DocumentBookmarks> documentBookmarks;

// The shared state of `document` (made on first use); call under bookmarksMutex.
DocumentBookmarks& sharedState(const std::shared_ptr<DocumentState>& document)
{
    // Pruning on every call keeps entries of closed documents from piling up.
    std::erase_if(documentBookmarks, [](const DocumentBookmarks& state) { return state.document.expired(); });
    for (DocumentBookmarks& state : documentBookmarks)
        if (state.document.lock() == document)
            return state;
    // A document seen for the first time starts with the defaults: not keeping, no order, no
    // renames, nextId -1.
    DocumentBookmarks& state = documentBookmarks.emplace_back();
    state.document = document;
    return state;
}

using Placed = PlacedBookmark;

// Every bookmark of the document, story by story (hidden ones included).
std::vector<Placed> allBookmarks(DocumentState& document)
{
    // Order is the order of the stories, then each story's cached order; hidden bookmarks stay in,
    // so lookups by name or by start node also find them.
    std::vector<Placed> out;
    for (const std::shared_ptr<StorySource>& story : document.model().stories().everyStory())
        for (const BookmarkInfo& bookmark : cachedStoryBookmarks(document, story))
            out.push_back({story, bookmark});
    return out;
}

// The visible bookmarks sorted by name, ignoring case.
std::vector<Placed> visibleBookmarks(DocumentState& document)
{
    std::vector<Placed> bookmarks = allBookmarks(document);
    std::erase_if(bookmarks, [](const Placed& placed) { return placed.bookmark.isHidden(); });
    // Stable, so names equal ignoring case keep their story order and Item gives the same
    // positions on every call: "Intro" in the main text stays before "intro" in a footnote.
    std::stable_sort(bookmarks.begin(), bookmarks.end(), [](const Placed& a, const Placed& b) {
        return a.bookmark.name.compare(b.bookmark.name, Qt::CaseInsensitive) < 0;
    });
    return bookmarks;
}

// The bookmark named `name` (ignoring case), if any.
std::optional<Placed> bookmarkNamed(DocumentState& document, const QString& name)
{
    // The first match in story order wins, hidden bookmarks included, so Exists is also true for a
    // hidden name.
    for (Placed& placed : allBookmarks(document))
        if (placed.bookmark.name.compare(name, Qt::CaseInsensitive) == 0)
            return std::move(placed);
    return std::nullopt;
}

// Removes a bookmark's markers and its entry in its story's bookmarks.
void removeBookmark(DocumentState& document, const Placed& placed)
{
    // Copied up front as the key that finds the entry in the cached list once its markers have
    // been removed.
    const pugi::xml_node start = placed.bookmark.start;
    std::vector<BookmarkInfo>& bookmarks = cachedStoryBookmarks(document, placed.story);
    // A text box's other copy loses the bookmark too.
    if (placed.story->part)
        removeBookmarkMarkers(fallbackBookmarkOf(placed.story->part->names(), placed.bookmark, placed.bookmark.name));
    removeBookmarkMarkers(placed.bookmark);
    std::erase_if(bookmarks, [&start](const BookmarkInfo& entry) { return entry.start == start; });
    // The edit is noted only after both the markers and the cached list have dropped the bookmark.
    noteMarkersEdited(document, placed.story);
}

} // namespace

BookmarksObject::BookmarksObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    // Count ends any rename pass: it drops the frozen positions and pending in-place renames, so
    // Item goes back to the live sorted list.
    addProperty(QStringLiteral("Count"), [this](const Arguments&) {
        {
            std::lock_guard<std::mutex> lock(bookmarksMutex);
            DocumentBookmarks& shared = sharedState(FDocument);
            shared.keeping = false;
            shared.order.clear();
            shared.renamedInPlace.clear();
        }
        return OleVariant(std::int32_t(visibleBookmarks(*FDocument).size()));
    });
    // Item takes a name or a 1-based position; being the default member, Bookmarks(i) means
    // Bookmarks.Item(i).
    addProperty(QStringLiteral("Item"), [this](const Arguments& args) { return item(args.value(0)); }, {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
    addMethod(QStringLiteral("Exists"), {QStringLiteral("Name")}, [this](const Arguments& args) {
        // Searches all bookmarks, hidden ones included, ignoring case.
        return OleVariant(bookmarkNamed(*FDocument, stringArgument(args.value(0))).has_value());
    });
    addMethod(QStringLiteral("Add"), {QStringLiteral("Name"), QStringLiteral("Range")}, [this](const Arguments& args) { return add(args); });
}

OleVariant BookmarksObject::item(const OleVariant& index)
{
    // A string index is a name, matched ignoring case over all stories; any other variant is read
    // through toInt as a 1-based position.
    if (index.vt() == ole::VT_BSTR) {
        if (const std::optional<Placed> placed = bookmarkNamed(*FDocument, index.toString()))
            return makeObject<BookmarkObject>(hostPointer(), FDocument, placed->bookmark.start);
        raiseNoCollectionMember(*FDocument);
    }
    const int i = index.toInt();
    {
        std::lock_guard<std::mutex> lock(bookmarksMutex);
        DocumentBookmarks& shared = sharedState(FDocument);
        // During a rename pass, Item(i) is the i-th start frozen by the first Add, even after adds
        // and deletes; the object is flagged renameSource so its Delete can be excused. A frozen
        // start whose bookmark has since been deleted makes every member of that object raise
        // through resolve.
        if (shared.keeping) {
            if (i < 1 || i > static_cast<int>(shared.order.size()))
                raiseNoCollectionMember(*FDocument);
            return makeObject<BookmarkObject>(hostPointer(), FDocument, shared.order[static_cast<size_t>(i - 1)], true);
        }
    }
    // Outside a pass the live list is used: with visible bookmarks Alpha, beta and Gamma, Item(2)
    // is beta.
    const std::vector<Placed> bookmarks = visibleBookmarks(*FDocument);
    if (i < 1 || i > static_cast<int>(bookmarks.size()))
        raiseNoCollectionMember(*FDocument);
    return makeObject<BookmarkObject>(hostPointer(), FDocument, bookmarks[static_cast<size_t>(i - 1)].bookmark.start);
}

OleVariant BookmarksObject::add(const Arguments& args)
{
    DocumentState& document = *FDocument;
    const QString path = document.model().displayName();
    // A missing Name or Range raises DISP_E_PARAMNOTOPTIONAL before any other check.
    if (args.value(0).isMissing() || args.value(1).isMissing())
        throw ole::EOleSysError(ole::DISP_E_PARAMNOTOPTIONAL);
    const QString name = args.value(0).toString();
    if (!isValidBookmarkName(name))
        raiseDocumentError(path, QStringLiteral(": Bad bookmark name."));
    // Only a Range object of this code passes the dynamic_cast; anything else gives null and
    // raises.
    const auto* range = dynamic_cast<const RangeObject*>(args.value(1).toObject().dispatch().get());
    if (!range)
        raiseDocumentError(path, QStringLiteral(": the bookmark's range is not a Range."));
    RangeState& state = *range->state();
    state.check();
    if (state.document != FDocument)
        raiseDocumentError(path, QStringLiteral(": a bookmark can be added only over a range of this document."));
    const std::shared_ptr<StorySource> story = state.story;
    // A header or footer story without text cannot hold markers.
    if (!state.text)
        raiseDocumentError(path, QStringLiteral(": this header or footer does not exist, so no bookmark can be added in it."));
    const LiveSpan span = state.current();

    // The positions before the first Add (see the header).
    std::vector<pugi::xml_node> order;
    bool keeping = false;
    {
        std::lock_guard<std::mutex> lock(bookmarksMutex);
        keeping = sharedState(FDocument).keeping;
    }
    // Positions are collected only by the first Add of a pass, before this Add changes anything,
    // so the new bookmark has no position; later Adds keep the order frozen then.
    if (!keeping)
        for (const Placed& placed : visibleBookmarks(document))
            order.push_back(placed.bookmark.start);
    const std::optional<Placed> existing = bookmarkNamed(document, name);
    pugi::xml_node start;
    bool renamedInPlace = false;
    StoryText& text = liveStoryText(document, story);
    // Same name ignoring case, same story and exactly the same offsets: no new markers. With
    // "Intro" at 10 to 20, Add("INTRO", range 10 to 20) only rewrites the name to "INTRO".
    if (existing && existing->story == story && existing->bookmark.startOffset == span.start && existing->bookmark.endOffset == span.end) {
        // The bookmark already there under this name: renamed where it is.
        start = existing->bookmark.start;
        renamedInPlace = true;
        pugi::xml_attribute attribute = text.names().attr(start, "name");
        // An identical spelling writes nothing and notes no edit, yet the rename is still recorded
        // below, so the following Delete is excused all the same.
        if (QString::fromUtf8(attribute.value()) != name) {
            // In a text box's other copy as well.
            const BookmarkInfo copy = fallbackBookmarkOf(text.names(), existing->bookmark, existing->bookmark.name);
            if (copy.start)
                text.names().attr(copy.start, "name").set_value(name.toUtf8().constData());
            attribute.set_value(name.toUtf8().constData());
            // The cached entry takes the new spelling too, so later lookups see it without the
            // story being read again.
            for (BookmarkInfo& bookmark : cachedStoryBookmarks(document, story))
                if (bookmark.start == start)
                    bookmark.name = name;
            noteMarkersEdited(document, story);
        }
    } else {
        // A bookmark of this name elsewhere goes only once the new one is in
        // place: an Add that fails keeps it.
        QString id;
        {
            std::lock_guard<std::mutex> lock(bookmarksMutex);
            DocumentBookmarks& shared = sharedState(FDocument);
            // The id counter advances under the lock, so each Add of this document gets a distinct
            // id.
            if (shared.nextId < 0)
                shared.nextId = std::max(highestBookmarkId(document.model().package()), 0LL) + 1;
            id = QString::number(shared.nextId++);
        }
        // Over a bookmark's own span (a rename), the new markers go beside
        // the old ones, which then need no run split.
        const std::vector<BookmarkInfo>& current = cachedStoryBookmarks(document, story);
        // The first bookmark in cached order that has both markers over exactly this span,
        // whatever its name.
        const auto twin = std::find_if(current.begin(), current.end(), [&span](const BookmarkInfo& bookmark) {
            return bookmark.end && bookmark.startOffset == span.start && bookmark.endOffset == span.end;
        });
        bool runsSplit = false;
        // Only insertBookmarkMarkers can split runs and set runsSplit; placing markers beside a
        // twin leaves it false.
        const BookmarkInfo added = twin != current.end() ? insertBookmarkMarkersBeside(text.names(), *twin, name, id)
                                                         : insertBookmarkMarkers(text, span.start, span.end, name, id, runsSplit);
        start = added.start;
        // A null start means the markers could not be placed; raising here leaves any bookmark
        // already of this name untouched.
        if (!start)
            raiseDocumentError(path, QStringLiteral(": the bookmark cannot be placed at this range."));
        // A rename in a text box renames in its other copy too: the new
        // markers go beside the old bookmark's there as well.
        if (twin != current.end())
            if (const BookmarkInfo copy = fallbackBookmarkOf(text.names(), *twin, twin->name); copy.start && copy.end)
                insertBookmarkMarkersBeside(text.names(), copy, name, id);
        // Split runs made the story be read again, bookmarks included.
        if (!runsSplit)
            cachedStoryBookmarks(document, story).push_back(added);
        // The old bookmark is removed by its own start node, so the new bookmark of the same name
        // stays.
        if (existing)
            removeBookmark(document, *existing);
        noteMarkersEdited(document, story);
    }
    {
        std::lock_guard<std::mutex> lock(bookmarksMutex);
        DocumentBookmarks& shared = sharedState(FDocument);
        // Only the first Add of a pass freezes positions; the order collected then is the only one
        // moved in.
        if (!shared.keeping) {
            shared.keeping = true;
            shared.order = std::move(order);
        }
        // Two in-place renames of the same bookmark record its start twice, each excusing one
        // Delete.
        if (renamedInPlace)
            shared.renamedInPlace.push_back(start);
    }
    return makeObject<BookmarkObject>(hostPointer(), FDocument, start);
}

// Each member resolves the start node afresh, so a bookmark deleted in the meantime makes every
// member raise instead of answering with stale offsets.
BookmarkObject::BookmarkObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, pugi::xml_node start,
                               bool renameSource)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
    , FStart(start)
    , FRenameSource(renameSource)
{
    addProperty(QStringLiteral("Name"), [this](const Arguments&) { return OleVariant(resolve().bookmark.name); });
    addProperty(QStringLiteral("Start"), [this](const Arguments&) { return OleVariant(std::int32_t(resolve().bookmark.startOffset)); });
    addProperty(QStringLiteral("End"), [this](const Arguments&) { return OleVariant(std::int32_t(resolve().bookmark.endOffset)); });
    // The story's type as a number, as the model defines it.
    addProperty(QStringLiteral("StoryType"), [this](const Arguments&) { return OleVariant(std::int32_t(resolve().story->type)); });
    addProperty(QStringLiteral("Range"), [this](const Arguments&) {
        const Placed placed = resolve();
        return makeRangeObject(hostPointer(), FDocument, placed.story, placed.bookmark.startOffset, placed.bookmark.endOffset);
    });
    addMethod(QStringLiteral("Delete"), {}, [this](const Arguments&) {
        // Resolved before the check, so a bookmark already gone raises even when this Delete would
        // have been excused.
        const Placed placed = resolve();
        // Excused only for an object from a frozen Item, only while the pass is on, and only once
        // per recorded rename: after Add("INTRO", Item(2).Range) renames "Intro" in place,
        // Item(2).Delete removes nothing.
        if (FRenameSource) {
            std::lock_guard<std::mutex> lock(bookmarksMutex);
            DocumentBookmarks& shared = sharedState(FDocument);
            auto renamed = std::find(shared.renamedInPlace.begin(), shared.renamedInPlace.end(), FStart);
            if (shared.keeping && renamed != shared.renamedInPlace.end()) {
                // The old name's Delete after a rename in place.
                shared.renamedInPlace.erase(renamed);
                return OleVariant();
            }
        }
        removeBookmark(*FDocument, placed);
        return OleVariant();
    });
}

// Matches the start node by identity over all stories, hidden bookmarks included; when no story
// holds it any more, raiseObjectDeleted.
PlacedBookmark BookmarkObject::resolve() const
{
    for (Placed& placed : allBookmarks(*FDocument))
        if (placed.bookmark.start == FStart)
            return std::move(placed);
    raiseObjectDeleted();
}

} // namespace scribane::word
