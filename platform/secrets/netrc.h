#pragma once
// Log-ons kept in a netrc file (~/.netrc), in the form curl and git read:
// "machine HOST login USER password SECRET" entries separated by blanks or
// line breaks, "default" for any other host, "macdef" definitions skipped
// to the next empty line, and a token may be quoted ("a b"), "\" escaping
// the next character inside the quotes. The file is refused when users other than
// its owner may read it.

#include <QString>

#include <optional>

namespace scribane::platform {

struct NetrcAnswer {
    // The password for the host and user; none when the file has none.
    std::optional<QString> password;
    // The login of the entry that gave the password.
    QString login;
    // Why the file was not read (it may be read by others); empty when it
    // was read or is not there.
    QString refusal;
};

// The password `fileName` keeps for `login` on `host` (host names compared
// without regard to case): the first "machine" entry of that host and
// login, else a "default" entry with that login. An empty `login` takes the
// first entry of the host whatever its login, else the "default" entry, as
// curl does for an address that names no user.
NetrcAnswer ReadNetrcPassword(const QString& fileName, const QString& host, const QString& login);

} // namespace scribane::platform
