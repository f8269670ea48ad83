#include "tests/support/apache_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <optional>

namespace scribane::test {

namespace {

// Used both by ApacheAvailable's check for mod_dav_fs.so and by every LoadModule line, so changing
// it moves both.
const QString ModuleFolder = QStringLiteral("/usr/lib/apache2/modules");

// Tries the two fixed paths first, then searches PATH for apache2; an empty result makes
// ApacheAvailable report apache as missing.
QString apacheProgram()
{
    for (const QString& candidate : {QStringLiteral("/usr/sbin/apache2"), QStringLiteral("/usr/sbin/httpd")}) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QStandardPaths::findExecutable(QStringLiteral("apache2"));
}

} // namespace

// Stdout and stderr are merged, so the failure text carries everything the tool printed, in order.
bool RunTestTool(const QString& program, const QStringList& arguments, const QByteArray& input, QString* failure)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits up to 30 s for the start and 60 s for the end; a tool that hangs is killed and given
    // 10 s more to be reaped.
    if (!process.waitForStarted(30000)) {
        *failure = program + QStringLiteral(" did not start");
        return false;
    }
    if (!input.isEmpty())
        process.write(input);
    // Closing stdin even when there is no input means a tool that reads standard input (htpasswd
    // -i) sees end of input instead of waiting until the 60 s limit.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(10000);
        *failure = program + QStringLiteral(" did not finish");
        return false;
    }
    // A crash counts as a failure just as a non-zero exit code does.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *failure = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

namespace {

// Truncates an existing file; true only when every byte was written, false when the file cannot be
// opened.
bool writeText(const QString& fileName, const QByteArray& content)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

} // namespace

// Each call can block for up to one second; abort() drops the connection at once instead of
// closing it gracefully.
bool LoopbackPortAnswers(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    const bool connected = socket.waitForConnected(1000);
    socket.abort();
    return connected;
}

namespace {

// The ids the server's files are handed to; each stays 0 when nobody or nogroup cannot be looked
// up.
struct RunAs {
    uid_t uid = 0;
    gid_t gid = 0;
};

// As root the server runs as nobody/nogroup.
std::optional<RunAs> unprivilegedUser()
{
    // Without root there is no User/Group line in the configuration and no chown at all.
    if (geteuid() != 0)
        return std::nullopt;
    RunAs runAs;
    if (const passwd* user = getpwnam("nobody"))
        runAs.uid = user->pw_uid;
    if (const group* group = getgrnam("nogroup"))
        runAs.gid = group->gr_gid;
    return runAs;
}

void giveTo(const RunAs& runAs, const QString& path)
{
    // A failed chown only warns, so the launch still goes on and apache may then fail to read its
    // files.
    if (::chown(QFile::encodeName(path).constData(), runAs.uid, runAs.gid) != 0)
        qWarning("apache fixture: cannot hand %s to the server's user", qPrintable(path));
}

// Symbolic links to folders are chowned but not descended into, so the walk stays inside the tree.
void giveTreeTo(const RunAs& runAs, const QString& folder)
{
    giveTo(runAs, folder);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            giveTreeTo(runAs, entry.filePath());
        else
            giveTo(runAs, entry.filePath());
    }
}

} // namespace

