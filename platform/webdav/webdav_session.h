#pragma once
// One HTTP(S) session to a WebDAV server over neon, with the rules every
// request follows: log-on by Kerberos (Negotiate) or Digest, and by Basic
// only over https or to a loopback address, server certificates always verified (against the system's
// authorities and those added with addTrustedCertificateFile), redirects
// never followed, 60 s to connect and 60 s per read.
//
// The file functions (webdav_files.h) and the SOAP calls of the Lists
// service use it. Requests return the HTTP status; `error` is 0 for a 2xx
// answer, else the Windows code (net_errors.h): 53 when the server was not
// reached (no answer, TLS failure, timeout).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace scribane::platform {

// Trusts the certificate authority in the PEM file for every later session
// (tests trust their own authority). False when the file holds no
// certificate.
bool addTrustedCertificateFile(const QString& pemFile);
// How many authorities were added so far.
std::size_t TrustedCertificateCount();

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// The log-on methods a session answers, as bits.
enum LogOnMethod : unsigned { LogOnKerberos = 1, LogOnDigest = 4, LogOnBasic = 8 };
// The methods a refusal's WWW-Authenticate header asks for, in its order
// ("Negotiate", "NTLM", "Basic"); none for no header.
QStringList LogOnMethodsAsked(const char* header);
// Whether one of the `asked` methods (compared without regard to case) is
// among the `answered` LogOnMethod bits.
bool AnswersLogOnMethod(unsigned answered, const QStringList& asked);

struct HttpReply {
    int status = 0;              // 0 when no answer came
    std::uint32_t error = 0;     // Windows code, 0 for 2xx
    QString errorText;           // neon's or the server's reason; never holds credentials
    QByteArray contentType;
    QByteArray body;
};

class WebDavSession {
public:
    // `url`: an http(s) address; its scheme, host and port choose the server
    // (path, user information and bookmark are ignored). The credentials
    // answer the server's challenge (see sendsCredentials). A refusal (401)
    // whose methods are none of these says which methods the server asked
    // for (netFailureReason).
    WebDavSession(const QString& url, const QString& userName, const QString& password);
    ~WebDavSession();
    WebDavSession(const WebDavSession&) = delete;
    WebDavSession& operator=(const WebDavSession&) = delete;

    // False when the address is no http(s) address with a host; every
    // request then fails with 87.
    bool isValid() const;
    // Whether the password is offered to a Basic challenge (over https or
    // to this machine). Kerberos (Negotiate) is answered always, with the
    // ticket of the user running the program (once the server has asked for
    // it, every later request carries a ticket from its start); Digest
    // whenever a user name is given.
    bool sendsCredentials() const;

    // A request with a body to `path` (the address's path, percent-encoded
    // as sent; a full http(s) address on the same server is accepted too).
    // Bodies of answers are kept up to 64 MiB; a longer answer fails with 59.
    HttpReply post(const QString& path, const QByteArray& contentType, const QByteArray& body,
                   const HttpHeaders& headers = {});
    // Any method with an optional body: GET, PROPFIND, PROPPATCH, DELETE...
    HttpReply request(const QByteArray& method, const QString& path, const QByteArray& contentType,
                      const QByteArray& body, const HttpHeaders& headers = {});
    // GET into `localFile` (created or replaced), PUT from it.
    HttpReply download(const QString& path, const QString& localFile);
    HttpReply upload(const QString& localFile, const QString& path, const HttpHeaders& headers = {});

    // The path part of an address on this session's server
    // ("/lib/a%20b.docx").
    static QString pathOf(const QString& url);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scribane::platform
