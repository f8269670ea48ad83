// The Word job threads' factory: TEmailThread jobs, a running Word found
// through the engine's connection, and this user's Word hosts ended through
// the host registry.
#include "shell/main_window/office_job_factory.h"

#include "engine/job/email_thread.h"
#include "engine/connection/office_connection.h"
#include "jobmodel/settings_with_list.h"
#include "platform/olehost/host_registry.h"

namespace scribane {

namespace {
class TEmailThreadFactory : public IOfficeJobFactory {
public:
    TOfficeIdentity identity() const override { return TEmailThread::officeIdentity(); }

    IJobControl* startJob(std::unique_ptr<TSettingsBaseWithList> settings, IJobStatusWindow* status,
                          bool interactive) override
    {
        return TOfficeThread::startJob<TEmailThread>(std::move(settings), status, interactive);
    }

    bool getActiveApplication(const TSettingsBaseWithList& settings, ole::OleObject& application) override
    {
        return TOfficeConnection::getActiveApplication(settings.AppVersion(), identity(), application);
    }

    int killApplication() override { return olehost::endAllHosts(); }
};
} // namespace

std::shared_ptr<IOfficeJobFactory> emailThreadFactory()
{
    return std::make_shared<TEmailThreadFactory>();
}

} // namespace scribane
