#include "sharepoint/sharepoint.h"

#include "platform/rtl/exception.h"
#include "platform/system/file_times.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/webdav_session.h"
#include "tests/foundation/log_capture.h"
#include "tests/support/apache_server.h"
#include "tests/support/test_environment.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace scribane {
namespace {

using platform::FileTime;
using platform::fileTimeFromUnix;

// TSharePoint against apache on loopback, over http and over https.
class SharePointRemote : public ::testing::TestWithParam<bool> {
public:
    static void SetUpTestSuite()
    {
        server = std::make_unique<test::ApacheServer>();
        if (!test::ApacheAvailable())
            return;
        started = server->start();
        if (started)
            platform::addTrustedCertificateFile(server->caCertificateFile());
    }
    static void TearDownTestSuite() { server.reset(); }

protected:
    void SetUp() override
    {
        if (!test::ApacheAvailable())
            GTEST_SKIP() << "apache2 is not installed";
        ASSERT_TRUE(started) << server->failure().toStdString();
        ASSERT_TRUE(local.isValid());
        folderName = QStringLiteral("r%1").arg(++counter);
        ASSERT_TRUE(server->writeFile(QStringLiteral("dav/%1/.keep").arg(folderName), "x"));
        sp = std::make_unique<TSharePoint>(false, false);
        sp->OnStartWork = [this](TSharePoint&, const QString& text) { texts << text; };
        sp->OnProgressWork = [this](TSharePoint&, const QString& text) { texts << text; };
    }

    void TearDown() override
    {
        if (!sp)
            return;
        texts << sp->GetErrors();
        sp.reset();
        QStringList names;
        platform::NetConnections().enumConnections(&names);
        for (const QString& name : names)
            platform::NetConnections().cancelConnection(name, platform::CONNECT_UPDATE_PROFILE, true);
        // The password is in no text shown or logged, nor in any file the
        // test wrote (the log among them).
        const QString password = server->options().password;
        for (const QString& text : texts + log.entries())
            EXPECT_FALSE(text.contains(password)) << text.toStdString();
        for (const QString& folder : {testing::testHome(), local.path()}) {
            QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                QFile file(files.next());
                if (file.open(QIODevice::ReadOnly)) {
                    EXPECT_FALSE(file.readAll().contains(password.toUtf8())) << file.fileName().toStdString();
                }
            }
        }
    }

