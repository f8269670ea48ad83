/*
 * Sends one Lists service envelope as an HTTP POST on a pooled WebDAV session to the service's
 * server and returns the status and body. A caller with no password borrows the user name and
 * password of the log-on found for the service address. A call that got no HTTP answer at all
 * (status 0) becomes an EOSError; any other status is returned unread.
 */
#include "sharepoint/lists_transport.h"

#include "platform/webdav/net_errors.h"
#include "platform/webdav/webdav_session_pool.h"
#include "sharepoint/sharepoint.h"
#include "sharepoint/url_credentials.h"
#include "sharepoint/url_log_on.h"

namespace scribane {

TWebDavListsTransport::TWebDavListsTransport(const QString& userName, const QString& password)
    : FUserName(userName), FPassword(password)
{
}

TListsReply TWebDavListsTransport::post(const QString& serviceUrl, const QByteArray& contentType,
                                        const QByteArray& envelope)
{
    QString userName = FUserName;
    QString password = FPassword;
    // The log-on is looked up by the address carrying only the user name; when none is found the
    // empty password goes on as given.
    if (password.isEmpty()) {
        // The log-on found for the library's files serves its service too.
        if (const TUrlLogOn logOn = FindUrlLogOn(UrlWithCredentials(serviceUrl, userName, QString())); logOn.found()) {
            userName = logOn.userName;
            password = logOn.password;
        }
    }
    // The run's session to the server: the challenge its files taught goes
    // with the call.
    const platform::WebDavSessionLease session(serviceUrl, userName, password);
    const platform::HttpReply reply =
        session->post(platform::WebDavSession::pathOf(serviceUrl), contentType, envelope);
    // Status 0 means no answer arrived; the message is "code: text", using the session's own text
    // when it has one, else the Windows text of the code.
    if (reply.status == 0)
        throw EOSError(QStringLiteral("%1: %2").arg(reply.error).arg(reply.errorText.isEmpty()
                                                                        ? platform::windowsErrorText(reply.error)
                                                                        : reply.errorText));
    // Error statuses are returned too, since a SOAP fault comes back with one and its body is read
    // by the caller.
    return {reply.status, reply.body};
}

} // namespace scribane
