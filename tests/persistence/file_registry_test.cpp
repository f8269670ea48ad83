// File registries: folders of each kind, records found by class and name,
// application.info kept per application, environment errors.

#include "format_classes.h"
#include "test_classes.h"

#include "persistence/file_registry.h"
#include "persistence/object_loader.h"
#include "persistence/object_saver.h"
#include "persistence/settings_class.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace scribane::testing {
namespace {

// Gives an empty array when the file cannot be opened. The tests use it to compare whole files
// byte for byte.
QByteArray readFile(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test points the folder variables into its own temporary folder and starts with no
// application registries cached. TSettings is registered because UsesFileRegistry for the current
// application throws without it.
class FileRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterClass<TSettings>();
        RegisterClass<TUserRecord>();
        FHome = FTemp.path() + u'/';
        env->setVariable(QStringLiteral("LOCALAPPDATA"), FHome + QStringLiteral("local"));
        env->setVariable(QStringLiteral("ALLUSERSPROFILE"), FHome + QStringLiteral("all"));
        env->setVariable(QStringLiteral("PUBLIC"), FHome + QStringLiteral("public"));
        // Dropped so that the first GetApplicationRegistry in a test reads from the temporary
        // folders set above.
        FreeApplicationRegistries();
    }
    void TearDown() override
    {
        FreeApplicationRegistries();
        // Only TSettings is unregistered here; TUserRecord stays registered across tests.
        UnRegisterClass(ClassOf<TSettings>());
    }

    QTemporaryDir FTemp;
    QString FHome;
    // Declared after FTemp, so it is destroyed before the temporary folder is.
    ScopedEnvironment env;
};

// Each folder kind puts a relative name under a different variable. User goes under LOCALAPPDATA,
// user data under LOCALAPPDATA plus fixed company and product folders, and admin under
// ALLUSERSPROFILE.
TEST_F(FileRegistryTest, FolderKinds)
{
    EXPECT_EQ(GetRegistryFileName(QStringLiteral("a/b.info"), frftUser), FHome + QStringLiteral("local/a/b.info"));
    EXPECT_EQ(GetRegistryFileName(QStringLiteral("x"), frftUserData),
              FHome + QStringLiteral("local/Quorvel/Scribane/x"));
    EXPECT_EQ(GetRegistryFileName(QStringLiteral("x"), frftAdmin), FHome + QStringLiteral("all/x"));
    // An empty LOCALAPPDATA counts as unset, and the user kind falls back to APPDATA.
    env->setVariable(QStringLiteral("LOCALAPPDATA"), QString(""));
    env->setVariable(QStringLiteral("APPDATA"), FHome + QStringLiteral("roaming"));
    EXPECT_EQ(GetRegistryFileName(QStringLiteral("x"), frftUser), FHome + QStringLiteral("roaming/x"));

    // The hidden kind resolves only once PUBLIC holds a Documents folder, and the public-documents
    // kind gives the same path.
    QDir().mkpath(FHome + QStringLiteral("public/Documents"));
    EXPECT_EQ(GetRegistryFileName(QStringLiteral("x"), frftHidden), FHome + QStringLiteral("public/Documents/x"));
    EXPECT_EQ(GetRegistryFileName(QStringLiteral("x"), frftPublicDocuments), GetRegistryFileName(QStringLiteral("x"), frftHidden));
}