    QString user() const { return server->options().userName; }
    QString password() const { return server->options().password; }
    QString unc(const QString& name) const
    {
        const QString path = QStringLiteral("/dav/") + folderName + QLatin1Char('/') + name;
        return TSharePoint::GetUNCFromURL(GetParam() ? server->httpsUrl(path) : server->httpUrl(path));
    }
    QString localFile(const QString& name, const QByteArray& content) const
    {
        QFile file(local.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    // The failure text of an operation run with ebRaiseException.
    template <class Operation>
    QString failureOf(Operation operation)
    {
        try {
            operation();
        } catch (const Exception& e) {
            texts << e.message();
            return e.message();
        }
        return QStringLiteral("<no failure>");
    }

    static std::unique_ptr<test::ApacheServer> server;
    static bool started;
    static int counter;
    testing::LogCapture log{llDebug};
    QString folderName;
    QTemporaryDir local;
    std::unique_ptr<TSharePoint> sp;
    QStringList texts;
};

std::unique_ptr<test::ApacheServer> SharePointRemote::server;
bool SharePointRemote::started = false;
int SharePointRemote::counter = 0;

const FileTime Written = fileTimeFromUnix(1600000000, 0);
const FileTime Created = fileTimeFromUnix(1500000000, 0);
const FileTime Accessed = fileTimeFromUnix(1650000000, 0);

TEST_P(SharePointRemote, UploadsAndDownloadsKeepingTheTimes)
{
    const QString source = localFile(QStringLiteral("a.docx"), "content");
    ASSERT_TRUE(sp->Upload(source, unc(QStringLiteral("a.docx")), user(), password(), true, true,
                           TErrorBehavior::ebIgnore))
        << sp->GetErrors().toStdString();
    ASSERT_TRUE(sp->SetFileDate(unc(QStringLiteral("a.docx")), user(), password(), &Created, &Written, &Accessed,
                                true, TErrorBehavior::ebIgnore))
        << sp->GetErrors().toStdString();
    const QString copy = local.filePath(QStringLiteral("copy.docx"));
    ASSERT_TRUE(sp->Download(unc(QStringLiteral("a.docx")), copy, user(), password(), true, true, true,
                             TErrorBehavior::ebIgnore))
        << sp->GetErrors().toStdString();
    // Times first: reading the copy moves its last access.
    const std::optional<platform::FileTimes> times = platform::readFileTimes(copy);
    ASSERT_TRUE(times);
    EXPECT_EQ(times->lastWrite, Written);
    EXPECT_EQ(times->lastAccess, Accessed);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "content");
    EXPECT_TRUE(sp->GetErrors().isEmpty());

    // Refusing to replace fails with "Upload" and the file-exists code.
    const QString text = failureOf([&] {
        sp->Upload(source, unc(QStringLiteral("a.docx")), user(), password(), true, true,
                   TErrorBehavior::ebRaiseException);
    });
    EXPECT_TRUE(text.startsWith(QStringLiteral("SharePoint Operation \"Upload\" on remote file \"") +
                                unc(QStringLiteral("a.docx")) + QStringLiteral("\"(for local file \"") + source +
                                QStringLiteral("\") failed with error(s): 80: The file exists. at Upload\\API:CopyFile")))
        << text.toStdString();
}

TEST_P(SharePointRemote, TimesRoundTrip)
{
    ASSERT_TRUE(sp->Upload(localFile(QStringLiteral("t.docx"), "x"), unc(QStringLiteral("t.docx")), user(), password(),
                           false, false, TErrorBehavior::ebIgnore));
    ASSERT_TRUE(sp->SetFileDate(unc(QStringLiteral("t.docx")), user(), password(), &Created, &Written, &Accessed,
                                false, TErrorBehavior::ebIgnore));
    FileTime creation = 0;
    FileTime lastWrite = 0;
    FileTime lastAccess = 0;
    ASSERT_TRUE(sp->GetFileDate(unc(QStringLiteral("t.docx")), user(), password(), &creation, &lastWrite, &lastAccess,
                                false, TErrorBehavior::ebIgnore));
    EXPECT_EQ(creation, Created);
    EXPECT_EQ(lastWrite, Written);
    EXPECT_EQ(lastAccess, Accessed);
}

TEST_P(SharePointRemote, FindsByMaskIgnoringCaseAndEndsWithoutError)
{
    for (const char* name : {"Report.DOCX", "notes.docm", "list.txt"})
        ASSERT_TRUE(server->writeFile(QStringLiteral("dav/%1/%2").arg(folderName, QLatin1String(name)), "x"));
    TSharePointSearchRec rec;
    QStringList found;
    ASSERT_TRUE(sp->FindFirst(unc(QStringLiteral("*.DOC*")), user(), password(), 0, rec, true,
                              TErrorBehavior::ebIgnore))
        << sp->GetErrors().toStdString();
    do {
        found << rec.SearchRec.Name;
    } while (sp->FindNext(rec));
    EXPECT_EQ(sp->FindResult(), 18);
    EXPECT_TRUE(sp->GetErrors().isEmpty());
    EXPECT_TRUE(sp->FindClose(rec));
    found.sort();
    EXPECT_EQ(found, (QStringList{QStringLiteral("Report.DOCX"), QStringLiteral("notes.docm")}));
}

TEST_P(SharePointRemote, DeletingAMissingFileNamesCodeTwoAtItsPlace)
{
    const QString text = failureOf([&] {
        sp->DeleteFile(unc(QStringLiteral("missing.docx")), user(), password(), true, TErrorBehavior::ebRaiseException);
    });
    EXPECT_TRUE(text.startsWith(QStringLiteral("SharePoint Operation \"Delete\" on remote file \"") +
                                unc(QStringLiteral("missing.docx")) + QStringLiteral("\" failed with error(s): ")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2: The system cannot find the file specified. at DeleteFile\\API:DeleteFile")))
        << text.toStdString();

    // A file that is there goes.
    ASSERT_TRUE(server->writeFile(QStringLiteral("dav/%1/d.docx").arg(folderName), "x"));
    EXPECT_TRUE(sp->DeleteFile(unc(QStringLiteral("d.docx")), user(), password(), true, TErrorBehavior::ebIgnore));
    EXPECT_FALSE(QFile::exists(server->davFolder() + QStringLiteral("/%1/d.docx").arg(folderName)));
}

TEST_P(SharePointRemote, RenameMovesTheLocalFileOntoTheServer)
{
    const QString source = localFile(QStringLiteral("m.docx"), "moved");
    ASSERT_TRUE(sp->RenameFile(source, unc(QStringLiteral("m.docx")), user(), password(), true,
                               TErrorBehavior::ebIgnore))
        << sp->GetErrors().toStdString();
    EXPECT_FALSE(QFile::exists(source));
    QFile remote(server->davFolder() + QStringLiteral("/%1/m.docx").arg(folderName));
    ASSERT_TRUE(remote.open(QIODevice::ReadOnly));
    EXPECT_EQ(remote.readAll(), "moved");
}

TEST_P(SharePointRemote, AWrongPasswordIsRefusedWith1326)
{
    const QString text = failureOf([&] {
        sp->Auth(unc(QString()), user(), QStringLiteral("not-the-password"), false, TErrorBehavior::ebRaiseException,
                 true);
    });
    EXPECT_TRUE(text.startsWith(QStringLiteral("SharePoint Operation \"Authenticate\" on remote file \"")))
        << text.toStdString();
    // The cause names what is wrong: the password of the user given.
    EXPECT_TRUE(text.contains(QStringLiteral("1326: The user name or password is incorrect. (127.0.0.1:")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(" refused the password of ") + user() +
                              QStringLiteral(" (a wrong password, or a user who may not log on there)) at "
                                             "Auth\\API:WNetAddConnection2")))
        << text.toStdString();
    // The right one is taken afterwards, forced as the log-in test does it.
    EXPECT_TRUE(sp->Auth(unc(QString()), user(), password(), false, TErrorBehavior::ebIgnore, true))
        << sp->GetErrors().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Protocols, SharePointRemote, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "https" : "http");
                         });

} // namespace
} // namespace scribane
