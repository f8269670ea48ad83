#pragma once
// The main window's part in running jobs: it counts them (so it can refuse to
// close while one runs) and forgets a job when its thread ends. The shell
// installs its main window here; without one, jobs run without a host.

namespace scribane {

class IJobControl;

class IJobHost {
public:
    virtual ~IJobHost() = default;
    // Main thread, while the job thread is built.
    virtual void increaseThreadCount() = 0;
    // Main thread, through a hand-off at the end of the job.
    virtual void reduceThreadCount() = 0;
    // Any thread: the job's thread is about to be freed.
    virtual void jobFinished(IJobControl* job) = 0;
};

// The installed host (null when none); main thread installs it.
IJobHost* jobHost();
void setJobHost(IJobHost* host);

} // namespace scribane
