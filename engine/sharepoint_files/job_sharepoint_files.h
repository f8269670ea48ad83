#pragma once
// The job thread's SharePoint access for its documents: one SharePoint
// object (made in the job thread, its work shown through the main thread)
// pointed at each document's address in turn. A document whose address has
// no password takes the one of the log-on made for its library in this run,
// else the user is asked in the log-in dialog (in the main thread; never in
// service mode).

#include "engine/sharepoint_files/sharepoint_files.h"

#include <memory>

namespace scribane {

class TEasySharePoint;

// The user name and password for `urlNoCredentials`: those of the log-on of
// this run that holds the library, else the log-in dialog's (shown in the
// main thread, the calling thread waiting). False when the user cancels.
bool AskSharePointLogOn(const QString& urlNoCredentials, QString* userName, QString* password);

class TSettingsBaseWithList;
class IScanReporter;

// Shows the object's work texts in the job's status window (its SharePoint
// line) through `reporter`.
void ShowSharePointWorkIn(TEasySharePoint& sharePoint, IScanReporter& reporter);

// For a job that runs with nobody to ask: raises, with the text the run ends
// with, when one of its SharePoint addresses (the start folder it scans, the
// entries of its list of files) names a user whose password is nowhere to be
// had: not in the address, not kept for this run or in the desktop's Secret
// Service, not held by a log-on of this run.
// A job's SharePointPassword (its settings file's) serves them first.
void CheckUnattendedSharePointLogOns(const TSettingsBaseWithList& job);

// Keeps the job's SharePointPassword for this run for each of its SharePoint
// addresses that names a user whose password is nowhere else to be had.
void UseJobSharePointPassword(const TSettingsBaseWithList& job);

class TJobSharePointFiles : public ISharePointFiles {
public:
    // The transfers show in the status window through `reporter`, when given.
    explicit TJobSharePointFiles(IScanReporter* reporter = nullptr);
    ~TJobSharePointFiles() override;

    bool askLogin(const QString& urlNoCredentials, QString* userName, QString* password) override;
    bool download(const QString& url, const QString& localFile) override;
    bool upload(const QString& localFile, const QString& url) override;
    bool setFileDate(const QString& url, std::optional<platform::FileTime> lastWrite,
                     std::optional<platform::FileTime> lastAccess) override;
    QString errors() const override;

private:
    std::unique_ptr<TEasySharePoint> FSharePoint;
};

} // namespace scribane
