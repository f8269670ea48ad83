// The program run from the command line with /G over SharePoint libraries
// on apache on loopback, in an environment without display: a library
// reached with the user's Kerberos ticket, one open to all, and a list file
// of library addresses naming the user alone, whose password is in
// ~/.netrc (readable by the user alone). Each run ends with 0 and every
// document replaced on the server; without the password the list file's run
// ends with 1 before it starts. A library whose server goes away in the
// middle of the job and comes back: the documents met meanwhile fail, each
// as a document of its own, and every one after is replaced.
#include "tests/app/unattended_run_fixture.h"

#include "platform/webdav/remote_path.h"
#include "tests/platform/word/docx_fixture.h"
#include "tests/support/apache_server.h"
#include "tests/support/kerberos_realm.h"
#include "tests/support/odd_library_names.h"
#include "tests/support/outage_proxy.h"
#include "tests/support/test_environment.h"

#include <QRegularExpression>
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
    // The ticket goes with each request once the server has asked for it:
    // the uploads are refused once at most (the run's writing session), and
    // each document's body is sent once.
    const QStringList uploads = server.accessLog().split(QLatin1Char('\n')).filter(QStringLiteral("\"PUT "));
    EXPECT_LE(uploads.filter(QStringLiteral("\" 401 ")).size(), 1) << uploads.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(uploads.filter(QRegularExpression(QStringLiteral("\" 20[14] "))).size(),
              qsizetype(std::size(LibraryDocuments)))
        << uploads.join(QLatin1Char('\n')).toStdString();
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

// The library folder with odd names on apache with Basic log-on, each of
// its documents saying "The colour of the fence.", for the runs below.
class LibraryFolderRun : public SharePointRun {
protected:
    void SetUp() override
    {
        SharePointRun::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        onDisk = server.documentRoot() + QStringLiteral("/dav/") + test::OddLibraryFolder();
        home = root.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
    }

    void putOddDocuments()
    {
        const QByteArray document = word::test::DocxBuilder(word::test::para({"The colour of the fence."})).bytes();
        for (const QString& name : test::OddLibraryDocuments())
            ASSERT_TRUE(server.writeFile(QStringLiteral("dav/") + test::OddLibraryFolder() + QLatin1Char('/') + name,
                                         document));
    }

    // Every document replaced under its own name, nothing else on the
    // server's disk.
    void expectEveryDocumentReplaced()
    {
        for (const QString& name : test::OddLibraryDocuments()) {
            const QByteArray text = partText(onDisk + QLatin1Char('/') + name, QStringLiteral("word/document.xml"));
            EXPECT_TRUE(text.contains("The color of the fence.")) << name.toStdString() << ": " << text.toStdString();
        }
        QStringList expected = test::OddLibraryDocuments();
        expected.sort();
        EXPECT_EQ(test::FilesOnDiskBelow(onDisk), expected);
    }

    void expectNothingReplaced()
    {
        for (const QString& name : test::OddLibraryDocuments())
            EXPECT_TRUE(partText(onDisk + QLatin1Char('/') + name, QStringLiteral("word/document.xml"))
                            .contains("The colour of the fence."))
                << name.toStdString();
    }

    // The folder's address: as the window's "Add Sharepoint URL" or a user
    // writes it (its names as they are, "#" and "%" escaped, a trailing
    // "/"), or as a browser's address bar copies it (every name escaped, no
    // trailing "/"); naming `user` when given.
    QString folderAddress(bool asWritten, const QString& user) const
    {
        const QString folder = asWritten ? platform::shownPathName(test::OddLibraryFolder()) + QLatin1Char('/')
                                         : QString::fromLatin1(QUrl::toPercentEncoding(test::OddLibraryFolder()));
        QString address = server.httpUrl(QStringLiteral("/dav/") + folder);
        if (!user.isEmpty())
            address.replace(QStringLiteral("http://"), QStringLiteral("http://") + user + QLatin1Char('@'));
        return address;
    }

    QString netrc() const { return home + QStringLiteral("/.netrc"); }

    test::ApacheServer server;
    QString onDisk;
    QString home;
};

