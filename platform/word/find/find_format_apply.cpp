// Replacement formatting as direct formatting: the set members of the
// Replacement's Font, ParagraphFormat, Frame, Style, LanguageID and Highlight
// written into the new runs' w:rPr and the paragraphs' w:pPr.

#include "platform/word/find/find_format.h"

#include "platform/word/find/find_format_values.h"
#include "platform/word/story/story_xml.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace scribane::word {

using namespace format_values;
using M = FormatMember;

namespace {

// Wraps one properties element, a w:rPr or w:pPr, and writes into it with the names in `w`.
// element() gets a child through ensurePropertyChild, and the setters then fill it.
class PropertyWriter {
public:
    PropertyWriter(const XmlNames& names, pugi::xml_node properties) : w(names), FProperties(properties) {}

    pugi::xml_node element(const char* local) { return ensurePropertyChild(w, FProperties, local); }
    void remove(const char* local)
    {
        if (pugi::xml_node e = w.child(FProperties, local))
            FProperties.remove_child(e);
    }
    void setAttribute(pugi::xml_node e, const char* local, const QString& value)
    {
        // The local name is qualified with the part's prefix. An existing attribute of that name
        // is overwritten rather than appended a second time.
        const std::string name = w.q(local);
        pugi::xml_attribute a = e.attribute(name.c_str());
        (a ? a : e.append_attribute(name.c_str())) = value.toUtf8().constData();
    }
    // Removing an attribute the element lacks does nothing in pugixml, so callers remove
    // alternative spellings without checking first.
    void removeAttribute(pugi::xml_node e, const char* local) { e.remove_attribute(w.q(local).c_str()); }
    void setValue(const char* local, const QString& value) { setAttribute(element(local), "val", value); }
    // An on/off element: on without w:val, off with w:val="0".
    void setOnOff(const char* local, bool on)
    {
        // Off is written as an explicit w:val="0" rather than by removing the element. An explicit
        // off still overrides an on inherited from a style.
        pugi::xml_node e = element(local);
        if (on)
            removeAttribute(e, "val");
        else
            setAttribute(e, "val", QStringLiteral("0"));
    }
    // The attribute of `e` among a Transitional and a Strict spelling that
    // the element already uses, else the part's own spelling.
    const char* spelling(pugi::xml_node e, const char* transitional, const char* strict) const
    {
        // The Strict spelling is checked first, so an element carrying both spellings is edited
        // under the Strict one.
        if (e.attribute(w.q(strict).c_str()))
            return strict;
        if (e.attribute(w.q(transitional).c_str()))
            return transitional;
        return w.isStrict() ? strict : transitional;
    }

