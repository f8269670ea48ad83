#pragma once
// The vocabulary of the Glyphmatch pattern language: 176 keywords with their
// PCRE text and kind, the locale's month and day names filled into two of
// them at the first translation, the byte table of the "ebcdic" constructor,
// and the Windows-1252 mapping through which byte values become characters.

#include "platform/rtl/windows1252.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

class QLocale;

namespace scribane::jobmodel {

struct TKeywordsRecord2 {
    const char* Keyword;
    // The PCRE text; null stands for the any-character placeholder.
    const char* RegExpr;
    // 0: the text is a character class body; 1: a whole sub-pattern.
    int SubType;
    bool isQuantifier;
};

// Marks the rows whose text is the any-character placeholder.
inline constexpr const char* AnyCharacterPlaceholder = nullptr;
inline constexpr int GlyphmatchKeywordCount = 176;

extern const std::array<TKeywordsRecord2, GlyphmatchKeywordCount> GlyphmatchKeywordRows;

// The class body that stands for one arbitrary character.
const QString& anyCharacterPlaceholder();

// The 1-based row whose keyword equals `word` without regard to ASCII letter
// case, or -1.
int LookupKeyword(QStringView word);
// The row's PCRE text (1-based row), with the locale names once filled.
QString keywordRegExpr(int row);
const TKeywordsRecord2& keywordRow(int row);

// Fills "monthnamelocal" and "daynamelocal" from the default locale, once per
// process (later calls do nothing). Safe from several threads.
void FillLocaleNames();
// Forgets the filled names, so the next FillLocaleNames reads the locale
// again (tests only).
void resetLocaleNames();

// The EBCDIC byte of `byte`.
uint8_t ebcdicByte(uint8_t byte);


} // namespace scribane::jobmodel
