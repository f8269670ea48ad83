/*
 * Decides whether a character of a story has the formatting that Find or Replacement asks for, by
 * reading the OOXML that applies to it. The Members table gives each FormatMember its object path,
 * value kind and scope, and the rest of the file checks, compares and reads values by that kind
 * and scope. FormatMatcher indexes the styles part once when it is built, validate can then reject
 * the criteria, and characterMatches is called for each position. A value is resolved level by
 * level: direct properties, the character style chain, the paragraph style chain, then
 * docDefaults. Toggle properties are resolved by their own rule instead.
 */
#include "platform/word/find/find_format.h"

#include "platform/word/find/find_errors.h"
#include "platform/word/find/find_format_values.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace scribane::word {

using namespace format_values;

namespace {

using K = FormatValueKind;
using S = FormatScope;
using M = FormatMember;

// formatMemberInfo indexes this table by the enum value, so rows must stay in FormatMember order;
// moving a row makes every lookup after it return the wrong member.
const FormatMemberInfo Members[] = {
    {M::Bold, "Font", "Bold", K::Flag, S::Character},
    {M::Italic, "Font", "Italic", K::Flag, S::Character},
    {M::StrikeThrough, "Font", "StrikeThrough", K::Flag, S::Character},
    {M::DoubleStrikeThrough, "Font", "DoubleStrikeThrough", K::Flag, S::Character},
    {M::SmallCaps, "Font", "SmallCaps", K::Flag, S::Character},
    {M::AllCaps, "Font", "AllCaps", K::Flag, S::Character},
    {M::Hidden, "Font", "Hidden", K::Flag, S::Character},
    {M::Shadow, "Font", "Shadow", K::Flag, S::Character},
    {M::Outline, "Font", "Outline", K::Flag, S::Character},
    {M::Emboss, "Font", "Emboss", K::Flag, S::Character},
    {M::Engrave, "Font", "Engrave", K::Flag, S::Character},
    {M::Superscript, "Font", "Superscript", K::Flag, S::Character},
    {M::Subscript, "Font", "Subscript", K::Flag, S::Character},
    {M::Size, "Font", "Size", K::Measure, S::Character},
    {M::Underline, "Font", "Underline", K::Code, S::Character},
    {M::UnderlineColor, "Font", "UnderlineColor", K::Colour, S::Character},
    {M::ColorIndex, "Font", "ColorIndex", K::Code, S::Character},
    {M::TextColor, "Font", "TextColor.RGB", K::Colour, S::Character},
    {M::LanguageID, "", "LanguageID", K::Code, S::Character},
    {M::Highlight, "", "Highlight", K::Flag, S::Character},
    {M::LeftIndent, "ParagraphFormat", "LeftIndent", K::Measure, S::Paragraph},
    {M::RightIndent, "ParagraphFormat", "RightIndent", K::Measure, S::Paragraph},
    {M::FirstLineIndent, "ParagraphFormat", "FirstLineIndent", K::Measure, S::Paragraph},
    {M::SpaceBefore, "ParagraphFormat", "SpaceBefore", K::Measure, S::Paragraph},
    {M::SpaceBeforeAuto, "ParagraphFormat", "SpaceBeforeAuto", K::Flag, S::Paragraph},
    {M::SpaceAfter, "ParagraphFormat", "SpaceAfter", K::Measure, S::Paragraph},
    {M::SpaceAfterAuto, "ParagraphFormat", "SpaceAfterAuto", K::Flag, S::Paragraph},
    {M::LineSpacingRule, "ParagraphFormat", "LineSpacingRule", K::Code, S::Paragraph},
    {M::LineSpacing, "ParagraphFormat", "LineSpacing", K::Measure, S::Paragraph},
    {M::Alignment, "ParagraphFormat", "Alignment", K::Code, S::Paragraph},
    {M::WidowControl, "ParagraphFormat", "WidowControl", K::Flag, S::Paragraph},
    {M::KeepWithNext, "ParagraphFormat", "KeepWithNext", K::Flag, S::Paragraph},
    {M::KeepTogether, "ParagraphFormat", "KeepTogether", K::Flag, S::Paragraph},
    {M::PageBreakBefore, "ParagraphFormat", "PageBreakBefore", K::Flag, S::Paragraph},
    {M::WordWrap, "ParagraphFormat", "WordWrap", K::Flag, S::Paragraph},
    {M::AutoAdjustRightIndent, "ParagraphFormat", "AutoAdjustRightIndent", K::Flag, S::Paragraph},
    {M::NoSpaceBetweenParagraphsOfSameStyle, "ParagraphFormat", "NoSpaceBetweenParagraphsOfSameStyle", K::Flag, S::Paragraph},
    {M::NoLineNumber, "ParagraphFormat", "NoLineNumber", K::Flag, S::Paragraph},
    {M::OutlineLevel, "ParagraphFormat", "OutlineLevel", K::Code, S::Paragraph},
    {M::CharacterUnitFirstLineIndent, "ParagraphFormat", "CharacterUnitFirstLineIndent", K::Measure, S::Paragraph},
    {M::CharacterUnitLeftIndent, "ParagraphFormat", "CharacterUnitLeftIndent", K::Measure, S::Paragraph},
    {M::CharacterUnitRightIndent, "ParagraphFormat", "CharacterUnitRightIndent", K::Measure, S::Paragraph},
    {M::LineUnitBefore, "ParagraphFormat", "LineUnitBefore", K::Measure, S::Paragraph},
    {M::LineUnitAfter, "ParagraphFormat", "LineUnitAfter", K::Measure, S::Paragraph},
    {M::TextWrap, "Frame", "TextWrap", K::Flag, S::Frame},
    {M::WidthRule, "Frame", "WidthRule", K::Code, S::Frame},
    {M::Width, "Frame", "Width", K::Measure, S::Frame},
    {M::Height, "Frame", "Height", K::Measure, S::Frame},
    {M::HeightRule, "Frame", "HeightRule", K::Code, S::Frame},
    {M::HorizontalPosition, "Frame", "HorizontalPosition", K::Measure, S::Frame},
    {M::VerticalPosition, "Frame", "VerticalPosition", K::Measure, S::Frame},
    {M::RelativeHorizontalPosition, "Frame", "RelativeHorizontalPosition", K::Code, S::Frame},
    {M::RelativeVerticalPosition, "Frame", "RelativeVerticalPosition", K::Code, S::Frame},
    {M::HorizontalDistanceFromText, "Frame", "HorizontalDistanceFromText", K::Measure, S::Frame},
    {M::VerticalDistanceFromText, "Frame", "VerticalDistanceFromText", K::Measure, S::Frame},
    {M::LockAnchor, "Frame", "LockAnchor", K::Flag, S::Frame},
};
// Catches a member added to the enum without a row, or a row added without a member, but not rows
// that are out of order.
static_assert(std::size(Members) == static_cast<std::size_t>(M::Count));

// The ECMA-376 toggle properties among the Font flags, and the element of
// every Font flag.
struct RunFlag {
    M member;
    const char* local;
    // True sends the flag through toggle(); false resolves it like any other run element, taking
    // the first level that has the element.
    bool toggle;
};
// dstrike is the only Font flag here that is not a toggle, so its style levels do not flip each
// other.
const RunFlag RunFlags[] = {
    {M::Bold, "b", true},          {M::Italic, "i", true},         {M::StrikeThrough, "strike", true},
    {M::DoubleStrikeThrough, "dstrike", false}, {M::SmallCaps, "smallCaps", true}, {M::AllCaps, "caps", true},
    {M::Hidden, "vanish", true},   {M::Shadow, "shadow", true},    {M::Outline, "outline", true},
    {M::Emboss, "emboss", true},   {M::Engrave, "imprint", true},
};

// On/off paragraph properties and their value when no level sets them.
struct ParagraphFlag {
    M member;
    const char* local;
    // Returned when no level has the element, so WordWrap and AutoAdjustRightIndent read true on a
    // paragraph that never mentions them.
    bool absent;
};
const ParagraphFlag ParagraphFlags[] = {
    {M::WidowControl, "widowControl", false},    {M::KeepWithNext, "keepNext", false},
    {M::KeepTogether, "keepLines", false},       {M::PageBreakBefore, "pageBreakBefore", false},
    {M::WordWrap, "wordWrap", true},             {M::AutoAdjustRightIndent, "adjustRightInd", true},
    {M::NoSpaceBetweenParagraphsOfSameStyle, "contextualSpacing", false},
    {M::NoLineNumber, "suppressLineNumbers", false},
};

// The value of attribute `local` of any namespace prefix.
const char* attrValue(const pugi::xml_node& node, const char* local)
{
    // Compares only the part after any prefix, so "w:val" and "val" both answer "val"; the first
    // match wins, and a missing attribute gives null.
    for (pugi::xml_attribute a : node.attributes())
        if (std::strcmp(localName(a.name()), local) == 0)
            return a.value();
    return nullptr;
}

// Returns the first element child with that local name, or a null node, so chains of childNamed
// calls can run through missing levels without checks.
pugi::xml_node childNamed(const pugi::xml_node& node, const char* local)
{
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && XmlNames::hasLocalName(c, local))
            return c;
    return {};
}

