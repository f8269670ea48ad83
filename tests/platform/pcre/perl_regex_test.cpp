/*
 * Checks the Perl-compatible regex wrapper with the options a search line uses: case handling,
 * walking matches with match and matchNext, replacement through a format pattern, capture groups,
 * and errors. Most tests build the expression with lineRegex, which sets the options, compiles and
 * prepares the match context in that order. After that, setSubject has to come before match or
 * replaceAll. A bad pattern shows up as false from compile and prepareMatchContext, with
 * errorMessage and errorOffset set. A bad subject or a runaway match throws EPerlRegExError
 * instead.
 */
#include "platform/pcre/perl_regex.h"

#include <QStringList>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <memory>

using scribane::platform::EPerlRegExError;
using scribane::platform::TDIPerlRegEx2_16;

namespace {

// Compiled with the options of a search line's expression.
std::unique_ptr<TDIPerlRegEx2_16> lineRegex(const QString& pattern, bool matchCase = false)
{
    auto regex = std::make_unique<TDIPerlRegEx2_16>();
    // Case-insensitive matching is added only when matchCase is false; dot also matches line
    // breaks and the pattern is read as UTF.
    regex->CompileOptions = TDIPerlRegEx2_16::coDotAll | TDIPerlRegEx2_16::coUtf | TDIPerlRegEx2_16::coNoUtfCheck
                            | (matchCase ? 0u : uint32_t(TDIPerlRegEx2_16::coCaseLess));
    regex->Options = TDIPerlRegEx2_16::poCaptureSubstrings | TDIPerlRegEx2_16::poUserLocale;
    // moNotEmpty makes the matcher refuse zero-length matches, which NotEmptyReportsOnlyRuns
    // relies on.
    regex->MatchOptions = TDIPerlRegEx2_16::moNotEmpty | TDIPerlRegEx2_16::moNoUtfCheck;
    regex->setRegEx(pattern);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void; the compiler's error text is printed on failure.
    EXPECT_TRUE(regex->compile()) << regex->errorMessage().toStdString();
    EXPECT_TRUE(regex->prepareMatchContext());
    return regex;
}

QString replaceAll(TDIPerlRegEx2_16& regex, const QString& subject, const QString& format)
{
    regex.setSubject(subject);
    regex.setFormatPattern(format);
    return regex.replaceAll();
}

} // namespace

TEST(PerlRegex, AccentedLetterRunMatchesWhole)
{
    // Worked case: c, a and f take offsets 0 to 2, so the run made of the é of café and the three
    // after it is four long and starts at offset 3.
    auto regex = lineRegex(QStringLiteral("é+"));
    regex->setSubject(QStringLiteral("caféééé au lait"));
    ASSERT_TRUE(regex->match());
    EXPECT_EQ(regex->matchedStr(), QStringLiteral("éééé"));
    EXPECT_EQ(regex->matchedOffset(), 3);
}

TEST(PerlRegex, CaseFollowsMatchCase)
{
    struct Case {
        const char16_t* pattern;
        bool matchCase;
        const char16_t* subject;
        bool found;
    };
    // Each case gets its own regex because matchCase changes the compile options; the Greek word
    // checks that \w covers letters outside ASCII.
    const Case cases[] = {
        {u"word", false, u"A WORD here", true},
        {u"word", true, u"A WORD here", false},
        {u"word", true, u"a word here", true},
        {u"é", false, u"CAFÉ", true},
        {u"é", true, u"CAFÉ", false},
        {u"\\w+", true, u"Ωμέγα", true},
    };
    for (const Case& c : cases) {
        auto regex = lineRegex(QString::fromUtf16(c.pattern), c.matchCase);
        regex->setSubject(QString::fromUtf16(c.subject));
        EXPECT_EQ(regex->match(), c.found) << QString::fromUtf16(c.pattern).toStdString() << " case " << c.matchCase;
    }
}

TEST(PerlRegex, NotEmptyReportsOnlyRuns)
{
    auto regex = lineRegex(QStringLiteral("x*"));
    regex->setSubject(QStringLiteral("abxxcx"));
    QStringList found;
    // match finds the first hit and matchNext goes on after the previous one until it returns
    // false.
    for (bool ok = regex->match(); ok; ok = regex->matchNext())
        found << regex->matchedStr();
    // With empty matches refused, "x*" on "abxxcx" yields only "xx" at offset 2 and "x" at offset
    // 5, so replacing gives "ab-c-".
    EXPECT_EQ(found, (QStringList{QStringLiteral("xx"), QStringLiteral("x")}));
    EXPECT_EQ(replaceAll(*regex, QStringLiteral("abxxcx"), QStringLiteral("-")), QStringLiteral("ab-c-"));
}

