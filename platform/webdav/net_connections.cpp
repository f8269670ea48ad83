#include "platform/webdav/net_connections.h"

#include "platform/webdav/net_errors.h"

#include <mutex>

namespace scribane::platform {

struct WebDavConnections::Private {};

WebDavConnections::WebDavConnections() : d(std::make_unique<Private>()) {}
WebDavConnections::~WebDavConnections() = default;

std::uint32_t WebDavConnections::addConnection(const QString&, const QString&, const QString&, std::uint32_t)
{
    return NET_ERROR_BAD_NETPATH;
}

std::uint32_t WebDavConnections::getUser(const QString&, QString*)
{
    return NET_ERROR_NOT_CONNECTED;
}

std::uint32_t WebDavConnections::cancelConnection(const QString&, std::uint32_t, bool)
{
    return NET_ERROR_NOT_CONNECTED;
}

std::uint32_t WebDavConnections::enumConnections(QStringList* remoteNames)
{
    remoteNames->clear();
    return NET_ERROR_SUCCESS;
}

std::optional<NetCredentials> WebDavConnections::credentialsFor(const QString&)
{
    return std::nullopt;
}

namespace {
std::mutex installedLock;
std::shared_ptr<INetConnections> installed;
} // namespace

INetConnections& NetConnections()
{
    static WebDavConnections webDav;
    std::lock_guard guard(installedLock);
    return installed ? *installed : webDav;
}

std::shared_ptr<INetConnections> SetNetConnections(std::shared_ptr<INetConnections> connections)
{
    std::lock_guard guard(installedLock);
    std::swap(installed, connections);
    return connections;
}

} // namespace scribane::platform
