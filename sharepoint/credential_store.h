#pragma once
// Passwords that arrived inside an address (typed, or read from an older
// settings file) are kept here for the run, under the server (scheme, host,
// port) and the user name, so that the addresses the program keeps, shows
// and saves carry the user name alone. Nothing is written anywhere.

#include <QString>

#include <optional>

namespace scribane {

// Keeps `password` for `userName` on the server of `url` (an address with or
// without credentials). An empty user name or password keeps nothing.
void RememberUrlPassword(const QString& url, const QString& userName, const QString& password);
// The password kept for `userName` on the server of `url`, if any.
std::optional<QString> RememberedUrlPassword(const QString& url, const QString& userName);
// Forgets every kept password.
void ForgetUrlPasswords();

} // namespace scribane
