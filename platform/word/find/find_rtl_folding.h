#pragma once
// Find's options for Arabic and Hebrew text: MatchKashida, MatchDiacritics
// and MatchAlefHamza. Off (Word's default), a find text letter also matches
// its stretched (kashida), pointed (diacritics, Hebrew points and
// cantillation) and alef-hamza spellings; on, they must match as written.

#include <QString>

namespace scribane::word {

struct RtlFolding {
    bool ignoreKashida = false;    // MatchKashida False
    bool ignoreDiacritics = false; // MatchDiacritics False
    bool ignoreAlefHamza = false;  // MatchAlefHamza False
    bool any() const { return ignoreKashida || ignoreDiacritics || ignoreAlefHamza; }
};

// True for an Arabic or Hebrew letter, after which kashida and diacritics
// may stand.
bool isRtlLetter(char32_t c);
// True for the kashida (U+0640).
bool isKashida(char32_t c);
// True for an Arabic diacritic (harakat, tanwin, shadda, sukun, Quranic
// marks, superscript alef) or a Hebrew point or cantillation mark.
bool isRtlDiacritic(char32_t c);
// True for alef and its hamza and wasla forms (U+0627, U+0622, U+0623,
// U+0625, U+0671).
bool isAlefForm(char32_t c);

// True when `folding` drops `c` from a find text (it then matches through
// the pattern of the letter before it).
bool isIgnoredMark(char32_t c, const RtlFolding& folding);

// What follows the pattern of an Arabic or Hebrew letter: the characters
// `folding` ignores, any number of them ("" when it ignores none).
const QString& ignoredMarksPattern(const RtlFolding& folding);

// The class of every alef form ("[...]").
const QString& alefFormsPattern();

} // namespace scribane::word
