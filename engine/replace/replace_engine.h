#pragma once
// How a search line changes one place. Text in a Word range is searched and
// replaced by Word's own Find (doReplace, doReplacePart), a replacement too
// long for Word's replace box going in chained passes; texts Word does not
// search (addresses, names, properties, code) are changed here as strings
// (tryReplace and its variants) and written back by the caller. Both paths
// count through changeMade and may ask the user through the replace prompt.
//
// Runs in the job thread; one engine per job.

#include "platform/ole/ole_object.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <exception>
#include <optional>
#include <utility>

namespace scribane {

class IReplaceJob;
class TFullLineCheck;
class TSearchLine;

// The document's Saved flag as a search read it after finding (and
// changing) nothing, or false after any search that started with it false
// (no search saves the document): the next search starts with it instead of
// asking Word again. It is kept only while nothing can have changed the
// document. The
// searches of a story keep it from one line to the next, and drop it on
// anything but a search that found nothing (TRangeSearch::forget). Whoever
// gives one to the searches of several stories keeps it between them only
// across reads (story navigation, the header and footer walk): it drops it
// before anything else (a line's other places, the field codes shown or
// hidden, an error), so the search after asks Word again.
class TKnownSaved {
public:
    // The flag when known; the next take asks again unless a search keeps
    // one anew.
    std::optional<bool> take() { return std::exchange(FSaved, std::nullopt); }
    void keep(std::optional<bool> saved) { FSaved = saved; }
    void drop() { FSaved.reset(); }

private:
    std::optional<bool> FSaved;
};

// A Word range that line after line is searched in (a body story with every
// line of the job). Word's Find narrows the range it searched onto what it
// found, so each search works on a copy of the range; the copy, its Find and
// the Find's Replacement are fetched once and serve the next line as long as
// a search leaves them as they were: one that found, changed, raised or
// prompted has the next line fetch them again.
class TRangeSearch {
public:
    explicit TRangeSearch(ole::OleObject range) : FRange(std::move(range)), FSaved(&FOwnSaved) {}
    // A search of one of several stories that share `saved` (see
    // TKnownSaved): it starts with the flag the story before left, and
    // leaves its own for the next.
    TRangeSearch(ole::OleObject range, TKnownSaved& saved) : FRange(std::move(range)), FSaved(&saved) {}
    TRangeSearch(const TRangeSearch&) = delete;
    TRangeSearch& operator=(const TRangeSearch&) = delete;
    const ole::OleObject& range() const { return FRange; }
    // The next search fetches them again and asks Word for Saved (after the
    // range's text may have changed by other means).
    void forget();
    // How many lines the next TReplaceEngine::doReplaceSeries takes at most:
    // it doubles while whole series find nothing, up to LongestSeries, and
    // starts short again after one that stopped early (a line found,
    // changed or raised): the lines sent past a find go for nothing, and a
    // series kept long after one costs more than the round trips it saves.
    // A series is one call to the host, under one call's ceiling, and a stop
    // is asked for between series: one that took longer than SlowSeriesMs
    // has the next one half as long.
    qsizetype seriesLength() const { return FSeriesLength; }

private:
    friend class TReplaceEngine;
    static constexpr qsizetype FirstSeries = 4;
    static constexpr qsizetype LongestSeries = 1024;
    static constexpr qint64 SlowSeriesMs = 1000;
    // Fetches the copy and its Find when they are not held.
    void fetch();
    // The copy, its Find and Replacement let go (the next search fetches
    // them again); the Saved flag stays as known.
    void dropCopy();
    const ole::OleObject& replacement();
    // The document's Saved flag before a search: the one the last search
    // left, else asked of Word.
    bool takeSaved(IReplaceJob& job);

