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

} // namespace
} // namespace scribane::platform
