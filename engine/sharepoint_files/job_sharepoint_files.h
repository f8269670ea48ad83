#pragma once
// The job thread's SharePoint access for its documents: one SharePoint
// object (made in the job thread, its work shown through the main thread)
// pointed at each document's address in turn. A document whose address has
// no password takes the one of the log-on made for its library in this run,
// else the user is asked in the log-in dialog (in the main thread; never in
// service mode).

#include "engine/sharepoint_files/sharepoint_files.h"
#include "sharepoint/url_log_on.h"

#include <memory>

namespace scribane {

class TEasySharePoint;

// The user name and password for `urlNoCredentials`: the log-on found for
// it (sharepoint/url_log_on.h; its user name too, when `userName` is
// empty), else the log-in dialog's (shown in the main thread, the calling
// thread waiting). False when the user cancels.
bool AskSharePointLogOn(const QString& urlNoCredentials, QString* userName, QString* password);

class TSettingsBaseWithList;
class IScanReporter;

// Shows the object's work texts in the job's status window (its SharePoint
// line) through `reporter`.
void ShowSharePointWorkIn(TEasySharePoint& sharePoint, IScanReporter& reporter);

// For a job that runs with nobody to ask, each of its SharePoint addresses
// (the start folder it scans, the entries of its list of files): the
// log-on is found as everywhere (sharepoint/url_log_on.h), a
// SharePointPassword read from an older settings file serving a user named
// where nothing else does. Raises, with the text the run ends with, saying
// where to put a log-on, when an address names a user whose password is
// nowhere, and when an address names nobody, ~/.netrc has no entry for its
// host and the server asks for a log-on the run cannot give (it is asked
// once per server); a ~/.netrc that others may read is not used and the
// text says so.
void CheckUnattendedSharePointLogOns(const TSettingsBaseWithList& job);

// Keeps a job's SharePointPassword (read from a settings file of an earlier
// version) for this run for each of its SharePoint addresses that names a
// user whose password is nowhere else to be had.
void UseJobSharePointPassword(const TSettingsBaseWithList& job);

class TJobSharePointFiles : public ISharePointFiles {
public:
    // The transfers show in the status window through `reporter`, when
    // given; a job nobody watches (`interactive` false) never shows the
    // log-in dialog.
    explicit TJobSharePointFiles(IScanReporter* reporter = nullptr, bool interactive = true);
    ~TJobSharePointFiles() override;

    bool knownLogin(const QString& urlNoCredentials, QString* userName, QString* password) override;
    bool askLogin(const QString& urlNoCredentials, QString* userName, QString* password) override;
    bool download(const QString& url, const QString& localFile) override;
    bool logOnRefused() const override;
    bool upload(const QString& localFile, const QString& url) override;
    bool setFileDate(const QString& url, std::optional<platform::FileTime> lastWrite,
                     std::optional<platform::FileTime> lastAccess) override;
    QString errors() const override;

private:
    std::unique_ptr<TEasySharePoint> FSharePoint;
    bool FInteractive;
};

} // namespace scribane
