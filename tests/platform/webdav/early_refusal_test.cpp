// Uploads to a server that refuses a request without credentials before
// reading its body and closes the connection (as lighttpd does): apache's
// WebDAV folder behind a relay that answers so. The run's sessions carry
// the credentials learnt once with every later request, and an upload cut
// off that way is sent again once.

#include "platform/system/last_error.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/unc_names.h"
#include "platform/webdav/webdav_files.h"
#include "platform/webdav/webdav_session.h"
#include "tests/support/apache_server.h"
#include "tests/support/early_refusal_proxy.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::platform {
namespace {

// A document-sized body (138 KB) that no server compresses away.
QByteArray largeBody(char seed)
{
    QByteArray body;
    std::uint32_t state = static_cast<std::uint32_t>(seed);
    for (int i = 0; i < 138 * 1024; ++i) {
        state = state * 1103515245u + 12345u;
        body += static_cast<char>('a' + (state >> 16) % 26);
    }
    return body;
}

class EarlyRefusal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::ApacheAvailable())
            GTEST_SKIP() << "apache2 is not installed";
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        ASSERT_TRUE(server.writeFile(QStringLiteral("dav/lib/.keep"), "x"));
        proxy = std::make_unique<test::EarlyRefusalProxy>(server.httpPort(), 16 * 1024);
        ASSERT_NE(proxy->port(), 0);
        ASSERT_TRUE(local.isValid());
    }

    QString url(const QString& name) const
    {
        return QStringLiteral("http://127.0.0.1:%1/dav/lib/%2").arg(proxy->port()).arg(name);
    }
    QString localFile(const QString& name, const QByteArray& content) const
    {
        QFile file(local.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }
    QByteArray onServer(const QString& name) const
    {
        QFile file(server.davFolder() + QStringLiteral("/lib/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    test::ApacheServer server;
    std::unique_ptr<test::EarlyRefusalProxy> proxy;
    QTemporaryDir local;
};

// The first request of a session is an upload: its challenge is lost with
// the connection, and the upload goes again with the credentials.
TEST_F(EarlyRefusal, AnUploadCutOffByTheChallengeIsSentAgainWithTheCredentials)
{
    // Whether the client reads the refusal before the reset is a race: a
    // few fresh sessions make sure one of them loses it.
    for (int round = 0; round < 4; ++round) {
        const QByteArray body = largeBody(static_cast<char>('a' + round));
        WebDavSession session(url(QString()), server.options().userName, server.options().password);
        const HttpReply reply =
            session.upload(localFile(QStringLiteral("first.docx"), body), url(QStringLiteral("first.docx")));
        EXPECT_EQ(reply.error, NET_ERROR_SUCCESS) << round << " " << reply.errorText.toStdString();
        EXPECT_EQ(onServer(QStringLiteral("first.docx")), body) << round;
    }
    EXPECT_GE(proxy->refused(), 4);
}

// A run of uploads over the connection of a log-on: the log-on's listing
// taught the challenge, and no upload goes out without the credentials.
TEST_F(EarlyRefusal, EveryUploadOfARunCarriesTheCredentialsLearntOnce)
{
    const QString folder = uncFromUrl(url(QString()));
    ASSERT_EQ(NetConnections().addConnection(folder, server.options().password, server.options().userName,
                                             CONNECT_TEMPORARY),
              0u);
    for (int round = 0; round < 4; ++round) {
        for (const char* name : {"a.docx", "b.docx", "c.docx"}) {
            const QByteArray body = largeBody(static_cast<char>(name[0] + round));
            const QString file = localFile(QString::fromLatin1(name), body);
            ASSERT_TRUE(remoteCopyFile(file, uncFromUrl(url(QString::fromLatin1(name))), false))
                << round << name << " " << lastError();
            EXPECT_EQ(onServer(QString::fromLatin1(name)), body) << round << name;
        }
    }
    EXPECT_EQ(proxy->refused(), 0);
    NetConnections().cancelConnection(folder, CONNECT_UPDATE_PROFILE, true);
}

} // namespace
} // namespace scribane::platform
