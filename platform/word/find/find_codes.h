#pragma once
// Word's special characters ("^p", "^t", "^&", "^0150"...) in find and
// replacement texts: the find text becomes a PCRE2 pattern, the replacement
// a list of parts to assemble for each hit.

#include "platform/word/find/find_rtl_folding.h"

#include "platform/rtl/windows1252.h"

#include <QString>

#include <vector>

namespace scribane::word {

// Appends `c` to a PCRE2 pattern as a literal ("\x{..}" unless a letter or
// digit); with `foldWidth`, half- and full-width forms of ASCII both match.
void appendLiteral(QString& pattern, char16_t c, bool foldWidth = false);
// Appends code point `c` (outside the BMP too) to a PCRE2 pattern or class.
void appendCodePoint(QString& pattern, char32_t c);

// A word character: a letter, a digit, or a combining mark (which belongs to
// the word before it).
// Whether Word counts a character as part of a word (a whole-word search
// keeps to texts of such characters alone).
bool isWordCharacter(char32_t c);

QString wordCharacterClass();

// Reads the code after the "^" at text[pos] in a find text. `wildcards`
// selects wildcard mode, where the codes of normal mode raise. Returns the
// pattern fragment and moves `pos` past the code. Sets `special` when the
// code stands for something other than one literal character.
// Raises EFindError naming the code.
QString findCodePattern(const QString& text, int& pos, bool wildcards, bool& special, bool foldWidth = false);

// The find text outside wildcard mode as a PCRE2 pattern. `onlyWordCharacters`
// tells whether it holds only letters, digits and combining marks (whole-word
// matching applies). `rtl` says which Arabic and Hebrew spellings fold.
QString literalFindPattern(const QString& findText, bool& onlyWordCharacters, bool foldWidth = false,
                           const RtlFolding& rtl = {});

struct ReplacementPart {
    enum Kind { Text, Hit, Clipboard, Group } kind = Text;
    QString text; // view codes (13 paragraph mark, 9 tab...)
    int group = 0;
};

// Parses a replacement text. In wildcard mode "\1"–"\9" name groups (up to
// `groupCount`) and "\x" is x. Raises EFindError.
std::vector<ReplacementPart> parseReplacement(const QString& replaceWith, bool wildcards, int groupCount);

} // namespace scribane::word
