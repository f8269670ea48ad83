/*
 * Keeps SharePoint passwords for the run in a process-wide hash guarded by a mutex, under keyOf's
 * server-and-user key. Log-ons made to be remembered also go to the platform secret store under a
 * printable form of the same key. RememberedUrlPassword looks in the hash first, then in the
 * secret store, and copies a password it finds into the hash so later lookups stay local.
 * ForgetUrlPasswords clears only the hash.
 */
#include "sharepoint/credential_store.h"

#include "foundation/logging/logging.h"
#include "platform/secrets/secret_store.h"

#include <QHash>
#include <QMutex>
#include <QUrl>

#include <atomic>

namespace scribane {
namespace {

// A function-local static, built on first use (thread-safe since C++11).
QMutex& storeLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, QString>& store()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

// Scheme, host and port (each scheme's default filled in) and the user name;
// host names ignore case, user names do not.
QString keyOf(const QString& url, const QString& userName)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    // A port missing from the address becomes 443 for https and 80 for any other scheme, so an
    // https address with and without ":443" gives the same key. The newline keeps the user name
    // apart from the server part.
    const int port = parsed.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QLatin1String("://") + parsed.host().toLower() + QLatin1Char(':') + QString::number(port)
         + QLatin1Char('\n') + userName;
}

// Says once per run that log-ons cannot be kept.
void noteWhenNoSecretService()
{
    static std::atomic<bool> said{false};
    // available() is checked first, so the flag is set only when the store is missing. exchange
    // lets only the first caller, on any thread, log the warning.
    if (platform::SecretStore().available() || said.exchange(true))
        return;
    DefaultLogger()->logWarning(QStringLiteral(
        "No Secret Service answers (no desktop session or keyring): SharePoint log-ons are kept for this run only, "
        "and a job run from the command line takes its SharePoint password from ~/.netrc"));
}

QString secretKeyOf(const QString& url, const QString& userName)
{
    // The newline of keyOf becomes a space in the secret store's key.
    return QStringLiteral("SharePoint ") + keyOf(url, userName).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace

void KeepUrlLogOn(const QString& url, const QString& userName, const QString& password)
{
    if (userName.isEmpty() || password.isEmpty())
        return;
    RememberUrlPassword(url, userName, password);
    const QString key = secretKeyOf(url, userName);
    // Reading first avoids rewriting a password the store already holds.
    if (platform::SecretStore().read(key) != password)
        platform::SecretStore().write(key, password);
    noteWhenNoSecretService();
}

void RememberUrlPassword(const QString& url, const QString& userName, const QString& password)
{
    if (userName.isEmpty() || password.isEmpty())
        return;
    const QMutexLocker locker(&storeLock());
    store().insert(keyOf(url, userName), password);
}

std::optional<QString> RememberedUrlPassword(const QString& url, const QString& userName)
{
    if (userName.isEmpty())
        return std::nullopt;
    {
        const QMutexLocker locker(&storeLock());
        const auto found = store().constFind(keyOf(url, userName));
        if (found != store().constEnd())
            return *found;
    }
    // Not held against the lock: the Secret Service answers over D-Bus.
    const std::optional<QString> kept = platform::SecretStore().read(secretKeyOf(url, userName));
    noteWhenNoSecretService();
    if (kept && !kept->isEmpty()) {
        // Copied into the hash so the next lookup does not ask the secret store again.
        RememberUrlPassword(url, userName, *kept);
        return kept;
    }
    return std::nullopt;
}

void ForgetUrlPasswords()
{
    const QMutexLocker locker(&storeLock());
    store().clear();
}

} // namespace scribane