bool MakeTestCertificates(const QString& folder, QString* failureText, const QString& names)
{
    // failureText must not be null; every openssl step writes its reason there.
    QString& failure = *failureText;
    const auto path = [&](const QString& name) { return folder + QLatin1Char('/') + name; };
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    const QStringList ecKey{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Step one makes a self-signed authority (ca.pem, ca.key) with a P-256 key, valid for two days
    // and marked as a CA.
    if (!RunTestTool(openssl,
                 QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                     QStringList{QStringLiteral("-keyout"), path(QStringLiteral("ca.key")), QStringLiteral("-out"),
                                 path(QStringLiteral("ca.pem")), QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=Scribane Test Authority"),
                                 QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                 QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                 {}, &failure))
        return false;
    if (!RunTestTool(openssl,
                 QStringList{QStringLiteral("req")} + ecKey +
                     QStringList{QStringLiteral("-keyout"), path(QStringLiteral("server.key")),
                                 QStringLiteral("-out"), path(QStringLiteral("server.csr")),
                                 QStringLiteral("-subj"),
                                 QStringLiteral("/CN=") + names.section(QLatin1Char(','), 0, 0).section(QLatin1Char(':'), 1)},
                 {}, &failure))
        return false;
    // The extension file puts the whole `names` list, unchanged, into subjectAltName and limits
    // the key to server authentication.
    if (!writeText(path(QStringLiteral("server.ext")),
                   "basicConstraints=CA:FALSE\n"
                   "keyUsage=critical,digitalSignature,keyEncipherment\n"
                   "extendedKeyUsage=serverAuth\n"
                   "subjectAltName=" + names.toUtf8() + "\n"))
        return false;
    // -CAcreateserial makes the serial file beside ca.pem on the first signing; the server
    // certificate is also valid for two days.
    return RunTestTool(openssl,
                   {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    path(QStringLiteral("server.csr")), QStringLiteral("-CA"), path(QStringLiteral("ca.pem")),
                    QStringLiteral("-CAkey"), path(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"),
                    QStringLiteral("-out"), path(QStringLiteral("server.pem")), QStringLiteral("-days"),
                    QStringLiteral("2"), QStringLiteral("-extfile"), path(QStringLiteral("server.ext"))},
                   {}, &failure);
}

int FreeLoopbackPort()
{
    // Port 0 lets the system choose; closing the server frees the port again, so nothing holds it
    // until apache binds it.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

bool ApacheAvailable()
{
    // mod_dav_fs.so is the only module checked; the other modules in configuration() are assumed
    // to lie beside it.
    return !apacheProgram().isEmpty() && QFileInfo::exists(ModuleFolder + QStringLiteral("/mod_dav_fs.so")) &&
           !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("htpasswd")).isEmpty();
}

// State shared by prepare, configuration and launch; the ports stay 0 until a launch has chosen
// them.
struct ApacheServer::Private {
    ApacheOptions options;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QProcess> process;
    std::optional<RunAs> runAs;
    int httpPort = 0;
    int httpsPort = 0;
    QString failure;

    // Needs `folder` to be set, so it is only valid after prepare() has created it.
    QString path(const QString& relative) const { return folder->filePath(relative); }
    bool prepare();
    QByteArray configuration() const;
    bool launch();
};

bool ApacheServer::Private::prepare()
{
    runAs = unprivilegedUser();
    // The server's user must reach the folder: as root it lies straight in
    // /tmp, not in a test's private temporary folder.
    const QString base = runAs && QFileInfo(QStringLiteral("/tmp")).isDir() ? QStringLiteral("/tmp") : QDir::tempPath();
    // QTemporaryDir fills in the XXXXXX and by default removes the folder with all its contents
    // when it is destroyed, so each start() leaves the previous folder behind it to be deleted.
    folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/scribane-apache-XXXXXX"));
    if (!folder->isValid()) {
        failure = QStringLiteral("no temporary folder: ") + folder->errorString();
        return false;
    }
    QDir root(folder->path());
    // mkpath also makes "htdocs" on the way to "htdocs/dav".
    for (const char* sub : {"conf", "logs", "run", "ssl", "htdocs/dav"}) {
        if (!root.mkpath(QString::fromLatin1(sub))) {
            failure = QStringLiteral("cannot make ") + QString::fromLatin1(sub);
            return false;
        }
    }
    if (!MakeTestCertificates(path(QStringLiteral("ssl")), &failure, options.certificateNames))
        return false;
    // The password goes in on standard input, never on a command line.
    if (!RunTestTool(QStandardPaths::findExecutable(QStringLiteral("htpasswd")),
                 {QStringLiteral("-c"), QStringLiteral("-i"), path(QStringLiteral("conf/htpasswd")),
                  options.userName},
                 options.password.toUtf8() + '\n', &failure))
        return false;
    return true;
}

QByteArray ApacheServer::Private::configuration() const
{
    const QString dir = folder->path();
    QStringList lines;
    lines << QStringLiteral("ServerRoot \"%1\"").arg(dir) << QStringLiteral("ServerName 127.0.0.1")
          << QStringLiteral("PidFile \"%1/run/httpd.pid\"").arg(dir)
          << QStringLiteral("DefaultRuntimeDir \"%1/run\"").arg(dir)
          << QStringLiteral("Listen 127.0.0.1:%1").arg(httpPort)
          << QStringLiteral("Listen 127.0.0.1:%1").arg(httpsPort);
    // Each name maps to a file, e.g. "dav_fs" gives "LoadModule dav_fs_module
    // /usr/lib/apache2/modules/mod_dav_fs.so".
    for (const char* module : {"mpm_event", "authn_core", "authz_core", "auth_basic", "authn_file", "authz_user",
                               "mime", "dav", "dav_fs", "dav_lock", "ssl", "socache_shmcb", "proxy", "proxy_http",
                               "headers", "alias", "dir"}) {
        lines << QStringLiteral("LoadModule %1_module %2/mod_%1.so").arg(QString::fromLatin1(module), ModuleFolder);
    }
    if (runAs) {
        lines << QStringLiteral("User nobody") << QStringLiteral("Group nogroup");
    }
    // Access is denied from "/" down, opened for htdocs, and htdocs/dav adds WebDAV with Basic
    // log-on; only the virtual host on httpsPort turns on TLS, so the plain port is served by the
    // main server.
    lines << QStringLiteral("StartServers 1") << QStringLiteral("ServerLimit 2")
          << QStringLiteral("ThreadsPerChild 16") << QStringLiteral("MaxRequestWorkers 32")
          << QStringLiteral("Timeout 60") << QStringLiteral("ErrorLog \"%1/logs/error.log\"").arg(dir)
          << QStringLiteral("LogLevel warn")
          << QStringLiteral("LogFormat \"%h %l %u %t \\\"%r\\\" %>s %b\" common")
          << QStringLiteral("CustomLog \"%1/logs/access.log\" common").arg(dir)
          << (QFileInfo::exists(QStringLiteral("/etc/mime.types")) ? QStringLiteral("TypesConfig /etc/mime.types")
                                                                   : QStringLiteral("TypesConfig /dev/null"))
          << QStringLiteral("DocumentRoot \"%1/htdocs\"").arg(dir)
          << QStringLiteral("DavLockDB \"%1/run/DavLock\"").arg(dir)
          << QStringLiteral("SSLSessionCache none")
          << QStringLiteral("<Directory />") << QStringLiteral("  Require all denied")
          << QStringLiteral("  AllowOverride None") << QStringLiteral("</Directory>")
          << QStringLiteral("<Directory \"%1/htdocs\">").arg(dir) << QStringLiteral("  Options None")
          << QStringLiteral("  Require all granted") << QStringLiteral("</Directory>")
          << QStringLiteral("<Directory \"%1/htdocs/dav\">").arg(dir) << QStringLiteral("  Dav On")
          << QStringLiteral("  AuthType Basic") << QStringLiteral("  AuthName \"Scribane tests\"")
          << QStringLiteral("  AuthUserFile \"%1/conf/htpasswd\"").arg(dir)
          << QStringLiteral("  Require valid-user") << QStringLiteral("</Directory>")
          << QStringLiteral("<VirtualHost 127.0.0.1:%1>").arg(httpsPort) << QStringLiteral("  SSLEngine on")
          << QStringLiteral("  SSLCertificateFile \"%1/ssl/server.pem\"").arg(dir)
          << QStringLiteral("  SSLCertificateKeyFile \"%1/ssl/server.key\"").arg(dir)
          << QStringLiteral("</VirtualHost>");
    // The extra lines come last, so they can add locations, proxies or overrides after the
    // built-in ones.
    lines << options.extraConfig;
    return lines.join(QLatin1Char('\n')).toUtf8() + '\n';
}

bool ApacheServer::Private::launch()
{
    httpPort = FreeLoopbackPort();
    httpsPort = FreeLoopbackPort();
    // Two ports taken one after the other can be the same, since the first was already freed; it
    // asks again until they differ or none is free.
    while (httpsPort == httpPort && httpPort != 0)
        httpsPort = FreeLoopbackPort();
    if (httpPort == 0 || httpsPort == 0) {
        failure = QStringLiteral("no free loopback port");
        return false;
    }
    // Logs of an earlier attempt say nothing about this one.
    QFile::remove(path(QStringLiteral("logs/error.log")));
    if (!writeText(path(QStringLiteral("conf/httpd.conf")), configuration())) {
        failure = QStringLiteral("cannot write the configuration");
        return false;
    }
    // Handed over on every launch because the configuration and logs are rewritten as the test
    // process's user.
    if (runAs)
        giveTreeTo(*runAs, folder->path());
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    // Should the test process die without stopping it, the server goes too.
    process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -DFOREGROUND keeps apache from detaching, so this QProcess stays the server's parent and
    // stop() can signal it.
    process->start(apacheProgram(), {QStringLiteral("-f"), path(QStringLiteral("conf/httpd.conf")),
                                     QStringLiteral("-DFOREGROUND")});
    if (!process->waitForStarted(30000)) {
        failure = QStringLiteral("apache2 did not start: ") + process->errorString();
        return false;
    }
    // Polls for 30 s in total, though each round can take up to two seconds of connection attempts
    // plus the 100 ms wait.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (process->state() != QProcess::Running) {
            process->waitForFinished(1000);
            // The word "ended" in this message is what start() looks for to retry with new ports.
            failure = QStringLiteral("apache2 ended: ") + QString::fromLocal8Bit(process->readAll());
            return false;
        }
        if (LoopbackPortAnswers(httpPort) && LoopbackPortAnswers(httpsPort))
            return true;
        // Acts as a 100 ms pause that returns early when apache exits.
        process->waitForFinished(100);
    }
    failure = QStringLiteral("apache2 did not answer within 30 s");
    return false;
}

ApacheServer::ApacheServer() : ApacheServer(ApacheOptions{}) {}

ApacheServer::ApacheServer(ApacheOptions options) : d(std::make_unique<Private>())
{
    d->options = std::move(options);
}

ApacheServer::~ApacheServer()
{
    stop();
}

bool ApacheServer::start()
{
    // Stopping first lets start() be called again; prepare() then makes a new folder, and the old
    // one goes away.
    stop();
    d->failure.clear();
    if (!ApacheAvailable()) {
        d->failure = QStringLiteral("apache2, its modules, openssl or htpasswd are not installed");
        return false;
    }
    if (!d->prepare())
        return false;
    // A port taken by someone else between choosing and binding: new ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (d->launch())
            return true;
        const QString why = d->failure;
        // The error log is appended after stopping, so it holds everything apache wrote before it
        // exited.
        stop();
        d->failure = why + QStringLiteral("\n") + errorLog();
        // Only an apache that exited is retried, at most five times in all; a start or answer
        // timeout, or a configuration that cannot be written, ends start() at once.
        if (!why.contains(QLatin1String("ended")))
            return false;
    }
    return false;
}

