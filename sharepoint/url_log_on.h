#pragma once
// The log-on for a SharePoint address, found the same way wherever the
// address is met: a document, the folder above it, the library, a listing
// made to find out what an address is. In this order:
// 1. the user name and password the address carries;
// 2. the log-on of this run that holds the address's server (the
//    connection table: the folder connected, one above it, or another
//    folder of the same server), for the user the address names if any;
// 3. for an address that names a user: the password kept for the run or
//    in the desktop's Secret Service (credential_store.h);
// 4. the user's ~/.netrc (only when no user but its owner may read it): the
//    entry for the host and the user named, or, for an address that names
//    nobody, the host's first entry with its login, as curl reads it.
// A password found in ~/.netrc is kept for the run.

#include <QString>

namespace scribane {

struct TUrlLogOn {
    QString userName;
    // Empty when no log-on was found: an address naming nobody is then
    // reached as it is (a Kerberos ticket, a library open to all).
    QString password;
    // The password came from ~/.netrc.
    bool fromNetrc = false;
    // Why ~/.netrc was not read (users other than its owner may read it);
    // empty when it was read or is not there.
    QString netrcRefusal;

    bool found() const { return !password.isEmpty(); }
};

// The log-on for `url` (an address with or without credentials).
TUrlLogOn FindUrlLogOn(const QString& url);

// The user's netrc file: $HOME/.netrc.
QString NetrcFileName();

} // namespace scribane
