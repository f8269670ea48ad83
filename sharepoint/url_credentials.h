#pragma once
// User name and password carried in a SharePoint address
// ("https://user:password@host/library/file.docx"): taken out, so that
// addresses are shown, logged and reported without them, and put back for
// the remote operations. Everything else of the address stays as written,
// except that a bookmark ("#...") and a default port (80 for http, 443 for
// https) are dropped.

#include <QString>

namespace scribane {

// The address without user name, password and bookmark; the two
// (percent-decoded) go to `userName` and `password`. An empty address gives
// empty results. Raises EArgumentException for a text without protocol or
// host (the message never repeats the text, which may hold a password).
QString UrlNoCredentials(const QString& url, QString* userName, QString* password);
QString UrlNoCredentials(const QString& url);

// The address with the given user name and password in place of its own,
// without bookmark: "user:password@" before the host, "user@" when the
// password is empty, nothing when the user name is empty.
QString UrlWithCredentials(const QString& url, const QString& userName, const QString& password);

// The address in the one form it is shown and queued in, as a browser's
// address bar shows it: user information, host and port as written (a
// default port dropped), every name of the path decoded but for what would
// read otherwise (platform/webdav/remote_path.h, shownPathName),
// parameters kept, bookmark dropped. "Shared%20Documents/a%20b.docx" and
// "Shared Documents/a b.docx" give the same text. Raises as
// UrlNoCredentials does.
QString UrlAsShown(const QString& url);

} // namespace scribane
