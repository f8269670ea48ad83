#pragma once
// Passwords that arrived inside an address (typed, or read from an older
// settings file) are kept here for the run, under the server (scheme, host,
// port) and the user name, so that the addresses the program keeps, shows
// and saves carry the user name alone.
//
// A log-on made to be remembered (Auth with remember-log-on, as Windows keeps
// it in the user's profile) is also kept in the secret store
// (platform/secrets: the desktop's Secret Service in the program), under the
// same key, and found there in later runs. Where no Secret Service answers
// (cron, no desktop session), the log says so once and log-ons last for the
// run.

#include <QString>

#include <optional>

namespace scribane {

// Keeps `password` for `userName` on the server of `url` (an address with or
// without credentials) for the run. An empty user name or password keeps
// nothing.
void RememberUrlPassword(const QString& url, const QString& userName, const QString& password);
// Also keeps it in the secret store, for later runs.
void KeepUrlLogOn(const QString& url, const QString& userName, const QString& password);
// The password kept for `userName` on the server of `url`: of this run, else
// of the secret store.
std::optional<QString> RememberedUrlPassword(const QString& url, const QString& userName);
// Forgets every password kept for the run (the secret store keeps its own).
void ForgetUrlPasswords();

} // namespace scribane