// Each row starts from working values, then empties the listed variables; empty strings count as
// unset. The user kinds fail only once XDG_DATA_HOME and HOME are also gone, yet the message names
// just LOCALAPPDATA and APPDATA.
TEST_F(FileRegistryTest, EnvironmentErrors)
{
    const struct {
        // Four slots, padded with nullptr where fewer variables are cleared.
        const char* clear[4];
        TFileRegistryFolderType kind;
        const char* message;
    } table[] = {
        {{"LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME", "HOME"}, frftUser,
         "Neither LOCALAPPDATA nor APPDATA environment variables are set."},
        {{"LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME", "HOME"}, frftUserData,
         "Neither LOCALAPPDATA nor APPDATA environment variables are set."},
        {{"ALLUSERSPROFILE", nullptr, nullptr, nullptr}, frftAdmin, "ALLUSERSPROFILE environment variable not set."},
        {{nullptr, nullptr, nullptr, nullptr}, frftHidden, "Cannot get public documents folder."},
    };
    for (const auto& row : table) {
        ScopedEnvironment inner;
        inner->setVariable(QStringLiteral("LOCALAPPDATA"), FHome + QStringLiteral("local"));
        inner->setVariable(QStringLiteral("ALLUSERSPROFILE"), FHome + QStringLiteral("all"));
        // PUBLIC points at a folder that is never created, which is what makes the hidden row
        // fail.
        inner->setVariable(QStringLiteral("PUBLIC"), FHome + QStringLiteral("nowhere"));
        // No absolute system data folder either.
        inner->setVariable(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("relative"));
        for (const char* name : row.clear)
            if (name)
                inner->setVariable(QString::fromLatin1(name), QString(""));
        try {
            GetRegistryFileName(QStringLiteral("x"), row.kind);
            ADD_FAILURE() << row.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(row.message));
        }
    }
}

// An empty XDG_DATA_DIRS falls back to a default that begins with /usr/local/share. The relative
// value in the previous test made the admin kind fail instead.
TEST_F(FileRegistryTest, AllUsersFilesWithoutEitherVariableGoToTheSystemDataFolder)
{
    env->setVariable(QStringLiteral("ALLUSERSPROFILE"), QString(""));
    env->setVariable(QStringLiteral("XDG_DATA_DIRS"), QString(""));
    EXPECT_EQ(GetRegistryFileName(QStringLiteral("x"), frftAdmin), QStringLiteral("/usr/local/share/x"));
}

// /proc/self cannot hold new folders, so creating the folder fails. When that folder lies inside
// ALLUSERSPROFILE, the message adds a hint naming the all-users folder and the variable to change.
TEST_F(FileRegistryTest, AFailedSaveInAnAllUsersFolderTheUserCannotWriteSaysSo)
{
    env->setVariable(QStringLiteral("ALLUSERSPROFILE"), QStringLiteral("/proc/self"));
    TUserRecord record;
    try {
        SaveToFileRegistry(record, QStringLiteral("Quorvel/Scribane/install.info"), frftAdmin, smXML, {});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to create directory \"/proc/self/Quorvel/Scribane/\" The all-users "
                                              "folder \"/proc/self/\" is not writable by this user; set ALLUSERSPROFILE "
                                              "to a folder that is."));
    }
    // A failure outside the all-users folder says nothing of it.
    env->setVariable(QStringLiteral("ALLUSERSPROFILE"), FHome + QStringLiteral("all"));
    try {
        // This overload takes an absolute path and no folder kind, and its failure message stops
        // after the folder name.
        SaveToFileRegistry(record, QStringLiteral("/proc/self/Quorvel/install.info"), smXML, {});
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unable to create directory \"/proc/self/Quorvel/\""));
    }
}