// An on/off element: present and its val not "0", "false" or "off".
bool isOn(const pugi::xml_node& element) { return element && onOffValue(attrValue(element, "val"), true); }

// A null attribute list means the element's presence is enough. Otherwise the element counts only
// if it has one of the listed attributes, so an ind with only "left" does not hide a "firstLine"
// set by a style.
bool hasAny(const pugi::xml_node& element, const char* const* attributes)
{
    if (!element)
        return false;
    if (!attributes)
        return true;
    for (const char* const* a = attributes; *a; ++a)
        if (attrValue(element, *a))
            return true;
    return false;
}

// The first of `attributes` the element has, as a number of twips (or the
// attribute's unit).
std::optional<double> firstTwips(const pugi::xml_node& element, std::initializer_list<const char*> attributes)
{
    // The list order is the precedence: {"start", "left"} prefers start when an element has both.
    for (const char* a : attributes)
        if (const char* v = attrValue(element, a))
            return twipsOf(v);
    return std::nullopt;
}

// The *Chars and *Lines attributes count hundredths of a unit, so "150" gives 1.5; text atof can't
// read gives 0.
std::optional<double> hundredths(const pugi::xml_node& element, std::initializer_list<const char*> attributes)
{
    for (const char* a : attributes)
        if (const char* v = attrValue(element, a))
            return std::atof(v) / 100;
    return std::nullopt;
}

