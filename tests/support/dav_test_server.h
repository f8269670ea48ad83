#pragma once
// A WebDAV server that a test starts on loopback: a folder "/dav/" behind
// Basic authentication over https, with a certificate from the test's own
// authority. ApacheServer (apache_server.h, mod_dav) and RcloneServer
// (rclone_server.h, "rclone serve webdav") are two; tests of remote files
// run against each (DavTestServers()).

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace scribane::test {

class DavTestServer {
public:
    virtual ~DavTestServer() = default;
    // "apache", "rclone".
    virtual QString name() const = 0;
    // False (failure() telling why) when the server did not start.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual QString failure() const = 0;

    virtual int httpsPort() const = 0;
    // "https://127.0.0.1:<port>" + path.
    virtual QString httpsUrl(const QString& path = QString()) const = 0;
    // The served folder; its "dav" sub-folder is "/dav/".
    virtual QString documentRoot() const = 0;
    virtual QString davFolder() const = 0;
    // Writes a file below the document root ("dav/lib/a.docx").
    virtual bool writeFile(const QString& relativePath, const QByteArray& content) const = 0;
    virtual QString caCertificateFile() const = 0;
    virtual QString userName() const = 0;
    virtual QString password() const = 0;
    virtual QString folder() const = 0;
};

// Whether the named server's programs are installed (tests skip without).
bool DavTestServerAvailable(const QString& name);
// A server by name ("apache", "rclone"), not started; `readOnly` serves the
// folder without accepting writes.
std::unique_ptr<DavTestServer> MakeDavTestServer(const QString& name, bool readOnly = false);
// The names of both servers.
std::vector<QString> DavTestServerNames();

} // namespace scribane::test
