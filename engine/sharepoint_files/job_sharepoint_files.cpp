#include "engine/sharepoint_files/job_sharepoint_files.h"

#include "foundation/files/environment.h"
#include "foundation/logging/logging.h"
#include "foundation/threads/thread_sync.h"
#include "platform/secrets/netrc.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/net_errors.h"
#include "engine/scan/document_queue.h"
#include "foundation/text/format.h"
#include "foundation/text/ansi_text_file.h"
#include "jobmodel/settings_with_list.h"
#include "platform/rtl/exception.h"
#include "sharepoint/credential_store.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/sharepoint_path.h"
#include "sharepoint/url_credentials.h"

namespace scribane {

void ShowSharePointWorkIn(TEasySharePoint& sharePoint, IScanReporter& reporter)
{
    sharePoint.OnStartWork = [&reporter](TEasySharePoint&, const QString& work) { reporter.sharePointWork(work); };
    sharePoint.OnProgressWork = [&reporter](TEasySharePoint&, const QString& work) { reporter.sharePointWork(work); };
    sharePoint.OnFinishWork = [&reporter](TEasySharePoint&) { reporter.sharePointWork(QString()); };
}

TJobSharePointFiles::TJobSharePointFiles(IScanReporter* reporter, bool interactive)
    : FSharePoint(SharePointFactory().createSharePoint({QString(), true, TErrorBehavior::ebIgnore, true, false})),
      FInteractive(interactive)
{
    if (reporter && FSharePoint)
        ShowSharePointWorkIn(*FSharePoint, *reporter);
}

TJobSharePointFiles::~TJobSharePointFiles() = default;

bool KnownSharePointLogOn(const QString& urlNoCredentials, QString* userName, QString* password)
{
    if (const auto held = platform::NetConnections().credentialsFor(UncFromUrl(urlNoCredentials));
        held && !held->password.isEmpty() && (userName->isEmpty() || *userName == held->userName)) {
        *userName = held->userName;
        *password = held->password;
        return true;
    }
    if (const auto kept = RememberedUrlPassword(urlNoCredentials, *userName); kept && !kept->isEmpty()) {
        *password = *kept;
        return true;
    }
    return false;
}

bool AskSharePointLogOn(const QString& urlNoCredentials, QString* userName, QString* password)
{
    // The log-on of this run for the library answers without asking.
    if (KnownSharePointLogOn(urlNoCredentials, userName, password))
        return true;
    bool ok = false;
    const QString address = UrlWithCredentials(urlNoCredentials, *userName, QString());
    ThreadGUISyncHelper()->Synchronize(
        TProcString([&](const QString&) {
            const std::unique_ptr<TEasySharePointUI> login =
                SharePointFactory().createSharePointUI({address, true, TErrorBehavior::ebIgnore, false, false});
            if (!login)
                return;
            ok = login->ShowUIAuth();
            if (ok) {
                *userName = login->UserName();
                *password = login->Password();
            }
        }),
        QString(), true);
    return ok && !password->isEmpty();
}

namespace {

// The job's SharePoint addresses: the start folder it scans, the lines of
// its list file, the entries of its list of files (where the command line's
// documents and folders go).
QStringList sharePointAddressesOf(const TSettingsBaseWithList& job)
{
    QStringList entries;
    if (job.FileMode() == 0) { // a start folder
        entries << job.StartFolder();
    } else if (job.FileMode() == 1) { // a list file
        try {
            entries << ReadAnsiTextFileLines(job.ListFileName());
        } catch (const Exception&) {
            // The scan reports a list file it cannot read.
        }
    } else {
        entries << SplitTextLines(job.ListOfFiles());
    }
    QStringList addresses;
    for (const QString& entry : std::as_const(entries))
        if (const QString address = entry.trimmed(); IsSharePointPath(address))
            addresses << address;
    return addresses;
}

// The user named in `address` when no password for it is to be had (none in
// the address, none kept for the run or in the secret store, none held by a
// log-on of this run); else empty.
QString userWithoutPassword(const QString& address, QString* bare)
{
    QString userName;
    QString password;
    *bare = UrlNoCredentials(address, &userName, &password);
    if (userName.isEmpty() || !password.isEmpty() || RememberedUrlPassword(*bare, userName))
        return QString();
    if (const auto held = platform::NetConnections().credentialsFor(UncFromUrl(*bare));
        held && held->userName == userName && !held->password.isEmpty())
        return QString();
    return userName;
}

} // namespace

void UseJobSharePointPassword(const TSettingsBaseWithList& job)
{
    if (job.SharePointPassword().isEmpty())
        return;
    for (const QString& address : sharePointAddressesOf(job)) {
        QString bare;
        if (const QString userName = userWithoutPassword(address, &bare); !userName.isEmpty())
            RememberUrlPassword(bare, userName, job.SharePointPassword());
    }
}

void CheckUnattendedSharePointLogOns(const TSettingsBaseWithList& job)
{
    UseJobSharePointPassword(job);
    const QString netrc = NetrcFileName();
    for (const QString& address : sharePointAddressesOf(job)) {
        QString bare;
        const QString userName = userWithoutPassword(address, &bare);
        if (userName.isEmpty())
            continue;
        const QString host = platform::RemotePath::fromUrl(bare).host();
        const platform::NetrcAnswer kept = platform::ReadNetrcPassword(netrc, host, userName);
        if (kept.password && !kept.password->isEmpty()) {
            DefaultLogger()->logInfo(QStringLiteral("The password of %s on %s is taken from %s"),
                                     {userName, host, netrc});
            RememberUrlPassword(bare, userName, *kept.password);
            continue;
        }
        const QString shown = UrlWithCredentials(bare, userName, QString());
        if (!kept.refusal.isEmpty())
            throw Exception(Format(QStringLiteral("The SharePoint address %s needs the password of %s, and %s."),
                                   {shown, userName, kept.refusal}));
        throw Exception(Format(
            QStringLiteral("The SharePoint address %s needs the password of %s, and a job run from the command line "
                           "cannot ask for it. Run the job once in the window and give the password in the log-in "
                           "dialog: it is then kept in the desktop's Secret Service for later runs. Where no Secret "
                           "Service answers (cron, no desktop), put it in %s as a line \"machine %s login %s "
                           "password PASSWORD\", the file readable by you alone (chmod 600)."),
            {shown, userName, netrc, host, userName}));
    }
}

QString NetrcFileName()
{
    return environment()->variable(QStringLiteral("HOME")) + QStringLiteral("/.netrc");
}

bool TJobSharePointFiles::knownLogin(const QString& urlNoCredentials, QString* userName, QString* password)
{
    return KnownSharePointLogOn(urlNoCredentials, userName, password);
}

bool TJobSharePointFiles::askLogin(const QString& urlNoCredentials, QString* userName, QString* password)
{
    return FInteractive && AskSharePointLogOn(urlNoCredentials, userName, password);
}

bool TJobSharePointFiles::logOnRefused() const
{
    return FSharePoint->LastOSError() == platform::NET_ERROR_LOGON_FAILURE;
}

bool TJobSharePointFiles::download(const QString& url, const QString& localFile)
{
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
    const platform::FileTime* write = lastWrite ? &*lastWrite : nullptr;
    const platform::FileTime* access = lastAccess ? &*lastAccess : nullptr;
    return FSharePoint->SetFileDate(nullptr, write, access, TErrorBehavior::ebDefault);
}

QString TJobSharePointFiles::errors() const
{
    return FSharePoint->GetErrors();
}

} // namespace scribane
