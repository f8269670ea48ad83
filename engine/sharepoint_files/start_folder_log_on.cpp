/*
 * Logs on to a job's start folder when it is a SharePoint address and hands back its UNC form. The
 * function is registered as the job model's start-folder hook when the Qt core application is
 * constructed.
 */
#include "engine/sharepoint_files/start_folder_log_on.h"

#include "jobmodel/sharepoint_start_folder.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/sharepoint_path.h"
#include "sharepoint/url_credentials.h"

#include <QCoreApplication>

namespace scribane {

std::optional<QString> LogOnToSharePointStartFolder(const QString& startFolder)
{
    // Any folder that is not a SharePoint address yields no value.
    if (!IsSharePointPath(startFolder))
        return std::nullopt;
    // Remembering the log-on, in the calling thread, without a progress
    // dialog.
    const std::unique_ptr<TEasySharePoint> sharePoint =
        SharePointFactory().createSharePoint({startFolder, true, TErrorBehavior::ebIgnore, false, false});
    // Without an object, the UNC form is still derived from the address, but no log-on is made.
    if (!sharePoint)
        return UncFromUrl(startFolder);
    const QString unc = sharePoint->UNC();
    // Whether the log-on succeeds is not checked; the UNC form is returned either way.
    sharePoint->Auth(TErrorBehavior::ebDefault, false);
    return unc;
}

void InstallSharePointStartFolder()
{
    SetSharePointStartFolderHook(&LogOnToSharePointStartFolder);
}

// Qt runs this function when the `QCoreApplication` is constructed, before any job reads its start
// folder.
Q_COREAPP_STARTUP_FUNCTION(InstallSharePointStartFolder)

QString UncFolderAddress(const QString& uncFolder, const QString& userName)
{
    // The password stays empty, so the address names the user and relies on the library's held
    // log-on.
    return UrlWithCredentials(TSharePoint::ToUrl(uncFolder), userName, QString());
}

} // namespace scribane
