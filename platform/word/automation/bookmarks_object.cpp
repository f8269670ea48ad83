#include "platform/word/automation/bookmarks_object.h"

#include "platform/word/automation/fields_object.h"
#include "platform/word/automation/range_object.h"
#include "platform/word/story/story_text.h"
#include "platform/word/word_error.h"

#include <algorithm>
#include <mutex>

namespace scribane::word {

using ole::OleVariant;

namespace {

// The positions kept while bookmarks are renamed (see the header).
struct KeptPositions {
    std::weak_ptr<DocumentState> document;
    std::vector<pugi::xml_node> order; // starts of the visible bookmarks, sorted
    std::vector<pugi::xml_node> renamedInPlace;
};

std::mutex keptMutex;
std::vector<KeptPositions> keptPositions;

// The kept positions of `document`, or null.
KeptPositions* keptFor(const std::shared_ptr<DocumentState>& document)
{
    std::erase_if(keptPositions, [](const KeptPositions& kept) { return kept.document.expired(); });
    for (KeptPositions& kept : keptPositions)
        if (kept.document.lock() == document)
            return &kept;
    return nullptr;
}

void forgetPositions(const std::shared_ptr<DocumentState>& document)
{
    std::lock_guard<std::mutex> lock(keptMutex);
    std::erase_if(keptPositions, [&document](const KeptPositions& kept) {
        return kept.document.expired() || kept.document.lock() == document;
    });
}

std::shared_ptr<StorySource> mainStory(DocumentState& document)
{
    return document.model().stories().firstStory(StoryType::MainText);
}

std::vector<BookmarkInfo> allBookmarks(DocumentState& document)
{
    return storyBookmarks(liveStoryText(document, mainStory(document)));
}

// The visible bookmarks sorted by name, ignoring case.
std::vector<BookmarkInfo> visibleBookmarks(DocumentState& document)
{
    std::vector<BookmarkInfo> bookmarks = allBookmarks(document);
    std::erase_if(bookmarks, [](const BookmarkInfo& bookmark) { return bookmark.isHidden(); });
    std::stable_sort(bookmarks.begin(), bookmarks.end(), [](const BookmarkInfo& a, const BookmarkInfo& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return bookmarks;
}

[[noreturn]] void raiseNoMember(DocumentState& document)
{
    raiseDocumentError(document.model().displayName(), QStringLiteral(": the requested member of the collection does not exist."));
}

} // namespace

BookmarksObject::BookmarksObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
{
    addProperty(QStringLiteral("Count"), [this](const Arguments&) {
        forgetPositions(FDocument);
        return OleVariant(std::int32_t(visibleBookmarks(*FDocument).size()));
    });
    addProperty(QStringLiteral("Item"), [this](const Arguments& args) { return item(args.value(0)); }, {}, {QStringLiteral("Index")});
    setDefaultMember(QStringLiteral("Item"));
    addMethod(QStringLiteral("Exists"), {QStringLiteral("Name")}, [this](const Arguments& args) {
        const QString name = stringArgument(args.value(0));
        const std::vector<BookmarkInfo> bookmarks = allBookmarks(*FDocument);
        return OleVariant(std::any_of(bookmarks.begin(), bookmarks.end(), [&name](const BookmarkInfo& bookmark) {
            return bookmark.name.compare(name, Qt::CaseInsensitive) == 0;
        }));
    });
    addMethod(QStringLiteral("Add"), {QStringLiteral("Name"), QStringLiteral("Range")}, [this](const Arguments& args) { return add(args); });
}

OleVariant BookmarksObject::item(const OleVariant& index)
{
    if (index.vt() == ole::VT_BSTR) {
        const QString name = index.toString();
        for (const BookmarkInfo& bookmark : allBookmarks(*FDocument))
            if (bookmark.name.compare(name, Qt::CaseInsensitive) == 0)
                return makeObject<BookmarkObject>(hostPointer(), FDocument, bookmark.start);
        raiseNoMember(*FDocument);
    }
    const int i = index.toInt();
    {
        std::lock_guard<std::mutex> lock(keptMutex);
        if (KeptPositions* kept = keptFor(FDocument)) {
            if (i < 1 || i > static_cast<int>(kept->order.size()))
                raiseNoMember(*FDocument);
            return makeObject<BookmarkObject>(hostPointer(), FDocument, kept->order[static_cast<size_t>(i - 1)], true);
        }
    }
    const std::vector<BookmarkInfo> bookmarks = visibleBookmarks(*FDocument);
    if (i < 1 || i > static_cast<int>(bookmarks.size()))
        raiseNoMember(*FDocument);
    return makeObject<BookmarkObject>(hostPointer(), FDocument, bookmarks[static_cast<size_t>(i - 1)].start);
}

OleVariant BookmarksObject::add(const Arguments& args)
{
    DocumentState& document = *FDocument;
    const QString path = document.model().displayName();
    if (args.value(0).isMissing() || args.value(1).isMissing())
        throw ole::EOleSysError(ole::DISP_E_PARAMNOTOPTIONAL);
    const QString name = args.value(0).toString();
    if (!isValidBookmarkName(name))
        raiseDocumentError(path, QStringLiteral(": Bad bookmark name."));
    const auto* range = dynamic_cast<const RangeObject*>(args.value(1).toObject().dispatch().get());
    if (!range)
        raiseDocumentError(path, QStringLiteral(": the bookmark's range is not a Range."));
    RangeState& state = *range->state();
    state.check();
    const std::shared_ptr<StorySource> story = mainStory(document);
    if (state.document != FDocument || state.story != story)
        raiseDocumentError(path, QStringLiteral(": a bookmark can be added only over a range of this document's main text."));
    const LiveSpan span = state.current();

    std::vector<pugi::xml_node> order;
    for (const BookmarkInfo& bookmark : visibleBookmarks(document))
        order.push_back(bookmark.start);
    const std::vector<BookmarkInfo> bookmarks = allBookmarks(document);
    const auto existing = std::find_if(bookmarks.begin(), bookmarks.end(), [&name](const BookmarkInfo& bookmark) {
        return bookmark.name.compare(name, Qt::CaseInsensitive) == 0;
    });
    pugi::xml_node start;
    bool renamedInPlace = false;
    StoryText& text = liveStoryText(document, story);
    if (existing != bookmarks.end() && existing->startOffset == span.start && existing->endOffset == span.end) {
        // The bookmark already there under this name: renamed where it is.
        start = existing->start;
        renamedInPlace = true;
        pugi::xml_attribute attribute = text.names().attr(start, "name");
        if (QString::fromUtf8(attribute.value()) != name) {
            attribute.set_value(name.toUtf8().constData());
            noteStoryXmlEdited(document, story);
        }
    } else {
        if (existing != bookmarks.end())
            removeBookmarkMarkers(*existing);
        start = insertBookmarkMarkers(text, span.start, span.end, name, newBookmarkId(document.model().package()));
        if (!start)
            raiseDocumentError(path, QStringLiteral(": the bookmark cannot be placed at this range."));
        noteStoryXmlEdited(document, story);
    }
    {
        std::lock_guard<std::mutex> lock(keptMutex);
        KeptPositions* kept = keptFor(FDocument);
        if (!kept) {
            keptPositions.push_back({FDocument, std::move(order), {}});
            kept = &keptPositions.back();
        }
        if (renamedInPlace)
            kept->renamedInPlace.push_back(start);
    }
    return makeObject<BookmarkObject>(hostPointer(), FDocument, start);
}

BookmarkObject::BookmarkObject(std::shared_ptr<WordHost> host, std::shared_ptr<DocumentState> document, pugi::xml_node start,
                               bool renameSource)
    : WordObject(std::move(host))
    , FDocument(std::move(document))
    , FStart(start)
    , FRenameSource(renameSource)
{
    addProperty(QStringLiteral("Name"), [this](const Arguments&) { return OleVariant(resolve().name); });
    addProperty(QStringLiteral("Start"), [this](const Arguments&) { return OleVariant(std::int32_t(resolve().startOffset)); });
    addProperty(QStringLiteral("End"), [this](const Arguments&) { return OleVariant(std::int32_t(resolve().endOffset)); });
    addProperty(QStringLiteral("Range"), [this](const Arguments&) {
        const BookmarkInfo bookmark = resolve();
        return makeRangeObject(hostPointer(), FDocument, mainStory(*FDocument), bookmark.startOffset, bookmark.endOffset);
    });
    addMethod(QStringLiteral("Delete"), {}, [this](const Arguments&) {
        const BookmarkInfo bookmark = resolve();
        if (FRenameSource) {
            std::lock_guard<std::mutex> lock(keptMutex);
            if (KeptPositions* kept = keptFor(FDocument)) {
                auto renamed = std::find(kept->renamedInPlace.begin(), kept->renamedInPlace.end(), FStart);
                if (renamed != kept->renamedInPlace.end()) {
                    // The old name's Delete after a rename in place.
                    kept->renamedInPlace.erase(renamed);
                    return OleVariant();
                }
            }
        }
        removeBookmarkMarkers(bookmark);
        noteStoryXmlEdited(*FDocument, mainStory(*FDocument));
        return OleVariant();
    });
}

BookmarkInfo BookmarkObject::resolve() const
{
    for (BookmarkInfo& bookmark : allBookmarks(*FDocument))
        if (bookmark.start == FStart)
            return bookmark;
    raiseWordError(QStringLiteral("The object has been deleted."));
}

} // namespace scribane::word