bool inRange(double value, double low, double high) { return value >= low && value <= high; }

// Whether a set value can be written and compared.
bool valueSupported(M member, double value)
{
    // Code members are compared after rounding, so 2.6 is checked as code 3.
    const int code = static_cast<int>(std::lround(value));
    switch (member) {
    case M::Size: return inRange(value, 1, 1638);
    case M::Underline: return nameOf(code, UnderlineCodes) != nullptr;
    case M::UnderlineColor:
    // AutomaticColour is accepted both as its 64-bit value and as that value sign-extended from 32
    // bits, so either spelling a caller passes is taken.
    case M::TextColor: return inRange(value, 0, 0xFFFFFF) || static_cast<std::int64_t>(value) == AutomaticColour
                              || static_cast<std::int64_t>(value) == static_cast<std::int32_t>(AutomaticColour);
    case M::ColorIndex: return inRange(value, 0, 16);
    case M::LanguageID: return languageTagOf(code) != nullptr;
    case M::LeftIndent:
    case M::RightIndent:
    case M::FirstLineIndent: return inRange(value, -1584, 1584);
    case M::SpaceBefore:
    case M::SpaceAfter:
    case M::Width:
    case M::Height:
    case M::HorizontalDistanceFromText:
    case M::VerticalDistanceFromText: return inRange(value, 0, 1584);
    case M::LineSpacing: return inRange(value, 0.06, 1584);
    case M::LineSpacingRule: return inRange(value, 0, 5);
    case M::Alignment: return nameOf(code, AlignmentCodes) != nullptr;
    case M::OutlineLevel: return inRange(value, 1, 10);
    case M::CharacterUnitFirstLineIndent:
    case M::CharacterUnitLeftIndent:
    case M::CharacterUnitRightIndent: return inRange(value, -1000, 1000);
    case M::LineUnitBefore:
    case M::LineUnitAfter: return inRange(value, 0, 1000);
    case M::WidthRule: return code == 0 || code == 2; // OOXML has no "at least" width
    case M::HeightRule: return nameOf(code, HeightRuleCodes) != nullptr;
    // Either a named alignment code or a plain measure within the range is accepted.
    case M::HorizontalPosition: return nameOf(code, HorizontalAlignCodes) || inRange(value, -1584, 1584);
    case M::VerticalPosition: return nameOf(code, VerticalAlignCodes) || inRange(value, -1584, 1584);
    case M::RelativeHorizontalPosition:
    case M::RelativeVerticalPosition: return nameOf(code, AnchorCodes) != nullptr;
    // Flags take any number; sameValue compares them only as zero or non-zero.
    default: return true; // flags
    }
}

// Equal as Word stores them: measures to a twentieth of a point (sizes to a
// half point), the rest exactly.
bool sameValue(M member, double a, double b)
{
    // Example for Size: 10.2 and 10 give lround(20.4)=20 and 20, so they are equal; 10.3 gives 21
    // and does not match. For a measure, 12.03 gives 241 against 240 and does not match.
    const FormatMemberInfo& info = formatMemberInfo(member);
    if (info.kind == K::Flag)
        return (a != 0) == (b != 0);
    if (member == M::Size)
        return std::lround(a * 2) == std::lround(b * 2);
    if (info.kind == K::Measure)
        return std::lround(a * 20) == std::lround(b * 20);
    // Only the low 32 bits count, so a colour stored as a negative 32-bit number equals its
    // unsigned 64-bit form.
    if (info.kind == K::Colour)
        return (static_cast<std::int64_t>(a) & 0xFFFFFFFFLL) == (static_cast<std::int64_t>(b) & 0xFFFFFFFFLL);
    return std::lround(a) == std::lround(b);
}

} // namespace

