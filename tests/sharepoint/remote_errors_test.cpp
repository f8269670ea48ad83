// Failures a user can act on: a server certificate that is refused says
// whose and why (and the SharePointCertificateAuthority setting makes its
// authority trusted), and a password held back over plain http to another
// machine says so instead of reading as a wrong password.

#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/url_credentials.h"

#include "foundation/context/registration.h"
#include "foundation/files/identity.h"
#include "persistence/object_creation.h"
#include "platform/webdav/net_connections.h"
#include "tests/support/apache_server.h"
#include "tests/support/test_environment.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace scribane {
namespace {

// Skips when apache is missing. Otherwise each test gets a fresh server whose certificate
// authority nobody trusts until a test sets it.
class RemoteErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::ApacheAvailable())
            GTEST_SKIP() << "apache2 is not installed";
        // A server of its own: its authority is trusted by nobody yet.
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
    }
    void TearDown() override
    {
        // The registration is cleared so a trusted authority set by one test does not carry into
        // the next. Every network connection a test left behind is then cancelled.
        SetRegistration(nullptr);
        QStringList names;
        platform::NetConnections().enumConnections(&names);
        for (const QString& name : names)
            platform::NetConnections().cancelConnection(name, platform::CONNECT_UPDATE_PROFILE, true);
    }
    QString withCredentials(const QString& url) const
    {
        // Puts the server's own user name and password into the address.
        return UrlWithCredentials(url, server.options().userName, server.options().password);
    }

    testing::ScopedEnvironment environment;
    test::ApacheServer server;
};

TEST_F(RemoteErrors, ARefusedCertificateSaysWhoseAndWhyAndTheSettingTrustsItsAuthority)
{
    const QString library = server.httpsUrl(QStringLiteral("/dav/"));
    {
        // With ebIgnore, Auth only reports failure, and the text is read back afterwards with
        // GetErrors.
        TEasySharePoint sp(withCredentials(library), false, TErrorBehavior::ebIgnore, false, false);
        EXPECT_FALSE(sp.Auth(TErrorBehavior::ebIgnore, false));
        const QString errors = sp.GetErrors();
        // The error keeps the code 53 "network path" text and adds, in brackets, the host and port
        // whose certificate was refused and the reason.
        EXPECT_TRUE(errors.contains(QStringLiteral("53: The network path was not found. (the certificate of the server "
                                                   "127.0.0.1:%1 was refused: it is signed by an authority that is "
                                                   "not trusted;")
                                        .arg(server.httpsPort())))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("SharePointCertificateAuthority"))) << errors.toStdString();
        // The server's certificate is no folder's fault: no parent was tried.
        EXPECT_EQ(errors.count(QStringLiteral("53: ")), 1) << errors.toStdString();
    }

    // A registration has to exist to hold the SharePointCertificateAuthority setting. After the
    // server's CA file is set, a new session with the same address authenticates.
    SetRegistration(create<TRegistration>(appScribane, QStringLiteral("Scribane"), QStringLiteral("scribane"),
                                          QStringLiteral("key"), TAboutButtonEvent{},
                                          QStringLiteral("https://www.quorvel.com/scribane.html"),
                                          QStringLiteral("https://www.quorvel.com/"), QStringLiteral("scribane.chm")));
    GetRegistration().SetSharePointCertificateAuthority(server.caCertificateFile());
    TEasySharePoint trusted(withCredentials(library), false, TErrorBehavior::ebIgnore, false, false);
    EXPECT_TRUE(trusted.Auth(TErrorBehavior::ebIgnore, false)) << trusted.GetErrors().toStdString();
}

// A certificate the trusted authority issued for another host name: the
// failure says the name is wrong, and gives no advice about the authority,
// which is trusted already.
TEST_F(RemoteErrors, ACertificateForAnotherHostNameSaysSoAndNotToTrustItsAuthority)
{
    // This server's certificate names only intranet.example, but it is reached at 127.0.0.1. Its
    // authority is trusted before connecting, so the host name is the only fault left.
    test::ApacheOptions options;
    options.certificateNames = QStringLiteral("DNS:intranet.example");
    test::ApacheServer other(options);
    ASSERT_TRUE(other.start()) << other.failure().toStdString();
    SetRegistration(create<TRegistration>(appScribane, QStringLiteral("Scribane"), QStringLiteral("scribane"),
                                          QStringLiteral("key"), TAboutButtonEvent{},
                                          QStringLiteral("https://www.quorvel.com/scribane.html"),
                                          QStringLiteral("https://www.quorvel.com/"), QStringLiteral("scribane.chm")));
    GetRegistration().SetSharePointCertificateAuthority(other.caCertificateFile());
    TEasySharePoint sp(UrlWithCredentials(other.httpsUrl(QStringLiteral("/dav/")), other.userName(), other.password()),
                       false, TErrorBehavior::ebIgnore, false, false);
    EXPECT_FALSE(sp.Auth(TErrorBehavior::ebIgnore, false));
    const QString errors = sp.GetErrors();
    EXPECT_TRUE(errors.contains(QStringLiteral("(the certificate of the server 127.0.0.1:%1 was refused: it was issued "
                                               "for another host name (intranet.example); address the server by a "
                                               "name its certificate was issued for)")
                                    .arg(other.httpsPort())))
        << errors.toStdString();
    // The authority is trusted already, so the error must not suggest the setting or say "not
    // trusted".
    EXPECT_FALSE(errors.contains(QStringLiteral("SharePointCertificateAuthority"))) << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("not trusted"))) << errors.toStdString();
}

