/*
 * Drives the remote file functions against one apache WebDAV server that is started once for the
 * whole suite. Every fixture test runs twice, over http and over https, as chosen by the bool
 * parameter. SetUp gives each test a folder of its own, t1, t2 and so on, and adds a temporary
 * connection with the server's credentials for it. TearDown cancels that connection, so the
 * UNC-name calls in between log on through it. Failures are checked as Windows-style codes read
 * from lastError(). The tests outside the fixture check the session's own rules.
 */
#include "platform/system/file_times.h"
#include "platform/system/last_error.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/unc_names.h"
#include "platform/webdav/webdav_files.h"
#include "platform/webdav/webdav_session.h"
#include "tests/support/apache_server.h"
#include "tests/support/failing_writes.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace scribane::platform {
namespace {

// Escaping makes every character of the mask literal, then each escaped "*" becomes ".*". For
// example, "*.DOC*" gives "^.*\.DOC.*$" without regard to case, which matches "Four.Doc" but not
// "three.txt".
bool caseInsensitiveMask(const QString& name, const QString& mask)
{
    // The tests' masks are "*" + text + "*" or "*.DOC*": enough for the
    // listing; the shared matcher is tested with the file scan.
    QString pattern = QRegularExpression::escape(mask).replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    return QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$"),
                              QRegularExpression::CaseInsensitiveOption)
        .match(name)
        .hasMatch();
}

class WebDavServer : public ::testing::TestWithParam<bool> {
public:
    // The server object is made even when apache is missing, so SetUp can call server->failure()
    // without a null check. Its CA certificate is trusted here so the https runs accept it.
    static void SetUpTestSuite()
    {
        server = std::make_unique<test::ApacheServer>();
        if (!test::ApacheAvailable())
            return;
        started = server->start();
        if (started)
            addTrustedCertificateFile(server->caCertificateFile());
    }
    static void TearDownTestSuite() { server.reset(); }

protected:
    // Skips before asserting, so a machine without apache reports skipped tests rather than
    // failures. counter is shared by the http and https runs, so no two tests share a folder.
    void SetUp() override
    {
        if (!test::ApacheAvailable())
            GTEST_SKIP() << "apache2 is not installed";
        ASSERT_TRUE(started) << server->failure().toStdString();
        ASSERT_TRUE(local.isValid());
        https = GetParam();
        // Each test has a folder of its own on the server.
        folderName = QStringLiteral("t%1").arg(++counter);
        // Writing a file inside the folder makes the folder exist on the server before any test
        // uses it.
        ASSERT_TRUE(server->writeFile(QStringLiteral("dav/%1/.keep").arg(folderName), "x"));
        // addConnection takes the password before the user name, and 0 means success.
        ASSERT_EQ(NetConnections().addConnection(unc(QString()), server->options().password,
                                                 server->options().userName, CONNECT_TEMPORARY),
                  0u);
    }
    void TearDown() override
    {
        // Only a started server had a connection added in SetUp, so only then is there one to
        // cancel.
        if (started)
            NetConnections().cancelConnection(unc(QString()), CONNECT_UPDATE_PROFILE, true);
    }

