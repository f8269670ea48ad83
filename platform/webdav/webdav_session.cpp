#include "platform/webdav/webdav_session.h"

#include "platform/webdav/negotiate_token.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/remote_path.h"

#include "platform/system/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStringList>
#include <QUrl>

#include <ne_auth.h>
#include <ne_request.h>
#include <ne_session.h>
#include <ne_socket.h>
#include <ne_ssl.h>
#include <ne_string.h>

#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace scribane::platform {

namespace {

constexpr int TimeoutSeconds = 60;
constexpr qsizetype MaxBody = 64 * 1024 * 1024;

std::once_flag socketsReady;

// Authorities trusted besides the system's, read once and kept for the
// life of the process (sessions refer to them).
std::mutex trustedLock;
std::vector<ne_ssl_certificate*> trustedCertificates;

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QString address = host;
    if (address.startsWith(QLatin1Char('[')) && address.endsWith(QLatin1Char(']')))
        address = address.mid(1, address.size() - 2);
    const QHostAddress parsed(address);
    return !parsed.isNull() && parsed.isLoopback();
}

// The path as sent: each name percent-encoded exactly once, whether the
// caller wrote it with escapes or not.
QByteArray encodedPath(const QString& path)
{
    QString query;
    QString bare = path;
    const qsizetype mark = bare.indexOf(QLatin1Char('?'));
    if (mark >= 0) {
        query = bare.mid(mark);
        bare.truncate(mark);
    }
    return (encodedPathAsWritten(bare) + query).toUtf8();
}

} // namespace

QStringList LogOnMethodsAsked(const char* header)
{
    QStringList methods;
    if (!header)
        return methods;
    // Challenges and their parameters are separated alike by commas: a
    // method is a part whose first word is no "name=value" parameter.
    for (const QString& part : QString::fromLatin1(header).split(QLatin1Char(','))) {
        const QString word = part.trimmed().section(QLatin1Char(' '), 0, 0);
        if (word.isEmpty() || word.contains(QLatin1Char('=')) || word.contains(QLatin1Char('"')))
            continue;
        if (!methods.contains(word, Qt::CaseInsensitive))
            methods << word;
    }
    return methods;
}

bool AnswersLogOnMethod(unsigned answered, const QStringList& asked)
{
    for (const QString& method : asked) {
        if (((answered & LogOnKerberos) && method.compare(QLatin1String("Negotiate"), Qt::CaseInsensitive) == 0) ||
            ((answered & LogOnDigest) && method.compare(QLatin1String("Digest"), Qt::CaseInsensitive) == 0) ||
            ((answered & LogOnBasic) && method.compare(QLatin1String("Basic"), Qt::CaseInsensitive) == 0))
            return true;
    }
    return false;
}

bool addTrustedCertificateFile(const QString& pemFile)
{
    std::call_once(socketsReady, [] { ne_sock_init(); });
    ne_ssl_certificate* certificate = ne_ssl_cert_read(QFile::encodeName(pemFile).constData());
    if (!certificate)
        return false;
    std::lock_guard guard(trustedLock);
    trustedCertificates.push_back(certificate);
    return true;
}

std::size_t TrustedCertificateCount()
{
    std::lock_guard guard(trustedLock);
    return trustedCertificates.size();
}

namespace {

// What a refused certificate's failure bits mean.
QString certificateFailures(int failures, const ne_ssl_certificate* certificate)
{
    QStringList texts;
    if (failures & NE_SSL_UNTRUSTED)
        texts << QStringLiteral("it is signed by an authority that is not trusted");
    if (failures & NE_SSL_IDMISMATCH) {
        const char* identity = certificate ? ne_ssl_cert_identity(certificate) : nullptr;
        texts << QStringLiteral("it was issued for another host name") +
                     (identity ? QStringLiteral(" (") + QString::fromUtf8(identity) + QLatin1Char(')') : QString());
    }
    if (failures & NE_SSL_EXPIRED)
        texts << QStringLiteral("it has expired");
    if (failures & NE_SSL_NOTYETVALID)
        texts << QStringLiteral("it is not valid yet");
    if (failures & NE_SSL_BADCHAIN)
        texts << QStringLiteral("its chain of authorities is broken");
    if (failures & NE_SSL_REVOKED)
        texts << QStringLiteral("it has been revoked");
    if (texts.isEmpty())
        texts << QStringLiteral("it could not be verified");
    return texts.join(QStringLiteral(", "));
}

} // namespace

