#include "platform/word/model/custom_properties.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstring>

namespace scribane::word {

using ole::OleVariant;

namespace {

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
    return QString::fromUtf8(element.text().get());
}

// OLE dates count days from 1899-12-30.
const QDateTime& oleDateEpoch()
{
    static const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0), QTimeZone::utc());
    return epoch;
}

OleVariant dateValue(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return OleVariant(text);
    time = time.toUTC();
    return OleVariant::date(double(oleDateEpoch().msecsTo(time)) / 86400000.0);
}

QString dateText(double days)
{
    return oleDateEpoch().addMSecs(qint64(days * 86400000.0)).toString(Qt::ISODate);
}

// The value element's new name: the stored one with another local name, in
// the stored prefix.
std::string renamed(const pugi::xml_node& element, const char* local)
{
    const std::string name = element.name();
    const std::string::size_type colon = name.find(':');
    return colon == std::string::npos ? std::string(local) : name.substr(0, colon + 1) + local;
}

} // namespace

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
            return OleVariant(text == QLatin1String("true") || text == QLatin1String("1"));
        case Date:
            return dateValue(text);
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
    const pugi::xml_node found = property(index);
    pugi::xml_node element = valueElement(found);
    if (!found || !element)
        return false;
    const char* local = "lpwstr";
    QString text;
    try {
        switch (typeOfElement(element)) {
        case Number:
            text = QString::number(value.toInt());
            local = "i4";
            break;
        case Float:
            text = OleVariant(value.toDouble()).toString();
            local = "r8";
            break;
        case Boolean:
            text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            local = "bool";
            break;
        case Date:
            text = dateText(value.changeType(ole::VT_DATE).toDouble());
            local = "filetime";
            break;
        case String:
            text = value.toString();
            break;
        }
    } catch (const ole::EOleSysError&) {
        text = value.toString();
        local = "lpwstr";
    }
    const std::string newName = renamed(element, local);
    if (newName == element.name() && textOf(element) == text)
        return false;
    element.set_name(newName.c_str());
    element.text().set(text.toUtf8().constData());
    FPart->markChanged();
    return true;
}

int CustomProperties::indexOf(const QString& name) const
{
    const int total = count();
    for (int index = 0; index < total; ++index)
        if (this->name(index).compare(name, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

} // namespace scribane::word
