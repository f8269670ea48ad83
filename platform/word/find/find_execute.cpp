#include "platform/word/find/find_execute.h"

#include "platform/word/find/find_codes.h"
#include "platform/word/find/find_errors.h"
#include "platform/word/find/find_sounds_like.h"
#include "platform/word/find/find_word_forms.h"
#include "platform/word/find/wildcards.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

namespace scribane::word {

namespace {

// Combining marks belong to the word before them.
const QString WordChar = wordCharacterClass();
const QString WordRun = WordChar + u'+';
const QString NotAfterWord = QStringLiteral("(?<!") + WordChar + u')';
const QString NotBeforeWord = QStringLiteral("(?!") + WordChar + u')';

// Every compiled search ends in this callout: it accepts a match only where
// it can be a hit, so PCRE2 backtracks to the next candidate from the same
// start (a shorter one for a greedy repeat) before it moves the start on.
const QString AcceptCallout = QStringLiteral("(?C1)");
const QString Blank = QStringLiteral("[\\x{20}\\x{a0}\\x{9}]+");

QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("[\\s\\x{a0}]+")), Qt::SkipEmptyParts);
}

// Backtracking over a long stretch needs more than the JIT's default 32 KiB
// stack; past this one the interpreter goes on. The stack is kept for the
// thread: making one reserves its whole size and releasing it unmaps it,
// which costs far more than a search that replaces one hit. A match runs to
// its end before the next one starts on the thread, so one stack serves all.
pcre2_jit_stack_16* threadJitStack()
{
    struct Holder {
        pcre2_jit_stack_16* stack = pcre2_jit_stack_create_16(32 * 1024, 8 * 1024 * 1024, nullptr);
        ~Holder()
        {
            if (stack)
                pcre2_jit_stack_free_16(stack);
        }
    };
    thread_local Holder holder;
    return holder.stack;
}

// The match data and match context of the thread's search, kept between
// searches: each search used to make and free both. A search that starts
// while another one on the thread holds them (none does today) makes its own.
class MatchState {
public:
    MatchState() = default;
    MatchState(const MatchState&) = delete;
    MatchState& operator=(const MatchState&) = delete;
    ~MatchState()
    {
        if (FOwnData)
            pcre2_match_data_free_16(FOwnData);
        if (FOwnContext)
            pcre2_match_context_free_16(FOwnContext);
        if (FHolder)
            FHolder->busy = false;
    }

    // Match data with room for every group of `pattern`, and a context
    // calling `callout` with `data` and using the thread's JIT stack.
    void prepare(const pcre2_code_16* pattern, int (*callout)(pcre2_callout_block_16*, void*), void* data)
    {
        uint32_t captures = 0;
        pcre2_pattern_info_16(pattern, PCRE2_INFO_CAPTURECOUNT, &captures);
        const uint32_t pairs = captures + 1;
        Holder& holder = threadHolder();
        if (!holder.busy) {
            holder.busy = true;
            FHolder = &holder;
            if (!holder.context) {
                holder.context = pcre2_match_context_create_16(nullptr);
                if (holder.context)
                    if (pcre2_jit_stack_16* stack = threadJitStack())
                        pcre2_jit_stack_assign_16(holder.context, nullptr, stack);
            }
            if (!holder.data || pcre2_get_ovector_count_16(holder.data) < pairs) {
                if (holder.data)
                    pcre2_match_data_free_16(holder.data);
                holder.data = pcre2_match_data_create_16(std::max<uint32_t>(pairs, 16), nullptr);
            }
            FData = holder.data;
            FContext = holder.context;
        } else {
            FOwnData = pcre2_match_data_create_from_pattern_16(pattern, nullptr);
            FOwnContext = pcre2_match_context_create_16(nullptr);
            if (FOwnContext)
                if (pcre2_jit_stack_16* stack = threadJitStack())
                    pcre2_jit_stack_assign_16(FOwnContext, nullptr, stack);
            FData = FOwnData;
            FContext = FOwnContext;
        }
        if (!FData || !FContext)
            throw std::bad_alloc();
        pcre2_set_callout_16(FContext, callout, data);
    }

