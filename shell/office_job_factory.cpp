// The Word job threads' factory: TEmailThread jobs, a running Word found
// through the engine's connection, and this user's Word processes ended by
// their program name.
#include "shell/office_job_factory.h"

#include "engine/email_thread.h"
#include "engine/office_connection.h"
#include "foundation/logging/logging.h"
#include "jobmodel/settings_with_list.h"
#include "platform/system/processes.h"

namespace scribane {

namespace {
// Each member answers for TEmailThread: its identity, its thread start and its application lookup.
class TEmailThreadFactory : public IOfficeJobFactory {
public:
    TOfficeIdentity identity() const override { return TEmailThread::officeIdentity(); }

    IJobControl* startJob(std::unique_ptr<TSettingsBaseWithList> settings, IJobStatusWindow* status,
                          bool interactive) override
    {
        // Ownership of the settings moves into the started job; the returned control is what the
        // caller keeps.
        return TOfficeThread::startJob<TEmailThread>(std::move(settings), status, interactive);
    }

    bool getActiveApplication(const TSettingsBaseWithList& settings, ole::OleObject& application) override
    {
        // The lookup is keyed by the settings' AppVersion and this factory's identity. The result
        // is whatever TOfficeConnection reports.
        return TOfficeConnection::getActiveApplication(settings.AppVersion(), identity(), application);
    }

    int killApplication(const QString& processName) override
    {
        int ended = 0;
        // Only processes of the current user with this exact name are listed. An empty list
        // returns 0.
        for (const std::int64_t pid : platform::processesOfThisUserNamed(processName)) {
            DefaultLogger()->logDebug(QStringLiteral("ending process %d (%s)"),
                                      {static_cast<long long>(pid), processName});
            // Only processes that endProcess reports as ended are counted. For example, three
            // matches with one refusal give 2.
            if (platform::endProcess(pid, true))
                ++ended;
        }
        return ended;
    }
};
} // namespace

std::shared_ptr<IOfficeJobFactory> emailThreadFactory()
{
    // Each call makes a separate factory under shared ownership.
    return std::make_shared<TEmailThreadFactory>();
}

} // namespace scribane