// qvaCurrent and qvaScribane give one registry, and TSettings declares qvaScribane as its
// CurrentApplicationID. A record with an unregistered class name is kept as a generic object
// holding the properties added to it. It is saved with the rest and written back unchanged after a
// reload, and saving twice gives identical bytes.
TEST_F(FileRegistryTest, SavedTwiceGivesTheSameFileAndKeepsUnknownRecords)
{
    TFileRegistry* registry = GetApplicationRegistry(qvaCurrent, frftUser);
    EXPECT_EQ(registry, GetApplicationRegistry(qvaScribane, frftUser));
    auto* record = registry->GetOrCreate<TUserRecord>();
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->LoadedFromFileRegistry());
    // A second call returns the existing record rather than adding another.
    EXPECT_EQ(record, registry->GetOrCreate<TUserRecord>());
    record->SetLanguage(QStringLiteral("Deutsch"));
    record->SetTips(3);
    TSerializableObject* ghost = registry->GetOrCreate(QStringLiteral("TGhostRecord"));
    ghost->AddProperty(QStringLiteral("Folder"), svtString, QStringLiteral("/opt/x"), nullptr);

    EXPECT_TRUE(SaveApplicationRegistry(qvaCurrent, frftUser));
    const QString file = FHome + QStringLiteral("local/Quorvel/Scribane/application.info");
    const QByteArray first = readFile(file);
    ASSERT_FALSE(first.isEmpty());
    // The header records the version and that values are not obscured, and LoadedVersion reflects
    // the version just written.
    EXPECT_TRUE(first.contains("version=1 obscured=False"));
    EXPECT_EQ(registry->LoadedVersion(), 1);
    EXPECT_TRUE(SaveApplicationRegistry(qvaCurrent, frftUser));
    EXPECT_EQ(readFile(file), first);

    // A new process: the file is read back, the unknown record kept and written again.
    FreeApplicationRegistries();
    TFileRegistry* reread = GetApplicationRegistry(qvaCurrent, frftUser);
    auto* again = reread->GetOrCreate<TUserRecord>();
    EXPECT_TRUE(again->LoadedFromFileRegistry());
    EXPECT_EQ(again->Language(), QStringLiteral("Deutsch"));
    TSerializableObject* kept = reread->GetData(QStringLiteral("TGhostRecord"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->FindProp(QStringLiteral("Folder"))->Value.toString(), QStringLiteral("/opt/x"));
    EXPECT_TRUE(SaveApplicationRegistry(qvaCurrent, frftUser));
    EXPECT_EQ(readFile(file), first);
}

// A file that does not parse is renamed with _Backup_0 before the extension, and lookups start
// from defaults. A later save writes a fresh file that loads normally.
TEST_F(FileRegistryTest, ADamagedFileIsSetAsideAndLookupsStartFromDefaults)
{
    const QString folder = FHome + QStringLiteral("local/Quorvel/Scribane/");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray damaged = "<?xml version=\"1.0\"?>\n<!-- not a store -->\n<object";
    {
        QFile file(folder + QStringLiteral("application.info"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
    }

    TFileRegistry* registry = GetApplicationRegistry(qvaCurrent, frftUser);
    ASSERT_TRUE(registry);
    EXPECT_EQ(registry, GetApplicationRegistry(qvaCurrent, frftUser));
    auto* record = registry->GetOrCreate<TUserRecord>();
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->LoadedFromFileRegistry());
    EXPECT_TRUE(record->Language().isEmpty());
    EXPECT_EQ(readFile(folder + QStringLiteral("application_Backup_0.info")), damaged);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("application.info")));

    record->SetLanguage(QStringLiteral("Deutsch"));
    EXPECT_TRUE(SaveApplicationRegistry(qvaCurrent, frftUser));
    FreeApplicationRegistries();
    EXPECT_EQ(GetApplicationRegistry(qvaCurrent, frftUser)->GetOrCreate<TUserRecord>()->Language(),
              QStringLiteral("Deutsch"));
}

// With LOCALAPPDATA and APPDATA both empty, XDG_DATA_HOME supplies the user folder.
// GetDataFileFolder ends with a slash so file names can be appended directly.
TEST_F(FileRegistryTest, PerUserFileIsInTheDataFolderOfCompanyAndProduct)
{
    env->setVariable(QStringLiteral("LOCALAPPDATA"), QString(""));
    env->setVariable(QStringLiteral("APPDATA"), QString(""));
    env->setVariable(QStringLiteral("XDG_DATA_HOME"), FHome + QStringLiteral("xdg"));
    GetApplicationRegistry(qvaCurrent, frftUser)->GetOrCreate<TUserRecord>();
    EXPECT_TRUE(SaveApplicationRegistry(qvaCurrent, frftUser));
    EXPECT_EQ(GetDataFileFolder(), FHome + QStringLiteral("xdg/Quorvel/Scribane/"));
    EXPECT_TRUE(QFile::exists(GetDataFileFolder() + QStringLiteral("application.info")));
}

