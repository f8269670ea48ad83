// A job whose start folder is a SharePoint library on a WebDAV server on
// loopback (apache's mod_dav and rclone's "serve webdav"), in a folder whose
// name holds a space, Cyrillic and CJK letters (and file names with
// "&<>,#% and with a literal "%20"): the options log on to the
// library, remembering the log-on, and give its UNC name, which the scan
// lists. The documents found and their rows are those of a scan that lists
// the library by its address, the address written with raw letters or with
// percent escapes alike. A failed log-on is only logged by the options; the
// scan reports it in one row. A plain folder stays as it is.

#include "tests/engine/job_fixture.h"

#include "engine/sharepoint_files/start_folder_log_on.h"
#include "jobmodel/sharepoint_start_folder.h"
#include "platform/secrets/secret_store.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/webdav_session.h"
#include "sharepoint/credential_store.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/url_credentials.h"
#include "tests/foundation/log_capture.h"
#include "tests/support/dav_test_server.h"
#include "tests/support/scripted_messages.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <map>

namespace scribane::testing {
namespace {

using platform::encodePathName;

const QString Library = QStringLiteral("Shared Documents");
const QString Folder = QStringLiteral("\u0414\u043e\u0433\u043e\u0432\u043e\u0440\u044b \u5171\u6709");
// Paths below the folder, as the server's disk holds them.
const QStringList FolderFiles = {
    QStringLiteral("with space.docx"),
    QStringLiteral("\u0414\u043e\u0433\u043e\u0432\u043e\u0440 \u0430\u0440\u0435\u043d\u0434\u044b.docx"),
    QStringLiteral("sub folder/\u5951\u7d04\u66f8 1.docx"),
    QStringLiteral("sub folder/a\"&<>,#% b.docx"),
    // "%20" as three characters of the name.
    QStringLiteral("rate%20card.docx"),
};

// A row as the status window shows it.
QString rowText(const RecordedRow& row)
{
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(int(row.list))
        .arg(row.fileName, row.text)
        .arg(row.count)
        .arg(row.displayName);
}

QStringList rowTexts(const std::vector<RecordedRow>& rows)
{
    QStringList texts;
    for (const RecordedRow& row : rows)
        texts << rowText(row);
    texts.sort();
    return texts;
}

class SharePointStartFolder : public JobTest, public ::testing::WithParamInterface<QString> {
public:
    static void TearDownTestSuite() { servers.clear(); }

protected:
    void SetUp() override
    {
        JobTest::SetUp();
        if (!test::DavTestServerAvailable(GetParam()))
            GTEST_SKIP() << GetParam().toStdString() << " is not installed";
        previousFactory = SetSharePointFactory(SharePointObjectsFactory());
        previousSecrets = platform::SetSecretStore(nullptr);
        factorySet = true;
        auto& slot = servers[GetParam()];
        if (!slot) {
            slot = test::MakeDavTestServer(GetParam());
            if (slot->start())
                platform::addTrustedCertificateFile(slot->caCertificateFile());
        }
        server = slot.get();
        ASSERT_TRUE(server->isRunning()) << server->failure().toStdString();
        writeDocuments();
    }

    void TearDown() override
    {
        if (factorySet) {
            SetSharePointFactory(previousFactory);
            platform::SetSecretStore(previousSecrets);
        }
        forgetLogOns();
        if (server)
            QDir(server->davFolder() + QLatin1Char('/') + Library).removeRecursively();
        JobTest::TearDown();
    }

    static void forgetLogOns()
    {
        QStringList names;
        platform::NetConnections().enumConnections(&names);
        for (const QString& name : names)
            platform::NetConnections().cancelConnection(name, platform::CONNECT_UPDATE_PROFILE, true);
        ForgetUrlPasswords();
    }

    // Every document of the folder says "The Landlord signs.".
    void writeDocuments()
    {
        QFile file(makeDocument(QStringLiteral("source.docx"), {QStringLiteral("The Landlord signs.")}));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray document = file.readAll();
        for (const QString& name : FolderFiles)
            ASSERT_TRUE(server->writeFile(QStringLiteral("dav/") + Library + QLatin1Char('/') + Folder +
                                              QLatin1Char('/') + name,
                                          document));
    }

    QString onServer(const QString& name) const
    {
        return server->davFolder() + QLatin1Char('/') + Library + QLatin1Char('/') + Folder + QLatin1Char('/') + name;
    }

