#include "platform/registry/registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scribane::platform;

class Registry : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString store = dir.path() + "/cfg/registry.json";
};

TEST_F(Registry, DefaultStoreLivesInTheConfigFolder)
{
    EXPECT_EQ(defaultRegistryStoreFile(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/Quorvel/registry.json");
}

TEST_F(Registry, NewStoreIsEmpty)
{
    TRegistry reg(store);
    EXPECT_FALSE(reg.OpenKey("Software\\Quorvel\\Scribane", false));
    EXPECT_FALSE(reg.KeyExists("Software"));
    EXPECT_FALSE(QFile::exists(store)) << "reading writes nothing";
}

TEST_F(Registry, TypedValuesSurviveInTheFile)
{
    {
        TRegistry reg(store);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Quorvel\\Scribane", true));
        EXPECT_EQ(reg.CurrentPath(), "Software\\Quorvel\\Scribane");
        reg.WriteString("Installer", QString::fromUtf8("Grüße \"x\""));
        reg.WriteInteger("Count", -5);
        reg.WriteBool("Flag", true);
    }
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKeyReadOnly("software\\QUORVEL\\scribane")) << "names ignore case";
    EXPECT_EQ(reg.CurrentPath(), "software\\QUORVEL\\scribane");
    EXPECT_EQ(reg.ReadString("installer"), QString::fromUtf8("Grüße \"x\""));
    EXPECT_EQ(reg.ReadInteger("Count"), -5);
    EXPECT_TRUE(reg.ReadBool("Flag"));
    EXPECT_EQ(reg.GetDataType("Installer"), TRegDataType::rdString);
    EXPECT_EQ(reg.GetDataType("Count"), TRegDataType::rdInteger);
    EXPECT_EQ(reg.GetDataType("Nothing"), TRegDataType::rdUnknown);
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
    EXPECT_EQ(reg.ReadString("Missing"), QString());

    reg.SetRootKey(RegistryRoot::LocalMachine);
    EXPECT_FALSE(reg.HasOpenKey());
    EXPECT_FALSE(reg.KeyExists("\\Software\\Quorvel")) << "the roots are separate";
}

TEST_F(Registry, RelativeKeysDeletionAndCounts)
{
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("Software", true));
    ASSERT_TRUE(reg.OpenKey("Quorvel\\Scribane", true)) << "relative to the open key";
    EXPECT_EQ(reg.CurrentPath(), "Software\\Quorvel\\Scribane");
    reg.WriteString("a", "1");
    reg.WriteString("A", "2");
    EXPECT_EQ(reg.GetValueNames(), QStringList({"a"})) << "same name, other case, one value";
    EXPECT_EQ(reg.ReadString("a"), "2");

    TRegKeyInfo info;
    ASSERT_TRUE(reg.GetKeyInfo(info));
    EXPECT_EQ(info.NumValues, 1);
    EXPECT_EQ(info.NumSubKeys, 0);
    EXPECT_TRUE(reg.DeleteValue("A"));
    EXPECT_FALSE(reg.DeleteValue("A"));
    ASSERT_TRUE(reg.GetKeyInfo(info));
    EXPECT_EQ(info.NumValues, 0);

    reg.CloseKey();
    EXPECT_FALSE(reg.GetKeyInfo(info));
    EXPECT_THROW(reg.WriteString("x", "y"), ERegistryException);
    ASSERT_TRUE(reg.OpenKey("Software\\Quorvel", false));
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Scribane"}));
    reg.CloseKey();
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
    file.write("{ not json");
    file.close();
    EXPECT_THROW(reg.WriteString("a", "b"), ERegistryException);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("{ not json"));
}
