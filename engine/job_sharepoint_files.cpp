/*
 * Wraps one SharePoint object for the job: downloads, uploads and file dates go through it, each
 * after pointing it at its URL. askLogin supplies credentials, first from the run's held log-on
 * and otherwise from a log-on dialog shown through the GUI sync helper.
 */
#include "engine/job_sharepoint_files.h"

#include "foundation/threads/thread_sync.h"
#include "platform/webdav/net_connections.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/url_credentials.h"

namespace scribane {

TJobSharePointFiles::TJobSharePointFiles()
    : FSharePoint(SharePointFactory().createSharePoint({QString(), true, TErrorBehavior::ebIgnore, true, false}))
{
}

TJobSharePointFiles::~TJobSharePointFiles() = default;

bool TJobSharePointFiles::askLogin(const QString& urlNoCredentials, QString* userName, QString* password)
{
    // The log-on of this run for the library answers without asking.
    if (const auto held = platform::NetConnections().credentialsFor(UncFromUrl(urlNoCredentials));
        held && !held->password.isEmpty() && (userName->isEmpty() || *userName == held->userName)) {
        *userName = held->userName;
        *password = held->password;
        return true;
    }
    bool ok = false;
    // Only the user name is placed in the address; the password comes from the dialog.
    const QString address = UrlWithCredentials(urlNoCredentials, *userName, QString());
    // The dialog is built and shown inside the synchronized call; the lambda writes ok and the
    // credentials by reference.
    ThreadGUISyncHelper()->Synchronize(
        TThreadMethod{this,
                      [&] {
                          const std::unique_ptr<TEasySharePointUI> login =
                              SharePointFactory().createSharePointUI({address, true, TErrorBehavior::ebIgnore, false, false});
                          // With no dialog object, ok stays false and the call fails.
                          if (!login)
                              return;
                          ok = login->ShowUIAuth();
                          if (ok) {
                              *userName = login->UserName();
                              *password = login->Password();
                          }
                      }},
        true);
    // An empty password counts as a failed log-on even when the dialog was confirmed.
    return ok && !password->isEmpty();
}

bool TJobSharePointFiles::download(const QString& url, const QString& localFile)
{
    // The single object serves every URL, so each call sets its working URL first.
    FSharePoint->SetWorkingUrl(url, true, TErrorBehavior::ebIgnore);
    return FSharePoint->Download(localFile, false, true, TErrorBehavior::ebDefault);
}

bool TJobSharePointFiles::upload(const QString& localFile, const QString& url)
{
    FSharePoint->SetWorkingUrl(url, true, TErrorBehavior::ebIgnore);
    return FSharePoint->Upload(localFile, false, TErrorBehavior::ebDefault);
}

bool TJobSharePointFiles::setFileDate(const QString& url, std::optional<platform::FileTime> lastWrite,
                                      std::optional<platform::FileTime> lastAccess)
{
    FSharePoint->SetWorkingUrl(url, true, TErrorBehavior::ebIgnore);
    // An absent date becomes nullptr and is passed on as no date for that field.
    const platform::FileTime* write = lastWrite ? &*lastWrite : nullptr;
    const platform::FileTime* access = lastAccess ? &*lastAccess : nullptr;
    return FSharePoint->SetFileDate(nullptr, write, access, TErrorBehavior::ebDefault);
}

QString TJobSharePointFiles::errors() const
{
    // Reports the errors collected by the shared object, not only those of the last call.
    return FSharePoint->GetErrors();
}

} // namespace scribane
