/*
 * Tests TGlyphmatch::Parse, which turns a Glyphmatch pattern into PCRE text. Each literal run and
 * each bracketed item becomes its own non-capturing group, so "x[]y" gives "(?:x)(?:y)". Every
 * result is also compiled through lineRegex, which sets the options a search line uses, so a
 * matching string alone cannot pass a test. Parse errors arrive as EGlyphmatchError, carrying
 * "Line: n" and an errorPos. Number and hex errors arrive as other Exception kinds and leave
 * errorPos at 0. The last tests cover the nesting cap and the locale month and day names, which
 * are filled once at the first parse.
 */
#include "jobmodel/glyphmatch_keywords.h"
#include "jobmodel/glyphmatch_translator.h"
#include "platform/pcre/perl_regex.h"

#include <QLocale>
#include <QRegularExpression>

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

using namespace scribane::jobmodel;
using scribane::EConvertError;
using scribane::Exception;
using scribane::platform::TDIPerlRegEx2_16;

namespace {

// Compiled as a Glyphmatch search line compiles its expression.
std::unique_ptr<TDIPerlRegEx2_16> lineRegex(const QString& pattern)
{
    // coNoUtfCheck and moNoUtfCheck skip PCRE's UTF validity checks. moNotEmpty stops an empty
    // string from counting as a match.
    auto regex = std::make_unique<TDIPerlRegEx2_16>();
    regex->CompileOptions = TDIPerlRegEx2_16::coDotAll | TDIPerlRegEx2_16::coUtf | TDIPerlRegEx2_16::coCaseLess
                            | TDIPerlRegEx2_16::coNoUtfCheck;
    regex->Options = TDIPerlRegEx2_16::poCaptureSubstrings | TDIPerlRegEx2_16::poUserLocale;
    regex->MatchOptions = TDIPerlRegEx2_16::moNotEmpty | TDIPerlRegEx2_16::moNoUtfCheck;
    regex->setRegEx(pattern);
    return regex;
}

// Each call uses a fresh TGlyphmatch, so no parse sees what an earlier parse left in the object.
QString translate(const QString& pattern)
{
    TGlyphmatch glyphmatch;
    return glyphmatch.Parse(pattern);
}

struct Example {
    const char16_t* pattern;
    const char16_t* pcre;
};

} // namespace