struct WebDavSession::Private {
    ne_session* session = nullptr;
    bool valid = false;
    bool https = false;
    bool sendsCredentials = false;
    // The log-on methods answered (LogOnMethod bits).
    unsigned methods = 0;
    QString server;
    // Why the server's certificate was refused in the current request, in
    // words and as neon's failure bits.
    QString certificateRefusal;
    int certificateFailureBits = 0;
    QByteArray userName;
    QByteArray password;
    // Whether the credentials were asked for in the current request.
    int credentialsAsked = 0;

    // Kerberos (Negotiate), answered here rather than by neon, whose token
    // serves one request only and which sends each request without one
    // first. Once the server has asked for it, every later request of the
    // session carries a fresh token from its first byte: its body goes over
    // the wire once.
    QByteArray host;
    bool negotiateAsked = false;
    // The current request: how often it was sent, the token its next
    // sending carries (made when a challenge came), whether a sending
    // carried one. A request carries a token once at most.
    int sends = 0;
    QByteArray pendingToken;
    bool tokenSent = false;

    static void addNegotiateToken(ne_request*, void* userdata, ne_buffer* header)
    {
        auto* self = static_cast<Private*>(userdata);
        QByteArray token = std::exchange(self->pendingToken, QByteArray());
        if (token.isEmpty() && self->negotiateAsked && self->sends == 0)
            token = NegotiateToken(self->host);
        if (!token.isEmpty()) {
            ne_buffer_concat(header, "Authorization: Negotiate ", token.constData(), "\r\n", nullptr);
            self->tokenSent = true;
        }
        ++self->sends;
    }

    // Runs before neon's own log-on: a refusal that asks for Negotiate, of a
    // request that carried no token yet, is sent again with one. A token
    // refused is left to the other methods.
    static int answerNegotiate(ne_request* request, void* userdata, const ne_status* status)
    {
        auto* self = static_cast<Private*>(userdata);
        if (status->code != 401 || self->tokenSent)
            return NE_OK;
        const QStringList asked = LogOnMethodsAsked(ne_get_response_header(request, "WWW-Authenticate"));
        if (!asked.contains(QLatin1String("Negotiate"), Qt::CaseInsensitive))
            return NE_OK;
        self->negotiateAsked = true;
        self->pendingToken = NegotiateToken(self->host);
        return self->pendingToken.isEmpty() ? NE_OK : NE_RETRY;
    }

    // The usual verification, remembering why a certificate was refused.
    static int verifyCertificate(void* userdata, int failures, const ne_ssl_certificate* certificate)
    {
        auto* self = static_cast<Private*>(userdata);
        if (failures != 0) {
            self->certificateRefusal = certificateFailures(failures, certificate);
            self->certificateFailureBits = failures;
        }
        return failures;
    }

    static int provideCredentials(void* userdata, const char*, int attempt, char* username, char* password)
    {
        auto* self = static_cast<Private*>(userdata);
        ++self->credentialsAsked;
        // One try: refused credentials end the request with 401.
        if (attempt > 0)
            return -1;
        std::memcpy(username, self->userName.constData(), static_cast<size_t>(self->userName.size()) + 1);
        std::memcpy(password, self->password.constData(), static_cast<size_t>(self->password.size()) + 1);
        return 0;
    }

    HttpReply run(const QByteArray& method, const QString& path, const QByteArray& contentType,
                  const QByteArray* body, QFile* bodyFile, const HttpHeaders& headers, platform::WholeFile* sink);
    // One request; `cut` tells whether the connection ended while its body
    // was sent, before any answer.
    HttpReply runOnce(const QByteArray& method, const QString& path, const QByteArray& contentType,
                      const QByteArray* body, QFile* bodyFile, const HttpHeaders& headers, platform::WholeFile* sink,
                      bool* cut);
};