    pcre2_match_data_16* data() const { return FData; }
    pcre2_match_context_16* context() const { return FContext; }

private:
    struct Holder {
        pcre2_match_data_16* data = nullptr;
        pcre2_match_context_16* context = nullptr;
        bool busy = false;
        ~Holder()
        {
            if (data)
                pcre2_match_data_free_16(data);
            if (context)
                pcre2_match_context_free_16(context);
        }
    };
    static Holder& threadHolder()
    {
        thread_local Holder holder;
        return holder;
    }

    Holder* FHolder = nullptr;
    pcre2_match_data_16* FOwnData = nullptr;
    pcre2_match_context_16* FOwnContext = nullptr;
    pcre2_match_data_16* FData = nullptr;
    pcre2_match_context_16* FContext = nullptr;
};

struct Hit {
    int start = 0;
    int end = 0;
    std::vector<std::pair<int, int>> groups; // index 0 unused
};

enum class Mode { Pattern, SoundsLike, WordForms, FormattingOnly, Nothing };

struct CompiledSearch {
    Mode mode = Mode::Nothing;
    CompiledPattern pattern;
    int groupCount = 0;
    bool wildcards = false;
    bool adjustCase = false;
    QStringList findWords; // sounds like and word forms
    std::shared_ptr<const std::vector<ReplacementPart>> replacement; // null without a replacement
    const std::vector<ReplacementPart>& replacementParts() const
    {
        static const std::vector<ReplacementPart> none;
        return replacement ? *replacement : none;
    }
    std::optional<FormatMatcher> findMatcher;
};

class Search {
public:
    Search(StoryText& story, const FindRequest& request, const FindEnvironment& environment)
        : FStory(story), FRequest(request), FEnvironment(environment)
    {
    }

