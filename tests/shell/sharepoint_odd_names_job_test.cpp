// A replace job nobody watches over a library whose folder and documents
// are named with spaces, accented, Cyrillic and CJK letters and "&<>,#%, on
// each server the tests start: apache with Basic log-on (the password in the
// user's ~/.netrc), apache with Negotiate alone (the tests' own KDC), a
// library open to all (its address escaped all through, or as an address
// bar shows it), rclone's "serve webdav", and a relay that refuses a
// request with a body but no credentials before reading the body. Every
// document on the server is replaced exactly once, no error row, and the
// library holds the same names afterwards and nothing more: no copy, no
// temporary name.

#include "tests/shell/sharepoint_job_fixture.h"

#include "engine/sharepoint_files/job_sharepoint_files.h"
#include "platform/secrets/secret_store.h"
#include "platform/webdav/webdav_session.h"
#include "sharepoint/url_credentials.h"
#include "tests/support/apache_server.h"
#include "tests/support/early_refusal_proxy.h"
#include "tests/support/kerberos_realm.h"
#include "tests/support/odd_library_names.h"
#include "tests/support/rclone_server.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

namespace scribane::testing {
namespace {

const QString LibraryFolder = test::OddLibraryFolder();
const QStringList LibraryDocuments = test::OddLibraryDocuments();

// Each segment of `path` as an address carries it.
QString Encoded(const QString& path)
{
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& segment : segments)
        segment = QString::fromLatin1(QUrl::toPercentEncoding(segment));
    return segments.join(QLatin1Char('/'));
}

struct ServerCase {
    const char* name;
};

void PrintTo(const ServerCase& serverCase, std::ostream* out)
{
    *out << serverCase.name;
}

const ServerCase ServerCases[] = {{"apache_basic_netrc"}, {"apache_negotiate"}, {"apache_open"}, {"apache_open_as_typed"}, {"rclone"},
                                  {"early_refusal_relay"}};

class SharePointOddNamesJob : public SharePointJobTest, public ::testing::WithParamInterface<ServerCase> {
protected:
    void SetUp() override
    {
        SharePointJobTest::SetUp();
        const std::string name = GetParam().name;
        if (name == "rclone") {
            if (!test::RcloneAvailable())
                GTEST_SKIP() << "rclone is not installed";
        } else if (!test::ApacheAvailable()) {
            GTEST_SKIP() << "apache2 is not installed";
        }
        const QString document = makeDocument(QStringLiteral("source.docx"), "The Landlord signs. " + filler());
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        original = file.readAll();
        QFile::remove(document);
    }

    void TearDown() override
    {
        if (previousSecrets)
            platform::SetSecretStore(*previousSecrets);
        SharePointJobTest::TearDown();
    }

    // Some body to each document, so that an upload is more than one piece.
    static std::string filler()
    {
        std::string text;
        std::uint32_t seed = 2718;
        for (int i = 0; i < 24 * 1024; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += static_cast<char>('a' + (seed >> 16) % 26);
        }
        return text;
    }

    // The documents in `root`/`davPath`/<library>/; the library's folder on
    // disk is kept for the checks.
    void putDocuments(const test::DavTestServer& server, const QString& davPath)
    {
        libraryOnDisk = server.documentRoot() + QLatin1Char('/') + davPath + QLatin1Char('/') + LibraryFolder;
        for (const QString& name : LibraryDocuments)
            ASSERT_TRUE(server.writeFile(davPath + QLatin1Char('/') + LibraryFolder + QLatin1Char('/') + name, original))
                << name.toStdString();
    }

    QStringList filesOnServer() const { return test::FilesOnDiskBelow(libraryOnDisk); }

    void runUnattended(const QString& library)
    {
        // Replaced twice, a document would say "Landlord and Tenant and Tenant".
        auto settings = newSettings({}, {{QStringLiteral("Landlord"), QStringLiteral("Landlord and Tenant")}});
        settings->SetFileMode(0);
        settings->SetStartFolder(library);
        settings->SetFileType(QStringLiteral("*.docx"));
        settings->SetSearch_Subdir(true);
        settings->SetBackup(true);
        window->show();
        CheckUnattendedSharePointLogOns(*settings);
        QPointer<TEmailThread> job = TOfficeThread::startJob<TEmailThread>(std::move(settings), window.data(), false);
        EXPECT_TRUE(runUntilJobEnds(job));
    }

