// The replace engine in Word ranges: Word's own Find does the searching and
// replacing, a long replacement goes in chained passes, and a prompting line
// goes occurrence by occurrence through the replace prompt.

#include "engine/replace/replace_engine.h"

#include "engine/job/job_status_window.h"
#include "engine/job/replace_job.h"
#include "engine/replace/replacement_chunks.h"
#include "engine/look_in/word_calls.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "jobmodel/full_line_check.h"
#include "jobmodel/replacement_macros.h"
#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "jobmodel/settings_with_list.h"
#include "officedialogs/office_dialog_arguments_ole.h"
#include "officedialogs/word_dialog_arguments.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/same_text.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace scribane {

using ole::OleObject;
using ole::OleVariant;

namespace {

// Word's Find.Execute replace modes.
constexpr int wdReplaceNone = 0;
constexpr int wdReplaceOne = 1;
constexpr int wdReplaceAll = 2;
// Range.Collapse directions.
constexpr int wdCollapseStart = 1;
constexpr int wdCollapseEnd = 0;

// The line's highlighting (THighlightMode).
constexpr int hmNone = 0;
constexpr int hmApply = 1;
constexpr int hmRemove = 2;

// Word 2007 takes no colour value for the default highlight, only an index.
constexpr double WordWithoutHighlightColor = 12;

void bindList(const OleObject& target, officedialogs::TOfficeDialogArgumentsList* list)
{
    using namespace officedialogs;
    // Each part is fetched only for a set that goes onto it: a Word may lack
    // a part (frames) that the line does not use.
    const std::pair<TOfficeDialogArgumentsClass, const char*> order[] = {
        {&TWordFormatFontArgs::staticMetaObject, "Font"},    {&TWordFormatParagraphArgs::staticMetaObject, "ParagraphFormat"},
        {&TWordFormatLanguageArgs::staticMetaObject, nullptr}, {&TWordFormatFrameArgs::staticMetaObject, "Frame"},
        {&TWordStyleArgs::staticMetaObject, nullptr},
    };
    for (const auto& [argumentClass, part] : order) {
        const TOfficeDialogArguments* arguments = list->Find(argumentClass);
        if (!arguments)
            continue;
        const OleVariant object = part ? target.get(QString::fromLatin1(part)) : OleVariant(target);
        TOfficeDialogArguments_OLE::BindArgumentsToOLE(*arguments, object);
    }
}

bool endsTheLine(int answer)
{
    return answer == raCancel || answer == raSkipFile || answer == raAlwaysSkip;
}

QString errorRow(const QString& message, const QString& search, const QString& replace)
{
    return QStringLiteral("  Error:") + message + QStringLiteral("  For Search:") + search +
           QStringLiteral("  Replace with:") + replace;
}

// Sets Word's default highlight from the line's colour: the colour value
// where Word takes one, else the nearest of its 16 highlight colours.
void setDefaultHighlight(const OleObject& options, int color, double version)
{
    if (version != WordWithoutHighlightColor) {
        try {
            options.put(QStringLiteral("DefaultHighlightColor"), std::int32_t(color));
            return;
        } catch (const Exception& e) {
            rethrowIfPosted(e);
        }
    }
    options.put(QStringLiteral("DefaultHighlightColorIndex"), std::int32_t(TReplaceEngine::nearestColorIndex(color)));
}

} // namespace

void TRangeSearch::fetch()
{
    if (FFind)
        return;
    // The calls whose results are not read go with the next one that is.
    FCopy = FRange.postGetObject(QStringLiteral("Duplicate"));
    FFind = FCopy.postGetObject(QStringLiteral("Find"));
}

const OleObject& TRangeSearch::replacement()
{
    if (!FReplacement)
        FReplacement = FFind.postGetObject(QStringLiteral("Replacement"));
    return FReplacement;
}

bool TRangeSearch::takeSaved(IReplaceJob& job)
{
    if (const std::optional<bool> known = FSaved->take())
        return *known;
    return job.activeDocument().get(QStringLiteral("Saved")).toBool();
}

void TReplaceEngine::keepAfterSearch(TRangeSearch& search, bool quiet, bool savedBefore, std::optional<bool> savedAfter)
{
    if (quiet) {
        search.FSaved->keep(savedAfter);
        return;
    }
    search.forget();
    // Only a save makes a document saved again, and no search saves: one
    // that was not saved before the search, or that the search left
    // unsaved, stays so.
    if (!savedBefore || savedAfter == false)
        search.FSaved->keep(false);
}

void TRangeSearch::forget()
{
    FSaved->drop();
    dropCopy();
}

void TRangeSearch::dropCopy()
{
    FCopy = OleObject();
    FFind = OleObject();
    FReplacement = OleObject();
}

