#pragma once
// Kerberos log-on tokens for HTTP's Negotiate method, made with GSS-API from
// the tickets in the credential cache of the user running the program: the
// text an "Authorization: Negotiate <token>" header carries.

#include <QByteArray>

namespace scribane::platform {

// A fresh token for one request to the web server `host` (its service
// principal is HTTP/<host>), base64; empty when none can be made (no
// ticket, no Kerberos realm for the host, no such service). Each token
// serves one request: the server's replay check refuses a token sent twice.
QByteArray NegotiateToken(const QByteArray& host);

} // namespace scribane::platform