    QString url(const QString& name) const
    {
        // An empty name gives the folder itself with a trailing "/", for example "/dav/t3/".
        const QString path = QStringLiteral("/dav/") + folderName + QLatin1Char('/') + name;
        return https ? server->httpsUrl(path) : server->httpUrl(path);
    }
    // unc(QString()) is the folder's UNC name, which ends in a backslash. It is the name the
    // connection is made to.
    QString unc(const QString& name) const { return uncFromUrl(url(name)); }
    QString localFile(const QString& name, const QByteArray& content) const
    {
        const QString fileName = local.filePath(name);
        QFile file(fileName);
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions that return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return fileName;
    }
    static QByteArray contentOf(const QString& fileName)
    {
        QFile file(fileName);
        // A missing file reads as "<missing>", so a comparison fails with a readable value instead
        // of matching empty content.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static std::unique_ptr<test::ApacheServer> server;
    static bool started;
    static int counter;
    bool https = false;
    QString folderName;
    QTemporaryDir local;
};

std::unique_ptr<test::ApacheServer> WebDavServer::server;
bool WebDavServer::started = false;
int WebDavServer::counter = 0;

// Whole seconds: the Win32 time properties carry no fraction.
const FileTime Written = fileTimeFromUnix(1600000000, 0);
// Three different instants, so a field that is read or written in the wrong slot shows up.
const FileTime Created = fileTimeFromUnix(1500000000, 0);
const FileTime Accessed = fileTimeFromUnix(1650000000, 0);

// The local file's last-write time is set before the upload, and the copy must carry it to the
// server. The third argument of remoteCopyFile refuses to overwrite an existing target.
TEST_P(WebDavServer, UploadsAndDownloadsKeepingTheLastWriteTime)
{
    const QString source = localFile(QStringLiteral("a.docx"), "first content");
    ASSERT_TRUE(writeFileTimes(source, std::nullopt, Written, std::nullopt).ok);
    ASSERT_TRUE(remoteCopyFile(source, unc(QStringLiteral("a.docx")), false)) << lastError();

    const QString copy = local.filePath(QStringLiteral("back.docx"));
    ASSERT_TRUE(remoteCopyFile(unc(QStringLiteral("a.docx")), copy, false)) << lastError();
    EXPECT_EQ(contentOf(copy), "first content");
    const std::optional<FileTimes> remote = remoteReadFileTimes(unc(QStringLiteral("a.docx")));
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->lastWrite, Written);

    // Replacing works; refusing to replace says the file exists.
    const QString second = localFile(QStringLiteral("b.docx"), "second");
    EXPECT_TRUE(remoteCopyFile(second, unc(QStringLiteral("a.docx")), false));
    EXPECT_FALSE(remoteCopyFile(second, unc(QStringLiteral("a.docx")), true));
    EXPECT_EQ(lastError(), NET_ERROR_FILE_EXISTS);
    // copy still holds "first content" from the download above. The refused download must leave it
    // as it is, although the server's a.docx is now "second".
    EXPECT_FALSE(remoteCopyFile(unc(QStringLiteral("a.docx")), copy, true));
    EXPECT_EQ(lastError(), NET_ERROR_FILE_EXISTS);
    EXPECT_EQ(contentOf(copy), "first content");
}

// A download cut by a write that fails (as on a full disk) is the copy's
// error and leaves the local file as it was, never a short file.
TEST_P(WebDavServer, ADownloadThatCannotBeWrittenWholeFailsAndKeepsTheOldCopy)
{
    // 64 KiB is more than the 16 KiB cap below, so the write fails partway.
    const QByteArray content(64 * 1024, 'x');
    const QString source = localFile(QStringLiteral("big.docx"), content);
    ASSERT_TRUE(remoteCopyFile(source, unc(QStringLiteral("big.docx")), false)) << lastError();
    const QString copy = localFile(QStringLiteral("old copy.docx"), "old content");
    {
        // The cap lasts only for this block, so the checks after it can read files normally.
        const scribane::testing::FileSizeCap cap(16 * 1024);
        EXPECT_FALSE(remoteCopyFile(unc(QStringLiteral("big.docx")), copy, false));
    }
    EXPECT_NE(lastError(), NET_ERROR_SUCCESS);
    EXPECT_EQ(contentOf(copy), "old content");
    // The two files are big.docx and old copy.docx. Counting hidden files too means no partial or
    // temporary download is left behind.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "nothing left beside the copy";
}

