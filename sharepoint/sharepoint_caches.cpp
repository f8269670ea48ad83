#include "sharepoint/sharepoint_caches.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <mutex>

namespace scribane {

namespace {

struct UnitState {
    std::mutex lock;
    QSet<QString> passedUrls;
    QMap<QString, QString> listUrls;
    QHash<QString, bool> requiresCheckout;
};

// This function-local static is initialised once on first use; C++ makes that initialisation
// thread-safe.
UnitState& unit()
{
    static UnitState state;
    return state;
}

} // namespace

bool IsPassedUrl(const QString& key)
{
    std::lock_guard guard(unit().lock);
    return unit().passedUrls.contains(key.toUpper());
}

void AddPassedUrl(const QString& key)
{
    std::lock_guard guard(unit().lock);
    unit().passedUrls.insert(key.toUpper());
}

std::optional<QString> CachedListUrl(const QString& folderUrl)
{
    std::lock_guard guard(unit().lock);
    const auto found = unit().listUrls.constFind(folderUrl.toUpper());
    // nullopt means the folder has no cached value yet, which callers can tell apart from a cached
    // empty string.
    if (found == unit().listUrls.constEnd())
        return std::nullopt;
    return *found;
}

void CacheListUrl(const QString& folderUrl, const QString& listUrl)
{
    std::lock_guard guard(unit().lock);
    const QString key = folderUrl.toUpper();
    // The first cached list URL for a folder wins, and later calls leave it unchanged.
    if (!unit().listUrls.contains(key))
        unit().listUrls.insert(key, listUrl);
}

std::optional<bool> CachedRequiresCheckout(const QString& siteUrl)
{
    std::lock_guard guard(unit().lock);
    // nullopt means the site has not been checked yet, which callers can tell apart from a cached
    // false.
    const auto found = unit().requiresCheckout.constFind(siteUrl.toUpper());
    if (found == unit().requiresCheckout.constEnd())
        return std::nullopt;
    return *found;
}

void CacheRequiresCheckout(const QString& siteUrl, bool requiresCheckout)
{
    std::lock_guard guard(unit().lock);
    // Unlike CacheListUrl, this overwrites, so the latest answer for a site wins.
    unit().requiresCheckout.insert(siteUrl.toUpper(), requiresCheckout);
}

} // namespace scribane