// A server on this machine's own (not loopback) address that answers every
// request with a Basic challenge, as a library over plain http does.
class ChallengingServer {
public:
    ChallengingServer()
    {
        // Binding to port 0 on every interface lets the kernel pick a free port, and getsockname
        // reads it back. If any step fails, the constructor returns with FPort still 0 and no
        // thread started; the test checks for that.
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        socklen_t length = sizeof address;
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(FSocket, 4) != 0 || ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] {
            for (;;) {
                const int client = ::accept(FSocket, nullptr, nullptr);
                // FStop is checked after accept returns, so the destructor's wake-up connection
                // ends the loop instead of getting an answer.
                if (client < 0 || FStop)
                    break;
                QByteArray request;
                char buffer[4096];
                // Reads only until the end of the headers, or until the peer closes or fails. A
                // request body is never read.
                while (!request.contains("\r\n\r\n")) {
                    const ssize_t read = ::recv(client, buffer, sizeof buffer, 0);
                    if (read <= 0)
                        break;
                    request.append(buffer, read);
                }
                // Every request gets the same Basic challenge. "Connection: close" and the close
                // that follows make the client open a new connection for each try. MSG_NOSIGNAL
                // keeps a peer that has already gone from raising SIGPIPE.
                const QByteArray answer = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"lib\"\r\n"
                                          "Content-Length: 0\r\nConnection: close\r\n\r\n";
                ::send(client, answer.constData(), static_cast<size_t>(answer.size()), MSG_NOSIGNAL);
                ::close(client);
            }
        });
    }
    ~ChallengingServer()
    {
        // The flag is set before the wake-up connection, so the thread sees it once accept
        // returns. The thread is joined before the listening socket is closed.
        FStop = true;
        if (FPort != 0) {
            // Wakes the accept.
            const int wake = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(FPort));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            ::connect(wake, reinterpret_cast<sockaddr*>(&address), sizeof address);
            ::close(wake);
        }
        if (FThread.joinable())
            FThread.join();
        if (FSocket >= 0)
            ::close(FSocket);
    }
    int port() const { return FPort; }

private:
    int FSocket = -1;
    int FPort = 0;
    // Atomic because the destructor's thread writes it while the server thread reads it.
    std::atomic<bool> FStop{false};
    std::thread FThread;
};

// This machine's first address that is not a loopback one; empty when none.
QString ownAddress()
{
    // Only the first IPv4 address that is not loopback is used. The test needs an address that is
    // not a loopback one.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QString();
}

TEST(PlainHttp, APasswordHeldBackSaysSoAndNotThatItIsWrong)
{
    const QString host = ownAddress();
    if (host.isEmpty())
        GTEST_SKIP() << "this machine has no address besides loopback";
    ChallengingServer server;
    ASSERT_NE(server.port(), 0);
    // A plain http address on this machine's own address, with credentials embedded.
    const QString library = QStringLiteral("http://%1:%2/lib/").arg(host).arg(server.port());
    TEasySharePoint sp(UrlWithCredentials(library, QStringLiteral("ann"), QStringLiteral("s3cret")), false,
                       TErrorBehavior::ebIgnore, false, false);
    EXPECT_FALSE(sp.Auth(TErrorBehavior::ebIgnore, false));
    const QString errors = sp.GetErrors();
    // The 1326 wrong-password text is kept, and the bracket says the password was held back
    // because the address used http.
    EXPECT_TRUE(errors.contains(QStringLiteral("1326: The user name or password is incorrect. (the password is only "
                                               "sent over https, and %1:%2 was addressed with http: use an https:// "
                                               "address)")
                                    .arg(host)
                                    .arg(server.port())))
        << errors.toStdString();
    // The password must not show up in the error text.
    EXPECT_FALSE(errors.contains(QStringLiteral("s3cret")));
    QStringList names;
    // A failed Auth leaves no network connection registered.
    platform::NetConnections().enumConnections(&names);
    EXPECT_TRUE(names.isEmpty());
}

} // namespace
} // namespace scribane