// Relies on the Members rows following the enum order.
const FormatMemberInfo& formatMemberInfo(FormatMember member) { return Members[static_cast<int>(member)]; }

QString formatMemberPath(FormatMember member)
{
    const FormatMemberInfo& info = formatMemberInfo(member);
    QString path = QString::fromLatin1(info.name);
    // An empty object gives the bare name, e.g. "Highlight"; otherwise the path reads like
    // "Font.Bold".
    return *info.object ? QString::fromLatin1(info.object) + u'.' + path : path;
}

// An index with no name gives an empty string rather than null.
QString highlightName(int colorIndex)
{
    const char* name = highlightNameOf(colorIndex);
    return name ? QString::fromLatin1(name) : QString();
}

// A font name or any style counts here, even a paragraph style, so these criteria make the matcher
// read each run.
bool FormatCriteria::hasCharacterCriteria() const
{
    if (fontName || style)
        return true;
    for (const FormatMemberInfo& info : Members)
        if (info.scope == S::Character && (*this)[info.member])
            return true;
    return false;
}

// Frame members count as paragraph criteria too.
bool FormatCriteria::hasParagraphCriteria() const
{
    for (const FormatMemberInfo& info : Members)
        if (info.scope != S::Character && (*this)[info.member])
            return true;
    return false;
}

bool FormatCriteria::isEmpty() const { return !hasCharacterCriteria() && !hasParagraphCriteria(); }

// Builds the id index and finds the default styles once, so each character test needs only map
// lookups. With no styles part, the loop over the null node's children runs zero times.
FormatMatcher::FormatMatcher(const FormatCriteria& criteria, const FormatSources& sources)
    : FCriteria(criteria), FSources(sources)
{
    if (FSources.styles)
        FStyleNames = XmlNames::fromDocument(FSources.styles);
    for (pugi::xml_node s : FSources.styles.children()) {
        if (!FStyleNames.is(s, "style"))
            continue;
        // emplace keeps the first entry, so the first style listed with a given id wins.
        if (const char* id = attrValue(s, "styleId"))
            FStylesById.emplace(id, s);
        const char* type = attrValue(s, "type");
        // The first default style of each type is kept, and later ones are ignored.
        if (type && onOffValue(attrValue(s, "default"), false)) {
            if (std::strcmp(type, "paragraph") == 0 && !FDefaultParagraphStyle)
                FDefaultParagraphStyle = s;
            if (std::strcmp(type, "character") == 0 && !FDefaultCharacterStyle)
                FDefaultCharacterStyle = s;
        }
    }
    // Frame members go into the paragraph list; the match functions read only these two lists,
    // never the whole table.
    for (const FormatMemberInfo& info : Members)
        if (FCriteria[info.member])
            (info.scope == S::Character ? FCharacterMembers : FParagraphMembers).push_back(info.member);
    FHasCharacterCriteria = FCriteria.hasCharacterCriteria();
    FHasParagraphCriteria = FCriteria.hasParagraphCriteria();
    // An empty style string means no style criterion. A name that matches nothing leaves FStyle
    // null, and validate reports that.
    if (FCriteria.style && !FCriteria.style->isEmpty()) {
        FStyle = findStyle(*FCriteria.style);
        // A style with no type attribute is treated as a paragraph style.
        FCharacterStyle = std::strcmp(attrValue(FStyle, "type") ? attrValue(FStyle, "type") : "", "character") == 0;
    }
}

pugi::xml_node FormatMatcher::styleById(const char* id) const
{
    // A null or empty id gives a null node, so a missing pStyle or rStyle falls to the default
    // style in the callers.
    if (!id || !*id)
        return {};
    auto found = FStylesById.find(id);
    return found == FStylesById.end() ? pugi::xml_node() : found->second;
}