    ole::OleObject FRange;
    ole::OleObject FCopy;
    ole::OleObject FFind;
    ole::OleObject FReplacement;
    // The document's Saved flag as the last search read it after finding
    // nothing: the next line's search starts with it instead of asking
    // again (nothing can have changed it in between). Its own, or the one
    // the stories share.
    TKnownSaved FOwnSaved;
    TKnownSaved* FSaved;
    qsizetype FSeriesLength = FirstSeries;
};

class TReplaceEngine {
public:
    explicit TReplaceEngine(IReplaceJob& job) : FJob(job) {}

    // --- Word ranges -------------------------------------------------------
    // Searches (and in a replace job replaces) `line` in `range` (a whole
    // story: a body story, a header or footer, a text box); a long
    // replacement goes in passes of at most 120 characters. The line's
    // search text, replacement, type and prompt flag are as before after it,
    // also when a pass raises.
    void doReplace(const ole::OleObject& range, TSearchLine& line);
    // doReplace in a range that more lines are searched in.
    void doReplace(TRangeSearch& search, TSearchLine& line);
    // Whether doReplace makes the same calls for `line` whatever Word
    // answered before, as long as the lines before it found nothing: no
    // prompt, no highlight, no formatting, one pass.
    bool searchesInOneCall(const TSearchLine& line) const;
    // doReplace of `lines` (each searchesInOneCall) one after the other in
    // one story. With Word in a host process, the lines' calls go in one
    // round trip, the host running each line's only when the ones before it
    // found and changed nothing; Word gets exactly the calls doReplace line
    // by line makes, and each line is counted and reported as there. The
    // count of lines searched (from the first); the caller goes on after
    // them. Anywhere else, the first line alone. A line's error is raised
    // after the lines before it were counted; `searched`, when given, then
    // holds how many lines ran, that one included.
    qsizetype doReplaceSeries(TRangeSearch& search, const QList<TSearchLine*>& lines, qsizetype* searched = nullptr);
    // What a series of searches made: how many searches, from the first
    // (the last of them may have raised `failure`, which ended the series);
    // whether they went one by one (then only the first), and, when they did
    // not, whether they all ran and found nothing (`allRan`) and whether Word
    // took longer than TRangeSearch::SlowSeriesMs over them (`slow`).
    struct TSeriesMade {
        qsizetype count = 0;
        std::exception_ptr failure;
        bool oneByOne = false;
        bool allRan = false;
        bool slow = false;

        // How long the next series after this one, of `length`, may be:
        // one where searches never go together; `shortest` again after one
        // that stopped early (a find, a change or an error: the searches
        // sent past it went for nothing); twice as long, up to `longest`,
        // while whole series find nothing, and half as long when Word took
        // long over them.
        qsizetype nextLength(qsizetype length, qsizetype shortest, qsizetype longest) const;
    };
    // doReplace of `line` (searchesInOneCall) in the range of each of
    // `searches` one after the other, as a series as doReplaceSeries makes
    // it: each search after the first runs only when the ones before found
    // and changed nothing, and Word gets exactly the calls doReplace range
    // by range makes. The ranges are of one document and their searches
    // share one TKnownSaved (a search that does not ends the series before
    // it). A search's error does not go on to the searches after it: it is
    // given back, as doReplace in that range alone raises it. Anywhere but
    // with Word in a host process, the first range alone.
    TSeriesMade doReplaceInRanges(const QList<TRangeSearch*>& searches, TSearchLine& line);
    // Moves the next chunk of a long replacement from `remainder` into the
    // line's replacement, with the continuation marker when more follows.
    static void reduce(QString& remainder, TSearchLine& line);
    // One pass of Word's Find over `storyRange`; counts the line once for
    // the range when `recordChanges` and something was found or changed.
    void doReplacePart(const ole::OleObject& storyRange, TSearchLine& line, bool recordChanges);
    void doReplacePart(TRangeSearch& search, TSearchLine& line, bool recordChanges);
    // Clears the formatting of Word's `find` and applies the line's
    // formatting to find and to replace with.
    static void applyFormatting(const ole::OleObject& find, TSearchLine& line);
    // The 1-based index of the highlight palette's colour nearest to `rgb`
    // (a Windows colour value, red in the low byte).
    static int nearestColorIndex(int rgb);

