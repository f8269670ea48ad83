#pragma once
// The Lists service calls of a SharePoint object over WebDAV sessions: each
// request is a POST on a session to the service's server with the caller's
// user name and password (those of the connection holding the address when
// the caller has no password), under the session's rules (Basic only over
// https or to loopback, certificates verified, no redirects).

#include "sharepoint/lists_service.h"

namespace scribane {

class TWebDavListsTransport : public IListsTransport {
public:
    TWebDavListsTransport(const QString& userName, const QString& password);
    // Raises EOSError with the session's reason when no answer came.
    TListsReply post(const QString& serviceUrl, const QByteArray& contentType, const QByteArray& envelope) override;

private:
    QString FUserName;
    QString FPassword;
};

} // namespace scribane
