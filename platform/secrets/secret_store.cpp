/*
 * Implements two secret stores and the process-wide slot that holds the one in use. The in-memory
 * store keeps a hash under a mutex. The keychain store runs one qtkeychain job per call and waits
 * for it in a local event loop; once a job fails for want of a service, every later call returns
 * at once. SecretStore and SetSecretStore share the installed pointer, guarded by one mutex, which
 * starts as an in-memory store.
 */
#include "platform/secrets/secret_store.h"

#include <QEventLoop>
#include <QHash>
#include <QMutex>

#include <qt6keychain/keychain.h>

#include <atomic>
#include <mutex>

namespace scribane::platform {

struct MemorySecretStore::Private {
    QMutex lock;
    QHash<QString, QString> secrets;
};

MemorySecretStore::MemorySecretStore() : d(std::make_unique<Private>()) {}
MemorySecretStore::~MemorySecretStore() = default;

std::optional<QString> MemorySecretStore::read(const QString& key)
{
    const QMutexLocker locker(&d->lock);
    const auto found = d->secrets.constFind(key);
    if (found == d->secrets.constEnd())
        return std::nullopt;
    return *found;
}

bool MemorySecretStore::write(const QString& key, const QString& secret)
{
    const QMutexLocker locker(&d->lock);
    // insert replaces any secret already kept under the same key.
    d->secrets.insert(key, secret);
    return true;
}

void MemorySecretStore::remove(const QString& key)
{
    const QMutexLocker locker(&d->lock);
    d->secrets.remove(key);
}

namespace {

// Runs a qtkeychain job to its end in the calling thread.
void runJob(QKeychain::Job& job)
{
    // The job lives on the caller's stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Blocks in a nested event loop, which the job needs to report its end by signal.
    loop.exec();
}

bool noService(QKeychain::Error error)
{
    // OtherError counts as a missing service too, so a store that failed this way is not asked
    // again.
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
           error == QKeychain::OtherError;
}

} // namespace

struct KeychainSecretStore::Private {
    QString service;
    std::atomic<bool> available{true};
};

KeychainSecretStore::KeychainSecretStore(const QString& service) : d(std::make_unique<Private>())
{
    d->service = service;
}

KeychainSecretStore::~KeychainSecretStore() = default;

std::optional<QString> KeychainSecretStore::read(const QString& key)
{
    if (!d->available)
        return std::nullopt;
    QKeychain::ReadPasswordJob job(d->service);
    // Without the insecure fallback, a missing service makes the job fail rather than keep the
    // secret elsewhere.
    job.setInsecureFallback(false);
    job.setKey(key);
    runJob(job);
    if (job.error() == QKeychain::NoError)
        return job.textData();
    // Other errors, such as a missing entry, leave the store available.
    if (noService(job.error()))
        d->available = false;
    return std::nullopt;
}

bool KeychainSecretStore::write(const QString& key, const QString& secret)
{
    if (!d->available)
        return false;
    QKeychain::WritePasswordJob job(d->service);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(secret);
    runJob(job);
    if (noService(job.error()))
        d->available = false;
    return job.error() == QKeychain::NoError;
}

void KeychainSecretStore::remove(const QString& key)
{
    if (!d->available)
        return;
    QKeychain::DeletePasswordJob job(d->service);
    job.setInsecureFallback(false);
    job.setKey(key);
    runJob(job);
    if (noService(job.error()))
        d->available = false;
}

bool KeychainSecretStore::available() const
{
    return d->available;
}

namespace {
std::mutex installedLock;
std::shared_ptr<ISecretStore>& installed()
{
    static std::shared_ptr<ISecretStore> store = std::make_shared<MemorySecretStore>();
    return store;
}
} // namespace

ISecretStore& SecretStore()
{
    std::lock_guard guard(installedLock);
    return *installed();
}

std::shared_ptr<ISecretStore> SetSecretStore(std::shared_ptr<ISecretStore> store)
{
    std::lock_guard guard(installedLock);
    if (!store)
        store = std::make_shared<MemorySecretStore>();
    // The swap leaves the previous store in `store`, handed back so the caller can keep it alive.
    std::swap(installed(), store);
    return store;
}

} // namespace scribane::platform
