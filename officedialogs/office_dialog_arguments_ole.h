#pragma once
// Moves argument values between an argument set and an automation object:
// a Word built-in dialog (fields by argument name) or a formatting object
// such as Find.Font (members by object-model name, dotted paths resolved).

#include "officedialogs/office_dialog_arguments.h"
#include "platform/ole/ole_object.h"

namespace scribane::officedialogs {

// The interface of Word's built-in dialog objects (Dialogs.Item).
inline constexpr const char* WordDialogInterfaceId = "{000209B8-0000-0000-C000-000000000046}";

class TOfficeDialogArguments_OLE {
public:
    // Writes every set argument into `aOLE`, in declaration order. On a
    // built-in dialog the argument names are used, elsewhere their OLEName
    // ("TextColor.RGB" writes RGB of the TextColor object). A member the
    // target lacks, or whose current value cannot be read, is skipped; the
    // value is converted to the type of the member's current value. A
    // conversion or write error ends the binding (earlier writes stay).
    static void BindArgumentsToOLE(const TOfficeDialogArguments& aArguments, const OleVariant& aOLE);
    // Reads every argument from the member of the same name of `aOLE`; a
    // member that cannot be found or read leaves its argument as it was, an
    // EMPTY value unsets it. Raises nothing.
    static void BindOLEToArguments(const OleVariant& aOLE, TOfficeDialogArguments& aArguments);
};

} // namespace scribane::officedialogs
