#pragma once
// Saving persisted objects in the serializer's binary and XML forms.
//
// The whole output is built in memory first: nothing reaches the stream or
// the file unless the save succeeded. Files are written atomically (a
// temporary file beside the target, renamed into place).

#include "persistence/serialization_types.h"

#include <QByteArray>
#include <QString>

class QIODevice;

namespace scribane {

class TSerializableObject;

// The object in the given mode (smBinary or smXML), flags and version (0: the
// object's own). Raises "Not implemented: " for another mode and the
// "Not supported: ..." messages for a version out of range, and for a binary
// save with CompactValidation (unless the object has no properties) or a
// compact binary save of anything holding a nil object, string list or list.
QByteArray SaveToBytes(TSerializableObject& AObject, TSerializationMode ASaveMode, TSerializationFlags ASaveFlags,
                       int AEnforceVersion = 0);
// The same, written at the stream's current position.
void SaveToStream(TSerializableObject& AObject, QIODevice& AStream, TSerializationMode ASaveMode,
                  TSerializationFlags ASaveFlags, int AEnforceVersion = 0);
// Creates the file's folder, then writes the file atomically.
void SaveToFile(TSerializableObject& AObject, const QString& AFileName, TSerializationMode ASaveMode,
                TSerializationFlags ASaveFlags, int AEnforceVersion = 0);
// Saves to the object's RegistryFileName and records the file facts
// (LoadedVersion, LoadedFromFileRegistry, LoadedFlags, LoadedMode) on it and
// everything it holds.
void SaveToFileRegistry(TSerializableObject& AObject, TSerializationMode ASaveMode, TSerializationFlags ASaveFlags);
// Saves to a file without recording anything.
void SaveToFileRegistry(TSerializableObject& AObject, const QString& AFileName, TSerializationMode ASaveMode,
                        TSerializationFlags ASaveFlags);
void SaveToFileRegistry(TSerializableObject& AObject, const QString& AFileName, TFileRegistryFolderType AFolderType,
                        TSerializationMode ASaveMode, TSerializationFlags ASaveFlags);
// The object saved with no flags and its own version, as text.
QString ToString(TSerializableObject& AObject, TSerializationMode ASaveMode);

// A floating-point value as the serializer writes it: "." as decimal
// separator, 15 significant digits, "1E15" and "5E-5" forms.
QString SerializerFloatToText(double AValue);

} // namespace scribane