// A library folder on the command line, with or without its trailing "/",
// naming the user alone (the password in ~/.netrc), is searched for the
// job's file types, its sub-folders too: every document is replaced.
TEST_F(LibraryFolderRun, AFolderOnTheCommandLineWithOrWithoutItsSlashHasEveryDocumentReplaced)
{
    ASSERT_TRUE(WriteNetrcFile(netrc(), QStringLiteral("127.0.0.1"), server.userName(), server.password()));
    for (const bool asWritten : {true, false}) {
        SCOPED_TRACE(asWritten ? "as written, with its \"/\"" : "as an address bar shows it, without \"/\"");
        putOddDocuments();
        EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, folderAddress(asWritten, server.userName()),
                       QStringLiteral("/G"), QStringLiteral("/Q")}),
                  0)
            << printed();
        EXPECT_TRUE(output.contains("4 documents processed: 4 changed")) << printed();
        expectEveryDocumentReplaced();
    }
    EXPECT_FALSE(logged().contains(server.password().toUtf8()));
}

// A library folder beside a local folder, on the command line or in a list
// file: the documents of both are processed.
TEST_F(LibraryFolderRun, AFolderBesideALocalFolderHasBothProcessed)
{
    ASSERT_TRUE(WriteNetrcFile(netrc(), QStringLiteral("127.0.0.1"), server.userName(), server.password()));
    const int samples = int(QDir(copies).entryList({QStringLiteral("*.docx")}, QDir::Files).size());
    ASSERT_GT(samples, 0);
    const QString listFile = root.filePath(QStringLiteral("\u0441\u043f\u0438\u0441\u043e\u043a \u4e00\u89a7.txt"));
    {
        QFile file(listFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(copies.toUtf8() + "\r\n" + folderAddress(false, server.userName()).toUtf8() + "\r\n");
    }
    const QString listJob = writeJob(QStringLiteral("list.SBJ"),
                                     {{"<ListFileName/>", "<ListFileName>" + listFile.toUtf8() + "</ListFileName>"},
                                      {"<FileMode>2</FileMode>", "<FileMode>1</FileMode>"}});
    const QList<QStringList> runs = {
        {QStringLiteral("/F=") + demoJob, copies, folderAddress(true, server.userName()), QStringLiteral("/G"),
         QStringLiteral("/Q")},
        {QStringLiteral("/F=") + listJob, QStringLiteral("/G"), QStringLiteral("/Q")},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        putOddDocuments();
        for (const QString& name : QDir(copies).entryList({QStringLiteral("*.docx")}, QDir::Files))
            QFile::remove(copies + QLatin1Char('/') + name);
        for (const QString& sub : {QStringLiteral("Samples"), QStringLiteral("Test files")}) {
            const QDir source(kShare + QLatin1Char('/') + sub);
            for (const QString& name : source.entryList({QStringLiteral("*.docx")}, QDir::Files))
                ASSERT_TRUE(QFile::copy(source.filePath(name), copies + QLatin1Char('/') + name));
        }
        const int code = run(arguments);
        EXPECT_EQ(code, 0) << printed();
        const QByteArray processed = QByteArray::number(samples + int(test::OddLibraryDocuments().size())) +
                                     " documents processed";
        EXPECT_TRUE(output.contains(processed)) << printed();
        expectEveryDocumentReplaced();
        EXPECT_TRUE(partText(copies + QStringLiteral("/Garden club newsletter.docx"), QStringLiteral("word/document.xml"))
                        .contains("color"))
            << printed();
    }
}

// An address that names no user takes the log-on of its host's ~/.netrc
// entry, as curl does; without one the run ends with 1 before touching
// anything, saying where a log-on goes.
TEST_F(LibraryFolderRun, AnAddressNamingNobodyTakesTheNetrcEntryOfItsHostOrEndsTheRunBeforeItStarts)
{
    putOddDocuments();
    for (const bool asWritten : {true, false}) {
        EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, folderAddress(asWritten, QString()), QStringLiteral("/G"),
                       QStringLiteral("/Q")}),
                  1)
            << printed();
        const QByteArray said = errors + logged();
        EXPECT_TRUE(said.contains("The SharePoint address http://127.0.0.1:" + QByteArray::number(server.httpPort()) +
                                  "/dav/" + platform::shownPathName(test::OddLibraryFolder()).toUtf8()))
            << printed();
        EXPECT_TRUE(said.contains("names no user")) << printed();
        EXPECT_TRUE(said.contains("no user name was given")) << printed();
        EXPECT_TRUE(said.contains("http://USER@127.0.0.1:")) << printed();
        EXPECT_TRUE(said.contains("\"machine 127.0.0.1 login USER password PASSWORD\" in " + QFile::encodeName(netrc())))
            << printed();
        EXPECT_FALSE(output.contains("documents processed")) << printed();
        expectNothingReplaced();
    }

    // The host's entry, its login not named in the address.
    {
        QFile file(netrc());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("machine 127.0.0.1\n  login " + server.userName().toUtf8() + "\n  password \"" +
                   server.password().toUtf8() + "\"\n");
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    EXPECT_EQ(run({QStringLiteral("/F=") + demoJob, folderAddress(false, QString()), QStringLiteral("/G"),
                   QStringLiteral("/Q")}),
              0)
        << printed();
    expectEveryDocumentReplaced();
    EXPECT_FALSE(logged().contains(server.password().toUtf8()));
}

