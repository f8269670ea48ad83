#pragma once
// The registry stand-in: a per-user store of typed values (strings and
// 32-bit integers) under keys, kept in one JSON file under the XDG config
// folder and shaped like the run-time library's registry object: choose a
// root, open a key, read, write and delete values and keys. Key and value
// names compare without regard to letter case and keep the case they were
// written with; "\" separates key names. Every change is written to the file
// at once (a temporary file renamed into place, under a lock file, so two
// processes never lose each other's changes). A new machine has an empty
// store. A store file that cannot be read (not JSON, a key or value of the
// wrong shape, a value without data, nesting deeper than the store can hold)
// makes every call that reads it raise "The registry store <file> is
// damaged" and is left as it is; keys are made at most 240 levels deep.

#include "platform/rtl/exception.h"

#include <QString>
#include <QStringList>

namespace scribane::platform {

SCRIBANE_EXCEPTION_CLASS(ERegistryException, Exception);

enum class RegistryRoot { CurrentUser, LocalMachine };

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
    int NumSubKeys = 0;
    int NumValues = 0;
};

// "<XDG config folder>/Quorvel/registry.json".
QString defaultRegistryStoreFile();

class TRegistry {
public:
    explicit TRegistry(QString storeFile = defaultRegistryStoreFile());

    RegistryRoot RootKey() const { return FRoot; }
    // Choosing a root closes the open key.
    void SetRootKey(RegistryRoot root);
    const QString& StoreFile() const { return FStoreFile; }

    // Opens `key`: from the root when it starts with "\" or no key is open,
    // else below the open key. With `canCreate` missing keys are made.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    // The open key's path from the root, without a leading "\"; empty when
    // none is open.
    const QString& CurrentPath() const { return FCurrentPath; }
    bool HasOpenKey() const { return FOpen; }

    bool KeyExists(const QString& key) const;
    // Deletes `key` with everything below it; false when it does not exist.
    bool DeleteKey(const QString& key);

    bool ValueExists(const QString& name) const;
    TRegDataType GetDataType(const QString& name) const;
    // An empty text when the value is missing; "Invalid data type for '%s'"
    // when it is not a string.
    QString ReadString(const QString& name) const;
    // "Failed to get data for '%s'" when missing, "Invalid data type for
    // '%s'" when not an integer.
    int ReadInteger(const QString& name) const;
    bool ReadBool(const QString& name) const { return ReadInteger(name) != 0; }
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }
    bool DeleteValue(const QString& name);

    bool GetKeyInfo(TRegKeyInfo& info) const;
    QStringList GetValueNames() const;
    QStringList GetKeyNames() const;

private:
    QString resolve(const QString& key) const;
    void requireOpen() const;
    void requireWritable() const;

    QString FStoreFile;
    RegistryRoot FRoot = RegistryRoot::CurrentUser;
    QString FCurrentPath;
    bool FOpen = false;
    bool FReadOnly = false;
};

} // namespace scribane::platform
