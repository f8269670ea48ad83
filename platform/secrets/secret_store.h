#pragma once
// Secrets kept from run to run under a key, standing in for the Windows
// credential store: the desktop's Secret Service through qtkeychain, or an
// in-memory store (tests, and the program until it installs the Secret
// Service one). Calls block until the store answered; they may be made from
// any thread.

#include <QString>

#include <memory>
#include <optional>

namespace scribane::platform {

class ISecretStore {
public:
    virtual ~ISecretStore() = default;
    // The secret kept under `key`; none when there is none, or when the
    // store does not answer (available() then false).
    virtual std::optional<QString> read(const QString& key) = 0;
    // False when the store did not keep it.
    virtual bool write(const QString& key, const QString& secret) = 0;
    virtual void remove(const QString& key) = 0;
    // False once the store failed to answer because there is no such
    // service (no desktop session, no keyring).
    virtual bool available() const = 0;
};

class MemorySecretStore : public ISecretStore {
public:
    MemorySecretStore();
    ~MemorySecretStore() override;
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    void remove(const QString& key) override;
    bool available() const override { return true; }

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The desktop's Secret Service, entries under the service name given.
class KeychainSecretStore : public ISecretStore {
public:
    explicit KeychainSecretStore(const QString& service);
    ~KeychainSecretStore() override;
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    void remove(const QString& key) override;
    bool available() const override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The store in use (an in-memory one unless another was installed).
ISecretStore& SecretStore();
// Installs a store (null: a fresh in-memory one) and returns the previous.
std::shared_ptr<ISecretStore> SetSecretStore(std::shared_ptr<ISecretStore> store);

} // namespace scribane::platform
