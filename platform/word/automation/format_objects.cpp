/*
 * Binds the formatting members of a Find or Replacement to one shared FormatCriteria through
 * getter and setter lambdas. CriteriaObject offers Style, LanguageID and Highlight itself and
 * makes a fresh CriteriaPartObject for Font, ParagraphFormat or Frame at each read. Every part
 * object holds the same FormatCriteria, so a value put through one of them is read back through
 * any other. getValue turns an optional criterion into a typed variant, and putValue does the
 * reverse; putting the undefined number clears a criterion.
 */
#include "platform/word/automation/format_objects.h"

#include <cstring>
#include <optional>

namespace scribane::word {

using ole::OleVariant;

namespace {

// Strings, booleans and EMPTY are never undefined, even when they convert to 9999999; only a
// numeric variant equal to kUndefined clears a criterion.
bool isUndefined(const OleVariant& value)
{
    return value.vt() != ole::VT_BSTR && value.vt() != ole::VT_BOOL && value.vt() != ole::VT_EMPTY
           && value.toDouble() == kUndefined;
}

OleVariant getValue(const FormatCriteria& criteria, FormatMember member)
{
    const std::optional<double>& value = criteria[member];
    switch (formatMemberInfo(member).kind) {
    case FormatValueKind::Measure: return OleVariant(float(value.value_or(kUndefined)));
    // A stored nonzero flag reads -1 and zero reads 0, so 1.0 gives -1; an unset flag reads
    // 9999999.
    case FormatValueKind::Flag: return OleVariant(std::int32_t(!value ? kUndefined : *value != 0 ? -1 : 0));
    case FormatValueKind::Code:
    case FormatValueKind::Colour:
        // Colours above 0x7FFFFFFF (automatic) read as Word gives them, negative.
        return OleVariant(value ? static_cast<std::int32_t>(static_cast<std::int64_t>(*value)) : kUndefined);
    }
    // Reached only for a kind outside the enumerators; it keeps every path returning a value.
    return OleVariant(kUndefined);
}

void putValue(FormatCriteria& criteria, FormatMember member, const OleVariant& value)
{
    if (isUndefined(value)) {
        criteria[member].reset();
        return;
    }
    if (formatMemberInfo(member).kind == FormatValueKind::Flag) {
        const bool on = value.toBool();
        criteria.setFlag(member, on);
        // A run is either superscript or subscript.
        if (on && member == FormatMember::Superscript && criteria[FormatMember::Subscript].value_or(0) != 0)
            criteria.setFlag(FormatMember::Subscript, false);
        if (on && member == FormatMember::Subscript && criteria[FormatMember::Superscript].value_or(0) != 0)
            criteria.setFlag(FormatMember::Superscript, false);
        return;
    }
    criteria[member] = value.toDouble();
}

void putName(std::optional<QString>& target, const OleVariant& value)
{
    // Style and Font.Name have no undefined number, so the empty string is what clears them.
    const QString name = value.toString();
    if (name.isEmpty())
        target.reset();
    else
        target = name;
}

// Font.TextColor: its RGB is the text colour criterion.
class TextColorObject : public WordObject {
public:
    TextColorObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria)
        : WordObject(std::move(host))
    {
        // RGB reads and writes the same TextColor member as Font.Color, so the two always agree.
        addProperty(
            QStringLiteral("RGB"), [criteria](const Arguments&) { return getValue(*criteria, FormatMember::TextColor); },
            [criteria](const OleVariant& value, const Arguments&) { putValue(*criteria, FormatMember::TextColor, value); });
    }
};

} // namespace

CriteriaObject::CriteriaObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria)
    : WordObject(std::move(host))
    , FCriteria(std::move(criteria))
{
    // The string literals have static storage, so the captured `object` pointer outlives the
    // lambdas.
    for (const char* object : {"Font", "ParagraphFormat", "Frame"})
        addProperty(QString::fromLatin1(object), [this, object](const Arguments&) {
            return makeObject<CriteriaPartObject>(hostPointer(), FCriteria, object);
        });
    FormatCriteria* c = FCriteria.get();
    addProperty(
        QStringLiteral("Style"), [c](const Arguments&) { return OleVariant(c->style.value_or(QString())); },
        [c](const OleVariant& value, const Arguments&) { putName(c->style, value); });
    for (FormatMember member : {FormatMember::LanguageID, FormatMember::Highlight})
        addProperty(
            QString::fromLatin1(formatMemberInfo(member).name), [c, member](const Arguments&) { return getValue(*c, member); },
            [c, member](const OleVariant& value, const Arguments&) { putValue(*c, member, value); });
}

CriteriaPartObject::CriteriaPartObject(std::shared_ptr<WordHost> host, std::shared_ptr<FormatCriteria> criteria,
                                       const char* object)
    : WordObject(std::move(host))
    , FCriteria(std::move(criteria))
{
    FormatCriteria* c = FCriteria.get();
    for (int m = 0; m < static_cast<int>(FormatMember::Count); ++m) {
        const auto member = static_cast<FormatMember>(m);
        const FormatMemberInfo& info = formatMemberInfo(member);
        // TextColor is not offered under its own table name; Font reaches it through Color and
        // TextColor.RGB below.
        if (std::strcmp(info.object, object) != 0 || member == FormatMember::TextColor)
            continue;
        addProperty(
            QString::fromLatin1(info.name), [c, member](const Arguments&) { return getValue(*c, member); },
            [c, member](const OleVariant& value, const Arguments&) { putValue(*c, member, value); });
    }
    // Name, Color and TextColor exist only on Font.
    if (std::strcmp(object, "Font") != 0)
        return;
    addProperty(
        QStringLiteral("Name"), [c](const Arguments&) { return OleVariant(c->fontName.value_or(QString())); },
        [c](const OleVariant& value, const Arguments&) { putName(c->fontName, value); });
    // Font.Color is the colour value itself, as TextColor.RGB.
    addProperty(
        QStringLiteral("Color"), [c](const Arguments&) { return getValue(*c, FormatMember::TextColor); },
        [c](const OleVariant& value, const Arguments&) { putValue(*c, FormatMember::TextColor, value); });
    // A new TextColorObject at each read; it shares FCriteria, so a put RGB lands in the same
    // criteria.
    addProperty(QStringLiteral("TextColor"),
                [this](const Arguments&) { return makeObject<TextColorObject>(hostPointer(), FCriteria); });
}

} // namespace scribane::word
