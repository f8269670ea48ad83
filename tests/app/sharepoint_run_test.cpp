// The program run from the command line with /G over SharePoint libraries
// on apache on loopback, in an environment without display: a library
// reached with the user's Kerberos ticket, one open to all, and a list file
// of library addresses naming the user alone, whose password is in
// ~/.netrc (readable by the user alone). Each run ends with 0 and every
// document replaced on the server; without the password the list file's run
// ends with 1 before it starts.
#include "tests/app/unattended_run_fixture.h"

#include "tests/platform/word/docx_fixture.h"
#include "tests/support/apache_server.h"
#include "tests/support/kerberos_realm.h"
#include "tests/support/odd_library_names.h"
#include "tests/support/test_environment.h"

#include <QUrl>

namespace scribane::testing {
namespace {

const char* const LibraryDocuments[] = {"Rechnung \u00e4.docx", "sub/notes.docx"};

class SharePointRun : public UnattendedRun {
protected:
    void SetUp() override
    {
        UnattendedRun::SetUp();
        if (IsSkipped())
            return;
        if (!test::ApacheAvailable())
            GTEST_SKIP() << "apache2 is not installed";
    }

    // The library's documents in the server's folder `folder`, each saying
    // "The colour of the fence." (the demo job makes it "color").
    static void putDocuments(const test::ApacheServer& server, const QString& folder)
    {
        const QByteArray document =
            word::test::DocxBuilder(word::test::para({"The colour of the fence."})).bytes();
        for (const char* name : LibraryDocuments)
            ASSERT_TRUE(server.writeFile(folder + QLatin1Char('/') + QString::fromUtf8(name), document));
    }

    static void expectReplaced(const test::ApacheServer& server, const QString& folder)
    {
        for (const char* name : LibraryDocuments) {
            const QByteArray text = partText(server.documentRoot() + QLatin1Char('/') + folder + QLatin1Char('/') +
                                                 QString::fromUtf8(name),
                                             QStringLiteral("word/document.xml"));
            EXPECT_TRUE(text.contains("The color of the fence.")) << name << ": " << text.toStdString();
        }
    }