    std::unique_ptr<test::ApacheServer> apache;
    std::unique_ptr<test::NegotiateDavServer> kerberos;
    std::unique_ptr<test::RcloneServer> rclone;
    std::unique_ptr<test::EarlyRefusalProxy> relay;
    std::optional<ScopedEnvironment> environment;
    QTemporaryDir home;
    std::optional<std::shared_ptr<platform::ISecretStore>> previousSecrets;
    QString libraryOnDisk;
    QByteArray original;
};

TEST_P(SharePointOddNamesJob, EveryDocumentIsReplacedOnceAndTheLibraryKeepsItsNamesAlone)
{
    const std::string kind = GetParam().name;
    QString library;
    QString serverLog;
    if (kind == "apache_basic_netrc") {
        // The address names the user alone; the password is in ~/.netrc and
        // no Secret Service answers.
        apache = std::make_unique<test::ApacheServer>();
        ASSERT_TRUE(apache->start()) << apache->failure().toStdString();
        platform::addTrustedCertificateFile(apache->caCertificateFile());
        putDocuments(*apache, QStringLiteral("dav"));
        ASSERT_TRUE(home.isValid());
        environment.emplace();
        (*environment)->setVariable(QStringLiteral("HOME"), home.path());
        ASSERT_TRUE(WriteNetrcFile(home.filePath(QStringLiteral(".netrc")), QStringLiteral("127.0.0.1"),
                                   apache->userName(), apache->password()));
        previousSecrets = platform::SetSecretStore(nullptr);
        library = UrlWithCredentials(apache->httpsUrl(QStringLiteral("/dav/") + Encoded(LibraryFolder) + QLatin1Char('/')),
                                     apache->userName(), QString());
    } else if (kind == "apache_negotiate") {
        if (!test::KerberosAvailable() || !test::NegotiateModuleAvailable())
            GTEST_SKIP() << "mod_auth_gssapi or the MIT Kerberos programs are not installed";
        kerberos = std::make_unique<test::NegotiateDavServer>();
        ASSERT_TRUE(kerberos->start()) << kerberos->failure().toStdString();
        putDocuments(kerberos->server(), QStringLiteral("krb"));
        ASSERT_TRUE(kerberos->realm().logOn()) << kerberos->realm().failure().toStdString();
        library = QStringLiteral("http://localhost:%1/krb/%2/")
                      .arg(kerberos->server().httpPort())
                      .arg(Encoded(LibraryFolder));
    } else if (kind == "apache_open" || kind == "apache_open_as_typed") {
        test::ApacheOptions options;
        options.extraConfig << test::OpenDavLocation(QStringLiteral("/open/"));
        apache = std::make_unique<test::ApacheServer>(options);
        ASSERT_TRUE(apache->start()) << apache->failure().toStdString();
        putDocuments(*apache, QStringLiteral("open"));
        // Escaped all through, or as an address bar shows it: letters,
        // blanks and "&" as they are, "#" and "%" escaped.
        const QString folder = kind == "apache_open" ? Encoded(LibraryFolder)
                                                     : QStringLiteral("Biblioth\u00e8que \u00f1 %23&%25");
        library = apache->httpUrl(QStringLiteral("/open/") + folder + QLatin1Char('/'));
    } else if (kind == "rclone") {
        rclone = std::make_unique<test::RcloneServer>();
        ASSERT_TRUE(rclone->start()) << rclone->failure().toStdString();
        platform::addTrustedCertificateFile(rclone->caCertificateFile());
        putDocuments(*rclone, QStringLiteral("dav"));
        library = UrlWithCredentials(rclone->httpsUrl(QStringLiteral("/dav/") + Encoded(LibraryFolder) + QLatin1Char('/')),
                                     rclone->userName(), rclone->password());
    } else {
        apache = std::make_unique<test::ApacheServer>();
        ASSERT_TRUE(apache->start()) << apache->failure().toStdString();
        putDocuments(*apache, QStringLiteral("dav"));
        // Any request with a body and no credentials is refused before its
        // body is read, the first listing of the library too.
        relay = std::make_unique<test::EarlyRefusalProxy>(apache->httpPort(), 64);
        ASSERT_NE(relay->port(), 0);
        library = UrlWithCredentials(
            QStringLiteral("http://127.0.0.1:%1/dav/%2/").arg(relay->port()).arg(Encoded(LibraryFolder)),
            apache->userName(), apache->password());
    }
    if (apache)
        serverLog = apache->errorLog();
    const QStringList before = filesOnServer();
    QStringList expected = LibraryDocuments;
    expected.sort();
    ASSERT_EQ(before, expected);

    runUnattended(library);
    if (apache)
        serverLog = apache->errorLog();
    else if (kerberos)
        serverLog = kerberos->server().errorLog();
    EXPECT_EQ(shownTexts(window->errors), QStringList()) << serverLog.toStdString();
    if (relay) {
        EXPECT_GT(relay->refused(), 0);
    }
    const QStringList changed = shownTexts(window->changed);
    EXPECT_EQ(changed.size(), LibraryDocuments.size()) << changed.join(QLatin1Char('\n')).toStdString();
    for (const QString& name : LibraryDocuments)
        EXPECT_TRUE(bodyText(libraryOnDisk + QLatin1Char('/') + name).startsWith(QStringLiteral("The Landlord and Tenant signs. ")))
            << name.toStdString() << ": " << bodyText(libraryOnDisk + QLatin1Char('/') + name).left(60).toStdString();
    // The copies are kept on this side, never in the library.
    EXPECT_EQ(filesOnServer(), expected);
    EXPECT_EQ(window->backupList().entries().size(), LibraryDocuments.size());

    // Restore puts each document back under its own name.
    ASSERT_TRUE(window->restoreBakButton->isEnabled());
    window->restoreBakButton->click();
    EXPECT_EQ(shownTexts(window->errors), QStringList());
    for (const QString& name : LibraryDocuments) {
        QFile file(libraryOnDisk + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(file.readAll(), original) << name.toStdString();
    }
    EXPECT_EQ(filesOnServer(), expected);
}

INSTANTIATE_TEST_SUITE_P(Servers, SharePointOddNamesJob, ::testing::ValuesIn(ServerCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace scribane::testing
