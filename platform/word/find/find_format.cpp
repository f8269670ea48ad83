#include "platform/word/find/find_format.h"

#include "platform/word/find/find_errors.h"
#include "platform/word/story/story_xml.h"

#include <cstring>

namespace scribane::word {

namespace {

struct LanguageTag {
    int lcid;
    const char* tag;
};

const LanguageTag LanguageTags[] = {
    {1025, "ar-SA"}, {1028, "zh-TW"}, {1029, "cs-CZ"}, {1030, "da-DK"}, {1031, "de-DE"}, {1032, "el-GR"},
    {1033, "en-US"}, {1034, "es-ES"}, {1035, "fi-FI"}, {1036, "fr-FR"}, {1037, "he-IL"}, {1038, "hu-HU"},
    {1040, "it-IT"}, {1041, "ja-JP"}, {1042, "ko-KR"}, {1043, "nl-NL"}, {1044, "nb-NO"}, {1045, "pl-PL"},
    {1046, "pt-BR"}, {1049, "ru-RU"}, {1050, "hr-HR"}, {1051, "sk-SK"}, {1053, "sv-SE"}, {1055, "tr-TR"},
    {1058, "uk-UA"}, {1060, "sl-SI"}, {1061, "et-EE"}, {1062, "lv-LV"}, {1063, "lt-LT"}, {2052, "zh-CN"},
    {2055, "de-CH"}, {2057, "en-GB"}, {2067, "nl-BE"}, {2070, "pt-PT"}, {3079, "de-AT"}, {3081, "en-AU"},
    {3082, "es-ES"}, {3084, "fr-CA"}, {4105, "en-CA"}, {4108, "fr-CH"}, {2060, "fr-BE"}, {5129, "en-NZ"},
    {6153, "en-IE"}, {1048, "ro-RO"}, {1026, "bg-BG"}, {1081, "hi-IN"}, {1054, "th-TH"}, {1066, "vi-VN"},
};

const char* const HighlightNames[] = {"",         "black",    "blue",      "cyan",        "green",   "magenta",
                                      "red",      "yellow",   "white",     "darkBlue",    "darkCyan", "darkGreen",
                                      "darkMagenta", "darkRed", "darkYellow", "darkGray", "lightGray"};

const char* tagOf(int lcid)
{
    for (const LanguageTag& t : LanguageTags)
        if (t.lcid == lcid)
            return t.tag;
    return nullptr;
}

int underlineCode(const char* value)
{
    static const struct {
        const char* name;
        int code;
    } codes[] = {{"none", 0}, {"single", 1}, {"words", 2}, {"double", 3}, {"dotted", 4}, {"thick", 6},
                 {"dash", 7}, {"dotDash", 9}, {"dotDotDash", 10}, {"wave", 11}, {"wavyHeavy", 27},
                 {"wavyDouble", 43}, {"dashLong", 39}};
    for (const auto& c : codes)
        if (std::strcmp(c.name, value) == 0)
            return c.code;
    return -1;
}

const char* underlineName(int code)
{
    switch (code) {
    case 0: return "none";
    case 1: return "single";
    case 2: return "words";
    case 3: return "double";
    case 4: return "dotted";
    case 6: return "thick";
    case 7: return "dash";
    case 9: return "dotDash";
    case 10: return "dotDotDash";
    case 11: return "wave";
    default: return nullptr;
    }
}

int alignmentCode(const char* value)
{
    if (!*value || std::strcmp(value, "left") == 0 || std::strcmp(value, "start") == 0)
        return 0;
    if (std::strcmp(value, "center") == 0)
        return 1;
    if (std::strcmp(value, "right") == 0 || std::strcmp(value, "end") == 0)
        return 2;
    if (std::strcmp(value, "both") == 0)
        return 3;
    if (std::strcmp(value, "distribute") == 0)
        return 4;
    return -1;
}

const char* alignmentName(int code)
{
    static const char* const names[] = {"left", "center", "right", "both", "distribute"};
    return code >= 0 && code <= 4 ? names[code] : nullptr;
}

// Word's colour value (0x00BBGGRR, automatic 0xFF000000) of a w:color value.
int colorValue(const char* value)
{
    if (!*value || std::strcmp(value, "auto") == 0)
        return static_cast<int>(0xFF000000u);
    bool ok = false;
    uint rgb = QString::fromLatin1(value).toUInt(&ok, 16);
    if (!ok)
        return static_cast<int>(0xFF000000u);
    return static_cast<int>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

QString colorText(int value)
{
    if (static_cast<uint>(value) == 0xFF000000u)
        return QStringLiteral("auto");
    uint v = static_cast<uint>(value);
    uint rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    return QStringLiteral("%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString highlightName(int colorIndex)
{
    if (colorIndex < 1 || colorIndex > 16)
        return QString();
    return QString::fromLatin1(HighlightNames[colorIndex]);
}

bool FormatCriteria::hasCharacterCriteria() const
{
    return fontName || fontSize || bold || italic || strikeThrough || doubleStrikeThrough || smallCaps || allCaps
           || hidden || superscript || subscript || underline || textColor || style || languageId || highlight;
}

bool FormatCriteria::hasParagraphCriteria() const
{
    return alignment || keepWithNext || keepTogether || pageBreakBefore;
}

FormatMatcher::FormatMatcher(const FormatCriteria& criteria, pugi::xml_node styles, const XmlNames& names)
    : FCriteria(criteria), FStyles(styles), FNames(names)
{
}

pugi::xml_node FormatMatcher::styleById(const char* id) const
{
    for (pugi::xml_node s : FStyles.children())
        if (FNames.is(s, "style") && std::strcmp(FNames.attr(s, "styleId").value(), id) == 0)
            return s;
    return {};
}

pugi::xml_node FormatMatcher::findStyle(const QString& nameOrId) const
{
    QByteArray key = nameOrId.toUtf8();
    for (pugi::xml_node s : FStyles.children()) {
        if (!FNames.is(s, "style"))
            continue;
        if (key == FNames.attr(s, "styleId").value())
            return s;
        if (nameOrId.compare(QString::fromUtf8(FNames.attr(FNames.child(s, "name"), "val").value()), Qt::CaseInsensitive) == 0)
            return s;
    }
    return {};
}

void FormatMatcher::validate() const
{
    if (FCriteria.style && !FCriteria.style->isEmpty() && !findStyle(*FCriteria.style))
        throw EFindError(QStringLiteral("the style \"%1\" given as Style does not exist in the document.").arg(*FCriteria.style));
    if (FCriteria.languageId && !tagOf(*FCriteria.languageId))
        throw EFindError(QStringLiteral("the LanguageID %1 has no language tag.").arg(*FCriteria.languageId));
    if (FCriteria.alignment && !alignmentName(*FCriteria.alignment))
        throw EFindError(QStringLiteral("the value %1 of ParagraphFormat.Alignment is out of range.").arg(*FCriteria.alignment));
    if (FCriteria.underline && !underlineName(*FCriteria.underline))
        throw EFindError(QStringLiteral("the value %1 of Font.Underline is out of range.").arg(*FCriteria.underline));
    if (FCriteria.fontSize && (*FCriteria.fontSize < 1 || *FCriteria.fontSize > 1638))
        throw EFindError(QStringLiteral("the value %1 of Font.Size is out of range.").arg(*FCriteria.fontSize));
}

pugi::xml_node FormatMatcher::effectiveParagraphProperty(pugi::xml_node paragraph, const char* local) const
{
    pugi::xml_node pPr = FNames.child(paragraph, "pPr");
    if (pugi::xml_node direct = FNames.child(pPr, local))
        return direct;
    pugi::xml_node style = paragraphStyleOf(paragraph);
    for (int depth = 0; style && depth < 32; ++depth) {
        if (pugi::xml_node p = FNames.child(FNames.child(style, "pPr"), local))
            return p;
        style = styleById(FNames.attr(FNames.child(style, "basedOn"), "val").value());
    }
    pugi::xml_node defaults = FNames.child(FNames.child(FNames.child(FStyles, "docDefaults"), "pPrDefault"), "pPr");
    return FNames.child(defaults, local);
}

pugi::xml_node FormatMatcher::paragraphStyleOf(pugi::xml_node paragraph) const
{
    const char* styleId = FNames.attr(FNames.child(FNames.child(paragraph, "pPr"), "pStyle"), "val").value();
    if (*styleId)
        return styleById(styleId);
    for (pugi::xml_node s : FStyles.children())
        if (FNames.is(s, "style") && std::strcmp(FNames.attr(s, "type").value(), "paragraph") == 0
            && std::strcmp(FNames.attr(s, "default").value(), "1") == 0)
            return s;
    return {};
}

pugi::xml_node FormatMatcher::fromStyleChain(pugi::xml_node style, const char* local) const
{
    for (int depth = 0; style && depth < 32; ++depth) {
        if (pugi::xml_node p = FNames.child(FNames.child(style, "rPr"), local))
            return p;
        style = styleById(FNames.attr(FNames.child(style, "basedOn"), "val").value());
    }
    return {};
}

pugi::xml_node FormatMatcher::effectiveRunProperty(pugi::xml_node rPr, pugi::xml_node paragraph, const char* local) const
{
    if (pugi::xml_node direct = FNames.child(rPr, local))
        return direct;
    const char* charStyle = FNames.attr(FNames.child(rPr, "rStyle"), "val").value();
    if (*charStyle)
        if (pugi::xml_node p = fromStyleChain(styleById(charStyle), local))
            return p;
    if (pugi::xml_node p = fromStyleChain(paragraphStyleOf(paragraph), local))
        return p;
    pugi::xml_node defaults = FNames.child(FNames.child(FNames.child(FStyles, "docDefaults"), "rPrDefault"), "rPr");
    return FNames.child(defaults, local);
}

// ECMA-376 toggle properties: direct formatting decides; otherwise the
// paragraph style's and the character style's values toggle each other, and
// the document defaults apply when neither style sets the property.
std::optional<bool> FormatMatcher::toggle(pugi::xml_node rPr, pugi::xml_node paragraph, const char* local) const
{
    if (pugi::xml_node direct = FNames.child(rPr, local))
        return FNames.isOn(direct);
    const char* charStyle = FNames.attr(FNames.child(rPr, "rStyle"), "val").value();
    pugi::xml_node fromCharacter = *charStyle ? fromStyleChain(styleById(charStyle), local) : pugi::xml_node();
    pugi::xml_node fromParagraph = fromStyleChain(paragraphStyleOf(paragraph), local);
    if (!fromCharacter && !fromParagraph) {
        pugi::xml_node defaults = FNames.child(FNames.child(FNames.child(FStyles, "docDefaults"), "rPrDefault"), "rPr");
        return FNames.isOn(FNames.child(defaults, local));
    }
    return (fromCharacter && FNames.isOn(fromCharacter)) != (fromParagraph && FNames.isOn(fromParagraph));
}

bool FormatMatcher::paragraphMatches(pugi::xml_node paragraph) const
{
    const FormatCriteria& c = FCriteria;
    if (c.alignment && alignmentCode(FNames.attr(effectiveParagraphProperty(paragraph, "jc"), "val").value()) != *c.alignment)
        return false;
    if (c.keepWithNext && FNames.isOn(effectiveParagraphProperty(paragraph, "keepNext")) != *c.keepWithNext)
        return false;
    if (c.keepTogether && FNames.isOn(effectiveParagraphProperty(paragraph, "keepLines")) != *c.keepTogether)
        return false;
    if (c.pageBreakBefore && FNames.isOn(effectiveParagraphProperty(paragraph, "pageBreakBefore")) != *c.pageBreakBefore)
        return false;
    return true;
}

bool FormatMatcher::runMatches(pugi::xml_node rPr, pugi::xml_node paragraph) const
{
    const FormatCriteria& c = FCriteria;
    struct Toggle {
        const std::optional<bool>& wanted;
        const char* local;
    };
    const Toggle toggles[] = {{c.bold, "b"},       {c.italic, "i"},     {c.strikeThrough, "strike"},
                              {c.doubleStrikeThrough, "dstrike"}, {c.smallCaps, "smallCaps"},
                              {c.allCaps, "caps"}, {c.hidden, "vanish"}};
    for (const Toggle& t : toggles)
        if (t.wanted && toggle(rPr, paragraph, t.local).value_or(false) != *t.wanted)
            return false;
    if (c.superscript || c.subscript) {
        const char* v = FNames.attr(effectiveRunProperty(rPr, paragraph, "vertAlign"), "val").value();
        if (c.superscript && (std::strcmp(v, "superscript") == 0) != *c.superscript)
            return false;
        if (c.subscript && (std::strcmp(v, "subscript") == 0) != *c.subscript)
            return false;
    }
    if (c.fontName) {
        QString name = QString::fromUtf8(FNames.attr(effectiveRunProperty(rPr, paragraph, "rFonts"), "ascii").value());
        if (name.compare(*c.fontName, Qt::CaseInsensitive) != 0)
            return false;
    }
    if (c.fontSize) {
        pugi::xml_node sz = effectiveRunProperty(rPr, paragraph, "sz");
        double size = sz ? FNames.attr(sz, "val").as_double() / 2 : 10.0;
        if (size != *c.fontSize)
            return false;
    }
    if (c.underline) {
        pugi::xml_node u = effectiveRunProperty(rPr, paragraph, "u");
        int code = u ? underlineCode(FNames.attr(u, "val").value()) : 0;
        if (code != *c.underline)
            return false;
    }
    if (c.textColor && colorValue(FNames.attr(effectiveRunProperty(rPr, paragraph, "color"), "val").value()) != *c.textColor)
        return false;
    if (c.languageId) {
        const char* tag = tagOf(*c.languageId);
        QString lang = QString::fromUtf8(FNames.attr(effectiveRunProperty(rPr, paragraph, "lang"), "val").value());
        if (!tag || lang.compare(QLatin1String(tag), Qt::CaseInsensitive) != 0)
            return false;
    }
    if (c.highlight) {
        const char* v = FNames.attr(FNames.child(rPr, "highlight"), "val").value();
        bool highlighted = *v && std::strcmp(v, "none") != 0;
        if (highlighted != *c.highlight)
            return false;
    }
    if (c.style && !c.style->isEmpty()) {
        pugi::xml_node style = findStyle(*c.style);
        const char* id = FNames.attr(style, "styleId").value();
        const char* type = FNames.attr(style, "type").value();
        const char* actual = std::strcmp(type, "character") == 0
                                 ? FNames.attr(FNames.child(rPr, "rStyle"), "val").value()
                                 : FNames.attr(FNames.child(FNames.child(paragraph, "pPr"), "pStyle"), "val").value();
        bool isDefault = !*actual && std::strcmp(FNames.attr(style, "default").value(), "1") == 0;
        if (std::strcmp(actual, id) != 0 && !isDefault)
            return false;
    }
    return true;
}

bool FormatMatcher::characterMatches(const StoryText& story, int pos) const
{
    pugi::xml_node paragraph = story.paragraphNodeAt(pos);
    if (!paragraph)
        return false;
    if (FCriteria.hasCharacterCriteria() && !runMatches(story.runPropertiesAt(pos), paragraph))
        return false;
    return !FCriteria.hasParagraphCriteria() || paragraphMatches(paragraph);
}

bool FormatMatcher::matches(const StoryText& story, int start, int end) const
{
    for (int pos = start; pos < end; ++pos)
        if (!characterMatches(story, pos))
            return false;
    return true;
}

FormattingEdit formattingEditFor(const FormatCriteria& criteria, pugi::xml_node styles, const XmlNames& names,
                                 int defaultHighlightColorIndex)
{
    FormattingEdit edit;
    FormatCriteria c = criteria;
    pugi::xml_node style;
    if (c.style && !c.style->isEmpty())
        style = FormatMatcher(criteria, styles, names).findStyle(*c.style);
    bool characterStyle = style && std::strcmp(names.attr(style, "type").value(), "character") == 0;
    QByteArray styleId = names.attr(style, "styleId").value();
    if (c.hasCharacterCriteria()) {
        edit.character = [c, names, characterStyle, styleId, defaultHighlightColorIndex](pugi::xml_node rPr) {
            auto setToggle = [&](const std::optional<bool>& value, const char* local) {
                if (!value)
                    return;
                pugi::xml_node p = ensurePropertyChild(names, rPr, local);
                p.remove_attribute(names.q("val").c_str());
                if (!*value)
                    p.append_attribute(names.q("val").c_str()) = "0";
            };
            auto setValue = [&](const char* local, const QString& value) {
                pugi::xml_node p = ensurePropertyChild(names, rPr, local);
                p.remove_attribute(names.q("val").c_str());
                p.append_attribute(names.q("val").c_str()) = value.toUtf8().constData();
            };
            if (characterStyle)
                setValue("rStyle", QString::fromUtf8(styleId));
            setToggle(c.bold, "b");
            setToggle(c.italic, "i");
            setToggle(c.strikeThrough, "strike");
            setToggle(c.doubleStrikeThrough, "dstrike");
            setToggle(c.smallCaps, "smallCaps");
            setToggle(c.allCaps, "caps");
            setToggle(c.hidden, "vanish");
            if (c.fontName) {
                pugi::xml_node fonts = ensurePropertyChild(names, rPr, "rFonts");
                for (const char* a : {"ascii", "hAnsi"}) {
                    fonts.remove_attribute(names.q(a).c_str());
                    fonts.append_attribute(names.q(a).c_str()) = c.fontName->toUtf8().constData();
                }
                fonts.remove_attribute(names.q("asciiTheme").c_str());
                fonts.remove_attribute(names.q("hAnsiTheme").c_str());
            }
            if (c.fontSize) {
                QString halfPoints = QString::number(qRound(*c.fontSize * 2));
                setValue("sz", halfPoints);
                setValue("szCs", halfPoints);
            }
            if (c.superscript || c.subscript) {
                bool sup = c.superscript.value_or(false);
                bool sub = c.subscript.value_or(false);
                if (sup || sub)
                    setValue("vertAlign", sup ? QStringLiteral("superscript") : QStringLiteral("subscript"));
                else if (pugi::xml_node v = names.child(rPr, "vertAlign"))
                    rPr.remove_child(v);
            }
            if (c.underline)
                setValue("u", QString::fromLatin1(underlineName(*c.underline)));
            if (c.textColor)
                setValue("color", colorText(*c.textColor));
            if (c.languageId)
                setValue("lang", QString::fromLatin1(tagOf(*c.languageId)));
            if (c.highlight) {
                QString name = *c.highlight ? highlightName(defaultHighlightColorIndex) : QString();
                if (name.isEmpty()) {
                    if (pugi::xml_node h = names.child(rPr, "highlight"))
                        rPr.remove_child(h);
                } else {
                    setValue("highlight", name);
                }
            }
        };
    }
    if (c.hasParagraphCriteria() || (style && !characterStyle)) {
        bool paragraphStyle = style && !characterStyle;
        edit.paragraph = [c, names, paragraphStyle, styleId](pugi::xml_node pPr) {
            auto setValue = [&](const char* local, const QString& value) {
                pugi::xml_node p = ensurePropertyChild(names, pPr, local);
                p.remove_attribute(names.q("val").c_str());
                p.append_attribute(names.q("val").c_str()) = value.toUtf8().constData();
            };
            auto setToggle = [&](const std::optional<bool>& value, const char* local) {
                if (!value)
                    return;
                pugi::xml_node p = ensurePropertyChild(names, pPr, local);
                p.remove_attribute(names.q("val").c_str());
                if (!*value)
                    p.append_attribute(names.q("val").c_str()) = "0";
            };
            if (paragraphStyle)
                setValue("pStyle", QString::fromUtf8(styleId));
            if (c.alignment)
                setValue("jc", QString::fromLatin1(alignmentName(*c.alignment)));
            setToggle(c.keepWithNext, "keepNext");
            setToggle(c.keepTogether, "keepLines");
            setToggle(c.pageBreakBefore, "pageBreakBefore");
        };
    }
    return edit;
}

} // namespace scribane::word
