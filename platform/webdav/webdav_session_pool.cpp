#include "platform/webdav/webdav_session_pool.h"

#include <QCryptographicHash>
#include <QUrl>

#include <map>
#include <mutex>
#include <vector>

namespace scribane::platform {

namespace {

// Idle sessions kept per server and credentials; more are closed.
constexpr std::size_t IdleSessionsKept = 4;

struct Pool {
    std::mutex lock;
    std::map<QString, std::vector<std::unique_ptr<WebDavSession>>> idle;
};

// Never destroyed: sessions are not closed while the process ends.
Pool& pool()
{
    static auto* sessions = new Pool;
    return *sessions;
}

// Scheme, host, port, user and a digest of the password, and the
// authorities trusted when the session was made (a session trusts those
// alone).
QString keyOf(const QString& url, const QString& userName, const QString& password)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("%1://%2:%3\n%4\n%5\n%6")
        .arg(scheme, parsed.host().toLower())
        .arg(parsed.port(scheme == QLatin1String("https") ? 443 : 80))
        .arg(userName, QString::fromLatin1(digest))
        .arg(TrustedCertificateCount());
}

} // namespace

WebDavSessionLease::WebDavSessionLease(const QString& url, const QString& userName, const QString& password)
    : FKey(keyOf(url, userName, password))
{
    {
        std::lock_guard guard(pool().lock);
        auto found = pool().idle.find(FKey);
        if (found != pool().idle.end() && !found->second.empty()) {
            FSession = std::move(found->second.back());
            found->second.pop_back();
            return;
        }
    }
    FSession = std::make_unique<WebDavSession>(url, userName, password);
}

WebDavSessionLease::~WebDavSessionLease()
{
    if (FDiscarded || !FSession->isValid())
        return;
    std::lock_guard guard(pool().lock);
    std::vector<std::unique_ptr<WebDavSession>>& kept = pool().idle[FKey];
    if (kept.size() < IdleSessionsKept)
        kept.push_back(std::move(FSession));
}

void ClearWebDavSessions(const QString& url, const QString& userName, const QString& password)
{
    std::vector<std::unique_ptr<WebDavSession>> closed;
    {
        std::lock_guard guard(pool().lock);
        const auto found = pool().idle.find(keyOf(url, userName, password));
        if (found == pool().idle.end())
            return;
        closed = std::move(found->second);
        pool().idle.erase(found);
    }
}

} // namespace scribane::platform
