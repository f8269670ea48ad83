// Word wildcard patterns as PCRE2 patterns, checked by what they match.

#include "platform/word/find/find_errors.h"
#include "platform/word/find/find_pattern_cache.h"
#include "platform/word/find/wildcards.h"

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

using namespace scribane::word;

namespace {

// The first match of `wildcards` in `subject`, or "-" for none.
QString firstMatch(const QString& wildcards, const QString& subject)
{
    // DOTALL lets "?" and "*" match "\r" too, as the case "s*d" on "s\rd" shows. The wildcard text
    // goes along with the translated pattern.
    WildcardPattern translated = translateWildcards(wildcards);
    CompiledPattern code = FindPatternCache::compile(translated.pattern, PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL, wildcards);
    // Match data sized from the pattern has room in its ovector for every group.
    pcre2_match_data_16* data = pcre2_match_data_create_from_pattern_16(code.get(), nullptr);
    // The subject is passed as UTF-16 code units, with its length in code units, from offset 0. A
    // negative rc, whether no match or an error, leaves the answer "-".
    int rc = pcre2_match_16(code.get(), reinterpret_cast<PCRE2_SPTR16>(subject.utf16()), subject.size(), 0, 0, data, nullptr);
    QString out = QStringLiteral("-");
    if (rc >= 0) {
        // The first ovector pair is the whole match's start and end in code units. For "s?t" on
        // "sat set" it is 0 and 3, so mid(0, 3) gives "sat".
        PCRE2_SIZE* v = pcre2_get_ovector_pointer_16(data);
        out = subject.mid(static_cast<int>(v[0]), static_cast<int>(v[1] - v[0]));
    }
    // Freed on both the match and no-match paths before returning.
    pcre2_match_data_free_16(data);
    return out;
}

// One match check: the pattern, the subject, and the expected first match, all as UTF-8.
struct MatchCase {
    const char* wildcards;
    const char* subject;
    const char* match;
};

class WildcardMatches : public ::testing::TestWithParam<MatchCase> {};

TEST_P(WildcardMatches, MatchAsWordDoes)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(firstMatch(QString::fromUtf8(c.wildcards), QString::fromUtf8(c.subject)), QString::fromUtf8(c.match))
        << c.wildcards;
}

// Beyond the ordinary codes, these cover the view's private marks as visible() in
// word_xml_fixture.h names them: U+FDD0 section, U+FDD1 endnote, U+FDD2 cell end, U+FDD3 row end.
// A negated class stops at these as it does at "\r". "?" takes "e" with its combining accent as
// one character. Classes, ranges and escapes also hold characters outside the BMP.
const MatchCase MatchCases[] = {
    {"s?t", "sat set", "sat"},
    {"s*d", "sad started", "sad"},
    {"s*d", "s\rd", "s\rd"},
    {"lo@t", "lot loot", "lot"},
    {"lo@t", "loot", "loot"},
    {"10{2}1", "101 1001", "1001"},
    {"10{1,}1", "1000001", "1000001"},
    {"10{1,2}1", "10001 1001", "1001"},
    {"10{1;2}1", "101", "101"},
    {"[lr]ot", "hot lot", "lot"},
    {"[r-t]ight", "fight sight", "sight"},
    {"t[!ou]ck", "tock tuck tick", "tick"},
    {"[!a-m]ust", "must just rust", "rust"},
    {"<inter", "winter interest", "inter"},
    {"in>", "input within", "in"},
    {"<(in)>", "wind in", "in"},
    {"Cat", "cat Cat", "Cat"},
    {"\\?", "why?", "?"},
    {"\\*", "a*b", "*"},
    {"\\[1\\]", "x[1]", "[1]"},
    {"[\\[\\]]", "a]", "]"},
    {"a.b", "axb a.b", "a.b"},
    {"a+b", "aab a+b", "a+b"},
    {"^t", "a\tb", "\t"},
    {"^013", "a\rb", "\r"},
    {"^0150", "a\u2013b", "\u2013"},
    {"é", "café", "é"},
    {"(ab)@", "ababx", "abab"},
    {"[0-9]@", "x 2024", "2024"},
    {"?", "e\u0301x", "e\u0301"},
    {"[!^13]@", "ab\uFDD2cd", "ab"},
    {"[!^13]@", "ab\uFDD3cd", "ab"},
    {"[!^12]@", "ab\uFDD0cd", "ab"},
    {"[!^1-^31]@", "ab\uFDD1cd", "ab"},
    {"[^2]", "x\uFDD1", "\uFDD1"},
    {"[!^13]@", "ab\uFDD0cd\r", "ab\uFDD0cd"},
    {"(<[a-z]@>) \\1>", "the theory of of it", "of of"},
    {"(a)(b)\\2\\1", "abba", "abba"},
    {"(a)\\1@", "aaab", "aaa"},
    {"[\U0001F600]", "a\U0001F600b", "\U0001F600"},
    {"[!\U0001F600]", "\U0001F600\U0001F642", "\U0001F642"},
    {"[\U0001F600-\U0001F64F]@", "x\U0001F642\U0001F600y", "\U0001F642\U0001F600"},
    {"[\\\U0001F600]", "a\U0001F600", "\U0001F600"},
    {"\\\U0001F600", "a\U0001F600", "\U0001F600"},
};

