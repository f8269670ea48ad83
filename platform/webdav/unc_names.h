#pragma once
// UNC names of WebDAV folders and files: text identifiers that stand for an
// http(s) address, as the WebDAV redirector names them. "\\host\path\file"
// is http://host/path/file; https is "\\host@SSL\path", a port other than
// the protocol's default follows as "@port" ("\\host@SSL@8443\path",
// "\\host@8080\path"). Path segments hold their names percent-encoded
// exactly once, as remote_path.h sends them: an address written with a raw
// space and one written with "%20" give the same UNC name.

#include <QString>

namespace scribane::platform {

// The UNC name of an http(s) address without credentials; empty for an
// empty text or a text that is no http(s) address with a host. Parameters
// and bookmark are dropped.
QString uncFromUrl(const QString& url);

// The address of a UNC name: "https://" for "@SSL", the port after the
// host when one is given; "/" for every "\". Empty for an empty text or a
// text that does not begin with "\\" and a host.
QString urlFromUnc(const QString& unc);

// True for a text beginning with "\\".
bool isUncName(const QString& text);

// The server part of a UNC name ("\\host@SSL@8443"), compared without
// regard to case by the connection table; empty for no UNC name.
QString uncServer(const QString& unc);

// The parent of a UNC name: one trailing "\" dropped, then everything after
// the last "\". "\\host" gives "\\"; "\\" stays "\\".
QString uncParent(const QString& unc);

} // namespace scribane::platform
