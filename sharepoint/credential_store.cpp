#include "sharepoint/credential_store.h"

#include <QHash>
#include <QMutex>
#include <QUrl>

namespace scribane {
namespace {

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
    const int port = parsed.port(scheme == QLatin1String("https") ? 443 : 80);
    return scheme + QLatin1String("://") + parsed.host().toLower() + QLatin1Char(':') + QString::number(port)
         + QLatin1Char('\n') + userName;
}

} // namespace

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
    const QMutexLocker locker(&storeLock());
    const auto found = store().constFind(keyOf(url, userName));
    if (found == store().constEnd())
        return std::nullopt;
    return *found;
}

void ForgetUrlPasswords()
{
    const QMutexLocker locker(&storeLock());
    store().clear();
}

} // namespace scribane
