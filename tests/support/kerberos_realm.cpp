/*
 * Sets up a throwaway Kerberos realm on loopback for tests. start() writes client and KDC
 * configuration into a new temporary folder, creates the realm database, a user principal and an
 * HTTP/localhost service key exported to a keytab, then runs krb5kdc and waits until its port
 * answers. KerberosEnvironment points this process's Kerberos variables at the realm and restores
 * them when destroyed. NegotiateDavServer starts a realm, installs that environment and then
 * starts an Apache server with a GSSAPI-protected WebDAV location. Each step that fails leaves a
 * readable reason in a failure() string.
 */
#include "tests/support/kerberos_realm.h"

#include "tests/support/apache_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>

#include <vector>

namespace scribane::test {

namespace {

QString program(const QString& name)
{
    // The system folders are tried before the search path, so administration tools in /usr/sbin
    // are found even when it is not on PATH; an empty string means the tool is absent.
    for (const QString& folder : {QStringLiteral("/usr/sbin/"), QStringLiteral("/usr/bin/")})
        if (QFileInfo(folder + name).isExecutable())
            return folder + name;
    return QStandardPaths::findExecutable(name);
}

bool writeText(const QString& fileName, const QByteArray& content)
{
    QFile file(fileName);
    // A short write counts as failure as well as a failed open.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

bool KerberosAvailable()
{
    for (const char* name : {"krb5kdc", "kdb5_util", "kadmin.local", "kinit"})
        if (program(QString::fromLatin1(name)).isEmpty())
            return false;
    return true;
}

struct KerberosRealm::Private {
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QProcess> kdc;
    int port = 0;
    QString failure;

    QString path(const QString& name) const { return folder->path() + QLatin1Char('/') + name; }

    // Every child process reads this realm's configuration and keeps its tickets in the realm's
    // own cache file.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KRB5_CONFIG"), path(QStringLiteral("krb5.conf")));
        env.insert(QStringLiteral("KRB5_KDC_PROFILE"), path(QStringLiteral("kdc.conf")));
        env.insert(QStringLiteral("KRB5CCNAME"), QStringLiteral("FILE:") + path(QStringLiteral("ccache")));
        return env;
    }

    // Output is merged so a failure message carries the tool's error text. The input is written
    // and the write channel closed before waiting, so a tool that reads stdin, like kinit, sees
    // the end of it.
    bool run(const QString& name, const QStringList& arguments, const QByteArray& input = QByteArray())
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program(name), arguments);
        if (!process.waitForStarted(30000)) {
            failure = name + QStringLiteral(" did not start");
            return false;
        }
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished(10000);
            failure = name + QStringLiteral(" did not finish");
            return false;
        }
        // A crash and a nonzero exit code both fail the step.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            failure = name + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll());
            return false;
        }
        return true;
    }

    bool writeConfiguration()
    {
        const QByteArray realm = KerberosRealm::realmName().toLatin1();
        // DNS lookups are turned off so the realm's KDC is taken only from the loopback address
        // below, and localhost maps to the realm.
        const QByteArray client = "[libdefaults]\n"
                                  "  default_realm = " + realm + "\n"
                                  "  dns_canonicalize_hostname = false\n"
                                  "  rdns = false\n"
                                  "  dns_lookup_kdc = false\n"
                                  "  dns_lookup_realm = false\n"
                                  "[realms]\n"
                                  "  " + realm + " = {\n"
                                  "    kdc = 127.0.0.1:" + QByteArray::number(port) + "\n"
                                  "  }\n"
                                  "[domain_realm]\n"
                                  "  localhost = " + realm + "\n";
        const QByteArray dir = folder->path().toUtf8();
        // The KDC listens for both UDP and TCP on the one port, and keeps its database, stash, ACL
        // and log inside the temporary folder.
        const QByteArray server = "[kdcdefaults]\n"
                                  "  kdc_ports = " + QByteArray::number(port) + "\n"
                                  "  kdc_tcp_ports = " + QByteArray::number(port) + "\n"
                                  "[realms]\n"
                                  "  " + realm + " = {\n"
                                  "    database_name = " + dir + "/principal\n"
                                  "    key_stash_file = " + dir + "/stash\n"
                                  "    acl_file = " + dir + "/kadm5.acl\n"
                                  "  }\n"
                                  "[logging]\n"
                                  "  kdc = FILE:" + dir + "/kdc.log\n";
        // The ACL file is written empty.
        return writeText(path(QStringLiteral("krb5.conf")), client) &&
               writeText(path(QStringLiteral("kdc.conf")), server) &&
               writeText(path(QStringLiteral("kadm5.acl")), QByteArray());
    }
};

