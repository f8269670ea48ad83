#pragma once
// The job thread's SharePoint access for its documents: one SharePoint
// object (made in the job thread, its work shown through the main thread)
// pointed at each document's address in turn. A document whose address has
// no password takes the one of the log-on made for its library in this run,
// else the user is asked in the log-in dialog (in the main thread; never in
// service mode).

#include "engine/sharepoint_files.h"

#include <memory>

namespace scribane {

class TEasySharePoint;

class TJobSharePointFiles : public ISharePointFiles {
public:
    TJobSharePointFiles();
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