WebDavSession::WebDavSession(const QString& url, const QString& userName, const QString& password)
    : d(std::make_unique<Private>())
{
    std::call_once(socketsReady, [] { ne_sock_init(); });
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    const bool https = scheme == QLatin1String("https");
    if ((!https && scheme != QLatin1String("http")) || parsed.host().isEmpty())
        return;
    const QByteArray host = parsed.host(QUrl::FullyEncoded).toUtf8();
    const int port = parsed.port(https ? 443 : 80);
    d->session = ne_session_create(https ? "https" : "http", host.constData(), port);
    if (!d->session)
        return;
    d->valid = true;
    d->https = https;
    d->server = parsed.host() + (parsed.port() > 0 ? QStringLiteral(":%1").arg(parsed.port()) : QString());
    ne_set_connect_timeout(d->session, TimeoutSeconds);
    ne_set_read_timeout(d->session, TimeoutSeconds);
    if (https) {
        ne_ssl_trust_default_ca(d->session);
        ne_ssl_set_verify(d->session, &Private::verifyCertificate, d.get());
        std::lock_guard guard(trustedLock);
        for (ne_ssl_certificate* certificate : trustedCertificates)
            ne_ssl_trust_cert(d->session, certificate);
    }
    d->userName = userName.toUtf8();
    d->password = password.toUtf8();
    // Kerberos (Negotiate) logs on as the user running the program, with
    // the ticket of the user's credential cache: no name or password of ours.
    // Its hooks come before neon's log-on, which answers the other methods.
    d->host = parsed.host(QUrl::FullyEncoded).toUtf8();
    ne_hook_pre_send(d->session, &Private::addNegotiateToken, d.get());
    ne_hook_post_send(d->session, &Private::answerNegotiate, d.get());
    d->methods = LogOnKerberos;
    // Digest sends no password, only proof of it. Basic sends the password
    // as it is: only over https or to this machine. Names that do not fit
    // neon's buffers are not sent at all. (NTLM is not offered: the GnuTLS
    // build of neon has none.)
    if (!userName.isEmpty() && d->userName.size() < NE_ABUFSIZ && d->password.size() < NE_ABUFSIZ) {
        unsigned protocols = NE_AUTH_DIGEST;
        d->methods |= LogOnDigest;
        if (https || isLoopbackHost(parsed.host())) {
            d->sendsCredentials = true;
            protocols |= NE_AUTH_BASIC;
            d->methods |= LogOnBasic;
        }
        ne_add_server_auth(d->session, protocols, &Private::provideCredentials, d.get());
    }
}

WebDavSession::~WebDavSession()
{
    if (d->session)
        ne_session_destroy(d->session);
    d->password.fill('\0');
}

bool WebDavSession::isValid() const
{
    return d->valid;
}

bool WebDavSession::sendsCredentials() const
{
    return d->sendsCredentials;
}

QString WebDavSession::pathOf(const QString& url)
{
    if (!url.contains(QLatin1String("://")))
        return url;
    const qsizetype start = url.indexOf(QLatin1String("://")) + 3;
    qsizetype end = url.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    QString path = url.mid(end);
    const qsizetype bookmark = path.indexOf(QLatin1Char('#'));
    if (bookmark >= 0)
        path.truncate(bookmark);
    return path.isEmpty() || path.startsWith(QLatin1Char('?')) ? QLatin1Char('/') + path : path;
}

HttpReply WebDavSession::Private::run(const QByteArray& method, const QString& path, const QByteArray& contentType,
                                      const QByteArray* body, QFile* bodyFile, const HttpHeaders& headers,
                                      platform::WholeFile* sink)
{
    bool cut = false;
    HttpReply reply = runOnce(method, path, contentType, body, bodyFile, headers, sink, &cut);
    if (!cut || !bodyFile)
        return reply;
    // Some servers refuse an upload without credentials before reading its
    // body and close the connection, and the challenge goes with it. A
    // short request learns the challenge; the upload is sent again once,
    // with the credentials from its first byte. A server that does not
    // answer it, or still refuses it, would cut the upload again.
    const HttpReply probe = runOnce("HEAD", path, {}, nullptr, nullptr, {}, nullptr, &cut);
    if (probe.status == 0 || probe.status == 401)
        return reply;
    return runOnce(method, path, contentType, body, bodyFile, headers, sink, &cut);
}