TEST(GlyphmatchTranslator, ExamplesGiveExactPcreThatCompiles)
{
    // Worked forms: "3", "2 to 4", "2-4" and "2..4" give {n} or {n,m}; "1+" becomes "+", "0+"
    // becomes "*" and "3+" becomes "{3,}". One-character alternatives merge into a single class,
    // and longer ones become an alternation. "char or 'a'" collapses to ".". "#" comments run to
    // the newline. "[]" yields nothing at all. Upper-case "AS" is not read as naming a capture:
    // its name text follows the group as a literal.
    const Example examples[] = {
        {u"abc", u"(?:abc)"},
        {u"a.b[digit]", u"(?:a\\.b)(?:[[:digit:]])"},
        {u"[3 digits]", u"(?:[[:digit:]]{3})"},
        {u"[2 to 4 digit]", u"(?:[[:digit:]]{2,4})"},
        {u"[2-4 digit]", u"(?:[[:digit:]]{2,4})"},
        {u"[2..4 digit]", u"(?:[[:digit:]]{2,4})"},
        {u"[1+ letter]", u"(?:[[:alpha:]]+)"},
        {u"[0+ letter]", u"(?:[[:alpha:]]*)"},
        {u"[3+ letter]", u"(?:[[:alpha:]]{3,})"},
        {u"[3 or more 'ab']", u"(?:(?:ab){3,})"},
        {u"['cat' or 'dog']", u"(?:(?:cat)|(?:dog))"},
        {u"['a' or 'b']", u"(?:[ab])"},
        {u"['a' or 'b' or digit]", u"(?:[ab[:digit:]])"},
        {u"[char or 'a']", u"(?:.)"},
        {u"[capture(3 digits) as 'num']", u"(?:(?P<num>(?:[[:digit:]]{3})))"},
        {u"[capture(digit)]", u"(?:((?:[[:digit:]])))"},
        {u"[not wordchar]", u"(?:[ \\t\\n\\x0b\\f\\r])"},
        {u"[not 'x']", u"(?:[^x])"},
        {u"[not 'ab']", u"(?:[^a][^b])"},
        {u"[not digit]", u"(?:[^[:digit:]])"},
        {u"[DIGIT]", u"(?:[[:digit:]])"},
        {u"[digit # one digit\n]", u"(?:[[:digit:]])"},
        {u"[* ? | [ digit]", u"(?:[[:digit:]])"},
        {u"[digit] [digit]", u"(?:[[:digit:]])(?: )(?:[[:digit:]])"},
        {u"[oneormore oneormore 'a']", u"(?:a++)"},
        {u"[atomic(oneormore digit)]", u"(?:[[:digit:]]++)"},
        {u"[optional 'ab']", u"(?:(?:ab)?)"},
        {u"[zeroormore space]", u"(?: *)"},
        {u"[many char]", u"(?:.{2,})"},
        {u"[longest digit]", u"(?:(?:[[:digit:]]?))"},
        {u"[shortest digit]", u"(?:[[:digit:]])"},
        {u"[mustBeginWith('a') 'b']", u"(?:(?<=(?:a))b)"},
        {u"[mustNotEndWith(digit)]", u"(?:(?!(?:[[:digit:]])))"},
        {u"[('a' or 'b')1]", u"(?:((?:[ab])))"},
        {u"[('ab' or 'c')1]", u"(?:((?:(?:ab)|(?:c))))"},
        {u"[('ab')]", u"(?:(?:(?:ab)))"},
        {u"[ascii(65 66)]", u"(?:AB)"},
        {u"[asc($41)]", u"(?:A)"},
        {u"[ebcdic('A')]", u"(?:\u00c1)"},
        {u"[<a-z>]", u"(?:[a\\-z])"},
        {u"[<abc> or <xyz>]", u"(?:[abcxyz])"},
        {u"[tab]", u"(?:\\t)"},
        {u"[word]", u"(?:[^ \\t\\n\\x0b\\f\\r]+)"},
        {u"a\tb", u"(?:a\\x09b)"},
        {u"caf\u00e9 \u03a9", u"(?:caf\u00e9 \u03a9)"},
        {u"[]", u""},
        {u"x[]y", u"(?:x)(?:y)"},
        {u"[capture('a') AS 'nm']", u"(?:((?:a))nm)"},
    };
    for (const Example& e : examples) {
        const QString pattern = QString::fromUtf16(e.pattern);
        QString pcre;
        // A thrown Exception records a failure naming the pattern and moves on, so one bad example
        // does not hide the rest of the table.
        try {
            pcre = translate(pattern);
        } catch (const Exception& ex) {
            ADD_FAILURE() << pattern.toStdString() << ": " << ex.message().toStdString();
            continue;
        }
        EXPECT_EQ(pcre, QString::fromUtf16(e.pcre)) << pattern.toStdString();
        // The text is compared exactly, then compiled with the line options, so output that looks
        // right but that PCRE refuses still fails.
        auto regex = lineRegex(pcre);
        EXPECT_TRUE(regex->compile()) << pattern.toStdString() << ": " << regex->errorMessage().toStdString();
    }
}