void TReplaceEngine::doReplace(TRangeSearch& search, TSearchLine& line)
{
    if (line.Replace_Box().size() <= MaxSinglePassReplacement) {
        noteSearch();
        doReplacePart(search, line, true);
        return;
    }
    // The passes of a long replacement change the story in more steps.
    search.forget();
    doReplace(search.range(), line);
}

void TReplaceEngine::doReplace(const OleObject& range, TSearchLine& line)
{
    noteSearch();
    if (line.Replace_Box().size() <= MaxSinglePassReplacement) {
        doReplacePart(range, line, true);
        return;
    }

    const QString search = line.Search_Box();
    const QString replace = line.Replace_Box();
    const int searchType = line.SearchType();
    const bool prompt = line.Prompt();
    // The line serves the next ranges and documents: it must come out whole
    // whatever a pass does.
    const auto restore = qScopeGuard([&] {
        line.SetSearch_Box(search);
        line.SetReplace_Box(replace);
        line.SetSearchType(searchType);
        line.SetPrompt(prompt);
        FLongReplaceBox.clear();
        FLongReplacement.clear();
    });

    // A marker that neither the story nor the replacement can hold, so the
    // passes after the first touch nothing but what the first inserted.
    const QString expanded = line.replace_box_Substituted(FJob.currentFilename());
    const QString marker = continuationMarkerFor(range.get(QStringLiteral("Text")).toString(), replace + expanded);

    QString remainder = replace;
    qsizetype at = 0;
    reduce(remainder, at, line, marker);
    remainder.remove(0, at);
    at = 0;
    // The passes after the first find the marker as plain text: what the
    // rest would take from the occurrence (the found text, a wildcard
    // group) is no longer there, so such a replacement is refused whole;
    // a wildcard line's escapes stand for their characters.
    // A normal line searched through a wildcard phrase has a replacement
    // written for a normal search.
    const TFullLineCheck* check = line.fullLineCheck();
    const bool wildcardReplacement = searchType == styWordWildcards && !(check && check->fromNormalSearch());
    if (const QString reason = uncarriedReference(remainder, wildcardReplacement); !reason.isEmpty()) {
        FJob.reportError(errorRow(reason, search, replace));
        return;
    }
    if (wildcardReplacement)
        remainder = withoutWildcardEscapes(remainder);
    const int countBefore = line.ChangesCount();
    FLongReplaceBox = replace;
    FLongReplacement = expanded;
    // A pass that raises after placing its first chunks still gets the rest,
    // so no marker stays behind; then the error goes on to the caller.
    std::exception_ptr failure;
    try {
        doReplacePart(range, line, true);
    } catch (...) {
        failure = std::current_exception();
    }
    FLongReplaceBox.clear();
    FLongReplacement.clear();
    const auto rethrow = [&failure] {
        if (failure)
            std::rethrow_exception(failure);
    };
    if (line.ChangesCount() == countBefore)
        return rethrow();
    // Only Word before 9 replaces in a search-only job (its finds are seen
    // by the document's change): then its markers must go as well.
    if (FJob.replaceSettings().justfind && FJob.wordVersion() >= 9)
        return rethrow();

    line.SetSearch_Box(marker);
    line.SetSearchType(styNormal);
    line.SetPrompt(false);
    bool lastPassDone = true;
    // The first pass's markers may lie anywhere in the range.
    int from = -1;
    while (at < remainder.size()) {
        reduce(remainder, at, line, marker);
        lastPassDone = continuationPass(range, marker, line, from);
    }
    // A refused middle pass leaves the markers for the next one; a refused
    // last pass would leave them in the document.
    if (!lastPassDone) {
        line.SetReplace_Box(QString());
        continuationPass(range, marker, line, from);
    }
    rethrow();
}

void TReplaceEngine::reduce(QString& remainder, TSearchLine& line)
{
    qsizetype at = 0;
    reduce(remainder, at, line, ContinuationMarker);
    remainder.remove(0, at);
}

void TReplaceEngine::reduce(const QString& replacement, qsizetype& at, TSearchLine& line, const QString& marker)
{
    const qsizetype length = nextChunkLength(QString::fromRawData(replacement.constData() + at, replacement.size() - at));
    QString chunk = replacement.mid(at, length);
    at += length;
    if (at < replacement.size())
        chunk += marker;
    line.SetReplace_Box(chunk);
}