void ApacheServer::stop()
{
    if (!d->process)
        return;
    if (d->process->state() != QProcess::NotRunning) {
        // SIGTERM first, then SIGKILL after 10 s; the temporary folder is kept, so the logs and
        // files stay readable after stop().
        d->process->terminate();
        if (!d->process->waitForFinished(10000)) {
            d->process->kill();
            d->process->waitForFinished(10000);
        }
    }
    d->process.reset();
}

bool ApacheServer::isRunning() const
{
    return d->process && d->process->state() == QProcess::Running;
}

QString ApacheServer::failure() const
{
    return d->failure;
}

int ApacheServer::httpPort() const
{
    return d->httpPort;
}

int ApacheServer::httpsPort() const
{
    return d->httpsPort;
}

// Before start() the port is 0, so the URL carries port 0.
QString ApacheServer::httpUrl(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(d->httpPort) + path;
}

QString ApacheServer::httpsUrl(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1").arg(d->httpsPort) + path;
}

QString ApacheServer::documentRoot() const
{
    return d->folder ? d->path(QStringLiteral("htdocs")) : QString();
}

QString ApacheServer::davFolder() const
{
    return d->folder ? d->path(QStringLiteral("htdocs/dav")) : QString();
}

QStringList OpenDavLocation(const QString& location)
{
    return {QStringLiteral("<Location \"%1\">").arg(location), QStringLiteral("  Dav On"), QStringLiteral("</Location>")};
}

