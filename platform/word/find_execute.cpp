/*
 * Runs one Find or Replace request on a story's view text with PCRE2. executeFind checks the text
 * lengths. Search::compile then turns the request into a CompiledSearch (a mode, a compiled
 * pattern, a parsed replacement and format matchers). Search::run looks for hits in one or two
 * regions around the range and replaces one, all or none of them. Every pattern match goes through
 * firstHit, and lastHit and replace all are built on it. Hits are filtered after matching for
 * replaceability, sound and formatting. Replacements either copy the hit or its groups, or insert
 * literal text in the hit's case.
 */
#include "platform/word/find_execute.h"

#include "platform/word/find_codes.h"
#include "platform/word/find_errors.h"
#include "platform/word/find_sounds_like.h"
#include "platform/word/find_word_forms.h"
#include "platform/word/wildcards.h"

#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace scribane::word {

namespace {

// A letter or digit: the word boundary for whole words, sounds like and word forms.
const QString WordChar = QStringLiteral("[\\p{L}\\p{N}]");
const QString WordRun = QStringLiteral("[\\p{L}\\p{N}]+");
// Space, no-break space and tab, the separators allowed between the words of a sounds-like or
// word-forms phrase.
const QString Blank = QStringLiteral("[\\x{20}\\x{a0}\\x{9}]+");

// Splits on white space and no-break spaces and drops empty pieces, so leading or trailing blanks
// give no empty word.
QStringList wordsOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("[\\s\\x{a0}]+")), Qt::SkipEmptyParts);
}

// A match as UTF-16 offsets into the view, with an exclusive end. Unset groups hold {-1, -1}.
struct Hit {
    int start = 0;
    int end = 0;
    std::vector<std::pair<int, int>> groups; // index 0 unused
};

// Nothing never matches anything. FormattingOnly has an empty find text but a find format.
enum class Mode { Pattern, SoundsLike, WordForms, FormattingOnly, Nothing };

struct CompiledSearch {
    Mode mode = Mode::Nothing;
    CompiledPattern pattern;
    int groupCount = 0;
    bool wildcards = false;
    // Set when case does not matter and wildcards are off; the replacement then follows the hit's
    // case.
    bool adjustCase = false;
    QStringList findWords; // sounds like and word forms
    std::vector<ReplacementPart> replacement;
    std::optional<FormatMatcher> findMatcher;
};

class Search {
public:
    // Keeps references to the request and environment; executeFind keeps both alive for the whole
    // search.
    Search(StoryText& story, const FindRequest& request, const FindEnvironment& environment)
        : FStory(story), FRequest(request), FEnvironment(environment)
    {
    }
    ~Search()
    {
        // Only set once compile has made a pattern.
        if (FMatchData)
            pcre2_match_data_free_16(FMatchData);
    }

