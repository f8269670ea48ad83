// Secrets and the settings file: a file read and written at debug level logs
// no password, enciphered or not; a stored address keeps its user name but
// not its password; a new settings file is the user's alone.

#include "settings_fixture.h"

#include "persistence/xml_document.h"

#include <QFile>

#include <sys/stat.h>

namespace scribane::testing {
namespace {

// Each secret is distinct so that it can be searched for on its own in the log and in the file.
// The first one holds a non-ASCII letter.
const QString OpenPassword = QStringLiteral("Open-Sesame-\u00e4417");
const QString UnprotectPassword = QStringLiteral("Unprotect-Otter-518");
const QString AddressPassword = QStringLiteral("Share-Heron-629");

// Builds an https address whose user part carries AddressPassword.
QString address(const QString& path)
{
    return QStringLiteral("https://dan:") + AddressPassword + QStringLiteral("@sp.example/sites/d/") + path;
}

class SettingsSecrets : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        installContext();
    }

    // What the default log holds from `from` on.
    QString logSince(qint64 from) const
    {
        // Reads the default log from byte offset from onward, giving an empty string if the log
        // cannot be opened. Passing the size taken before the test's actions limits the result to
        // what this test logged.
        QFile log(DefaultLogger()->LogFileName());
        if (!log.open(QIODevice::ReadOnly))
            return {};
        log.seek(from);
        return QString::fromUtf8(log.readAll());
    }
    static qint64 logSize() { return QFileInfo(DefaultLogger()->LogFileName()).size(); }

    static int modeOf(const QString& path)
    {
        struct stat info {};
        // Returns only the permission bits, for example 0600, or -1 when stat fails.
        return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
    }

    std::unique_ptr<TSettings> settingsWithSecrets()
    {
        auto settings = create<TSettings>();
        // Debug level makes loading switch the process to Debug, so every property is written to
        // the log.
        settings->SetLogLevel(TSettingsBase::llDebug);
        settings->SetPassword(OpenPassword);
        settings->SetUnprotectPassword(UnprotectPassword);
        // Every property that holds a path or a list of paths gets an address that carries a
        // password.
        settings->SetStartFolder(address(QStringLiteral("Docs/")));
        settings->SetListOfFiles(QStringLiteral("/home/me/a.docx\r\n") + address(QStringLiteral("Docs/*.docx")) +
                                 QStringLiteral("\r\n") + address(QStringLiteral("Old/b.docx")));
        settings->SetListFileName(address(QStringLiteral("lists/files.txt")));
        settings->SetEditFromFileName(address(QStringLiteral("lists/lines.txt")));
        settings->SetExeLocation(address(QStringLiteral("bin/word")));
        settings->SetRestartFileName(address(QStringLiteral("Docs/c.docx")));
        return settings;
    }
};

TEST_F(SettingsSecrets, AtDebugLevelNoPasswordIsLoggedAndNoAddressKeepsItsPassword)
{
    const QString fileName = root + QStringLiteral("jobs/Auftrag \u00fc.SBJ");
    // The log size is taken before anything is saved, so the search below sees only this test's
    // lines.
    const qint64 start = logSize();
    auto settings = settingsWithSecrets();
    settings->saveToFile(fileName);
    const QByteArray stored = readFile(fileName);
    const QString enciphered = EncipherSettingsPassword(OpenPassword);

    auto loaded = create<TSettings>();
    loaded->loadFromFile(fileName);
    EXPECT_EQ(GetGlobalLogLevel(), llDebug);
    const QString log = logSince(start);
    // The passwords appear in the log only as asterisks, both when loaded and when saved.
    ASSERT_TRUE(log.contains(QStringLiteral("  Password = ***"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Saving property UnprotectPassword (persisted as UnprotectPassword) to xml as: ***")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("  overriden value is: ***")));
    // The logged address keeps its user name but loses its password.
    EXPECT_TRUE(log.contains(QStringLiteral("  StartFolder = https://dan@sp.example/sites/d/Docs/")));
    for (const QString& secret : {OpenPassword, UnprotectPassword, AddressPassword, enciphered})
        EXPECT_FALSE(log.contains(secret)) << secret.toStdString();

    // The file: the document passwords enciphered only, every address
    // without its password and with its user name.
    EXPECT_TRUE(stored.contains(enciphered.toUtf8()));
    for (const QString& secret : {OpenPassword, UnprotectPassword, AddressPassword})
        EXPECT_FALSE(stored.contains(secret.toUtf8())) << secret.toStdString();
    // The document passwords come back whole from their enciphered form.
    EXPECT_EQ(loaded->Password(), OpenPassword);
    EXPECT_EQ(loaded->UnprotectPassword(), UnprotectPassword);
    // This is the address with the user name kept and the password dropped.
    const QString bare = QStringLiteral("https://dan@sp.example/sites/d/");
    EXPECT_EQ(loaded->StartFolder(), bare + QStringLiteral("Docs/"));
    EXPECT_EQ(loaded->ListOfFiles(), QStringLiteral("/home/me/a.docx\r\n") + bare + QStringLiteral("Docs/*.docx\r\n") +
                                         bare + QStringLiteral("Old/b.docx"));
    EXPECT_EQ(loaded->ListFileName(), bare + QStringLiteral("lists/files.txt"));
    EXPECT_EQ(loaded->EditFromFileName(), bare + QStringLiteral("lists/lines.txt"));
    EXPECT_EQ(loaded->ExeLocation(), bare + QStringLiteral("bin/word"));
    EXPECT_EQ(loaded->RestartFileName(), bare + QStringLiteral("Docs/c.docx"));
    // The object saved keeps what it holds: only the file goes without.
    EXPECT_EQ(settings->StartFolder(), address(QStringLiteral("Docs/")));
}

TEST_F(SettingsSecrets, ANewSettingsFileIsTheUsersAloneAndAReplacedOneKeepsItsMode)
{
    auto settings = settingsWithSecrets();
    const QString fresh = root + QStringLiteral("fresh.SBJ");
    settings->saveToFile(fresh);
    // A newly created settings file can be read and written by its owner only.
    EXPECT_EQ(modeOf(fresh), 0600);

    const QString shared = root + QStringLiteral("shared.SBJ");
    writeFile(shared, "<settings/>");
    // An existing file with mode 0644 is made first; replacing it must keep that mode.
    ASSERT_EQ(::chmod(shared.toLocal8Bit().constData(), 0644), 0);
    settings->saveToFile(shared);
    EXPECT_EQ(modeOf(shared), 0644);
    EXPECT_TRUE(readFile(shared).contains("UseRTTI"));

    // The default settings file too.
    settings->saveToFile(QString());
    // CurrentFileName names the file the empty-name save chose, and that file must also get mode
    // 0600.
    EXPECT_EQ(modeOf(settings->CurrentFileName()), 0600) << settings->CurrentFileName().toStdString();
}

} // namespace
} // namespace scribane::testing