namespace {

// A copy of `range` that starts at `from` (the range's own start when
// negative), with a Find of its own with plain settings: the marker is found
// as it is, and a chunk takes the marker's formatting (and highlight) as
// Word inserts it in its place. Word stops at the range's end: the range is
// the whole story, so no marker lies past it.
struct PlainFind {
    OleObject range;
    OleObject find;
};

PlainFind plainFindFrom(const OleObject& range, int from)
{
    PlainFind copy{range.postGetObject(QStringLiteral("Duplicate")), {}};
    if (from >= 0)
        copy.range.postPut(QStringLiteral("Start"), std::int32_t(from));
    copy.find = copy.range.postGetObject(QStringLiteral("Find"));
    copy.find.post(QStringLiteral("ClearFormatting"));
    copy.find.postGetObject(QStringLiteral("Replacement")).post(QStringLiteral("ClearFormatting"));
    return copy;
}

QList<ole::NamedArgument> markerArguments(const QString& marker, const QString& replaceWith, int replace)
{
    return {
        {QStringLiteral("FindText"), marker},
        {QStringLiteral("MatchCase"), false},
        {QStringLiteral("MatchWholeWord"), false},
        {QStringLiteral("MatchWildcards"), false},
        {QStringLiteral("MatchSoundsLike"), false},
        {QStringLiteral("MatchAllWordForms"), false},
        {QStringLiteral("Forward"), true},
        {QStringLiteral("Wrap"), std::int32_t(0)},
        {QStringLiteral("Format"), false},
        {QStringLiteral("ReplaceWith"), replaceWith},
        {QStringLiteral("Replace"), std::int32_t(replace)},
    };
}

} // namespace

bool TReplaceEngine::continuationPass(const OleObject& range, const QString& marker, const TSearchLine& line, int& from)
{
    try {
        // Where the first marker is now: Word moves the copy onto it.
        const PlainFind scan = plainFindFrom(range, from);
        const ole::ChainAnswers first =
            scan.find.callThenGet(QStringLiteral("Execute"), {}, markerArguments(marker, QString(), wdReplaceNone),
                                  {{scan.range, QStringLiteral("Start"), ole::FollowUpGet::Always}},
                                  ole::ChainAfterCallError::Stop);
        // No marker left (a pass before was refused after the last one went).
        if (!first.value().toBool())
            return true;
        from = first.followUp(0).toInt();
        plainFindFrom(range, from)
            .find.call(QStringLiteral("Execute"), {},
                  markerArguments(marker, line.replace_box_Substituted(FJob.currentFilename()), wdReplaceAll));
        return true;
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
        FJob.reportError(errorRow(e.message(), line.Search_Box(), line.Replace_Box()));
        return false;
    }
}

void TReplaceEngine::applyFormatting(const OleObject& find, TSearchLine& line)
{
    find.post(QStringLiteral("ClearFormatting"));
    // A line without formatting has no lists: none is made for it.
    if (const auto* search = line.SearchOfficeDlgAttrOrNull(); search && search->HasChanges()) {
        try {
            bindList(find, line.SearchOfficeDlgAttr());
        } catch (const Exception& e) {
            rethrowIfPosted(e);
            DefaultLogger()->logDebug(QStringLiteral("ApplyFormating \"Search\" Exception: ") + e.message());
        }
    }
    if (const auto* replace = line.ReplaceOfficeDlgAttrOrNull(); replace && replace->HasChanges()) {
        try {
            bindList(find.getObject(QStringLiteral("Replacement")), line.ReplaceOfficeDlgAttr());
        } catch (const Exception& e) {
            rethrowIfPosted(e);
            DefaultLogger()->logDebug(QStringLiteral("ApplyFormating \"Replace\" Exception: ") + e.message());
        }
    }
}

void TReplaceEngine::doReplacePart(const OleObject& storyRange, TSearchLine& line, bool recordChanges)
{
    TRangeSearch search(storyRange);
    doReplacePart(search, line, recordChanges);
}

void TReplaceEngine::doReplacePart(TRangeSearch& search, TSearchLine& line, bool recordChanges)
{
    const int last = line.LastResponse();
    if (endsTheLine(last))
        return;
    const bool saved = search.takeSaved(FJob);
    // Word moves a range onto what it finds: the search works on a copy, so
    // the caller's range stays whole and every line starts at its beginning.
    // A search that may have moved the copy (or changed the story) leaves it
    // for the next line to fetch afresh, also when it raises.
    search.fetch();
    auto forget = qScopeGuard([&search] { search.forget(); });
    const OleObject range = search.FCopy;
    const OleObject find = search.FFind;
    prepareFind(search, line);
    const int highlight = line.Highlight();
    const bool formatting = highlight == hmApply || highlight == hmRemove || line.HasFormatChanges();

    // A long line searched through a shorter phrase goes hit by hit: each
    // hit is checked against the whole line before it is replaced.
    if (!line.fullLineCheck() && (!line.Prompt() || last == raReplaceInFile || last == raReplaceAll)) {
        std::optional<bool> savedAfter;
        const bool quiet = !replaceInOneCall(find, line, replaceMode(line), formatting, saved, recordChanges, savedAfter);
        forget.dismiss();
        keepAfterSearch(search, quiet, saved, savedAfter);
    } else {
        replaceHitByHit(range, find, line, formatting, recordChanges);
    }
}