    // Both formats are validated before the find text is translated. A translation error is thrown
    // as EFindError, which executeFind turns into a Word error.
    void compile()
    {
        const FindRequest& r = FRequest;
        CompiledSearch& c = FCompiled;
        if (r.format && !r.findFormat.isEmpty()) {
            c.findMatcher.emplace(r.findFormat, FEnvironment.styles, FStory.names());
            c.findMatcher->validate();
        }
        if (r.format && !r.replaceFormat.isEmpty())
            FormatMatcher(r.replaceFormat, FEnvironment.styles, FStory.names()).validate();
        uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL;
        bool foldWidth = FEnvironment.eastAsianSearch && !r.matchByte;
        QString pattern;
        if (r.findText.isEmpty()) {
            // An empty find text searches formatting alone. Without a find format there is nothing
            // to find, and run returns at once.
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
                // Matches any run of as many whole words as the find text has: two find words give
                // word, blank, word. Which runs sound alike is decided per hit in acceptable.
                pattern = QStringLiteral("(?<![\\p{L}\\p{N}])") + WordRun;
                for (int k = 1; k < c.findWords.size(); ++k)
                    pattern += Blank + WordRun;
                pattern += QStringLiteral("(?![\\p{L}\\p{N}])");
            } else {
                c.mode = Mode::WordForms;
                pattern = QStringLiteral("(?<![\\p{L}\\p{N}])");
                for (int k = 0; k < c.findWords.size(); ++k) {
                    if (k > 0)
                        pattern += Blank;
                    // Each find word becomes a group of its literal forms: a word with forms f1
                    // and f2 gives "(?:f1|f2)".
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
                pattern += QStringLiteral("(?![\\p{L}\\p{N}])");
                // The forms are lower case, so without Match case the search is caseless.
                if (!r.matchCase)
                    options |= PCRE2_CASELESS;
            }
        } else {
            bool onlyWordCharacters = false;
            pattern = literalFindPattern(r.findText, onlyWordCharacters, foldWidth);
            // Whole words apply only when literalFindPattern reports the text as word characters
            // alone; otherwise the text is searched as it is.
            if (r.matchWholeWord && onlyWordCharacters)
                pattern = QStringLiteral("(?<!") + WordChar + QStringLiteral(")(?:") + pattern + QStringLiteral(")(?!")
                          + WordChar + u')';
            if (!r.matchCase)
                options |= PCRE2_CASELESS;
            c.mode = Mode::Pattern;
        }
        // Wildcard searches always keep the replacement's case as written.
        c.adjustCase = !r.matchCase && !c.wildcards;
        if (!pattern.isEmpty()) {
            // Compiled through the environment's cache when there is one.
            c.pattern = FEnvironment.cache ? FEnvironment.cache->get(pattern, options, r.findText)
                                           : FindPatternCache::compile(pattern, options, r.findText);
            // Sized for this pattern's groups and reused for every match.
            FMatchData = pcre2_match_data_create_from_pattern_16(c.pattern.get(), nullptr);
        }
        // A replace value of 0 means find only. Any other value needs the replacement, parsed
        // against the number of groups.
        if (r.replace != 0)
            c.replacement = parseReplacement(r.replaceWith, c.wildcards, c.groupCount);
        if (r.format && !r.replaceFormat.isEmpty())
            FReplaceFormatting = formattingEditFor(r.replaceFormat, FEnvironment.styles, FStory.names(),
                                                   FEnvironment.defaultHighlightColorIndex);
    }

