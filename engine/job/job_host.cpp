/*
 * Holds the one installed job host in an atomic pointer, so any thread can read it while the main
 * thread sets it.
 */
#include "engine/job/job_host.h"

#include <atomic>

namespace scribane {

namespace {
// Starts null: until a host is stored, jobHost returns null.
std::atomic<IJobHost*> installedHost{nullptr};
}

IJobHost* jobHost()
{
    return installedHost.load();
}

void setJobHost(IJobHost* host)
{
    installedHost.store(host);
}

} // namespace scribane
