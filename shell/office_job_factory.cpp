// First cut: replaced by the Word job threads' factory.
#include "shell/office_job_factory.h"

#include "engine/email_thread.h"
#include "jobmodel/settings_with_list.h"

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
    bool getActiveApplication(const TSettingsBaseWithList&, ole::OleObject&) override { return false; }
    int killApplication(const QString&) override { return 0; }
};
} // namespace

std::shared_ptr<IOfficeJobFactory> emailThreadFactory()
{
    return std::make_shared<TEmailThreadFactory>();
}

} // namespace scribane