    FindResult run(LiveSpan& range)
    {
        FindResult result;
        // The range is left unchanged when there is nothing to find.
        if (FCompiled.mode == Mode::Nothing)
            return result;
        int s = range.start;
        int e = range.end;
        int length = FStory.length();
        bool collapsed = s == e;
        // Forward: from the range start to the story end, then, with wrap, from 0 to the start;
        // story length 100 and range 40–50 give 40–100 then 0–40. Backward: from 0 to the range
        // end, then, with wrap, from there to the story end. Without wrap, a collapsed range
        // searches to the end or from the start; otherwise only the range is searched.
        std::vector<std::shared_ptr<LiveSpan>> regions;
        if (FRequest.forward) {
            if (FRequest.wrap == 1) {
                regions.push_back(FStory.track(s, length));
                regions.push_back(FStory.track(0, s));
            } else {
                regions.push_back(FStory.track(s, collapsed ? length : e));
            }
        } else {
            if (FRequest.wrap == 1) {
                regions.push_back(FStory.track(0, e));
                regions.push_back(FStory.track(e, length));
            } else {
                regions.push_back(collapsed ? FStory.track(0, s) : FStory.track(s, e));
            }
        }

        if (FRequest.replace == 2) {
            for (const std::shared_ptr<LiveSpan>& region : regions) {
                int pos = region->start;
                // Each region's end is read on every pass, so it follows the edits made inside the
                // region.
                while (std::optional<Hit> hit = firstHit(pos, region->end)) {
                    result.found = true;
                    int newLength = 0;
                    if (replaceHit(*hit, newLength))
                        ++result.replacements;
                    // Searching resumes after the inserted text, so a replacement that contains
                    // the find text is not found again; a refused replacement skips the hit.
                    // Example: hit 10–13 replaced by 9 characters means the next search starts at
                    // 19.
                    pos = hit->start + newLength;
                }
            }
            return result;
        }

        std::optional<Hit> hit;
        for (const std::shared_ptr<LiveSpan>& region : regions) {
            // The first region with a hit wins, so a wrapped search looks before the range only
            // when nothing follows it.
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
            // After a replacement the range covers the inserted text; otherwise it covers the hit.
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
    std::optional<Hit> firstHit(int from, int limit)
    {
        if (FCompiled.mode == Mode::FormattingOnly)
            return firstFormattingHit(from, limit);
        const QString& view = FStory.view();
        while (from < limit) {
            // Matching never starts inside a surrogate pair; the low half is skipped.
            if (from > 0 && view[from].isLowSurrogate() && view[from - 1].isHighSurrogate())
                ++from;
            // The view is checked as UTF-16 once; edits insert whole characters.
            uint32_t options = FUtfChecked ? PCRE2_NO_UTF_CHECK : 0;
            int rc = pcre2_match_16(FCompiled.pattern.get(), reinterpret_cast<PCRE2_SPTR16>(view.utf16()), view.size(),
                                    from, options, FMatchData, nullptr);
            // No match, or a matching error, ends the search in this region.
            if (rc < 0)
                return std::nullopt;
            FUtfChecked = true;
            PCRE2_SIZE* vector = pcre2_get_ovector_pointer_16(FMatchData);
            Hit hit;
            hit.start = static_cast<int>(vector[0]);
            hit.end = static_cast<int>(vector[1]);
            if (hit.start >= limit)
                return std::nullopt;
            // A hit that crosses the limit, is empty or is rejected is skipped by retrying one
            // unit after its start; a shorter match at the same start is not tried.
            if (hit.end > limit || hit.end == hit.start || !acceptable(hit)) {
                from = hit.start + 1;
                continue;
            }
            uint32_t pairs = pcre2_get_ovector_count_16(FMatchData);
            // Unset groups, and groups beyond the match data's pairs, stay {-1, -1}.
            hit.groups.resize(FCompiled.groupCount + 1, {-1, -1});
            for (int g = 1; g <= FCompiled.groupCount && static_cast<uint32_t>(g) < pairs; ++g) {
                if (vector[2 * g] == PCRE2_UNSET)
                    continue;
                hit.groups[g] = {static_cast<int>(vector[2 * g]), static_cast<int>(vector[2 * g + 1])};
            }
            return hit;
        }
        return std::nullopt;
    }

    // Returns the last of the hits found forward, each search restarting at the previous hit's
    // end. "aa" in "aaaa" finds 0–2, then 2–4, and returns 2–4.
    std::optional<Hit> lastHit(int from, int limit)
    {
        std::optional<Hit> last;
        while (std::optional<Hit> hit = firstHit(from, limit)) {
            from = hit->end;
            last = std::move(hit);
        }
        return last;
    }

    // Even a plain find needs a replaceable hit. A sounds-like hit needs as many words as the find
    // text, each sounding like its counterpart. A find format must match over the whole hit.
    bool acceptable(const Hit& hit) const
    {
        if (!FStory.canReplace(hit.start, hit.end))
            return false;
        if (FCompiled.mode == Mode::SoundsLike) {
            QStringList words = wordsOf(FStory.view().mid(hit.start, hit.end - hit.start));
            if (words.size() != FCompiled.findWords.size())
                return false;
            for (int k = 0; k < words.size(); ++k)
                if (!soundsLike(FCompiled.findWords[k], words[k]))
                    return false;
        }
        if (FCompiled.findMatcher && !FCompiled.findMatcher->matches(FStory, hit.start, hit.end))
            return false;
        return true;
    }

    // A maximal run of matching characters inside one paragraph.
    std::optional<Hit> firstFormattingHit(int from, int limit)
    {
        const QString& view = FStory.view();
        const FormatMatcher& matcher = *FCompiled.findMatcher;
        int pos = from;
        while (pos < limit) {
            if (!matcher.characterMatches(FStory, pos)) {
                ++pos;
                continue;
            }
            int end = pos + 1;
            // A run may take a paragraph or section mark as its last character but never goes past
            // it: in "ab¶c", with every character matching, the run is 0–3.
            while (end < limit && matcher.characterMatches(FStory, end) && view[end - 1] != QChar(ViewChar::ParagraphMark)
                   && view[end - 1] != QChar(ViewChar::SectionMark))
                ++end;
            // Keep cell and row ends out of the hit.
            while (end > pos && (view[end - 1] == QChar(ViewChar::CellEnd) || view[end - 1] == QChar(ViewChar::RowEnd)))
                --end;
            // A run ending with a mark that cannot go (the story's last) stops before it.
            if (end - pos > 1 && !FStory.canReplace(pos, end) && FStory.canReplace(pos, end - 1))
                --end;
            if (end > pos && FStory.canReplace(pos, end))
                return Hit{pos, end, {}};
            // Resumes after the run, or one further if nothing was taken, so a run that cannot be
            // replaced is not retried from inside.
            pos = std::max(end, pos + 1);
        }
        return std::nullopt;
    }

    // The replacement for a hit: literal texts, and copies of the hit ("^&")
    // or of its groups, which keep the objects, notes and fields inside them.
    std::vector<InsertedItem> replacementFor(const Hit& hit)
    {
        const QString& view = FStory.view();
        QString hitText = view.mid(hit.start, hit.end - hit.start);
        // Two or more letters that are all upper case give all capitals ("THE"). Otherwise an
        // upper-case first character gives an initial capital ("The", "A"). Either applies only
        // with adjustCase.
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

        // With one find word, a single literal replacement word and a one-word hit, inflectLike
        // puts the replacement in the hit's inflection, which then takes the hit's case.
        if (FCompiled.mode == Mode::WordForms && FCompiled.replacement.size() == 1
            && FCompiled.replacement[0].kind == ReplacementPart::Text && FCompiled.findWords.size() == 1) {
            const QString& literal = FCompiled.replacement[0].text;
            if (wordsOf(literal).size() == 1 && wordsOf(hitText).size() == 1) {
                QString inflected = englishWordForms().inflectLike(literal, FCompiled.findWords[0], hitText);
                return {InsertedItem::literal(adjustCase(inflected, allCapitals, initialCapital))};
            }
        }

        std::vector<InsertedItem> out;
        // Adjacent literal texts merge into one item; copies stay separate.
        auto addText = [&out](const QString& text) {
            if (!out.empty() && !out.back().isCopy())
                out.back().text += text;
            else
                out.push_back(InsertedItem::literal(text));
        };
        bool first = true;
        for (const ReplacementPart& part : FCompiled.replacement) {
            switch (part.kind) {
            case ReplacementPart::Text: {
                QString text = part.text;
                // All capitals upper-cases every text part. An initial capital changes only a text
                // that is the first part, so with "^&x" the "x" stays as written.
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
                // Both CR LF and LF become a single CR. Clipboard text keeps its own case.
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
                // Unset groups, whose first offset is -1, insert nothing.
                if (g.first >= 0 && from < to)
                    out.push_back(InsertedItem::copyOf(from, to));
                break;
            }
            }
            first = false;
        }
        return out;
    }

    // Only the first letter is raised, after any leading non-letters: "'tis" gives "'Tis".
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

    // An empty replacement text with a replace format only reformats the hit and keeps its length.
    // Otherwise the text is replaced, and the format edit goes along with it. newLength is the hit
    // length plus the story's change: a 5-character hit replaced by 3 characters gives 3. When the
    // story refuses, newLength is the old hit length, so callers step past the hit.
    bool replaceHit(const Hit& hit, int& newLength)
    {
        if (FRequest.replaceWith.isEmpty() && !FReplaceFormatting.isEmpty()) {
            newLength = hit.end - hit.start;
            return FStory.reformat(hit.start, hit.end, FReplaceFormatting);
        }
        int before = FStory.length();
        if (!FStory.replace(hit.start, hit.end, replacementFor(hit), FReplaceFormatting)) {
            newLength = hit.end - hit.start;
            return false;
        }
        newLength = hit.end - hit.start + FStory.length() - before;
        return true;
    }

    StoryText& FStory;
    const FindRequest& FRequest;
    const FindEnvironment& FEnvironment;
    CompiledSearch FCompiled;
    // Empty unless a replace format was given.
    FormattingEdit FReplaceFormatting;
    pcre2_match_data_16* FMatchData = nullptr;
    // Set after the first successful match; the view is not checked as UTF-16 again.
    bool FUtfChecked = false;
};

} // namespace

// Both texts are limited to MaxFindTextLength UTF-16 units, and the message names which text is
// too long.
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
    // Lengths are checked before compiling, so an overlong text is reported even when it is also
    // invalid.
    checkFindTextLength(request.findText, false, environment.documentPath);
    checkFindTextLength(request.replaceWith, true, environment.documentPath);
    Search search(story, request, environment);
    try {
        // Only compile errors become Word errors with the document path; run is outside the try.
        search.compile();
    } catch (const EFindError& error) {
        raiseWordError(environment.documentPath, error.message());
    }
    return search.run(range);
}

} // namespace scribane::word
