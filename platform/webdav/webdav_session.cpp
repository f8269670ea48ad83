#include "platform/webdav/webdav_session.h"

#include "platform/webdav/net_errors.h"

namespace scribane::platform {

struct WebDavSession::Private {};

bool addTrustedCertificateFile(const QString&)
{
    return false;
}

WebDavSession::WebDavSession(const QString&, const QString&, const QString&) : d(std::make_unique<Private>()) {}
WebDavSession::~WebDavSession() = default;

bool WebDavSession::isValid() const
{
    return false;
}

bool WebDavSession::sendsCredentials() const
{
    return false;
}

HttpReply WebDavSession::post(const QString& path, const QByteArray& contentType, const QByteArray& body,
                              const HttpHeaders& headers)
{
    return request("POST", path, contentType, body, headers);
}

HttpReply WebDavSession::request(const QByteArray&, const QString&, const QByteArray&, const QByteArray&,
                                 const HttpHeaders&)
{
    HttpReply reply;
    reply.error = NET_ERROR_BAD_NETPATH;
    return reply;
}

HttpReply WebDavSession::download(const QString& path, const QString&)
{
    return request("GET", path, {}, {});
}

HttpReply WebDavSession::upload(const QString&, const QString& path, const HttpHeaders& headers)
{
    return request("PUT", path, {}, {}, headers);
}

QString WebDavSession::pathOf(const QString& url)
{
    return url;
}

} // namespace scribane::platform