int TReplaceEngine::replaceMode(const TSearchLine& line) const
{
    if (FJob.wordVersion() < 9)
        return wdReplaceAll;
    return FJob.replaceSettings().justfind ? wdReplaceNone : line.FirstOnly() ? wdReplaceOne : wdReplaceAll;
}

void TReplaceEngine::prepareFind(TRangeSearch& search, const TSearchLine& line)
{
    const OleObject& find = search.FFind;
    const int highlight = line.Highlight();
    if (highlight == hmNone || highlight == hmApply || highlight == hmRemove) {
        find.post(QStringLiteral("ClearFormatting"));
        const OleObject replacement = search.replacement();
        replacement.post(QStringLiteral("ClearFormatting"));
        if (highlight == hmNone) {
            find.postPut(QStringLiteral("Format"), false);
        } else {
            replacement.postPut(QStringLiteral("Highlight"), true);
            const OleObject options = FJob.wordApplication().getObject(QStringLiteral("Options"));
            if (highlight == hmApply)
                setDefaultHighlight(options, line.ReplaceHighlightColor(), FJob.wordVersion());
            else
                options.put(QStringLiteral("DefaultHighlightColorIndex"), std::int32_t(0));
            find.put(QStringLiteral("Format"), true);
        }
    }
}

bool TReplaceEngine::searchesInOneCall(const TSearchLine& line) const
{
    const int last = line.LastResponse();
    return !endsTheLine(last) && !line.fullLineCheck() && (!line.Prompt() || last == raReplaceInFile || last == raReplaceAll)
           && line.Highlight() == hmNone && !line.HasFormatChanges()
           && line.replaceBoxRef().size() <= MaxSinglePassReplacement;
}

qsizetype TReplaceEngine::doReplaceSeries(TRangeSearch& search, const QList<TSearchLine*>& lines, qsizetype* searched)
{
    QList<TSeriesStep> steps;
    steps.reserve(lines.size());
    for (TSearchLine* line : lines)
        steps.append({&search, line});
    const TSeriesMade made = replaceSeries(steps);
    // Where lines never go together, the caller need not gather them; a
    // single line or an error tells nothing of the next series.
    if (made.oneByOne ? lines.size() >= 2 : !made.failure)
        search.FSeriesLength = made.nextLength(search.FSeriesLength, TRangeSearch::FirstSeries, TRangeSearch::LongestSeries);
    if (searched)
        *searched = made.count;
    if (made.failure)
        std::rethrow_exception(made.failure);
    return made.count;
}

TReplaceEngine::TSeriesMade TReplaceEngine::doReplaceInRanges(const QList<TRangeSearch*>& searches, TSearchLine& line)
{
    QList<TSeriesStep> steps;
    steps.reserve(searches.size());
    for (TRangeSearch* search : searches) {
        // The next range's search starts with the Saved flag this one leaves
        // only where they share it.
        if (!steps.isEmpty() && search->FSaved != steps.first().search->FSaved)
            break;
        steps.append({search, &line});
    }
    return replaceSeries(steps);
}

