#pragma once
// Reading values of older versions out of the registry stand-in: each reader
// falls back to a default when the value is missing or of another kind, and
// can delete the value afterwards; a key left empty can go with it.

#include "platform/registry/registry.h"

#include <QString>

#include <memory>

namespace scribane {

using platform::TRegistry;

int RegReadIntegerDef(TRegistry& registry, const QString& name, int defaultValue, bool deleteValue);
// A Boolean is stored as an integer; non-zero is true.
bool RegReadBoolDef(TRegistry& registry, const QString& name, bool defaultValue, bool deleteValue);
QString RegReadStringDef(TRegistry& registry, const QString& name, const QString& defaultValue, bool deleteValue);

// Opens `key` for reading. A store that cannot be read holds no keys: its
// fault is logged (each fault once while the program runs) and the file is
// left as it is.
bool RegOpenKeyReadOnlyOrAbsent(TRegistry& registry, const QString& key);
// Logs `e` at error level unless the same fault was logged before.
void LogRegistryFaultOnce(const platform::ERegistryException& e);
void ResetRegistryDamageLogForTesting();

// Closes the open key; with `deleteIfEmpty` deletes `keyName` (from the
// root) when the key held neither values nor subkeys.
void RegCloseAndDeleteIfEmpty(TRegistry& registry, bool deleteIfEmpty, const QString& keyName);
// The same, then frees the registry object (also when the first step raises).
void RegFreeAndDeleteIfEmpty(std::unique_ptr<TRegistry>& registry, bool deleteIfEmpty, const QString& keyName);

} // namespace scribane
