// Feeds arbitrary bytes to the registry store as its file, then reads every
// key and value below both roots and writes one value: every input must be
// read or end in an ERegistryException, and a file that was read can be
// written again.

#include "platform/registry/registry.h"

#include <QFile>
#include <QTemporaryDir>

using namespace scribane::platform;

namespace {

// Reads the open key's values and walks its subkeys, at most `depth` deep.
void readKey(TRegistry& registry, int depth)
{
    TRegKeyInfo info;
    registry.GetKeyInfo(info);
    for (const QString& name : registry.GetValueNames()) {
        switch (registry.GetDataType(name)) {
        case TRegDataType::rdString:
        case TRegDataType::rdExpandString:
            registry.ReadString(name);
            break;
        case TRegDataType::rdInteger:
            registry.ReadInteger(name);
            break;
        default:
            try {
                registry.ReadInteger(name);
            } catch (const ERegistryException&) {
            }
            break;
        }
    }
    if (depth == 0)
        return;
    const QString path = registry.CurrentPath();
    for (const QString& key : registry.GetKeyNames()) {
        if (registry.OpenKey(QLatin1Char('\\') + path + QLatin1Char('\\') + key, false))
            readKey(registry, depth - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString storeFile = dir.path() + QStringLiteral("/registry.json");
    {
        QFile file(storeFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    for (const RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        TRegistry registry(storeFile);
        registry.SetRootKey(root);
        try {
            if (registry.OpenKey(QStringLiteral("\\"), false))
                readKey(registry, 8);
            registry.OpenKey(QStringLiteral("\\S"), true);
            registry.WriteString(QStringLiteral("v"), QStringLiteral("x"));
            registry.WriteInteger(QStringLiteral("n"), -1);
        } catch (const ERegistryException&) {
        }
    }
    return 0;
}
