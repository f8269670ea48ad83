#pragma once
// The connections to WebDAV folders under a user, standing in for the
// Windows network connections (WNetAddConnection2, WNetGetUser,
// WNetCancelConnection2, WNetOpenEnum/WNetEnumResource). A connection is a
// UNC name with the user name and password it was made with; the remote file
// functions (webdav_files.h) use the credentials of the connection that
// holds the file. The table lives as long as the process: nothing of it is
// written anywhere, and the "remembered" flag only marks an entry.
//
// The calls return Windows codes:
// - addConnection: 0; 1219 when the server has a connection under another
//   user; 267 when the name is a file; 53 when the name is no folder of the
//   server (missing, or not reachable: no answer, TLS failure, 60 s
//   timeout); 1326 when the server refuses the credentials; 5 when the user
//   may not read the folder; 87 for a name that is no UNC name.
// - getUser: 0 with the user; 2250 when the name itself is not connected.
// - cancelConnection: 0; 2250 when the name is not connected.
// - enumConnections: 0 with every connected name.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

namespace scribane::platform {

inline constexpr std::uint32_t CONNECT_UPDATE_PROFILE = 0x1;
inline constexpr std::uint32_t CONNECT_TEMPORARY = 0x4;
inline constexpr std::uint32_t CONNECT_PROMPT = 0x10;

struct NetCredentials {
    QString userName;
    QString password;
};

class INetConnections {
public:
    virtual ~INetConnections() = default;
    virtual std::uint32_t addConnection(const QString& remoteName, const QString& password, const QString& userName,
                                        std::uint32_t flags) = 0;
    virtual std::uint32_t getUser(const QString& name, QString* userName) = 0;
    virtual std::uint32_t cancelConnection(const QString& name, std::uint32_t flags, bool force) = 0;
    virtual std::uint32_t enumConnections(QStringList* remoteNames) = 0;
    // The credentials of the connection holding `unc`: the connection whose
    // name is `unc` or its nearest connected parent, else the connection of
    // its server (a folder below `unc` or beside it: a server has one user
    // at a time); none when its server has no connection.
    virtual std::optional<NetCredentials> credentialsFor(const QString& unc) = 0;
};

// The table in use (the WebDAV one unless a test installed another).
INetConnections& NetConnections();
// Installs a table (null: the WebDAV one) and returns the previous one (null
// when that was the WebDAV one).
std::shared_ptr<INetConnections> SetNetConnections(std::shared_ptr<INetConnections> connections);

// The WebDAV table: connecting checks the folder with PROPFIND (depth 0)
// under the credentials.
class WebDavConnections : public INetConnections {
public:
    WebDavConnections();
    ~WebDavConnections() override;
    std::uint32_t addConnection(const QString& remoteName, const QString& password, const QString& userName,
                                std::uint32_t flags) override;
    std::uint32_t getUser(const QString& name, QString* userName) override;
    std::uint32_t cancelConnection(const QString& name, std::uint32_t flags, bool force) override;
    std::uint32_t enumConnections(QStringList* remoteNames) override;
    std::optional<NetCredentials> credentialsFor(const QString& unc) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace scribane::platform