TEST(GlyphmatchTranslator, MendedConstructsCompile)
{
    // The tables also show that ebcdic() of a character beyond one byte, such as U+03A9, passes
    // through unchanged. A character beyond the first plane stays one class item rather than two
    // surrogate halves.
    const Example examples[] = {
        // A negated pair stays an alternation.
        {u"[wordchar or linechar]", u"(?:(?:[^ \\t\\n\\x0b\\f\\r])|(?:[^\\n\\x0b\\f\\r]))"},
        // atomic of more than one item is an atomic group.
        {u"[atomic('a' digit)]", u"(?:(?>(?:a[[:digit:]])))"},
        {u"[atomic('ab')]", u"(?:(?>(?:ab)))"},
        // A back-reference before a digit keeps its number.
        {u"[capture(digit) group1 '5']", u"(?:((?:[[:digit:]]))(?:\\1)5)"},
        {u"[capture(digit) group1 'x']", u"(?:((?:[[:digit:]]))\\1x)"},
        // A quantifier on a quantified item groups it (only "+" makes it possessive).
        {u"[3 oneormore 'a']", u"(?:(?:a+){3})"},
        {u"[optional oneormore 'a']", u"(?:(?:a+)?)"},
        // Characters that would end or negate a class are escaped.
        {u"[not '\\\\']", u"(?:[^\\\\])"},
        {u"[not '\\']", u"(?:[^\\\\])"},
        {u"[not 'a]']", u"(?:[^a][^\\]])"},
        {u"[ascii(94) or 'a']", u"(?:[\\^a])"},
        {u"[ascii(93)]", u"(?:\\])"},
        // Byte values are Windows-1252 characters.
        {u"[ascii(128)]", u"(?:\u20ac)"},
        {u"[not '\\x80']", u"(?:[^\u20ac])"},
        {u"[ebcdic('\u03a9')]", u"(?:\u03a9)"},
        {u"[not '\U0001F600']", u"(?:[^\U0001F600])"},
    };
    for (const Example& e : examples) {
        const QString pattern = QString::fromUtf16(e.pattern);
        QString pcre;
        try {
            pcre = translate(pattern);
        } catch (const Exception& ex) {
            ADD_FAILURE() << pattern.toStdString() << ": " << ex.message().toStdString();
            continue;
        }
        EXPECT_EQ(pcre, QString::fromUtf16(e.pcre)) << pattern.toStdString();
        auto regex = lineRegex(pcre);
        EXPECT_TRUE(regex->compile()) << pattern.toStdString() << ": " << regex->errorMessage().toStdString();
    }
}

TEST(GlyphmatchTranslator, TranslatedPatternsMatch)
{
    struct Case {
        const char16_t* pattern;
        const char16_t* subject;
        const char16_t* found;
    };
    // Matching is caseless, so "Invoice" finds "invoice", and "[3 digits]" stops at three, so
    // "1234" gives "123". letter covers accented and Cyrillic letters. group1 needs the same
    // letter twice, so "abccd" gives "cc". mustBeginWith is a lookbehind, so the "$" is not part
    // of the match "25".
    const Case cases[] = {
        {u"Invoice [3 digits]", u"see invoice 1234", u"invoice 123"},
        {u"[oneormore letter]", u"12 \u00e9t\u00e9 34", u"\u00e9t\u00e9"},
        {u"[oneormore letter]", u"-- \u041c\u0438\u0440 --", u"\u041c\u0438\u0440"},
        {u"[capture(letter) group1]", u"abccd", u"cc"},
        {u"[mustBeginWith('$') oneormore digit]", u"a1 $25", u"25"},
    };
    for (const Case& c : cases) {
        auto regex = lineRegex(translate(QString::fromUtf16(c.pattern)));
        ASSERT_TRUE(regex->compile()) << regex->errorMessage().toStdString();
        regex->setSubject(QString::fromUtf16(c.subject));
        ASSERT_TRUE(regex->match()) << QString::fromUtf16(c.pattern).toStdString();
        EXPECT_EQ(regex->matchedStr(), QString::fromUtf16(c.found));
    }
}