// A style id must match byte for byte, while a display name matches ignoring case. The first style
// in document order that matches either way is returned, whatever its type.
pugi::xml_node FormatMatcher::findStyle(const QString& nameOrId) const
{
    const QByteArray key = nameOrId.toUtf8();
    for (pugi::xml_node s : FSources.styles.children()) {
        if (!FStyleNames.is(s, "style"))
            continue;
        const char* id = attrValue(s, "styleId");
        if (id && key == id)
            return s;
        const char* name = attrValue(childNamed(s, "name"), "val");
        if (name && nameOrId.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
            return s;
    }
    return {};
}

pugi::xml_node FormatMatcher::basedOn(pugi::xml_node style) const
{
    return styleById(attrValue(childNamed(style, "basedOn"), "val"));
}

pugi::xml_node FormatMatcher::paragraphStyleOf(pugi::xml_node paragraph) const
{
    const char* id = attrValue(childNamed(childNamed(paragraph, "pPr"), "pStyle"), "val");
    if (pugi::xml_node style = styleById(id))
        return style;
    return FDefaultParagraphStyle;
}

pugi::xml_node FormatMatcher::fromStyleChain(pugi::xml_node style, const char* container, const char* local,
                                             const char* const* attributes) const
{
    // The depth cap of 32 ends the walk when basedOn links loop, for example a style based on
    // itself.
    for (int depth = 0; style && depth < 32; ++depth) {
        pugi::xml_node p = childNamed(childNamed(style, container), local);
        if (hasAny(p, attributes))
            return p;
        style = basedOn(style);
    }
    return {};
}

// Precedence is direct rPr, then the run's character style chain, then the paragraph style chain,
// then docDefaults. The first level whose element has one of `attributes` supplies the whole
// element.
pugi::xml_node FormatMatcher::effectiveRunElement(pugi::xml_node rPr, pugi::xml_node paragraph, const char* local,
                                                  const char* const* attributes) const
{
    pugi::xml_node direct = childNamed(rPr, local);
    if (hasAny(direct, attributes))
        return direct;
    if (pugi::xml_node p = fromStyleChain(styleById(attrValue(childNamed(rPr, "rStyle"), "val")), "rPr", local, attributes))
        return p;
    if (pugi::xml_node p = fromStyleChain(paragraphStyleOf(paragraph), "rPr", local, attributes))
        return p;
    return fromDefaults("rPr", local, attributes);
}

// Same as the run version without the character-style level: direct pPr, then the paragraph style
// chain, then pPrDefault.
pugi::xml_node FormatMatcher::effectiveParagraphElement(pugi::xml_node paragraph, const char* local,
                                                        const char* const* attributes) const
{
    pugi::xml_node direct = childNamed(childNamed(paragraph, "pPr"), local);
    if (hasAny(direct, attributes))
        return direct;
    if (pugi::xml_node p = fromStyleChain(paragraphStyleOf(paragraph), "pPr", local, attributes))
        return p;
    return fromDefaults("pPr", local, attributes);
}

pugi::xml_node FormatMatcher::fromDefaults(const char* container, const char* local, const char* const* attributes) const
{
    // Only "rPr" picks rPrDefault; any other container reads pPrDefault.
    const char* kind = std::strcmp(container, "rPr") == 0 ? "rPrDefault" : "pPrDefault";
    pugi::xml_node defaults = childNamed(childNamed(childNamed(FSources.styles, "docDefaults"), kind), container);
    pugi::xml_node p = childNamed(defaults, local);
    return hasAny(p, attributes) ? p : pugi::xml_node();
}

// ECMA-376 toggle properties: direct formatting sets the value; otherwise
// the document defaults give the starting value, and the paragraph style and
// then the character style each toggle it when they turn the property on
// (each level's value from its basedOn chain; off leaves it unchanged).
bool FormatMatcher::toggle(pugi::xml_node rPr, pugi::xml_node paragraph, const char* local) const
{
    // A direct element decides alone, even when it turns the property off.
    if (pugi::xml_node direct = childNamed(rPr, local))
        return isOn(direct);
    // Example: defaults off and the paragraph style chain on gives true; if the character style
    // chain also turns it on, the value flips back to false.
    bool value = isOn(fromDefaults("rPr", local, nullptr));
    if (isOn(fromStyleChain(paragraphStyleOf(paragraph), "rPr", local, nullptr)))
        value = !value;
    if (isOn(fromStyleChain(styleById(attrValue(childNamed(rPr, "rStyle"), "val")), "rPr", local, nullptr)))
        value = !value;
    return value;
}

QString FormatMatcher::themeFont(const char* themeName) const
{
    // majorHAnsi, majorAscii... name the theme's major or minor Latin font.
    const bool major = std::strncmp(themeName, "major", 5) == 0;
    // Descends from the theme root through each level that has a themeElements or fontScheme
    // child, and if a level has both, the later child is taken. At the first level with neither,
    // it reads majorFont or minorFont there, so any name not starting with "major" reads the minor
    // font.
    for (pugi::xml_node n = FSources.theme; n;) {
        pugi::xml_node found;
        for (pugi::xml_node c : n.children())
            if (XmlNames::hasLocalName(c, "themeElements") || XmlNames::hasLocalName(c, "fontScheme"))
                found = c;
        if (!found) {
            pugi::xml_node font = childNamed(n, major ? "majorFont" : "minorFont");
            const char* face = attrValue(childNamed(font, "latin"), "typeface");
            return face ? QString::fromUtf8(face) : QString();
        }
        n = found;
    }
    return QString();
}

QString FormatMatcher::effectiveFontName(pugi::xml_node rPr, pugi::xml_node paragraph) const
{
    // Only the ascii font and its theme form are consulted. When no level sets either one, the
    // name is "Times New Roman".
    static const char* const attributes[] = {"ascii", "asciiTheme", nullptr};
    pugi::xml_node fonts = effectiveRunElement(rPr, paragraph, "rFonts", attributes);
    // A theme reference wins over a literal ascii name on the same element; a theme with no latin
    // typeface gives an empty name.
    if (const char* theme = attrValue(fonts, "asciiTheme"))
        return themeFont(theme);
    if (const char* name = attrValue(fonts, "ascii"))
        return QString::fromUtf8(name);
    return QStringLiteral("Times New Roman");
}

std::optional<double> FormatMatcher::paragraphValue(FormatMember member, pugi::xml_node paragraph) const
{
    // Copies the attribute names into a null-terminated array, which is the form hasAny expects.
    auto element = [&](const char* local, std::initializer_list<const char*> attributes) {
        const char* list[4] = {};
        int k = 0;
        for (const char* a : attributes)
            list[k++] = a;
        return effectiveParagraphElement(paragraph, local, list);
    };
    // Converts twips to points, with a missing value as 0: 720 twips gives 36.
    auto points = [](std::optional<double> twips) { return twips.value_or(0) / 20; };
    // On/off paragraph properties are settled first, and the switch below handles the measured and
    // coded ones.
    for (const ParagraphFlag& flag : ParagraphFlags)
        if (flag.member == member) {
            pugi::xml_node p = effectiveParagraphElement(paragraph, flag.local);
            return p ? isOn(p) : flag.absent;
        }
    switch (member) {
    case M::LeftIndent: return points(firstTwips(element("ind", {"start", "left"}), {"start", "left"}));
    case M::RightIndent: return points(firstTwips(element("ind", {"end", "right"}), {"end", "right"}));
    case M::FirstLineIndent: {
        // A hanging indent wins over firstLine and comes back negative: hanging="360" gives -18.
        pugi::xml_node ind = element("ind", {"firstLine", "hanging"});
        if (const char* hanging = attrValue(ind, "hanging"))
            return -twipsOf(hanging).value_or(0) / 20;
        return points(firstTwips(ind, {"firstLine"}));
    }
    case M::SpaceBefore: return points(firstTwips(element("spacing", {"before"}), {"before"}));
    case M::SpaceAfter: return points(firstTwips(element("spacing", {"after"}), {"after"}));
    case M::SpaceBeforeAuto:
        return onOffValue(attrValue(element("spacing", {"beforeAutospacing"}), "beforeAutospacing"), false);
    case M::SpaceAfterAuto:
        return onOffValue(attrValue(element("spacing", {"afterAutospacing"}), "afterAutospacing"), false);
    // The line attribute is divided by 20 whatever the rule, and a missing line counts as 240,
    // which gives 12.
    case M::LineSpacing: return firstTwips(element("spacing", {"line"}), {"line"}).value_or(240) / 20;
    // exact gives 4 and atLeast gives 3. Any other rule is classed by the line value: 240 gives 0,
    // 360 gives 1, 480 gives 2, and anything else, e.g. 276, gives 5.
    case M::LineSpacingRule: {
        const char* rule = attrValue(element("spacing", {"lineRule"}), "lineRule");
        if (rule && std::strcmp(rule, "exact") == 0)
            return 4;
        if (rule && std::strcmp(rule, "atLeast") == 0)
            return 3;
        const long line = std::lround(firstTwips(element("spacing", {"line"}), {"line"}).value_or(240));
        return line == 240 ? 0 : line == 360 ? 1 : line == 480 ? 2 : 5;
    }
    case M::Alignment: {
        const char* jc = attrValue(element("jc", {"val"}), "val");
        // A jc with no known code gives -1, which never equals a criterion, because validate only
        // lets known codes through; a missing jc gives 0.
        return jc ? codeOf(jc, AlignmentCodes).value_or(-1) : 0;
    }
    case M::OutlineLevel: {
        const char* level = attrValue(element("outlineLvl", {"val"}), "val");
        // outlineLvl 0 to 8 becomes 1 to 9, so val 0 gives 1. A missing or out-of-range level
        // gives 10.
        const int value = level ? std::atoi(level) : 9;
        return value >= 0 && value < 9 ? value + 1 : 10;
    }
    case M::CharacterUnitFirstLineIndent: {
        pugi::xml_node ind = element("ind", {"firstLineChars", "hangingChars"});
        // hangingChars wins and is negated: "200" gives -2.
        if (const char* hanging = attrValue(ind, "hangingChars"))
            return -std::atof(hanging) / 100;
        return hundredths(ind, {"firstLineChars"}).value_or(0);
    }
    case M::CharacterUnitLeftIndent:
        return hundredths(element("ind", {"startChars", "leftChars"}), {"startChars", "leftChars"}).value_or(0);
    case M::CharacterUnitRightIndent:
        return hundredths(element("ind", {"endChars", "rightChars"}), {"endChars", "rightChars"}).value_or(0);
    case M::LineUnitBefore: return hundredths(element("spacing", {"beforeLines"}), {"beforeLines"}).value_or(0);
    case M::LineUnitAfter: return hundredths(element("spacing", {"afterLines"}), {"afterLines"}).value_or(0);
    default: return std::nullopt;
    }
}

std::optional<double> FormatMatcher::frameValue(FormatMember member, pugi::xml_node paragraph) const
{
    // Without framePr at any level there is no value, so every frame criterion fails on a
    // paragraph that is not in a frame.
    pugi::xml_node frame = effectiveParagraphElement(paragraph, "framePr");
    if (!frame)
        return std::nullopt;
    auto measure = [&](const char* local) { return twipsOf(attrValue(frame, local)).value_or(0) / 20; };
    // A missing attribute gives `absent`, and text that is not in the table gives -1.
    auto code = [&](const char* local, const Code* table, int absent) -> double {
        const char* v = attrValue(frame, local);
        return v ? codeOf(v, table).value_or(-1) : absent;
    };
    switch (member) {
    case M::TextWrap: {
        const char* wrap = attrValue(frame, "wrap");
        // Wrap counts as on unless the frame says none or notBeside.
        return !(wrap && (std::strcmp(wrap, "none") == 0 || std::strcmp(wrap, "notBeside") == 0));
    }
    // Only the presence of w is read: 2 when the frame sets a width, 0 when it doesn't.
    case M::WidthRule: return attrValue(frame, "w") ? 2 : 0;
    case M::Width: return measure("w");
    case M::Height: return measure("h");
    case M::HeightRule: return code("hRule", HeightRuleCodes, 0);
    case M::HorizontalPosition:
        // xAlign takes precedence, so a frame with both an alignment and an x offset reports the
        // alignment code.
        return attrValue(frame, "xAlign") ? code("xAlign", HorizontalAlignCodes, 0) : measure("x");
    case M::VerticalPosition: return attrValue(frame, "yAlign") ? code("yAlign", VerticalAlignCodes, 0) : measure("y");
    // A missing anchor reads as code 1.
    case M::RelativeHorizontalPosition: return code("hAnchor", AnchorCodes, 1);
    case M::RelativeVerticalPosition: return code("vAnchor", AnchorCodes, 1);
    case M::HorizontalDistanceFromText: return measure("hSpace");
    case M::VerticalDistanceFromText: return measure("vSpace");
    case M::LockAnchor: return onOffValue(attrValue(frame, "anchorLock"), false);
    default: return std::nullopt;
    }
}

std::optional<double> FormatMatcher::effectiveValue(FormatMember member, pugi::xml_node rPr, pugi::xml_node paragraph) const
{
    // Paragraph and frame members ignore rPr; only character members below read the run.
    const FormatMemberInfo& info = formatMemberInfo(member);
    if (info.scope == S::Paragraph)
        return paragraphValue(member, paragraph);
    if (info.scope == S::Frame)
        return frameValue(member, paragraph);
    for (const RunFlag& flag : RunFlags)
        if (flag.member == member) {
            if (flag.toggle)
                return toggle(rPr, paragraph, flag.local);
            pugi::xml_node p = effectiveRunElement(rPr, paragraph, flag.local);
            return isOn(p);
        }
    static const char* const val[] = {"val", nullptr};
    static const char* const colour[] = {"color", nullptr};
    // Gives "" when no level sets val, so the strcmp calls below never see null.
    auto value = [&](const char* local) {
        const char* v = attrValue(effectiveRunElement(rPr, paragraph, local, val), "val");
        return v ? v : "";
    };
    switch (member) {
    case M::Superscript: return std::strcmp(value("vertAlign"), "superscript") == 0;
    case M::Subscript: return std::strcmp(value("vertAlign"), "subscript") == 0;
    // A missing sz gives 10.0, and a value pointsOf can't read gives -1.
    case M::Size: return *value("sz") ? pointsOf(value("sz"), 2).value_or(-1) : 10.0;
    case M::Underline: return *value("u") ? codeOf(value("u"), UnderlineCodes).value_or(-1) : 0;
    case M::UnderlineColor: {
        const char* c = attrValue(effectiveRunElement(rPr, paragraph, "u", colour), "color");
        // The colour attribute is looked up on the u element separately from its val, so a style
        // can set the underline colour while the direct u sets only the type.
        return static_cast<double>(colourValue(c ? c : "").value_or(-1));
    }
    case M::TextColor: return static_cast<double>(colourValue(value("color")).value_or(-1));
    // The index is derived from the same color value TextColor reads; an unreadable colour passes
    // -1 to colourIndexOf.
    case M::ColorIndex: return colourIndexOf(colourValue(value("color")).value_or(-1));
    case M::LanguageID: return lcidOf(QString::fromUtf8(value("lang"))).value_or(-1);
    // True when any level sets a highlight other than "none".
    case M::Highlight: return *value("highlight") && std::strcmp(value("highlight"), "none") != 0;
    default: return std::nullopt;
    }
}

// Throws EFindError for the first problem found: an unknown style first, then the members in table
// order. `owner` names the object in the message.
void FormatMatcher::validate(const QString& owner) const
{
    const FormatCriteria& c = FCriteria;
    if (c.style && !c.style->isEmpty() && !FStyle)
        throw EFindError(QStringLiteral("the style \"%1\" given as %2.Style does not exist in the document.")
                             .arg(*c.style, owner));
    for (const FormatMemberInfo& info : Members) {
        const std::optional<double>& value = c[info.member];
        if (!value || valueSupported(info.member, *value))
            continue;
        if (info.member == M::LanguageID)
            throw EFindError(QStringLiteral("the language %1 given as %2.LanguageID has no language tag.")
                                 .arg(std::lround(*value))
                                 .arg(owner));
        // Integral values print without a fraction, so 2000.0 shows as "2000" and 12.5 shows as
        // "12.5".
        const QString shown = *value == std::floor(*value) ? QString::number(static_cast<qint64>(*value))
                                                           : QString::number(*value);
        throw EFindError(QStringLiteral("the value %1 of %2.%3 is out of range or not supported.")
                             .arg(shown, owner, formatMemberPath(info.member)));
    }
}

bool FormatMatcher::styleMatches(pugi::xml_node rPr, pugi::xml_node paragraph) const
{
    // A character-style criterion compares the run's rStyle, or the default character style when
    // it has none. Otherwise the paragraph's style, or the default paragraph style, must be the
    // one asked for.
    if (FCharacterStyle) {
        pugi::xml_node style = styleById(attrValue(childNamed(rPr, "rStyle"), "val"));
        return (style ? style : FDefaultCharacterStyle) == FStyle;
    }
    return paragraphStyleOf(paragraph) == FStyle;
}

bool FormatMatcher::runMatches(pugi::xml_node rPr, pugi::xml_node paragraph) const
{
    const FormatCriteria& c = FCriteria;
    // Cheapest checks first: style, then font name, then each character member, returning at the
    // first mismatch.
    if (FStyle && !styleMatches(rPr, paragraph))
        return false;
    if (c.fontName && effectiveFontName(rPr, paragraph).compare(*c.fontName, Qt::CaseInsensitive) != 0)
        return false;
    for (FormatMember member : FCharacterMembers) {
        const std::optional<double> actual = effectiveValue(member, rPr, paragraph);
        // A member the code can't read counts as a mismatch.
        if (!actual || !sameValue(member, *actual, *c[member]))
            return false;
    }
    return true;
}

bool FormatMatcher::paragraphMatches(pugi::xml_node paragraph) const
{
    for (FormatMember member : FParagraphMembers) {
        // Paragraph and frame members never read run properties, so a null rPr is passed.
        const std::optional<double> actual = effectiveValue(member, {}, paragraph);
        if (!actual || !sameValue(member, *actual, *FCriteria[member]))
            return false;
    }
    return true;
}

bool FormatMatcher::characterMatches(const StoryText& story, int pos) const
{
    pugi::xml_node paragraph = story.paragraphNodeAt(pos);
    // A position outside any paragraph never matches.
    if (!paragraph)
        return false;
    // Every character of a run reads the same properties: the last answer
    // serves until the run or the paragraph changes.
    const pugi::xml_node rPr = FHasCharacterCriteria ? story.runPropertiesAt(pos) : pugi::xml_node();
    // FLastValid keeps the first call from returning the default FLastResult when the cached nodes
    // happen to compare equal.
    if (FLastRun == rPr && FLastParagraph == paragraph && FLastValid)
        return FLastResult;
    FLastRun = rPr;
    FLastParagraph = paragraph;
    FLastValid = true;
    // Both parts must hold, and a part with no criteria is skipped.
    FLastResult = (!FHasCharacterCriteria || runMatches(rPr, paragraph))
                  && (!FHasParagraphCriteria || paragraphMatches(paragraph));
    return FLastResult;
}

} // namespace scribane::word
