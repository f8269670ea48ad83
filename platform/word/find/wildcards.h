#pragma once
// Word's wildcard patterns ("<(int)@>", "[!A-Z]{2,}", "(*)-(*)") as PCRE2
// patterns: ? any character, * any text (lazy), @ one or more, {n,m}
// repeats, [] and [!] classes, < > word starts and ends, ( ) groups, \x a
// literal x, and the special characters valid with wildcards.

#include <QString>

namespace scribane::word {

struct WildcardPattern {
    QString pattern; // PCRE2 syntax, to compile with UTF, UCP and DOTALL
    int groupCount = 0;
};

// Raises EFindError "the wildcard pattern "…" is not valid: <reason>." for an
// invalid pattern.
WildcardPattern translateWildcards(const QString& findText);

} // namespace scribane::word
