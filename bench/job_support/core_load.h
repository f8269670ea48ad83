#pragma once
// A machine whose every core is busy with other work, made by the bench
// itself: while a CoreLoad lives, one thread per core spins at normal
// priority. The processor time those threads take is known, so a measurement
// of this process's own time can leave it out.

#include <atomic>
#include <ctime>
#include <vector>

#include <pthread.h>

namespace scribane::bench {

class CoreLoad {
public:
    CoreLoad();
    ~CoreLoad();
    CoreLoad(const CoreLoad&) = delete;
    CoreLoad& operator=(const CoreLoad&) = delete;

    // The processor time the load's threads have taken so far, in seconds.
    double cpuSeconds() const;
    int threads() const { return int(FThreads.size()); }

private:
    std::atomic<bool> FStop{false};
    std::vector<pthread_t> FThreads;
    std::vector<clockid_t> FClocks;
};

// The processor time (user and system) of this process's threads and of
// the children it has waited for, in seconds.
struct ProcessorTime {
    double self = 0;
    double children = 0;
};
ProcessorTime processorTimeNow();
// The processor time of this process and its waited-for children between two readings.
double processorSeconds(const ProcessorTime& before, const ProcessorTime& after);

} // namespace scribane::bench