TReplaceEngine::TSeriesMade TReplaceEngine::replaceSeries(const QList<TSeriesStep>& steps)
{
    const double version = FJob.wordVersion();
    const OleObject document = FJob.activeDocument();
    TRangeSearch& first = *steps.first().search;
    // Word 10 reads Saved again before every search: its searches go one by one.
    const bool word10 = version >= 10 && version < 11;
    const bool oneByOne = steps.size() < 2 || word10
        || !ole::ChainSeries::travelsTogether(first.range(), {{document, QStringLiteral("Saved"), ole::FollowUpGet::Always}});
    TSeriesMade made;
    if (oneByOne) {
        made.oneByOne = true;
        made.count = 1;
        FJob.rowsFromLine(steps.first().line);
        try {
            doReplace(first, *steps.first().line);
        } catch (...) {
            made.failure = std::current_exception();
        }
        return made;
    }
    // Every search the series made leaves its range's copy for the next
    // search to fetch afresh, but for one that found nothing.
    const auto forgetAll = [&steps] {
        for (const TSeriesStep& step : steps)
            step.search->forget();
    };
    QList<ole::ChainAnswers> answers;
    bool saved = false;
    try {
        saved = first.takeSaved(FJob);
        // Every search after the first is made as the sequential search
        // makes it after one that found nothing and left Saved as it was.
        const QList<bool> expected = version >= 9 ? QList<bool>{false, saved} : QList<bool>{saved};
        ole::ChainSeries series;
        const QString fileName = FJob.currentFilename();
        const TRangeSearch* last = nullptr;
        for (const TSeriesStep& step : steps) {
            TRangeSearch& search = *step.search;
            QList<ole::NamedArgument> arguments = executeArguments(*step.line, replaceMode(*step.line), false, fileName);
            // Each line of a series in one range posts the same calls
            // before its search (it has no highlight and no formatting):
            // after the first, the series makes the line before's calls
            // again with this line's arguments. A search in another range
            // fetches its own copy first.
            if (&search != last || !series.addAgain(search.FFind, QStringLiteral("Execute"), arguments)) {
                search.fetch();
                prepareFind(search, *step.line);
                applyFormatting(search.FFind, *step.line);
                series.add(search.FFind, QStringLiteral("Execute"), {}, arguments, executeFollowUps(search.FFind),
                           ole::ChainAfterCallError::GoOn, expected);
            }
            last = &search;
        }
        QElapsedTimer took;
        took.start();
        try {
            answers = series.finish();
        } catch (const Exception&) {
            // The host went during the series: as when it goes during the
            // first search's call (made again on a gone host, each call raises).
            answers = {first.FFind.callThenGet(QStringLiteral("Execute"), {},
                                               executeArguments(*steps.first().line, replaceMode(*steps.first().line),
                                                                false, fileName),
                                               executeFollowUps(first.FFind), ole::ChainAfterCallError::GoOn)};
        }
        made.slow = took.elapsed() > TRangeSearch::SlowSeriesMs;
    } catch (...) {
        forgetAll();
        made.count = 1;
        made.failure = std::current_exception();
        return made;
    }
    for (qsizetype i = 0; i < answers.size(); ++i) {
        TRangeSearch& search = *steps[i].search;
        made.count = i + 1;
        noteSearch();
        FJob.rowsFromLine(steps[i].line);
        // A search that found, changed or raised has the next one fetch anew.
        auto forgetSearch = qScopeGuard([&search] { search.forget(); });
        std::optional<bool> savedAfter;
        bool quiet = false;
        try {
            quiet = !readOneCall(answers[i], *steps[i].line, saved, true, savedAfter);
        } catch (...) {
            made.failure = std::current_exception();
            break;
        }
        forgetSearch.dismiss();
        keepAfterSearch(search, quiet, saved, savedAfter);
    }
    // The searches the series did not reach hold copies Word never made;
    // the Saved flag they share is the one the last search left.
    for (qsizetype i = made.count; i < steps.size(); ++i)
        if (steps[i].search != steps[made.count - 1].search)
            steps[i].search->dropCopy();
    if (!made.failure)
        made.allRan = made.count == steps.size() && steps.last().search->FFind;
    return made;
}

qsizetype TReplaceEngine::TSeriesMade::nextLength(qsizetype length, qsizetype shortest, qsizetype longest) const
{
    if (oneByOne)
        return 1;
    if (!allRan)
        return shortest;
    if (slow)
        return std::max(length / 2, shortest);
    return std::min(length * 2, longest);
}

QList<ole::NamedArgument> TReplaceEngine::executeArguments(const TSearchLine& line, int mode, bool formatting,
                                                          const QString& fileName)
{
    const QString& search = line.searchBoxRef();
    const QString& replace = line.replaceBoxRef();
    const auto made = FExecuteArguments.constFind(&line);
    if (made != FExecuteArguments.cend() && sameText(made->search, search) && sameText(made->replace, replace)
        && made->searchType == line.SearchType() && made->matchCase == line.Match_Case()
        && made->wholeWord == line.Whole_Word() && made->check == line.fullLineCheck() && made->mode == mode
        && made->formatting == formatting && (!made->byFile || made->fileName == fileName))
        return made->arguments;
    bool fileAlone = true;
    const QString replaceWith = wordReplacement(line, line.replace_box_Substituted(fileName, fileAlone));
    QList<ole::NamedArgument> arguments = {
        {QStringLiteral("FindText"), search},
        {QStringLiteral("MatchCase"), line.Match_Case()},
        {QStringLiteral("MatchWholeWord"), line.Whole_Word()},
        {QStringLiteral("MatchWildcards"), line.reg_exp()},
        {QStringLiteral("MatchSoundsLike"), line.sounds_like()},
        {QStringLiteral("MatchAllWordForms"), line.word_forms()},
        {QStringLiteral("Forward"), true},
        {QStringLiteral("Wrap"), std::int32_t(1)},
        {QStringLiteral("Format"), formatting},
        {QStringLiteral("ReplaceWith"), replaceWith},
        {QStringLiteral("Replace"), std::int32_t(mode)},
    };
    // Made for this document only when a macro may have read its name.
    const bool byFile = HoldsReplacementMacros(replace);
    if (fileAlone)
        FExecuteArguments.insert(&line, {search, replace, line.SearchType(), line.Match_Case(), line.Whole_Word(),
                                         line.fullLineCheck(), mode, formatting, byFile,
                                         byFile ? fileName : QString(), arguments});
    else
        FExecuteArguments.remove(&line);
    return arguments;
}

