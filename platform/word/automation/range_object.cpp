/*
 * Implements the Range, Find and Replacement automation objects over a shared RangeState:
 * document, story, generation, StoryText and live span. Almost every range member calls check()
 * first, which raises "deleted" once the document is closed, its generation has moved on, or the
 * story is retired. Edits pass checkEditAllowed, change the StoryText, then call syncChanges. A
 * FindObject is created lazily per range and keeps its FStored request and replacement between
 * calls. Execute merges the arguments it is given into those stored settings, then runs
 * executeFind on the range's span.
 */
#include "platform/word/automation/range_object.h"

#include "platform/word/automation/fields_object.h"
#include "platform/word/automation/hyperlinks_object.h"
#include "platform/word/automation/range_highlight.h"
#include "platform/word/automation/tables_object.h"
#include "platform/word/find/find_pattern_cache.h"
#include "platform/word/story/story_text.h"
#include "platform/word/story/unprotected_sections.h"
#include "platform/word/word_error.h"

#include <QDateTime>

namespace scribane::word {

using ole::OleVariant;

namespace {

// Marked noreturn so callers may rely on it not returning.
[[noreturn]] void raiseDeleted()
{
    raiseWordError(QStringLiteral("The object has been deleted."));
}

} // namespace

// Raises when the document's protection forbids editing this story (forms
// protection: unless the range lies in unprotected sections); under
// tracked-changes protection edits are recorded as revisions.
void checkEditAllowed(RangeState& range)
{
    // Reads the model's protection type; FindObject::execute instead passes the value from its
    // edit settings.
    checkEditAllowed(range, range.document->model().protectionType());
}

void checkEditAllowed(RangeState& range, int protection)
{
    DocumentModel& model = range.document->model();
    // -1: no protection, so any edit is allowed.
    if (protection == -1)
        return;
    // Tracked-changes protection does not refuse the edit; it turns on revision tracking in the
    // story text so the edit is recorded.
    if (protection == 0) {
        RevisionSettings revisions = range.text->revisions();
        revisions.track = true;
        range.text->setRevisions(revisions);
        return;
    }
    // Comments protection still allows edits in the comments story.
    if (protection == 1 && range.story->type == StoryType::Comments)
        return;
    // Forms protection allows edits to main text only when the whole live span lies in unprotected
    // sections.
    if (protection == 2 && range.story->type == StoryType::MainText && range.text &&
        inUnprotectedSections(*range.text, range.current().start, range.current().end))
        return;
    // Indexed by protection type: 1 comments, 2 forms, 3 read-only. Index 0 is never used because
    // 0 returned above.
    static const char* const kinds[] = {"", "comments", "forms", "read-only"};
    raiseDocumentError(model.displayName(), QStringLiteral(": the document has %1 protection, which does not allow this change; "
                                                           "%2.")
                                                .arg(QLatin1String(kinds[protection]), model.unprotectAdvice()));
}

void RangeState::check() const
{
    // A range made before the document's generation changed raises, even if its span still looks
    // valid.
    if (document->isClosed() || document->generation() != generation || story->retired)
        raiseDeleted();
}

int RangeState::storyLength() const
{
    // Zero for a range with no text, so clamps in Start and End give 0.
    return text ? text->length() : 0;
}

OleVariant makeRangeObject(const std::shared_ptr<WordHost>& host, const std::shared_ptr<DocumentState>& document,
                           const std::shared_ptr<StorySource>& story, int start, int end)
{
    auto state = std::make_shared<RangeState>();
    state->document = document;
    state->story = story;
    state->generation = document->generation();
    // A placeholder story gets no text and no span; the members then return empty values or refuse
    // edits.
    if (!story->isEmptyPlaceholder()) {
        state->text = document->text(story);
        const int length = state->text->length();
        const int s = std::clamp(start, 0, length);
        // With length 10, start -3 and end 20 give [0,10]; end -1 runs to the story end; start 5
        // with end 2 gives an empty span at 5.
        const int e = end < 0 ? length : std::clamp(end, s, length);
        // The span is made through track on the story text, and current() reads it from there
        // later.
        state->span = state->text->track(s, e);
    }
    return OleVariant(ole::OleObject(std::make_shared<RangeObject>(host, state)));
}

RangeObject::RangeObject(std::shared_ptr<WordHost> host, std::shared_ptr<RangeState> state)
    : WordObject(std::move(host))
    , FState(std::move(state))
{
    // A raw pointer is enough for the lambdas: FState owns the state for as long as this object
    // and its properties exist.
    RangeState* range = FState.get();
    addProperty(
        QStringLiteral("Text"),
        [range](const Arguments&) {
            range->check();
            if (!range->text)
                return OleVariant(QString());
            return OleVariant(range->text->text(range->current().start, range->current().end));
        },
        [range](const OleVariant& value, const Arguments&) {
            range->check();
            DocumentModel& model = range->document->model();
            if (!range->text)
                raiseDocumentError(model.displayName(), QStringLiteral(": this header or footer does not exist, so its text cannot be changed."));
            checkEditAllowed(*range);
            const LiveSpan span = range->current();
            // setText refuses a replacement that would split a field, a cell or a story end; the
            // refusal is raised here.
            if (!range->text->setText(span.start, span.end, value.toString()))
                raiseDocumentError(model.displayName(), QStringLiteral(": the range cannot be replaced here (it would split a field, a cell or a story end)."));
            range->document->syncChanges();
        });
    // StoryType skips check(), so it still answers on a deleted range.
    addProperty(QStringLiteral("StoryType"), [range](const Arguments&) { return OleVariant(std::int32_t(range->story->type)); });
    addProperty(
        QStringLiteral("Start"),
        [range](const Arguments&) {
            range->check();
            return OleVariant(std::int32_t(range->current().start));
        },
        [range](const OleVariant& value, const Arguments&) {
            range->check();
            LiveSpan& span = range->current();
            // Start is clamped into the story and pushes end along: span [3,5] with Start = 8 in a
            // 10-character story becomes [8,8].
            span.start = std::clamp(value.toInt(), 0, range->storyLength());
            span.end = std::max(span.end, span.start);
        });
    addProperty(
        QStringLiteral("End"),
        [range](const Arguments&) {
            range->check();
            return OleVariant(std::int32_t(range->current().end));
        },
        [range](const OleVariant& value, const Arguments&) {
            range->check();
            LiveSpan& span = range->current();
            // End is clamped and pulls start back: span [3,5] with End = 2 becomes [2,2].
            span.end = std::clamp(value.toInt(), 0, range->storyLength());
            span.start = std::min(span.start, span.end);
        });
    addProperty(QStringLiteral("Find"), [this](const Arguments&) {
        FState->check();
        // One FindObject per range, made on first use, so its stored settings persist between
        // reads of Find.
        if (!FFind)
            FFind = std::make_shared<FindObject>(hostPointer(), FState);
        return OleVariant(ole::OleObject(FFind));
    });
    addMethod(QStringLiteral("Collapse"), {QStringLiteral("Direction")}, [range](const Arguments& args) {
        range->check();
        LiveSpan& span = range->current();
        // A missing Direction counts as 1 and collapses to the start; only 0 collapses to the end.
        if (intArgument(args.value(0), 1) == 0)
            span.start = span.end;
        else
            span.end = span.start;
        return OleVariant();
    });
    addProperty(QStringLiteral("Duplicate"), [this](const Arguments&) {
        FState->check();
        const LiveSpan span = FState->current();
        // A new RangeState and span, so moving the duplicate does not move this range.
        return makeRangeObject(hostPointer(), FState->document, FState->story, span.start, span.end);
    });
    addMethod(QStringLiteral("Select"), {}, [range](const Arguments&) {
        // Select only checks the range; nothing else happens.
        range->check();
        return OleVariant();
    });
    addProperty(QStringLiteral("NextStoryRange"), [this](const Arguments&) {
        FState->check();
        auto next = FState->document->model().stories().nextStory(FState->story);
        // After the last story, NextStoryRange returns Nothing.
        if (!next)
            return OleVariant(ole::OleObject());
        return makeRangeObject(hostPointer(), FState->document, next);
    });
    // Places: hyperlinks and the range's highlight.
    addProperty(QStringLiteral("Hyperlinks"), [this](const Arguments&) { return makeRangeHyperlinks(hostPointer(), FState); });
    addProperty(
        QStringLiteral("HighlightColorIndex"), [range](const Arguments&) { return OleVariant(std::int32_t(rangeHighlightColorIndex(*range))); },
        [range](const OleVariant& value, const Arguments&) { setRangeHighlightColorIndex(*range, value.toInt()); });
    addProperty(
        QStringLiteral("HighlightColor"), [range](const Arguments&) { return OleVariant(std::int32_t(rangeHighlightColor(*range))); },
        [range](const OleVariant& value, const Arguments&) { setRangeHighlightColor(*range, value.toInt()); });

    addProperty(QStringLiteral("Tables"), [this](const Arguments&) { return makeRangeTables(hostPointer(), FState); });

    // Places: fields, form fields and bookmarks.
    addProperty(QStringLiteral("Fields"), [this](const Arguments&) {
        FState->check();
        // The fields collection receives the range's span.
        return makeFieldsObject(hostPointer(), FState->document, FState->story, FState->span);
    });
}

// The replacement object shares its formatting criteria with the ReplacementState, so Execute sees
// the formatting it sets.
ReplacementObject::ReplacementObject(std::shared_ptr<WordHost> host, std::shared_ptr<RangeState> range,
                                     std::shared_ptr<ReplacementState> state)
    : CriteriaObject(std::move(host), state->format)
{
    ReplacementState* replacement = state.get();
    RangeState* owner = range.get();
    addProperty(
        QStringLiteral("Text"), [state](const Arguments&) { return OleVariant(state->text); },
        [replacement, owner](const OleVariant& value, const Arguments&) {
            const QString text = value.toString();
            // Passing true applies the replacement rules of the length check.
            checkFindTextLength(text, true, owner->document->model().displayName());
            replacement->text = text;
        });
    addMethod(QStringLiteral("ClearFormatting"), {}, [replacement](const Arguments&) {
        replacement->format->clear();
        return OleVariant();
    });
}

// A fresh criteria set for the find formatting and a replacement state shared with the lazily made
// ReplacementObject.
FindObject::FindObject(std::shared_ptr<WordHost> host, std::shared_ptr<RangeState> range)
    : CriteriaObject(std::move(host), std::make_shared<FormatCriteria>())
    , FRange(std::move(range))
    , FReplacement(std::make_shared<ReplacementState>())
{
    // Maps a Boolean property name onto a member of the stored FindRequest.
    auto flag = [this](const QString& name, bool FindRequest::*member) {
        addProperty(
            name, [this, member](const Arguments&) { return OleVariant(FStored.*member); },
            [this, member](const OleVariant& value, const Arguments&) { FStored.*member = value.toBool(); });
    };
    addProperty(
        QStringLiteral("Text"), [this](const Arguments&) { return OleVariant(FStored.findText); },
        [this](const OleVariant& value, const Arguments&) {
            const QString text = value.toString();
            checkFindTextLength(text, false, FRange->document->model().displayName());
            FStored.findText = text;
        });
    flag(QStringLiteral("Forward"), &FindRequest::forward);
    flag(QStringLiteral("Format"), &FindRequest::format);
    flag(QStringLiteral("MatchCase"), &FindRequest::matchCase);
    flag(QStringLiteral("MatchWholeWord"), &FindRequest::matchWholeWord);
    flag(QStringLiteral("MatchWildcards"), &FindRequest::matchWildcards);
    flag(QStringLiteral("MatchSoundsLike"), &FindRequest::matchSoundsLike);
    flag(QStringLiteral("MatchAllWordForms"), &FindRequest::matchAllWordForms);
    flag(QStringLiteral("MatchByte"), &FindRequest::matchByte);
    flag(QStringLiteral("MatchKashida"), &FindRequest::matchKashida);
    flag(QStringLiteral("MatchDiacritics"), &FindRequest::matchDiacritics);
    flag(QStringLiteral("MatchAlefHamza"), &FindRequest::matchAlefHamza);
    flag(QStringLiteral("MatchControl"), &FindRequest::matchControl);
    addProperty(
        QStringLiteral("Wrap"), [this](const Arguments&) { return OleVariant(std::int32_t(FStored.wrap)); },
        [this](const OleVariant& value, const Arguments&) { FStored.wrap = value.toInt(); });
    // Found reports the result of the last Execute, and is false before the first one.
    addProperty(QStringLiteral("Found"), [this](const Arguments&) { return OleVariant(FFound); });
    addProperty(QStringLiteral("Replacement"), [this](const Arguments&) {
        // Made on first use and reused afterwards, so the Replacement object keeps its state
        // between reads.
        if (!FReplacementObject)
            FReplacementObject = std::make_shared<ReplacementObject>(hostPointer(), FRange, FReplacement);
        return OleVariant(ole::OleObject(FReplacementObject));
    });
    addMethod(QStringLiteral("ClearFormatting"), {}, [this](const Arguments&) {
        FCriteria->clear();
        return OleVariant();
    });
    addMethod(QStringLiteral("Execute"),
              {QStringLiteral("FindText"), QStringLiteral("MatchCase"), QStringLiteral("MatchWholeWord"),
               QStringLiteral("MatchWildcards"), QStringLiteral("MatchSoundsLike"), QStringLiteral("MatchAllWordForms"),
               QStringLiteral("Forward"), QStringLiteral("Wrap"), QStringLiteral("Format"), QStringLiteral("ReplaceWith"),
               QStringLiteral("Replace"), QStringLiteral("MatchKashida"), QStringLiteral("MatchDiacritics"),
               QStringLiteral("MatchAlefHamza"), QStringLiteral("MatchControl")},
              [this](const Arguments& args) { return execute(args); });
}

OleVariant FindObject::execute(const Arguments& args)
{
    FRange->check();
    DocumentState& document = *FRange->document;
    const QString path = document.model().displayName();
    // Given arguments are stored first, so Execute() works from the properties.
    // The handler always gets one argument per parameter; they are read in place.
    const auto arg = [&args](int i) -> const OleVariant& { return args.at(i); };
    const auto given = [&arg](int i) { return !arg(i).isMissing(); };
    if (given(0)) {
        const QString text = arg(0).toString();
        checkFindTextLength(text, false, path);
        FStored.findText = text;
    }
    if (given(9)) {
        const QString text = arg(9).toString();
        checkFindTextLength(text, true, path);
        FReplacement->text = text;
    }
    // Slot 0 is null so indexes 1–6 line up with MatchCase through Forward.
    bool FindRequest::*flags[] = {nullptr, &FindRequest::matchCase, &FindRequest::matchWholeWord, &FindRequest::matchWildcards,
                                  &FindRequest::matchSoundsLike, &FindRequest::matchAllWordForms, &FindRequest::forward};
    for (int i = 1; i <= 6; ++i)
        if (given(i))
            FStored.*flags[i] = arg(i).toBool();
    if (given(7))
        FStored.wrap = arg(7).toInt();
    if (given(8))
        FStored.format = arg(8).toBool();
    // Parameters 11–14 map to slots 0–3 of this table.
    bool FindRequest::*scriptFlags[] = {&FindRequest::matchKashida, &FindRequest::matchDiacritics,
                                        &FindRequest::matchAlefHamza, &FindRequest::matchControl};
    for (int i = 11; i <= 14; ++i)
        if (given(i))
            FStored.*scriptFlags[i - 11] = arg(i).toBool();
    // A missing Replace means 0, no replacement; only 0, 1 and 2 are accepted.
    const int replace = given(10) ? arg(10).toInt() : 0;
    if (replace < 0 || replace > 2)
        raiseDocumentError(path, QStringLiteral(": %1 is not a valid Replace value (0, 1 or 2).").arg(replace));

    // Reset before the no-text return, so Found reads false for a placeholder story.
    FFound = false;
    if (!FRange->text)
        return OleVariant(false);
    // A copy, so replaceWith and the formatting criteria are not stored back into the properties.
    FindRequest request = FStored;
    request.replaceWith = FReplacement->text;
    request.replace = replace;
    // Formatting criteria count only in a search with Format on.
    if (request.format) {
        request.findFormat = *FCriteria;
        request.replaceFormat = *FReplacement->format;
    }

    FindEnvironment environment;
    environment.documentPath = path;
    environment.cache = host().patternCache.get();
    environment.clipboardText = host().clipboardText;
    environment.defaultHighlightColorIndex = host().defaultHighlightColorIndex;
    environment.eastAsianSearch = host().eastAsianSearch;
    // The styles and theme parts are read only by a search that uses formatting.
    if (request.format && (!request.findFormat.isEmpty() || !request.replaceFormat.isEmpty())) {
        Package& package = document.model().package();
        auto related = [&package](const char* type) -> pugi::xml_node {
            const QString name = package.relatedPartOfType(package.mainPartName(), QString::fromLatin1(type));
            XmlPart* part = name.isEmpty() ? nullptr : package.part(name);
            return part ? part->root() : pugi::xml_node();
        };
        environment.styles = related("styles");
        if (request.findFormat.fontName)
            environment.theme = related("theme");
    }

    StoryText& text = *FRange->text;
    // Revision settings are set before the search: tracking follows the document's edit settings,
    // the author is the host's user name and the time is taken in UTC.
    RevisionSettings revisions = text.revisions();
    const DocumentModel::EditSettings settings = document.model().editSettings();
    revisions.track = settings.trackRevisions;
    revisions.author = host().userName;
    revisions.date = QDateTime::currentDateTimeUtc();
    text.setRevisions(revisions);
    // Protection is checked only for a replacement; a plain search is always allowed.
    if (replace != 0)
        checkEditAllowed(*FRange, settings.protectionType);
    if (replace != 0 && FRange->story->isEmptyPlaceholder())
        raiseDocumentError(path, QStringLiteral(": this header or footer does not exist, so nothing can be replaced in it."));

    const FindResult result = executeFind(text, *FRange->span, request, environment);
    FFound = result.found;
    // Syncs after every search, including searches that replaced nothing.
    document.syncChanges();
    return OleVariant(result.found);
}

} // namespace scribane::word
