// The per-application data: its first file, the take-over from the registry
// stand-in, a damaged file, saving and the weekly update rule.

#include "tests/foundation/context/context_fixture.h"
#include "tests/foundation/log_capture.h"

#include "foundation/files/damaged_store.h"
#include "persistence/type_info.h"
#include "platform/registry/registry.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace scribane::testing {
namespace {

using DataTest = ContextTest;

// The value the file stores for a property ("<none>" when it has none).
QString storedValue(const QByteArray& file, const QString& name)
{
    const QRegularExpression record("<PropName>" + name + "</PropName>.*?(?:<PropValue>(.*?)</PropValue>|<PropValue/>)",
                                    QRegularExpression::DotMatchesEverythingOption);
    const auto match = record.match(QString::fromUtf8(file));
    return match.hasMatch() ? match.captured(1) : QStringLiteral("<none>");
}

QDateTime midnight(const QDate& day)
{
    // Local midnight of the day, the form the update check date is compared in.
    return QDateTime(day, QTime(0, 0));
}

TEST_F(DataTest, FirstRunWritesTheDefaults)
{
    // Fixes the clock, so the first update date is predictable.
    env->setNow(QDateTime(QDate(2026, 3, 10), QTime(15, 30)));
    auto context = makeContext();
    EXPECT_EQ(context->Installer(), "UN");
    // On a first run, the update check falls on midnight five days later.
    EXPECT_EQ(context->DateForUpdateCheck(), midnight(QDate(2026, 3, 15)));
    EXPECT_TRUE(context->IsFirstDay());
    EXPECT_EQ(context->InternetProxyPort(), 0);

    ASSERT_TRUE(QFileInfo::exists(dataFile()));
    const QByteArray xml = readFile(dataFile());
    // The file is written at version 4 with empty flags.
    EXPECT_TRUE(xml.contains("version=\"4\" flags=\"\""));
    EXPECT_EQ(storedValue(xml, "Installer"), "UN");
    EXPECT_EQ(storedValue(xml, "IsFirstDay"), "True");
    // RootDir stores the install folder.
    EXPECT_EQ(storedValue(xml, "RootDir"), installFolder());
    EXPECT_EQ(storedValue(xml, "DateForUpdateCheck"), "46096"); // 15 March 2026
    EXPECT_EQ(storedValue(xml, "InternetProxyPort"), "0");
    EXPECT_EQ(storedValue(xml, "WordOpenCeilingSeconds"), "300");

    // The next start reads the same values from the file.
    env->setNow(QDateTime(QDate(2026, 3, 12), QTime(8, 0)));
    // The next start reads the date from the file; it does not work it out again from the new
    // clock. The first-day flag also still holds.
    auto again = makeContext();
    EXPECT_EQ(again->DateForUpdateCheck(), midnight(QDate(2026, 3, 15)));
    EXPECT_TRUE(again->IsFirstDay());
}

TEST_F(DataTest, OlderValuesComeOverFromTheRegistryAndLeaveIt)
{
    {
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(ProgramKey, true));
        // The bracketed installer tag is taken over as "CD": the bracket part is cut off and the
        // rest is uppercased.
        registry.WriteString("Installer", "cd[2021]");
        registry.WriteString("rootDir", "C:\\Program Files\\Scribane");
        registry.WriteInteger("updateDate", 46000);
        registry.WriteInteger("isFirstDay", 0);
        registry.WriteString("proxy", "proxy.example.com");
        registry.WriteInteger("proxyPort", 3128);
        registry.WriteString("proxyUser", "ann");
        registry.WriteString("proxyPassword", "secret");
    }
    auto context = makeContext();
    EXPECT_EQ(context->Installer(), "CD");
    // The registry's day count comes over unchanged.
    EXPECT_EQ(DateTimeToDays(context->DateForUpdateCheck()), 46000);
    EXPECT_FALSE(context->IsFirstDay());
    EXPECT_EQ(context->InternetProxy(), "proxy.example.com");
    EXPECT_EQ(context->InternetProxyPort(), 3128);
    EXPECT_EQ(context->InternetProxyUser(), "ann");

    platform::TRegistry registry;
    // Once every value has come over, the program key is deleted.
    EXPECT_FALSE(registry.KeyExists(ProgramKey));
    const QByteArray file = readFile(dataFile());
    EXPECT_EQ(storedValue(file, "InternetProxyPort"), "3128");
    // The password property is written empty, even though the registry held a password.
    EXPECT_EQ(storedValue(file, "InternetProxyPassword"), "");
    // The password is never written down.
    EXPECT_FALSE(file.contains("secret"));
}

