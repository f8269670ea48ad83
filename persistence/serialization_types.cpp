/*
 * Maps each enumeration value to its declared identifier by indexing a table of names kept in
 * declaration order.
 */
#include "persistence/serialization_types.h"

#include <array>

namespace scribane {

namespace {

template <size_t N>
QString nameOf(const std::array<const char*, N>& names, int value)
{
    // An out-of-range value, such as a stored value type of 12, is returned as "12" instead of
    // indexing past the table.
    if (value < 0 || value >= static_cast<int>(N))
        return QString::number(value);
    return QString::fromLatin1(names[static_cast<size_t>(value)]);
}

} // namespace

QString ValueTypeName(TSerializableValueType value)
{
    // Entries must stay in the enumeration's order, or every later value gets the wrong name.
    static constexpr std::array names{"svtUnknown",  "svtString",     "svtInteger",
                                      "svtWord",     "svtBoolean",    "svtFloat",
                                      "svtInt64",    "svtSerializableObject", "svtStringList",
                                      "svtObjectList"};
    return nameOf(names, value);
}

QString SerializationModeName(TSerializationMode value)
{
    static constexpr std::array names{"smBinary", "smIni", "smXML", "smDFM", "smRegistry", "smOldXML", "smUnknownXML"};
    return nameOf(names, value);
}

QString SerializationFlagName(TSerializationFlag value)
{
    // `FlagsAsString` and `SetFlagsAsString` rely on each of these names starting with "sf".
    static constexpr std::array names{"sfObscured", "sfCompact", "sfCompactValidation"};
    return nameOf(names, value);
}

QString PropertySerializationFlagName(TPropertySerializationFlag value)
{
    static constexpr std::array names{"psfObscured", "psfCDATA"};
    return nameOf(names, value);
}

QString FileRegistryFolderTypeName(TFileRegistryFolderType value)
{
    static constexpr std::array names{"frftUser", "frftAdmin", "frftHidden", "frftUserData", "frftPublicDocuments"};
    return nameOf(names, value);
}

} // namespace scribane
