// A server that goes away for a while and comes back, as one that restarts
// does: the session's connection ends and new ones are refused. Each request
// during the outage fails as unreachable (53); the first request after it
// opens a new connection on the same session (a pooled one) and works,
// listing, download and upload alike. (Plain http: the relay reads the
// requests to find the one the outage begins at.)

#include "platform/webdav/net_errors.h"
#include "platform/webdav/webdav_session.h"
#include "platform/webdav/webdav_session_pool.h"
#include "tests/support/apache_server.h"
#include "tests/support/outage_proxy.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::platform {
namespace {

TEST(ServerOutage, TheSessionWorksAgainOnceTheServerIsBack)
{
    if (!test::ApacheAvailable())
        GTEST_SKIP() << "apache2 is not installed";
    const auto server = std::make_unique<test::ApacheServer>();
    ASSERT_TRUE(server->start()) << server->failure().toStdString();
    ASSERT_TRUE(server->writeFile(QStringLiteral("dav/outage/a.docx"), "before"));
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    const QString upload = local.filePath(QStringLiteral("upload.docx"));
    {
        QFile file(upload);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("after");
    }
    // The second download meets the outage, which refuses two connections.
    constexpr int Refusals = 2;
    test::OutageProxy proxy(server->httpPort(), "GET", 2, Refusals);
    ASSERT_NE(proxy.port(), 0);
    const QString folder = QStringLiteral("http://127.0.0.1:%1/dav/outage/").arg(proxy.port());
    const QString document = folder + QStringLiteral("a.docx");
    const auto list = [&] {
        WebDavSessionLease session(folder, server->userName(), server->password());
        return session->request("PROPFIND", folder, {}, {}, {{"Depth", "1"}});
    };
    const auto download = [&](const QString& name) {
        WebDavSessionLease session(folder, server->userName(), server->password());
        return session->download(document, local.filePath(name));
    };

    EXPECT_EQ(download(QStringLiteral("1.docx")).error, NET_ERROR_SUCCESS);
    const HttpReply cut = download(QStringLiteral("2.docx"));
    EXPECT_EQ(cut.error, NET_ERROR_BAD_NETPATH) << cut.errorText.toStdString();
    EXPECT_FALSE(QFile::exists(local.filePath(QStringLiteral("2.docx"))));
    for (int i = 0; i < Refusals && !proxy.over(); ++i) {
        const HttpReply refused = list();
        EXPECT_EQ(refused.error, NET_ERROR_BAD_NETPATH) << refused.errorText.toStdString();
    }
    ASSERT_TRUE(proxy.over());

    const HttpReply listed = list();
    EXPECT_EQ(listed.error, NET_ERROR_SUCCESS) << listed.errorText.toStdString();
    EXPECT_EQ(download(QStringLiteral("3.docx")).error, NET_ERROR_SUCCESS);
    {
        WebDavSessionLease session(folder, server->userName(), server->password());
        const HttpReply uploaded = session->upload(upload, document);
        EXPECT_EQ(uploaded.error, NET_ERROR_SUCCESS) << uploaded.errorText.toStdString();
    }
    QFile onServer(server->documentRoot() + QStringLiteral("/dav/outage/a.docx"));
    ASSERT_TRUE(onServer.open(QIODevice::ReadOnly));
    EXPECT_EQ(onServer.readAll(), QByteArray("after"));
}

} // namespace
} // namespace scribane::platform
