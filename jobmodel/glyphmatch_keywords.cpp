/*
 * Looks up Glyphmatch keywords by name regardless of ASCII case, hands out each row's PCRE text,
 * and fills in the two rows whose table text is empty: the locale's month and day names. Those
 * names are built once into escaped alternations under a mutex and read back under the same mutex.
 * The any-character rows get a fixed placeholder string in place of their null text, and
 * ebcdicByte reads the byte table by plain indexing. FillLocaleNames must run before
 * keywordRegExpr is asked for rows 121 or 127; until then those rows read as empty strings, and
 * resetLocaleNames returns them to that state.
 */
#include "jobmodel/glyphmatch_keywords.h"

#include <QLocale>

#include <mutex>

namespace scribane::jobmodel {

namespace {

// These are the 1-based rows of "monthnamelocal" and "daynamelocal" in GlyphmatchKeywordRows.
// Their table text is empty, so keywordRegExpr answers them from the filled locale names instead.
constexpr int MonthNameLocalRow = 121;
constexpr int DayNameLocalRow = 127;

// Holds 256 entries, one for each byte value, so any uint8_t index stays in range.
constexpr std::array<uint8_t, 256> EbcdicTable = {
    0x00, 0x01, 0x02, 0x03, 0x37, 0x2D, 0x2E, 0x2F, 0x16, 0x05, 0x25, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x3C, 0x3D, 0x32, 0x26, 0x18, 0x19, 0x3F, 0x27, 0x1C, 0x1D, 0x1E, 0x1F,
    0x40, 0x4F, 0x7F, 0x7B, 0x5B, 0x6C, 0x50, 0x7D, 0x4D, 0x5D, 0x5C, 0x4E, 0x6B, 0x60, 0x4B, 0x61,
    0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0x7A, 0x5E, 0x4C, 0x7E, 0x6E, 0x6F,
    0x7C, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6,
    0xD7, 0xD8, 0xD9, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0x4A, 0xE0, 0x5A, 0x5F, 0x6D,
    0x79, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xC0, 0x6A, 0xD0, 0xA1, 0x07,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x15, 0x06, 0x17, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x09, 0x0A, 0x1B,
    0x30, 0x31, 0x1A, 0x33, 0x34, 0x35, 0x36, 0x08, 0x38, 0x39, 0x3A, 0x3B, 0x04, 0x14, 0x3E, 0xE1,
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57,
    0x58, 0x59, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x80, 0x8A, 0x8B, 0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E,
    0x9F, 0xA0, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7,
    0xB8, 0xB9, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xDA, 0xDB,
    0xDC, 0xDD, 0xDE, 0xDF, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

// Shared by FillLocaleNames, keywordRegExpr and resetLocaleNames. Each of them reads or writes the
// other fields only while holding mutex.
struct LocaleNames {
    std::mutex mutex;
    bool filled = false;
    QString monthNames;
    QString dayNames;
};

// As a function-local static, it is constructed on first use, and C++ makes that construction
// thread-safe.
LocaleNames& localeNames()
{
    static LocaleNames names;
    return names;
}

// A locale name as literal PCRE text (an abbreviation's period is a period).
QString escapedName(const QString& name)
{
    // These are the characters PCRE treats as special outside a class; for example, an
    // abbreviation "Sept." becomes "Sept\.".
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}#");
    QString out;
    for (QChar c : name) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Long names come before short ones. PCRE tries alternatives from left to right, so "March" is
// tried before its prefix "Mar". The result has the form "(?:January|...|Jan|...)".
QString alternation(const QStringList& longNames, const QStringList& shortNames)
{
    QStringList all;
    for (const QString& name : longNames + shortNames)
        all << escapedName(name);
    return QStringLiteral("(?:") + all.join(QLatin1Char('|')) + QLatin1Char(')');
}

// Folds only A–Z, so a non-ASCII unit matches only an identical unit. The lengths must also be
// equal: "char" does not match "chars", because the loop runs past the end of a and returns false.
bool equalIgnoringAsciiCase(QStringView a, const char* b)
{
    qsizetype i = 0;
    for (; b[i]; ++i) {
        if (i >= a.size())
            return false;
        char16_t x = a[i].unicode();
        char16_t y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z')
            x += 32;
        if (y >= 'A' && y <= 'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return i == a.size();
}

} // namespace

const QString& anyCharacterPlaceholder()
{
    // Callers recognize the any-character rows by comparing against exactly these nine units, so
    // the content must stay fixed.
    static const QString placeholder = [] {
        const char16_t units[] = {0, 1, 2, '#', '#', '#', 0, 1, 2};
        return QString(reinterpret_cast<const QChar*>(units), 9);
    }();
    return placeholder;
}

int LookupKeyword(QStringView word)
{
    // A linear scan in which the first matching row wins; its 0-based index is turned into a
    // 1-based row.
    for (int i = 0; i < GlyphmatchKeywordCount; ++i)
        if (equalIgnoringAsciiCase(word, GlyphmatchKeywordRows[i].Keyword))
            return i + 1;
    return -1;
}

const TKeywordsRecord2& keywordRow(int row)
{
    // at() throws std::out_of_range for rows outside 1..176, which includes the -1 returned by a
    // failed LookupKeyword.
    return GlyphmatchKeywordRows.at(static_cast<size_t>(row - 1));
}

QString keywordRegExpr(int row)
{
    if (row == MonthNameLocalRow || row == DayNameLocalRow) {
        LocaleNames& names = localeNames();
        std::lock_guard lock(names.mutex);
        return row == MonthNameLocalRow ? names.monthNames : names.dayNames;
    }
    const TKeywordsRecord2& record = keywordRow(row);
    // A null RegExpr marks an any-character row, so fromLatin1 is never handed a null pointer.
    if (record.RegExpr == AnyCharacterPlaceholder)
        return anyCharacterPlaceholder();
    return QString::fromLatin1(record.RegExpr);
}

void FillLocaleNames()
{
    LocaleNames& names = localeNames();
    std::lock_guard lock(names.mutex);
    // The flag is tested and set under the lock, so concurrent first calls fill the names only
    // once.
    if (names.filled)
        return;
    names.filled = true;
    // A default-constructed QLocale takes the process default locale as it is at this call.
    const QLocale locale;
    QStringList longNames, shortNames;
    for (int month = 1; month <= 12; ++month) {
        longNames << locale.monthName(month, QLocale::LongFormat);
        shortNames << locale.monthName(month, QLocale::ShortFormat);
    }
    names.monthNames = alternation(longNames, shortNames);
    longNames.clear();
    shortNames.clear();
    // QLocale numbers Monday 1 through Sunday 7. Starting at 7 gives the same Sunday-first order
    // as the fixed "dayname" row.
    for (int day : {7, 1, 2, 3, 4, 5, 6}) { // Sunday first
        longNames << locale.dayName(day, QLocale::LongFormat);
        shortNames << locale.dayName(day, QLocale::ShortFormat);
    }
    names.dayNames = alternation(longNames, shortNames);
}

void resetLocaleNames()
{
    LocaleNames& names = localeNames();
    std::lock_guard lock(names.mutex);
    names.filled = false;
    names.monthNames.clear();
    names.dayNames.clear();
}

uint8_t ebcdicByte(uint8_t byte)
{
    return EbcdicTable[byte];
}

} // namespace scribane::jobmodel
