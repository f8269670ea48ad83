#include "platform/word/automation/format_objects.h"

#include "platform/word/automation/text_color_object.h"
#include "platform/word/word_error.h"

#include <optional>

namespace scribane::word {

using ole::OleVariant;

namespace {

OleVariant flagValue(const std::optional<bool>& value)
{
    if (!value)
        return OleVariant(kUndefined);
    return OleVariant(std::int32_t(*value ? -1 : 0));
}

bool isUndefined(const OleVariant& value)
{
    return value.vt() != ole::VT_BSTR && value.vt() != ole::VT_BOOL && value.toDouble() == kUndefined;
}

void setFlag(std::optional<bool>& target, const OleVariant& value)
{
    if (isUndefined(value))
        target.reset();
    else
        target = value.toBool();
}

void setCode(std::optional<int>& target, const OleVariant& value)
{
    if (isUndefined(value))
        target.reset();
    else
        target = value.toInt();
}

[[noreturn]] void raiseUnsupported(const QString& member)
{
    raiseWordError(QStringLiteral("The formatting criterion %1 is not supported by this Word.").arg(member));
}

} // namespace

CriteriaObject::CriteriaObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria)
    : WordObject(std::move(host))
    , FCriteria(std::move(criteria))
{
    FormatCriteria* c = FCriteria.get();
    addProperty(QStringLiteral("Font"), [this](const Arguments&) { return makeObject<FontObject>(hostPointer(), FCriteria); });
    addProperty(QStringLiteral("ParagraphFormat"),
                [this](const Arguments&) { return makeObject<ParagraphFormatObject>(hostPointer(), FCriteria); });
    addProperty(
        QStringLiteral("Style"), [c](const Arguments&) { return OleVariant(c->style.value_or(QString())); },
        [c](const OleVariant& value, const Arguments&) {
            const QString style = value.toString();
            if (style.isEmpty())
                c->style.reset();
            else
                c->style = style;
        });
    addProperty(
        QStringLiteral("LanguageID"), [c](const Arguments&) { return OleVariant(std::int32_t(c->languageId.value_or(kUndefined))); },
        [c](const OleVariant& value, const Arguments&) { setCode(c->languageId, value); });
    addProperty(
        QStringLiteral("Highlight"), [c](const Arguments&) { return flagValue(c->highlight); },
        [c](const OleVariant& value, const Arguments&) { setFlag(c->highlight, value); });
    addProperty(QStringLiteral("Frame"), [](const Arguments&) -> OleVariant { raiseUnsupported(QStringLiteral("Frame")); });
}

FontObject::FontObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria) : WordObject(std::move(host))
{
    FormatCriteria* c = criteria.get();
    auto keep = criteria; // the criteria live as long as this object
    addProperty(
        QStringLiteral("Name"), [c, keep](const Arguments&) { return OleVariant(c->fontName.value_or(QString())); },
        [c](const OleVariant& value, const Arguments&) {
            const QString name = value.toString();
            if (name.isEmpty())
                c->fontName.reset();
            else
                c->fontName = name;
        });
    addProperty(
        QStringLiteral("Size"), [c](const Arguments&) { return OleVariant(float(c->fontSize.value_or(kUndefined))); },
        [c](const OleVariant& value, const Arguments&) {
            if (isUndefined(value))
                c->fontSize.reset();
            else
                c->fontSize = value.toDouble();
        });
    const std::pair<const char*, std::optional<bool> FormatCriteria::*> flags[] = {
        {"Bold", &FormatCriteria::bold},
        {"Italic", &FormatCriteria::italic},
        {"StrikeThrough", &FormatCriteria::strikeThrough},
        {"DoubleStrikeThrough", &FormatCriteria::doubleStrikeThrough},
        {"SmallCaps", &FormatCriteria::smallCaps},
        {"AllCaps", &FormatCriteria::allCaps},
        {"Hidden", &FormatCriteria::hidden},
        {"Superscript", &FormatCriteria::superscript},
        {"Subscript", &FormatCriteria::subscript},
    };
    for (const auto& [name, member] : flags) {
        addProperty(
            QString::fromLatin1(name), [c, member = member](const Arguments&) { return flagValue(c->*member); },
            [c, member = member](const OleVariant& value, const Arguments&) { setFlag(c->*member, value); });
    }
    addProperty(
        QStringLiteral("Underline"), [c](const Arguments&) { return OleVariant(std::int32_t(c->underline.value_or(kUndefined))); },
        [c](const OleVariant& value, const Arguments&) { setCode(c->underline, value); });
    addProperty(
        QStringLiteral("Color"), [c](const Arguments&) { return OleVariant(std::int32_t(c->textColor.value_or(kUndefined))); },
        [c](const OleVariant& value, const Arguments&) { setCode(c->textColor, value); });
    addProperty(QStringLiteral("TextColor"),
                [this, keep](const Arguments&) { return makeObject<TextColorObject>(hostPointer(), keep); });
    for (const char* name : {"Shadow", "Outline", "Emboss", "Engrave", "UnderlineColor", "ColorIndex"}) {
        const QString member = QString::fromLatin1(name);
        addProperty(
            member, [](const Arguments&) { return OleVariant(kUndefined); },
            [member](const OleVariant& value, const Arguments&) {
                if (!isUndefined(value))
                    raiseUnsupported(QStringLiteral("Font.") + member);
            });
    }
}

ParagraphFormatObject::ParagraphFormatObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria)
    : WordObject(std::move(host))
{
    FormatCriteria* c = criteria.get();
    auto keep = criteria;
    addProperty(
        QStringLiteral("Alignment"), [c, keep](const Arguments&) { return OleVariant(std::int32_t(c->alignment.value_or(kUndefined))); },
        [c](const OleVariant& value, const Arguments&) { setCode(c->alignment, value); });
    const std::pair<const char*, std::optional<bool> FormatCriteria::*> flags[] = {
        {"KeepWithNext", &FormatCriteria::keepWithNext},
        {"KeepTogether", &FormatCriteria::keepTogether},
        {"PageBreakBefore", &FormatCriteria::pageBreakBefore},
    };
    for (const auto& [name, member] : flags) {
        addProperty(
            QString::fromLatin1(name), [c, member = member](const Arguments&) { return flagValue(c->*member); },
            [c, member = member](const OleVariant& value, const Arguments&) { setFlag(c->*member, value); });
    }
    for (const char* name : {"LeftIndent", "RightIndent", "FirstLineIndent", "SpaceBefore", "SpaceAfter", "LineSpacing",
                             "LineSpacingRule", "WidowControl", "OutlineLevel"}) {
        const QString member = QString::fromLatin1(name);
        const bool measure = member.endsWith(QLatin1String("Indent")) || member.startsWith(QLatin1String("Space")) ||
                             member == QLatin1String("LineSpacing");
        addProperty(
            member, [measure](const Arguments&) { return measure ? OleVariant(float(kUndefined)) : OleVariant(kUndefined); },
            [member](const OleVariant& value, const Arguments&) {
                if (!isUndefined(value))
                    raiseUnsupported(QStringLiteral("ParagraphFormat.") + member);
            });
    }
}

} // namespace scribane::word
