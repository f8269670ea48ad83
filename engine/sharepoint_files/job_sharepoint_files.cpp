/*
 * Gives the job thread its SharePoint access and settles log-ons before and during a run.
 * `TJobSharePointFiles` owns one SharePoint object and repoints it at each document's address
 * before every transfer. Its log-in methods find a known log-on or, in an interactive job, ask in
 * the main thread. For unattended runs, `CheckUnattendedSharePointLogOns` first stores a legacy
 * job password, then walks every SharePoint address of the job. It throws, with the text the run
 * ends on, as soon as one address cannot be logged on to.
 */
#include "engine/sharepoint_files/job_sharepoint_files.h"

#include "foundation/logging/logging.h"
#include "foundation/threads/thread_sync.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/unc_names.h"
#include "engine/scan/document_queue.h"
#include "foundation/text/format.h"
#include "foundation/text/ansi_text_file.h"
#include "jobmodel/settings_with_list.h"
#include "platform/rtl/exception.h"
#include "sharepoint/credential_store.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/sharepoint_path.h"
#include "sharepoint/url_credentials.h"

#include <QSet>

namespace scribane {

void ShowSharePointWorkIn(TEasySharePoint& sharePoint, IScanReporter& reporter)
{
    // Start and progress both forward the current work text; finishing sends an empty text, which
    // clears the status line.
    sharePoint.OnStartWork = [&reporter](TEasySharePoint&, const QString& work) { reporter.sharePointWork(work); };
    sharePoint.OnProgressWork = [&reporter](TEasySharePoint&, const QString& work) { reporter.sharePointWork(work); };
    sharePoint.OnFinishWork = [&reporter](TEasySharePoint&) { reporter.sharePointWork(QString()); };
}

TJobSharePointFiles::TJobSharePointFiles(IScanReporter* reporter, bool interactive)
    : FSharePoint(SharePointFactory().createSharePoint({QString(), true, TErrorBehavior::ebIgnore, true, false})),
      FInteractive(interactive)
{
    // The object may fail to be created; then no work texts are wired up.
    if (reporter && FSharePoint)
        ShowSharePointWorkIn(*FSharePoint, *reporter);
}

TJobSharePointFiles::~TJobSharePointFiles() = default;

namespace {

// The log-on found for the address, into the caller's user name and
// password; false when none is found.
bool findLogOn(const QString& urlNoCredentials, QString* userName, QString* password)
{
    // The user name goes into the address with an empty password, so the lookup matches a log-on
    // for that user. When `userName` is empty, any log-on for the address matches.
    const TUrlLogOn logOn = FindUrlLogOn(UrlWithCredentials(urlNoCredentials, *userName, QString()));
    if (!logOn.found())
        return false;
    *userName = logOn.userName;
    *password = logOn.password;
    return true;
}

} // namespace

bool AskSharePointLogOn(const QString& urlNoCredentials, QString* userName, QString* password)
{
    // A log-on found for the address answers without asking.
    if (findLogOn(urlNoCredentials, userName, password))
        return true;
    bool ok = false;
    const QString address = UrlWithCredentials(urlNoCredentials, *userName, QString());
    // The dialog is created and shown inside the main thread. `ok` and the out-parameters are
    // captured by reference and filled there before the call returns.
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
    // An accepted dialog with an empty password still counts as no log-on.
    return ok && !password->isEmpty();
}

namespace {

// The job's SharePoint addresses: the start folder it scans, the lines of
// its list file, the entries of its list of files (where the command line's
// documents and folders go).
QStringList sharePointAddressesOf(const TSettingsBaseWithList& job)
{
    QStringList entries;
    // File mode 0 is a start folder and 1 is a list file; any other mode reads the job's own list
    // of files.
    if (job.FileMode() == 0) { // a start folder
        entries << job.StartFolder();
    } else if (job.FileMode() == 1) { // a list file
        // An unreadable list file contributes no addresses here rather than aborting the check.
        try {
            entries << ReadAnsiTextFileLines(job.ListFileName());
        } catch (const Exception&) {
            // The scan reports a list file it cannot read.
        }
    } else {
        entries << SplitTextLines(job.ListOfFiles());
    }
    QStringList addresses;
    // Lines are trimmed, and only those that are SharePoint paths are kept, so blank lines and
    // local paths drop out.
    for (const QString& entry : std::as_const(entries))
        if (const QString address = entry.trimmed(); IsSharePointPath(address))
            addresses << address;
    return addresses;
}

// The user named in `address` when no password for it is to be had but
// from ~/.netrc (none in the address, none kept for the run or in the
// secret store, none held by a log-on of this run); else empty.
QString userWithoutPassword(const QString& address, QString* bare)
{
    QString userName;
    QString password;
    *bare = UrlNoCredentials(address, &userName, &password);
    // Nothing to fill when no user is named, the address carries its own password, or a password
    // is already remembered for this bare address and user.
    if (userName.isEmpty() || !password.isEmpty() || RememberedUrlPassword(*bare, userName))
        return QString();
    // A held network connection to the same UNC target counts only when it is for the same user
    // and has a password.
    if (const auto held = platform::NetConnections().credentialsFor(UncFromUrl(*bare));
        held && held->userName == userName && !held->password.isEmpty())
        return QString();
    return userName;
}

// Whether the server of `bare` (an address naming nobody) refuses it
// without a log-on; `reason` gets the server's refusal.
bool refusedWithoutLogOn(const QString& bare, QString* reason)
{
    // The probe is a separate object on the bare address, so it tests access with no credentials
    // at all.
    const std::unique_ptr<TEasySharePoint> probe =
        SharePointFactory().createSharePoint({bare, true, TErrorBehavior::ebIgnore, false, false});
    // A successful read of the file date means the server lets the address through without a
    // log-on. A missing probe object is treated the same way.
    if (!probe || probe->GetFileDate(nullptr, nullptr, nullptr, TErrorBehavior::ebDefault))
        return false;
    // Only a log-on failure counts as a refusal; any other failure is left for the scan to report.
    if (probe->LastOSError() != platform::NET_ERROR_LOGON_FAILURE)
        return false;
    *reason = platform::netFailureReason(platform::NET_ERROR_LOGON_FAILURE);
    // The server's collected errors stand in when no text exists for the failure code.
    if (reason->isEmpty())
        *reason = probe->GetErrors();
    return true;
}

} // namespace

void UseJobSharePointPassword(const TSettingsBaseWithList& job)
{
    // Without a legacy password there is nothing to remember.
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
    // This runs first, so a legacy password remembered here is found by the log-on lookups below.
    UseJobSharePointPassword(job);
    const QString netrc = NetrcFileName();
    // The servers that answered an address naming nobody without a log-on.
    QSet<QString> openServers;
    for (const QString& address : sharePointAddressesOf(job)) {
        QString userName;
        const QString bare = UrlNoCredentials(address, &userName, nullptr);
        const QString host = platform::RemotePath::fromUrl(bare).host();
        // The lookup uses the full address, including any user it names.
        const TUrlLogOn logOn = FindUrlLogOn(address);
        if (logOn.found()) {
            // Only a password taken from ~/.netrc is logged; other sources of a log-on pass
            // silently.
            if (logOn.fromNetrc)
                DefaultLogger()->logInfo(QStringLiteral("The password of %s on %s is taken from %s"),
                                         {logOn.userName, host, netrc});
            continue;
        }
        // A named user with no password anywhere ends the run. A refusal to use ~/.netrc (for
        // example, a file others may read) is given as the reason when there is one.
        if (!userName.isEmpty()) {
            const QString shown = UrlWithCredentials(bare, userName, QString());
            if (!logOn.netrcRefusal.isEmpty())
                throw Exception(Format(QStringLiteral("The SharePoint address %s needs the password of %s, and %s."),
                                       {shown, userName, logOn.netrcRefusal}));
            throw Exception(Format(
                QStringLiteral("The SharePoint address %s needs the password of %s, and a job run from the command "
                               "line cannot ask for it. Run the job once in the window and give the password in the "
                               "log-in dialog: it is then kept in the desktop's Secret Service for later runs. Where "
                               "no Secret Service answers (cron, no desktop), put it in %s as a line \"machine %s "
                               "login %s password PASSWORD\", the file readable by you alone (chmod 600)."),
                {shown, userName, netrc, host, userName}));
        }
        // Naming nobody, the address is reached as it is (a Kerberos ticket,
        // a library open to all), unless its server refuses that.
        const QString server = platform::uncServer(UncFromUrl(bare)).toLower();
        // Only servers that let an address through are cached; a refusal throws, so it is never
        // reached twice.
        if (openServers.contains(server))
            continue;
        QString reason;
        if (!refusedWithoutLogOn(bare, &reason)) {
            openServers.insert(server);
            continue;
        }
        const QString shown = UrlAsShown(bare);
        const QString netrcSays =
            logOn.netrcRefusal.isEmpty() ? QString() : QStringLiteral(" (") + logOn.netrcRefusal + QLatin1Char(')');
        throw Exception(Format(
            QStringLiteral("The SharePoint address %s names no user, and its server asks for a log-on: %s. A job run "
                           "from the command line cannot ask for one. Either name the user in the address (%s), its "
                           "password kept in the desktop's Secret Service (give it once in the log-in dialog of a run "
                           "in the window) or in %s, or put a line \"machine %s login USER password PASSWORD\" in "
                           "%s%s; the file readable by you alone (chmod 600)."),
            {shown, reason, UrlWithCredentials(shown, QStringLiteral("USER"), QString()), netrc, host, netrc,
             netrcSays}));
    }
}

bool TJobSharePointFiles::knownLogin(const QString& urlNoCredentials, QString* userName, QString* password)
{
    return findLogOn(urlNoCredentials, userName, password);
}

bool TJobSharePointFiles::askLogin(const QString& urlNoCredentials, QString* userName, QString* password)
{
    // Short-circuits, so a job nobody watches never reaches the dialog or the main thread.
    return FInteractive && AskSharePointLogOn(urlNoCredentials, userName, password);
}

bool TJobSharePointFiles::logOnRefused() const
{
    // Reflects only the shared object's most recent operation, so it must be read right after the
    // transfer it concerns.
    return FSharePoint->LastOSError() == platform::NET_ERROR_LOGON_FAILURE;
}

bool TJobSharePointFiles::download(const QString& url, const QString& localFile)
{
    // Each transfer repoints the one object, so a call must not rely on the address of a previous
    // call. Errors from setting the address are ignored; the transfer reports its own failure.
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
    // An absent optional becomes a null pointer, which leaves that time of the remote file
    // unchanged.
    const platform::FileTime* write = lastWrite ? &*lastWrite : nullptr;
    const platform::FileTime* access = lastAccess ? &*lastAccess : nullptr;
    return FSharePoint->SetFileDate(nullptr, write, access, TErrorBehavior::ebDefault);
}

QString TJobSharePointFiles::errors() const
{
    return FSharePoint->GetErrors();
}

} // namespace scribane
