#pragma once
// An apache2 web server for tests, as a child process on loopback: plain
// http and https (a certificate made by a test authority with openssl), with
// a WebDAV folder behind Basic authentication. Everything it needs and
// writes (configuration, pid file, logs, lock database, password file,
// certificates, served files) lives in a fresh temporary folder that goes
// with the object.
//
//   ApacheServer server;                   // or ApacheServer(options)
//   ASSERT_TRUE(server.start()) << server.failure();
//   server.httpUrl("/dav/a.docx")          // http://127.0.0.1:<port>/dav/a.docx
//   server.httpsUrl("/dav/a.docx")         // https://127.0.0.1:<port>/dav/a.docx
//
// start() writes the files, picks two free loopback ports, runs
// "apache2 -DFOREGROUND" and waits (up to 30 s) until both ports answer;
// a port taken meanwhile by another process makes it retry with new ports.
// The server is stopped with SIGTERM (SIGKILL after 10 s) by stop() and
// the destructor, also after a failed start. As root the server runs as
// nobody/nogroup, which then own the folder.

#include "tests/support/dav_test_server.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace scribane::test {

// Runs a helper program to its end; false (with its output in `failure`)
// when it fails.
bool RunTestTool(const QString& program, const QStringList& arguments, const QByteArray& input, QString* failure);
// The names the test servers' certificates are issued for.
inline const QString DefaultCertificateNames = QStringLiteral("IP:127.0.0.1,DNS:localhost");
// A test authority (ca.pem, ca.key) and a server certificate it signed for
// `names` (an openssl subjectAltName list; server.pem, server.key), made
// with openssl in `folder`.
bool MakeTestCertificates(const QString& folder, QString* failure, const QString& names = DefaultCertificateNames);
// Whether something accepts connections on the loopback port.
bool LoopbackPortAnswers(int port);

// A TCP port on 127.0.0.1 that was free a moment ago (0 when none).
int FreeLoopbackPort();

// Whether apache2 and openssl are installed (tests skip otherwise).
bool ApacheAvailable();

// Configuration lines (ApacheOptions::extraConfig) for a WebDAV folder at
// `location` ("/open/") open to all, without log-on.
QStringList OpenDavLocation(const QString& location);

struct ApacheOptions {
    // The WebDAV user; its password is `password`.
    QString userName = QStringLiteral("davuser");
    QString password = QStringLiteral("Dav-Pa55-w0rd!");
    // More configuration lines, added at the end of the server's
    // configuration (e.g. "ProxyPassMatch ^/_vti_bin/(.*)$ http://127.0.0.1:9999/_vti_bin/$1").
    QStringList extraConfig;
    // The names the server's certificate is issued for (by the test
    // authority): another name than 127.0.0.1 makes https to the server
    // meet a certificate for another host.
    QString certificateNames = DefaultCertificateNames;
};

class ApacheServer : public DavTestServer {
public:
    ApacheServer();
    explicit ApacheServer(ApacheOptions options);
    ~ApacheServer() override;
    ApacheServer(const ApacheServer&) = delete;
    ApacheServer& operator=(const ApacheServer&) = delete;

    // False (with failure() telling why, error log included) when the
    // server did not start.
    bool start() override;
    void stop() override;
    bool isRunning() const override;
    QString failure() const override;

    int httpPort() const;
    int httpsPort() const override;
    // "http://127.0.0.1:<port>" + path, "https://127.0.0.1:<port>" + path.
    QString httpUrl(const QString& path = QString()) const;
    QString httpsUrl(const QString& path = QString()) const override;

    // The served folder ("/" of both ports). Its "dav" sub-folder is the
    // WebDAV folder "/dav/", which asks for the user's Basic log-on; every
    // other file is served as it is, without log-on.
    QString documentRoot() const override;
    QString davFolder() const override;
    // Writes a served file below the document root (folders made as needed);
    // "dav/lib/a.txt" is a WebDAV file.
    bool writeFile(const QString& relativePath, const QByteArray& content) const override;

    // The test authority's certificate (PEM), to trust in the client.
    QString caCertificateFile() const override;
    const ApacheOptions& options() const;
    QString name() const override { return QStringLiteral("apache"); }
    QString userName() const override { return options().userName; }
    QString password() const override { return options().password; }
    // The temporary folder and the server's logs.
    QString folder() const override;
    QString errorLog() const;
    QString accessLog() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scribane::test