    void compile()
    {
        const FindRequest& r = FRequest;
        CompiledSearch& c = FCompiled;
        const FormatSources sources{FEnvironment.styles, FEnvironment.theme};
        if (r.format && !r.findFormat.isEmpty()) {
            c.findMatcher.emplace(r.findFormat, sources);
            c.findMatcher->validate(QStringLiteral("Find"));
        }
        if (r.format && !r.replaceFormat.isEmpty())
            FormatMatcher(r.replaceFormat, sources).validate(QStringLiteral("Replacement"));
        // Backtracking must reach the callout for every candidate end, and a
        // leading "*" must not anchor the search at its start.
        uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_NO_AUTO_POSSESS | PCRE2_NO_DOTSTAR_ANCHOR;
        bool foldWidth = FEnvironment.eastAsianSearch && !r.matchByte;
        QString pattern;
        std::shared_ptr<const FindPatternCache::Search> known;
        std::optional<uint32_t> rememberAs;
        if (r.findText.isEmpty()) {
            c.mode = c.findMatcher ? Mode::FormattingOnly : Mode::Nothing;
        } else if (r.matchWildcards) {
            WildcardPattern translated = translateWildcards(r.findText);
            pattern = translated.pattern;
            c.groupCount = translated.groupCount;
            c.wildcards = true;
            c.mode = Mode::Pattern;
        } else if (r.matchSoundsLike || r.matchAllWordForms) {
            c.findWords = wordsOf(r.findText);
            if (c.findWords.isEmpty()) {
                c.mode = Mode::Nothing;
            } else if (r.matchSoundsLike) {
                c.mode = Mode::SoundsLike;
                pattern = NotAfterWord + WordRun;
                for (int k = 1; k < c.findWords.size(); ++k)
                    pattern += Blank + WordRun;
                pattern += NotBeforeWord;
            } else {
                c.mode = Mode::WordForms;
                pattern = NotAfterWord;
                for (int k = 0; k < c.findWords.size(); ++k) {
                    if (k > 0)
                        pattern += Blank;
                    QStringList forms = englishWordForms().formsOf(c.findWords[k]);
                    pattern += QStringLiteral("(?:");
                    for (int f = 0; f < forms.size(); ++f) {
                        if (f > 0)
                            pattern += u'|';
                        for (QChar ch : forms[f])
                            appendLiteral(pattern, ch.unicode());
                    }
                    pattern += u')';
                }
                pattern += NotBeforeWord;
                if (!r.matchCase)
                    options |= PCRE2_CASELESS;
            }
        } else {
            // A plain search run before (the same texts and flags) takes
            // its compiled pattern and replacement as they are.
            const uint32_t flags = (r.matchCase ? 1u : 0u) | (r.matchWholeWord ? 2u : 0u) | (foldWidth ? 4u : 0u) |
                                   (r.matchKashida ? 8u : 0u) | (r.matchDiacritics ? 16u : 0u) |
                                   (r.matchAlefHamza ? 32u : 0u) | (r.replace != 0 ? 64u : 0u);
            if (FEnvironment.cache)
                known = FEnvironment.cache->knownSearch(r.findText, r.replace != 0 ? r.replaceWith : QString(), flags);
            if (!known) {
                bool onlyWordCharacters = false;
                RtlFolding rtl;
                rtl.ignoreKashida = !r.matchKashida;
                rtl.ignoreDiacritics = !r.matchDiacritics;
                rtl.ignoreAlefHamza = !r.matchAlefHamza;
                pattern = literalFindPattern(r.findText, onlyWordCharacters, foldWidth, rtl);
                if (r.matchWholeWord && onlyWordCharacters)
                    pattern = NotAfterWord + QStringLiteral("(?:") + pattern + u')' + NotBeforeWord;
                if (!r.matchCase)
                    options |= PCRE2_CASELESS;
                rememberAs = flags;
            }
            c.mode = Mode::Pattern;
        }
        c.adjustCase = !r.matchCase && !c.wildcards;
        if (known) {
            c.pattern = known->pattern;
            FLookBehind = known->lookBehind;
            c.replacement = known->replacement;
        } else {
            if (!pattern.isEmpty()) {
                pattern = QStringLiteral("(?:") + pattern + u')' + AcceptCallout;
                c.pattern = FEnvironment.cache ? FEnvironment.cache->get(pattern, options, r.findText)
                                               : FindPatternCache::compile(pattern, options, r.findText);
                // Characters of up to two code units each, and one more for
                // the check that the start is not inside a pair.
                uint32_t lookBehind = 0;
                pcre2_pattern_info_16(c.pattern.get(), PCRE2_INFO_MAXLOOKBEHIND, &lookBehind);
                FLookBehind = static_cast<int>(2 * lookBehind + 1);
            }
            if (r.replace != 0)
                c.replacement = std::make_shared<const std::vector<ReplacementPart>>(
                    parseReplacement(r.replaceWith, c.wildcards, c.groupCount));
            if (rememberAs && FEnvironment.cache)
                FEnvironment.cache->rememberSearch(r.findText, r.replace != 0 ? r.replaceWith : QString(), *rememberAs,
                                                   {c.pattern, FLookBehind, c.replacement});
        }
        if (c.mode == Mode::Pattern && !c.pattern)
            c.mode = Mode::Nothing;
        if (c.pattern) {
            FMatch.prepare(c.pattern.get(), &Search::callout, this);
            FMatchData = FMatch.data();
            FMatchContext = FMatch.context();
        }
        if (r.format && !r.replaceFormat.isEmpty())
            FReplaceFormatting = formattingEditFor(r.replaceFormat, sources, FStory.names(),
                                                   FEnvironment.defaultHighlightColorIndex);
    }

