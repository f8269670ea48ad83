/*
 * Tests how strings are escaped for language files and read back. EscapeString turns each control
 * character below 32 and the backslash into a printable escape: a letter for the common controls
 * and three octal digits for the rest. Other text, non-ASCII letters included, passes through
 * unchanged. UnescapeString reverses this, keeps unknown escapes as written, and reads each octal
 * escape up to \377 as one character. On malformed octal or a trailing backslash it throws
 * EUnescapeError with a fixed text and help context 530.
 */
#include "foundation/text/string_escape.h"

#include <gtest/gtest.h>

using namespace scribane;

TEST(Escapes, EveryControlCharacterRoundTrips)
{
    QString all;
    // Every code unit from 0 to 31 is followed by mixed-script text with single and doubled
    // backslashes, so one round trip covers controls, backslashes and non-ASCII letters together.
    for (char16_t c = 0; c < 32; ++c)
        all += QChar(c);
    all += QString::fromUtf8("\\ plain ASCII, Grüße, Привет, 中文 \\\\");
    const QString escaped = EscapeString(all);
    // No code unit below 32 may survive escaping; if one does, the message prints the escaped
    // text.
    for (QChar c : escaped)
        EXPECT_GE(c.unicode(), 32) << escaped.toStdString();
    EXPECT_EQ(UnescapeString(escaped), all);
}

TEST(Escapes, EscapedForms)
{
    const struct {
        QString plain, escaped;
    } cases[] = {
        {QString(QChar(1)), "\\001"},  {"\t", "\\t"},          {"\\", "\\\\"},        {QString(QChar(7)), "\\a"},
        {QString(QChar(8)), "\\b"},    {"\n", "\\n"},          {QString(QChar(11)), "\\v"}, {QString(QChar(12)), "\\f"},
        {"\r", "\\r"},                 {QString(QChar(27)), "\\e"}, {QString(QChar(31)), "\\037"},
        {QString(QChar(14)), "\\016"}, {"a\r\nb", "a\\r\\nb"}, {QString::fromUtf8("é"), QString::fromUtf8("é")},
    };
    // Controls with a named escape get the letter, while the others, such as 1, 14 and 31, get
    // three octal digits; é is left as it is.
    for (const auto& c : cases)
        EXPECT_EQ(EscapeString(c.plain), c.escaped) << c.escaped.toStdString();
}

TEST(Escapes, UnescapedForms)
{
    const struct {
        QString escaped, plain;
    } cases[] = {
        {"a\\tb", "a\tb"},
        {"\\101", "A"},
        {"\\q", "\\q"},
        {"\\8", "\\8"},
        {"x\\\\y", "x\\y"},
        {"\\e\\a\\b\\f\\n\\r\\v", QString(QChar(27)) + QChar(7) + QChar(8) + QChar(12) + QChar(10) + QChar(13) + QChar(11)},
        {"\\351t\\351", QString::fromUtf8("été")}, // bytes of the legacy ANSI code page
        {"\\377", QString::fromUtf8("ÿ")},
        {"\\000", QString(QChar(0))},
    };
    // Each octal escape gives one character: \351 is 233 and \377 is 255. A letter such as q, or a
    // digit that is not octal such as 8, right after the backslash stays as written.
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeString(c.escaped), c.plain) << c.escaped.toStdString();
}

TEST(Escapes, MalformedEscapesCarryTheirTexts)
{
    const struct {
        QString value;
        QString fault;
    } cases[] = {
        {"ab\\18x", "\\OOO You must specify all 3 octal digits (Leading zeros are required)"},
        {"\\19", "\\OOO You must specify all 3 octal digits (Leading zeros are required)"},
        {"\\400", "\\OOO Maximum octal value is \\377:"},
        {"ends with \\", "Trailing \\ needs to be followed by another \\ or 3 Octal digits"},
        {"short \\1", "\\OOO Expecting 3 trailing octal digits"},
        {"short \\12", "\\OOO Expecting 3 trailing octal digits"},
    };
    // \400 is 256, above the one-byte maximum \377, and has its own text. A non-octal digit inside
    // the three places, or fewer than three digits at the end, gets a 3-digit text.
    for (const auto& c : cases) {
        try {
            UnescapeString(c.value);
            ADD_FAILURE() << "no error for " << c.value.toStdString();
        } catch (const EUnescapeError& e) {
            // The message is the fault text, a blank line made of two CRLFs, then the whole value
            // that failed.
            EXPECT_EQ(e.message(), c.fault + "\r\n\r\n" + c.value);
            EXPECT_EQ(e.helpContext(), 530);
            EXPECT_EQ(e.className(), "Exception");
        }
    }
}
