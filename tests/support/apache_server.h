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

#include <QString>
#include <QStringList>

#include <memory>

namespace scribane::test {

// A TCP port on 127.0.0.1 that was free a moment ago (0 when none).
int FreeLoopbackPort();

// Whether apache2 and openssl are installed (tests skip otherwise).
bool ApacheAvailable();

struct ApacheOptions {
    // The WebDAV user; its password is `password`.
    QString userName = QStringLiteral("davuser");
    QString password = QStringLiteral("Dav-Pa55-w0rd!");
    // More configuration lines, added at the end of the server's
    // configuration (e.g. "ProxyPassMatch ^/_vti_bin/(.*)$ http://127.0.0.1:9999/_vti_bin/$1").
    QStringList extraConfig;
};

class ApacheServer {
public:
    ApacheServer();
    explicit ApacheServer(ApacheOptions options);
    ~ApacheServer();
    ApacheServer(const ApacheServer&) = delete;
    ApacheServer& operator=(const ApacheServer&) = delete;

    // False (with failure() telling why, error log included) when the
    // server did not start.
    bool start();
    void stop();
    bool isRunning() const;
    QString failure() const;

    int httpPort() const;
    int httpsPort() const;
    // "http://127.0.0.1:<port>" + path, "https://127.0.0.1:<port>" + path.
    QString httpUrl(const QString& path = QString()) const;
    QString httpsUrl(const QString& path = QString()) const;

    // The served folder ("/" of both ports). Its "dav" sub-folder is the
    // WebDAV folder "/dav/", which asks for the user's Basic log-on; every
    // other file is served as it is, without log-on.
    QString documentRoot() const;
    QString davFolder() const;
    // Writes a served file below the document root (folders made as needed);
    // "dav/lib/a.txt" is a WebDAV file.
    bool writeFile(const QString& relativePath, const QByteArray& content) const;

    // The test authority's certificate (PEM), to trust in the client.
    QString caCertificateFile() const;
    const ApacheOptions& options() const;
    // The temporary folder and the server's logs.
    QString folder() const;
    QString errorLog() const;
    QString accessLog() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scribane::test
