/*
 * Checks the Glyphmatch keyword table and the byte tables kept beside it. Keywords must be unique
 * ignoring case, and each row with non-empty text must compile in the PCRE wrapper on its own.
 * Lookup must ignore case and return 1-based row numbers, or -1 when nothing matches. A row whose
 * SubType is 0 holds the inside of a character class, so the compile test wraps it in brackets
 * first. The any-character placeholder is the exception and is compiled as "." instead. The EBCDIC
 * table must be a permutation, and the Windows-1252 table must round-trip every byte.
 */
#include "jobmodel/glyphmatch_keywords.h"
#include "platform/pcre/perl_regex.h"

#include <QSet>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace scribane::jobmodel;
using scribane::platform::TDIPerlRegEx2_16;
using scribane::windows1252Byte;
using scribane::windows1252Char;

namespace {

// Uses the same dot-all, UTF and caseless options a search line uses. Returns an empty string on
// success, so comparing against QString() prints the library's own message when a row fails.
QString compileError(const QString& pattern)
{
    TDIPerlRegEx2_16 regex;
    regex.CompileOptions = TDIPerlRegEx2_16::coDotAll | TDIPerlRegEx2_16::coUtf | TDIPerlRegEx2_16::coCaseLess;
    regex.Options = TDIPerlRegEx2_16::poCaptureSubstrings;
    regex.setRegEx(pattern);
    return regex.compile() ? QString() : regex.errorMessage();
}

} // namespace

TEST(GlyphmatchKeywords, TableHasUniqueKeywordsRegardlessOfCase)
{
    QSet<QString> seen;
    for (const TKeywordsRecord2& row : GlyphmatchKeywordRows)
        seen.insert(QString::fromLatin1(row.Keyword).toLower());
    // 176 rows and a lower-cased set of 176 together show that no two keywords differ only in
    // case.
    EXPECT_EQ(GlyphmatchKeywordRows.size(), 176u);
    EXPECT_EQ(seen.size(), 176);
}

TEST(GlyphmatchKeywords, EveryNonEmptyRowCompilesOnItsOwn)
{
    int compiled = 0;
    // Rows are numbered from 1 to GlyphmatchKeywordCount. Rows with empty text are skipped, so the
    // count of compiled rows is checked only against a lower bound of 149.
    for (int row = 1; row <= GlyphmatchKeywordCount; ++row) {
        const QString text = keywordRegExpr(row);
        if (text.isEmpty())
            continue;
        QString pattern = text;
        if (keywordRow(row).SubType == 0)
            pattern = text == anyCharacterPlaceholder() ? QStringLiteral(".") : QLatin1Char('[') + text + QLatin1Char(']');
        EXPECT_EQ(compileError(pattern), QString()) << row << " " << keywordRow(row).Keyword;
        ++compiled;
    }
    EXPECT_GE(compiled, 149);
}

TEST(GlyphmatchKeywords, LookupIgnoresCase)
{
    // Lookup matches whole keywords only: "digit" gives row 9 and "digits" gives row 10, while
    // "digitz" and the empty string give -1.
    const int digits = LookupKeyword(u"digits");
    EXPECT_EQ(digits, 10);
    EXPECT_EQ(LookupKeyword(u"DIGITS"), digits);
    EXPECT_EQ(LookupKeyword(u"Digits"), digits);
    EXPECT_EQ(LookupKeyword(u"digitz"), -1);
    EXPECT_EQ(LookupKeyword(u"digit"), 9);
    EXPECT_EQ(LookupKeyword(u"csvFIELD"), 136);
    EXPECT_EQ(LookupKeyword(u"as"), 176);
    EXPECT_EQ(LookupKeyword(u""), -1);
}

TEST(GlyphmatchKeywords, RowsKeepTheirTextsCharacterForCharacter)
{
    EXPECT_EQ(keywordRegExpr(LookupKeyword(u"doublequote")), QStringLiteral("\\\""));
    EXPECT_EQ(keywordRegExpr(LookupKeyword(u"backslash")), QStringLiteral("\\\\"));
    EXPECT_EQ(keywordRegExpr(LookupKeyword(u"wordchar")), QStringLiteral("^ \\t\\n\\x0b\\f\\r"));
    EXPECT_EQ(keywordRegExpr(LookupKeyword(u"char")), anyCharacterPlaceholder());
    EXPECT_EQ(anyCharacterPlaceholder().size(), 9);
    EXPECT_TRUE(keywordRow(LookupKeyword(u"many")).isQuantifier);
    EXPECT_FALSE(keywordRow(LookupKeyword(u"not")).isQuantifier);
    EXPECT_EQ(keywordRegExpr(LookupKeyword(u"Filename")).right(9), QStringLiteral("\\xCA]))))"));
}

TEST(GlyphmatchKeywords, NonBreakingSpaceMatchesCodeCA)
{
    TDIPerlRegEx2_16 regex;
    regex.CompileOptions = TDIPerlRegEx2_16::coUtf;
    regex.setRegEx(QLatin1Char('[') + keywordRegExpr(LookupKeyword(u"nonbreakingspace")) + QLatin1Char(']'));
    ASSERT_TRUE(regex.compile());
    regex.setSubject(QStringLiteral("a") + QChar(0xCA));
    ASSERT_TRUE(regex.match());
    EXPECT_EQ(regex.matchedOffset(), 1);
}

TEST(GlyphmatchKeywords, EbcdicTableIsAPermutation)
{
    QSet<int> values;
    // 256 inputs giving 256 distinct outputs means no two bytes share a value, so the table can be
    // inverted.
    for (int b = 0; b < 256; ++b)
        values.insert(ebcdicByte(static_cast<uint8_t>(b)));
    EXPECT_EQ(values.size(), 256);
    EXPECT_EQ(ebcdicByte('A'), 0xC1);
    EXPECT_EQ(ebcdicByte('0'), 0xF0);
    EXPECT_EQ(ebcdicByte(' '), 0x40);
}

TEST(GlyphmatchKeywords, Windows1252RoundTrip)
{
    EXPECT_EQ(windows1252Char(0x80), QChar(0x20AC));
    EXPECT_EQ(windows1252Char(0x81), QChar(0x81));
    EXPECT_EQ(windows1252Char(0xE9), QChar(0xE9));
    // Every byte must come back unchanged, including 0x81, which maps to itself. A character with
    // no byte in the table, such as U+03A9, returns false.
    for (int b = 0; b < 256; ++b) {
        uint8_t back = 0;
        ASSERT_TRUE(windows1252Byte(windows1252Char(static_cast<uint8_t>(b)), &back));
        EXPECT_EQ(back, b);
    }
    uint8_t byte = 0;
    EXPECT_FALSE(windows1252Byte(QChar(0x3A9).unicode(), &byte));
}