TEST_P(WebDavServer, TimesRoundTripThroughTheWin32Properties)
{
    const QString source = localFile(QStringLiteral("t.docx"), "x");
    ASSERT_TRUE(remoteCopyFile(source, unc(QStringLiteral("t.docx")), false));
    // The arguments are in the order creation, last write, last access.
    ASSERT_TRUE(remoteWriteFileTimes(unc(QStringLiteral("t.docx")), Created, Written, Accessed)) << lastError();
    const std::optional<FileTimes> times = remoteReadFileTimes(unc(QStringLiteral("t.docx")));
    ASSERT_TRUE(times);
    EXPECT_EQ(times->creation, Created);
    EXPECT_EQ(times->lastWrite, Written);
    EXPECT_EQ(times->lastAccess, Accessed);
}

TEST_P(WebDavServer, WithoutWin32PropertiesTheServersTimesAreRead)
{
    // This file is written straight to the server's disk, so it carries no Win32 time properties.
    ASSERT_TRUE(server->writeFile(QStringLiteral("dav/%1/plain.docx").arg(folderName), "x"));
    const std::optional<FileTimes> times = remoteReadFileTimes(unc(QStringLiteral("plain.docx")));
    ASSERT_TRUE(times);
    const FileTime now = fileTimeFromDateTime(QDateTime::currentDateTimeUtc());
    // FileTime counts 100 ns units, so 3600 × 10^7 is one hour. The server's modification time
    // must lie within an hour of now.
    EXPECT_LT(std::abs(times->lastWrite - now), 3600LL * 10000000);
    // With no last-access property, the last-write time stands in for it.
    EXPECT_EQ(times->lastAccess, times->lastWrite);
}

TEST_P(WebDavServer, ListsMatchingNamesIgnoringCaseAndEndsWithNoMoreFiles)
{
    // A name with "\\" (legal on the server's disk) is no name of a file here.
    for (const char* name : {"One.DOCX", "two.docm", "three.txt", "Four.Doc", "odd\\name.docx"})
        ASSERT_TRUE(server->writeFile(QStringLiteral("dav/%1/%2").arg(folderName, QLatin1String(name)), "x"));
    // This makes sub.docx a folder. Its name matches the mask, but it must not be listed when only
    // files are asked for.
    ASSERT_TRUE(server->writeFile(QStringLiteral("dav/%1/sub.docx/inner.txt").arg(folderName), "x"));
    RemoteSearchRec rec;
    QStringList names;
    // Attribute 0 asks for files only. ".keep", "three.txt" and the name containing a backslash
    // must not be returned.
    int code = remoteFindFirst(unc(QStringLiteral("*.DOC*")), 0, caseInsensitiveMask, rec);
    while (code == 0) {
        names << rec.Name;
        EXPECT_EQ(rec.Attr, FILE_ATTR_NORMAL);
        code = remoteFindNext(rec);
    }
    // The listing ends with NO_MORE_FILES rather than 0 or a failure code.
    EXPECT_EQ(code, static_cast<int>(NET_ERROR_NO_MORE_FILES));
    remoteFindClose(rec);
    // The names are sorted because the order the server lists them in is not fixed.
    names.sort(Qt::CaseInsensitive);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Four.Doc"), QStringLiteral("One.DOCX"), QStringLiteral("two.docm")}));

    // Folders only when asked for.
    code = remoteFindFirst(unc(QStringLiteral("sub*")), FILE_ATTR_DIRECTORY, caseInsensitiveMask, rec);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(rec.Name, QStringLiteral("sub.docx"));
    EXPECT_EQ(rec.Attr, FILE_ATTR_DIRECTORY);
    // When nothing matches, remoteFindFirst itself returns FILE_NOT_FOUND, not NO_MORE_FILES.
    EXPECT_EQ(remoteFindFirst(unc(QStringLiteral("*.xls")), 0, caseInsensitiveMask, rec),
              static_cast<int>(NET_ERROR_FILE_NOT_FOUND));
}