    FindResult run(LiveSpan& range)
    {
        FindResult result;
        if (FCompiled.mode == Mode::Nothing)
            return result;
        int s = range.start;
        int e = range.end;
        int length = FStory.length();
        bool collapsed = s == e;
        // The stretches searched, in order, each following the edits made
        // in the ones before it. An empty one holds no hit and stays empty
        // (an edit never reaches over its place), so it is left out.
        std::vector<std::shared_ptr<LiveSpan>> regions;
        auto add = [&](int from, int to) {
            if (from < to)
                regions.push_back(FStory.track(from, to));
        };
        if (FRequest.forward) {
            if (FRequest.wrap == 1) {
                add(s, length);
                add(0, s);
            } else {
                add(s, collapsed ? length : e);
            }
        } else {
            if (FRequest.wrap == 1) {
                add(0, e);
                add(e, length);
            } else if (collapsed) {
                add(0, s);
            } else {
                add(s, e);
            }
        }

        if (FRequest.replace == 2) {
            for (const std::shared_ptr<LiveSpan>& region : regions) {
                int pos = region->start;
                while (std::optional<Hit> hit = firstHit(pos, region->end)) {
                    result.found = true;
                    int newLength = 0;
                    if (replaceHit(*hit, newLength))
                        ++result.replacements;
                    pos = hit->start + newLength;
                }
            }
            return result;
        }

        std::optional<Hit> hit;
        for (const std::shared_ptr<LiveSpan>& region : regions) {
            hit = FRequest.forward ? firstHit(region->start, region->end) : lastHit(region->start, region->end);
            if (hit)
                break;
        }
        if (!hit)
            return result;
        result.found = true;
        if (FRequest.replace == 1) {
            int newLength = 0;
            if (replaceHit(*hit, newLength))
                ++result.replacements;
            range.start = hit->start;
            range.end = hit->start + newLength;
        } else {
            range.start = hit->start;
            range.end = hit->end;
        }
        return result;
    }

private:
    // The first acceptable hit starting at or after `from` and ending by `limit`.
    // The story is searched one stretch at a time: a stretch ends where no
    // hit can reach past (a cell end, a mark that must stay, the limit), so
    // a repeat never runs beyond it and a refused match is retried shorter
    // from the same start (by the callout) before the start moves on.
    std::optional<Hit> firstHit(int from, int limit)
    {
        if (FCompiled.mode == Mode::FormattingOnly)
            return firstFormattingHit(from, limit);
        const int length = FStory.length();
        if (!FUtfValid)
            FUtfValid = FStory.viewIsUtf16();
        if (!FCompiled.wildcards) {
            from = firstCandidate(from, limit);
            if (from < 0)
                return std::nullopt;
        }
        while (from < limit) {
            if (from > 0 && FStory.at(from).isLowSurrogate() && FStory.at(from - 1).isHighSurrogate()) {
                ++from;
                continue;
            }
            const StoryText::Extent& zone = zoneAt(from, limit);
            FBound = std::min(zone.end, limit);
            if (FBound > from) {
                // One character past the stretch, for the look-ahead of word
                // ends and whole words; never half a surrogate pair.
                int subjectEnd = std::min(length, FBound + 2);
                if (subjectEnd < length && FStory.at(subjectEnd).isLowSurrogate())
                    ++subjectEnd;
                // The view is checked as UTF-16 once; edits insert whole characters.
                uint32_t options = *FUtfValid ? PCRE2_NO_UTF_CHECK : 0;
                // The match reads from its start and, for look-behinds, a
                // few characters before it; nothing it calls edits the view.
                const auto subject = reinterpret_cast<PCRE2_SPTR16>(FStory.searchSubject(from - FLookBehind));
                int rc = pcre2_match_16(FCompiled.pattern.get(), subject, subjectEnd, from, options, FMatchData,
                                        FMatchContext);
                if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
                    rc = pcre2_match_16(FCompiled.pattern.get(), subject, subjectEnd, from, options | PCRE2_NO_JIT,
                                        FMatchData, FMatchContext);
                if (FCalloutError)
                    std::rethrow_exception(std::exchange(FCalloutError, nullptr));
                if (rc >= 0)
                    return hitFromMatch();
                if (rc != PCRE2_ERROR_NOMATCH) {
                    matchFailed(rc);
                    return std::nullopt;
                }
            }
            from = std::max(zone.next, from + 1);
        }
        return std::nullopt;
    }

    // Where the first match of the pattern itself starts in [from, limit),
    // taken over the whole span in one call, whatever stretch it lies in and
    // whether or not it can be a hit: no hit starts before it, and none at
    // all when there is no match (-1). The stretch-by-stretch search then
    // starts there, so a search that finds nothing in a story of many
    // paragraphs and cells costs one scan instead of one call per stretch.
    // Every hit is such a match: a literal pattern looks at most one
    // character past a hit, which the stretch's own subject holds too. On
    // any failure the answer is `from`, and the stretch search decides.
    int firstCandidate(int from, int limit)
    {
        const int length = FStory.length();
        if (from > 0 && from < length && FStory.at(from).isLowSurrogate() && FStory.at(from - 1).isHighSurrogate())
            ++from;
        if (from >= limit)
            return -1;
        int subjectEnd = std::min(length, limit + 2);
        if (subjectEnd < length && FStory.at(subjectEnd).isLowSurrogate())
            ++subjectEnd;
        const uint32_t options = *FUtfValid ? PCRE2_NO_UTF_CHECK : 0;
        const auto subject = reinterpret_cast<PCRE2_SPTR16>(FStory.searchSubject(from - FLookBehind));
        FScanning = true;
        const int rc = pcre2_match_16(FCompiled.pattern.get(), subject, subjectEnd, from, options, FMatchData, FMatchContext);
        FScanning = false;
        if (rc == PCRE2_ERROR_NOMATCH)
            return -1;
        if (rc < 0)
            return from;
        return std::max(from, static_cast<int>(pcre2_get_ovector_pointer_16(FMatchData)[0]));
    }

