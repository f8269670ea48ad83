#pragma once
// What the program counts as a secret, decided here and nowhere else: the
// value of a password property (a name ending in "Password", any letter
// case) and the password part of an address ("scheme://user:password@host").
// A secret is shown, logged and reported as "***"; an address that is kept
// (a settings file) loses its password and keeps its user name, so the
// remembered log-on is found for it again.

#include <QString>

namespace scribane {

// What a secret shows as.
QString SecretMask();

// Whether the property of that name holds a password.
bool IsSecretName(const QString& propertyName);

// The text with the password of every address in it shown as "***"
// ("https://user:***@host/..."); everything else as it is.
QString MaskedText(const QString& text);

// A property's value as it may be shown: "***" for a password property that
// holds one, otherwise MaskedText of the value.
QString MaskedValue(const QString& propertyName, const QString& value);

// The text with the password of every address in it removed, together with
// its ":" ("https://user@host/..."), for values that are stored.
QString WithoutAddressPasswords(const QString& text);

} // namespace scribane