TEST_P(WebDavServer, FailuresCarryWindowsCodes)
{
    EXPECT_FALSE(remoteDeleteFile(unc(QStringLiteral("missing.docx"))));
    EXPECT_EQ(lastError(), NET_ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(remoteReadFileTimes(unc(QStringLiteral("missing.docx"))));
    EXPECT_EQ(lastError(), NET_ERROR_FILE_NOT_FOUND);
    const QString source = localFile(QStringLiteral("s.docx"), "x");
    EXPECT_FALSE(remoteCopyFile(source, unc(QStringLiteral("no/such/s.docx")), false));
    // A missing folder in the path gives PATH_NOT_FOUND, not FILE_NOT_FOUND.
    EXPECT_EQ(lastError(), NET_ERROR_PATH_NOT_FOUND);
    RemoteSearchRec rec;
    EXPECT_EQ(remoteFindFirst(unc(QStringLiteral("nofolder\\*")), 0, caseInsensitiveMask, rec),
              static_cast<int>(NET_ERROR_PATH_NOT_FOUND));

    ASSERT_TRUE(remoteCopyFile(source, unc(QStringLiteral("d.docx")), false));
    EXPECT_TRUE(remoteDeleteFile(unc(QStringLiteral("d.docx"))));
    // After the delete, reading the times must fail, which shows the file is gone on the server.
    EXPECT_FALSE(remoteReadFileTimes(unc(QStringLiteral("d.docx"))));
}

TEST_P(WebDavServer, TheConnectionTableChecksFolderAndCredentials)
{
    // This test uses a WebDavConnections object of its own. addConnection checks the password,
    // that the target is a folder, and that it exists, each with its own code.
    WebDavConnections table;
    const QString user = server->options().userName;
    const QString password = server->options().password;
    EXPECT_EQ(table.addConnection(unc(QString()), QStringLiteral("wrong"), user, CONNECT_TEMPORARY),
              NET_ERROR_LOGON_FAILURE);
    ASSERT_TRUE(server->writeFile(QStringLiteral("dav/%1/f.docx").arg(folderName), "x"));
    EXPECT_EQ(table.addConnection(unc(QStringLiteral("f.docx")), password, user, CONNECT_TEMPORARY),
              NET_ERROR_DIRECTORY);
    EXPECT_EQ(table.addConnection(unc(QStringLiteral("nothere")), password, user, CONNECT_TEMPORARY),
              NET_ERROR_BAD_NETPATH);
    EXPECT_EQ(table.addConnection(unc(QString()), password, user, CONNECT_TEMPORARY), 0u);
    QString connectedUser;
    EXPECT_EQ(table.getUser(unc(QString()), &connectedUser), 0u);
    EXPECT_EQ(connectedUser, user);
    // getUser looks up only the name the connection was made to, so a file inside it is not
    // connected.
    EXPECT_EQ(table.getUser(unc(QStringLiteral("f.docx")), &connectedUser), NET_ERROR_NOT_CONNECTED);
    // credentialsFor also finds a connection that holds the given name, here a file inside the
    // folder.
    ASSERT_TRUE(table.credentialsFor(unc(QStringLiteral("f.docx"))));
    EXPECT_EQ(table.credentialsFor(unc(QStringLiteral("f.docx")))->userName, user);
    // The folder above the connection, and one beside it, are the same
    // server's: its one user's log-on holds them too; another server's not.
    const QString beside = QStringLiteral("/dav/other folder/x.docx");
    for (const QString& elsewhere :
         {uncParent(unc(QString())), uncFromUrl(https ? server->httpsUrl(beside) : server->httpUrl(beside))}) {
        ASSERT_TRUE(table.credentialsFor(elsewhere)) << qPrintable(elsewhere);
        EXPECT_EQ(table.credentialsFor(elsewhere)->password, password) << qPrintable(elsewhere);
    }
    // A different host gets no credentials from this server's connection.
    EXPECT_FALSE(table.credentialsFor(uncFromUrl(QStringLiteral("https://other.example.invalid/dav/x/"))));
    // Another user on the same server conflicts.
    EXPECT_EQ(table.addConnection(unc(QString()), password, QStringLiteral("other"), CONNECT_TEMPORARY),
              NET_ERROR_SESSION_CREDENTIAL_CONFLICT);
    QStringList names;
    EXPECT_EQ(table.enumConnections(&names), 0u);
    EXPECT_EQ(names, QStringList{unc(QString())});
    EXPECT_EQ(table.cancelConnection(unc(QString()), CONNECT_UPDATE_PROFILE, true), 0u);
    // Cancelling again finds nothing, and the credentials it held are gone.
    EXPECT_EQ(table.cancelConnection(unc(QString()), CONNECT_UPDATE_PROFILE, true), NET_ERROR_NOT_CONNECTED);
    EXPECT_FALSE(table.credentialsFor(unc(QStringLiteral("f.docx"))));
}

TEST_P(WebDavServer, PostsOnTheSameSession)
{
    WebDavSession session(url(QString()), server->options().userName, server->options().password);
    // The URL is https or loopback http, so the session may send the user name and password.
    EXPECT_TRUE(session.sendsCredentials());
    // The WebDAV folder takes no POST; the answer comes back with its status.
    const HttpReply reply = session.post(url(QStringLiteral("x.asmx")), "application/soap+xml; charset=utf-8",
                                         "<x/>", {{"SOAPAction", "\"urn:test\""}});
    EXPECT_GE(reply.status, 400);
    EXPECT_NE(reply.error, 0u);
}

// The test names end in "http" or "https" instead of the parameter index.
INSTANTIATE_TEST_SUITE_P(Protocols, WebDavServer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "https" : "http");
                         });