HttpReply WebDavSession::Private::runOnce(const QByteArray& method, const QString& path,
                                          const QByteArray& contentType, const QByteArray* body, QFile* bodyFile,
                                          const HttpHeaders& headers, platform::WholeFile* sink, bool* cut)
{
    *cut = false;
    HttpReply reply;
    if (!valid) {
        reply.error = NET_ERROR_INVALID_PARAMETER;
        reply.errorText = QStringLiteral("no http(s) address");
        return reply;
    }
    setNetFailureReason(NET_ERROR_SUCCESS, QString());
    certificateRefusal.clear();
    certificateFailureBits = 0;
    const QByteArray target = encodedPath(pathOf(path));
    ne_request* request = ne_request_create(session, method.constData(), target.constData());
    for (const auto& [name, value] : headers)
        ne_add_request_header(request, name.constData(), value.constData());
    if (!contentType.isEmpty())
        ne_add_request_header(request, "Content-Type", contentType.constData());
    if (body)
        ne_set_request_body_buffer(request, body->constData(), static_cast<size_t>(body->size()));
    else if (bodyFile)
        ne_set_request_body_fd(request, bodyFile->handle(), 0, bodyFile->size());
    credentialsAsked = 0;
    sends = 0;
    pendingToken.clear();
    tokenSent = false;
    int result = NE_OK;
    bool tooLong = false;
    bool sinkFailed = false;
    do {
        reply.body.clear();
        result = ne_begin_request(request);
        if (result != NE_OK)
            break;
        reply.status = ne_get_status(request)->code;
        const char* type = ne_get_response_header(request, "Content-Type");
        reply.contentType = type ? QByteArray(type) : QByteArray();
        const bool toSink = sink && reply.status >= 200 && reply.status < 300;
        char buffer[16384];
        ssize_t read = 0;
        while ((read = ne_read_response_block(request, buffer, sizeof buffer)) > 0) {
            if (toSink) {
                if (!sinkFailed && !sink->write(buffer, read))
                    sinkFailed = true;
            } else if (reply.body.size() + read <= MaxBody) {
                reply.body.append(buffer, read);
            } else {
                tooLong = true;
            }
        }
        if (read < 0) {
            result = NE_ERROR;
            break;
        }
        result = ne_end_request(request);
    } while (result == NE_RETRY);
    if (result == NE_OK || result == NE_AUTH) {
        reply.error = errorFromHttpStatus(reply.status);
        if (result == NE_AUTH)
            reply.error = NET_ERROR_LOGON_FAILURE;
        if (reply.error != NET_ERROR_SUCCESS)
            reply.errorText = QString::fromUtf8(ne_get_status(request)->reason_phrase);
        const QStringList asked =
            reply.status == 401 ? LogOnMethodsAsked(ne_get_response_header(request, "WWW-Authenticate")) : QStringList();
        const bool basicAsked = asked.contains(QLatin1String("Basic"), Qt::CaseInsensitive);
        if (reply.status == 401 && !sendsCredentials && !userName.isEmpty() && !https && basicAsked &&
            !AnswersLogOnMethod(methods, asked)) {
            // Refused because the password was held back, not because it is wrong.
            reply.errorText = QStringLiteral("the password is only sent over https, and %1 was addressed with "
                                             "http: use an https:// address")
                                  .arg(server);
            setNetFailureReason(reply.error, reply.errorText);
        } else if (reply.status == 401 && userName.isEmpty() &&
                   (basicAsked || asked.contains(QLatin1String("Digest"), Qt::CaseInsensitive))) {
            // Refused for want of a user name, not for the method.
            reply.errorText =
                asked.contains(QLatin1String("Negotiate"), Qt::CaseInsensitive)
                    ? QStringLiteral("%1 asks for a log-on (%2): it took no Kerberos ticket of the user running the "
                                     "program, and no user name was given for the address")
                    : QStringLiteral("%1 asks for a user name and password (%2), and no user name was given for the "
                                     "address");
            reply.errorText = reply.errorText.arg(server, asked.join(QStringLiteral(", ")));
            setNetFailureReason(reply.error, reply.errorText);
        } else if (reply.status == 401 && credentialsAsked > 0) {
            reply.errorText = QStringLiteral("%1 refused the password of %2 (a wrong password, or a user who may "
                                             "not log on there)")
                                  .arg(server, QString::fromUtf8(userName));
            setNetFailureReason(reply.error, reply.errorText);
        } else if (reply.status == 401 && !asked.isEmpty() && !AnswersLogOnMethod(methods, asked)) {
            reply.errorText = QStringLiteral("%1 asks for a log-on method this program does not use (%2); it logs "
                                             "on with Kerberos (Negotiate), Digest, and Basic over https")
                                  .arg(server, asked.join(QStringLiteral(", ")));
            setNetFailureReason(reply.error, reply.errorText);
        }
        if (reply.error == NET_ERROR_SUCCESS && tooLong) {
            reply.error = NET_ERROR_UNEXP_NET_ERR;
            reply.errorText = QStringLiteral("the answer is too long");
        }
        if (reply.error == NET_ERROR_SUCCESS && sinkFailed) {
            reply.error = NET_ERROR_ACCESS_DENIED;
            reply.errorText = QStringLiteral("the local file cannot be written: ") + sink->errorString();
        }
    } else {
        // No answer: not reachable, TLS refused, timed out.
        reply.status = 0;
        reply.error = NET_ERROR_BAD_NETPATH;
        reply.errorText = QString::fromUtf8(ne_get_error(session));
        if (!certificateRefusal.isEmpty()) {
            reply.errorText =
                QStringLiteral("the certificate of the server %1 was refused: %2").arg(server, certificateRefusal);
            // Advice for the one failure a user can mend here: an authority
            // the program does not know. A certificate issued for another
            // name is the address's matter (or the server's).
            if (certificateFailureBits & NE_SSL_UNTRUSTED)
                reply.errorText += QStringLiteral("; if the server is the right one, trust its certificate authority "
                                                  "with the SharePointCertificateAuthority setting");
            else if (certificateFailureBits & NE_SSL_IDMISMATCH)
                reply.errorText += QStringLiteral("; address the server by a name its certificate was issued for");
            setNetFailureReason(reply.error, reply.errorText);
        } else if (method == "PUT" && result == NE_ERROR) {
            // The server was reached, and the connection ended while the
            // document was sent: the path is not what failed.
            *cut = true;
            reply.errorText = QStringLiteral("the connection was closed during the upload to %1: %2")
                                  .arg(server, reply.errorText);
            setNetFailureReason(reply.error, reply.errorText);
        }
    }
    ne_request_destroy(request);
    return reply;
}