// Each case is named by its pattern and subject together, since several patterns repeat.
INSTANTIATE_TEST_SUITE_P(Cases, WildcardMatches, ::testing::ValuesIn(MatchCases),
                         (scribane::testing::NamedBy<&MatchCase::wildcards, &MatchCase::subject>()));

TEST(Wildcards, CountsGroups)
{
    // Only unescaped "(" opens a group, and nested groups count: "(a)(b(c))" gives 3, and "\(a\)"
    // gives 0.
    EXPECT_EQ(translateWildcards(QStringLiteral("(a)(b(c))")).groupCount, 3);
    EXPECT_EQ(translateWildcards(QStringLiteral("\\(a\\)")).groupCount, 0);
}

// A rejected pattern and the reason text expected inside the error message.
struct InvalidCase {
    const char* wildcards;
    const char* reason;
};

class InvalidWildcards : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidWildcards, RaiseWithTheReason)
{
    const InvalidCase& c = GetParam();
    try {
        // Any other exception type escapes the catch and fails the test as well.
        translateWildcards(QString::fromUtf8(c.wildcards));
        ADD_FAILURE() << c.wildcards << ": accepted";
    } catch (const EFindError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("the wildcard pattern \"%1\" is not valid: %2.")
                                   .arg(QString::fromUtf8(c.wildcards), QString::fromUtf8(c.reason)));
    }
}

// Positions in reasons count from 1: the "[" of "[abc" is at position 1. A back reference is valid
// only after its group has closed, so "(a\1)" is rejected.
const InvalidCase InvalidCases[] = {
    {"(a", "\"(\" has no matching \")\""},
    {"a)", "\")\" has no matching \"(\""},
    {"[abc", "\"[\" at position 1 has no matching \"]\""},
    {"a]", "\"]\" has no matching \"[\""},
    {"a}", "\"}\" has no matching \"{\""},
    {"a{2", "\"{\" has no matching \"}\""},
    {"a{x}", "a repeat \"{…}\" must start with a number"},
    {"a{3,1}", "a repeat \"{3,1}\" has its larger number first"},
    {"@", "\"@\" has nothing to repeat"},
    {"*@", "\"@\" has nothing to repeat"},
    {"a@@", "\"@\" has nothing to repeat"},
    {"[9-0]", "the range \"9-0\" is in descending order"},
    {"()", "a group is empty"},
    {"ab\\", "it ends with \"\\\""},
    {"\\1(a)", "\"\\1\" does not refer to an earlier group"},
    {"(a\\1)", "\"\\1\" does not refer to an earlier group"},
    {"(a)\\2", "\"\\2\" does not refer to an earlier group"},
    {"[\U0001F642-\U0001F600]", "the range \"\U0001F642-\U0001F600\" is in descending order"},
};

INSTANTIATE_TEST_SUITE_P(Cases, InvalidWildcards, ::testing::ValuesIn(InvalidCases),
                         scribane::testing::NamedBy<&InvalidCase::wildcards>());

TEST(Wildcards, NormalModeCodesRaise)
{
    // Codes of the normal, non-wildcard find mode, including a numeric "^u" code, must be rejected
    // rather than passed through.
    for (const char* code : {"^p", "^?", "^#", "^$", "^w", "^b", "^f", "^e", "^d", "^a", "^u8364"}) {
        EXPECT_THROW(translateWildcards(QString::fromUtf8(code)), EFindError) << code;
    }
}

} // namespace