TEST(PerlRegex, EmptyMatchesWithoutNotEmptyStillEnd)
{
    auto regex = lineRegex(QStringLiteral("x*"));
    // Clearing MatchOptions lets empty matches through; on "ab" they fall at offsets 0, 1 and 2,
    // and replaceAll must step past each one to finish, giving "-a-b-".
    regex->MatchOptions = 0;
    EXPECT_EQ(replaceAll(*regex, QStringLiteral("ab"), QStringLiteral("-")), QStringLiteral("-a-b-"));
}

TEST(PerlRegex, FormatPattern)
{
    auto regex = lineRegex(QStringLiteral("(\\w+)@(\\w+)"));
    // A doubled backslash (as a search line writes its replacement) is one.
    EXPECT_EQ(replaceAll(*regex, QStringLiteral("me@host"), QStringLiteral("a\\\\b")), QStringLiteral("a\\b"));
    // \2 and \1 in the format insert the second and first groups.
    EXPECT_EQ(replaceAll(*regex, QStringLiteral("me@host"), QStringLiteral("\\2 at \\1")), QStringLiteral("host at me"));
    // An escaped backslash gives a literal one, so the 1 after it is plain text, and $1 is not
    // taken as a group reference.
    EXPECT_EQ(replaceAll(*regex, QStringLiteral("me@host"), QStringLiteral("\\\\1 $1")), QStringLiteral("\\1 $1"));
    // An empty format deletes the match, leaving only " x".
    EXPECT_EQ(replaceAll(*regex, QStringLiteral("me@host x"), QString()), QStringLiteral(" x"));
}

TEST(PerlRegex, CompileErrorReportsMessageAndOffset)
{
    TDIPerlRegEx2_16 regex;
    regex.CompileOptions = TDIPerlRegEx2_16::coUtf;
    regex.setRegEx(QStringLiteral("ab(c"));
    EXPECT_FALSE(regex.compile());
    EXPECT_EQ(regex.errorMessage(), QStringLiteral("missing closing parenthesis"));
    // Offset 4 is the end of the four-character pattern, where the unclosed parenthesis is found.
    EXPECT_EQ(regex.errorOffset(), 4);
    // An invalid UTF-16 pattern is rejected even when the check is "off".
    regex.CompileOptions |= TDIPerlRegEx2_16::coNoUtfCheck;
    // 0xD800 on its own is an unpaired high surrogate, so the pattern is not valid UTF-16; with
    // nothing compiled, prepareMatchContext fails too.
    regex.setRegEx(QString(QChar(0xD800)) + QStringLiteral("a"));
    EXPECT_FALSE(regex.compile());
    EXPECT_FALSE(regex.prepareMatchContext());
}

TEST(PerlRegex, InvalidSubjectIsAnError)
{
    auto regex = lineRegex(QStringLiteral("a"));
    // An unpaired low surrogate makes the subject invalid, and setSubject throws at once rather
    // than leaving it to match.
    EXPECT_THROW(regex->setSubject(QStringLiteral("a") + QChar(0xDC00)), EPerlRegExError);
    regex->setSubject(QStringLiteral("😀a"));
    ASSERT_TRUE(regex->match());
    // The emoji lies outside the Basic Multilingual Plane and takes two UTF-16 code units, so "a"
    // is at offset 2.
    EXPECT_EQ(regex->matchedOffset(), 2);
}

TEST(PerlRegex, RunawayPatternHitsTheLimit)
{
    auto regex = lineRegex(QStringLiteral("(a+)+(b|c)"));
    regex->MatchLimit = 100000;
    // Prepared again because lineRegex prepared the context before MatchLimit was changed.
    ASSERT_TRUE(regex->prepareMatchContext());
    // Nested quantifiers over 40 a's followed by a d (neither b nor c) backtrack exponentially
    // before failing. They pass the limit of 100000, and match throws instead of returning false.
    regex->setSubject(QString(40, QLatin1Char('a')) + QLatin1Char('d'));
    try {
        regex->match();
        FAIL() << "no error";
    } catch (const EPerlRegExError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("match limit exceeded"));
    }
}

TEST(PerlRegex, CapturedGroups)
{
    auto regex = lineRegex(QStringLiteral("(a)|(b)"));
    regex->setSubject(QStringLiteral("b"));
    ASSERT_TRUE(regex->match());
    // Both groups of the pattern are counted, though only group 2 took part in the match.
    EXPECT_EQ(regex->subStrCount(), 2);
    EXPECT_EQ(regex->subStr(1), QString());
    // The group that did not take part gives an empty string and offset -1.
    EXPECT_EQ(regex->subStrOffset(1), -1);
    EXPECT_EQ(regex->subStr(2), QStringLiteral("b"));
    // An index past subStrCount also gives an empty string rather than throwing.
    EXPECT_EQ(regex->subStr(7), QString());
}
