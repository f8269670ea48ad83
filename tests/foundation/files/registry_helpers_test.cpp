#include "foundation/files/registry_helpers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scribane;

class RegistryHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        reg = std::make_unique<TRegistry>(dir.path() + "/registry.json");
        ASSERT_TRUE(reg->OpenKey("Software\\Quorvel\\Scribane", true));
        reg->WriteString("Installer", "setup.exe");
        reg->WriteString("NumberAsText", "12");
        reg->WriteInteger("Count", 7);
        reg->WriteInteger("Flag", 2);
    }
    QTemporaryDir dir;
    std::unique_ptr<TRegistry> reg;
};

TEST_F(RegistryHelpers, DefaultsForMissingValuesAndWrongKinds)
{
    struct Case {
        QString name;
        int integer;
        QString text;
    };
    const Case cases[] = {
        {"Count", 7, "-"},
        {"NumberAsText", -1, "12"},
        {"Installer", -1, "setup.exe"},
        {"Missing", -1, "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegReadIntegerDef(*reg, c.name, -1, false), c.integer) << c.name.toStdString();
        EXPECT_EQ(RegReadStringDef(*reg, c.name, "-", false), c.text) << c.name.toStdString();
    }
    EXPECT_TRUE(RegReadBoolDef(*reg, "Flag", false, false));
    EXPECT_TRUE(RegReadBoolDef(*reg, "Installer", true, false));
    EXPECT_FALSE(RegReadBoolDef(*reg, "Installer", false, false));
}

TEST_F(RegistryHelpers, DeleteWhenAskedWhetherReadOrNot)
{
    EXPECT_EQ(RegReadIntegerDef(*reg, "NumberAsText", 5, true), 5);
    EXPECT_FALSE(reg->ValueExists("NumberAsText")) << "wrong kind, deleted all the same";
    EXPECT_EQ(RegReadStringDef(*reg, "Installer", "", true), "setup.exe");
    EXPECT_FALSE(reg->ValueExists("Installer"));
    EXPECT_EQ(RegReadIntegerDef(*reg, "Count", 0, false), 7);
    EXPECT_TRUE(reg->ValueExists("Count"));
    EXPECT_EQ(RegReadStringDef(*reg, "Missing", "d", true), "d");
}

TEST_F(RegistryHelpers, KeyGoesOnlyWhenEmptyAndAsked)
{
    const QString key = "Software\\Quorvel\\Scribane";
    RegCloseAndDeleteIfEmpty(*reg, true, key);
    EXPECT_TRUE(reg->KeyExists(key)) << "still holds values";

    ASSERT_TRUE(reg->OpenKey(key, false));
    for (const QString& name : reg->GetValueNames())
        reg->DeleteValue(name);
    RegCloseAndDeleteIfEmpty(*reg, false, key);
    EXPECT_TRUE(reg->KeyExists(key)) << "not asked";

    ASSERT_TRUE(reg->OpenKey(key, false));
    RegFreeAndDeleteIfEmpty(reg, true, key);
    EXPECT_FALSE(reg);
    TRegistry check(dir.path() + "/registry.json");
    EXPECT_FALSE(check.KeyExists(key));
    EXPECT_TRUE(check.KeyExists("Software\\Quorvel"));
}