    // The folder's address with raw letters ("Shared Documents/Договоры
    // 共有/") or percent-encoded, naming the user (and the password when
    // given).
    QString folderAddress(bool encoded, const QString& password = QString()) const
    {
        const QString path = encoded ? QStringLiteral("/dav/") + encodePathName(Library) + QLatin1Char('/') +
                                           encodePathName(Folder) + QLatin1Char('/')
                                     : QStringLiteral("/dav/") + Library + QLatin1Char('/') + Folder + QLatin1Char('/');
        return UrlWithCredentials(server->httpsUrl(path), server->userName(), password);
    }

    QString folderUnc() const
    {
        return QStringLiteral("\\\\127.0.0.1@SSL@%1\\dav\\").arg(server->httpsPort()) + encodePathName(Library) +
               QLatin1Char('\\') + encodePathName(Folder) + QLatin1Char('\\');
    }

    // A replace job over the folder and its sub-folders.
    std::unique_ptr<TSettings> folderJob(const QString& startFolder)
    {
        auto settings = newSettings();
        addLine(*settings, QStringLiteral("Landlord"), QStringLiteral("Lessor"));
        settings->SetFileMode(0);
        settings->SetStartFolder(startFolder);
        settings->SetFileType(QStringLiteral("*.docx"));
        settings->SetSearch_Subdir(true);
        return settings;
    }

    static std::map<QString, std::unique_ptr<test::DavTestServer>> servers;
    test::DavTestServer* server = nullptr;
    std::shared_ptr<ISharePointFactory> previousFactory;
    std::shared_ptr<platform::ISecretStore> previousSecrets;
    bool factorySet = false;
};

std::map<QString, std::unique_ptr<test::DavTestServer>> SharePointStartFolder::servers;

TEST_P(SharePointStartFolder, TheOptionsLogOnToTheLibraryRememberTheLogOnAndGiveItsUncName)
{
    auto settings = newSettings();
    for (const bool encoded : {false, true}) {
        SCOPED_TRACE(encoded ? "written with escapes" : "written with raw letters");
        forgetLogOns();
        platform::SetSecretStore(nullptr);
        settings->SetStartFolder(folderAddress(encoded, server->password()));
        const QString unc = settings->ActualStartFolder();
        EXPECT_EQ(unc, folderUnc());
        // Back from the UNC name: the address with every name encoded once.
        EXPECT_EQ(UncFolderAddress(unc, QString()), server->httpsUrl(QStringLiteral("/dav/") + encodePathName(Library) +
                                                                   QLatin1Char('/') + encodePathName(Folder) +
                                                                   QLatin1Char('/')));
        const auto held = platform::NetConnections().credentialsFor(unc);
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(held->userName, server->userName());
        // Remembered beyond the run: in the secret store once the run's
        // passwords are gone.
        ForgetUrlPasswords();
        EXPECT_EQ(RememberedUrlPassword(folderAddress(encoded), server->userName()),
                  std::optional<QString>(server->password()));
    }
}

TEST_P(SharePointStartFolder, AFailedLogOnIsOnlyLoggedByTheOptionsAndTheJobSaysItOnce)
{
    ScopedMessageScript messages;
    QStringList entries;
    QString unc;
    {
        LogCapture log(llDebug);
        auto settings = newSettings();
        settings->SetStartFolder(folderAddress(false, QStringLiteral("not-the-password")));
        EXPECT_NO_THROW(unc = settings->ActualStartFolder());
        entries = log.entries();
    }
    EXPECT_EQ(unc, folderUnc());
    EXPECT_FALSE(platform::NetConnections().credentialsFor(unc).has_value());
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const QString& entry) {
        return entry.startsWith(QStringLiteral("Error SharePoint Operation \"Authenticate\""));
    })) << qPrintable(entries.join(QLatin1Char('\n')));
    for (const QString& entry : entries)
        EXPECT_FALSE(entry.contains(QStringLiteral("not-the-password"))) << qPrintable(entry);

    // The job: one row of the scan naming the folder without the password,
    // and labelled with it, none about masks that matched nothing, no
    // document.
    ASSERT_TRUE(runJob(folderJob(folderAddress(false, QStringLiteral("not-the-password")))));
    const QStringList rows = rowTexts(window.allRows());
    const QStringList scanRows = rows.filter(QStringLiteral(" during processing of path(s) "));
    ASSERT_EQ(scanRows.size(), 1) << qPrintable(rows.join(QLatin1Char('\n')));
    EXPECT_TRUE(scanRows[0].startsWith(QStringLiteral("%1|%2|%2: ").arg(int(TResultList::errors)).arg(folderAddress(false))))
        << qPrintable(scanRows[0]);
    EXPECT_TRUE(scanRows[0].contains(QStringLiteral("The user name or password is incorrect")))
        << qPrintable(scanRows[0]);
    EXPECT_TRUE(scanRows[0].endsWith(QStringLiteral(" during processing of path(s) ") + folderAddress(false) +
                                      QStringLiteral("|-1|")))
        << qPrintable(scanRows[0]);
    EXPECT_TRUE(rows.filter(QStringLiteral("Could not find any files")).isEmpty())
        << qPrintable(rows.join(QLatin1Char('\n')));
    for (const RecordedRow& row : window.allRows())
        EXPECT_TRUE(row.fileName.isEmpty() || row.fileName == folderAddress(false)) << qPrintable(rowText(row));
    EXPECT_FALSE(scanRows[0].contains(QStringLiteral("not-the-password")));
    EXPECT_TRUE(messages->shown().empty());
    for (const QString& name : FolderFiles)
        EXPECT_EQ(bodyText(onServer(name)).trimmed(), QStringLiteral("The Landlord signs.")) << qPrintable(name);
}

