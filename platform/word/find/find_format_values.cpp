/*
 * Converts between WordprocessingML attribute text and the numeric codes Word's formatting members
 * use. Each Code table ends in a row with a null name, and codeOf and nameOf scan up to that row.
 * Colours move as 0x00BBGGRR: colourValue, colourText and colourOfIndex each swap the red and blue
 * bytes of a 0xRRGGBB value, and colourIndexOf searches through colourOfIndex. Language tags and
 * highlight names come from private tables, and pointsOf is the measure parser that twipsOf builds
 * on.
 */
#include "platform/word/find/find_format_values.h"

#include <cstdlib>
#include <cstring>

namespace scribane::word::format_values {

// The closing row with a null name is what stops codeOf and nameOf, so every table must keep it
// last.
const Code UnderlineCodes[] = {
    {"none", 0},         {"single", 1},       {"words", 2},      {"double", 3},          {"dotted", 4},
    {"thick", 6},        {"dash", 7},         {"dotDash", 9},    {"dotDotDash", 10},     {"wave", 11},
    {"dottedHeavy", 20}, {"dashedHeavy", 23}, {"dashDotHeavy", 25}, {"dashDotDotHeavy", 26}, {"wavyHeavy", 27},
    {"dashLong", 39},    {"wavyDouble", 43},  {"dashLongHeavy", 55}, {nullptr, 0}};

// "start" and "end" are the Strict and newer spellings of left and right.
const Code AlignmentCodes[] = {{"left", 0},           {"start", 0},         {"center", 1},      {"right", 2},
                               {"end", 2},            {"both", 3},          {"distribute", 4},  {"mediumKashida", 5},
                               {"highKashida", 7},    {"lowKashida", 8},    {"thaiDistribute", 9}, {nullptr, 0}};

const Code HeightRuleCodes[] = {{"auto", 0}, {"atLeast", 1}, {"exact", 2}, {nullptr, 0}};

const Code AnchorCodes[] = {{"margin", 0}, {"page", 1}, {"text", 2}, {nullptr, 0}};

const Code HorizontalAlignCodes[] = {{"left", -999998},   {"center", -999995}, {"right", -999996},
                                     {"inside", -999994}, {"outside", -999993}, {nullptr, 0}};

const Code VerticalAlignCodes[] = {{"top", -999999},    {"center", -999995},  {"bottom", -999997},
                                   {"inside", -999994}, {"outside", -999993}, {nullptr, 0}};

namespace {

// Indexed by WdColorIndex; slot 0 is a placeholder that highlightNameOf never returns.
const char* const HighlightNames[] = {"",         "black",      "blue",        "cyan",    "green",      "magenta",
                                      "red",      "yellow",     "white",       "darkBlue", "darkCyan",  "darkGreen",
                                      "darkMagenta", "darkRed", "darkYellow", "darkGray", "lightGray"};

// WdColorIndex 1–16 as 0xRRGGBB.
const unsigned IndexColours[] = {0,        0x000000, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0xFFFF00, 0xFFFFFF,
                                 0x000080, 0x008080, 0x008000, 0x800080, 0x800000, 0x808000, 0x808080, 0xC0C0C0};

struct LanguageTag {
    int lcid;
    const char* tag;
};

// Both lookups scan this array in order; each LCID and each tag appears once, so either lookup has
// at most one hit.
const LanguageTag LanguageTags[] = {
    {1025, "ar-SA"}, {1026, "bg-BG"}, {1027, "ca-ES"}, {1028, "zh-TW"}, {1029, "cs-CZ"}, {1030, "da-DK"},
    {1031, "de-DE"}, {1032, "el-GR"}, {1033, "en-US"}, {1035, "fi-FI"}, {1036, "fr-FR"}, {1037, "he-IL"},
    {1038, "hu-HU"}, {1039, "is-IS"}, {1040, "it-IT"}, {1041, "ja-JP"}, {1042, "ko-KR"}, {1043, "nl-NL"},
    {1044, "nb-NO"}, {1045, "pl-PL"}, {1046, "pt-BR"}, {1048, "ro-RO"}, {1049, "ru-RU"}, {1050, "hr-HR"},
    {1051, "sk-SK"}, {1052, "sq-AL"}, {1053, "sv-SE"}, {1054, "th-TH"}, {1055, "tr-TR"}, {1056, "ur-PK"},
    {1057, "id-ID"}, {1058, "uk-UA"}, {1059, "be-BY"}, {1060, "sl-SI"}, {1061, "et-EE"}, {1062, "lv-LV"},
    {1063, "lt-LT"}, {1065, "fa-IR"}, {1066, "vi-VN"}, {1069, "eu-ES"}, {1071, "mk-MK"}, {1081, "hi-IN"},
    {1086, "ms-MY"}, {1087, "kk-KZ"}, {1106, "cy-GB"}, {1110, "gl-ES"}, {2052, "zh-CN"}, {2055, "de-CH"},
    {2057, "en-GB"}, {2058, "es-MX"}, {2060, "fr-BE"}, {2064, "it-CH"}, {2067, "nl-BE"}, {2068, "nn-NO"},
    {2070, "pt-PT"}, {2074, "sr-Latn-CS"}, {3076, "zh-HK"}, {3079, "de-AT"}, {3081, "en-AU"}, {3082, "es-ES"},
    {3084, "fr-CA"}, {3098, "sr-Cyrl-CS"}, {4100, "zh-SG"}, {4103, "de-LU"}, {4105, "en-CA"}, {4108, "fr-CH"},
    {5129, "en-NZ"}, {6153, "en-IE"}, {7177, "en-ZA"}, {11274, "es-AR"}, {16393, "en-IN"},
};

} // namespace

std::optional<int> codeOf(const char* name, const Code* table)
{
    // name must not be null. The comparison is case-sensitive, so "Single" finds nothing in
    // UnderlineCodes and gives nullopt.
    for (const Code* c = table; c->name; ++c)
        if (std::strcmp(c->name, name) == 0)
            return c->code;
    return std::nullopt;
}

const char* nameOf(int code, const Code* table)
{
    // Returns the first row with the code, so where two names share one (left and start, right and
    // end) the earlier name is written back.
    for (const Code* c = table; c->name; ++c)
        if (c->code == code)
            return c->name;
    return nullptr;
}

std::optional<std::int64_t> colourValue(const char* value)
{
    // An empty value and "auto" both give AutomaticColour, which lies above every 24-bit colour
    // and so cannot equal one.
    if (!*value || std::strcmp(value, "auto") == 0)
        return AutomaticColour;
    // Exactly six characters are required, and strtoul must then consume all of them, so "FF00ZZ"
    // is refused at the end check.
    if (std::strlen(value) != 6)
        return std::nullopt;
    char* end = nullptr;
    const unsigned long rgb = std::strtoul(value, &end, 16);
    if (*end)
        return std::nullopt;
    // Swaps RRGGBB to BBGGRR: "FF0000" gives 0x0000FF, and "0000FF" gives 0xFF0000.
    return static_cast<std::int64_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

QString colourText(std::int64_t value)
{
    if (value == AutomaticColour)
        return QStringLiteral("auto");
    // Only the low 24 bits survive the swap. 0x0000FF becomes rgb 0xFF0000 and is written
    // "FF0000", zero-padded to six upper-case digits.
    const auto v = static_cast<unsigned>(value);
    const unsigned rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

std::int64_t colourOfIndex(int index)
{
    // Index 0 and anything outside 1–16 give AutomaticColour, so IndexColours[0] is never read.
    if (index <= 0 || index > 16)
        return AutomaticColour;
    const unsigned rgb = IndexColours[index];
    // The same swap as colourValue: index 2 (0x0000FF) gives 0xFF0000.
    return static_cast<std::int64_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

int colourIndexOf(std::int64_t colour)
{
    // The search starts at 0, so AutomaticColour maps back to 0 and black (0) is found at 1.
    // Colours outside the sixteen give -1.
    for (int index = 0; index <= 16; ++index)
        if (colourOfIndex(index) == colour)
            return index;
    return -1;
}

const char* highlightNameOf(int colorIndex)
{
    return colorIndex >= 1 && colorIndex <= 16 ? HighlightNames[colorIndex] : nullptr;
}

const char* languageTagOf(int lcid)
{
    for (const LanguageTag& t : LanguageTags)
        if (t.lcid == lcid)
            return t.tag;
    return nullptr;
}

std::optional<int> lcidOf(const QString& tag)
{
    // Case-insensitive, so "EN-us" gives 1033.
    for (const LanguageTag& t : LanguageTags)
        if (tag.compare(QLatin1String(t.tag), Qt::CaseInsensitive) == 0)
            return t.lcid;
    return std::nullopt;
}

std::optional<double> pointsOf(const char* value, double unitsPerPoint)
{
    // A null or empty value gives nullopt.
    if (!value || !*value)
        return std::nullopt;
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    // If strtod reads no number, the result is nullopt.
    if (end == value)
        return std::nullopt;
    // A bare number is counted in the caller's units. twipsOf passes 20, so "240" becomes 12
    // points.
    if (!*end)
        return number / unitsPerPoint;
    // A unit must follow the number directly and end the text, matched case-sensitively, and it
    // ignores unitsPerPoint. "2.54cm" gives 72 points and "1in" gives 72, but "1 in" fails.
    static const struct {
        const char* unit;
        double points;
    } units[] = {{"pt", 1}, {"in", 72}, {"cm", 72 / 2.54}, {"mm", 72 / 25.4}, {"pc", 12}, {"pi", 12}};
    for (const auto& u : units)
        if (std::strcmp(end, u.unit) == 0)
            return number * u.points;
    return std::nullopt;
}

std::optional<double> twipsOf(const char* value)
{
    // The result is points times 20: "1in" gives 72 points and then 1440 twips, and a bare "240"
    // goes to 12 and comes back as 240.
    const std::optional<double> points = pointsOf(value, 20);
    return points ? std::optional<double>(*points * 20) : std::nullopt;
}

bool onOffValue(const char* value, bool absent)
{
    // Null or empty gives the caller's default.
    if (!value || !*value)
        return absent;
    // Only "0", "false" and "off" read as false, compared case-sensitively. Any other text,
    // including "1", "on", "true" and unknown words, reads as true.
    return std::strcmp(value, "0") != 0 && std::strcmp(value, "false") != 0 && std::strcmp(value, "off") != 0;
}

} // namespace scribane::word::format_values
