// The SharePoint object's Lists calls end to end: apache on loopback serves
// the library over WebDAV and passes every "/_vti_bin/" request on to the
// Lists double, which counts the calls. A library that demands check-out is
// played by a WebDAV lock that the double holds on the file (PUT answers
// 423) and drops when the file is checked out. The test password is in no
// text shown or logged, nor in any file the test wrote.
#include "sharepoint/easy_sharepoint.h"

#include "foundation/context/registration.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/webdav_session.h"
#include "tests/foundation/log_capture.h"
#include "tests/sharepoint/lists_double.h"
#include "tests/support/apache_server.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_environment.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace scribane {
namespace {

using testing::ListsDoubleServer;

class EasySharePointLists : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        lists = std::make_unique<ListsDoubleServer>();
        test::ApacheOptions options;
        options.extraConfig << QStringLiteral("ProxyPassMatch \"^(.*/_vti_bin/.*)$\" \"http://127.0.0.1:%1$1\"")
                                   .arg(lists->port());
        server = std::make_unique<test::ApacheServer>(options);
        if (test::ApacheAvailable())
            started = server->start();
    }
    static void TearDownTestSuite()
    {
        server.reset();
        lists.reset();
    }

protected:
    void SetUp() override
    {
        if (!test::ApacheAvailable())
            GTEST_SKIP() << "apache2 is not installed";
        ASSERT_TRUE(started) << server->failure().toStdString();
        ASSERT_NE(lists->port(), 0);
        // A library of its own per test: the caches last the whole run.
        library = QStringLiteral("lib%1").arg(++counter);
        site = QStringLiteral("/dav/%1/").arg(library);
        ASSERT_TRUE(server->writeFile(QStringLiteral("dav/%1/Docs/a.docx").arg(library), "old a"));
        ASSERT_TRUE(server->writeFile(QStringLiteral("dav/%1/Docs/b.docx").arg(library), "old b"));
        lists->reset();
        object = SharePointObjectsFactory()->createSharePoint({url(QStringLiteral("Docs/a.docx")), true,
                                                               TErrorBehavior::ebShowMessage, false, false});
        object->OnStartWork = [this](TEasySharePoint&, const QString& text) { texts << text; };
        object->OnProgressWork = [this](TEasySharePoint&, const QString& text) { texts << text; };
    }

    void TearDown() override
    {
        if (!object)
            return;
        texts << object->GetErrors();
        object.reset();
        QStringList names;
        platform::NetConnections().enumConnections(&names);
        for (const QString& name : names)
            platform::NetConnections().cancelConnection(name, platform::CONNECT_UPDATE_PROFILE, true);
        const QString password = server->options().password;
        for (const QString& text : texts + log.entries() + lists->bodies(QStringLiteral("CheckInFile")))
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

    // The address of a file of this test's library, with user and password.
    QString url(const QString& name) const
    {
        const test::ApacheOptions& options = server->options();
        return server->httpUrl(site + name).replace(QStringLiteral("http://"), QStringLiteral("http://%1:%2@").arg(options.userName, options.password));
    }
    // "<n>;#<path below the server>" of a file of this test's library.
    QString fileRef(const QString& name) const { return QStringLiteral("1;#") + site.mid(1) + name; }

    // Locks the file on the server as another client; the lock's token.
    QString lockFile(const QString& name) const
    {
        platform::WebDavSession session(server->httpUrl(), server->options().userName, server->options().password);
        const QByteArray body = "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:lockinfo xmlns:D=\"DAV:\">"
                                "<D:lockscope><D:exclusive/></D:lockscope><D:locktype><D:write/></D:locktype>"
                                "<D:owner>the double</D:owner></D:lockinfo>";
        const platform::HttpReply reply = session.request("LOCK", site + name, "application/xml; charset=utf-8", body,
                                                          {{"Timeout", "Second-600"}, {"Depth", "0"}});
        EXPECT_EQ(reply.status, 200) << reply.errorText.toStdString();
        return QRegularExpression(QStringLiteral("(opaquelocktoken:[^<\\s]+)")).match(QString::fromUtf8(reply.body)).captured(1);
    }
    void unlockFile(const QString& name, const QString& token) const
    {
        platform::WebDavSession session(server->httpUrl(), server->options().userName, server->options().password);
        session.request("UNLOCK", site + name, {}, {}, {{"Lock-Token", "<" + token.toUtf8() + ">"}});
    }
    QString localFile(const QString& name, const QByteArray& content) const
    {
        QFile file(local.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    QByteArray served(const QString& name) const
    {
        QFile file(server->documentRoot() + QStringLiteral("/dav/") + library + QLatin1Char('/') + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList operations() const
    {
        QStringList names;
        for (const QString& call : lists->calls())
            names << call.section(QLatin1Char(' '), 0, 0);
        return names;
    }

    static inline std::unique_ptr<ListsDoubleServer> lists;
    static inline std::unique_ptr<test::ApacheServer> server;
    static inline bool started = false;
    static inline int counter = 0;

    testing::LogCapture log{llDebug};
    QTemporaryDir local;
    QString library;
    QString site;
    std::unique_ptr<TEasySharePoint> object;
    QStringList texts;
};

TEST_F(EasySharePointLists, AFirstFileProbesFromItsFoldersParentASecondNever)
{
    lists->setSite(site, {});
    ASSERT_TRUE(object->CheckOutFile(TErrorBehavior::ebDefault)) << object->GetErrors().toStdString();
    EXPECT_EQ(lists->calls(), QStringList({QStringLiteral("GetListCollection ") + site + QStringLiteral("_vti_bin/Lists.asmx"),
                                           QStringLiteral("CheckOutFile ") + site + QStringLiteral("_vti_bin/Lists.asmx")}));
    lists->clearCalls();
    object->SetWorkingUrl(url(QStringLiteral("Docs/b.docx")), true, TErrorBehavior::ebIgnore);
    ASSERT_TRUE(object->UndoCheckOut(TErrorBehavior::ebDefault)) << object->GetErrors().toStdString();
    object->SetWorkingUrl(url(QStringLiteral("_vti_bin/Lists.asmx")), true, TErrorBehavior::ebIgnore);
    ASSERT_TRUE(object->CheckInFile(TSharePointCheckingType::spctMinorCheckin, TErrorBehavior::ebDefault));
    EXPECT_EQ(operations(), QStringList({QStringLiteral("UndoCheckOut"), QStringLiteral("CheckInFile")}))
        << "no further probe";
    const QString checkIn = lists->bodies(QStringLiteral("CheckInFile")).value(0);
    EXPECT_TRUE(checkIn.contains(QStringLiteral("<CheckinType>0</CheckinType>")));
    EXPECT_TRUE(checkIn.contains(QStringLiteral("<comment>Checked in by ") + GetProgramName() + QStringLiteral(" from Quorvel</comment>")))
        << checkIn.toStdString();
}

TEST_F(EasySharePointLists, AFaultBecomesSevenLines)
{
    lists->setSite(site, {});
    lists->faultOn(QStringLiteral("CheckOutFile"));
    EXPECT_FALSE(object->CheckOutFile(TErrorBehavior::ebDefault));
    const QString errors = object->GetErrors();
    EXPECT_EQ(errors.count(QStringLiteral("\r\n")), 6) << errors.toStdString();
    for (const char* field : {"FaultActor: ", "FaultCode: soap:Receiver", "FaultDetail: ",
                              "FaultReason: Exception of type SoapServerException was thrown.", "FaultReasonLang: en",
                              "FaultNode: ", "FaultRole: "})
        EXPECT_TRUE(errors.contains(QString::fromLatin1(field))) << field;
}

TEST_F(EasySharePointLists, CheckoutRequirementOfTheFilesLibrary)
{
    lists->setSite(site, {{QStringLiteral("{DOCS}"), true, {fileRef(QStringLiteral("Docs/a.docx"))}}});
    EXPECT_TRUE(object->RequiresCheckout()) << object->GetErrors().toStdString();
    EXPECT_EQ(operations(), QStringList({QStringLiteral("GetListCollection"), QStringLiteral("GetListCollection"),
                                         QStringLiteral("GetListItems")}));
    lists->clearCalls();
    object->SetWorkingUrl(url(QStringLiteral("Other/c.docx")), true, TErrorBehavior::ebIgnore);
    EXPECT_TRUE(object->RequiresCheckout());
    EXPECT_TRUE(lists->calls().isEmpty()) << "the site's answer is remembered";
}

TEST_F(EasySharePointLists, NoMatchingFileIsFalseAndNotRemembered)
{
    lists->setSite(site, {{QStringLiteral("{DOCS}"), true, {fileRef(QStringLiteral("Docs/other.docx"))}}});
    EXPECT_FALSE(object->RequiresCheckout());
    lists->clearCalls();
    EXPECT_FALSE(object->RequiresCheckout());
    EXPECT_EQ(operations(), QStringList({QStringLiteral("GetListCollection"), QStringLiteral("GetListItems")}))
        << "asked again, without probing";
}

TEST_F(EasySharePointLists, UploadChecksOutALockedFileAndChecksItIn)
{
    lists->setSite(site, {});
    const QString token = lockFile(QStringLiteral("Docs/a.docx"));
    ASSERT_FALSE(token.isEmpty());
    lists->onCheckOut([this, token](const QString&) { unlockFile(QStringLiteral("Docs/a.docx"), token); });
    ASSERT_TRUE(object->Upload(localFile(QStringLiteral("a.docx"), "new a"), false, TErrorBehavior::ebDefault))
        << object->GetErrors().toStdString();
    EXPECT_EQ(served(QStringLiteral("Docs/a.docx")), QByteArray("new a"));
    EXPECT_EQ(operations(), QStringList({QStringLiteral("GetListCollection"), QStringLiteral("CheckOutFile"),
                                         QStringLiteral("CheckInFile")}));
    const QString checkIn = lists->bodies(QStringLiteral("CheckInFile")).value(0);
    EXPECT_TRUE(checkIn.contains(QStringLiteral("<CheckinType>2</CheckinType>")));
    EXPECT_TRUE(checkIn.contains(QStringLiteral("<comment>") + UploadCheckinComment() + QStringLiteral("</comment>")));
    EXPECT_TRUE(UploadCheckinComment().startsWith(QStringLiteral("Content replace using ")));
}

TEST_F(EasySharePointLists, UploadUndoesTheCheckOutWhenTheLockStays)
{
    lists->setSite(site, {});
    const QString token = lockFile(QStringLiteral("Docs/a.docx"));
    ASSERT_FALSE(token.isEmpty());
    EXPECT_FALSE(object->Upload(localFile(QStringLiteral("a.docx"), "new a"), false, TErrorBehavior::ebDefault));
    EXPECT_EQ(served(QStringLiteral("Docs/a.docx")), QByteArray("old a"));
    EXPECT_EQ(operations(), QStringList({QStringLiteral("GetListCollection"), QStringLiteral("CheckOutFile"),
                                         QStringLiteral("UndoCheckOut")}));
    EXPECT_TRUE(object->GetErrors().contains(QStringLiteral("221: "))) << "[" << object->GetErrors().toStdString() << "]";
    try {
        object->Upload(localFile(QStringLiteral("a.docx"), "new a"), false, TErrorBehavior::ebRaiseException);
        ADD_FAILURE() << "no failure raised";
    } catch (const Exception& e) {
        texts << e.message();
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("SharePoint Operation \"Upload\""))) << e.message().toStdString();
    }
    unlockFile(QStringLiteral("Docs/a.docx"), token);
}

} // namespace
} // namespace scribane
