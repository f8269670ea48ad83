/*
 * Maps colour values to the toolkit's identifier names by a linear search of a fixed table. It
 * also builds the short text the change summary shows: the identifier with its prefix removed, or
 * a hex form for a value that no identifier has.
 */
#include "officedialogs/color_names.h"

#include <array>

namespace scribane::officedialogs {

namespace {

struct ColorName {
    const char* ident;
    std::uint32_t value;
};

// Searched in this order; the first exact match wins.
constexpr std::array<ColorName, 52> ColorNames{{
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
}};

QString hexByte(std::uint32_t value)
{
    // Only the low byte is formatted, padded to two digits and upper-cased: 0x0A gives "0A".
    return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString ColorToIdent(std::int32_t color)
{
    // The signed argument is reinterpreted as unsigned, so system colours, which are negative as
    // int32, match their 0xFF000000-based entries. No match gives a null string.
    const auto value = static_cast<std::uint32_t>(color);
    for (const ColorName& entry : ColorNames)
        if (entry.value == value)
            return QString::fromLatin1(entry.ident);
    return QString();
}

QString ColorToSummaryText(std::int32_t color)
{
    QString ident = ColorToIdent(color);
    if (ident.isEmpty()) {
        const auto value = static_cast<std::uint32_t>(color);
        // Bytes are written low first: 0x00ABCDEF gives "#EFCDAB".
        return QStringLiteral("#") + hexByte(value) + hexByte(value >> 8) + hexByte(value >> 16);
    }
    // The prefix checks are case-sensitive, so "clAqua" skips the first check and loses only "cl",
    // becoming "Aqua"; "clBtnFace" becomes "BtnFace".
    if (ident.startsWith(QStringLiteral("cla")))
        ident.remove(0, 3);
    if (ident.startsWith(QStringLiteral("cl")))
        ident.remove(0, 2);
    return ident;
}

} // namespace scribane::officedialogs
