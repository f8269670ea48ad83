#include "sharepoint/url_log_on.h"

#include "foundation/files/environment.h"
#include "platform/secrets/netrc.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/unc_names.h"
#include "sharepoint/credential_store.h"
#include "sharepoint/url_credentials.h"

namespace scribane {

TUrlLogOn FindUrlLogOn(const QString& url)
{
    TUrlLogOn logOn;
    const QString bare = UrlNoCredentials(url, &logOn.userName, &logOn.password);
    if (logOn.found())
        return logOn;
    if (const auto held = platform::NetConnections().credentialsFor(platform::uncFromUrl(bare));
        held && !held->password.isEmpty() && (logOn.userName.isEmpty() || logOn.userName == held->userName)) {
        logOn.userName = held->userName;
        logOn.password = held->password;
        return logOn;
    }
    if (const auto kept = RememberedUrlPassword(bare, logOn.userName); kept && !kept->isEmpty()) {
        logOn.password = *kept;
        return logOn;
    }
    const platform::NetrcAnswer netrc =
        platform::ReadNetrcPassword(NetrcFileName(), platform::RemotePath::fromUrl(bare).host(), logOn.userName);
    logOn.netrcRefusal = netrc.refusal;
    if (netrc.password && !netrc.password->isEmpty()) {
        logOn.userName = netrc.login;
        logOn.password = *netrc.password;
        logOn.fromNetrc = true;
        RememberUrlPassword(bare, logOn.userName, logOn.password);
    }
    return logOn;
}

QString NetrcFileName()
{
    return environment()->variable(QStringLiteral("HOME")) + QStringLiteral("/.netrc");
}

} // namespace scribane