    // --- strings -------------------------------------------------------------
    // Changes `value` by the line (asking when it prompts). True: `value`
    // holds the new text and the caller writes it back; the change is
    // counted. False: the caller leaves the place as it was.
    bool tryReplace(QString& value, TSearchLine& line);
    // tryReplace for a link address, trying it also with spaces written as
    // "%20" and the other way round.
    bool tryHyperlinkReplace(QString& hyperlink, TSearchLine& line);
    // tryReplace for a name the job reports but never changes itself: asks
    // the same, counts nothing.
    bool tryReplaceUncounted(QString& value, TSearchLine& line);
    // tryReplace for places of the link report: adds its row; true only in a
    // replace job.
    bool madeChange(QString& value, TSearchLine& line);
    // The link report's rows (when the job keeps one): a link whose text
    // `old` became `now`, and one left as it was (none for an empty text).
    void reportLinkChange(const QString& old, const QString& now);
    void reportLinkUnchanged(const QString& old);
    // `text` as the user knows it: each overlap marker of the job's lines
    // written as the replacement it stands for.
    QString shownText(QString text);

    // One change (find) of `line`: its count, the document's and the job's,
    // and the status window's caption.
    void changeMade(TSearchLine& line);

    // While one lives, the status window's caption of changes follows the
    // count at most ten times a second (each showing waits for the main
    // thread); the latest count is shown when it ends. For a pass in which
    // line after line may find something (the body).
    class TCaptionBatch {
    public:
        explicit TCaptionBatch(TReplaceEngine& engine);
        ~TCaptionBatch();
        TCaptionBatch(const TCaptionBatch&) = delete;
        TCaptionBatch& operator=(const TCaptionBatch&) = delete;

    private:
        TReplaceEngine& FEngine;
    };

    // The marker that chains the passes of a long replacement.
    static const QString ContinuationMarker;

private:
    // Hides the not-responding dialog when it shows and counts a search.
    void noteSearch();

    // A line's search in a range, in a series.
    struct TSeriesStep {
        TRangeSearch* search = nullptr;
        TSearchLine* line = nullptr;
    };
    // The series of doReplaceSeries and doReplaceInRanges: each step's
    // search in its range, the steps in one range after the first making
    // the calls of the one before again.
    TSeriesMade replaceSeries(const QList<TSeriesStep>& steps);

