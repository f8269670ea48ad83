#pragma once
// A machine whose every core is busy with other work, made by the bench
// itself: while a CoreLoad lives, one thread per core spins at normal
// priority. Its time is this process's own: the program's runs are measured
// as the children this process waited for.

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

private:
    std::atomic<bool> FStop{false};
    std::vector<pthread_t> FThreads;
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
