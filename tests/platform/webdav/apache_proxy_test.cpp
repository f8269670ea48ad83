/*
 * Starts a service double on a free local port, then an Apache fixture whose extra configuration
 * proxies every path containing /_vti_bin/ to it, and writes a static file into the fixture. Over
 * both the plain and the TLS address, a WebDavSession posts to a _vti_bin path, which the double
 * answers with the request's method, and fetches the static file, which Apache serves itself. The
 * double must see exactly those two posts before it is interrupted and joined.
 */
#include "platform/webdav/webdav_session.h"
#include "tests/support/apache_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace scribane::platform {
namespace {

// A web service double in a thread of its own: answers every request with
// a fixed SOAP body and counts the requests.
class ServiceDouble : public QThread {
public:
    // Written by the server thread and read by the test thread, hence atomic.
    std::atomic<int> requests{0};
    // Stays 0 until the server listens; if listening fails the thread ends and the test's wait for
    // a port times out.
    std::atomic<int> port{0};

protected:
    void run() override
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return;
        port = server.serverPort();
        while (!isInterruptionRequested()) {
            // Waiting 100 ms at a time lets the loop notice requestInterruption soon.
            if (!server.waitForNewConnection(100))
                continue;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            QByteArray request;
            // Reads only up to the blank line ending the headers, or until 5 s pass with no data;
            // a body is not waited for.
            while (!request.contains("\r\n\r\n") && socket->waitForReadyRead(5000))
                request += socket->readAll();
            ++requests;
            // The body echoes the method, the text before the first space: a POST yields
            // "<answer>POST</answer>".
            const QByteArray body = "<answer>" + request.left(request.indexOf(' ')) + "</answer>";
            // Connection: close and the disconnect below put each request on a fresh connection.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml\r\nConnection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->waitForBytesWritten(5000);
            socket->disconnectFromHost();
        }
    }
};

TEST(ApacheFixture, ForwardsExtraConfigurationAndServesStaticFiles)
{
    if (!test::ApacheAvailable())
        GTEST_SKIP() << "apache2 is not installed";
    ServiceDouble service;
    service.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.port > 0; }, 10000));
    test::ApacheOptions options;
    // The regex captures the whole path and $1 appends it to the double's address, so the double
    // sees the path as sent; %1 becomes the double's port.
    options.extraConfig << QStringLiteral("ProxyPassMatch ^(/.*/_vti_bin/.*)$ http://127.0.0.1:%1$1").arg(service.port.load());
    test::ApacheServer server(options);
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    ASSERT_TRUE(server.writeFile(QStringLiteral("versions.txt"), "product\t2026\n"));
    // Lets the HTTPS session trust the fixture's own certificate authority.
    addTrustedCertificateFile(server.caCertificateFile());

    for (const QString& base : {server.httpUrl(), server.httpsUrl()}) {
        WebDavSession session(base, options.userName, options.password);
        const HttpReply soap = session.post(QStringLiteral("/dav/site/_vti_bin/Lists.asmx"),
                                            "application/soap+xml; charset=utf-8", "<Envelope/>");
        EXPECT_EQ(soap.status, 200) << soap.errorText.toStdString();
        EXPECT_EQ(soap.body, "<answer>POST</answer>");
        const HttpReply file = session.request("GET", QStringLiteral("/versions.txt"), {}, {});
        EXPECT_EQ(file.status, 200);
        EXPECT_EQ(file.body, "product\t2026\n");
    }
    // One post per base address; the static file never reaches the double.
    EXPECT_EQ(service.requests, 2);
    service.requestInterruption();
    service.wait();
}

} // namespace
} // namespace scribane::platform
