#pragma once
// rclone's WebDAV server ("rclone serve webdav") for tests, as a child
// process on loopback: the folder "dav" of a fresh temporary folder served
// as "/dav/" over https (a certificate from the test authority,
// apache_server.h) behind Basic authentication from an htpasswd file, so
// no password is ever on a command line. It is stopped by stop() and the
// destructor, and goes with the test process should that die.

#include "tests/support/dav_test_server.h"

#include <memory>

namespace scribane::test {

bool RcloneAvailable();

class RcloneServer : public DavTestServer {
public:
    explicit RcloneServer(bool readOnly = false);
    ~RcloneServer() override;
    RcloneServer(const RcloneServer&) = delete;
    RcloneServer& operator=(const RcloneServer&) = delete;

    QString name() const override { return QStringLiteral("rclone"); }
    bool start() override;
    void stop() override;
    bool isRunning() const override;
    QString failure() const override;
    int httpsPort() const override;
    QString httpsUrl(const QString& path = QString()) const override;
    QString documentRoot() const override;
    QString davFolder() const override;
    bool writeFile(const QString& relativePath, const QByteArray& content) const override;
    QString caCertificateFile() const override;
    QString userName() const override;
    QString password() const override;
    QString folder() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scribane::test