TEST_F(DataTest, TheKeyStaysWhenItHoldsMoreThanTheProgramsValues)
{
    {
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(ProgramKey, true));
        registry.WriteString("Installer", "web");
        // SomethingElse is not one of the program's values, so it keeps the key alive.
        registry.WriteString("SomethingElse", "kept");
    }
    auto context = makeContext();
    EXPECT_EQ(context->Installer(), "web");
    // Without proxyPort in the registry, the port is 8080 here, whereas a first run with no
    // registry values gives 0.
    EXPECT_EQ(context->InternetProxyPort(), 8080);
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(ProgramKey));
    // Only the values that came over are removed. The unknown one stays.
    EXPECT_EQ(registry.GetValueNames(), QStringList{"SomethingElse"});
}

TEST_F(DataTest, AFailingSaveLeavesTheRegistryValuesWhereTheyWere)
{
    {
        platform::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(ProgramKey, true));
        registry.WriteString("Installer", "cd[2021]");
        registry.WriteInteger("proxyPort", 3128);
    }
    // A file where the data folder should be: the save cannot make it.
    writeFile(root + "local/Quorvel", "not a folder");
    // The values are still read from the registry, even though the save fails.
    auto context = makeContext();
    EXPECT_EQ(context->Installer(), "CD");
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(ProgramKey));
    // The save failed, so the registry values remain, and the next start can take them over.
    EXPECT_EQ(registry.ReadString("Installer"), "cd[2021]");
    EXPECT_EQ(registry.ReadInteger("proxyPort"), 3128);
}

TEST_F(DataTest, ADamagedFileIsSetAsideAndMadeAfresh)
{
    LogCapture log;
    // The XML is cut off in the middle of an element.
    writeFile(dataFile(), "<object><Installer>XY</Install");
    auto context = makeContext();
    const QString entries = log.entries().join("\n");
    EXPECT_TRUE(entries.contains("Error Error loading application data from " + dataFile())) << entries.toStdString();
    EXPECT_TRUE(entries.contains("Warn renamed crashed application data from")) << entries.toStdString();
    EXPECT_EQ(context->Installer(), "UN");
    // The damaged file is kept under backup index 0.
    const QString backup = root + "local/Quorvel/Scribane/application_Backup_0.data";
    EXPECT_EQ(readFile(backup), "<object><Installer>XY</Install");
    // A fresh file is written with the defaults.
    EXPECT_EQ(storedValue(readFile(dataFile()), "Installer"), "UN");
}

// A registry that cannot be read holds no older values: the context is made
// with the defaults, with the damage logged once and the file kept as it is.
TEST_F(DataTest, ADamagedRegistryHoldsNoOlderValues)
{
    // Two starting states: no file, and a damaged file.
    const QByteArray dataFiles[] = {QByteArray(), QByteArray("<object><Installer>XY</Install")};
    for (const QByteArray& data : dataFiles) {
        SCOPED_TRACE(data.toStdString());
        // Each iteration starts without the file left by the previous one.
        QFile::remove(dataFile());
        if (!data.isEmpty())
            writeFile(dataFile(), data);
        LogCapture log;
        // Resets the once-only damage log, so the count below covers only this iteration.
        ResetRegistryDamageLogForTesting();
        DamagedRegistry damaged;
        std::unique_ptr<TRegistration> context;
        ASSERT_NO_THROW(context = makeContext());
        EXPECT_EQ(context->Installer(), "UN");
        EXPECT_TRUE(context->IsFirstDay());
        EXPECT_EQ(storedValue(readFile(dataFile()), "Installer"), "UN");
        QFile::remove(dataFile());
        // A second start against the same damaged registry must not log the damage again.
        ASSERT_NO_THROW(makeContext()) << "the next start";

        EXPECT_EQ(damaged.contents(), DamagedRegistry::Damage);
        const QStringList entries = log.entries();
        EXPECT_EQ(entries.filter("The registry store " + damaged.File + " is damaged").size(), 1)
            << entries.join("\n").toStdString();
    }
}

TEST_F(DataTest, InstallerTagIsNormalised)
{
    auto context = makeContext();
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {{"", "UN"}, {"abc[x]", "ABC"}, {"web", "web"}, {"[x]", "[x]"}, {"Mixed[", "MIXED"}};
    for (const auto& c : cases) {
        context->SetInstaller(c.given);
        EXPECT_EQ(context->Installer(), c.kept) << c.given;
    }
}

TEST_F(DataTest, SavingStoresTheEndOfTheFirstDay)
{
    auto context = makeContext();
    context->SetInternetProxyPassword("secret");
    // Saving records that the first day is over.
    context->StdSaveRegistry();
    EXPECT_FALSE(context->IsFirstDay());
    // The password set before saving is not found in the file.
    EXPECT_FALSE(readFile(dataFile()).contains("secret"));
    auto again = makeContext();
    EXPECT_FALSE(again->IsFirstDay());
}

