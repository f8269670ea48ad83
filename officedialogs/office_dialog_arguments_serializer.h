#pragma once
// The JSON form of argument sets and argument-set lists, as a search line
// stores the formatting of each side. Only set arguments are written; member
// order is part of the form:
//   {"ClassName":"TOfficeDialogArgumentsList","List":[
//     {"ClassName":"TWordFormatFontArgs","Arguments":[
//       {"Name":"Bold","Type":"$000B","Value":"True"}]}]}
// A list or set with nothing set is "{}".

#include "officedialogs/office_dialog_arguments_list.h"

#include <nlohmann/json.hpp>

namespace scribane::officedialogs {

using OrderedJson = nlohmann::ordered_json;

// Malformed JSON text of argument sets.
SCRIBANE_EXCEPTION_CLASS(EOfficeDialogArgumentsFormatError, Exception);

class TOfficeDialogArgumentsSerializer {
public:
    static QString ToString(const TOfficeDialogArguments& aArguments);
    static OrderedJson ToJSON(const TOfficeDialogArguments& aArguments);
    // Adds "ClassName" and "Arguments" to `aJSON`; nothing when no argument is set.
    static void ToJSON(const TOfficeDialogArguments& aArguments, OrderedJson& aJSON);
    // A new set read from a set object; null for an object without
    // "ClassName". Raises for an unregistered class and malformed elements.
    static std::unique_ptr<TOfficeDialogArguments> FromJSON(const OrderedJson& aJSON);
    static void FromJSON(const OrderedJson& aJSON, std::unique_ptr<TOfficeDialogArguments>& aArguments);
};

class TOfficeDialogArgumentsListSerializer {
public:
    static QString ToString(const TOfficeDialogArgumentsList& aArguments);
    static OrderedJson ToJSON(const TOfficeDialogArgumentsList& aArguments);
    // Adds "ClassName" and "List" to `aJSON`; nothing when no set has a set argument.
    static void ToJSON(const TOfficeDialogArgumentsList& aArguments, OrderedJson& aJSON);
    // A new list, or null when the text holds no list or no set with a set
    // argument. Raises for text that is not a JSON object and for malformed
    // elements; an element without "ClassName" and an argument whose "Type"
    // is not an integer (or is -1) are ignored.
    static std::unique_ptr<TOfficeDialogArgumentsList> FromString(const QString& aStr);
    static std::unique_ptr<TOfficeDialogArgumentsList> FromJSON(const OrderedJson& aJSON);
    // Adds the sets read to `aArguments` without clearing it first.
    static void FromJSON(const OrderedJson& aJSON, TOfficeDialogArgumentsList& aArguments);
};

} // namespace scribane::officedialogs