KerberosRealm::KerberosRealm() : d(std::make_unique<Private>()) {}

KerberosRealm::~KerberosRealm()
{
    stop();
}

bool KerberosRealm::start()
{
    // Calling start() again ends any earlier KDC first; replacing the folder at the next step
    // removes the old one.
    stop();
    d->failure.clear();
    if (!KerberosAvailable()) {
        d->failure = QStringLiteral("krb5-kdc, krb5-admin-server or krb5-user is not installed");
        return false;
    }
    // The web server (nobody, when the tests run as root) reads the keytab:
    // the folder lies straight in /tmp, not in a test's private one.
    const QString base = QFileInfo(QStringLiteral("/tmp")).isDir() ? QStringLiteral("/tmp") : QDir::tempPath();
    d->folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/scribane-krb5-XXXXXX"));
    if (!d->folder->isValid()) {
        d->failure = QStringLiteral("no temporary folder: ") + d->folder->errorString();
        return false;
    }
    ::chmod(QFile::encodeName(d->folder->path()).constData(), 0755);
    // The port is picked before the configuration is written because both files embed it; 0 means
    // no free port was found.
    d->port = FreeLoopbackPort();
    if (d->port == 0 || !d->writeConfiguration()) {
        d->failure = QStringLiteral("cannot write the realm's configuration");
        return false;
    }
    const QString realm = realmName();
    // The order matters. The database comes first, and -s stores its master key in the stash file
    // so the KDC can open it without a prompt. The service principal must exist before ktadd
    // exports its key to the keytab.
    if (!d->run(QStringLiteral("kdb5_util"), {QStringLiteral("create"), QStringLiteral("-s"), QStringLiteral("-r"),
                                              realm, QStringLiteral("-P"), QStringLiteral("Master-Key-492")}) ||
        !d->run(QStringLiteral("kadmin.local"),
                {QStringLiteral("-r"), realm, QStringLiteral("-q"),
                 QStringLiteral("addprinc -pw %1 %2").arg(password(), userName())}) ||
        !d->run(QStringLiteral("kadmin.local"),
                {QStringLiteral("-r"), realm, QStringLiteral("-q"), QStringLiteral("addprinc -randkey HTTP/localhost")}) ||
        !d->run(QStringLiteral("kadmin.local"), {QStringLiteral("-r"), realm, QStringLiteral("-q"),
                                                 QStringLiteral("ktadd -k %1 HTTP/localhost").arg(keytab())}))
        return false;
    ::chmod(QFile::encodeName(keytab()).constData(), 0644);
    // PR_SET_PDEATHSIG makes the KDC receive SIGTERM if the test process dies. -n keeps the KDC in
    // the foreground so QProcess tracks its state.
    d->kdc = std::make_unique<QProcess>();
    d->kdc->setProcessEnvironment(d->environment());
    d->kdc->setProcessChannelMode(QProcess::MergedChannels);
    d->kdc->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    d->kdc->start(program(QStringLiteral("krb5kdc")), {QStringLiteral("-n")});
    if (!d->kdc->waitForStarted(30000)) {
        d->failure = QStringLiteral("krb5kdc did not start");
        return false;
    }
    // Each round checks that the KDC still runs and whether its port answers. waitForFinished(100)
    // serves as a 100 ms pause that returns early if the KDC exits.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (d->kdc->state() != QProcess::Running) {
            d->failure = QStringLiteral("krb5kdc ended: ") + QString::fromLocal8Bit(d->kdc->readAll());
            return false;
        }
        if (LoopbackPortAnswers(d->port))
            return true;
        d->kdc->waitForFinished(100);
    }
    d->failure = QStringLiteral("krb5kdc did not answer within 30 s");
    return false;
}

void KerberosRealm::stop()
{
    if (d->kdc) {
        // The KDC gets 10 s to end after terminate() before it is killed.
        if (d->kdc->state() != QProcess::NotRunning) {
            d->kdc->terminate();
            if (!d->kdc->waitForFinished(10000)) {
                d->kdc->kill();
                d->kdc->waitForFinished(10000);
            }
        }
        d->kdc.reset();
    }
}