    // A view that is not UTF-16 has no hits (as before any edit); a search
    // that gives up (too much backtracking) raises rather than miss hits.
    void matchFailed(int rc) const
    {
        if (!*FUtfValid)
            return;
        PCRE2_UCHAR16 buffer[256];
        pcre2_get_error_message_16(rc, buffer, 256);
        raiseWordError(FEnvironment.documentPath,
                       QStringLiteral("the search \"%1\" could not be completed: %2.")
                           .arg(FRequest.findText, QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer))));
    }

    Hit hitFromMatch() const
    {
        PCRE2_SIZE* vector = pcre2_get_ovector_pointer_16(FMatchData);
        uint32_t pairs = pcre2_get_ovector_count_16(FMatchData);
        Hit hit;
        hit.start = static_cast<int>(vector[0]);
        hit.end = static_cast<int>(vector[1]);
        hit.groups.resize(FCompiled.groupCount + 1, {-1, -1});
        for (int g = 1; g <= FCompiled.groupCount && static_cast<uint32_t>(g) < pairs; ++g) {
            if (vector[2 * g] == PCRE2_UNSET)
                continue;
            hit.groups[g] = {static_cast<int>(vector[2 * g]), static_cast<int>(vector[2 * g + 1])};
        }
        return hit;
    }

    // The stretch holding `from` (cached: replace-all asks once per hit).
    const StoryText::Extent& zoneAt(int from, int limit)
    {
        bool valid = FZoneFrom >= 0 && FZoneFrom <= from && from < FZone.end && (FZone.barrier || FZone.end == limit);
        if (!valid) {
            FZone = FStory.replaceableExtent(from, limit);
            FZoneFrom = from;
        }
        return FZone;
    }

    // An edit of [start, end) into `newLength` characters: cached facts
    // about the view follow it.
    void noteEdit(int start, int end, int newLength)
    {
        int delta = newLength - (end - start);
        if (FZoneFrom >= 0 && FZoneFrom <= start && end <= FZone.end) {
            FZoneFrom = start + newLength;
            FZone.end += delta;
            FZone.next += delta;
        } else {
            FZoneFrom = -1;
        }
        FFormatFrom = FFormatTo = -1;
        if (FCompiled.findMatcher)
            FCompiled.findMatcher->forgetLastRun();
        // The story checks the edited stretch (once valid, a view is only
        // checked around its edits).
        if (FUtfValid && *FUtfValid)
            FUtfValid = FStory.viewIsUtf16();
    }

    // Nothing may unwind through PCRE2: an error in the test is kept and
    // raised once the match has returned.
    static int callout(pcre2_callout_block_16* block, void* data)
    {
        auto* search = static_cast<Search*>(data);
        if (search->FScanning)
            return 0;
        try {
            return search->takes(static_cast<int>(block->start_match), static_cast<int>(block->current_position)) ? 0 : 1;
        } catch (...) {
            search->FCalloutError = std::current_exception();
            return PCRE2_ERROR_CALLOUT;
        }
    }

    // Whether the match [start, end) can be a hit; the cheap tests first.
    bool takes(int start, int end)
    {
        if (end <= start || end > FBound)
            return false;
        if (!clusterBoundary(start) || !clusterBoundary(end))
            return false;
        const Piece* first = FStory.pieceAt(start);
        const Piece* last = FStory.pieceAt(end - 1);
        if (!first || !last || first->fieldKey != last->fieldKey)
            return false;
        return acceptable(start, end);
    }

    // True when a hit may start or end at `pos`: hits keep grapheme clusters
    // (a letter with its combining marks, an emoji sequence) whole.
    bool clusterBoundary(int pos) const
    {
        const int length = FStory.length();
        if (pos <= 0 || pos >= length)
            return true;
        if (FStory.at(pos).unicode() < 0x300 && FStory.at(pos - 1).unicode() < 0x300)
            return true;
        // A window around the position; the private view markers end
        // paragraphs and cells, so they read as controls.
        int from = std::max(0, pos - 32);
        int to = std::min(length, pos + 8);
        if (from > 0 && FStory.at(from).isLowSurrogate())
            --from;
        if (to < length && FStory.at(to).isLowSurrogate())
            ++to;
        QString window = FStory.mid(from, to - from);
        for (QChar& c : window)
            if (c.unicode() >= ViewChar::SectionMark && c.unicode() <= ViewChar::RowEnd)
                c = QChar(ViewChar::Object);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
        finder.setPosition(pos - from);
        return finder.isAtBoundary();
    }

    std::optional<Hit> lastHit(int from, int limit)
    {
        std::optional<Hit> last;
        while (std::optional<Hit> hit = firstHit(from, limit)) {
            from = hit->end;
            last = std::move(hit);
        }
        return last;
    }

    bool acceptable(int start, int end)
    {
        if (!FStory.canReplace(start, end))
            return false;
        if (FCompiled.mode == Mode::SoundsLike) {
            QStringList words = wordsOf(FStory.mid(start, end - start));
            if (words.size() != FCompiled.findWords.size())
                return false;
            for (int k = 0; k < words.size(); ++k)
                if (!soundsLike(FCompiled.findWords[k], words[k]))
                    return false;
        }
        if (FCompiled.findMatcher && !formatMatches(start, end))
            return false;
        return true;
    }

    // The Find formatting of every character of [start, end). Characters
    // already found to match are remembered, so the shorter retries from
    // one start read each character once.
    bool formatMatches(int start, int end)
    {
        if (start < FFormatFrom || start > FFormatTo)
            FFormatFrom = FFormatTo = start;
        while (FFormatTo < end) {
            if (!FCompiled.findMatcher->characterMatches(FStory, FFormatTo))
                return false;
            ++FFormatTo;
        }
        return true;
    }

    // A maximal run of matching characters inside one paragraph.
    std::optional<Hit> firstFormattingHit(int from, int limit)
    {
        const FormatMatcher& matcher = *FCompiled.findMatcher;
        int pos = from;
        while (pos < limit) {
            if (!matcher.characterMatches(FStory, pos)) {
                ++pos;
                continue;
            }
            int end = pos + 1;
            while (end < limit && matcher.characterMatches(FStory, end) && FStory.at(end - 1) != QChar(ViewChar::ParagraphMark)
                   && FStory.at(end - 1) != QChar(ViewChar::SectionMark))
                ++end;
            // Keep cell and row ends out of the hit.
            while (end > pos && (FStory.at(end - 1) == QChar(ViewChar::CellEnd) || FStory.at(end - 1) == QChar(ViewChar::RowEnd)))
                --end;
            // A run ending with a mark that cannot go (the story's last) stops before it.
            if (end - pos > 1 && !FStory.canReplace(pos, end) && FStory.canReplace(pos, end - 1))
                --end;
            // Clusters stay whole.
            int start = pos;
            while (start < end && !clusterBoundary(start))
                ++start;
            while (end > start && !clusterBoundary(end))
                --end;
            if (end > start && FStory.canReplace(start, end))
                return Hit{start, end, {}};
            pos = std::max(end, pos + 1);
        }
        return std::nullopt;
    }

    // The replacement for a hit: literal texts, and copies of the hit ("^&")
    // or of its groups, which keep the objects, notes and fields inside them.
    std::vector<InsertedItem> replacementFor(const Hit& hit)
    {
        QString hitText = FStory.mid(hit.start, hit.end - hit.start);
        int letters = 0;
        int capitals = 0;
        for (QChar ch : hitText) {
            if (ch.isLetter()) {
                ++letters;
                if (ch.isUpper())
                    ++capitals;
            }
        }
        bool allCapitals = FCompiled.adjustCase && letters >= 2 && capitals == letters;
        bool initialCapital = FCompiled.adjustCase && !allCapitals && !hitText.isEmpty() && hitText[0].isUpper();

        const std::vector<ReplacementPart>& parts = FCompiled.replacementParts();
        if (FCompiled.mode == Mode::WordForms && parts.size() == 1 && parts[0].kind == ReplacementPart::Text
            && FCompiled.findWords.size() == 1) {
            const QString& literal = parts[0].text;
            if (wordsOf(literal).size() == 1 && wordsOf(hitText).size() == 1) {
                QString inflected = englishWordForms().inflectLike(literal, FCompiled.findWords[0], hitText);
                return {InsertedItem::literal(adjustCase(inflected, allCapitals, initialCapital))};
            }
        }

        std::vector<InsertedItem> out;
        auto addText = [&out](const QString& text) {
            if (!out.empty() && !out.back().isCopy())
                out.back().text += text;
            else
                out.push_back(InsertedItem::literal(text));
        };
        bool first = true;
        for (const ReplacementPart& part : parts) {
            switch (part.kind) {
            case ReplacementPart::Text: {
                QString text = part.text;
                if (allCapitals)
                    text = text.toUpper();
                else if (initialCapital && first)
                    text = adjustCase(text, false, true);
                addText(text);
                break;
            }
            case ReplacementPart::Hit: out.push_back(InsertedItem::copyOf(hit.start, hit.end)); break;
            case ReplacementPart::Clipboard: {
                QString clip = FEnvironment.clipboardText ? FEnvironment.clipboardText() : QString();
                clip.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
                clip.replace(u'\n', u'\r');
                addText(clip);
                break;
            }
            case ReplacementPart::Group: {
                // A group lies in the hit (a look-around may reach outside).
                const std::pair<int, int>& g = hit.groups[part.group];
                int from = std::max(g.first, hit.start);
                int to = std::min(g.second, hit.end);
                if (g.first >= 0 && from < to)
                    out.push_back(InsertedItem::copyOf(from, to));
                break;
            }
            }
            first = false;
        }
        return out;
    }

    static QString adjustCase(QString text, bool allCapitals, bool initialCapital)
    {
        if (allCapitals)
            return text.toUpper();
        if (initialCapital) {
            for (int k = 0; k < text.size(); ++k) {
                if (text[k].isLetter()) {
                    text[k] = text[k].toUpper();
                    break;
                }
            }
        }
        return text;
    }

    bool replaceHit(const Hit& hit, int& newLength)
    {
        if (FRequest.replaceWith.isEmpty() && !FReplaceFormatting.isEmpty()) {
            newLength = hit.end - hit.start;
            bool changed = FStory.reformat(hit.start, hit.end, FReplaceFormatting);
            noteEdit(hit.start, hit.end, newLength);
            return changed;
        }
        int before = FStory.length();
        if (!FStory.replace(hit.start, hit.end, replacementFor(hit), FReplaceFormatting)) {
            newLength = hit.end - hit.start;
            return false;
        }
        newLength = hit.end - hit.start + FStory.length() - before;
        noteEdit(hit.start, hit.end, newLength);
        return true;
    }

    StoryText& FStory;
    const FindRequest& FRequest;
    const FindEnvironment& FEnvironment;
    CompiledSearch FCompiled;
    FormattingEdit FReplaceFormatting;
    MatchState FMatch;
    pcre2_match_data_16* FMatchData = nullptr;
    pcre2_match_context_16* FMatchContext = nullptr;
    std::exception_ptr FCalloutError;
    std::optional<bool> FUtfValid;          // the view has no lone surrogate
    bool FScanning = false;                 // firstCandidate's match: the callout accepts all
    int FBound = 0;                         // hits of the current match end by this
    int FLookBehind = 0;                    // code units a match may read before its start
    StoryText::Extent FZone;                // the stretch from FZoneFrom (none when -1)
    int FZoneFrom = -1;
    int FFormatFrom = -1;                   // [FFormatFrom, FFormatTo) meets the Find formatting
    int FFormatTo = -1;
};

} // namespace

void checkFindTextLength(const QString& text, bool replacement, const QString& documentPath)
{
    if (text.size() <= MaxFindTextLength)
        return;
    raiseWordError(documentPath, QStringLiteral("the %1 text has %2 characters; Word takes at most 255.")
                                     .arg(replacement ? QStringLiteral("replacement") : QStringLiteral("find"))
                                     .arg(text.size()));
}

FindResult executeFind(StoryText& story, LiveSpan& range, const FindRequest& request, const FindEnvironment& environment)
{
    checkFindTextLength(request.findText, false, environment.documentPath);
    checkFindTextLength(request.replaceWith, true, environment.documentPath);
    Search search(story, request, environment);
    try {
        search.compile();
    } catch (const EFindError& error) {
        raiseWordError(environment.documentPath, error.message());
    }
    return search.run(range);
}

} // namespace scribane::word
