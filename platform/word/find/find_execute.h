#pragma once
// Find.Execute on one story: Word's matching rules (match case, whole word,
// wildcards, sounds like, all word forms, width, formatting), where the
// search looks (Forward, Wrap, the range), and Replace none, one or all.

#include "platform/word/find/find_format.h"
#include "platform/word/find/find_pattern_cache.h"
#include "platform/word/story/story_text.h"

#include <QString>

#include <functional>

namespace scribane::word {

// The arguments of Execute, after the Find's stored properties were merged.
struct FindRequest {
    QString findText;
    bool matchCase = false;
    bool matchWholeWord = false;
    bool matchWildcards = false;
    bool matchSoundsLike = false;
    bool matchAllWordForms = false;
    bool matchByte = false;
    // Arabic and Hebrew: False finds the kashida, pointed and alef-hamza
    // spellings of the find text too. MatchControl is stored only.
    bool matchKashida = false;
    bool matchDiacritics = false;
    bool matchAlefHamza = false;
    bool matchControl = false;
    bool forward = true;
    int wrap = 0;         // 0 stop, 1 continue, 2 ask (acts as 0)
    bool format = false;
    QString replaceWith;
    int replace = 0;      // 0 none, 1 one, 2 all
    FormatCriteria findFormat;
    FormatCriteria replaceFormat;
};

// What the document and the Application give the search.
struct FindEnvironment {
    QString documentPath;                   // named in error messages
    FindPatternCache* cache = nullptr;      // the Application's; null compiles afresh
    std::function<QString()> clipboardText; // "^c"; empty gives ""
    bool eastAsianSearch = false;           // MatchByte acts only with this
    int defaultHighlightColorIndex = 7;     // Options.DefaultHighlightColorIndex
    pugi::xml_node styles;                  // w:styles of the styles part, or null
    pugi::xml_node theme;                   // the theme part's root (theme fonts), or null
};

struct FindResult {
    bool found = false;
    int replacements = 0;
};

// The longest FindText and ReplaceWith Word takes (UTF-16 units).
inline constexpr int MaxFindTextLength = 255;

// Raises Word's error for a find or replacement text over 255 units (for
// puts of Find.Text and Replacement.Text too).
void checkFindTextLength(const QString& text, bool replacement, const QString& documentPath);

// Runs Execute over `story` from the live range `range` (which must be
// registered with the story). Replace 0 and 1 redefine the range (the hit;
// the new text); Replace 2 leaves it following the edits. Everything is
// compiled before the first edit, so invalid input raises (EOleException,
// source "Word", naming the document) with the story unchanged.
FindResult executeFind(StoryText& story, LiveSpan& range, const FindRequest& request, const FindEnvironment& environment);

} // namespace scribane::word