// This registry is made directly, outside the application registries. GetData by class also
// matches a base class: asking for TSerializableObject finds the TUserRecord. A name with no
// registered class gives a TVersionedSerializableObject whose OverrideVersion is 1.
TEST_F(FileRegistryTest, GetDataByClassAndByName)
{
    auto registry = create<TFileRegistry>();
    EXPECT_EQ(registry->GetData(ClassOf<TUserRecord>()), nullptr);
    auto* record = registry->GetOrCreate(QStringLiteral("TUserRecord"));
    EXPECT_TRUE(qobject_cast<TUserRecord*>(record));
    EXPECT_EQ(registry->GetData(ClassOf<TSerializableObject>()), record);
    auto* anonymous = qobject_cast<TVersionedSerializableObject*>(registry->GetOrCreate(QStringLiteral("TOther")));
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->OverrideVersion, 1);
    EXPECT_EQ(registry->GetData(QStringLiteral("TOther")), anonymous);
}

// qvaIDE uses no file registry. Its registry still hands out records in memory, but saving returns
// false and no folder is created.
TEST_F(FileRegistryTest, ApplicationsWithoutFileRegistriesStayInMemory)
{
    EXPECT_TRUE(UsesFileRegistry(qvaCurrent));
    EXPECT_FALSE(UsesFileRegistry(qvaIDE));
    TFileRegistry* registry = GetApplicationRegistry(qvaIDE, frftUser);
    registry->GetOrCreate<TUserRecord>();
    EXPECT_FALSE(SaveApplicationRegistry(qvaIDE, frftUser));
    EXPECT_FALSE(QDir(FHome + QStringLiteral("local/Quorvel")).exists());
}

// Without TSettings registered, even asking whether the current application uses a file registry
// throws, naming the missing class.
TEST_F(FileRegistryTest, UnregisteredSettingsClassFailsTheLookup)
{
    UnRegisterClass(ClassOf<TSettings>());
    try {
        UsesFileRegistry(qvaCurrent);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Class TSettings not found"));
    }
}

// With no file yet, the object gets default values and keeps its registry name, so
// SaveToFileRegistry needs no path. After the save it counts as loaded from the registry.
TEST_F(FileRegistryTest, CreateFromFileRegistryLoadsAnExistingFileAndFailsOnADamagedOne)
{
    auto fresh = CreateFromFileRegistry<TUserRecord>(QStringLiteral("rec/user.xml"), frftUser);
    EXPECT_EQ(fresh->Language(), QString());
    fresh->SetLanguage(QStringLiteral("English"));
    SaveToFileRegistry(*fresh, smXML, {});
    EXPECT_TRUE(fresh->LoadedFromFileRegistry());

    auto loaded = CreateFromFileRegistry<TUserRecord>(QStringLiteral("rec/user.xml"), frftUser);
    EXPECT_EQ(loaded->Language(), QStringLiteral("English"));
    // 1 is TUserRecord's ClassVersion, read back from the file.
    EXPECT_EQ(loaded->LoadedVersion(), 1);

    const QString file = GetRegistryFileName(QStringLiteral("rec/user.xml"), frftUser);
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // A valid signature comment followed by truncated XML. The error text must end with the file's
    // full path.
    damaged.write("<?xml version=\"1.0\"?><!--signature=TSerializableObject-signature version=1 obscured=False--><object><ClassName>");
    damaged.close();
    try {
        CreateFromFileRegistry<TUserRecord>(QStringLiteral("rec/user.xml"), frftUser);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" in file ") + file)) << e.message().toStdString();
    }
}

