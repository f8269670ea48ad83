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

class ApacheServer;

// A realm with its variables set for the process, and apache with a WebDAV
// folder at "/krb/" behind Negotiate alone (the rest as ApacheServer has
// it); both stopped with the object. The user has not logged on yet.
class NegotiateDavServer {
public:
    NegotiateDavServer();
    ~NegotiateDavServer();
    NegotiateDavServer(const NegotiateDavServer&) = delete;
    NegotiateDavServer& operator=(const NegotiateDavServer&) = delete;

    // False (failure() telling why) when the realm or the server did not
    // start.
    bool start();
    QString failure() const;
    KerberosRealm& realm() { return FRealm; }
    ApacheServer& server() { return *FServer; }

private:
    KerberosRealm FRealm;
    std::unique_ptr<KerberosEnvironment> FEnvironment;
    std::unique_ptr<ApacheServer> FServer;
    QString FFailure;
};

} // namespace scribane::test