    // reduce with the marker chosen for the range, of the rest of
    // `replacement` from `at` (moved past the chunk taken), so the rest is
    // never copied.
    static void reduce(const QString& replacement, qsizetype& at, TSearchLine& line, const QString& marker);
    // A continuation pass of a long replacement: every `marker` in the
    // story of `range` becomes the line's replacement, with plain settings.
    // The passes before put no marker before `from`, and Word looks from
    // there on only: first for where the first marker now is (`from` moves
    // there), then from that marker on it replaces each one; each pass
    // thus reads the chunk before it, never all the text the passes wrote.
    // False (the error row added) when Word refused it.
    bool continuationPass(const ole::OleObject& range, const QString& marker, const TSearchLine& line, int& from);
    // doReplacePart's two ways: every occurrence in one call to Word, or
    // occurrence by occurrence (replaceHitByHit).
    // replaceInOneCall tells whether Word's Find found, changed or raised
    // anything (else the range it searched is as it was).
    // `savedAfter` receives the Saved flag when it was read after the search.
    bool replaceInOneCall(const ole::OleObject& find, TSearchLine& line, int mode, bool formatting,
                          bool savedBefore, bool recordChanges, std::optional<bool>& savedAfter);
    // The Execute of replaceInOneCall: its named arguments for `line` in the
    // document `fileName`, and the gets that tell whether it found or
    // changed anything.
    QList<ole::NamedArgument> executeArguments(const TSearchLine& line, int mode, bool formatting,
                                               const QString& fileName);
    QList<ole::FollowUpGet> executeFollowUps(const ole::OleObject& find);
    // replaceInOneCall's reading of Execute's answers: the row of an error,
    // the count of a find or change.
    bool readOneCall(const ole::ChainAnswers& answers, TSearchLine& line, bool savedBefore, bool recordChanges,
                     std::optional<bool>& savedAfter);
    // What a search in one call leaves for the next search of `search`: a
    // quiet one (nothing found, changed or raised) its copy and the Saved
    // flag it read after; any other has the next fetch them anew, but a
    // document unsaved before it or after it stays so (only a save changes
    // that).
    static void keepAfterSearch(TRangeSearch& search, bool quiet, bool savedBefore, std::optional<bool> savedAfter);
    // Execute's replace mode for the line.
    int replaceMode(const TSearchLine& line) const;
    // Clears the Find's and its Replacement's formatting and sets the
    // line's highlighting on them.
    void prepareFind(TRangeSearch& search, const TSearchLine& line);
    // doReplacePart occurrence by occurrence: for a line that prompts, and
    // for a long line searched through a shorter phrase, whose hits are
    // each checked against the whole line first (a hit that fails stays as
    // it is).
    void replaceHitByHit(const ole::OleObject& range, const ole::OleObject& find, TSearchLine& line,
                         bool formatting, bool recordChanges);
    // Where a hit of a long line's phrase fails the check: the text from the
    // hit's start that the whole line matches (reading on past the hit when
    // the line may go on), or "" when it matches none from there.
    static QString wholeLineMatchAt(const ole::OleObject& hit, const TFullLineCheck& check, const QString& found);
    // Moves `range` onto `matched` (a text the whole line matches from
    // `start`) with a phrase the Find then holds that finds exactly it.
    // False, the Find holding the line's phrase again, when no phrase
    // singles it out.
    static bool singleOut(const ole::OleObject& range, const ole::OleObject& find, const TFullLineCheck& check,
                          int start, const QString& matched, const TSearchLine& line);
    // The replacement as Word's find takes it for `line`: a normal line
    // searched through a wildcard phrase has its backslashes escaped.
    static QString wordReplacement(const TSearchLine& line, const QString& replacement);
    // Word's screen updating; errors are ignored.
    void setScreenUpdating(bool on);
    // tryReplace; `matched` tells whether the line matched at all (also when
    // the user then chose to leave the text); a change is counted only when
    // `count`.
    bool replaceString(QString& value, TSearchLine& line, bool& matched, bool count = true);

    // Shows the caption of changes, or keeps it for later in a batch.
    void showChangesMade(const QString& text);

    IReplaceJob& FJob;
    // The caption batch: whether one lives, the caption it holds back and
    // when one was last shown.
    bool FBatchingCaption = false;
    QString FHeldCaption;
    QElapsedTimer FCaptionShown;
    // While the first pass of a long replacement runs: the line's whole
    // replacement, raw and expanded, which the prompt shows in place of the
    // first chunk.
    QString FLongReplaceBox;
    QString FLongReplacement;
    // The Execute arguments made for each line, with what they were made
    // of: the line's searches take them again, in every story and every
    // document, while that holds. A replacement that holds macros was
    // expanded for the document `fileName` (byFile) and serves that one
    // alone; one whose macros read more than the file name (the clock, say)
    // is expanded anew for every search.
    struct TExecuteArguments {
        QString search;
        QString replace;
        int searchType = 0;
        bool matchCase = false;
        bool wholeWord = false;
        const TFullLineCheck* check = nullptr;
        int mode = 0;
        bool formatting = false;
        bool byFile = false;
        QString fileName;
        QList<ole::NamedArgument> arguments;
    };
    QHash<const TSearchLine*, TExecuteArguments> FExecuteArguments;
};

} // namespace scribane