QList<ole::FollowUpGet> TReplaceEngine::executeFollowUps(const OleObject& find)
{
    // What tells a find or change differs by Word's version; the gets that
    // tell it go with Execute, each only when the answers before it leave
    // the question open, as readOneCall asks them.
    const double version = FJob.wordVersion();
    const OleObject document = FJob.activeDocument();
    const ole::FollowUpGet foundGet{find, QStringLiteral("Found"), ole::FollowUpGet::AfterFalse};
    const ole::FollowUpGet savedGet{document, QStringLiteral("Saved"), ole::FollowUpGet::AfterFalse};
    const auto always = [](ole::FollowUpGet get) {
        get.when = ole::FollowUpGet::Always;
        return get;
    };
    if (version >= 11)
        return {foundGet, savedGet};
    if (version >= 10)
        return {always(foundGet)};
    if (version >= 9)
        return {always(foundGet), savedGet};
    return {always(savedGet)};
}

bool TReplaceEngine::replaceInOneCall(const OleObject& find, TSearchLine& line, int mode, bool formatting,
                                      bool savedBefore, bool recordChanges, std::optional<bool>& savedAfter)
{
    applyFormatting(find, line);
    // An Execute that raises is reported and counts as nothing found.
    const ole::ChainAnswers answers = find.callThenGet(QStringLiteral("Execute"), {},
                                                       executeArguments(line, mode, formatting, FJob.currentFilename()),
                                                       executeFollowUps(find), ole::ChainAfterCallError::GoOn);
    return readOneCall(answers, line, savedBefore, recordChanges, savedAfter);
}

bool TReplaceEngine::readOneCall(const ole::ChainAnswers& answers, TSearchLine& line, bool savedBefore,
                                 bool recordChanges, std::optional<bool>& savedAfter)
{
    const double version = FJob.wordVersion();
    bool result = false;
    bool raised = false;
    try {
        result = answers.value().toBool();
    } catch (const Exception& e) {
        rethrowIfPosted(e);
        rethrowIfDamaged(e);
        FJob.reportError(errorRow(e.message(), line.Search_Box(), line.Replace_Box()));
        raised = true;
    }

    qsizetype next = 0;
    const auto savedChanged = [&] {
        savedAfter = answers.followUp(next++).toBool();
        return *savedAfter != savedBefore;
    };
    const auto found = [&] { return answers.followUp(next++).toBool(); };
    bool changed = false;
    if (version >= 11)
        changed = result || found() || savedChanged();
    else if (version >= 10)
        changed = found();
    else if (version >= 9)
        changed = found() || savedChanged();
    else
        changed = savedChanged();
    if (changed && recordChanges)
        changeMade(line);
    return result || changed || raised;
}

void TReplaceEngine::setScreenUpdating(bool on)
{
    try {
        FJob.wordApplication().put(QStringLiteral("ScreenUpdating"), on);
    } catch (const Exception&) {
    }
}