// A library whose server goes away in the middle of the job, as a server
// that restarts does (its connections end, new ones are refused for a
// while): each document met during the outage is a failed document of its
// own, a download that failed included; every document after the server is
// back is replaced; the library holds its documents whole, each as it was or
// replaced, and nothing more.
TEST_F(SharePointRun, ADocumentAfterTheServerIsBackIsReplacedAndEachOneDuringTheOutageFails)
{
    test::ApacheServer server;
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    constexpr int Documents = 35;
    constexpr int OutageAtDocument = 12;
    const QString folder = QStringLiteral("dav/Отдел выпуска");
    const QByteArray document = word::test::DocxBuilder(word::test::para({"The colour of the fence."})).bytes();
    QStringList names;
    for (int i = 1; i <= Documents; ++i) {
        names << QStringLiteral("Отчёт %1.docx").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(server.writeFile(folder + QLatin1Char('/') + names.last(), document));
    }
    const QString onDisk = server.documentRoot() + QLatin1Char('/') + folder;
    ASSERT_EQ(test::FilesOnDiskBelow(onDisk), names);
    const QString home = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(WriteNetrcFile(home + QStringLiteral("/.netrc"), QStringLiteral("127.0.0.1"), server.userName(),
                               server.password()));
    // Each document is downloaded with one GET: the outage begins at the
    // download of the twelfth and refuses the next three connections.
    test::OutageProxy proxy(server.httpPort(), "GET", OutageAtDocument, 3);
    ASSERT_NE(proxy.port(), 0);

    const QString library = QStringLiteral("http://%1@127.0.0.1:%2/dav/%3/")
                                .arg(server.userName())
                                .arg(proxy.port())
                                .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Отдел выпуска"))));
    const QString job = writeJob(QStringLiteral("library.SBJ"),
                                 {{"<StartFolder/>", "<StartFolder>" + library.toUtf8() + "</StartFolder>"},
                                  {"<FileType>*.doc*</FileType>", "<FileType>*.docx</FileType>"},
                                  {"<FileMode>2</FileMode>", "<FileMode>0</FileMode>"}});
    EXPECT_EQ(run({QStringLiteral("/F=") + job, QStringLiteral("/G"), QStringLiteral("/Q")}), 2) << printed();
    EXPECT_TRUE(proxy.over()) << printed();

    // Each document whole on the server, replaced or as it was.
    QList<bool> replaced;
    for (const QString& name : names) {
        const QByteArray text = partText(onDisk + QLatin1Char('/') + name, QStringLiteral("word/document.xml"));
        replaced << text.contains("The color of the fence.");
        EXPECT_TRUE(replaced.last() || text.contains("The colour of the fence.")) << name.toStdString();
    }
    EXPECT_EQ(test::FilesOnDiskBelow(onDisk), names);
    // Replaced up to the outage, failed during it, replaced once it is over.
    const qsizetype firstFailed = replaced.indexOf(false);
    const qsizetype lastFailed = replaced.lastIndexOf(false);
    EXPECT_EQ(firstFailed, OutageAtDocument - 1) << printed();
    ASSERT_GE(lastFailed, firstFailed);
    EXPECT_LT(lastFailed, Documents - 1) << printed();
    for (qsizetype i = firstFailed; i <= lastFailed; ++i)
        EXPECT_FALSE(replaced[i]) << names[i].toStdString();
    const int failed = int(lastFailed - firstFailed + 1);

    // Every document counted, the failed ones as failed documents.
    const QRegularExpressionMatch summary =
        QRegularExpression(QStringLiteral("^Scribane: (\\d+) documents processed: (\\d+) changed, 0 unchanged, (\\d+) "
                                          "failed;"),
                           QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(output));
    ASSERT_TRUE(summary.hasMatch()) << printed();
    EXPECT_EQ(summary.captured(1).toInt(), Documents) << printed();
    EXPECT_EQ(summary.captured(2).toInt(), Documents - failed) << printed();
    EXPECT_EQ(summary.captured(3).toInt(), failed) << printed();
    EXPECT_FALSE(output.contains("other errors")) << printed();
    EXPECT_FALSE(logged().contains(server.password().toUtf8()));
}

} // namespace
} // namespace scribane::testing
