#include "foundation/text/format.h"

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

using namespace scribane;

namespace {

struct FormatCase {
    const char* format;
    FormatArgs args;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os)
{
    *os << c.format;
}

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, GivesTheRunTimeLibrarysText)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(Format(QString::fromUtf8(c.format), c.args), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTable,
    ::testing::Values(
        FormatCase{"plain", {}, "plain"},
        FormatCase{"100%%", {}, "100%"},
        FormatCase{"%s - v%s : %s", {"scribane", "1.2.3", "x64"}, "scribane - v1.2.3 : x64"},
        FormatCase{"%d", {-42}, "-42"},
        FormatCase{"%5d|%-5d|", {42, 42}, "   42|42   |"},
        FormatCase{"%.4d", {7}, "0007"},
        FormatCase{"%.4d", {-7}, "-0007"},
        FormatCase{"%x", {255}, "FF"},
        FormatCase{"%.4x", {0x1f}, "001F"},
        FormatCase{"%.4x", {static_cast<int>(0x80020009)}, "80020009"},
        FormatCase{"%x", {-1LL}, "FFFFFFFFFFFFFFFF"},
        FormatCase{"%u", {-1}, "4294967295"},
        FormatCase{"%f", {3.14159}, "3.14"},
        FormatCase{"%.3f", {2.0}, "2.000"},
        FormatCase{"%g", {0.1}, "0.1"},
        FormatCase{"%g", {1e20}, "1E20"},
        FormatCase{"%g", {5e-5}, "5E-5"},
        FormatCase{"%g", {0.0001}, "0.0001"},
        FormatCase{"%g", {1e15}, "1E15"},
        FormatCase{"%g", {123456789012345.0}, "123456789012345"},
        FormatCase{"%e", {1234.5}, "1.23450000000000E+003"},
        FormatCase{"%n", {1234567.891}, "1,234,567.89"},
        FormatCase{"%.3s", {"abcdef"}, "abc"},
        FormatCase{"%1:s %0:s %s", {"a", "b"}, "b a b"},
        FormatCase{"%*d", {4, 7}, "   7"},
        FormatCase{"%-*d|", {3, 7}, "7  |"},
        FormatCase{"%s", {QStringLiteral("äöü €")}, "äöü €"}),
                         scribane::testing::NamedBy<&FormatCase::format>());

struct BadCase {
    const char* format;
    FormatArgs args;
    const char* message;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.format;
}

class FormatErrors : public ::testing::TestWithParam<BadCase> {};

TEST_P(FormatErrors, RaiseConvertErrorAndNeverCrash)
{
    const BadCase& c = GetParam();
    try {
        Format(QString::fromUtf8(c.format), c.args);
        FAIL() << "no exception for " << c.format;
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.className(), QStringLiteral("EConvertError"));
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatErrors,
    ::testing::Values(
        BadCase{"%d", {"text"}, "Format '%d' invalid or incompatible with argument"},
        BadCase{"%s", {42}, "Format '%s' invalid or incompatible with argument"},
        BadCase{"%f", {42}, "Format '%f' invalid or incompatible with argument"},
        BadCase{"%x", {1.5}, "Format '%x' invalid or incompatible with argument"},
        BadCase{"%s %s", {"one"}, "No argument for format '%s %s'"},
        BadCase{"%", {}, "Format '%' invalid or incompatible with argument"},
        BadCase{"%q", {1}, "Format '%q' invalid or incompatible with argument"},
        BadCase{"%5", {1}, "Format '%5' invalid or incompatible with argument"},
        BadCase{"%9:s", {"a"}, "No argument for format '%9:s'"},
        BadCase{"%*d", {"w", 1}, "Format '%*d' invalid or incompatible with argument"}),
                         scribane::testing::NamedBy<&BadCase::format>());

TEST(Format, BooleansAreSpelledOut)
{
    EXPECT_EQ(boolToStr(true), QStringLiteral("True"));
    EXPECT_EQ(boolToStr(false), QStringLiteral("False"));
}

} // namespace