TEST(GlyphmatchTranslator, ErrorTable)
{
    struct ErrorCase {
        const char16_t* pattern;
        const char16_t* message;
        int errorPos;
    };
    const ErrorCase cases[] = {
        {u"[digitz]", u"Line: 1 digitz is not a valid keyword, found digitz", 2},
        {u"ab\ncd\n[ 3 zzz]", u"Line: 3 zzz is not a valid keyword, found zzz", 11},
        {u"[digit # one digit]", u"Line: 1 Unexpected end of string - check for enclosed <> () or string quotes, found  one digit]", 9},
        {u"['abc", u"Line: 1 Unexpected end of string - check for enclosed <> () or string quotes, found 'abc", 2},
        {u"[digit", u"Line: 1 Unexpected end of string - check for enclosed <> () or string quotes, found digit", 2},
        {u"[.x]", u"Line: 1 Expecting .. range, found ", 3},
        {u"[digit", u"Line: 1 Unexpected end of string - check for enclosed <> () or string quotes, found digit", 2},
        {u"[5 to 2 digit]", u"Line: 1 {n,m} m must be greater than or equal to n, found 2", 8},
        {u"[5 to digit]", u"Line: 1 Expecting 5 to <digits>, found [:digit:]", 12},
        {u"[5 or less digit]", u"Line: 1 less is not a valid keyword, found less", 7},
        {u"[5 or digit]", u"Line: 1 Expecting <digits> or more ... , found [:digit:]", 12},
        {u"[more digit]", u"Line: 1 Invalid quantifier more, found more", 6},
        {u"[to digit]", u"Line: 1 Invalid quantifier to, found to", 4},
        {u"[digit ]x", u"", 0},
        {u"[(digit]", u"Line: 1 Unmatched () - you need a ), found ]", 9},
        {u"[(digit)", u"Line: 1 Expecting ], found ", 9},
        {u"[digit)]", u"Line: 1 Expecting ], found )", 8},
        {u"[not group1]", u"Line: 1 Expecting a character class after 'not', found group1", 12},
        {u"[capture digit]", u"Line: 1 capture must be followed by ( ... ), found [:digit:]", 15},
        {u"[capture(digit) as digit]", u"Line: 1 expecting capture() as 'varname', found [:digit:]", 25},
        {u"[capture(digit) as 'nm']", u"", 0},
        // A one-character name is read as a character class.
        {u"[capture(digit) as 'n']", u"Line: 1 expecting capture() as 'varname', found n", 23},
        {u"[ascii 65]", u"Line: 1 ascii must be followed by ( ... ), found 65", 8},
        {u"[ebcdic('a' digit)]", u"", 0},
        {u"[ebcdic('a' + )]", u"Line: 1 ebcdic must be followed by ( rawByteString value ), found +", 13},
    };
    // Checked on its own because its expected message ends with anyCharacterPlaceholder(), which
    // is built at run time rather than written in the table.
    TGlyphmatch notChar;
    try {
        notChar.Parse(QStringLiteral("[not char]"));
        ADD_FAILURE() << "no error";
    } catch (const EGlyphmatchError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Line: 1 'not char' does not make sense, found ") + anyCharacterPlaceholder());
        EXPECT_EQ(notChar.errorPos, 10);
    }
    for (const ErrorCase& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        TGlyphmatch glyphmatch;
        QString message;
        try {
            glyphmatch.Parse(pattern);
        } catch (const EGlyphmatchError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, QString::fromUtf16(c.message)) << pattern.toStdString();
        // errorPos is compared only after an error, since a successful parse leaves nothing to
        // check.
        if (!message.isEmpty()) {
            EXPECT_EQ(glyphmatch.errorPos, c.errorPos) << pattern.toStdString();
        }
    }
}

TEST(GlyphmatchTranslator, ErrorsWithoutTheLineForm)
{
    struct ErrorCase {
        const char16_t* pattern;
        const char16_t* message;
    };
    // None of these throw EGlyphmatchError. Their messages have no "Line: n" prefix, and errorPos
    // must stay 0. A "$" starts a hex number, so "$" alone and the oversized values are refused
    // with the integer conversion's message.
    const ErrorCase cases[] = {
        {u"[0 letter]", u"You cannot specifiy 0 occurences - please remove the text"},
        {u"[group]", u"Invalid group name [group]"},
        {u"[group1a]", u"Invalid group name [group1a]"},
        {u"[GROUPx]", u"Invalid group name [GROUPx]"},
        {u"[not '\\xG1']", u"\\xHH Invalid hex digit 'G'"},
        {u"[ebcdic('\\x4Z')]", u"\\xHH Invalid hex digit 'Z'"},
        {u"[$ digit]", u"'$' is not a valid integer value"},
        {u"[99999999999 digit]", u"'99999999999' is not a valid integer value"},
        {u"[$80000000 digit]", u"'$80000000' is not a valid integer value"},
    };
    for (const ErrorCase& c : cases) {
        const QString pattern = QString::fromUtf16(c.pattern);
        TGlyphmatch glyphmatch;
        QString message;
        int helpContext = 0;
        try {
            glyphmatch.Parse(pattern);
        } catch (const EGlyphmatchHexError& e) {
            message = e.message();
            helpContext = e.helpContext();
        } catch (const Exception& e) {
            message = e.message();
        }
        EXPECT_EQ(message, QString::fromUtf16(c.message)) << pattern.toStdString();
        EXPECT_EQ(glyphmatch.errorPos, 0) << pattern.toStdString();
        if (message.startsWith(QLatin1String("\\xHH"))) {
            EXPECT_EQ(helpContext, 530);
        }
    }
    // Shows that the "$" case reaches the caller as EConvertError, not as a Glyphmatch error.
    EXPECT_THROW(translate(QStringLiteral("[$ digit]")), EConvertError);
}

