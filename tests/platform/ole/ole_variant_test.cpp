/*
 * Checks OleVariant, the automation layer's value type, case by case: the text form of each VT,
 * which VT each constructor or factory gives, coercions to integers, doubles, booleans and other
 * VTs, equality, and conversion to and from QVariant. Most tests walk a table of labelled cases,
 * so a failure names the case that broke. Failed coercions are caught by raisedBy, which turns the
 * EOleSysError into its HRESULT and message, and both are compared with what oleErrorText gives
 * for the expected code. The last test gives a TestObject a default member to show that an object
 * variant coerces through that member's value.
 */
#include "platform/ole/ole_object.h"
#include "platform/ole/ole_variant.h"
#include "ole_test_support.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cmath>
#include <limits>

using namespace scribane::ole;
using scribane::ole::testing::raisedBy;
using scribane::ole::testing::TestObject;

namespace {

struct TextCase {
    const char* label;
    OleVariant value;
    QString text;
};

} // namespace

TEST(OleVariant, TextForms)
{
    // Floating values print with at most 15 significant digits and an uppercase E exponent with no
    // plus sign or leading zeros: 1.0/3.0 gives 0.333333333333333, and 123456789012345678.0 rounds
    // to 1.23456789012346E17. An R4 is widened to double before formatting, so 0.1f shows its
    // binary error as 0.100000001490116, while 1.5f is exact and stays 1.5. CY holds the value
    // times 10000, so currency(15000) is 1.5, and 123456789012345678 is 12345678901234.5678, cut
    // to 15 digits as 12345678901234.6. An ERROR prints its code as a signed decimal.
    const TextCase cases[] = {
        {"empty", OleVariant(), ""},
        {"null", OleVariant::null(), ""},
        {"true", OleVariant(true), "True"},
        {"false", OleVariant(false), "False"},
        {"I1", OleVariant::i1(-128), "-128"},
        {"UI1", OleVariant::ui1(255), "255"},
        {"I2", OleVariant(std::int16_t(-5)), "-5"},
        {"UI2", OleVariant::ui2(65535), "65535"},
        {"I4", OleVariant(std::int32_t(123)), "123"},
        {"UI4", OleVariant(std::uint32_t(4000000000u)), "4000000000"},
        {"I8 min", OleVariant(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {"UI8 max", OleVariant(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {"R4 widened", OleVariant(0.1f), "0.100000001490116"},
        {"R4 exact", OleVariant(1.5f), "1.5"},
        {"R8", OleVariant(0.1), "0.1"},
        {"R8 15 digits", OleVariant(1.0 / 3.0), "0.333333333333333"},
        {"R8 negative", OleVariant(-2.25), "-2.25"},
        {"R8 large", OleVariant(1e20), "1E20"},
        {"R8 rounded", OleVariant(123456789012345678.0), "1.23456789012346E17"},
        {"R8 small", OleVariant(0.00005), "5E-5"},
        {"R8 zero", OleVariant(0.0), "0"},
        {"CY", OleVariant::currency(15000), "1.5"},
        {"CY tiny", OleVariant::currency(-1), "-0.0001"},
        {"CY whole", OleVariant::currency(70000), "7"},
        {"CY 15 digits", OleVariant::currency(123456789012345678), "12345678901234.6"},
        {"DATE", OleVariant::date(45000.5), "45000.5"},
        {"BSTR", OleVariant("Grüße, 1.5"), "Grüße, 1.5"},
        {"BSTR blanks kept", OleVariant(QStringLiteral(" a ")), " a "},
        {"ERROR", OleVariant::error(DISP_E_PARAMNOTFOUND), "-2147352572"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(c.value.toString(), c.text) << c.label;
}

// A plain int literal gives VT_I4 and an unsigned one gives VT_UI4, while qint64 and std::int64_t
// both give VT_I8; I1, UI1 and UI2 are made only through named factories. missing() is a VT_ERROR
// that isMissing reports, but a VT_ERROR holding another code, such as E_FAIL_, is not missing.
TEST(OleVariant, ConstructorsGiveTheirVarType)
{
    EXPECT_EQ(OleVariant().vt(), VT_EMPTY);
    EXPECT_EQ(OleVariant(true).vt(), VT_BOOL);
    EXPECT_EQ(OleVariant(std::int16_t(1)).vt(), VT_I2);
    EXPECT_EQ(OleVariant(1).vt(), VT_I4);
    EXPECT_EQ(OleVariant(qint64(1)).vt(), VT_I8);
    EXPECT_EQ(OleVariant(quint64(1)).vt(), VT_UI8);
    EXPECT_EQ(OleVariant(std::int64_t(1)).vt(), VT_I8);
    EXPECT_EQ(OleVariant(1u).vt(), VT_UI4);
    EXPECT_EQ(OleVariant(1.0f).vt(), VT_R4);
    EXPECT_EQ(OleVariant(1.0).vt(), VT_R8);
    EXPECT_EQ(OleVariant("x").vt(), VT_BSTR);
    EXPECT_EQ(OleVariant(OleObject()).vt(), VT_DISPATCH);
    EXPECT_EQ(OleVariant::currency(1).vt(), VT_CY);
    EXPECT_EQ(OleVariant::date(1).vt(), VT_DATE);
    EXPECT_EQ(OleVariant::null().vt(), VT_NULL);
    EXPECT_TRUE(OleVariant::missing().isMissing());
    EXPECT_EQ(OleVariant::missing().vt(), VT_ERROR);
    EXPECT_FALSE(OleVariant::error(E_FAIL_).isMissing());
    EXPECT_FALSE(OleVariant().isMissing());
}

// Conversion to a 32-bit integer rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and
// -2.5 gives -2. CY follows the same rule: 25000 (2.5) gives 2, 25001 (2.5001) gives 3 and -35000
// (-3.5) gives -4. Text is trimmed, then read as a number or as True/False in any case. A boolean
// true converts to -1, not 1, and an empty variant gives 0.
TEST(OleVariant, IntegerCoercions)
{
    const struct {
        const char* label;
        OleVariant value;
        std::int32_t expected;
    } cases[] = {
        {"string", OleVariant(" 42 "), 42},
        {"negative string", OleVariant("-7"), -7},
        {"string with decimals", OleVariant("1.5"), 2},
        {"half to even", OleVariant("2.5"), 2},
        {"true text", OleVariant("True"), -1},
        {"false text", OleVariant("false"), 0},
        {"true", OleVariant(true), -1},
        {"false", OleVariant(false), 0},
        {"R8 half down to even", OleVariant(2.5), 2},
        {"R8 half up to even", OleVariant(3.5), 4},
        {"R8 negative half", OleVariant(-2.5), -2},
        {"R8 below half", OleVariant(-1.4), -1},
        {"CY half", OleVariant::currency(25000), 2},
        {"CY above half", OleVariant::currency(25001), 3},
        {"CY negative", OleVariant::currency(-35000), -4},
        {"empty", OleVariant(), 0},
        {"UI8", OleVariant(std::uint64_t(5)), 5},
        {"I4 min", OleVariant(std::numeric_limits<std::int32_t>::min()), std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.toInt(), c.expected) << c.label;
}

// Each case must raise, and both the HRESULT and the message must match; raisedBy gives S_OK_ and
// an empty message when nothing is raised, so a silent success fails here. Type mismatches:
// unparsable or empty text, a comma as decimal separator, nan or inf text, Null, a missing
// argument and Nothing. Overflows: a number that parses but does not fit the target, and NaN.
TEST(OleVariant, FailedCoercionsRaiseTheirHResult)
{
    const struct {
        const char* label;
        std::function<void()> action;
        HResult code;
    } cases[] = {
        {"letters to int", [] { OleVariant("abc").toInt(); }, DISP_E_TYPEMISMATCH},
        {"empty text to int", [] { OleVariant("").toInt(); }, DISP_E_TYPEMISMATCH},
        {"comma decimal to int", [] { OleVariant("1,5").toInt(); }, DISP_E_TYPEMISMATCH},
        {"comma decimal to double", [] { OleVariant("1,5").toDouble(); }, DISP_E_TYPEMISMATCH},
        {"nan text", [] { OleVariant("nan").toDouble(); }, DISP_E_TYPEMISMATCH},
        {"infinity text", [] { OleVariant("-inf").toDouble(); }, DISP_E_TYPEMISMATCH},
        {"null to int", [] { OleVariant::null().toInt(); }, DISP_E_TYPEMISMATCH},
        {"null to bool", [] { OleVariant::null().toBool(); }, DISP_E_TYPEMISMATCH},
        {"missing to int", [] { OleVariant::missing().toInt(); }, DISP_E_TYPEMISMATCH},
        {"yes to bool", [] { OleVariant("yes").toBool(); }, DISP_E_TYPEMISMATCH},
        {"number to object", [] { OleVariant(1).toObject(); }, DISP_E_TYPEMISMATCH},
        {"Nothing to int", [] { OleVariant(OleObject()).toInt(); }, DISP_E_TYPEMISMATCH},
        {"R8 beyond int32", [] { OleVariant(3e9).toInt(); }, DISP_E_OVERFLOW},
        {"text beyond int32", [] { OleVariant("3000000000").toInt(); }, DISP_E_OVERFLOW},
        {"text beyond int64", [] { OleVariant("99999999999999999999").toInt64(); }, DISP_E_OVERFLOW},
        {"UI8 beyond int64", [] { OleVariant(std::numeric_limits<std::uint64_t>::max()).toInt64(); }, DISP_E_OVERFLOW},
        {"I8 beyond int32", [] { OleVariant(std::int64_t(1) << 40).toInt(); }, DISP_E_OVERFLOW},
        {"NaN to int", [] { OleVariant(std::nan("")).toInt(); }, DISP_E_OVERFLOW},
        {"negative to unsigned", [] { OleVariant(-1).toUInt64(); }, DISP_E_OVERFLOW},
    };
    for (const auto& c : cases) {
        const auto raised = raisedBy(c.action);
        EXPECT_EQ(raised.code, c.code) << c.label;
        EXPECT_EQ(raised.message, oleErrorText(c.code)) << c.label;
    }
}

// currency(12345) is 1.2345, and 0.1f converts to the widened float value, not to 0.1. As a
// boolean, any nonzero number is true, including 0.5 and the smallest CY unit. Text counts by its
// word in any case or by the number it parses to, so "0.5" is true and "0" is false.
TEST(OleVariant, DoubleAndBooleanCoercions)
{
    EXPECT_EQ(OleVariant("1.5").toDouble(), 1.5);
    EXPECT_EQ(OleVariant(" -0.25 ").toDouble(), -0.25);
    EXPECT_EQ(OleVariant("1e3").toDouble(), 1000.0);
    EXPECT_EQ(OleVariant("True").toDouble(), -1.0);
    EXPECT_EQ(OleVariant(true).toDouble(), -1.0);
    EXPECT_EQ(OleVariant::currency(12345).toDouble(), 1.2345);
    EXPECT_EQ(OleVariant(0.1f).toDouble(), static_cast<double>(0.1f));

    const struct {
        const char* label;
        OleVariant value;
        bool expected;
    } cases[] = {
        {"True any case", OleVariant("tRUE"), true},
        {"False upper", OleVariant("FALSE"), false},
        {"zero text", OleVariant("0"), false},
        {"number text", OleVariant("2"), true},
        {"decimal text", OleVariant("0.5"), true},
        {"fraction", OleVariant(0.5), true},
        {"zero R8", OleVariant(0.0), false},
        {"negative", OleVariant(-3), true},
        {"zero I4", OleVariant(0), false},
        {"CY tiny", OleVariant::currency(1), true},
        {"empty", OleVariant(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.toBool(), c.expected) << c.label;
}

// changeType returns a new variant whose VT must be exactly the target and whose value must equal
// the expected one under the VT-strict ==. Text to CY rounds to four decimals, so "12.34567"
// becomes 12.3457, stored as 123457, and the integer 3 becomes 30000. An empty variant changes to
// 0, to empty text or to Nothing.
TEST(OleVariant, ChangeType)
{
    const struct {
        const char* label;
        OleVariant value;
        VarType target;
        OleVariant expected;
    } cases[] = {
        {"text to R8", OleVariant("1.5"), VT_R8, OleVariant(1.5)},
        {"R8 to I4 rounds", OleVariant(3.7), VT_I4, OleVariant(4)},
        {"bool to I2", OleVariant(true), VT_I2, OleVariant(std::int16_t(-1))},
        {"I4 to bool", OleVariant(7), VT_BOOL, OleVariant(true)},
        {"text to bool", OleVariant("False"), VT_BOOL, OleVariant(false)},
        {"text to CY", OleVariant("12.34567"), VT_CY, OleVariant::currency(123457)},
        {"I4 to CY", OleVariant(3), VT_CY, OleVariant::currency(30000)},
        {"CY to R8", OleVariant::currency(15000), VT_R8, OleVariant(1.5)},
        {"I4 to text", OleVariant(5), VT_BSTR, OleVariant("5")},
        {"R4 to text", OleVariant(0.1f), VT_BSTR, OleVariant("0.100000001490116")},
        {"bool to text", OleVariant(false), VT_BSTR, OleVariant("False")},
        {"empty to I4", OleVariant(), VT_I4, OleVariant(0)},
        {"empty to text", OleVariant(), VT_BSTR, OleVariant("")},
        {"anything to empty", OleVariant(4), VT_EMPTY, OleVariant()},
        {"empty to Nothing", OleVariant(), VT_DISPATCH, OleVariant(OleObject())},
        {"R8 to R4", OleVariant(0.5), VT_R4, OleVariant(0.5f)},
        {"I4 to UI1", OleVariant(255), VT_UI1, OleVariant::ui1(255)},
        {"text to UI8", OleVariant("18446744073709551615"), VT_UI8,
         OleVariant(std::numeric_limits<std::uint64_t>::max())},
        {"R8 to DATE", OleVariant(45000.25), VT_DATE, OleVariant::date(45000.25)},
        {"same type", OleVariant::missing(), VT_ERROR, OleVariant::missing()},
    };
    for (const auto& c : cases) {
        const OleVariant result = c.value.changeType(c.target);
        EXPECT_EQ(result.vt(), c.target) << c.label;
        EXPECT_TRUE(result == c.expected) << c.label << ": " << result.toString().toStdString();
    }

    // Values outside the target's range overflow: 300 for UI1, -1 for UI4, 128 for I1, and 1e39
    // beyond the largest float. 1e18 overflows CY because 1e18 times 10000 no longer fits in 64
    // bits. Null, a missing argument, a change into VT_NULL and an integer turned into an object
    // are type mismatches. A VT number the code does not know raises DISP_E_BADVARTYPE.
    const struct {
        const char* label;
        OleVariant value;
        VarType target;
        HResult code;
    } failures[] = {
        {"I4 to UI1", OleVariant(300), VT_UI1, DISP_E_OVERFLOW},
        {"negative to UI4", OleVariant(-1), VT_UI4, DISP_E_OVERFLOW},
        {"I4 to I1", OleVariant(128), VT_I1, DISP_E_OVERFLOW},
        {"R8 to R4", OleVariant(1e39), VT_R4, DISP_E_OVERFLOW},
        {"R8 to CY", OleVariant(1e18), VT_CY, DISP_E_OVERFLOW},
        {"R8 to DATE", OleVariant(1e7), VT_DATE, DISP_E_OVERFLOW},
        {"null to text", OleVariant::null(), VT_BSTR, DISP_E_TYPEMISMATCH},
        {"null to I4", OleVariant::null(), VT_I4, DISP_E_TYPEMISMATCH},
        {"error to text", OleVariant::missing(), VT_BSTR, DISP_E_TYPEMISMATCH},
        {"text to null", OleVariant("x"), VT_NULL, DISP_E_TYPEMISMATCH},
        {"I4 to object", OleVariant(1), VT_DISPATCH, DISP_E_TYPEMISMATCH},
        {"letters to R8", OleVariant("one"), VT_R8, DISP_E_TYPEMISMATCH},
        {"unknown VT", OleVariant(1), static_cast<VarType>(99), DISP_E_BADVARTYPE},
    };
    for (const auto& f : failures)
        EXPECT_EQ(raisedBy([&] { f.value.changeType(f.target); }).code, f.code) << f.label;
}

// Equality compares the VT first, so the same number as I4 and as I8 is unequal, and so is 0.1 as
// R4 and as R8. Empty text differs from an empty variant, and text compares case-sensitively. Two
// object variants are equal only when they wrap the same dispatch object.
TEST(OleVariant, EqualityNeedsTheSameVarTypeAndValue)
{
    EXPECT_TRUE(OleVariant(1) == OleVariant(1));
    EXPECT_TRUE(OleVariant() == OleVariant());
    EXPECT_TRUE(OleVariant::null() == OleVariant::null());
    EXPECT_TRUE(OleVariant("a") == OleVariant(QStringLiteral("a")));
    EXPECT_TRUE(OleVariant(1) != OleVariant(std::int64_t(1)));
    EXPECT_TRUE(OleVariant(0.1f) != OleVariant(0.1));
    EXPECT_TRUE(OleVariant("a") != OleVariant("A"));
    EXPECT_TRUE(OleVariant() != OleVariant::null());
    EXPECT_TRUE(OleVariant("") != OleVariant());
    EXPECT_TRUE(OleVariant::missing() != OleVariant::error(E_FAIL_));
    auto object = std::make_shared<TestObject>();
    EXPECT_TRUE(OleVariant(OleObject(object)) == OleVariant(OleObject(object)));
    EXPECT_TRUE(OleVariant(OleObject(object)) != OleVariant(OleObject(std::make_shared<TestObject>())));
}

// Every VT listed must come back from QVariant with its VT and value unchanged, including the
// narrow I1, UI1 and UI2, a negative DATE and Nothing.
TEST(OleVariant, QVariantRoundTripKeepsVarType)
{
    const OleVariant values[] = {
        OleVariant(),
        OleVariant::null(),
        OleVariant(true),
        OleVariant(std::int16_t(-3)),
        OleVariant(-70000),
        OleVariant(std::int64_t(1) << 40),
        OleVariant::i1(-5),
        OleVariant::ui1(200),
        OleVariant::ui2(60000),
        OleVariant(4000000000u),
        OleVariant(std::numeric_limits<std::uint64_t>::max()),
        OleVariant(0.1f),
        OleVariant(0.1),
        OleVariant("text"),
        OleVariant::date(45000.25),
        OleVariant::date(-1.25),
        OleVariant(OleObject(std::make_shared<TestObject>())),
        OleVariant(OleObject()),
    };
    for (const OleVariant& value : values) {
        const OleVariant back = OleVariant::fromQVariant(value.toQVariant());
        EXPECT_EQ(back.vt(), value.vt()) << value.vt();
        EXPECT_TRUE(back == value) << value.vt() << " " << value.toString().toStdString();
    }
}

TEST(OleVariant, QVariantConversions)
{
    EXPECT_FALSE(OleVariant().toQVariant().isValid());
    EXPECT_TRUE(OleVariant::null().toQVariant().isNull());
    EXPECT_EQ(OleVariant::currency(15000).toQVariant(), QVariant(1.5));
    EXPECT_EQ(OleVariant::date(2.5).toQVariant().toDateTime(), QDateTime(QDate(1900, 1, 1), QTime(12, 0)));
    EXPECT_EQ(OleVariant::date(-1.25).toQVariant().toDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(OleVariant::date(1.9999999999).toQVariant().toDateTime(), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    EXPECT_FALSE(OleVariant::date(1e9).toQVariant().toDateTime().isValid());
    EXPECT_EQ(OleVariant::fromQVariant(QVariant(QDate(1900, 1, 1))), OleVariant::date(2));
    EXPECT_EQ(raisedBy([] { OleVariant::fromQVariant(QVariant(QDateTime())); }).code, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(OleVariant::fromQVariant(QVariant(QByteArray("abc"))), OleVariant("abc"));
    EXPECT_EQ(OleVariant::fromQVariant(QVariant(qlonglong(5))).vt(), VT_I8);
    EXPECT_EQ(raisedBy([] { OleVariant::fromQVariant(QVariant(QStringList{"a"})); }).code, DISP_E_BADVARTYPE);
}

// An object whose default member returns 2.5 converts through that value: it prints as 2.5 and
// rounds half to even to 2. toObject still hands back the very same dispatch. Without a default
// member, such a conversion raises DISP_E_MEMBERNOTFOUND.
TEST(OleVariant, ObjectsCoerceThroughTheirDefaultMember)
{
    auto object = std::make_shared<TestObject>();
    object->addProperty(QStringLiteral("Value"), [](const DispatchObject::Arguments&) { return OleVariant(2.5); });
    object->setDefaultMember(QStringLiteral("Value"));
    const OleVariant value{OleObject(object)};
    EXPECT_EQ(value.toString(), QStringLiteral("2.5"));
    EXPECT_EQ(value.toInt(), 2);
    EXPECT_EQ(value.changeType(VT_BSTR), OleVariant("2.5"));
    EXPECT_EQ(value.toObject().dispatch(), object);
    EXPECT_TRUE(OleVariant().toObject().isNull());

    auto withoutDefault = std::make_shared<TestObject>();
    EXPECT_EQ(raisedBy([&] { OleVariant(OleObject(withoutDefault)).toString(); }).code, DISP_E_MEMBERNOTFOUND);
}