QString KerberosRealm::failure() const
{
    return d->failure;
}

QString KerberosRealm::configFile() const
{
    return d->path(QStringLiteral("krb5.conf"));
}

QString KerberosRealm::keytab() const
{
    return d->path(QStringLiteral("http.keytab"));
}

QString KerberosRealm::ticketCache() const
{
    // Matches the KRB5CCNAME value that environment() gives the tools, so tickets from logOn()
    // land where callers look.
    return QStringLiteral("FILE:") + d->path(QStringLiteral("ccache"));
}

bool KerberosRealm::logOn()
{
    // kinit reads the password from stdin, ended by a newline, and stores the ticket in the
    // realm's cache file.
    return d->run(QStringLiteral("kinit"), {userName() + QLatin1Char('@') + realmName()}, password().toUtf8() + '\n');
}

namespace {

// NegotiateModuleAvailable() only checks that this file exists.
const QString GssapiModule = QStringLiteral("/usr/lib/apache2/modules/mod_auth_gssapi.so");

// Apache configuration lines for a WebDAV folder at `location` behind
// Negotiate alone, the service's key in the realm's keytab.
QStringList negotiateDavLocation(const KerberosRealm& realm, const QString& location)
{
    // The location accepts Negotiate with the krb5 mechanism only, and uses the service key from
    // the realm's keytab.
    return {QStringLiteral("LoadModule auth_gssapi_module ") + GssapiModule,
            QStringLiteral("<Location \"%1\">").arg(location),
            QStringLiteral("  Dav On"),
            QStringLiteral("  AuthType GSSAPI"),
            QStringLiteral("  AuthName \"Kerberos\""),
            QStringLiteral("  GssapiCredStore keytab:") + realm.keytab(),
            QStringLiteral("  GssapiAllowedMech krb5"),
            QStringLiteral("  Require valid-user"),
            QStringLiteral("</Location>")};
}

} // namespace

bool NegotiateModuleAvailable()
{
    return QFileInfo::exists(GssapiModule);
}

struct KerberosEnvironment::Saved {
    // The state of one variable before it was overwritten, so it can be put back exactly,
    // including being unset.
    struct Variable {
        QByteArray name;
        bool wasSet = false;
        QByteArray previous;
    };
    std::vector<Variable> variables;

    void set(const char* name, const QString& value)
    {
        // The old state is recorded before the new value is put in.
        variables.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
        qputenv(name, value.toLocal8Bit());
    }
};

KerberosEnvironment::KerberosEnvironment(const KerberosRealm& realm) : d(std::make_unique<Saved>())
{
    d->set("KRB5_CONFIG", realm.configFile());
    d->set("KRB5CCNAME", realm.ticketCache());
    // A replay cache type of "none" keeps Kerberos from writing replay cache files for this
    // process.
    d->set("KRB5RCACHETYPE", QStringLiteral("none"));
}

KerberosEnvironment::~KerberosEnvironment()
{
    // Restoring in reverse order means that if a name was set twice, its earliest saved value is
    // the one that remains.
    for (auto it = d->variables.rbegin(); it != d->variables.rend(); ++it) {
        if (it->wasSet)
            qputenv(it->name.constData(), it->previous);
        else
            qunsetenv(it->name.constData());
    }
}

NegotiateDavServer::NegotiateDavServer() = default;

NegotiateDavServer::~NegotiateDavServer()
{
    // The server goes before the variables it was started with.
    FServer.reset();
    FEnvironment.reset();
}

bool NegotiateDavServer::start()
{
    if (!FRealm.start()) {
        FFailure = FRealm.failure();
        return false;
    }
    // The Kerberos variables are in place before the server is started, since the server is
    // started with them.
    FEnvironment = std::make_unique<KerberosEnvironment>(FRealm);
    ApacheOptions options;
    // Only /krb/ requires Negotiate; the server's other settings come from the default
    // ApacheOptions.
    options.extraConfig << negotiateDavLocation(FRealm, QStringLiteral("/krb/"));
    FServer = std::make_unique<ApacheServer>(options);
    if (!FServer->start()) {
        FFailure = FServer->failure();
        return false;
    }
    return true;
}

QString NegotiateDavServer::failure() const
{
    return FFailure;
}

} // namespace scribane::test
