/*
 * Reads and writes the custom document properties held in one XML part. Each `property` element
 * among the root's children is addressed by its position among those elements, and its first child
 * element holds the value. The value element's local name decides the property's type, and its
 * text decides the value. Reads convert that text and fall back to the text itself. Writes keep
 * the stored type when the value converts without loss and otherwise rename the element to lpwstr.
 * A null part reads as no properties and refuses every write, and setValue marks the part changed
 * itself.
 */
#include "platform/word/model/custom_properties.h"

#include "platform/word/model/property_dates.h"
#include "platform/word/model/property_parts.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

namespace scribane::word {

using ole::OleVariant;

namespace {

// Namespaces a value element's prefix may be declared for; needed only when setValue has to create
// a value element.
const char kVtNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes";
const char kVtStrictNs[] = "http://purl.oclc.org/ooxml/officeDocument/docPropsVTypes";

// Compares local names only, so any prefix, or none, matches and the namespace is not checked.
bool isLocal(const pugi::xml_node& node, const char* local)
{
    return std::strcmp(localName(node.name()), local) == 0;
}

// The value element of a property: its first child element.
pugi::xml_node valueElement(const pugi::xml_node& property)
{
    for (pugi::xml_node child = property.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element)
            return child;
    return pugi::xml_node();
}

bool isOneOf(const char* local, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (std::strcmp(local, name) == 0)
            return true;
    return false;
}

// Each vt: name maps to one of the five types by its local name alone; any other name, such as
// lpwstr or lpstr, and a null element's empty name fall to String.
CustomProperties::Type typeOfElement(const pugi::xml_node& element)
{
    const char* local = localName(element.name());
    if (isOneOf(local, {"i1", "i2", "i4", "i8", "int", "ui1", "ui2", "ui4", "ui8", "uint"}))
        return CustomProperties::Number;
    if (isOneOf(local, {"r4", "r8", "decimal", "cy"}))
        return CustomProperties::Float;
    if (std::strcmp(local, "bool") == 0)
        return CustomProperties::Boolean;
    if (isOneOf(local, {"filetime", "date"}))
        return CustomProperties::Date;
    return CustomProperties::String;
}

QString textOf(const pugi::xml_node& element)
{
    // text() reads the element's first pcdata or CDATA child only; a null element reads as "".
    return QString::fromUtf8(element.text().get());
}

// A whole number within I4's range, or nullopt (a fraction, a text that is no number...).
std::optional<std::int32_t> wholeNumber(const OleVariant& value)
{
    double number = 0;
    try {
        number = value.toDouble();
    } catch (const ole::EOleSysError&) {
        return std::nullopt;
    }
    if (number != std::trunc(number) || number < INT32_MIN || number > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(number);
}

// The value element's new name: the stored one with another local name, in
// the stored prefix.
std::string renamed(const pugi::xml_node& element, const char* local)
{
    // "vt:i4" with "lpwstr" gives "vt:lpwstr"; an unprefixed "i4" gives "lpwstr".
    const std::string name = element.name();
    const std::string::size_type colon = name.find(':');
    return colon == std::string::npos ? std::string(local) : name.substr(0, colon + 1) + local;
}

} // namespace

// Scans from the start on every call. `at` counts only property elements, so other children do not
// shift the indexes. A negative or too large index gives a null node, which the readers turn into
// "" and String.
pugi::xml_node CustomProperties::property(int index) const
{
    if (!FPart || index < 0)
        return pugi::xml_node();
    int at = 0;
    for (pugi::xml_node child = FPart->root().first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && isLocal(child, "property") && at++ == index)
            return child;
    return pugi::xml_node();
}

int CustomProperties::count() const
{
    if (!FPart)
        return 0;
    int count = 0;
    for (pugi::xml_node child = FPart->root().first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && isLocal(child, "property"))
            ++count;
    return count;
}

// A null node's attribute value is "", so a bad index reads as an empty name.
QString CustomProperties::name(int index) const
{
    return QString::fromUtf8(property(index).attribute("name").value());
}

CustomProperties::Type CustomProperties::type(int index) const
{
    return typeOfElement(valueElement(property(index)));
}

OleVariant CustomProperties::value(int index) const
{
    const pugi::xml_node element = valueElement(property(index));
    const QString text = textOf(element);
    const OleVariant stored(text);
    try {
        switch (typeOfElement(element)) {
        case Number:
            return OleVariant(stored.toInt());
        case Float:
            return OleVariant(stored.toDouble());
        case Boolean:
            // Booleans never throw: "true" in any case, or "1", after trimming, is true, and
            // anything else is false.
            return OleVariant(text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text.trimmed() == QLatin1String("1"));
        case Date:
            // An unparsable date returns the stored text without throwing.
            return dateFromW3cdtf(text).value_or(stored);
        case String:
            break;
        }
    } catch (const ole::EOleSysError&) {
        // A value that does not read as its type is shown as its text.
    }
    return stored;
}

bool CustomProperties::setValue(int index, const OleVariant& value)
{
    // An unknown index writes nothing; no property is ever created here.
    pugi::xml_node found = property(index);
    if (!found)
        return false;
    pugi::xml_node element = valueElement(found);
    if (!element) {
        // A property without a value element gets one, as text.
        const std::string vt = ensurePrefix(FPart->root(), {kVtNs, kVtStrictNs}, "vt");
        // The new element is an lpwstr, so the switch below treats it as a String and the value is
        // stored as text.
        element = found.append_child(qualified(vt, "lpwstr").c_str());
    }
    // The stored type is kept when the value converts to it without loss;
    // otherwise the property becomes text.
    const char* local = "lpwstr";
    // The plain text is computed first; it remains the fallback whenever a conversion below fails.
    QString text = value.toString();
    switch (typeOfElement(element)) {
    case Number:
        // Any integer kind, i8 or ui4 included, is rewritten as i4. A stored i8 given 7.0 becomes
        // i4 "7"; given 7.5 it becomes lpwstr with 7.5's text.
        if (const std::optional<std::int32_t> number = wholeNumber(value)) {
            text = QString::number(*number);
            local = "i4";
        }
        break;
    case Float:
        try {
            // Every float kind, r4, decimal and cy among them, is rewritten as r8.
            text = OleVariant(value.toDouble()).toString();
            local = "r8";
        } catch (const ole::EOleSysError&) {
        }
        break;
    case Boolean:
        try {
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            local = "bool";
        } catch (const ole::EOleSysError&) {
        }
        break;
    case Date:
        try {
            text = w3cdtfFromDate(value);
            // Dates become filetime elements holding W3CDTF text.
            local = "filetime";
        } catch (const ole::EOleSysError&) {
        }
        break;
    case String:
        break;
    }
    const std::string newName = renamed(element, local);
    // The unchanged test requires the same element name, the same first text and at most one
    // child; it returns without marking the part.
    if (newName == element.name() && textOf(element) == text && !element.first_child().next_sibling())
        return false;
    element.set_name(newName.c_str());
    while (element.first_child())
        element.remove_child(element.first_child());
    if (!text.isEmpty())
        element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
    // markChanged is this method's only record of the edit.
    FPart->markChanged();
    return true;
}

// Case-insensitive and first match wins, so duplicate names resolve to the lower index. Each
// name() call rescans the part, so the cost grows with the square of the property count.
int CustomProperties::indexOf(const QString& name) const
{
    const int total = count();
    for (int index = 0; index < total; ++index)
        if (this->name(index).compare(name, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

} // namespace scribane::word