    const XmlNames& w;

private:
    pugi::xml_node FProperties;
};

QString number(double value) { return QString::number(std::lround(value)); }
QString twips(double points) { return number(points * 20); }

// Each block acts only on a set criterion. Properties the Replacement leaves unset keep whatever
// the run already has.
void applyCharacter(const FormatCriteria& c, const QByteArray& characterStyle, int highlightIndex, PropertyWriter& out)
{
    if (!characterStyle.isEmpty())
        out.setValue("rStyle", QString::fromUtf8(characterStyle));
    if (c.fontName) {
        pugi::xml_node fonts = out.element("rFonts");
        // Only the ascii and hAnsi slots get the font name, and their theme attributes are removed
        // with them. The other font slots of w:rFonts stay as they were.
        for (const char* a : {"ascii", "hAnsi"})
            out.setAttribute(fonts, a, *c.fontName);
        out.removeAttribute(fonts, "asciiTheme");
        out.removeAttribute(fonts, "hAnsiTheme");
    }
    static const struct {
        M member;
        const char* local;
    } flags[] = {{M::Bold, "b"},          {M::Italic, "i"},          {M::StrikeThrough, "strike"},
                 {M::DoubleStrikeThrough, "dstrike"}, {M::SmallCaps, "smallCaps"}, {M::AllCaps, "caps"},
                 {M::Hidden, "vanish"},   {M::Shadow, "shadow"},     {M::Outline, "outline"},
                 {M::Emboss, "emboss"},   {M::Engrave, "imprint"}};
    // A flag of 0 writes an explicit off and a nonzero flag writes on. An unset flag leaves the
    // element alone.
    for (const auto& f : flags)
        if (c[f.member])
            out.setOnOff(f.local, *c[f.member] != 0);
    // When both are set nonzero, superscript wins. Superscript 1 with Subscript 1 writes vertAlign
    // "superscript".
    const bool superscript = c[M::Superscript].value_or(0) != 0;
    const bool subscript = c[M::Subscript].value_or(0) != 0;
    if (superscript || subscript) {
        out.setValue("vertAlign", superscript ? QStringLiteral("superscript") : QStringLiteral("subscript"));
    } else if (c[M::Superscript] || c[M::Subscript]) {
        // Turning one off leaves the other alone.
        const QByteArray current = out.element("vertAlign").attribute(out.w.q("val").c_str()).value();
        // Reached when one or both are set to 0. vertAlign is removed only if it holds the value
        // being turned off, or if it is empty. So Subscript 0 on superscript text keeps the
        // superscript.
        if ((c[M::Superscript] && current == "superscript") || (c[M::Subscript] && current == "subscript")
            || current.isEmpty())
            out.remove("vertAlign");
    }
    // Word stores sizes in half points, so 10.5 pt becomes sz "21". The same value goes to szCs
    // for complex-script text.
    if (c[M::Size]) {
        const QString halfPoints = number(*c[M::Size] * 2);
        out.setValue("sz", halfPoints);
        out.setValue("szCs", halfPoints);
    }
    // The numeric underline code becomes an element value through the UnderlineCodes table.
    if (c[M::Underline])
        out.setValue("u", QString::fromLatin1(nameOf(std::lround(*c[M::Underline]), UnderlineCodes)));
    // A colour given replaces a theme colour too, which readers would show instead.
    auto dropThemeColour = [&out](pugi::xml_node e, const char* colour, const char* shade, const char* tint) {
        for (const char* local : {colour, shade, tint})
            out.removeAttribute(e, local);
    };
    // The mask keeps the low 32 bits of the 0x00BBGGRR value or the automatic 0xFF000000 before it
    // is turned into text.
    if (c[M::UnderlineColor]) {
        const pugi::xml_node u = out.element("u");
        out.setAttribute(u, "color", colourText(static_cast<std::int64_t>(*c[M::UnderlineColor]) & 0xFFFFFFFFLL));
        dropThemeColour(u, "themeColor", "themeShade", "themeTint");
    }
    // When both are set, TextColor takes precedence over ColorIndex. ColorIndex is converted
    // through colourOfIndex.
    if (c[M::ColorIndex] || c[M::TextColor]) {
        out.setValue("color", colourText(c[M::TextColor] ? static_cast<std::int64_t>(*c[M::TextColor]) & 0xFFFFFFFFLL
                                                         : colourOfIndex(std::lround(*c[M::ColorIndex]))));
        dropThemeColour(out.element("color"), "themeColor", "themeShade", "themeTint");
    }
    // The numeric LanguageID becomes a language tag through languageTagOf, and the tag is written
    // into w:lang.
    if (c[M::LanguageID])
        out.setValue("lang", QString::fromLatin1(languageTagOf(std::lround(*c[M::LanguageID]))));
    // A nonzero Highlight writes the colour of `highlightIndex`, not the criterion's own number. A
    // value of 0, or an index with no highlight name, removes w:highlight instead.
    if (c[M::Highlight]) {
        const char* name = *c[M::Highlight] != 0 ? highlightNameOf(highlightIndex) : nullptr;
        if (name)
            out.setValue("highlight", QString::fromLatin1(name));
        else
            out.remove("highlight");
    }
}

// Returns early so that no empty w:ind is created when no indent criterion is set.
void applyIndents(const FormatCriteria& c, PropertyWriter& out)
{
    const bool any = c[M::LeftIndent] || c[M::RightIndent] || c[M::FirstLineIndent] || c[M::CharacterUnitLeftIndent]
                     || c[M::CharacterUnitRightIndent] || c[M::CharacterUnitFirstLineIndent];
    if (!any)
        return;
    pugi::xml_node ind = out.element("ind");
    // Character units win over measures, so a measure put drops them.
    if (c[M::LeftIndent]) {
        // LeftIndent 36 pt writes left (or start) "720". The character-unit attribute is dropped
        // so that the measure takes effect.
        out.setAttribute(ind, out.spelling(ind, "left", "start"), twips(*c[M::LeftIndent]));
        out.removeAttribute(ind, out.spelling(ind, "leftChars", "startChars"));
    }
    if (c[M::RightIndent]) {
        out.setAttribute(ind, out.spelling(ind, "right", "end"), twips(*c[M::RightIndent]));
        out.removeAttribute(ind, out.spelling(ind, "rightChars", "endChars"));
    }
    // A negative first-line indent is a hanging indent. For example, -18 pt removes firstLine and
    // writes hanging "360". Both character-unit variants are dropped.
    if (const std::optional<double>& first = c[M::FirstLineIndent]) {
        out.removeAttribute(ind, *first < 0 ? "firstLine" : "hanging");
        out.setAttribute(ind, *first < 0 ? "hanging" : "firstLine", twips(std::abs(*first)));
        out.removeAttribute(ind, "firstLineChars");
        out.removeAttribute(ind, "hangingChars");
    }
    // Character units are stored in hundredths, so 2 characters becomes "200". These attributes
    // are written after the measures, so if both are set, both end up present.
    if (c[M::CharacterUnitLeftIndent])
        out.setAttribute(ind, out.spelling(ind, "leftChars", "startChars"), number(*c[M::CharacterUnitLeftIndent] * 100));
    if (c[M::CharacterUnitRightIndent])
        out.setAttribute(ind, out.spelling(ind, "rightChars", "endChars"), number(*c[M::CharacterUnitRightIndent] * 100));
    if (const std::optional<double>& first = c[M::CharacterUnitFirstLineIndent]) {
        out.removeAttribute(ind, *first < 0 ? "firstLineChars" : "hangingChars");
        out.setAttribute(ind, *first < 0 ? "hangingChars" : "firstLineChars", number(std::abs(*first) * 100));
    }
}

// Like applyIndents, this writes w:spacing only when some spacing criterion is set.
void applySpacing(const FormatCriteria& c, PropertyWriter& out)
{
    const bool any = c[M::SpaceBefore] || c[M::SpaceAfter] || c[M::SpaceBeforeAuto] || c[M::SpaceAfterAuto]
                     || c[M::LineSpacingRule] || c[M::LineSpacing] || c[M::LineUnitBefore] || c[M::LineUnitAfter];
    if (!any)
        return;
    pugi::xml_node spacing = out.element("spacing");
    // The measure is written in twips and the line-unit attribute is removed. A LineUnitBefore
    // criterion handled below writes that attribute back.
    if (c[M::SpaceBefore]) {
        out.setAttribute(spacing, "before", twips(*c[M::SpaceBefore]));
        out.removeAttribute(spacing, "beforeLines");
    }
    if (c[M::SpaceAfter]) {
        out.setAttribute(spacing, "after", twips(*c[M::SpaceAfter]));
        out.removeAttribute(spacing, "afterLines");
    }
    if (c[M::SpaceBeforeAuto])
        out.setAttribute(spacing, "beforeAutospacing", *c[M::SpaceBeforeAuto] != 0 ? "1" : "0");
    if (c[M::SpaceAfterAuto])
        out.setAttribute(spacing, "afterAutospacing", *c[M::SpaceAfterAuto] != 0 ? "1" : "0");
    if (c[M::LineUnitBefore])
        out.setAttribute(spacing, "beforeLines", number(*c[M::LineUnitBefore] * 100));
    if (c[M::LineUnitAfter])
        out.setAttribute(spacing, "afterLines", number(*c[M::LineUnitAfter] * 100));
    // Codes 0 to 2 each map to lineRule "auto" with a fixed line value of 240 + 120 × code. For
    // example, code 1 writes line "360".
    if (c[M::LineSpacingRule]) {
        static const char* const rules[] = {"auto", "auto", "auto", "atLeast", "exact", "auto"};
        const int rule = static_cast<int>(std::lround(*c[M::LineSpacingRule]));
        out.setAttribute(spacing, "lineRule", QLatin1String(rules[rule]));
        if (rule <= 2)
            out.setAttribute(spacing, "line", QString::number(240 + 120 * rule));
    }
    // For codes 0 to 2, the rule's own line value stands and LineSpacing is ignored. For any other
    // rule, LineSpacing is written in twips, so 18 pt writes line "360".
    const bool fixedRule = c[M::LineSpacingRule] && *c[M::LineSpacingRule] <= 2;
    if (c[M::LineSpacing] && !fixedRule)
        out.setAttribute(spacing, "line", twips(*c[M::LineSpacing]));
}

// Scans the enum range TextWrap..LockAnchor, which holds exactly the Frame members. w:framePr is
// created only when at least one of them is set.
void applyFrame(const FormatCriteria& c, PropertyWriter& out)
{
    bool any = false;
    for (int m = static_cast<int>(M::TextWrap); m <= static_cast<int>(M::LockAnchor); ++m)
        any = any || c.values[m];
    if (!any)
        return;
    pugi::xml_node frame = out.element("framePr");
    auto measure = [&](M member, const char* local) {
        if (c[member])
            out.setAttribute(frame, local, twips(*c[member]));
    };
    auto code = [&](M member, const char* local, const Code* table) {
        if (c[member])
            out.setAttribute(frame, local, QLatin1String(nameOf(std::lround(*c[member]), table)));
    };
    if (c[M::TextWrap])
        out.setAttribute(frame, "wrap", *c[M::TextWrap] != 0 ? "around" : "notBeside");
    // A WidthRule of 0 removes w before Width is handled. An explicit Width is therefore still
    // written afterwards.
    if (c[M::WidthRule] && *c[M::WidthRule] == 0)
        out.removeAttribute(frame, "w");
    measure(M::Width, "w");
    measure(M::Height, "h");
    code(M::HeightRule, "hRule", HeightRuleCodes);
    // A value found in HorizontalAlignCodes becomes xAlign and drops x. Any other value is taken
    // as points and becomes x in twips, dropping xAlign.
    if (const std::optional<double>& x = c[M::HorizontalPosition]) {
        const char* align = nameOf(std::lround(*x), HorizontalAlignCodes);
        out.removeAttribute(frame, align ? "x" : "xAlign");
        out.setAttribute(frame, align ? "xAlign" : "x", align ? QString::fromLatin1(align) : twips(*x));
    }
    if (const std::optional<double>& y = c[M::VerticalPosition]) {
        const char* align = nameOf(std::lround(*y), VerticalAlignCodes);
        out.removeAttribute(frame, align ? "y" : "yAlign");
        out.setAttribute(frame, align ? "yAlign" : "y", align ? QString::fromLatin1(align) : twips(*y));
    }
    code(M::RelativeHorizontalPosition, "hAnchor", AnchorCodes);
    code(M::RelativeVerticalPosition, "vAnchor", AnchorCodes);
    measure(M::HorizontalDistanceFromText, "hSpace");
    measure(M::VerticalDistanceFromText, "vSpace");
    if (c[M::LockAnchor])
        out.setAttribute(frame, "anchorLock", *c[M::LockAnchor] != 0 ? "1" : "0");
}

// Writes the style id, the on/off flags, frame, spacing, indents, alignment and outline level into
// one w:pPr.
void applyParagraph(const FormatCriteria& c, const QByteArray& paragraphStyle, PropertyWriter& out)
{
    if (!paragraphStyle.isEmpty())
        out.setValue("pStyle", QString::fromUtf8(paragraphStyle));
    static const struct {
        M member;
        const char* local;
    } flags[] = {{M::KeepWithNext, "keepNext"},        {M::KeepTogether, "keepLines"},
                 {M::PageBreakBefore, "pageBreakBefore"}, {M::WidowControl, "widowControl"},
                 {M::NoLineNumber, "suppressLineNumbers"}, {M::WordWrap, "wordWrap"},
                 {M::AutoAdjustRightIndent, "adjustRightInd"}, {M::NoSpaceBetweenParagraphsOfSameStyle, "contextualSpacing"}};
    for (const auto& f : flags)
        if (c[f.member])
            out.setOnOff(f.local, *c[f.member] != 0);
    applyFrame(c, out);
    applySpacing(c, out);
    applyIndents(c, out);
    if (c[M::Alignment]) {
        pugi::xml_node jc = out.element("jc");
        const int code = static_cast<int>(std::lround(*c[M::Alignment]));
        const char* name = nameOf(code, AlignmentCodes);
        // In Strict, codes 0 and 2 are written as "start" and "end" instead of the table's names.
        if (out.w.isStrict() && (code == 0 || code == 2))
            name = code == 0 ? "start" : "end";
        out.setAttribute(jc, "val", QString::fromLatin1(name));
    }
    // OutlineLevel counts from 1, while w:outlineLvl counts from 0. Level 1 is written as "0".
    if (c[M::OutlineLevel])
        out.setValue("outlineLvl", QString::number(std::lround(*c[M::OutlineLevel]) - 1));
}

} // namespace

