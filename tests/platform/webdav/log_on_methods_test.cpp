// The log-on methods a session answers: a server on loopback that refuses
// every request with the challenges it is given records what the session
// sent back. Digest is answered with the user's proof, Basic only where the
// password may travel; a refusal whose methods are none of those the
// session speaks (NTLM among them) says which ones the server asked for.

#include "platform/webdav/net_errors.h"
#include "platform/webdav/webdav_session.h"

#include <QByteArray>
#include <QList>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace scribane::platform {
namespace {

// Answers every request on a loopback port with 401 and the given
// WWW-Authenticate headers, and keeps the Authorization headers it got.
class ChallengingServer {
public:
    // Binds a listening socket to a loopback port the kernel picks, because sin_port is left at
    // zero, and reads that port back with getsockname. If socket, bind, listen or getsockname
    // fails, the constructor returns early: FPort stays 0 and no thread starts, which is why each
    // test asserts port() != 0 first.
    explicit ChallengingServer(QList<QByteArray> challenges)
        : FChallenges(std::move(challenges))
    {
        FListener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname needs the buffer size going in, and it writes the bound address, with the
        // chosen port, back into address.
        socklen_t length = sizeof address;
        if (::bind(FListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(FListener, 8) != 0 ||
            ::getsockname(FListener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        // The port is set and the thread started only after all three calls succeed, so serve()
        // always runs on a listener that is already listening.
        FPort = ntohs(address.sin_port);
        FThread = std::thread([this] { serve(); });
    }

    ~ChallengingServer()
    {
        // Shutting the listener down makes an accept() that is waiting return an error, so serve()
        // returns and the join below can end.
        FStop = true;
        ::shutdown(FListener, SHUT_RDWR);
        ::close(FListener);
        if (FThread.joinable())
            FThread.join();
    }

    int port() const { return FPort; }

    // Returns a copy taken under the lock, because serve() appends to the list from its own
    // thread.
    QList<QByteArray> authorizations() const
    {
        const std::lock_guard guard(FLock);
        return FAuthorizations;
    }

private:
    // Handles one connection at a time. Each request head, up to the blank line, gets its own 401.
    // Bytes after that blank line stay in pending and are read as the start of the next request.
    void serve()
    {
        while (!FStop) {
            const int client = ::accept(FListener, nullptr, nullptr);
            if (client < 0)
                return;
            // One connection may carry several requests (NTLM keeps it).
            QByteArray pending;
            char buffer[4096];
            for (;;) {
                // A head already in the buffer is answered before reading more, so two requests
                // that arrive in one recv each get a reply.
                const qsizetype end = pending.indexOf("\r\n\r\n");
                if (end >= 0) {
                    const QByteArray head = pending.left(end);
                    // Drops the head plus the four bytes of "\r\n\r\n".
                    pending.remove(0, end + 4);
                    // Splitting on '\n' leaves a '\r' at the end of each line. The header name is
                    // matched without regard to case, and its value is kept as sent.
                    for (const QByteArray& line : head.split('\n'))
                        if (line.toLower().startsWith("authorization:")) {
                            const std::lock_guard guard(FLock);
                            // mid(14) skips the 14 characters of "authorization:", and trimmed()
                            // removes the space before the value and the trailing '\r'.
                            FAuthorizations << line.mid(14).trimmed();
                        }
                    // With Content-Length: 0 the client knows where the answer ends, so it can
                    // send its next request on the same connection.
                    QByteArray reply = "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n";
                    for (const QByteArray& challenge : FChallenges)
                        reply += "WWW-Authenticate: " + challenge + "\r\n";
                    reply += "\r\n";
                    // MSG_NOSIGNAL turns a write to a client that has already closed into an error
                    // here, instead of a SIGPIPE that would end the test process. That error ends
                    // this connection.
                    if (::send(client, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL) < 0)
                        break;
                    continue;
                }
                // 0 means the client closed the connection and a negative value is an error.
                // Either way the loop ends, the socket is closed, and serve() waits for the next
                // connection.
                const ssize_t read = ::recv(client, buffer, sizeof buffer, 0);
                if (read <= 0)
                    break;
                pending.append(buffer, read);
            }
            ::close(client);
        }
    }

    QList<QByteArray> FChallenges;
    int FListener = -1;
    int FPort = 0;
    // Atomic because the destructor writes it on the test's thread while serve() reads it on its
    // own thread.
    std::atomic<bool> FStop{false};
    std::thread FThread;
    // mutable so that the const authorizations() can lock it.
    mutable std::mutex FLock;
    QList<QByteArray> FAuthorizations;
};

// Gives the scheme word of an Authorization value, the text before its first space: "Digest
// username=..." gives "Digest".
QString scheme(const QByteArray& authorization)
{
    return QString::fromLatin1(authorization.left(authorization.indexOf(' ')));
}

TEST(LogOnMethods, TheChallengesMethodsAreReadFromTheHeader)
{
    EXPECT_EQ(LogOnMethodsAsked(nullptr), QStringList());
    // A bare list of method names yields each name in header order.
    EXPECT_EQ(LogOnMethodsAsked("Negotiate, NTLM"), (QStringList{"Negotiate", "NTLM"}));
    // The comma inside the quoted realm "a, b" must not start a new method. Only the scheme words
    // before their parameters are kept.
    EXPECT_EQ(LogOnMethodsAsked("Digest realm=\"a, b\", nonce=\"x\", qop=\"auth\", Basic realm=\"r\""),
              (QStringList{"Digest", "Basic"}));
    // The token after "Negotiate" ("abc==") is its data, not a method of its own.
    EXPECT_EQ(LogOnMethodsAsked("Bearer realm=\"x\", Negotiate abc=="), (QStringList{"Bearer", "Negotiate"}));
    // The flags say which methods the session speaks. The test expects "digest" to match
    // LogOnDigest, so method names compare without regard to case, and a single shared method is
    // enough.
    EXPECT_TRUE(AnswersLogOnMethod(LogOnDigest, {"Bearer", "digest"}));
    EXPECT_FALSE(AnswersLogOnMethod(LogOnDigest | LogOnBasic | LogOnKerberos, {"NTLM"}));
    EXPECT_FALSE(AnswersLogOnMethod(LogOnKerberos | LogOnDigest, {"Basic", "Bearer"}));
}

// The server keeps refusing, so the session's answer to the Digest challenge is refused too, and
// the reply ends as 401 with a log-on failure. The point is what the Authorization headers held on
// the way.
TEST(LogOnMethods, DigestIsAnsweredWithTheUsersProofAndNeverThePassword)
{
    const struct {
        const char* name;
        QByteArray challenge;
    } cases[] = {
        {"Digest", "Digest realm=\"library\", nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", qop=\"auth\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChallengingServer server({c.challenge});
        ASSERT_NE(server.port(), 0);
        WebDavSession session(QStringLiteral("http://127.0.0.1:%1/").arg(server.port()), QStringLiteral("ann"),
                              QStringLiteral("s3cret-Pw"));
        const HttpReply reply = session.request("PROPFIND", QStringLiteral("/lib/"), {}, {}, {{"Depth", "0"}});
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(reply.error, NET_ERROR_LOGON_FAILURE);
        // These are the Authorization values the server recorded, in the order they arrived.
        const QList<QByteArray> sent = server.authorizations();
        // An empty list would mean the session never answered the challenge at all.
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(scheme(sent.front()), QString::fromLatin1(c.name));
        for (const QByteArray& authorization : sent) {
            EXPECT_FALSE(authorization.contains("s3cret-Pw"));
            // The Base64 of "ann:s3cret-Pw" is what a Basic header would carry, so it must not
            // appear either.
            EXPECT_FALSE(authorization.contains(QByteArray("ann:s3cret-Pw").toBase64()));
        }
        // A method the session speaks: the refusal is the password's.
        EXPECT_FALSE(reply.errorText.contains(QStringLiteral("log-on method"))) << reply.errorText.toStdString();
    }
}

TEST(LogOnMethods, ARefusalInMethodsNotSpokenSaysWhichTheServerAskedFor)
{
    // Neither Bearer nor NTLM is a method the session speaks.
    ChallengingServer server({"Bearer realm=\"library\"", "NTLM"});
    ASSERT_NE(server.port(), 0);
    WebDavSession session(QStringLiteral("http://127.0.0.1:%1/").arg(server.port()), QStringLiteral("ann"),
                          QStringLiteral("pw"));
    const HttpReply reply = session.request("PROPFIND", QStringLiteral("/lib/"), {}, {}, {{"Depth", "0"}});
    EXPECT_EQ(reply.error, NET_ERROR_LOGON_FAILURE);
    // The expected text names the host and port, lists the methods asked for in header order, and
    // then the ones the session does speak.
    const QString expected = QStringLiteral("127.0.0.1:%1 asks for a log-on method this program does not use "
                                            "(Bearer, NTLM); it logs on with Kerberos (Negotiate), Digest, and "
                                            "Basic over https")
                                 .arg(server.port());
    EXPECT_EQ(reply.errorText, expected);
    // The test expects netFailureReason, given this code, to return the text of the latest
    // refusal.
    EXPECT_EQ(netFailureReason(NET_ERROR_LOGON_FAILURE), expected);
    // The session sent no Authorization header, since it had nothing it could answer with.
    EXPECT_TRUE(server.authorizations().isEmpty());

}

// A refusal names what is really missing: the user name of an address that
// names nobody, the password of the user given, a method the session does
// not speak.
TEST(LogOnMethods, ARefusalSaysWhatIsMissing)
{
    // An empty userName means no user is given for the address. Only the start of errorText is
    // compared, so cause can be the leading part of a longer text.
    const struct {
        QList<QByteArray> challenges;
        const char* userName;
        const char* cause;
    } cases[] = {
        {{"Basic realm=\"library\""}, "", "asks for a user name and password (Basic), and no user name was given for the address"},
        {{"Digest realm=\"library\", nonce=\"abc\", qop=\"auth\""}, "",
         "asks for a user name and password (Digest), and no user name was given for the address"},
        {{"Negotiate", "Basic realm=\"library\""}, "",
         "asks for a log-on (Negotiate, Basic): it took no Kerberos ticket of the user running the program, and no "
         "user name was given for the address"},
        {{"Basic realm=\"library\""}, "ann", "refused the password of ann (a wrong password, or a user who may not log on there)"},
        {{"Digest realm=\"library\", nonce=\"abc\", qop=\"auth\""}, "ann", "refused the password of ann"},
        {{"NTLM"}, "", "asks for a log-on method this program does not use (NTLM)"},
        {{"NTLM"}, "ann", "asks for a log-on method this program does not use (NTLM)"},
    };
    for (const auto& c : cases) {
        ChallengingServer server(c.challenges);
        ASSERT_NE(server.port(), 0);
        WebDavSession session(QStringLiteral("http://127.0.0.1:%1/").arg(server.port()), QString::fromUtf8(c.userName),
                              QStringLiteral("pw"));
        // A GET is refused in the same way, so the cause does not depend on the method.
        const HttpReply refused = session.request("GET", QStringLiteral("/a.docx"), {}, {});
        EXPECT_EQ(refused.error, NET_ERROR_LOGON_FAILURE) << c.cause;
        EXPECT_TRUE(refused.errorText.startsWith(QStringLiteral("127.0.0.1:%1 ").arg(server.port()) +
                                                 QString::fromUtf8(c.cause)))
            << c.cause << "\n" << refused.errorText.toStdString();
        // Each case's text must also become the stored reason for the code, replacing the previous
        // case's.
        EXPECT_EQ(netFailureReason(NET_ERROR_LOGON_FAILURE), refused.errorText);
    }
}

} // namespace
} // namespace scribane::platform