// An anonymous object stands in for a class by name and holds its properties by name. It can be
// found by folder kind and relative path, or by a hive and key. Both lead to the same file, so the
// key under Software maps onto the user kind's company and product folders.
TEST_F(FileRegistryTest, AnonymousObjectsStandInForAClassAndLoadItsFile)
{
    auto stored = CreateFromFileRegistry<TUserRecord>(QStringLiteral("Quorvel/Scribane/user.xml"), frftUser);
    stored->SetLanguage(QStringLiteral("Deutsch"));
    stored->SetTips(4);
    SaveToFileRegistry(*stored, smXML, {});
    const QString file = GetRegistryFileName(QStringLiteral("Quorvel/Scribane/user.xml"), frftUser);

    const struct {
        const char* how;
        std::function<std::unique_ptr<TSerializableObject>()> make;
    } cases[] = {
        {"folder kind",
         [] {
             return CreateAnonymousFromFileRegistry(QStringLiteral("TUserRecord"),
                                                    QStringLiteral("Quorvel/Scribane/user.xml"), frftUser);
         }},
        {"registry location",
         [] {
             return CreateAnonymousFromFileRegistry(QStringLiteral("TUserRecord"), QStringLiteral("user.xml"),
                                                    HKEY_CURRENT_USER, QStringLiteral("Software\\Quorvel\\Scribane"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        auto anonymous = c.make();
        ASSERT_NE(anonymous, nullptr);
        EXPECT_TRUE(anonymous->IsAnonymous());
        EXPECT_FALSE(anonymous->IsUnknown());
        EXPECT_EQ(anonymous->ActualClassName(), QStringLiteral("TUserRecord"));
        EXPECT_EQ(anonymous->RegistryFileName(), file);
        EXPECT_EQ(anonymous->GetPropertyValue(QStringLiteral("Language")).toString(), QStringLiteral("Deutsch"));
        EXPECT_EQ(anonymous->GetPropertyValue(QStringLiteral("Tips")).toInt(), 4);
    }

    // Saved back, the anonymous object's file is read by the real class again.
    auto anonymous = CreateAnonymousFromFileRegistry(QStringLiteral("TUserRecord"),
                                                     QStringLiteral("Quorvel/Scribane/user.xml"), frftUser);
    SaveToFileRegistry(*anonymous, smXML, {});
    // The file written from the anonymous object is read by the real class through the
    // hive-and-key overload, with the same values.
    auto again = ownedAs<TUserRecord>(CreateFromFileRegistry(ClassOf<TUserRecord>(), QStringLiteral("user.xml"),
                                                             HKEY_CURRENT_USER, QStringLiteral("Software\\Quorvel\\Scribane")));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Language(), QStringLiteral("Deutsch"));
    EXPECT_EQ(again->Tips(), 4);
}

TEST_F(FileRegistryTest, AnonymousObjectWithoutAFileHasNoValuesAndADamagedFileFails)
{
    // With no file, the anonymous object has no properties at all, yet already knows the file it
    // would use.
    auto empty = CreateAnonymousFromFileRegistry(QStringLiteral("TUserRecord"), QStringLiteral("none/user.xml"), frftUser);
    EXPECT_TRUE(empty->IsAnonymous());
    EXPECT_EQ(empty->AllPropertyCount(), 0);
    EXPECT_EQ(empty->RegistryFileName(), GetRegistryFileName(QStringLiteral("none/user.xml"), frftUser));

    const QString file = GetRegistryFileName(QStringLiteral("bad/user.xml"), frftUser);
    QDir().mkpath(FHome + QStringLiteral("local/bad"));
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("<?xml version=\"1.0\"?><!--signature=TSerializableObject-signature version=1 obscured=False--><object><ClassName>");
    damaged.close();
    try {
        CreateAnonymousFromFileRegistry(QStringLiteral("TUserRecord"), QStringLiteral("bad/user.xml"), frftUser);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" in file ") + file)) << e.message().toStdString();
    }
    // A key under HKEY_USERS is refused with an Exception, unlike HKEY_CURRENT_USER above.
    EXPECT_THROW(CreateAnonymousFromFileRegistry(QStringLiteral("TUserRecord"), QStringLiteral("user.xml"),
                                                 HKEY_USERS, QStringLiteral("Software\\Quorvel")),
                 Exception);
}

} // namespace
} // namespace scribane::testing
