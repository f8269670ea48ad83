/*
 * Exercises a registry kept in a JSON file: keys addressed by backslash paths, typed values,
 * read-only opening, relative paths, deletion, and how damaged or over-deep stores are reported. A
 * key must be opened with OpenKey or OpenKeyReadOnly before its values are read or written. Writes
 * reach the file at once, and failed ones leave it byte for byte as before. Several tests rewrite
 * the file behind a TRegistry whose key is already open, then expect the next call to raise
 * ERegistryException and leave the damaged bytes in place.
 */
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/support/failing_writes.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <functional>

using namespace scribane::platform;

class Registry : public ::testing::Test {
protected:
    // Declared before store so it is built first and dir.path() is valid when store is set; the
    // cfg folder does not exist yet and appears only when the registry writes.
    QTemporaryDir dir;
    QString store = dir.path() + "/cfg/registry.json";
};

TEST_F(Registry, DefaultStoreLivesInTheConfigFolder)
{
    // Expects the store under XDG_CONFIG_HOME, in a fixed folder name.
    EXPECT_EQ(defaultRegistryStoreFile(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quorvel/registry.json");
}

TEST_F(Registry, NewStoreIsEmpty)
{
    TRegistry reg(store);
    // Without create, opening a key in an empty store fails; neither this nor KeyExists creates
    // the file.
    EXPECT_FALSE(reg.OpenKey("Software\\Quorvel\\Scribane", false));
    EXPECT_FALSE(reg.KeyExists("Software"));
    EXPECT_FALSE(QFile::exists(store)) << "reading writes nothing";
}

// A store that cannot be written whole raises and keeps what it held.
TEST_F(Registry, AWriteThatFailsKeepsTheStore)
{
    {
        // The block ends reg before the file is read, though each write has already reached the
        // file.
        TRegistry reg(store);
        ASSERT_TRUE(reg.OpenKey("Software\\Quorvel", true));
        reg.WriteString("Kept", "yes");
    }
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    {
        TRegistry reg(store);
        ASSERT_TRUE(reg.OpenKey("Software\\Quorvel", true));
        // Caps file size at the old store's size plus 10 bytes, so a store holding the extra
        // 2000-character value cannot be written; the cap lasts until the end of the block.
        const scribane::testing::FileSizeCap cap(static_cast<rlim_t>(before.size()) + 10);
        EXPECT_THROW(reg.WriteString("Big", QString(2000, 'b')), ERegistryException);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // No temporary "*.new" file, hidden or not, may be left beside the store after the failed
    // write.
    EXPECT_EQ(QDir(QFileInfo(store).path()).entryList({"*.new"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(Registry, TypedValuesSurviveInTheFile)
{
    {
        TRegistry reg(store);
        // A leading backslash makes the path absolute; CurrentPath drops it.
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quorvel\\Scribane", true));
        EXPECT_EQ(reg.CurrentPath(), "Software\\Quorvel\\Scribane");
        reg.WriteString("Installer", QString::fromUtf8("Grüße \"x\""));
        reg.WriteInteger("Count", -5);
        reg.WriteBool("Flag", true);
    }
    TRegistry reg(store);
    // Key and value names match regardless of case, and CurrentPath keeps the spelling passed in,
    // not the stored one.
    ASSERT_TRUE(reg.OpenKeyReadOnly("software\\QUORVEL\\scribane")) << "names ignore case";
    EXPECT_EQ(reg.CurrentPath(), "software\\QUORVEL\\scribane");
    EXPECT_EQ(reg.ReadString("installer"), QString::fromUtf8("Grüße \"x\""));
    EXPECT_EQ(reg.ReadInteger("Count"), -5);
    EXPECT_TRUE(reg.ReadBool("Flag"));
    EXPECT_EQ(reg.GetDataType("Installer"), TRegDataType::rdString);
    EXPECT_EQ(reg.GetDataType("Count"), TRegDataType::rdInteger);
    EXPECT_EQ(reg.GetDataType("Nothing"), TRegDataType::rdUnknown);
    // Value names come back in the order they were first written.
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Installer", "Count", "Flag"}));
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException) << "opened read-only";

    // Wrong kinds and missing values, with the run-time library's texts.
    try {
        reg.ReadInteger("Installer");
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.message(), "Invalid data type for 'Installer'");
    }
    EXPECT_THROW(reg.ReadString("Count"), ERegistryException);
    try {
        reg.ReadInteger("Missing");
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.message(), "Failed to get data for 'Missing'");
    }
    // Unlike ReadInteger, ReadString of a missing value returns an empty string instead of
    // raising.
    EXPECT_EQ(reg.ReadString("Missing"), QString());

    // Changing the root closes the open key; each root keeps its own tree, so the path written
    // under the current user is absent here.
    reg.SetRootKey(RegistryRoot::LocalMachine);
    EXPECT_FALSE(reg.HasOpenKey());
    EXPECT_FALSE(reg.KeyExists("\\Software\\Quorvel")) << "the roots are separate";
}

TEST_F(Registry, RelativeKeysDeletionAndCounts)
{
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("Software", true));
    // Without a leading backslash the path is resolved below the key already open.
    ASSERT_TRUE(reg.OpenKey("Quorvel\\Scribane", true)) << "relative to the open key";
    EXPECT_EQ(reg.CurrentPath(), "Software\\Quorvel\\Scribane");
    reg.WriteString("a", "1");
    reg.WriteString("A", "2");
    // Writing "A" after "a" replaces the data of the one value and keeps the spelling it was first
    // written with.
    EXPECT_EQ(reg.GetValueNames(), QStringList({"a"})) << "same name, other case, one value";
    EXPECT_EQ(reg.ReadString("a"), "2");

    TRegKeyInfo info;
    ASSERT_TRUE(reg.GetKeyInfo(info));
    EXPECT_EQ(info.NumValues, 1);
    EXPECT_EQ(info.NumSubKeys, 0);
    // The name matches "a" regardless of case; a second delete finds nothing and returns false.
    EXPECT_TRUE(reg.DeleteValue("A"));
    EXPECT_FALSE(reg.DeleteValue("A"));
    ASSERT_TRUE(reg.GetKeyInfo(info));
    EXPECT_EQ(info.NumValues, 0);

    reg.CloseKey();
    // With no key open, GetKeyInfo returns false and writes raise.
    EXPECT_FALSE(reg.GetKeyInfo(info));
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    ASSERT_TRUE(reg.OpenKey("Software\\Quorvel", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Scribane"}));
    reg.CloseKey();
    // Deleting a key also removes its subkeys but leaves its parent; deleting it again returns
    // false.
    EXPECT_TRUE(reg.DeleteKey("Software\\Quorvel"));
    EXPECT_FALSE(reg.KeyExists("Software\\Quorvel\\Scribane"));
    EXPECT_TRUE(reg.KeyExists("Software"));
    EXPECT_FALSE(reg.DeleteKey("Software\\Quorvel"));
}

TEST_F(Registry, DamagedStoreIsReportedNotOverwritten)
{
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("Software", true));
    QFile file(store);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The store is overwritten after reg opened its key, so the next write meets the damaged
    // content.
    file.write("{ not json");
    file.close();
    EXPECT_THROW(reg.WriteString("a", "b"), ERegistryException);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{ not json"));
}

namespace {
void writeFile(const QString& path, const QByteArray& bytes)
{
    // Creates the store's folder first, since the fixture's cfg folder may not exist yet; the
    // ASSERT only leaves this helper.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, which then simply fails to equal the
    // expected bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A store whose key "S" holds the value "v" written as `value`.
QByteArray storeWithValue(const QByteArray& value)
{
    // Shape of a store: the top level maps root names to objects whose "keys" map key names to
    // objects whose "values" map value names to the given JSON.
    return R"({"HKEY_CURRENT_USER": {"keys": {"S": {"values": {"v": )" + value + "}}}}}";
}

QByteArray nested(int depth)
{
    // nested(2) gives "[[]]"; nested(50000) nests 50000 arrays in 100000 bytes, deeper than the
    // test expects the store to read.
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}
} // namespace

// Every shape of damage is reported as the store being damaged, naming the
// file, by every reading and writing call; the file is left as it was.
TEST_F(Registry, DamagedShapesAreReportedByEveryCall)
{
    // Covers a value missing data or type, data of the wrong JSON kind for its type, a non-string
    // type, a value that is not an object, and values, keys or a root of the wrong kind or null.
    // It also covers deep nesting inside a value and inside a key, a top-level array, and an empty
    // file.
    const QByteArray damaged[] = {
        storeWithValue(R"({"type": "string"})"),
        storeWithValue(R"({"type": "dword"})"),
        storeWithValue(R"({"type": "dword", "data": "12"})"),
        storeWithValue(R"({"type": "string", "data": 12})"),
        storeWithValue(R"({"type": 5, "data": 1})"),
        storeWithValue(R"({"data": 1})"),
        storeWithValue(R"("text")"),
        storeWithValue(R"({"type": "binary", "data": )" + nested(50000) + "}"),
        R"({"HKEY_CURRENT_USER": {"keys": {"S": {"values": []}}}})",
        R"({"HKEY_CURRENT_USER": {"keys": {"S": "x"}}})",
        R"({"HKEY_CURRENT_USER": {"keys": []}})",
        R"({"HKEY_CURRENT_USER": []})",
        R"({"HKEY_CURRENT_USER": null})",
        R"({"HKEY_CURRENT_USER": {"keys": {"S": {"x": )" + nested(50000) + "}}}}",
        "[]",
        "",
    };
    // One call each for reading, typing, writing, deleting, listing, counting, opening, testing
    // and deleting keys, wrapped to a common signature.
    const std::function<void(TRegistry&)> calls[] = {
        [](TRegistry& r) { r.ReadString("v"); },
        [](TRegistry& r) { r.ReadInteger("v"); },
        [](TRegistry& r) { r.GetDataType("v"); },
        [](TRegistry& r) { r.WriteString("w", "x"); },
        [](TRegistry& r) { r.WriteInteger("v", 1); },
        [](TRegistry& r) { r.DeleteValue("v"); },
        [](TRegistry& r) { r.GetValueNames(); },
        [](TRegistry& r) { TRegKeyInfo info; r.GetKeyInfo(info); },
        [](TRegistry& r) { r.OpenKey("\\S", false); },
        [](TRegistry& r) { r.OpenKey("\\T", true); },
        [](TRegistry& r) { r.KeyExists("\\S"); },
        [](TRegistry& r) { r.DeleteKey("\\S"); },
    };
    for (const QByteArray& bytes : damaged) {
        int index = 0;
        for (const auto& call : calls) {
            // Only the first 120 bytes go into the trace because the nested cases are 100000 bytes
            // long; the index names the call.
            SCOPED_TRACE(bytes.left(120).toStdString() + " / call " + std::to_string(index++));
            QFile::remove(store);
            TRegistry reg(store);
            // Opening with create writes a sound store with key S and leaves it open; the damaged
            // bytes then replace the file under it.
            ASSERT_TRUE(reg.OpenKey("\\S", true));
            writeFile(store, bytes);
            try {
                call(reg);
                ADD_FAILURE() << "no exception";
            } catch (const ERegistryException& e) {
                EXPECT_EQ(e.message(), "The registry store " + store + " is damaged");
            } catch (const std::exception& e) {
                ADD_FAILURE() << "escaped as " << e.what();
            }
            EXPECT_EQ(readFile(store), bytes) << "the damaged file is kept";
        }
    }
}

TEST_F(Registry, OddButSoundShapesAreRead)
{
    // The extra top-level "Other" beside the root is expected to be ignored.
    writeFile(store, R"({"HKEY_CURRENT_USER": {"keys": {"S": {"values": {
        "n": {"type": "dword", "data": 4294967295},
        "q": {"type": "qword", "data": [1, 2]},
        "b": {"type": "binary", "data": "00ff"}}}}},
        "Other": 1})");
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\S"));
    // 4294967295 has all 32 bits set; read back as a signed 32-bit integer it is -1.
    EXPECT_EQ(reg.ReadInteger("n"), -1);
    // An unknown kind reads as rdUnknown rather than as damage.
    EXPECT_EQ(reg.GetDataType("q"), TRegDataType::rdUnknown) << "a kind this store does not know";
    EXPECT_EQ(reg.GetDataType("b"), TRegDataType::rdBinary);
    EXPECT_EQ(reg.GetValueNames(), QStringList({"n", "q", "b"}));
}

// Keys may nest as deep as the store can hold, and no deeper.
TEST_F(Registry, DeepKeysStayReadable)
{
    QStringList parts;
    for (int i = 0; i < 200; ++i)
        parts << QStringLiteral("k%1").arg(i);
    TRegistry reg(store);
    // Creating the path builds all 200 levels, k0 to k199, in one call.
    ASSERT_TRUE(reg.OpenKey(parts.join('\\'), true));
    reg.WriteInteger("v", 7);
    // A second instance on the same file sees the value the first wrote.
    TRegistry again(store);
    ASSERT_TRUE(again.OpenKeyReadOnly(parts.join('\\')));
    EXPECT_EQ(again.ReadInteger("v"), 7);

    for (int i = 200; i < 1000; ++i)
        parts << QStringLiteral("k%1").arg(i);
    const QByteArray before = readFile(store);
    // The leading backslash starts the 1000-level path at the root instead of below reg's open key
    // k199; it is expected to exceed the depth the store allows and raise, leaving the file
    // unchanged.
    EXPECT_THROW(reg.OpenKey("\\" + parts.join('\\'), true), ERegistryException);
    EXPECT_EQ(readFile(store), before);
    // The 200-level key stays readable after the refused deeper one.
    EXPECT_TRUE(again.OpenKeyReadOnly("\\" + parts.mid(0, 200).join('\\')));
}
