// Kerberos (Negotiate) log-on to a WebDAV folder: an MIT Kerberos realm on
// loopback (krb5kdc) and apache with mod_auth_gssapi asking for Negotiate
// alone. Without a ticket the folder refuses the session; once the user has
// logged on with kinit, the session and the listing of the folder by its UNC
// name pass with no user name or password of the program's.

#include "platform/webdav/net_errors.h"
#include "platform/webdav/webdav_files.h"
#include "platform/webdav/webdav_session.h"
#include "tests/support/apache_server.h"
#include "tests/support/kerberos_realm.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace scribane::platform {
namespace {

TEST(KerberosLogOn, ATicketOfTheUserLogsOnWhereTheServerAsksForNegotiateAlone)
{
    if (!test::ApacheAvailable() || !test::KerberosAvailable() || !test::NegotiateModuleAvailable())
        GTEST_SKIP() << "apache2, mod_auth_gssapi or the MIT Kerberos programs are not installed";
    test::NegotiateDavServer kerberos;
    ASSERT_TRUE(kerberos.start()) << kerberos.failure().toStdString();
    test::KerberosRealm& realm = kerberos.realm();
    const test::ApacheServer& server = kerberos.server();
    ASSERT_TRUE(server.writeFile(QStringLiteral("krb/Vertrag \u00e4.docx"), "not a real document"));
    const QString folder = QStringLiteral("http://localhost:%1/krb/").arg(server.httpPort());

    {
        WebDavSession session(folder, QString(), QString());
        const HttpReply reply = session.request("PROPFIND", folder, {}, {}, {{"Depth", "1"}});
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(reply.error, NET_ERROR_LOGON_FAILURE);
        // Negotiate is spoken: the refusal is no unknown method's.
        EXPECT_FALSE(reply.errorText.contains(QStringLiteral("log-on method"))) << reply.errorText.toStdString();
    }

    ASSERT_TRUE(realm.logOn()) << realm.failure().toStdString();
    {
        WebDavSession session(folder, QString(), QString());
        const HttpReply reply = session.request("PROPFIND", folder, {}, {}, {{"Depth", "1"}});
        EXPECT_EQ(reply.status, 207) << reply.errorText.toStdString() << server.errorLog().toStdString();
        EXPECT_TRUE(reply.body.toLower().contains("vertrag%20%c3%a4.docx")) << reply.body.toStdString();
    }
    RemoteSearchRec found;
    const QString mask = QStringLiteral("\\\\localhost@%1\\krb\\*.docx").arg(server.httpPort());
    ASSERT_EQ(remoteFindFirst(mask, 0, [](const QString&, const QString&) { return true; }, found), 0)
        << server.errorLog().toStdString();
    EXPECT_EQ(found.Name, QStringLiteral("Vertrag \u00e4.docx"));
    remoteFindClose(found);
}

// The answers of an access log, as "<method> <status>" ("PUT 201"), in order.
QStringList answersIn(const QString& accessLog)
{
    QStringList answers;
    const QRegularExpression line(QStringLiteral("\"([A-Z]+) [^\"]*\" (\\d{3}) "));
    for (const QString& text : accessLog.split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch match = line.match(text); match.hasMatch())
            answers << match.captured(1) + QLatin1Char(' ') + match.captured(2);
    return answers;
}

// Once the server has asked for Negotiate, every later request of the
// session carries a fresh ticket from its first byte: one refusal per
// session, and each upload's body goes over the wire once.
TEST(KerberosLogOn, AfterTheFirstChallengeEveryRequestOfTheSessionCarriesTheTicket)
{
    if (!test::ApacheAvailable() || !test::KerberosAvailable() || !test::NegotiateModuleAvailable())
        GTEST_SKIP() << "apache2, mod_auth_gssapi or the MIT Kerberos programs are not installed";
    test::NegotiateDavServer kerberos;
    ASSERT_TRUE(kerberos.start()) << kerberos.failure().toStdString();
    const test::ApacheServer& server = kerberos.server();
    ASSERT_TRUE(server.writeFile(QStringLiteral("krb/lib/a.docx"), "first"));
    ASSERT_TRUE(kerberos.realm().logOn()) << kerberos.realm().failure().toStdString();
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    const QString body = local.filePath(QStringLiteral("body.docx"));
    {
        QFile file(body);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(200000, 'x'));
    }
    const QString library = QStringLiteral("http://localhost:%1/krb/lib/").arg(server.httpPort());

    // Sessions that begin with a listing, with a download, with an upload.
    const QList<QByteArray> firstMethods = {"PROPFIND", "GET", "PUT"};
    int sessions = 0;
    for (const QByteArray& first : firstMethods) {
        WebDavSession session(library, QString(), QString());
        const auto send = [&](const QByteArray& method, int round) {
            const QString document = library + QStringLiteral("a.docx");
            HttpReply reply;
            if (method == "PUT")
                reply = session.upload(body, document);
            else if (method == "GET")
                reply = session.download(document, local.filePath(QStringLiteral("copy %1.docx").arg(round)));
            else
                reply = session.request("PROPFIND", library, {}, {}, {{"Depth", "1"}});
            EXPECT_EQ(reply.error, NET_ERROR_SUCCESS) << method.toStdString() << ": " << reply.errorText.toStdString();
        };
        send(first, 0);
        for (int round = 1; round <= 3; ++round)
            for (const QByteArray method : {"PROPFIND", "GET", "PUT"})
                send(method, round);
        ++sessions;
    }

    // Apache logs a request once it has answered it: the log is read once
    // it holds every request sent (one refusal per session among them).
    const qsizetype sent = sessions * 10 + sessions;
    QElapsedTimer waited;
    waited.start();
    QStringList answers = answersIn(server.accessLog());
    while (answers.size() < sent && waited.elapsed() < 10000) {
        QThread::msleep(20);
        answers = answersIn(server.accessLog());
    }
    EXPECT_EQ(answers.filter(QRegularExpression(QStringLiteral(" 401$"))).size(), sessions) << answers.join(QLatin1Char('\n')).toStdString();
    // One refused upload at most: the session that began with it.
    EXPECT_EQ(answers.filter(QStringLiteral("PUT 401")).size(), 1) << answers.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(answers.filter(QRegularExpression(QStringLiteral("^PUT 20[14]$"))).size(), 3 * sessions + 1)
        << answers.join(QLatin1Char('\n')).toStdString();
}

} // namespace
} // namespace scribane::platform
