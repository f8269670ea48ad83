#pragma once
// MatchSoundsLike: words compared by their American Soundex codes.

#include <QString>

namespace scribane::word {

// The four-character Soundex code of a word whose letters fold to ASCII
// ("Robert" -> "R163"); empty when the word keeps non-Latin letters or holds
// digits.
QString soundexCode(const QString& word);

// True when `candidate` sounds like `findWord`: equal Soundex codes, or equal
// ignoring case for words without a code.
bool soundsLike(const QString& findWord, const QString& candidate);

} // namespace scribane::word
