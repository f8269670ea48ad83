#include "tests/support/rclone_server.h"

#include "tests/support/apache_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>

namespace scribane::test {

namespace {

QString rcloneProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("rclone"));
}

} // namespace

bool RcloneAvailable()
{
    return !rcloneProgram().isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("htpasswd")).isEmpty();
}

struct RcloneServer::Private {
    bool readOnly = false;
    QString userName = QStringLiteral("davuser");
    QString password = QStringLiteral("Rcl0ne-Pa55 w0rd&%");
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QProcess> process;
    int port = 0;
    QString failure;

    QString path(const QString& relative) const { return folder->filePath(relative); }
    bool prepare();
    bool launch();
};

bool RcloneServer::Private::prepare()
{
    folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/scribane-rclone-XXXXXX"));
    if (!folder->isValid()) {
        failure = QStringLiteral("no temporary folder: ") + folder->errorString();
        return false;
    }
    QDir root(folder->path());
    for (const char* sub : {"ssl", "htdocs/dav", "config"}) {
        if (!root.mkpath(QString::fromLatin1(sub))) {
            failure = QStringLiteral("cannot make ") + QString::fromLatin1(sub);
            return false;
        }
    }
    if (!MakeTestCertificates(path(QStringLiteral("ssl")), &failure))
        return false;
    // bcrypt, which rclone reads; the password goes in on standard input.
    return RunTestTool(QStandardPaths::findExecutable(QStringLiteral("htpasswd")),
                       {QStringLiteral("-c"), QStringLiteral("-i"), QStringLiteral("-B"),
                        path(QStringLiteral("config/htpasswd")), userName},
                       password.toUtf8() + '\n', &failure);
}

bool RcloneServer::Private::launch()
{
    port = FreeLoopbackPort();
    if (port == 0) {
        failure = QStringLiteral("no free loopback port");
        return false;
    }
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    QStringList arguments{QStringLiteral("serve"),
                          QStringLiteral("webdav"),
                          path(QStringLiteral("htdocs/dav")),
                          QStringLiteral("--addr"),
                          QStringLiteral("127.0.0.1:%1").arg(port),
                          QStringLiteral("--baseurl"),
                          QStringLiteral("/dav"),
                          QStringLiteral("--htpasswd"),
                          path(QStringLiteral("config/htpasswd")),
                          QStringLiteral("--realm"),
                          QStringLiteral("Scribane tests"),
                          QStringLiteral("--cert"),
                          path(QStringLiteral("ssl/server.pem")),
                          QStringLiteral("--key"),
                          path(QStringLiteral("ssl/server.key")),
                          QStringLiteral("--config"),
                          path(QStringLiteral("config/rclone.conf")),
                          QStringLiteral("--cache-dir"),
                          path(QStringLiteral("config/cache")),
                          // Tests write the served files behind the server's back.
                          QStringLiteral("--dir-cache-time"),
                          QStringLiteral("0s")};
    if (readOnly)
        arguments << QStringLiteral("--read-only");
    process->start(rcloneProgram(), arguments);
    if (!process->waitForStarted(30000)) {
        failure = QStringLiteral("rclone did not start: ") + process->errorString();
        return false;
    }
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (process->state() != QProcess::Running) {
            process->waitForFinished(1000);
            failure = QStringLiteral("rclone ended: ") + QString::fromLocal8Bit(process->readAll());
            return false;
        }
        if (LoopbackPortAnswers(port))
            return true;
        process->waitForFinished(100);
    }
    failure = QStringLiteral("rclone did not answer within 30 s");
    return false;
}

RcloneServer::RcloneServer(bool readOnly) : d(std::make_unique<Private>())
{
    d->readOnly = readOnly;
}

RcloneServer::~RcloneServer()
{
    stop();
}

bool RcloneServer::start()
{
    stop();
    d->failure.clear();
    if (!RcloneAvailable()) {
        d->failure = QStringLiteral("rclone, openssl or htpasswd are not installed");
        return false;
    }
    if (!d->prepare())
        return false;
    // A port taken by someone else between choosing and binding: a new one.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (d->launch())
            return true;
        const QString why = d->failure;
        stop();
        d->failure = why;
        if (!why.contains(QLatin1String("ended")))
            return false;
    }
    return false;
}

void RcloneServer::stop()
{
    if (!d->process)
        return;
    if (d->process->state() != QProcess::NotRunning) {
        d->process->terminate();
        if (!d->process->waitForFinished(10000)) {
            d->process->kill();
            d->process->waitForFinished(10000);
        }
    }
    d->process.reset();
}

bool RcloneServer::isRunning() const
{
    return d->process && d->process->state() == QProcess::Running;
}

QString RcloneServer::failure() const
{
    return d->failure;
}

int RcloneServer::httpsPort() const
{
    return d->port;
}

QString RcloneServer::httpsUrl(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(d->port) + path;
}

QString RcloneServer::documentRoot() const
{
    return d->folder ? d->path(QStringLiteral("htdocs")) : QString();
}

QString RcloneServer::davFolder() const
{
    return d->folder ? d->path(QStringLiteral("htdocs/dav")) : QString();
}

bool RcloneServer::writeFile(const QString& relativePath, const QByteArray& content) const
{
    if (!d->folder || relativePath.contains(QLatin1String("..")))
        return false;
    const QString fileName = documentRoot() + QLatin1Char('/') + relativePath;
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        return false;
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QString RcloneServer::caCertificateFile() const
{
    return d->folder ? d->path(QStringLiteral("ssl/ca.pem")) : QString();
}

QString RcloneServer::userName() const
{
    return d->userName;
}

QString RcloneServer::password() const
{
    return d->password;
}

QString RcloneServer::folder() const
{
    return d->folder ? d->folder->path() : QString();
}

bool DavTestServerAvailable(const QString& name)
{
    return name == QLatin1String("rclone") ? RcloneAvailable() : ApacheAvailable();
}

std::unique_ptr<DavTestServer> MakeDavTestServer(const QString& name, bool readOnly)
{
    if (name == QLatin1String("rclone"))
        return std::make_unique<RcloneServer>(readOnly);
    ApacheOptions options;
    if (readOnly)
        options.extraConfig << QStringLiteral("<Location /dav/>") << QStringLiteral("  <RequireAll>")
                            << QStringLiteral("    Require valid-user")
                            << QStringLiteral("    Require method GET HEAD OPTIONS PROPFIND")
                            << QStringLiteral("  </RequireAll>") << QStringLiteral("</Location>");
    return std::make_unique<ApacheServer>(options);
}

std::vector<QString> DavTestServerNames()
{
    return {QStringLiteral("apache"), QStringLiteral("rclone")};
}

} // namespace scribane::test
