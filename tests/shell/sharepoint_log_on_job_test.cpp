// Replace jobs nobody watches over libraries reached in each way a user
// meets them, on apache on loopback: with the user's Kerberos ticket
// (Negotiate alone, a KDC of the tests' own), open to all, with the password
// of the user's ~/.netrc for a list file of library addresses, and behind a
// server that refuses an upload without credentials before reading its
// body. Every document is replaced on the server, with no error row.

#include "tests/shell/sharepoint_job_fixture.h"

#include "engine/sharepoint_files/job_sharepoint_files.h"
#include "platform/secrets/secret_store.h"
#include "platform/webdav/webdav_session.h"
#include "sharepoint/url_credentials.h"
#include "tests/support/apache_server.h"
#include "tests/support/early_refusal_proxy.h"
#include "tests/support/kerberos_realm.h"
#include "tests/support/test_environment.h"

#include <QFile>
#include <QTemporaryDir>

namespace scribane::testing {
namespace {

const char* const DocumentNames[] = {"Vertrag \u00e4.docx", "sub/report.docx", "sub/\u5951\u7d04.docx"};

class SharePointLogOnJob : public SharePointJobTest {
protected:
    void SetUp() override
    {
        SharePointJobTest::SetUp();
        if (!test::ApacheAvailable())
            GTEST_SKIP() << "apache2 is not installed";
    }

    // The documents in the server's folder `folder` ("krb/lib"), each
    // saying "The Landlord signs." and `filler`.
    void putDocuments(const test::ApacheServer& server, const QString& folder, const std::string& filler = {})
    {
        const QString document = makeDocument(QStringLiteral("source.docx"), "The Landlord signs." + filler);
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        original = file.readAll();
        for (const char* name : DocumentNames)
            ASSERT_TRUE(server.writeFile(folder + QLatin1Char('/') + QString::fromUtf8(name), original));
        QFile::remove(document);
    }

    // A replace job from `startFolder` (a library address), run as from the
    // command line: nobody to ask for a log-on.
    void runUnattended(std::unique_ptr<TSettings> settings, bool backup = true)
    {
        settings->SetFileType(QStringLiteral("*.docx"));
        settings->SetSearch_Subdir(true);
        settings->SetBackup(backup);
        window->show();
        CheckUnattendedSharePointLogOns(*settings);
        QPointer<TEmailThread> job = TOfficeThread::startJob<TEmailThread>(std::move(settings), window.data(), false);
        EXPECT_TRUE(runUntilJobEnds(job));
    }

    std::unique_ptr<TSettings> folderJob(const QString& startFolder, const char* find = "Landlord",
                                         const char* replace = "Lessor")
    {
        auto settings = newSettings({}, {{QString::fromUtf8(find), QString::fromUtf8(replace)}});
        settings->SetFileMode(0);
        settings->SetStartFolder(startFolder);
        return settings;
    }

    void expectEveryDocument(const test::ApacheServer& server, const QString& folder, const char* text)
    {
        for (const char* name : DocumentNames)
            EXPECT_TRUE(bodyText(server.documentRoot() + QLatin1Char('/') + folder + QLatin1Char('/') +
                                 QString::fromUtf8(name))
                            .startsWith(QString::fromUtf8(text)))
                << name;
    }

    // Replaced on the server, no error row; Restore puts every document back.
    void expectReplacedAndRestored(const test::ApacheServer& server, const QString& folder)
    {
        EXPECT_EQ(shownTexts(window->errors), QStringList()) << server.errorLog().toStdString();
        EXPECT_EQ(window->changed->topLevelItemCount(), int(std::size(DocumentNames)));
        expectEveryDocument(server, folder, "The Lessor signs.");
        ASSERT_EQ(window->backupList().entries().size(), int(std::size(DocumentNames)));
        ASSERT_TRUE(window->restoreBakButton->isEnabled());
        window->restoreBakButton->click();
        EXPECT_EQ(shownTexts(window->errors), QStringList());
        expectEveryDocument(server, folder, "The Landlord signs.");
    }