bool ApacheServer::writeFile(const QString& relativePath, const QByteArray& content) const
{
    // Any path containing "..", even inside a name such as "a..b", is refused.
    if (!d->folder || relativePath.contains(QLatin1String("..")))
        return false;
    const QString fileName = documentRoot() + QLatin1Char('/') + relativePath;
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir().mkpath(folder) || !writeText(fileName, content))
        return false;
    if (d->runAs) {
        // Walks up from the file's folder and hands over each level while it lies under the
        // document root, e.g. "dav/lib/a.txt" hands over htdocs/dav/lib, htdocs/dav and htdocs, so
        // folders made here are reachable by nobody.
        for (QString at = folder; at.startsWith(documentRoot()); at = QFileInfo(at).absolutePath())
            giveTo(*d->runAs, at);
        giveTo(*d->runAs, fileName);
    }
    return true;
}

QString ApacheServer::caCertificateFile() const
{
    return d->folder ? d->path(QStringLiteral("ssl/ca.pem")) : QString();
}

const ApacheOptions& ApacheServer::options() const
{
    return d->options;
}

QString ApacheServer::folder() const
{
    return d->folder ? d->folder->path() : QString();
}

QString ApacheServer::errorLog() const
{
    // Empty before the first start or when apache has written no error log yet.
    if (!d->folder)
        return QString();
    QFile file(d->path(QStringLiteral("logs/error.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

QString ApacheServer::accessLog() const
{
    // Empty before the first start or when no request has been logged yet.
    if (!d->folder)
        return QString();
    QFile file(d->path(QStringLiteral("logs/access.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

} // namespace scribane::test
