/*
 * Emulates a registry in one JSON file: two root nodes, each a tree of keys with typed values,
 * whose names are matched without regard to case. Each TRegistry call takes the store lock, loads
 * and checks the whole file, and works on the tree in memory. A change writes the whole file back.
 * Nothing is cached between calls, so separate instances and processes see each other's changes.
 * TRegistry itself keeps only the root, the open key's normalised path and the read-only flag.
 */
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/system/whole_file.h"
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace scribane::platform {

using Json = nlohmann::ordered_json;

namespace {

// The file holds {"HKEY_CURRENT_USER": node, "HKEY_LOCAL_MACHINE": node}; a
// node is {"keys": {name: node}, "values": {name: {"type": "string"|"dword",
// "data": ...}}}.
const char* rootName(RegistryRoot root)
{
    // Any root other than LocalMachine maps to the current-user node.
    return root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Serialises users of the store within this process; the flock in StoreLock serialises them across
// processes.
std::mutex storeMutex;

// Holds the store's lock file (flock) while the store is read or changed.
class StoreLock {
public:
    // The mutex is taken first and held for the object's whole life. The directory is created so
    // the lock file can be opened. If the lock file cannot be opened, the work goes on under the
    // in-process mutex alone.
    StoreLock(const QString& storeFile, bool exclusive) : FGuard(storeMutex)
    {
        QDir().mkpath(QFileInfo(storeFile).path());
        FFd = ::open(QFile::encodeName(storeFile + QStringLiteral(".lock")).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (FFd >= 0) {
            // A wait interrupted by a signal is retried; any other failure leaves the store
            // without a cross-process lock. Shared locks serve reads, and exclusive locks serve
            // changes.
            while (::flock(FFd, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
            }
        }
    }
    ~StoreLock()
    {
        if (FFd >= 0)
            ::close(FFd);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

private:
    std::lock_guard<std::mutex> FGuard;
    int FFd = -1;
};

// How deep the file's JSON may nest: deep enough for keys nested
// `MaxKeyDepth` levels, shallow enough to write and compare without running
// out of stack.
constexpr int MaxJsonDepth = 512;
// Creating paths deeper than this is refused, which keeps the file within MaxJsonDepth. Each key
// level adds two JSON levels (the node and its "keys"), so 240 levels stay under 512.
constexpr int MaxKeyDepth = 240;

[[noreturn]] void throwDamaged(const QString& storeFile)
{
    throw ERegistryException(QStringLiteral("The registry store %1 is damaged").arg(storeFile));
}

// A dword is accepted as an unsigned number up to 0xFFFFFFFF or a signed one down to INT32_MIN;
// for example 4294967295 and -5 pass, but 4294967296 does not. Types other than string,
// expand_string and dword pass without any check on their data.
bool isSoundValue(const Json& value)
{
    if (!value.is_object())
        return false;
    const auto type = value.find("type");
    const auto data = value.find("data");
    if (type == value.end() || !type->is_string() || data == value.end())
        return false;
    const std::string& kind = type->get_ref<const std::string&>();
    if (kind == "string" || kind == "expand_string")
        return data->is_string();
    if (kind == "dword") {
        if (data->is_number_unsigned())
            return data->get<std::uint64_t>() <= 0xFFFFFFFFu;
        return data->is_number_integer() && data->get<std::int64_t>() >= INT32_MIN;
    }
    return true;
}

// A node is an object whose "keys" (when there) is an object of nodes and
// whose "values" (when there) is an object of sound values; other members
// are left alone. The depth is bounded by the parse.
bool isSoundNode(const Json& node)
{
    if (!node.is_object())
        return false;
    if (const auto keys = node.find("keys"); keys != node.end()) {
        if (!keys->is_object())
            return false;
        for (const auto& child : *keys) {
            if (!isSoundNode(child))
                return false;
        }
    }
    if (const auto values = node.find("values"); values != node.end()) {
        if (!values->is_object())
            return false;
        for (const auto& value : *values) {
            if (!isSoundValue(value))
                return false;
        }
    }
    return true;
}

Json loadStore(const QString& storeFile)
{
    QFile file(storeFile);
    // A missing or unreadable file reads as an empty store, so the first write creates the file.
    if (!file.open(QIODevice::ReadOnly))
        return Json::object();
    const QByteArray bytes = file.readAll();
    bool tooDeep = false;
    // Once the limit is passed, every later element is discarded as well, and tooDeep stays set so
    // the whole store is rejected.
    const Json::parser_callback_t limitDepth = [&tooDeep](int depth, nlohmann::json::parse_event_t, Json&) {
        if (depth > MaxJsonDepth)
            tooDeep = true;
        return !tooDeep;
    };
    // With exceptions turned off, bad JSON comes back discarded instead of throwing, so every kind
    // of damage ends in throwDamaged.
    Json store = Json::parse(bytes.constBegin(), bytes.constEnd(), limitDepth, false);
    if (tooDeep || store.is_discarded() || !store.is_object())
        throwDamaged(storeFile);
    for (const char* root : {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}) {
        const auto node = store.find(root);
        // Only the two root nodes are checked; other top-level members are kept and written back
        // untouched.
        if (node != store.end() && !isSoundNode(*node))
            throwDamaged(storeFile);
    }
    return store;
}

void saveStore(const QString& storeFile, const Json& store)
{
    // The whole store is rewritten, indented by two spaces, on each change.
    const std::string text = store.dump(2);
    const QString reason = platform::writeWholeFile(storeFile, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    if (!reason.isEmpty())
        throw ERegistryException(QStringLiteral("Cannot write the registry store %1: %2").arg(storeFile, reason));
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// The member of `object` named `name` without regard to case, or null.
Json* findMember(Json& object, const QString& name)
{
    if (!object.is_object())
        return nullptr;
    for (auto& [key, value] : object.items()) {
        // Names are compared as decoded UTF-8 text without regard to case; the first such member
        // in file order wins.
        if (fromUtf8(key).compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

const Json* findMember(const Json& object, const QString& name)
{
    return findMember(const_cast<Json&>(object), name);
}

bool eraseMember(Json& object, const QString& name)
{
    if (!object.is_object())
        return false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (fromUtf8(it.key()).compare(name, Qt::CaseInsensitive) == 0) {
            object.erase(it);
            return true;
        }
    }
    return false;
}

QStringList splitKey(const QString& path)
{
    // Empty parts are dropped, so `\A\\B\` and `A\B` name the same key.
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// The node at `path` below the root, or null; with `create` missing keys are
// made on the way.
Json* findNode(Json& store, RegistryRoot root, const QString& path, bool create)
{
    const QStringList parts = splitKey(path);
    // Only creating paths is limited; a lookup of a deeper path simply fails because no such node
    // exists.
    if (create && parts.size() > MaxKeyDepth)
        throw ERegistryException(QStringLiteral("The registry key %1 is nested too deeply").arg(path));
    // Even a lookup without create adds an empty root node and empty "keys" objects to the store
    // in memory. These reach the file only if the caller saves it.
    Json* node = &store[rootName(root)];
    if (node->is_null())
        *node = Json::object();
    for (const QString& part : parts) {
        Json& keys = (*node)["keys"];
        if (keys.is_null())
            keys = Json::object();
        Json* child = findMember(keys, part);
        if (!child) {
            if (!create)
                return nullptr;
            // A new key keeps the caller's spelling; later lookups of it ignore case.
            child = &keys[part.toStdString()];
            *child = Json::object();
        }
        node = child;
    }
    return node;
}

const Json* findValue(const Json& node, const QString& name)
{
    // node["values"] is used only after contains(), since const operator[] must not be given a
    // missing key.
    const Json* values = node.is_object() && node.contains("values") ? &node["values"] : nullptr;
    return values ? findMember(*values, name) : nullptr;
}

TRegDataType typeOf(const Json* value)
{
    if (!value || !value->is_object())
        return TRegDataType::rdUnknown;
    // Any type name other than the four listed, including a missing one, reads as rdUnknown, which
    // ValueExists treats as absent.
    const std::string type = value->value("type", std::string());
    if (type == "string")
        return TRegDataType::rdString;
    if (type == "expand_string")
        return TRegDataType::rdExpandString;
    if (type == "dword")
        return TRegDataType::rdInteger;
    if (type == "binary")
        return TRegDataType::rdBinary;
    return TRegDataType::rdUnknown;
}

} // namespace

QString defaultRegistryStoreFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Quorvel/registry.json");
}

TRegistry::TRegistry(QString storeFile) : FStoreFile(std::move(storeFile)) {}

void TRegistry::SetRootKey(RegistryRoot root)
{
    // The open key is closed because its path belongs to the old root.
    CloseKey();
    FRoot = root;
}

QString TRegistry::resolve(const QString& key) const
{
    // A key that starts with a backslash, or any key when none is open, is taken from the root;
    // otherwise it is relative to the open key. For example, with "Software\A" open, key "B" gives
    // "Software\A\B" and key "\B" gives "B".
    const QString joined = key.startsWith(QLatin1Char('\\')) || !FOpen
        ? key
        : FCurrentPath + QLatin1Char('\\') + key;
    return splitKey(joined).join(QLatin1Char('\\'));
}

void TRegistry::requireOpen() const
{
    if (!FOpen)
        throw ERegistryException(QStringLiteral("No registry key is open"));
}

void TRegistry::requireWritable() const
{
    requireOpen();
    if (FReadOnly)
        throw ERegistryException(QStringLiteral("The registry key %1 is open for reading only").arg(FCurrentPath));
}

bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    const QString path = resolve(key);
    bool found = false;
    if (canCreate) {
        // The existence check runs first, so opening a key that already exists does not rewrite
        // the file.
        StoreLock lock(FStoreFile, true);
        Json store = loadStore(FStoreFile);
        const bool existed = findNode(store, FRoot, path, false) != nullptr;
        findNode(store, FRoot, path, true);
        if (!existed)
            saveStore(FStoreFile, store);
        found = true;
    } else {
        StoreLock lock(FStoreFile, false);
        Json store = loadStore(FStoreFile);
        found = findNode(store, FRoot, path, false) != nullptr;
    }
    if (found) {
        FCurrentPath = path;
        FOpen = true;
        // Opening always clears read-only; OpenKeyReadOnly sets it again afterwards.
        FReadOnly = false;
    }
    return found;
}

bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    const bool found = OpenKey(key, false);
    // The key is opened writable first and marked read-only only on success; a failed open leaves
    // the previous key and mode unchanged.
    if (found)
        FReadOnly = true;
    return found;
}

void TRegistry::CloseKey()
{
    FOpen = false;
    FReadOnly = false;
    FCurrentPath.clear();
}

bool TRegistry::KeyExists(const QString& key) const
{
    StoreLock lock(FStoreFile, false);
    Json store = loadStore(FStoreFile);
    return findNode(store, FRoot, resolve(key), false) != nullptr;
}

bool TRegistry::DeleteKey(const QString& key)
{
    // The last part is the key to remove and the rest is its parent; removing a key drops its
    // whole subtree. An empty path, meaning the root itself, is never deleted.
    QStringList parts = splitKey(resolve(key));
    if (parts.isEmpty())
        return false;
    const QString last = parts.takeLast();
    StoreLock lock(FStoreFile, true);
    Json store = loadStore(FStoreFile);
    Json* parent = findNode(store, FRoot, parts.join(QLatin1Char('\\')), false);
    if (!parent || !parent->contains("keys") || !eraseMember((*parent)["keys"], last))
        return false;
    saveStore(FStoreFile, store);
    return true;
}

bool TRegistry::ValueExists(const QString& name) const
{
    return GetDataType(name) != TRegDataType::rdUnknown;
}

TRegDataType TRegistry::GetDataType(const QString& name) const
{
    // With no key open this returns rdUnknown instead of throwing as the Read methods do.
    if (!FOpen)
        return TRegDataType::rdUnknown;
    StoreLock lock(FStoreFile, false);
    Json store = loadStore(FStoreFile);
    const Json* node = findNode(store, FRoot, FCurrentPath, false);
    return node ? typeOf(findValue(*node, name)) : TRegDataType::rdUnknown;
}

QString TRegistry::ReadString(const QString& name) const
{
    requireOpen();
    StoreLock lock(FStoreFile, false);
    Json store = loadStore(FStoreFile);
    const Json* node = findNode(store, FRoot, FCurrentPath, false);
    const Json* value = node ? findValue(*node, name) : nullptr;
    // A missing value reads as an empty string, whereas ReadInteger throws.
    if (!value)
        return QString();
    const TRegDataType type = typeOf(value);
    if (type != TRegDataType::rdString && type != TRegDataType::rdExpandString)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    return fromUtf8(value->at("data").get<std::string>());
}

int TRegistry::ReadInteger(const QString& name) const
{
    requireOpen();
    StoreLock lock(FStoreFile, false);
    Json store = loadStore(FStoreFile);
    const Json* node = findNode(store, FRoot, FCurrentPath, false);
    const Json* value = node ? findValue(*node, name) : nullptr;
    if (!value)
        throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
    if (typeOf(value) != TRegDataType::rdInteger)
        throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
    // Data is read as int64 and wrapped through uint32, so a stored 4294967295 and a stored -1
    // both read as -1.
    return static_cast<int>(static_cast<std::uint32_t>(value->at("data").get<std::int64_t>()));
}

namespace {
void writeValue(const QString& storeFile, RegistryRoot root, const QString& path, const QString& name,
                const Json& value)
{
    StoreLock lock(storeFile, true);
    Json store = loadStore(storeFile);
    // With create set, the open key's path is made again if another process deleted it in the
    // meantime.
    Json* node = findNode(store, root, path, true);
    Json& values = (*node)["values"];
    if (values.is_null())
        values = Json::object();
    // An existing value whose name differs only in case is replaced, and keeps its stored
    // spelling.
    if (Json* existing = findMember(values, name))
        *existing = value;
    else
        values[name.toStdString()] = value;
    saveStore(storeFile, store);
}
} // namespace

void TRegistry::WriteString(const QString& name, const QString& value)
{
    requireWritable();
    writeValue(FStoreFile, FRoot, FCurrentPath, name,
               Json {{"type", "string"}, {"data", value.toStdString()}});
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    requireWritable();
    // Stored as uint32, so -1 is written as 4294967295; ReadInteger turns it back into -1.
    writeValue(FStoreFile, FRoot, FCurrentPath, name,
               Json {{"type", "dword"}, {"data", static_cast<std::uint32_t>(value)}});
}

bool TRegistry::DeleteValue(const QString& name)
{
    requireWritable();
    StoreLock lock(FStoreFile, true);
    Json store = loadStore(FStoreFile);
    Json* node = findNode(store, FRoot, FCurrentPath, false);
    // Returns false when the key or the value is missing; the file is rewritten only when
    // something was erased.
    if (!node || !node->contains("values") || !eraseMember((*node)["values"], name))
        return false;
    saveStore(FStoreFile, store);
    return true;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& info) const
{
    // info is reset first, so it holds zero counts whenever false is returned.
    info = TRegKeyInfo {};
    if (!FOpen)
        return false;
    StoreLock lock(FStoreFile, false);
    Json store = loadStore(FStoreFile);
    const Json* node = findNode(store, FRoot, FCurrentPath, false);
    if (!node)
        return false;
    if (node->contains("keys"))
        info.NumSubKeys = static_cast<int>((*node)["keys"].size());
    if (node->contains("values"))
        info.NumValues = static_cast<int>((*node)["values"].size());
    return true;
}

namespace {
// Names come out in file order with their stored spelling. The list is empty when no key is open,
// the key is gone, or it has no such member.
QStringList memberNames(const QString& storeFile, RegistryRoot root, const QString& path, bool open,
                        const char* member)
{
    QStringList names;
    if (!open)
        return names;
    StoreLock lock(storeFile, false);
    Json store = loadStore(storeFile);
    const Json* node = findNode(store, root, path, false);
    if (node && node->contains(member)) {
        for (const auto& [key, value] : (*node)[member].items())
            names << fromUtf8(key);
    }
    return names;
}
} // namespace

QStringList TRegistry::GetValueNames() const
{
    return memberNames(FStoreFile, FRoot, FCurrentPath, FOpen, "values");
}

QStringList TRegistry::GetKeyNames() const
{
    return memberNames(FStoreFile, FRoot, FCurrentPath, FOpen, "keys");
}

} // namespace scribane::platform
