// The per-user window data: its defaults and stored form, and the one-time
// move of the values older versions kept in the registry.
#include "tests/shell/default_form_fixture.h"

#include "persistence/file_registry.h"
#include "platform/registry/registry.h"
#include "shell/main_window/default_form_data.h"
#include "shell/periphery/tip_of_the_day.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

namespace scribane::testing {
namespace {

// The registry key whose values the window is expected to take over once and then delete.
const QString OldKey = QStringLiteral("\\SOFTWARE\\Quorvel\\Scribane");

class DefaultFormDataTest : public DefaultFormTest {
protected:
    void SetUp() override
    {
        DefaultFormTest::SetUp();
        // The key is cleared after the fixture's set-up, so no values left by an earlier test
        // reach this test's start.
        clearOldKey();
    }
    void TearDown() override
    {
        // The key is cleared again after tear-down, so values written here do not reach later
        // tests.
        DefaultFormTest::TearDown();
        clearOldKey();
    }
    static void clearOldKey()
    {
        platform::TRegistry registry;
        registry.DeleteKey(OldKey);
    }
    // The values an older version left for the user.
    static void writeOldValues(const QString& recent, const QString& language, int tip, bool extraValue = false)
    {
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(OldKey, true));
        registry.WriteString(QStringLiteral("RecentFiles"), recent);
        registry.WriteString(QStringLiteral("Language"), language);
        registry.WriteInteger(QStringLiteral("ShowTips"), 0);
        registry.WriteInteger(QStringLiteral("CurrentTip"), tip);
        if (extraValue)
            registry.WriteString(QStringLiteral("Other"), QStringLiteral("kept"));
        registry.CloseKey();
    }
    static QStringList oldValueNames()
    {
        platform::TRegistry registry;
        // Returns an empty list when the key cannot be opened, including when it was deleted.
        if (!registry.OpenKeyReadOnly(OldKey))
            return {};
        return registry.GetValueNames();
    }
    static bool oldKeyExists()
    {
        platform::TRegistry registry;
        return registry.KeyExists(OldKey);
    }
    // A later start of the program: the per-user file registry is read
    // from its file again.
    static void forgetLoadedRegistry() { FreeApplicationRegistries(); }
};

TEST_F(DefaultFormDataTest, NewDataShowTipsAndStartAtTheFirstTip)
{
    auto data = create<TDefaultFormData>();
    EXPECT_TRUE(data->ShowTips());
    EXPECT_EQ(data->CurrentTip(), 0);
    EXPECT_TRUE(data->RecentFiles().isEmpty());
    EXPECT_TRUE(data->Language().isEmpty());
    EXPECT_EQ(data->ClassVersion(), 1);
    // The property names are lowercase and listed in this order.
    EXPECT_EQ(data->PropertyNames(), QStringList({"recentfiles", "language", "showtips", "currenttip"}));
}

TEST_F(DefaultFormDataTest, FirstStartTakesOverTheOldValuesAndDeletesTheKey)
{
    // The recent files are separated by CRLF with one trailing CRLF. The expected list has two
    // entries, so the empty piece after the last separator is dropped.
    writeOldValues(QStringLiteral("/jobs/one.sbj\r\n/jobs/two.sbj\r\n"), QStringLiteral("Deutsch"), 7);
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    QFile tips(install.filePath(QStringLiteral("TIPS.TXT")));
    ASSERT_TRUE(tips.open(QIODevice::WriteOnly));
    tips.write("#a\n#b\n#c\n");
    tips.close();
    // The program path points into the folder holding TIPS.TXT, so the started window reads its
    // three tips from there.
    env->setProgramFilePath(install.filePath(QStringLiteral("scribane")));
    TTestMainWindow& form = start();
    EXPECT_EQ(form.recentFileNames(), QStringList({"/jobs/one.sbj", "/jobs/two.sbj"}));
    EXPECT_TRUE(form.showTips());
    // The start showed the tip at the taken-over index (7 of three tips: the
    // second) and keeps the next one.
    ASSERT_NE(form.tipOfTheDay, nullptr);
    EXPECT_EQ(form.tipOfTheDay->cTip, QStringLiteral("b"));
    EXPECT_EQ(form.currentTip(), 2);
    EXPECT_TRUE(form.Recentfiles1->isEnabled());
    // All four taken-over values were removed, and the key with them.
    EXPECT_FALSE(oldKeyExists());
}

TEST_F(DefaultFormDataTest, OldKeyWithOtherValuesStays)
{
    writeOldValues(QStringLiteral("/jobs/one.sbj"), QString(), 2, true);
    start();
    // Only the four known values are removed. A key still holding "Other" is kept with just that
    // value.
    EXPECT_EQ(oldValueNames(), QStringList({"Other"}));
}

TEST_F(DefaultFormDataTest, SecondStartReadsTheFileRegistryOnly)
{
    TTestMainWindow& form = start();
    // The first start of this version, with the values of an older one.
    forgetLoadedRegistry();
    writeOldValues(QStringLiteral("/jobs/old.sbj"), QStringLiteral("Deutsch"), 4);
    // Removing this file makes the next loadRegistry act as the first start of this version, so
    // the old key is read again.
    const QString info = GetRegistryFileName(QStringLiteral("Quorvel/Scribane/application.info"), frftUser);
    ASSERT_TRUE(QFile::remove(info));
    form.loadRegistry();
    ASSERT_NE(form.formData(), nullptr);
    EXPECT_EQ(form.formData()->Language(), QStringLiteral("Deutsch"));
    EXPECT_EQ(form.GetLanguage(), QStringLiteral("Deutsch"));
    EXPECT_EQ(form.recentFileNames(), QStringList({"/jobs/old.sbj"}));
    EXPECT_TRUE(form.showTips());
    EXPECT_EQ(form.currentTip(), 4);
    EXPECT_FALSE(oldKeyExists());
    // Taking over the old values writes the file registry anew.
    EXPECT_TRUE(QFile::exists(info));

    // The next start: values under the old key are not looked at again.
    form.setShowTips(false);
    form.setCurrentTip(9);
    form.saveRegistry();
    forgetLoadedRegistry();
    writeOldValues(QStringLiteral("/jobs/newer.sbj"), QStringLiteral("Francais"), 1);
    // The language is cleared through the base class, so the check below shows it came back from
    // the file registry.
    form.TBaseForm::SetLanguage(QString());
    form.loadRegistry();
    ASSERT_NE(form.formData(), nullptr);
    EXPECT_EQ(form.recentFileNames(), QStringList({"/jobs/old.sbj"}));
    EXPECT_EQ(form.GetLanguage(), QStringLiteral("Deutsch"));
    EXPECT_FALSE(form.showTips());
    EXPECT_EQ(form.currentTip(), 9);
    // The old key was not read this time, so all four values written just before are still there.
    EXPECT_EQ(oldValueNames().size(), 4);
}

TEST_F(DefaultFormDataTest, LanguageChosenIsRemembered)
{
    TTestMainWindow& form = start();
    // Setting the language through the window also stores it in the form data, which saveRegistry
    // writes out.
    form.SetLanguage(QStringLiteral("Nederlands"));
    EXPECT_EQ(form.formData()->Language(), QStringLiteral("Nederlands"));
    form.saveRegistry();
    forgetLoadedRegistry();
    form.TBaseForm::SetLanguage(QString());
    form.loadRegistry();
    EXPECT_EQ(form.GetLanguage(), QStringLiteral("Nederlands"));
}

} // namespace
} // namespace scribane::testing
