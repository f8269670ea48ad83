// A replace job over a SharePoint library on two WebDAV servers nobody here
// wrote (apache's mod_dav and rclone's "serve webdav"), Basic log-on over
// https with the tests' own authority: names with a space, in "Shared
// Documents", Cyrillic and CJK letters and "&<>,#%, and two documents of one
// name in two folders. The job lists, replaces and uploads them all; Restore
// puts every one back; a server that refuses writes, and a connection
// dropped in the middle of an upload, leave each changed document kept
// locally with its row.

#include "tests/shell/sharepoint_job_fixture.h"

#include "shell/status/job_summary.h"

#include "engine/sharepoint_files/job_sharepoint_files.h"
#include "platform/secrets/secret_store.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/webdav_session.h"
#include "sharepoint/credential_store.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/url_credentials.h"
#include "tests/foundation/log_capture.h"
#include "tests/support/dav_test_server.h"
#include "tests/support/dropping_proxy.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

namespace scribane::testing {
namespace {

// Paths below the library "Shared Documents", as the server's disk holds them.
const char* const LibraryFiles[] = {
    "with space.docx", "Договоры/Договор аренды.docx", "共有/契約書.docx", "odd/\"&<>,#%.docx", "A/report.docx",
    "B/report.docx",
};

class SharePointJob : public SharePointJobTest, public ::testing::WithParamInterface<QString> {
public:
    static void TearDownTestSuite() { servers.clear(); }

protected:
    void SetUp() override
    {
        SharePointJobTest::SetUp();
        if (!test::DavTestServerAvailable(serverName()))
            GTEST_SKIP() << serverName().toStdString() << " is not installed";
    }

    void TearDown() override
    {
        if (server)
            QDir(server->davFolder() + QStringLiteral("/Shared Documents")).removeRecursively();
        SharePointJobTest::TearDown();
    }

    QString serverName() const { return GetParam(); }

    // The server (one per kind and write mode for the suite), with the
    // library's documents on it, each saying "The Landlord signs.".
    void startServer(bool readOnly, const std::string& filler = std::string())
    {
        auto& slot = servers[serverName() + (readOnly ? QStringLiteral("-ro") : QString())];
        if (!slot) {
            slot = test::MakeDavTestServer(serverName(), readOnly);
            if (slot->start())
                platform::addTrustedCertificateFile(slot->caCertificateFile());
        }
        server = slot.get();
        ASSERT_TRUE(server->isRunning()) << server->failure().toStdString();
        const QString document = makeDocument(QStringLiteral("source.docx"), "The Landlord signs." + filler);
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        original = file.readAll();
        for (const char* name : LibraryFiles)
            ASSERT_TRUE(server->writeFile(QStringLiteral("dav/Shared Documents/") + QString::fromUtf8(name), original));
        QFile::remove(document);
    }

    QString onServer(const char* name) const
    {
        return server->davFolder() + QStringLiteral("/Shared Documents/") + QString::fromUtf8(name);
    }

    // A backed-up replace job over the library, scanned from its address.
    QPointer<TEmailThread> runLibraryJob(int port = 0)
    {
        auto settings = newSettings({}, {{"Landlord", "Lessor"}});
        settings->SetFileMode(0);
        const QString library = port == 0 ? server->httpsUrl(QStringLiteral("/dav/Shared%20Documents/"))
                                          : QStringLiteral("https://127.0.0.1:%1/dav/Shared%20Documents/").arg(port);
        settings->SetStartFolder(UrlWithCredentials(library, server->userName(), server->password()));
        settings->SetFileType(QStringLiteral("*.docx"));
        settings->SetSearch_Subdir(true);
        settings->SetBackup(true);
        window->show();
        QPointer<TEmailThread> job = startJob(std::move(settings));
        EXPECT_TRUE(runUntilJobEnds(job));
        return job;
    }