HttpReply WebDavSession::post(const QString& path, const QByteArray& contentType, const QByteArray& body,
                              const HttpHeaders& headers)
{
    return request("POST", path, contentType, body, headers);
}

HttpReply WebDavSession::request(const QByteArray& method, const QString& path, const QByteArray& contentType,
                                 const QByteArray& body, const HttpHeaders& headers)
{
    return d->run(method, path, contentType, body.isEmpty() ? nullptr : &body, nullptr, headers, nullptr);
}

HttpReply WebDavSession::download(const QString& path, const QString& localFile)
{
    // The working copy is written whole: a full disk or a cut write leaves
    // the old copy (or none) and is the download's error, never a short file.
    platform::WholeFile file(localFile);
    if (!file.open()) {
        HttpReply reply;
        reply.error = QFileInfo(QFileInfo(localFile).absolutePath()).isDir() ? NET_ERROR_ACCESS_DENIED
                                                                              : NET_ERROR_PATH_NOT_FOUND;
        reply.errorText = file.errorString();
        return reply;
    }
    HttpReply reply = d->run("GET", path, {}, nullptr, nullptr, {}, &file);
    if (reply.error == NET_ERROR_SUCCESS) {
        if (!file.commit()) {
            reply.error = NET_ERROR_ACCESS_DENIED;
            reply.errorText = file.errorString();
        }
    } else {
        file.cancel();
    }
    return reply;
}

HttpReply WebDavSession::upload(const QString& localFile, const QString& path, const HttpHeaders& headers)
{
    QFile file(localFile);
    if (!file.open(QIODevice::ReadOnly)) {
        HttpReply reply;
        reply.error = file.exists() ? NET_ERROR_ACCESS_DENIED : NET_ERROR_FILE_NOT_FOUND;
        reply.errorText = file.errorString();
        return reply;
    }
    return d->run("PUT", path, {}, nullptr, &file, headers, nullptr);
}

} // namespace scribane::platform
