#pragma once
// An MIT Kerberos realm for tests, on loopback: a KDC (krb5kdc) as a child
// process with a database of its own, a user with a password, an HTTP
// service principal for "localhost" with its keytab, and a ticket cache the
// user logs on to with kinit. Everything lives in a fresh temporary folder
// that goes with the object; the KDC is stopped with the object.
//
//   KerberosRealm realm;
//   ASSERT_TRUE(realm.start()) << realm.failure();
//   realm.configFile()   // for KRB5_CONFIG
//   realm.keytab()       // HTTP/localhost, readable by the web server
//   realm.logOn()        // kinit into ticketCache()

#include <QString>
#include <QStringList>

#include <memory>

namespace scribane::test {

// Whether krb5kdc, kdb5_util, kadmin.local and kinit are installed.
bool KerberosAvailable();
// Whether apache's Negotiate module (mod_auth_gssapi) is installed.
bool NegotiateModuleAvailable();

class KerberosRealm {
public:
    KerberosRealm();
    ~KerberosRealm();
    KerberosRealm(const KerberosRealm&) = delete;
    KerberosRealm& operator=(const KerberosRealm&) = delete;

    // Makes the realm and starts its KDC; false (failure() telling why)
    // when it did not start.
    bool start();
    void stop();
    QString failure() const;

    static QString realmName() { return QStringLiteral("SCRIBANE.TEST"); }
    QString userName() const { return QStringLiteral("ann"); }
    QString password() const { return QStringLiteral("Kerberos-Ann-731"); }
    // The krb5.conf clients and servers read (KRB5_CONFIG).
    QString configFile() const;
    // The keytab of HTTP/localhost (world-readable, in a folder anyone may
    // enter).
    QString keytab() const;
    // The user's ticket cache ("FILE:..."), filled by logOn().
    QString ticketCache() const;
    // kinit as the user into ticketCache(); false (failure()) when refused.
    bool logOn();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Apache configuration lines (ApacheOptions::extraConfig) for a WebDAV
// folder at `location` ("/krb/") behind Negotiate alone, the service's key
// in the realm's keytab.
QStringList NegotiateDavLocation(const KerberosRealm& realm, const QString& location);

// The process's Kerberos variables pointed at a realm for the object's life
// (the client library and a web server started meanwhile read them): its
// configuration, the user's ticket cache, and no replay cache (a server
// running as nobody keeps none in the test's private folder).
class KerberosEnvironment {
public:
    explicit KerberosEnvironment(const KerberosRealm& realm);
    ~KerberosEnvironment();
    KerberosEnvironment(const KerberosEnvironment&) = delete;
    KerberosEnvironment& operator=(const KerberosEnvironment&) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> d;
};

} // namespace scribane::test
