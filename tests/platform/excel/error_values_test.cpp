// Excel's error values: the text a file keeps, the BIFF code of a legacy
// workbook and the VT_ERROR value automation gives are one value.
#include "platform/excel/error_values.h"
#include "platform/ole/ole_errors.h"

#include <gtest/gtest.h>

namespace scribane::excel {
namespace {

using ole::OleVariant;

const struct {
    const char* text;
    std::uint32_t scode; // as Excel's CVErr gives it
    int biffCode;        // -1: none in legacy workbooks
} kErrors[] = {
    {"#NULL!", 0x800A07D0, 0x00},  {"#DIV/0!", 0x800A07D7, 0x07},  {"#VALUE!", 0x800A07DF, 0x0F},
    {"#REF!", 0x800A07E7, 0x17},   {"#NAME?", 0x800A07ED, 0x1D},   {"#NUM!", 0x800A07F4, 0x24},
    {"#N/A", 0x800A07FA, 0x2A},    {"#GETTING_DATA", 0x800A07FB, -1}, {"#SPILL!", 0x800A07FD, -1},
    {"#CONNECT!", 0x800A07FE, -1}, {"#BLOCKED!", 0x800A07FF, -1},  {"#UNKNOWN!", 0x800A0800, -1},
    {"#FIELD!", 0x800A0801, -1},   {"#CALC!", 0x800A0802, -1},
};

OleVariant scodeValue(std::uint32_t scode)
{
    return OleVariant::error(static_cast<ole::HResult>(scode));
}

TEST(ErrorValues, EachErrorsTextCodeAndValueAreOne)
{
    for (const auto& e : kErrors) {
        SCOPED_TRACE(e.text);
        const QString text = QString::fromLatin1(e.text);
        const OleVariant value = errorValueFromText(text);
        EXPECT_EQ(value, scodeValue(e.scode));
        EXPECT_TRUE(isErrorValue(value));
        EXPECT_EQ(errorValueText(value), text);
        EXPECT_EQ(errorValueFromText(QStringLiteral(" ") + text.toLower()), value);
        if (e.biffCode >= 0) {
            EXPECT_EQ(errorValueFromBiffCode(static_cast<quint8>(e.biffCode)), value);
        }
    }
}

TEST(ErrorValues, WhatNoErrorNamesIsNotAvailable)
{
    const OleVariant notAvailable = scodeValue(0x800A07FA);
    for (const char* text : {"#BOGUS!", "", "DIV/0", "#DIV/0"})
        EXPECT_EQ(errorValueFromText(QString::fromLatin1(text)), notAvailable) << text;
    for (const int code : {0x01, 0x08, 0x2B, 0xFF})
        EXPECT_EQ(errorValueFromBiffCode(static_cast<quint8>(code)), notAvailable) << code;
}

// Values that only look like errors, and errors that are not Excel's, are
// no error values.
TEST(ErrorValues, OtherValuesAreNone)
{
    for (const OleVariant& value : {OleVariant(QStringLiteral("#DIV/0!")), OleVariant(QStringLiteral("#N/A")), OleVariant(),
                                    OleVariant(2007.0), OleVariant(static_cast<std::int32_t>(0x800A07D7)),
                                    OleVariant::missing(), OleVariant::error(ole::DISP_E_TYPEMISMATCH),
                                    scodeValue(0x800A07D1)}) {
        EXPECT_FALSE(isErrorValue(value)) << value.toString().toStdString();
        EXPECT_EQ(errorValueText(value), QString()) << value.toString().toStdString();
    }
}

} // namespace
} // namespace scribane::excel
