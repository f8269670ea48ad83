#pragma once
// The enumerations by which callers save, load and place persisted objects,
// with the identifiers the messages and files use.

#include "persistence/enum_set.h"
#include "platform/rtl/exception.h"

#include <QString>

namespace scribane {

SCRIBANE_EXCEPTION_CLASS(ENotSupported, Exception);
SCRIBANE_EXCEPTION_CLASS(ERangeError, Exception);

enum TSerializationMode { smBinary, smIni, smXML, smDFM, smRegistry, smOldXML, smUnknownXML };
enum TSerializationFlag { sfObscured, sfCompact, sfCompactValidation };
enum TPropertySerializationFlag { psfObscured, psfCDATA };
// Any stored number (0..65535) is a value of the type, known or not.
enum TSerializableValueType : int {
    svtUnknown,
    svtString,
    svtInteger,
    svtWord,
    svtBoolean,
    svtFloat,
    svtInt64,
    svtSerializableObject,
    svtStringList,
    svtObjectList
};
enum TFileRegistryFolderType { frftUser, frftAdmin, frftHidden, frftUserData, frftPublicDocuments };

using TSerializationFlags = TEnumSet<TSerializationFlag>;
using TPropertySerializationFlags = TEnumSet<TPropertySerializationFlag>;

// "svtString" to "svtInt64".
inline bool IsSimpleValueType(TSerializableValueType t)
{
    return t >= svtString && t <= svtInt64;
}
// "svtSerializableObject", "svtStringList" and "svtObjectList".
inline bool IsComplexValueType(TSerializableValueType t)
{
    return t >= svtSerializableObject && t <= svtObjectList;
}

// Identifiers as declared ("svtString", "smXML", "sfCompact", ...); a value
// outside the enumeration gives its number.
QString ValueTypeName(TSerializableValueType value);
QString SerializationModeName(TSerializationMode value);
QString SerializationFlagName(TSerializationFlag value);
QString PropertySerializationFlagName(TPropertySerializationFlag value);
QString FileRegistryFolderTypeName(TFileRegistryFolderType value);

} // namespace scribane
