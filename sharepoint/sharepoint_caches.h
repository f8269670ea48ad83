#pragma once
// The SharePoint unit's shared state: one lock and three process-wide
// caches, kept for the life of the program and never emptied. Each function
// takes the lock for its own look-up or addition only, so the lock is never
// held during a network call or while a message is shown. Keys are
// upper-cased by the functions.

#include <QString>

#include <optional>

namespace scribane {

// URLs that passed the length limits: host + path + document as written.
bool IsPassedUrl(const QString& key);
void AddPassedUrl(const QString& key);

// The Lists service address per folder address of a file.
std::optional<QString> CachedListUrl(const QString& folderUrl);
void CacheListUrl(const QString& folderUrl, const QString& listUrl);

// Whether a site's libraries demand check-out, per site address (with a
// trailing "/").
std::optional<bool> CachedRequiresCheckout(const QString& siteUrl);
void CacheRequiresCheckout(const QString& siteUrl, bool requiresCheckout);

} // namespace scribane
