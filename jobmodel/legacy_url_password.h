#pragma once
// A password inside an address that a settings file of an older version holds
// ("https://ann:secret@host/sites/docs"): it goes to the SharePoint credential
// store for the run (tests may put another receiver in its place), and never
// stays in the address the job keeps.

#include <QString>

#include <functional>

namespace scribane {

// Gets the address without user name and password, the user name and the
// password (both percent-decoded).
using TLegacyUrlPasswordHook =
    std::function<void(const QString& AUrlNoCredentials, const QString& AUserName, const QString& APassword)>;

// Sets the receiver; an empty one restores the credential store.
void SetLegacyUrlPasswordHook(TLegacyUrlPasswordHook AHook);

// The value to keep for a legacy address: an http or https address with a
// password hands it to the hook and comes back with the user name alone
// ("https://ann@host/sites/docs"); any other value is returned unchanged.
QString TakeLegacyUrlPassword(const QString& AValue);
// The same for each line of a list of files, folders and wildcards.
QString TakeLegacyUrlPasswords(const QString& ALines);

} // namespace scribane