// The rows of a job that lists the library by its UNC name are those of one
// that lists it by its address (the options' hook taken away), whichever way
// the address is written.
TEST_P(SharePointStartFolder, AJobListsTheLibraryByItsUncNameAndItsRowsStayThoseOfTheAddress)
{
    for (const bool encoded : {false, true}) {
        SCOPED_TRACE(encoded ? "written with escapes" : "written with raw letters");
        std::map<bool, QStringList> rowsBy;
        std::vector<RecordedRow> rows;
        for (const bool byUnc : {false, true}) {
            forgetLogOns();
            writeDocuments();
            const std::size_t before = window.allRows().size();
            // The job's password is kept for the run, as the job's settings
            // file or the log-in dialog gives it.
            RememberUrlPassword(folderAddress(encoded), server->userName(), server->password());
            const TSharePointStartFolderHook previous =
                byUnc ? SetSharePointStartFolderHook(&LogOnToSharePointStartFolder) : SetSharePointStartFolderHook({});
            const bool ended = runJob(folderJob(folderAddress(encoded)));
            SetSharePointStartFolderHook(previous);
            ASSERT_TRUE(ended);
            const std::vector<RecordedRow> all = window.allRows();
            rows.assign(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
            rowsBy[byUnc] = rowTexts(rows);
            EXPECT_TRUE(std::none_of(rows.begin(), rows.end(),
                                     [](const RecordedRow& row) { return row.list == TResultList::errors; }))
                << qPrintable(rowsBy[byUnc].join(QLatin1Char('\n')));
            for (const QString& name : FolderFiles)
                EXPECT_EQ(bodyText(onServer(name)).trimmed(), QStringLiteral("The Lessor signs.")) << qPrintable(name);
        }
        EXPECT_EQ(rowsBy[true], rowsBy[false]);
        // Each document once, named in one form however the address was
        // written: as a browser shows it.
        QStringList expected;
        for (const QString& name : FolderFiles) {
            QStringList parts;
            for (const QString& part : name.split(QLatin1Char('/')))
                parts << platform::shownPathName(part);
            expected << UrlAsShown(UrlNoCredentials(folderAddress(false))) + parts.join(QLatin1Char('/'));
        }
        QStringList changed;
        for (const RecordedRow& row : rows)
            if (row.list == TResultList::changed && !row.child)
                changed << row.fileName;
        changed.sort();
        expected.sort();
        EXPECT_EQ(changed, expected);
    }
}

TEST_P(SharePointStartFolder, APlainFolderStaysAsItIs)
{
    const QString folder = path(QStringLiteral("Ordner mit Leerzeichen \u00e9 \u4e2d/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto settings = newSettings();
    settings->SetStartFolder(folder);
    EXPECT_EQ(settings->ActualStartFolder(), folder);
    // Not even a log-on is tried.
    QStringList names;
    platform::NetConnections().enumConnections(&names);
    EXPECT_TRUE(names.isEmpty());
    settings->SetStartFolder(QStringLiteral("\\\\127.0.0.1@SSL@%1\\dav\\").arg(server->httpsPort()));
    EXPECT_EQ(settings->ActualStartFolder(), QStringLiteral("\\\\127.0.0.1@SSL@%1\\dav\\").arg(server->httpsPort()));
}

INSTANTIATE_TEST_SUITE_P(Servers, SharePointStartFolder, ::testing::ValuesIn(test::DavTestServerNames()),
                         [](const auto& info) { return info.param.toStdString(); });

} // namespace
} // namespace scribane::testing
