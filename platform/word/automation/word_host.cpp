/*
 * Holds the state of the open documents and the host that owns them. DocumentState owns a
 * document's model and caches one StoryText per story. syncChanges writes edited texts back into
 * their XML parts, brings text boxes in step, and removes notes and comments whose anchors were
 * deleted. Alternate content that has been edited is brought in step only when saving or before
 * notes are removed. WordHost keeps the documents, with the last one active, along with their
 * password windows and a recursive mutex. WordObject runs every dispatch call under that mutex and
 * turns foreign exceptions into Word errors.
 */
#include "platform/word/automation/word_host.h"

#include "platform/winui/pseudo_windows.h"
#include "platform/word/find/find_pattern_cache.h"
#include "platform/word/model/hyperlink_relationships.h"
#include "platform/word/story/comment_extensions.h"
#include "platform/word/story/revisions.h"
#include "platform/word/story/story_revisions.h"
#include "platform/word/story/story_text.h"
#include "platform/word/story/text_box_fallback.h"
#include "platform/word/word_error.h"

#include <QtGlobal>

#include <algorithm>
#include <new>

#include <pwd.h>
#include <unistd.h>

namespace scribane::word {

namespace {

// Uses the first comma-separated field of the account's GECOS entry, then the login name, then
// $USER when there is no entry.
QString accountName()
{
    if (const passwd* entry = ::getpwuid(::getuid())) {
        const QString gecos = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
        if (!gecos.isEmpty())
            return gecos;
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return qEnvironmentVariable("USER");
}

} // namespace

DocumentState::DocumentState(std::unique_ptr<DocumentModel> model)
    : FModel(std::move(model)),
      FRevisionIds(std::make_shared<RevisionIds>([this] { return highestIdInStoryParts(this->model().package()); }))
{
}

DocumentState::~DocumentState() = default;

DocumentModel& DocumentState::model()
{
    if (!FModel)
        raiseWordError(QStringLiteral("The object has been deleted."));
    return *FModel;
}

std::shared_ptr<StoryText> DocumentState::text(const std::shared_ptr<StorySource>& story)
{
    // Keyed by raw pointer; the entry also holds the shared pointer, so the key's story stays
    // alive while cached.
    auto found = FTexts.find(story.get());
    if (found != FTexts.end())
        return found->second.second;
    const XmlNames names = story->part ? story->part->names() : XmlNames();
    auto text = std::make_shared<StoryText>(story->segments, names, FShowFieldCodes);
    // Texts of stories with a part take the document's track-revisions setting and share one
    // revision id source.
    if (story->part)
        text->setRevisions({model().trackRevisions(), QString(), QDateTime(), FRevisionIds});
    // What alternate content holds as read: only pairs edited since are
    // brought in step when saving.
    if (story->part && story->part->mayHoldAlternateContent()) {
        // Where the load saw the pairs start spares reading branches without
        // them, while the part's tree is as parsed: no edit marked, and none
        // a story of the part holds unmarked yet.
        const ElementStarts* starts = story->part->alternateContentStarts();
        for (const auto& [key, entry] : FTexts)
            if (starts && entry.first->part == story->part && entry.second->modified())
                starts = nullptr;
        for (const pugi::xml_node& segment : story->segments)
            recordAlternateContent(names, segment, FAlternateContentAsRead, starts);
    }
    // Recorded only now, so the scan above sees just the texts cached before this one.
    FTexts.emplace(story.get(), std::make_pair(story, text));
    return text;
}

void DocumentState::syncForSave()
{
    if (!FModel)
        return;
    syncChanges();
    // Every story's edited alternate content is brought in step, not just some.
    bringAlternateContentInStep([](const StorySource&) { return true; });
}

void DocumentState::bringAlternateContentInStep(const std::function<bool(const StorySource&)>& which)
{
    // erase returns the next iterator, so entries can be removed while walking.
    for (auto it = FAlternateContentEdited.begin(); it != FAlternateContentEdited.end();) {
        const StorySource& story = **it;
        if (!which(story)) {
            ++it;
            continue;
        }
        // Retired stories, and stories without a part, are dropped without copying.
        if (!story.retired && story.part)
            for (const pugi::xml_node& segment : story.segments)
                copyAlternateTextToFallback(story.part->names(), segment, *FRevisionIds, &FAlternateContentAsRead);
        it = FAlternateContentEdited.erase(it);
    }
}

void DocumentState::close()
{
    // Texts and alternate-content records refer to the model's XML nodes, so they are cleared
    // before the model goes.
    FTexts.clear();
    FAlternateContentEdited.clear();
    FAlternateContentAsRead.clear();
    FModel.reset();
}

void DocumentState::resetStories()
{
    // Callers bring alternate content in step before they restructure the
    // XML (syncForSave): what is left names nodes that may be gone.
    syncChanges();
    FAlternateContentEdited.clear();
    FAlternateContentAsRead.clear();
    FTexts.clear();
    if (FModel)
        FModel->stories().reset();
    // Each reset increments the generation, so a value read before a reset differs from one read
    // after.
    ++FGeneration;
}

void DocumentState::syncChanges()
{
    if (!FModel)
        return;
    // Removals are applied after the loop because removeObjects erases entries from FTexts, which
    // would invalidate this iteration.
    std::vector<RemovedObjects> removed;
    for (auto& [key, entry] : FTexts) {
        StoryText& text = *entry.second;
        if (!text.modified())
            continue;
        if (XmlPart* part = entry.first->part) {
            // The part is marked changed before the fallback copy, so the copy's edits are part of
            // the same change.
            part->markChanged();
            // An edited text box brings its VML copy in step, and the
            // relationships only the copy's old links used go. Other edited
            // alternate content does so before the document is saved (the
            // walk covers the whole story, too much for every edit).
            std::vector<std::string> droppedLinks;
            for (const pugi::xml_node& segment : entry.first->segments)
                if (part->names().is(segment, Ns::W, "txbxContent"))
                    copyTextBoxToFallback(part->names(), segment, *FRevisionIds, &droppedLinks);
            for (const std::string& id : droppedLinks)
                HyperlinkRelationships(FModel->package(), *part).removeUnused(QString::fromStdString(id));
            if (part->mayHoldAlternateContent())
                FAlternateContentEdited.insert(entry.first);
        }
        FModel->noteChange();
        // Clearing the flag keeps a later sync from writing the same text again; the removed
        // objects are taken once.
        text.setModified(false);
        removed.push_back(text.takeRemovedObjects());
    }
    for (const RemovedObjects& objects : removed)
        removeObjects(objects);
}

void DocumentState::removeObjects(const RemovedObjects& removed)
{
    struct Kind {
        int type;
        const char* relation;
        const char* element;
        const std::vector<QString>* ids;
    };
    const Kind kinds[] = {{StoryType::Footnotes, "footnotes", "footnote", &removed.footnoteIds},
                          {StoryType::Endnotes, "endnotes", "endnote", &removed.endnoteIds},
                          {StoryType::Comments, "comments", "comment", &removed.commentIds}};
    Package& package = FModel->package();
    for (const Kind& kind : kinds) {
        if (kind.ids->empty())
            continue;
        // The notes or comments part is found through the main part's relationship. If there is
        // none, that kind is skipped.
        const QString name = package.relatedPartOfType(package.mainPartName(), QString::fromLatin1(kind.relation));
        XmlPart* part = name.isEmpty() ? nullptr : package.part(name);
        if (!part)
            continue;
        const XmlNames& names = part->names();
        const std::string idName = names.name(Ns::W, "id");
        std::vector<pugi::xml_node> doomed;
        // A child is removed only when it is of the kind's element and its w:id is one of the
        // removed ids.
        for (const pugi::xml_node& child : part->root().children())
            if (names.is(child, Ns::W, kind.element) &&
                std::find(kind.ids->begin(), kind.ids->end(), QString::fromUtf8(child.attribute(idName.c_str()).value())) != kind.ids->end())
                doomed.push_back(child);
        if (doomed.empty())
            continue;
        // The story's text holds nodes of these notes: it is read again,
        // once its alternate content is in step.
        bringAlternateContentInStep([&kind](const StorySource& story) { return story.type == kind.type; });
        // The cached texts of that story type are dropped, so they are read again from the changed
        // part.
        for (auto it = FTexts.begin(); it != FTexts.end();)
            it = it->second.first->type == kind.type ? FTexts.erase(it) : std::next(it);
        FModel->stories().resetType(kind.type);
        if (kind.type == StoryType::Comments)
            removeCommentExtensions(package, doomed);
        for (pugi::xml_node node : doomed)
            part->root().remove_child(node);
        part->markChanged();
    }
}

bool DocumentState::saved()
{
    // Edits still pending in cached texts count as changes before the flag is read.
    syncChanges();
    return model().saved();
}

void DocumentState::setSaved(bool saved)
{
    syncChanges();
    model().setSaved(saved);
}

void DocumentState::setShowFieldCodes(bool show)
{
    FShowFieldCodes = show;
    // Cached texts follow the new setting at once; texts made later read it from FShowFieldCodes.
    for (auto& [key, entry] : FTexts)
        entry.second->setShowFieldCodes(show);
}

WordHost::WordHost() : userName(accountName()), patternCache(std::make_unique<FindPatternCache>()) {}

// Password windows still open are closed along with the host.
WordHost::~WordHost()
{
    for (const auto& [document, window] : passwordWindows)
        winui::closePseudoWindow(window);
}

std::shared_ptr<DocumentState> WordHost::activeDocument() const
{
    // The most recently added document is the active one; with no documents this returns null.
    return documents.empty() ? nullptr : documents.back();
}

void WordHost::closeDocument(const std::shared_ptr<DocumentState>& document)
{
    document->close();
    std::erase(documents, document);
    // Windows of this document, and of documents already released, are closed and dropped.
    std::erase_if(passwordWindows, [&document](const auto& entry) {
        const std::shared_ptr<DocumentState> owner = entry.first.lock();
        if (owner && owner != document)
            return false;
        winui::closePseudoWindow(entry.second);
        return true;
    });
}

template <typename Call>
auto WordObject::guarded(Call call) const
{
    // A recursive mutex, so a call made from inside another call on the same thread does not
    // block.
    std::lock_guard<std::recursive_mutex> lock(FHost->mutex);
    try {
        return call();
    } catch (const Exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        raiseForeignError(QStringLiteral("there was not enough memory to finish the call"));
    } catch (const std::exception& error) {
        raiseForeignError(QStringLiteral("the call failed (%1)").arg(QString::fromLocal8Bit(error.what())));
    }
}

ole::OleVariant WordObject::invoke(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                                   const QList<ole::DispatchArgument>& named)
{
    return guarded([&] { return DispatchObject::invoke(member, kind, positional, named); });
}

ole::OleAnswer WordObject::tryInvoke(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                                     const QList<ole::DispatchArgument>& named)
{
    return guarded([&] { return DispatchObject::tryInvoke(member, kind, positional, named); });
}

std::shared_ptr<DocumentState> WordObject::errorDocument() const
{
    return FHost->activeDocument();
}

void WordObject::raiseForeignError(const QString& cause) const
{
    const std::shared_ptr<DocumentState> document = errorDocument();
    // For a closed or missing document the cause becomes a plain Word error, so "the call failed
    // (x)" becomes "The call failed (x).".
    if (document && !document->isClosed())
        raiseDocumentError(document->model().displayName(), QStringLiteral(": ") + cause + QLatin1Char('.'));
    raiseWordError(cause.left(1).toUpper() + cause.mid(1) + QLatin1Char('.'));
}

QString stringArgument(const ole::OleVariant& value, const QString& fallback)
{
    // Only a missing argument takes the fallback; any other value, empty ones included, is
    // converted.
    return value.isMissing() ? fallback : value.toString();
}

int intArgument(const ole::OleVariant& value, int fallback)
{
    return value.isMissing() ? fallback : value.toInt();
}

bool boolArgument(const ole::OleVariant& value, bool fallback)
{
    return value.isMissing() ? fallback : value.toBool();
}

} // namespace scribane::word