void TReplaceEngine::replaceHitByHit(const OleObject& range, const OleObject& find, TSearchLine& line,
                                     bool formatting, bool recordChanges)
{
    TSettingsBaseWithList& job = FJob.replaceSettings();
    const TFullLineCheck* check = line.fullLineCheck();
    // A checked line that does not prompt, or whose answer holds for the
    // document or the job, replaces each hit that passes without asking.
    const int lastAnswer = line.LastResponse();
    const bool asks = line.Prompt() && lastAnswer != raReplaceInFile && lastAnswer != raReplaceAll;
    if (line.Prompt()) {
        try {
            FJob.wordApplication().put(QStringLiteral("Visible"), true);
        } catch (const Exception&) {
        }
    }
    const QString fileName = FJob.currentFilename();
    const QString lineReplacement = wordReplacement(line, line.replace_box_Substituted(fileName));
    const OleObject replacement = find.getObject(QStringLiteral("Replacement"));
    find.put(QStringLiteral("Text"), line.Search_Box());
    replacement.put(QStringLiteral("Text"), lineReplacement);
    find.put(QStringLiteral("Forward"), true);
    find.put(QStringLiteral("Wrap"), std::int32_t(0));
    find.put(QStringLiteral("MatchCase"), line.Match_Case());
    find.put(QStringLiteral("MatchWholeWord"), line.Whole_Word());
    find.put(QStringLiteral("MatchAllWordForms"), line.word_forms());
    find.put(QStringLiteral("MatchSoundsLike"), line.sounds_like());
    find.put(QStringLiteral("MatchWildcards"), line.reg_exp());
    applyFormatting(find, line);
    // As in the one-call search: the formatting to find and to apply counts.
    find.put(QStringLiteral("Format"), formatting);
    find.call(QStringLiteral("Execute"));

    const auto collapse = [&range](int direction) {
        range.call(QStringLiteral("Collapse"), {}, {{QStringLiteral("Direction"), std::int32_t(direction)}});
    };
    // While the range covers a text the whole line matches but the phrase
    // alone would not have found as it is, the Find holds a phrase for that
    // text only; the line's phrase goes back before the search goes on.
    bool singledOut = false;
    const auto searchOn = [&] {
        if (std::exchange(singledOut, false))
            find.put(QStringLiteral("Text"), line.Search_Box());
        find.call(QStringLiteral("Execute"));
    };
    // From the end of the occurrence the range covers to the next one.
    const auto findNext = [&] {
        collapse(wdCollapseEnd);
        searchOn();
    };
    // From `start` (inside the hit the range covers) on.
    const auto findFrom = [&](int start) {
        range.put(QStringLiteral("Start"), std::int32_t(start));
        collapse(wdCollapseStart);
        searchOn();
    };
    // A line asked about counts each change; one that is not counts once for
    // the range, as its search in one call does.
    bool counted = false;
    const auto count = [&] {
        if (recordChanges && (line.Prompt() || !std::exchange(counted, true)))
            changeMade(line);
    };
    // The first pass of a long replacement shows the whole replacement; left
    // as shown, its first chunk goes in and the passes after add the rest.
    // A line that writes an overlap marker shows the user's replacement; left
    // as shown, the marker goes in and the line appended for it writes the
    // replacement after every other line.
    const bool chained = !FLongReplacement.isEmpty();
    const QString shown = chained ? FLongReplacement : line.userReplacement(fileName);
    const QString extra = searchInformation(line.Search_Box(), chained ? FLongReplaceBox : line.userReplaceBox());
    while (find.get(QStringLiteral("Found")).toBool()) {
        QString found = (check || asks) ? range.get(QStringLiteral("Text")).toString() : QString();
        // A hit the whole line does not match stays as it is; the search
        // goes on where the line could still begin a match. Where the line
        // matches from the hit's start, but more or less than the phrase
        // found, Word is given a phrase for exactly that text.
        if (check && !check->matches(found)) {
            const int hitStart = range.get(QStringLiteral("Start")).toInt();
            const QString matched = wholeLineMatchAt(range, *check, found);
            if (!matched.isEmpty() && singleOut(range, find, *check, hitStart, matched, line)) {
                singledOut = true;
                found = matched;
            } else {
                if (!matched.isEmpty())
                    FJob.reportError(errorRow(QStringLiteral("The whole line matches a text here that Word cannot "
                                                             "be given to replace; it is left as it is"),
                                              check->findText(), line.Replace_Box()));
                range.put(QStringLiteral("Start"), std::int32_t(hitStart));
                range.put(QStringLiteral("End"), std::int32_t(hitStart + found.size()));
                const qsizetype next = check->nextPossibleStart(found);
                if (next < 0)
                    findNext();
                else
                    findFrom(hitStart + int(next));
                continue;
            }
        }
        // The user's edit holds for this occurrence only.
        QString offered = shown;
        int answer = line.Prompt() ? line.LastResponse() : raReplaceAll;
        if (answer != raReplaceInFile && answer != raReplaceAll) {
            setScreenUpdating(true);
            range.call(QStringLiteral("Select"));
            TReplaceQuestion question;
            question.found = found;
            question.extra = extra;
            question.fileName = fileName;
            question.lastResponse = answer;
            question.fromRange = true;
            answer = FJob.askReplace(question, offered);
            line.SetLastResponse(answer);
        }
        if (answer == raCancel) {
            FJob.statusFlags().terminated = true;
            break;
        }
        if (answer == raSkipFile || answer == raAlwaysSkip)
            break;
        if (answer == raSkip) {
            findNext();
            continue;
        }
        if (!replacesOccurrence(answer))
            continue;
        if (line.Prompt() && answer != raReplace && !job.KeepVisible())
            setScreenUpdating(false);
        if (job.justfind) {
            // A search-only job replaces nothing: an accepted occurrence
            // counts as a find.
            count();
            if (!line.Prompt())
                break;
            findNext();
            continue;
        }
        // An edit Word refuses (too long) leaves this occurrence as it was.
        bool replaced = false;
        try {
            replacement.put(QStringLiteral("Text"), offered == shown ? lineReplacement : wordReplacement(line, offered));
            collapse(wdCollapseStart);
            replaced = find.call(QStringLiteral("Execute"), {}, {{QStringLiteral("Replace"), std::int32_t(wdReplaceOne)}}).toBool();
        } catch (const Exception& e) {
            rethrowIfDamaged(e);
            FJob.reportError(errorRow(e.message(), line.Search_Box(), offered));
            replacement.put(QStringLiteral("Text"), lineReplacement);
            // The range covers the occurrence again, for the search past it.
            find.call(QStringLiteral("Execute"));

        }
        if (replaced)
            count();
        if (replaced && check && line.FirstOnly())
            break;
        findNext();
    }
    if (line.Prompt())
        setScreenUpdating(job.KeepVisible());
}