    QByteArray original;
};

TEST_F(SharePointLogOnJob, ALibraryReachedWithTheUsersKerberosTicketHasEveryDocumentReplaced)
{
    if (!test::KerberosAvailable() || !test::NegotiateModuleAvailable())
        GTEST_SKIP() << "mod_auth_gssapi or the MIT Kerberos programs are not installed";
    test::NegotiateDavServer kerberos;
    ASSERT_TRUE(kerberos.start()) << kerberos.failure().toStdString();
    const test::ApacheServer& server = kerberos.server();
    putDocuments(server, QStringLiteral("krb/lib"));
    ASSERT_TRUE(kerberos.realm().logOn()) << kerberos.realm().failure().toStdString();

    runUnattended(folderJob(QStringLiteral("http://localhost:%1/krb/lib/").arg(server.httpPort())));
    expectReplacedAndRestored(server, QStringLiteral("krb/lib"));
}

TEST_F(SharePointLogOnJob, ALibraryOpenToAllHasEveryDocumentReplaced)
{
    test::ApacheOptions options;
    options.extraConfig << test::OpenDavLocation(QStringLiteral("/open/"));
    test::ApacheServer server(options);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    putDocuments(server, QStringLiteral("open/lib"));

    runUnattended(folderJob(QStringLiteral("http://127.0.0.1:%1/open/lib/").arg(server.httpPort())));
    expectReplacedAndRestored(server, QStringLiteral("open/lib"));
}

// A list file of document addresses naming the user alone; the password is
// in the user's ~/.netrc (readable by the user alone), and no Secret Service
// answers.
TEST_F(SharePointLogOnJob, AListFileOfAddressesTakesThePasswordFromNetrc)
{
    test::ApacheServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    platform::addTrustedCertificateFile(server.caCertificateFile());
    putDocuments(server, QStringLiteral("dav/list"));
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScopedEnvironment environment;
    environment->setVariable(QStringLiteral("HOME"), home.path());
    ASSERT_TRUE(WriteNetrcFile(home.filePath(QStringLiteral(".netrc")), QStringLiteral("127.0.0.1"),
                               server.userName(), server.password()));
    const QString listFile = path(QStringLiteral("library documents.txt"));
    {
        QFile file(listFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const char* name : DocumentNames) {
            const QString address = server.httpsUrl(QStringLiteral("/dav/list/") + QString::fromUtf8(name));
            file.write(UrlWithCredentials(address, server.userName(), QString()).toUtf8() + "\r\n");
        }
    }
    const auto previousSecrets = platform::SetSecretStore(nullptr);
    auto settings = newSettings({}, {{QStringLiteral("Landlord"), QStringLiteral("Lessor")}});
    settings->SetFileMode(1);
    settings->SetListFileName(listFile);
    runUnattended(std::move(settings), false);
    platform::SetSecretStore(previousSecrets);
    EXPECT_EQ(shownTexts(window->errors), QStringList());
    EXPECT_EQ(window->changed->topLevelItemCount(), int(std::size(DocumentNames)));
    expectEveryDocument(server, QStringLiteral("dav/list"), "The Lessor signs.");
}

// A server that answers an upload without credentials "401" before reading
// its body and closes the connection: four runs of a folder job over
// 138 KB documents, each replacing back and forth, have no failed upload.
TEST_F(SharePointLogOnJob, UploadsToAServerThatRefusesBeforeReadingTheBodyAllGoThrough)
{
    test::ApacheServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    std::string filler = " ";
    std::uint32_t seed = 4711;
    for (int i = 0; i < 210 * 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        filler += static_cast<char>('a' + (seed >> 16) % 26);
    }
    putDocuments(server, QStringLiteral("dav/big"), filler);
    ASSERT_GT(original.size(), 130 * 1024);
    test::EarlyRefusalProxy proxy(server.httpPort(), 16 * 1024);
    ASSERT_NE(proxy.port(), 0);
    const QString library = UrlWithCredentials(QStringLiteral("http://127.0.0.1:%1/dav/big/").arg(proxy.port()),
                                               server.userName(), server.password());
    for (int run = 0; run < 4; ++run) {
        const bool forth = run % 2 == 0;
        // Each run in a window of its own, as each command-line run has.
        delete window.data();
        window = createForm<TTstatusForm>().release();
        runUnattended(folderJob(library, forth ? "Landlord" : "Lessor", forth ? "Lessor" : "Landlord"), false);
        EXPECT_EQ(shownTexts(window->errors), QStringList()) << "run " << run;
        expectEveryDocument(server, QStringLiteral("dav/big"), forth ? "The Lessor signs." : "The Landlord signs.");
    }
}

} // namespace
} // namespace scribane::testing