    // The demo job over the library from `startFolder`, run unattended.
    int runFolderJob(const QString& startFolder)
    {
        const QString job = writeJob(QStringLiteral("library.SBJ"),
                                     {{"<StartFolder/>", "<StartFolder>" + startFolder.toUtf8() + "</StartFolder>"},
                                      {"<FileType>*.doc*</FileType>", "<FileType>*.docx</FileType>"},
                                      {"<FileMode>2</FileMode>", "<FileMode>0</FileMode>"}});
        return run({QStringLiteral("/F=") + job, QStringLiteral("/G"), QStringLiteral("/Q")});
    }
};

TEST_F(SharePointRun, ALibraryReachedWithTheUsersKerberosTicketEndsWithZeroAndEveryDocumentReplaced)
{
    if (!test::KerberosAvailable() || !test::NegotiateModuleAvailable())
        GTEST_SKIP() << "mod_auth_gssapi or the MIT Kerberos programs are not installed";
    // The server and the program read the realm's variables.
    test::NegotiateDavServer kerberos;
    ASSERT_TRUE(kerberos.start()) << kerberos.failure().toStdString();
    const test::ApacheServer& server = kerberos.server();
    putDocuments(server, QStringLiteral("krb/lib"));
    ASSERT_TRUE(kerberos.realm().logOn()) << kerberos.realm().failure().toStdString();

    EXPECT_EQ(runFolderJob(QStringLiteral("http://localhost:%1/krb/lib/").arg(server.httpPort())), 0) << printed();
    expectReplaced(server, QStringLiteral("krb/lib"));
}

TEST_F(SharePointRun, ALibraryOpenToAllEndsWithZeroAndEveryDocumentReplaced)
{
    test::ApacheOptions options;
    options.extraConfig << test::OpenDavLocation(QStringLiteral("/open/"));
    test::ApacheServer server(options);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    putDocuments(server, QStringLiteral("open/lib"));

    EXPECT_EQ(runFolderJob(QStringLiteral("http://127.0.0.1:%1/open/lib/").arg(server.httpPort())), 0) << printed();
    expectReplaced(server, QStringLiteral("open/lib"));
}

TEST_F(SharePointRun, AListFileOfAddressesWithThePasswordInNetrcEndsWithZeroAndEveryDocumentReplaced)
{
    test::ApacheServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    putDocuments(server, QStringLiteral("dav/list"));
    const QString home = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    const QString listFile = root.filePath(QStringLiteral("library documents.txt"));
    {
        QFile file(listFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const char* name : LibraryDocuments) {
            QString address = server.httpUrl(QStringLiteral("/dav/list/") + QString::fromUtf8(name));
            address.replace(QStringLiteral("http://"), QStringLiteral("http://") + server.userName() + QLatin1Char('@'));
            file.write(address.toUtf8() + "\r\n");
        }
    }
    const QString job = writeJob(QStringLiteral("list.SBJ"),
                                 {{"<ListFileName/>", "<ListFileName>" + listFile.toUtf8() + "</ListFileName>"},
                                  {"<FileMode>2</FileMode>", "<FileMode>1</FileMode>"}});

    // Without the password the run ends at once, naming the first address
    // and where to put the password; no document is touched.
    EXPECT_EQ(run({QStringLiteral("/F=") + job, QStringLiteral("/G"), QStringLiteral("/Q")}), 1) << printed();
    const QByteArray said = output + errors + logged();
    EXPECT_TRUE(said.contains("The SharePoint address http://" + server.userName().toUtf8() + "@127.0.0.1:")) << printed();
    EXPECT_TRUE(said.contains(QFile::encodeName(home + QStringLiteral("/.netrc")))) << printed();
    for (const char* name : LibraryDocuments)
        EXPECT_TRUE(partText(server.documentRoot() + QStringLiteral("/dav/list/") + QString::fromUtf8(name),
                             QStringLiteral("word/document.xml"))
                        .contains("The colour of the fence."))
            << name;

    ASSERT_TRUE(WriteNetrcFile(home + QStringLiteral("/.netrc"), QStringLiteral("127.0.0.1"), server.userName(),
                               server.password()));
    EXPECT_EQ(run({QStringLiteral("/F=") + job, QStringLiteral("/G"), QStringLiteral("/Q")}), 0) << printed();
    expectReplaced(server, QStringLiteral("dav/list"));
    EXPECT_FALSE(logged().contains(server.password().toUtf8()));
}

// A library whose folder and documents are named with spaces, accented,
// Cyrillic and CJK letters and "&<>,#%, on apache with Basic log-on (the
// password in the user's ~/.netrc, the address naming the user alone):
// every document is replaced on the server under its own name, and the
// library holds the same names afterwards and nothing more.
TEST_F(SharePointRun, ALibraryWithOddNamesEndsWithZeroAndEveryDocumentReplacedUnderItsOwnName)
{
    test::ApacheServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QByteArray document = word::test::DocxBuilder(word::test::para({"The colour of the fence."})).bytes();
    for (const QString& name : test::OddLibraryDocuments())
        ASSERT_TRUE(server.writeFile(QStringLiteral("dav/") + test::OddLibraryFolder() + QLatin1Char('/') + name, document));
    const QString onDisk = server.documentRoot() + QStringLiteral("/dav/") + test::OddLibraryFolder();
    QStringList expected = test::OddLibraryDocuments();
    expected.sort();
    ASSERT_EQ(test::FilesOnDiskBelow(onDisk), expected);
    const QString home = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(WriteNetrcFile(home + QStringLiteral("/.netrc"), QStringLiteral("127.0.0.1"), server.userName(),
                               server.password()));

    // The address as a browser gives it, naming the user alone.
    QString library =
        server.httpUrl(QStringLiteral("/dav/") + QString::fromLatin1(QUrl::toPercentEncoding(test::OddLibraryFolder())) + "/");
    library.replace(QStringLiteral("http://"), QStringLiteral("http://") + server.userName() + QLatin1Char('@'));
    const QString job = writeJob(QStringLiteral("library.SBJ"),
                                 {{"<StartFolder/>", "<StartFolder>" + library.toUtf8() + "</StartFolder>"},
                                  {"<FileType>*.doc*</FileType>", "<FileType>*.docx</FileType>"},
                                  {"<FileMode>2</FileMode>", "<FileMode>0</FileMode>"}});
    EXPECT_EQ(run({QStringLiteral("/F=") + job, QStringLiteral("/G"), QStringLiteral("/Q")}), 0) << printed();

    for (const QString& name : test::OddLibraryDocuments()) {
        const QByteArray text = partText(onDisk + QLatin1Char('/') + name, QStringLiteral("word/document.xml"));
        EXPECT_TRUE(text.contains("The color of the fence.")) << name.toStdString() << ": " << text.toStdString();
    }
    EXPECT_EQ(test::FilesOnDiskBelow(onDisk), expected);
    EXPECT_FALSE(logged().contains(server.password().toUtf8()));
}

} // namespace
} // namespace scribane::testing