TEST(WebDavSessionRules, CredentialsOnlyOverHttpsOrToLoopback)
{
    EXPECT_TRUE(WebDavSession(QStringLiteral("http://127.0.0.1:1/x"), QStringLiteral("u"), QStringLiteral("p"))
                    .sendsCredentials());
    EXPECT_TRUE(WebDavSession(QStringLiteral("http://localhost/x"), QStringLiteral("u"), QStringLiteral("p"))
                    .sendsCredentials());
    EXPECT_TRUE(WebDavSession(QStringLiteral("https://example.com/x"), QStringLiteral("u"), QStringLiteral("p"))
                    .sendsCredentials());
    EXPECT_FALSE(WebDavSession(QStringLiteral("http://example.com/x"), QStringLiteral("u"), QStringLiteral("p"))
                     .sendsCredentials());
    EXPECT_FALSE(WebDavSession(QStringLiteral("ftp://example.com/x"), QStringLiteral("u"), QStringLiteral("p"))
                     .isValid());
}

TEST(WebDavSessionRules, AnUnreachableServerIsABadNetworkPath)
{
    // Nothing listens on this port, so the connection is refused.
    const int port = test::FreeLoopbackPort();
    WebDavSession session(QStringLiteral("http://127.0.0.1:%1/").arg(port), QString(), QString());
    const HttpReply reply = session.request("PROPFIND", QStringLiteral("/"), {}, {});
    // Status 0 means no HTTP answer came back at all.
    EXPECT_EQ(reply.status, 0);
    EXPECT_EQ(reply.error, NET_ERROR_BAD_NETPATH);
}

TEST(WebDavSessionRules, AnUntrustedCertificateIsABadNetworkPath)
{
    if (!test::ApacheAvailable())
        GTEST_SKIP() << "apache2 is not installed";
    // A server of its own whose authority nobody trusted.
    test::ApacheServer other;
    ASSERT_TRUE(other.start()) << other.failure().toStdString();
    WebDavSession session(other.httpsUrl(QStringLiteral("/")), QString(), QString());
    const HttpReply reply = session.request("GET", QStringLiteral("/"), {}, {});
    EXPECT_EQ(reply.error, NET_ERROR_BAD_NETPATH);
    // The failure happens before any HTTP status is read.
    EXPECT_EQ(reply.status, 0);
}

} // namespace
} // namespace scribane::platform