TEST(GlyphmatchTranslator, NestingDepthIsCapped)
{
    // 5000 nested parentheses must end in a "nested too deeply" error instead of being parsed.
    // 3000 stacked quantifiers are refused too.
    const QString deep = QLatin1Char('[') + QString(5000, QLatin1Char('(')) + QStringLiteral("'a'") + QString(5000, QLatin1Char(')')) + QLatin1Char(']');
    TGlyphmatch glyphmatch;
    try {
        glyphmatch.Parse(deep);
        FAIL() << "no error";
    } catch (const EGlyphmatchError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("Line: 1 Pattern nested too deeply, found ("))) << e.message().toStdString();
    }
    QString quantifiers = QStringLiteral("[");
    for (int i = 0; i < 3000; ++i)
        quantifiers += QStringLiteral("oneormore ");
    EXPECT_THROW(translate(quantifiers + QStringLiteral("'a']")), EGlyphmatchError);
    // A chain of 3000 "or" alternatives is not nesting: it merges into one class of "a" and 3000
    // "b"s, with the duplicates kept.
    QString chain = QStringLiteral("['a'");
    for (int i = 0; i < 3000; ++i)
        chain += QStringLiteral(" or 'b'");
    EXPECT_EQ(translate(chain + QLatin1Char(']')), QStringLiteral("(?:[a") + QString(3000, QLatin1Char('b')) + QStringLiteral("])"));
}

TEST(GlyphmatchTranslator, LocaleNamesAreFilledAtTheFirstParse)
{
    // resetLocaleNames empties the local-name rows, so monthnamelocal is empty before any parse.
    // The first parse fills them from the default locale at that moment, here German.
    const QLocale saved;
    resetLocaleNames();
    EXPECT_EQ(keywordRegExpr(LookupKeyword(u"monthnamelocal")), QString());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString pcre = translate(QStringLiteral("[monthnamelocal]"));
    // The locale is restored right after the parse, but the names already filled stay German.
    QLocale::setDefault(saved);
    const QString months = keywordRegExpr(LookupKeyword(u"monthnamelocal"));
    EXPECT_TRUE(months.startsWith(QStringLiteral("(?:Januar|Februar|M\u00e4rz|April|Mai|Juni|Juli|August|September|Oktober|November|Dezember|")))
        << months.toStdString();
    EXPECT_EQ(pcre, QStringLiteral("(?:") + months + QLatin1Char(')'));
    EXPECT_TRUE(keywordRegExpr(LookupKeyword(u"daynamelocal")).startsWith(QStringLiteral("(?:Sonntag|Montag|")));
    // Abbreviations such as "Jan." keep their period as a period.
    EXPECT_FALSE(months.contains(QRegularExpression(QStringLiteral("[^\\\\]\\."))));
    auto regex = lineRegex(pcre);
    ASSERT_TRUE(regex->compile());
    // The umlaut in "März" must match, which depends on the UTF compile option.
    regex->setSubject(QStringLiteral("im M\u00e4rz"));
    EXPECT_TRUE(regex->match());
    // Later locale changes are not seen.
    translate(QStringLiteral("[monthnamelocal]"));
    EXPECT_EQ(keywordRegExpr(LookupKeyword(u"monthnamelocal")), months);
    resetLocaleNames(); // later tests fill the names of the restored locale
}
