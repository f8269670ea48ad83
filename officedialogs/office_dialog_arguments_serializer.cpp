/*
 * Converts argument sets and lists to and from JSON with nlohmann ordered_json, which keeps
 * members in insertion order. Writing takes each set's Changed names and stores Name, a hex Type
 * code and VariantToText of the value; the list writer keeps only sets that wrote something.
 * Reading checks the list's ClassName tag, builds each set through the class registry and turns
 * each Value text back into a variant of its Type code.
 */
#include "officedialogs/office_dialog_arguments_serializer.h"

#include <optional>

namespace scribane::officedialogs {

namespace {

// Written as the list's ClassName and required on reading; an object with any other ClassName
// reads as holding no list.
const char* const ListClassName = "TOfficeDialogArgumentsList";

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

QString render(const OrderedJson& json)
{
    return fromUtf8(json.dump(-1, ' ', false, OrderedJson::error_handler_t::replace));
}

[[noreturn]] void malformed(const QString& message)
{
    throw EOfficeDialogArgumentsFormatError(message);
}

// The type code as "$" and at least four upper-case hexadecimal digits.
QString typeText(ole::VarType type)
{
    // Width 4 is a minimum padded with zeros: type 11 gives "$000B".
    return QStringLiteral("$") + QStringLiteral("%1").arg(static_cast<uint>(type), 4, 16, QLatin1Char('0')).toUpper();
}

const OrderedJson& member(const OrderedJson& object, const char* name, const char* context)
{
    const auto found = object.find(name);
    if (found == object.end())
        malformed(QStringLiteral("The %1 has no member \"%2\".").arg(QLatin1String(context), QLatin1String(name)));
    return *found;
}

// The text of a member given as a string or a number.
QString scalarText(const OrderedJson& value, const char* name)
{
    if (value.is_string())
        return fromUtf8(value.get<std::string>());
    // A number is taken by its JSON text, so Type 11 reads as "11" and Value 1.5 as "1.5".
    if (value.is_number())
        return fromUtf8(value.dump());
    malformed(QStringLiteral("The member \"%1\" of an argument is neither a string nor a number.").arg(QLatin1String(name)));
}

// "Type" as an integer: decimal, or hexadecimal after "$"; nothing when the
// text is no integer.
std::optional<qlonglong> typeCode(const QString& text)
{
    bool ok = false;
    // "$000B" parses base 16 to 11 and "11" base 10 to 11; "$", "" or "B" fail and give nothing.
    const qlonglong code = text.startsWith(QLatin1Char('$')) ? text.mid(1).toLongLong(&ok, 16) : text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return code;
}

OleVariant convertValue(const QString& text, std::uint16_t type)
{
    try {
        switch (type) {
        case ole::VT_NULL:
            // NULL is written as empty text, so only empty text reads back as NULL; other text
            // raises a type mismatch that is reported as EConvertError.
            if (!text.isEmpty())
                throw ole::EOleSysError(ole::DISP_E_TYPEMISMATCH);
            return OleVariant::null();
        case ole::VT_ERROR:
            return OleVariant::error(OleVariant(text).toInt());
        default:
            return OleVariant(text).changeType(static_cast<ole::VarType>(type));
        }
    } catch (const ole::EOleError& error) {
        throw EConvertError(QStringLiteral("The value \"%1\" cannot be read as type %2: %3")
                                .arg(text, typeText(static_cast<ole::VarType>(type)), error.message()));
    }
}

void readArgument(const OrderedJson& element, TOfficeDialogArguments& arguments)
{
    if (!element.is_object())
        malformed(QStringLiteral("An element of \"Arguments\" is not an object."));
    // Value and Type are required and read before the type is judged, so an element missing Value
    // raises even if its Type is -1.
    const QString valueText = scalarText(member(element, "Value", "argument"), "Value");
    const QString typeTextRead = scalarText(member(element, "Type", "argument"), "Type");
    const auto code = typeCode(typeTextRead);
    // An unreadable or -1 Type skips the element quietly, before Name is checked at all.
    if (!code || *code == -1)
        return;
    if (*code < 0 || *code > 0xFFFF)
        malformed(QStringLiteral("The type code %1 is out of range.").arg(*code));
    // Converted before the name is looked at, so a bad value raises even for a name the class
    // lacks.
    const OleVariant value = convertValue(valueText, static_cast<std::uint16_t>(*code));
    const OrderedJson& nameJson = member(element, "Name", "argument");
    if (!nameJson.is_string())
        malformed(QStringLiteral("The member \"Name\" of an argument is not a string."));
    const QString name = fromUtf8(nameJson.get<std::string>());
    // A known name is stored, an EMPTY result unsetting it; Changed or IsChanged raise; any other
    // name is skipped without error.
    if (arguments.HasArgument(name))
        arguments.SetOfficeValue(name, value);
    else if (TOfficeDialogArguments::IsSetProperty(name))
        malformed(QStringLiteral("\"%1\" is a read-only property of %2, not an argument.").arg(name, arguments.ClassName()));
}

} // namespace

QString TOfficeDialogArgumentsSerializer::ToString(const TOfficeDialogArguments& aArguments)
{
    return render(ToJSON(aArguments));
}

OrderedJson TOfficeDialogArgumentsSerializer::ToJSON(const TOfficeDialogArguments& aArguments)
{
    OrderedJson json = OrderedJson::object();
    ToJSON(aArguments, json);
    return json;
}

void TOfficeDialogArgumentsSerializer::ToJSON(const TOfficeDialogArguments& aArguments, OrderedJson& aJSON)
{
    const QStringList changed = aArguments.Changed();
    // Leaving aJSON untouched is the signal the list writer uses to drop a set with nothing set.
    if (changed.isEmpty())
        return;
    OrderedJson list = OrderedJson::array();
    for (const QString& name : changed) {
        const OleVariant value = aArguments.GetOfficeValue(name);
        OrderedJson argument = OrderedJson::object();
        argument["Name"] = utf8(name);
        // The variant's own type is stored, so reading back restores that type and not only the
        // text.
        argument["Type"] = utf8(typeText(value.vt()));
        argument["Value"] = utf8(VariantToText(value));
        list.push_back(std::move(argument));
    }
    aJSON["ClassName"] = utf8(aArguments.ClassName());
    aJSON["Arguments"] = std::move(list);
}

std::unique_ptr<TOfficeDialogArguments> TOfficeDialogArgumentsSerializer::FromJSON(const OrderedJson& aJSON)
{
    std::unique_ptr<TOfficeDialogArguments> arguments;
    FromJSON(aJSON, arguments);
    return arguments;
}

void TOfficeDialogArgumentsSerializer::FromJSON(const OrderedJson& aJSON, std::unique_ptr<TOfficeDialogArguments>& aArguments)
{
    // Reset first, so a raise or an early return leaves null.
    aArguments.reset();
    if (!aJSON.is_object())
        malformed(QStringLiteral("An element of \"List\" is not an object."));
    const auto className = aJSON.find("ClassName");
    if (className == aJSON.end())
        return;
    // A non-string ClassName is looked up by its JSON text, e.g. 5 becomes "5" and must match a
    // registered name.
    const QString name = className->is_string() ? fromUtf8(className->get<std::string>()) : fromUtf8(className->dump());
    const TOfficeDialogArgumentsClass argumentClass = FindOfficeDialogArgumentsClass(name);
    if (!argumentClass)
        malformed(QStringLiteral("Class \"%1\" is not a valid TOfficeDialogArguments descendant!").arg(name));
    auto arguments = TOfficeDialogArguments::Create(argumentClass);
    const OrderedJson& list = member(aJSON, "Arguments", "argument set");
    if (!list.is_array())
        malformed(QStringLiteral("The member \"Arguments\" is not an array."));
    for (const OrderedJson& element : list)
        readArgument(element, *arguments);
    // Handed over only after every element is read, so a failure midway leaves aArguments null.
    aArguments = std::move(arguments);
}

QString TOfficeDialogArgumentsListSerializer::ToString(const TOfficeDialogArgumentsList& aArguments)
{
    return render(ToJSON(aArguments));
}

OrderedJson TOfficeDialogArgumentsListSerializer::ToJSON(const TOfficeDialogArgumentsList& aArguments)
{
    OrderedJson json = OrderedJson::object();
    ToJSON(aArguments, json);
    return json;
}

void TOfficeDialogArgumentsListSerializer::ToJSON(const TOfficeDialogArgumentsList& aArguments, OrderedJson& aJSON)
{
    OrderedJson list = OrderedJson::array();
    for (const auto& arguments : aArguments) {
        OrderedJson set = OrderedJson::object();
        TOfficeDialogArgumentsSerializer::ToJSON(*arguments, set);
        if (!set.empty())
            list.push_back(std::move(set));
    }
    if (list.empty())
        return;
    aJSON["ClassName"] = ListClassName;
    aJSON["List"] = std::move(list);
}

std::unique_ptr<TOfficeDialogArgumentsList> TOfficeDialogArgumentsListSerializer::FromString(const QString& aStr)
{
    OrderedJson json;
    try {
        json = OrderedJson::parse(aStr.toStdString());
    } catch (const nlohmann::json::exception& error) {
        malformed(QStringLiteral("The formatting text is not valid JSON: %1").arg(QString::fromUtf8(error.what())));
    }
    return FromJSON(json);
}

std::unique_ptr<TOfficeDialogArgumentsList> TOfficeDialogArgumentsListSerializer::FromJSON(const OrderedJson& aJSON)
{
    auto list = std::make_unique<TOfficeDialogArgumentsList>();
    FromJSON(aJSON, *list);
    // Zero sets read, whether from "{}", another ClassName or only unset sets, gives null instead
    // of an empty list.
    if (list->Count() == 0)
        return nullptr;
    return list;
}

void TOfficeDialogArgumentsListSerializer::FromJSON(const OrderedJson& aJSON, TOfficeDialogArgumentsList& aArguments)
{
    if (!aJSON.is_object())
        malformed(QStringLiteral("The formatting text is not a JSON object."));
    const auto className = aJSON.find("ClassName");
    // A missing or different tag, or a missing List, returns without error and adds nothing.
    if (className == aJSON.end() || !className->is_string() || className->get<std::string>() != ListClassName)
        return;
    const auto list = aJSON.find("List");
    if (list == aJSON.end())
        return;
    if (!list->is_array())
        malformed(QStringLiteral("The member \"List\" is not an array."));
    for (const OrderedJson& element : *list) {
        auto arguments = TOfficeDialogArgumentsSerializer::FromJSON(element);
        // Sets with nothing set are dropped; a second element of a class already on the list makes
        // Add raise EListError, and sets added before it stay in aArguments.
        if (arguments && arguments->IsChanged())
            aArguments.Add(arguments);
    }
}

} // namespace scribane::officedialogs