// How long Word may take to open a document: kept from run to run; a value
// below one second (or a file of an older version without it) gives 300.
TEST_F(DataTest, WordsOpenCeilingIsKeptAndNeverOff)
{
    auto context = makeContext();
    EXPECT_EQ(context->WordOpenCeilingSeconds(), 300);
    context->SetWordOpenCeilingSeconds(45);
    context->StdSaveRegistry();
    EXPECT_EQ(makeContext()->WordOpenCeilingSeconds(), 45);
    // Zero and negative ceilings read back as 300.
    for (const int off : {0, -5}) {
        context->SetWordOpenCeilingSeconds(off);
        EXPECT_EQ(context->WordOpenCeilingSeconds(), 300) << off;
    }

    QByteArray older = readFile(dataFile());
    const qsizetype start = older.indexOf("<PropName>WordOpenCeilingSeconds</PropName>");
    // The property must be present before it is renamed, or the last check would prove nothing.
    ASSERT_GT(start, 0);
    // Renaming the property makes the file look like one written before the property existed.
    writeFile(dataFile(), older.replace("WordOpenCeilingSeconds", "SomethingElse"));
    EXPECT_EQ(makeContext()->WordOpenCeilingSeconds(), 300);
}

// How long Word may take to answer any call of an unattended run: kept from
// run to run; a value below one second gives 300.
TEST_F(DataTest, SharePointBackupDaysAreKeptAndZeroKeepsCopiesForGood)
{
    auto context = makeContext();
    EXPECT_EQ(context->SharePointBackupDays(), 30);
    EXPECT_EQ(storedValue(readFile(dataFile()), "SharePointBackupDays"), "30");
    // Zero is accepted and survives a save.
    context->SetSharePointBackupDays(0);
    context->StdSaveRegistry();
    EXPECT_EQ(makeContext()->SharePointBackupDays(), 0);
    // A negative value reads back as the default, 30.
    context->SetSharePointBackupDays(-2);
    EXPECT_EQ(context->SharePointBackupDays(), 30);
}

TEST_F(DataTest, WordsCallCeilingIsKeptAndNeverOff)
{
    auto context = makeContext();
    EXPECT_EQ(context->WordCallCeilingSeconds(), 300);
    EXPECT_EQ(storedValue(readFile(dataFile()), "WordCallCeilingSeconds"), "300");
    context->SetWordCallCeilingSeconds(20);
    context->StdSaveRegistry();
    EXPECT_EQ(makeContext()->WordCallCeilingSeconds(), 20);
    // Zero and negative ceilings read back as 300.
    for (const int off : {0, -5}) {
        context->SetWordCallCeilingSeconds(off);
        EXPECT_EQ(context->WordCallCeilingSeconds(), 300) << off;
    }
}

TEST_F(DataTest, UpdateCheckFollowsTheWeeklyRule)
{
    env->setNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    auto context = makeContext();

    // A date in the past means a check is due. Answering true moves the date to midnight seven
    // days after today.
    context->SetDateForUpdateCheck(midnight(QDate(2026, 3, 9)));
    EXPECT_TRUE(context->updateRequired());
    EXPECT_EQ(context->DateForUpdateCheck(), midnight(QDate(2026, 3, 17)));
    // The date has moved forward, so a second call on the same day returns false.
    EXPECT_FALSE(context->updateRequired()) << "called again the same day";

    context->SetDateForUpdateCheck(midnight(QDate(2026, 3, 10)));
    EXPECT_TRUE(context->updateRequired()) << "due today";

    context->SetDateForUpdateCheck(midnight(QDate(2026, 3, 11)));
    EXPECT_FALSE(context->updateRequired()) << "due tomorrow";

    // Day 0 switches the check off, and the date stays at 0.
    context->SetDateForUpdateCheck(DaysToDateTime(0));
    EXPECT_FALSE(context->updateRequired()) << "switched off";
    EXPECT_EQ(DateTimeToDays(context->DateForUpdateCheck()), 0);

    context->SetDateForUpdateCheck(midnight(QDate(2026, 3, 1)));
    // A run started with parameters never checks, and it leaves the date alone.
    env->setParameters({"/G"});
    EXPECT_FALSE(context->updateRequired()) << "started with parameters";
    EXPECT_EQ(context->DateForUpdateCheck(), midnight(QDate(2026, 3, 1)));
}

TEST(DamagedStoreTest, BackupNamesCountUpFromZero)
{
    QTemporaryDir dir;
    const QString store = dir.path() + "/FormInfos.xml";
    EXPECT_EQ(DamagedStoreBackupName(store), dir.path() + "/FormInfos_Backup_0.xml");
    // Creating Backup_0 makes index 1 the next free name.
    QFile(dir.path() + "/FormInfos_Backup_0.xml").open(QIODevice::WriteOnly);
    EXPECT_EQ(DamagedStoreBackupName(store), dir.path() + "/FormInfos_Backup_1.xml");
}

} // namespace
} // namespace scribane::testing