namespace {

// How far from a hit the text is read for a whole line that goes on past
// the hit: a match longer than this is not looked for.
constexpr qsizetype MaxWholeLineText = qsizetype(1) << 20;

} // namespace

QString TReplaceEngine::wholeLineMatchAt(const OleObject& hit, const TFullLineCheck& check, const QString& found)
{
    bool needsMore = false;
    qsizetype length = check.matchAtStart(found, false, needsMore);
    QString text = found;
    if (needsMore) {
        // The story's text from the hit's start on, in longer and longer
        // parts up to the story's end, until the answer is sure.
        const OleObject more = hit.getObject(QStringLiteral("Duplicate"));
        more.put(QStringLiteral("End"), std::numeric_limits<std::int32_t>::max());
        const qsizetype start = more.get(QStringLiteral("Start")).toInt();
        const qsizetype storyEnd = more.get(QStringLiteral("End")).toInt();
        for (qsizetype width = std::max<qsizetype>(2 * found.size(), 1024); needsMore; width *= 4) {
            if (width > MaxWholeLineText)
                return QString();
            const qsizetype end = std::min(storyEnd, start + width);
            more.put(QStringLiteral("End"), std::int32_t(end));
            text = more.get(QStringLiteral("Text")).toString();
            length = check.matchAtStart(text, end == storyEnd, needsMore);
        }
    }
    return length > 0 ? text.left(length) : QString();
}

bool TReplaceEngine::singleOut(const OleObject& range, const OleObject& find, const TFullLineCheck& check, int start,
                               const QString& matched, const TSearchLine& line)
{
    const QString phrase = check.exactPhrase(matched);
    if (phrase.isEmpty())
        return false;
    try {
        range.put(QStringLiteral("Start"), std::int32_t(start));
        range.put(QStringLiteral("End"), std::int32_t(start));
        find.put(QStringLiteral("Text"), phrase);
        find.call(QStringLiteral("Execute"));
        if (find.get(QStringLiteral("Found")).toBool() && range.get(QStringLiteral("Start")).toInt() == start
            && range.get(QStringLiteral("Text")).toString() == matched)
            return true;
    } catch (const Exception& e) {
        rethrowIfDamaged(e);
    }
    find.put(QStringLiteral("Text"), line.Search_Box());
    return false;
}

QString TReplaceEngine::wordReplacement(const TSearchLine& line, const QString& replacement)
{
    // A normal line searched through a wildcard phrase: Word reads its
    // replacement with wildcards, where a backslash escapes.
    if (const TFullLineCheck* check = line.fullLineCheck(); check && check->fromNormalSearch())
        return QString(replacement).replace(u'\\', QStringLiteral("\\\\"));
    return replacement;
}

int TReplaceEngine::nearestColorIndex(int rgb)
{
    // Word's highlight colours, RRGGBB, index 1 to 16 (11 repeats 4).
    static constexpr std::array<int, 16> palette = {0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000,
                                                    0xFFFF00, 0xFFFFFF, 0x000080, 0x008080, 0x00FF00, 0x800080,
                                                    0x800000, 0x808000, 0x808080, 0xC0C0C0};
    // A Windows colour value holds red in its low byte.
    const int red = rgb & 0xFF;
    const int green = (rgb >> 8) & 0xFF;
    const int blue = (rgb >> 16) & 0xFF;
    int best = 0xFFFFFF;
    int index = 1;
    for (int i = 0; i < int(palette.size()); ++i) {
        const int dr = red - ((palette[size_t(i)] >> 16) & 0xFF);
        const int dg = green - ((palette[size_t(i)] >> 8) & 0xFF);
        const int db = blue - (palette[size_t(i)] & 0xFF);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < best) {
            best = distance;
            index = i + 1;
            if (distance == 0)
                return index;
        }
    }
    return index;
}

} // namespace scribane
