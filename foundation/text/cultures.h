#pragma once
// The cultures a language file can be tied to: a fixed table of 136 rows
// (culture name, English name, Windows locale identifier, three-letter
// Windows language abbreviation and ANSI code page), lookups in it by name
// and by code, and the language of the user's locale.

#include <QString>

#include <span>

namespace scribane {

struct TLanguage {
    QString Code;    // "en-US"; six rows carry a script prefix ("Cy-az-AZ")
    QString Name;    // "English - United States"
    QString Culture; // "0x0409"
    QString ISO639x; // "ENU"; empty where Windows has none

    // The part of Name before its last "-", trimmed; empty without "-".
    QString LanguageName() const;
    // The part of Name after its last "-", trimmed; the whole name without "-".
    QString CountryName() const;
    // The part of Code before its last "-" ("en", "Cy-az").
    QString LanguageCode() const;
    // The part of Code after its last "-" ("US").
    QString CountryCode() const;
    bool IsNull() const;

    // Same Code and same Name, each ignoring case.
    friend bool operator==(const TLanguage& a, const TLanguage& b);
};

// Their language codes are equal, ignoring case.
bool SameLanguage(const TLanguage& a, const TLanguage& b);

// One row of the culture table with its ANSI code page (0: Unicode only).
struct TCultureRow {
    TLanguage language;
    int ansiCodePage;
};

// The 136 rows, numbered from 0.
std::span<const TCultureRow> CultureTable();

// The row whose name is the first, in sorted name order, that contains
// `text` (ignoring case); the empty record when none or when `text` is empty.
TLanguage FindLanguageByName(const QString& text);
// As FindLanguageByName, but en-US instead of the empty record.
TLanguage FindLanguageOrDefault(const QString& text);
// The row whose code is `code` (ignoring case); raises
// "Cannot find language by code %s" when none.
TLanguage FindLanguageByCode(const QString& code);
// The row whose code is exactly `code` (ignoring case); the empty record when none.
TLanguage LanguageOfCode(const QString& code);
// The first code, in sorted code order, that contains `text` (ignoring case).
TLanguage FindLanguageByPartialCode(const QString& text);

// The English name of the language of the user's locale (LC_ALL, else
// LC_MESSAGES, else LANG): "English", "German". The "C" and "POSIX" locales,
// and no locale at all, count as English.
QString GetWindowsLanguageName();
// FindLanguageOrDefault(GetWindowsLanguageName()).
TLanguage GetLocalLanguage();
QString GetLocalLanguageCode();

} // namespace scribane
