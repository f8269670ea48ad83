// A search line's field prefix, its compiled pattern and its replacement.

#include "jobmodel_test_support.h"

#include "jobmodel/search_line.h"

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

using platform::EPerlRegExError;
using platform::TDIPerlRegEx2_16;

// Fixture for a search line's field prefix, compiled pattern and replacement. Each test builds its
// lines through line(), whose default look-in set holds only the custom document properties, so a
// leading "[Name]" is read as a field prefix unless a test passes other ranges.
class SearchLineExpressions : public ::testing::Test {
protected:
    // Registers the job model before every test, ahead of the first line being created.
    void SetUp() override { registerJobModel(); }

    // Lines look in document properties, where a field prefix names one.
    std::unique_ptr<TSearchLine> line(const QString& find, const QString& replace, int searchType, bool matchCase,
                                      int ranges = 1 << liCustomProperties)
    {
        // Only the find and replace texts, the search type, the look-in set and match case vary.
        // Whole word and match byte are off, highlight is 0 and prompt is off, so a result can
        // only come from the options under test.
        return TSearchLine::create1(find, replace, searchType, ranges, matchCase, false, false, 0, 0, false, true);
    }
};

// Only a non-empty bracketed name at the very start is a prefix. "[]x", a missing "[" or "]", or a
// bracket pair later in the text leave the text whole and the field empty. "[Title]" alone yields
// the field and an empty text.
TEST_F(SearchLineExpressions, SplitsTheFieldPrefix)
{
    // Each row holds the find text, the field name expected back and the text expected once the
    // prefix is cut.
    struct Row {
        QString find;
        QString field;
        QString text;
    };
    const Row rows[] = {
        {"[Title]Annual report", "Title", "Annual report"},
        {"[Title]", "Title", ""},
        {"[T]x", "T", "x"},
        {"[]x", "", "[]x"},
        {"Title]x", "", "Title]x"},
        {"[Title x", "", "[Title x"},
        {"x[Title]y", "", "x[Title]y"},
        {"", "", ""},
    };
    for (const Row& row : rows) {
        auto l = line(row.find, QString(), styNormal, false);
        // The field starts as "stale", so each row shows that the call always overwrites it, and
        // clears it when there is no prefix.
        QString field = QStringLiteral("stale");
        EXPECT_EQ(l->search_box_without_field_prefix(field), row.text) << row.find.toStdString();
        EXPECT_EQ(field, row.field) << row.find.toStdString();
    }
}

// The prefix is read only when the look-in set includes built-in or custom properties, with or
// without other locations such as the body. The default set, hyperlinks plus bookmarks, and an
// empty set all keep "[Title]" as part of the text.
TEST_F(SearchLineExpressions, AFieldPrefixIsReadOnlyByALineThatLooksInDocumentProperties)
{
    struct Row {
        int ranges;
        bool prefixRead;
    };
    const Row rows[] = {
        {1 << liBuiltInProperties, true},
        {(1 << liCustomProperties) | (1 << liBody), true},
        {DefaultLookInLocations, false},
        {(1 << liHyperlinkAddresses) | (1 << liBookmarkNames), false},
        {0, false},
    };
    for (const Row& row : rows) {
        // Normal and Perl lines follow the same rule for the prefix.
        for (int type : {styNormal, styPerlRegex}) {
            auto l = line(QStringLiteral("[Title]x"), QString(), type, false, row.ranges);
            QString field;
            EXPECT_EQ(l->search_box_without_field_prefix(field), row.prefixRead ? u"x" : u"[Title]x") << row.ranges;
            EXPECT_EQ(field, row.prefixRead ? u"Title" : u"") << row.ranges;
        }
    }
}

// Outside document properties a bracketed start is pattern, not prefix. The Perl line needs three
// digits, so "12 apples" is passed over and "345 apples" matches. The glyphmatch "[digit]" matches
// the 7 and skips the "x".
TEST_F(SearchLineExpressions, APatternLineOutsideDocumentPropertiesKeepsItsBracketedStart)
{
    auto perl = line(QStringLiteral("[0-9]{3} apples"), QString(), styPerlRegex, false, DefaultLookInLocations);
    // getRegex compiles the text from patternText() into the line's Regex; setSubject and match
    // are then called on that object.
    perl->getRegex(perl->patternText());
    perl->Regex->setSubject(QStringLiteral("12 apples, 345 apples"));
    ASSERT_TRUE(perl->Regex->match());
    EXPECT_EQ(perl->Regex->matchedStr(), u"345 apples");

    auto glyph = line(QStringLiteral("[digit] apples"), QString(), styGlyphmatch, false, 1 << liHyperlinkAddresses);
    glyph->getRegex(glyph->patternText());
    glyph->Regex->setSubject(QStringLiteral("x apples, 7 apples"));
    ASSERT_TRUE(glyph->Regex->match());
    EXPECT_EQ(glyph->Regex->matchedStr(), u"7 apples");
}

// After a prefix only the first 1000 characters are kept. 1000 'a's plus 500 'b's come back as
// just the 1000 'a's, while the same 1500 characters without a prefix come back whole.
TEST_F(SearchLineExpressions, CutsTheTextAfterAFieldPrefixAtAThousandCharacters)
{
    const QString remainder = QString(1000, u'a') + QString(500, u'b');
    QString field;
    EXPECT_EQ(line("[Subject]" + remainder, QString(), styNormal, false)->search_box_without_field_prefix(field),
              QString(1000, u'a'));
    EXPECT_EQ(field, u"Subject");
    // Without a prefix the text stays whole.
    EXPECT_EQ(line(remainder, QString(), styNormal, false)->search_box_without_field_prefix(field), remainder);
}