    static std::map<QString, std::unique_ptr<test::DavTestServer>> servers;
    test::DavTestServer* server = nullptr;
    QByteArray original;
};

std::map<QString, std::unique_ptr<test::DavTestServer>> SharePointJob::servers;

TEST_P(SharePointJob, ReplacesInEveryDocumentAndRestoreTakesThemBack)
{
    startServer(false);
    runLibraryJob();
    EXPECT_EQ(shownTexts(window->errors), QStringList());
    EXPECT_EQ(window->changed->topLevelItemCount(), int(std::size(LibraryFiles)));
    for (const char* name : LibraryFiles)
        EXPECT_EQ(bodyText(onServer(name)).trimmed(), "The Lessor signs.") << name;

    // Each document has a copy of its own, outside the temporary folder,
    // and its entry names the user (never the password).
    const QList<TBackupEntry> entries = window->backupList().entries();
    ASSERT_EQ(entries.size(), int(std::size(LibraryFiles)));
    QStringList copies;
    for (const TBackupEntry& entry : entries) {
        EXPECT_TRUE(entry.copied) << qPrintable(entry.sharePointUrl);
        EXPECT_TRUE(entry.sharePointUrl.contains(server->userName() + QLatin1Char('@'))) << qPrintable(entry.sharePointUrl);
        EXPECT_FALSE(entry.sharePointUrl.contains(server->password()));
        EXPECT_TRUE(entry.backup.startsWith(SharePointBackupFolder())) << qPrintable(entry.backup);
        copies << entry.backup;
    }
    copies.removeDuplicates();
    EXPECT_EQ(copies.size(), entries.size());

    ASSERT_TRUE(window->restoreBakButton->isEnabled());
    window->restoreBakButton->click();
    EXPECT_EQ(shownTexts(window->errors), QStringList());
    for (const char* name : LibraryFiles)
        EXPECT_EQ(bodyText(onServer(name)).trimmed(), "The Landlord signs.") << name;
    for (const QString& copy : copies)
        EXPECT_FALSE(QFile::exists(copy)) << qPrintable(copy);
    EXPECT_FALSE(window->restoreBakButton->isEnabled());
    EXPECT_FALSE(window->removeBakButton->isEnabled());
}

TEST_P(SharePointJob, ARestoreThatFailsKeepsTheCopiesAndTheButtonsForAnotherTry)
{
    startServer(false);
    runLibraryJob();
    ASSERT_EQ(window->backupList().entries().size(), int(std::size(LibraryFiles)));
    // The server goes: nothing can be put back now.
    server->stop();
    window->restoreBakButton->click();
    EXPECT_EQ(window->errors->topLevelItemCount(), int(std::size(LibraryFiles)));
    EXPECT_TRUE(window->restoreBakButton->isEnabled());
    const QList<TBackupEntry> kept = window->backupList().entries();
    ASSERT_EQ(kept.size(), int(std::size(LibraryFiles)));
    for (const TBackupEntry& entry : kept)
        EXPECT_TRUE(QFile::exists(entry.backup)) << qPrintable(entry.backup);
    // Closing the window asks first: the copies are not dealt with.
    messages->answer(mrCancel);
    window->close();
    EXPECT_TRUE(window->isVisible());
    // Stopped: the next test starts a fresh one.
    servers.erase(serverName());
    server = nullptr;
}

TEST_P(SharePointJob, AServerThatRefusesWritesLeavesEachChangedDocumentKeptWithItsRow)
{
    startServer(true);
    runLibraryJob();
    const QStringList errors = shownTexts(window->errors);
    EXPECT_EQ(errors.size(), int(std::size(LibraryFiles))) << qPrintable(errors.join(QLatin1Char('\n')));
    // Nothing changed on the server: no document is changed, each failed.
    for (const QString& text : shownTexts(window->changed))
        EXPECT_FALSE(text.contains(QStringLiteral("change(s) made"))) << qPrintable(text);
    const TJobCounts counts = CountDocuments(*window);
    EXPECT_EQ(counts.changed, 0);
    EXPECT_EQ(counts.failed, int(std::size(LibraryFiles)));
    EXPECT_EQ(counts.otherErrors, 0);
    for (const QString& text : errors) {
        EXPECT_TRUE(text.contains(QStringLiteral("processed but upload failed"))) << qPrintable(text);
        const QString kept = text.mid(text.indexOf(QStringLiteral(" - the changed document is kept as ")) + 35);
        EXPECT_EQ(bodyText(kept).trimmed(), "The Lessor signs.") << qPrintable(text);
        EXPECT_FALSE(text.contains(server->password()));
    }
    for (const char* name : LibraryFiles) {
        QFile file(onServer(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), original) << name;
    }
}

TEST_P(SharePointJob, AConnectionDroppedMidUploadLeavesEachChangedDocumentKeptWithItsRow)
{
    // Documents too big to be sent before the relay drops the connection;
    // listings, log-ons and downloads pass it.
    std::string filler;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 60000; ++i) {
        seed = seed * 1103515245u + 12345u;
        filler += static_cast<char>('a' + (seed >> 16) % 26);
    }
    startServer(false, " " + filler);
    ASSERT_GT(original.size(), 30000);
    test::DroppingProxy relay(server->httpsPort(), 20000);
    ASSERT_NE(relay.port(), 0);
    runLibraryJob(relay.port());
    EXPECT_GE(relay.dropped(), int(std::size(LibraryFiles)));
    const QStringList errors = shownTexts(window->errors);
    EXPECT_EQ(errors.size(), int(std::size(LibraryFiles))) << qPrintable(errors.join(QLatin1Char('\n')));
    for (const QString& text : errors) {
        EXPECT_TRUE(text.contains(QStringLiteral("processed but upload failed"))) << qPrintable(text);
        // The cause comes first, before the routine entries of the log-on.
        EXPECT_TRUE(text.contains(QStringLiteral("processed but upload failed: 53: The network path was not found. "
                                                 "(the connection was closed during the upload to 127.0.0.1:%1: ")
                                      .arg(relay.port())))
            << qPrintable(text);
        const QString kept = text.mid(text.indexOf(QStringLiteral(" - the changed document is kept as ")) + 35);
        EXPECT_TRUE(bodyText(kept).startsWith("The Lessor signs.")) << qPrintable(text);
        EXPECT_FALSE(text.contains(server->password()));
    }
}

// A job run with nobody to ask, its address naming the user alone and no
// log-on kept for the user (as under cron, with no Secret Service): the
// user's ~/.netrc entry for the server logs it on; the settings file holds
// no password.
TEST_P(SharePointJob, AnUnattendedJobLogsOnWithTheNetrcPasswordAndLogsNoPassword)
{
    startServer(false);
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScopedEnvironment environment;
    environment->setVariable(QStringLiteral("HOME"), home.path());
    const QString netrc = home.filePath(QStringLiteral(".netrc"));
    // Quoted: a password may hold blanks (rclone's does).
    ASSERT_TRUE(WriteNetrcFile(netrc, QStringLiteral("127.0.0.1"), server->userName(), server->password()));
    LogCapture log(llDebug);
    auto settings = newSettings({}, {{"Landlord", "Lessor"}});
    settings->SetFileMode(0);
    settings->SetStartFolder(UrlWithCredentials(server->httpsUrl(QStringLiteral("/dav/Shared%20Documents/")),
                                                server->userName(), server->password()));
    settings->SetFileType(QStringLiteral("*.docx"));
    settings->SetSearch_Subdir(true);
    settings->SetBackup(false);
    const QString jobFile = path(QStringLiteral("unattended \u00e9\u4e2d.SBJ"));
    settings->saveToFile(jobFile);
    QFile saved(jobFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray stored = saved.readAll();
    EXPECT_FALSE(stored.contains(server->password().toUtf8()));
    EXPECT_FALSE(stored.contains("SharePointPassword"));
    // The address's password went with the run; no Secret Service keeps one.
    ForgetUrlPasswords();
    const auto previousSecrets = platform::SetSecretStore(nullptr);

    auto loaded = create<TSettings>();
    loaded->loadFromFile(jobFile);
    loaded->SearchLines()->SetOwnsObjects(true);
    CheckUnattendedSharePointLogOns(*loaded);
    QPointer<TEmailThread> job = TOfficeThread::startJob<TEmailThread>(std::move(loaded), window.data(), false);
    EXPECT_TRUE(runUntilJobEnds(job));
    EXPECT_EQ(shownTexts(window->errors), QStringList());
    EXPECT_EQ(window->changed->topLevelItemCount(), int(std::size(LibraryFiles)));
    for (const char* name : LibraryFiles)
        EXPECT_EQ(bodyText(onServer(name)).trimmed(), "The Lessor signs.") << name;
    const QStringList entries = log.entries();
    EXPECT_FALSE(entries.filter(QStringLiteral("is taken from ") + netrc).isEmpty());
    for (const QString& entry : entries)
        EXPECT_FALSE(entry.contains(server->password())) << qPrintable(entry);
    platform::SetSecretStore(previousSecrets);
}

INSTANTIATE_TEST_SUITE_P(Servers, SharePointJob, ::testing::ValuesIn(test::DavTestServerNames()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
} // namespace scribane::testing
