/*
 * Reads registry values with defaults, optionally deletes what was read, and removes keys left
 * empty. Faults on opening are logged once per distinct message, in a set guarded by a mutex and
 * shared by all threads.
 */
#include "foundation/files/registry_helpers.h"

#include "foundation/logging/logging.h"

#include <QSet>

#include <mutex>

namespace scribane {

using platform::TRegDataType;

namespace {
std::mutex loggedMutex;
QSet<QString> loggedFaults;
} // namespace

bool RegOpenKeyReadOnlyOrAbsent(TRegistry& registry, const QString& key)
{
    try {
        return registry.OpenKeyReadOnly(key);
    } catch (const platform::ERegistryException& e) {
        LogRegistryFaultOnce(e);
        return false;
    }
}

void LogRegistryFaultOnce(const platform::ERegistryException& e)
{
    {
        std::lock_guard<std::mutex> lock(loggedMutex);
        // Faults are told apart by their message text alone, so the same message from different
        // keys is logged once.
        if (loggedFaults.contains(e.message()))
            return;
        loggedFaults.insert(e.message());
    }
    // The log call comes after the lock is released, so the logger is never called while the set
    // is locked.
    DefaultLogger()->logError(QStringLiteral("The registry cannot be read and is left as it is: ") + e.message());
}

void ResetRegistryDamageLogForTesting()
{
    std::lock_guard<std::mutex> lock(loggedMutex);
    loggedFaults.clear();
}

namespace {
void deleteIfAsked(TRegistry& registry, const QString& name, bool deleteValue)
{
    if (deleteValue)
        registry.DeleteValue(name);
}
} // namespace

int RegReadIntegerDef(TRegistry& registry, const QString& name, int defaultValue, bool deleteValue)
{
    // A value of another type gives the default, yet it is still deleted when asked.
    const int result = registry.GetDataType(name) == TRegDataType::rdInteger ? registry.ReadInteger(name)
                                                                            : defaultValue;
    deleteIfAsked(registry, name, deleteValue);
    return result;
}

bool RegReadBoolDef(TRegistry& registry, const QString& name, bool defaultValue, bool deleteValue)
{
    // The default is passed as 1 or 0, and any non-zero integer that is read gives true.
    return RegReadIntegerDef(registry, name, defaultValue ? 1 : 0, deleteValue) != 0;
}

QString RegReadStringDef(TRegistry& registry, const QString& name, const QString& defaultValue, bool deleteValue)
{
    const TRegDataType type = registry.GetDataType(name);
    const QString result = type == TRegDataType::rdString || type == TRegDataType::rdExpandString
        ? registry.ReadString(name)
        : defaultValue;
    deleteIfAsked(registry, name, deleteValue);
    return result;
}

void RegCloseAndDeleteIfEmpty(TRegistry& registry, bool deleteIfEmpty, const QString& keyName)
{
    platform::TRegKeyInfo info;
    // The key's counts must be read before CloseKey; when GetKeyInfo fails, the key is closed but
    // never deleted.
    const bool counted = deleteIfEmpty && registry.GetKeyInfo(info);
    registry.CloseKey();
    if (counted && info.NumSubKeys == 0 && info.NumValues == 0)
        registry.DeleteKey(keyName);
}

void RegFreeAndDeleteIfEmpty(std::unique_ptr<TRegistry>& registry, bool deleteIfEmpty, const QString& keyName)
{
    // The guard resets the pointer in its destructor, so the object is freed even when closing or
    // deleting raises.
    struct Free {
        std::unique_ptr<TRegistry>& registry;
        ~Free() { registry.reset(); }
    } free {registry};
    if (registry)
        RegCloseAndDeleteIfEmpty(*registry, deleteIfEmpty, keyName);
}

} // namespace scribane