// With match case off, the Perl line compiles case-less along with dot-all, UTF and no UTF check.
// The "[Title]" prefix is dropped first, so "é+" finds "Éé é" in "cafÉéé ok", which folds case for
// a non-ASCII letter.
TEST_F(SearchLineExpressions, CompilesAPerlLineWithTheLinesOptions)
{
    auto l = line(QStringLiteral("[Title]\u00e9+"), QStringLiteral("x"), styPerlRegex, false);
    l->getRegex(l->patternText());
    TDIPerlRegEx2_16& regex = *l->Regex;
    EXPECT_EQ(regex.CompileOptions, TDIPerlRegEx2_16::coDotAll | TDIPerlRegEx2_16::coUtf |
                                        TDIPerlRegEx2_16::coCaseLess | TDIPerlRegEx2_16::coNoUtfCheck);
    EXPECT_EQ(regex.Options, TDIPerlRegEx2_16::poCaptureSubstrings | TDIPerlRegEx2_16::poUserLocale);
    // moNotEmpty keeps the matcher from returning an empty match.
    EXPECT_EQ(regex.MatchOptions, TDIPerlRegEx2_16::moNotEmpty | TDIPerlRegEx2_16::moNoUtfCheck);
    regex.setSubject(QStringLiteral("caf\u00c9\u00e9\u00e9 ok"));
    ASSERT_TRUE(regex.match());
    EXPECT_EQ(regex.matchedStr(), QStringLiteral("\u00c9\u00e9\u00e9"));
}

// With match case off, "word" finds "WORD"; with it on there is no match. The result of match() is
// therefore the negation of matchCase.
TEST_F(SearchLineExpressions, MatchCaseDecidesWhetherUpperCaseMatches)
{
    for (bool matchCase : {false, true}) {
        auto l = line(QStringLiteral("word"), QString(), styPerlRegex, matchCase);
        l->getRegex(l->patternText());
        l->Regex->setSubject(QStringLiteral("a WORD"));
        EXPECT_EQ(l->Regex->match(), !matchCase) << matchCase;
    }
}

// "a*" could match empty at offset 0 of "bbaab". Because empty matches are refused, the first
// match reported is "aa" at offset 2.
TEST_F(SearchLineExpressions, NeverReportsAnEmptyMatch)
{
    auto l = line(QStringLiteral("a*"), QString(), styPerlRegex, true);
    l->getRegex(l->patternText());
    l->Regex->setSubject(QStringLiteral("bbaab"));
    ASSERT_TRUE(l->Regex->match());
    EXPECT_EQ(l->Regex->matchedOffset(), 2);
    EXPECT_EQ(l->Regex->matchedStr(), u"aa");
}

// Backslashes in the replacement are doubled in the format pattern, so "\1" is literal text rather
// than a back-reference. "-x-" therefore becomes "-a\1b-".
TEST_F(SearchLineExpressions, KeepsBackslashesOfTheReplacement)
{
    auto l = line(QStringLiteral("x"), QStringLiteral("a\\1b"), styPerlRegex, true);
    l->getRegex(l->patternText());
    EXPECT_EQ(l->Regex->formatPattern(), QStringLiteral("a\\\\1b"));
    l->Regex->setSubject(QStringLiteral("-x-"));
    EXPECT_EQ(l->Regex->replaceAll(), QStringLiteral("-a\\1b-"));
}

// The glyphmatch text is translated without its prefix: each piece becomes a non-capturing group,
// and "[digit]" becomes the POSIX digit class. Matching is case-less, so "ab " fails at the space
// and "AB7" matches.
TEST_F(SearchLineExpressions, CompilesTheTranslationOfAGlyphmatchLine)
{
    auto l = line(QStringLiteral("[Title]ab[digit]"), QString(), styGlyphmatch, false);
    const QString pattern = l->patternText();
    EXPECT_EQ(pattern, u"(?:ab)(?:[[:digit:]])");
    l->getRegex(pattern);
    l->Regex->setSubject(QStringLiteral("ab AB7"));
    ASSERT_TRUE(l->Regex->match());
    EXPECT_EQ(l->Regex->matchedStr(), u"AB7");
}

// A compile error surfaces as EPerlRegExError carrying the regex's own error message. The Regex
// object is still attached to the line but reports itself as not compiled.
TEST_F(SearchLineExpressions, ABadPatternRaisesTheCompilersMessage)
{
    auto l = line(QStringLiteral("(unclosed"), QString(), styPerlRegex, false);
    try {
        l->getRegex(l->patternText());
        FAIL() << "no exception";
    } catch (const EPerlRegExError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        ASSERT_NE(l->Regex, nullptr);
        EXPECT_EQ(e.message(), l->Regex->errorMessage());
        EXPECT_FALSE(l->Regex->compiled());
    }
}

// The replacement's macros are expanded against the given path. "@INPUTFILE" gives "Report" from
// the backslash path, "@@@@" gives "@@", and the unknown "@unknown" comes back upper-cased as
// "@UNKNOWN".
TEST_F(SearchLineExpressions, ExpandsTheReplacementsMacros)
{
    auto l = line(QStringLiteral("x"), QStringLiteral("@INPUTFILE@@@@unknown"), styNormal, false);
    EXPECT_EQ(l->replace_box_Substituted(QStringLiteral("C:\\docs\\Report.docx")), u"Report@@UNKNOWN");
}

} // namespace
} // namespace scribane::testing
