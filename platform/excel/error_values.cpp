/*
 * Maps Excel's error values between three forms: their text, their BIFF byte code, and the
 * VT_ERROR variant whose SCODE is the facility base plus the error's number. Both conversions into
 * a variant fall back to #N/A. The two readers find nothing for any variant outside the table's
 * fourteen entries.
 */
#include "platform/excel/error_values.h"

#include <array>

namespace scribane::excel {

namespace {

struct ErrorValue {
    int number; // xlErr...: the SCODE less 0x800A0000
    const char* text;
};

// The classic seven first: their BIFF codes are their numbers less 2000.
constexpr std::array<ErrorValue, 14> kErrorValues{{
    {2000, "#NULL!"},
    {2007, "#DIV/0!"},
    {2015, "#VALUE!"},
    {2023, "#REF!"},
    {2029, "#NAME?"},
    {2036, "#NUM!"},
    {2042, "#N/A"},
    {2043, "#GETTING_DATA"},
    {2045, "#SPILL!"},
    {2046, "#CONNECT!"},
    {2047, "#BLOCKED!"},
    {2048, "#UNKNOWN!"},
    {2049, "#FIELD!"},
    {2050, "#CALC!"},
}};
constexpr int kBiffErrors = 7;
constexpr int kNotAvailable = 2042;
constexpr ole::HResult kErrorFacility = static_cast<ole::HResult>(0x800A0000);

ole::OleVariant valueOf(int number)
{
    return ole::OleVariant::error(kErrorFacility + number);
}

const ErrorValue* entryOf(const ole::OleVariant& value)
{
    if (value.vt() != ole::VT_ERROR)
        return nullptr;
    // The SCODE is read back as an int and matched against each entry's base plus number, so a
    // VT_ERROR with any other code does not count as an Excel error value.
    const ole::HResult scode = value.toQVariant().toInt();
    for (const ErrorValue& entry : kErrorValues)
        if (scode == kErrorFacility + entry.number)
            return &entry;
    return nullptr;
}

} // namespace

ole::OleVariant errorValueFromText(const QString& text)
{
    const QString wanted = text.trimmed();
    for (const ErrorValue& entry : kErrorValues)
        if (wanted.compare(QLatin1String(entry.text), Qt::CaseInsensitive) == 0)
            return valueOf(entry.number);
    return valueOf(kNotAvailable);
}

ole::OleVariant errorValueFromBiffCode(quint8 code)
{
    // Only the first kBiffErrors entries have BIFF codes. Code 7 matches 2007 (#DIV/0!), but code
    // 43 would give 2043, which lies past them, so it yields #N/A.
    for (int i = 0; i < kBiffErrors; ++i)
        if (kErrorValues[static_cast<size_t>(i)].number == 2000 + code)
            return valueOf(2000 + code);
    return valueOf(kNotAvailable);
}

bool isErrorValue(const ole::OleVariant& value)
{
    return entryOf(value) != nullptr;
}

QString errorValueText(const ole::OleVariant& value)
{
    const ErrorValue* entry = entryOf(value);
    return entry ? QString::fromLatin1(entry->text) : QString();
}

} // namespace scribane::excel
