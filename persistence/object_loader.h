#pragma once
// Loading persisted objects from the serializer's binary and XML forms, all
// versions and flags, tolerant of changed classes: stored properties are
// matched by position and name, unknown ones become dynamic records, unknown
// class names become anonymous objects.
//
// Saved files are outside input: a truncated, corrupted or hostile stream
// ends in an exception, never in reading bytes that are not there.

#include "persistence/class_registry.h"
#include "persistence/serialization_types.h"

#include <QString>

#include <memory>

class QIODevice;

namespace scribane {

class TSerializableObject;

// What the data at the stream's position is (the position is kept):
// smBinary, smXML, smOldXML (the RTTI XML form), smUnknownXML or smIni.
// Anything else raises "Not implemented: " with the first byte.
TSerializationMode DetectSerializationMode(QIODevice& AStream);
// The same for a file.
TSerializationMode DetectSerializationMode(const QString& AFileName);

// Reads one object from the stream's position: a new object of the stored
// class (AClass itself when the names match, an anonymous object for a name
// no class bears). Null when the stream is at its end.
std::unique_ptr<TSerializableObject> LoadFromStream(const TClassInfo* AClass, QIODevice& AStream);
template <class T>
std::unique_ptr<TSerializableObject> LoadFromStream(QIODevice& AStream)
{
    return LoadFromStream(ClassOf<T>(), AStream);
}
// Fills an existing object from the stream.
void LoadFromStreamInto(TSerializableObject& AObject, QIODevice& AStream);

// Sets RegistryFileName, then fills the object from the file when it exists
// and is not empty. Failures carry " in file " and the name.
void LoadFromFile(TSerializableObject& AObject, const QString& AFileName);
void LoadFromFileRegistry(TSerializableObject& AObject, const QString& AFileName, TFileRegistryFolderType AFolderType);

// The root keys of the system registry that older versions stored data under.
enum TRegistryRootKey {
    HKEY_CLASSES_ROOT,
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE,
    HKEY_USERS,
    HKEY_PERFORMANCE_DATA,
    HKEY_CURRENT_CONFIG,
    HKEY_DYN_DATA
};
struct TRegistryPlace {
    TFileRegistryFolderType FolderType;
    QString FileName;
};
// The file-registry place of a registry location: HKEY_CURRENT_USER is
// frftUser, HKEY_LOCAL_MACHINE frftAdmin; the path loses its first level.
TRegistryPlace RegistryPathToFileName(const QString& AFileName, TRegistryRootKey ARegKey, const QString& ARegPath);
void LoadFromFileRegistry(TSerializableObject& AObject, const QString& AFileName, TRegistryRootKey ARegKey,
                          const QString& ARegPath);

} // namespace scribane