// Builds two optional closures, one for run properties and one for paragraph properties, that the
// caller applies to new text. Each closure captures copies of what it needs, so it does not depend
// on `criteria` or `sources` staying alive.
FormattingEdit formattingEditFor(const FormatCriteria& criteria, const FormatSources& sources, const XmlNames& names,
                                 int defaultHighlightColorIndex)
{
    FormattingEdit edit;
    pugi::xml_node style;
    // An empty Style string is skipped. A style that is not found leaves `style` null, so neither
    // closure receives a style id from it.
    if (criteria.style && !criteria.style->isEmpty())
        style = FormatMatcher(criteria, sources).findStyle(*criteria.style);
    // The style's id and type are read with the styles part's own names. `names` is used only to
    // write into the target's properties.
    const XmlNames styleNames = sources.styles ? XmlNames::fromDocument(sources.styles) : XmlNames();
    const QByteArray styleId = styleNames.attr(style, "styleId").value();
    const bool characterStyle = style && std::strcmp(styleNames.attr(style, "type").value(), "character") == 0;
    // This copy drops Style, so the style reaches the character edit only as characterStyleId,
    // computed here.
    FormatCriteria runPart = criteria;
    runPart.style.reset();
    // A character style is written as rStyle on the run, while any other found style goes to the
    // paragraph edit as pStyle.
    if (runPart.hasCharacterCriteria() || characterStyle) {
        const QByteArray characterStyleId = characterStyle ? styleId : QByteArray();
        edit.character = [runPart, names, characterStyleId, defaultHighlightColorIndex](pugi::xml_node rPr) {
            PropertyWriter out(names, rPr);
            applyCharacter(runPart, characterStyleId, defaultHighlightColorIndex, out);
        };
    }
    // The paragraph closure captures the full criteria. applyParagraph reads only the paragraph
    // and frame members of it, plus the style id passed in.
    if (criteria.hasParagraphCriteria() || (style && !characterStyle)) {
        const QByteArray paragraphStyleId = style && !characterStyle ? styleId : QByteArray();
        edit.paragraph = [criteria, names, paragraphStyleId](pugi::xml_node pPr) {
            PropertyWriter out(names, pPr);
            applyParagraph(criteria, paragraphStyleId, out);
        };
    }
    return edit;
}

} // namespace scribane::word
