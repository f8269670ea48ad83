/*
 * Keeps every core busy with spinning threads while a CoreLoad lives, and reads the processor time
 * of this process and of its waited-for children. The destructor's stop flag ends the spinning
 * threads before they are joined.
 */
#include "bench/job_support/core_load.h"

#include <sys/resource.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

namespace scribane::bench {

namespace {

// Seconds and microseconds of a rusage time as one value in seconds.
double secondsOf(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// Work that keeps a core busy and that the compiler cannot drop.
void* spin(void* stop)
{
    auto* flag = static_cast<std::atomic<bool>*>(stop);
    volatile unsigned long long sink = 1;
    // A relaxed load is enough: the flag only ever goes from false to true, and the loop just
    // needs to see that eventually.
    while (!flag->load(std::memory_order_relaxed))
        for (int i = 0; i < 10000; ++i)
            sink = sink * 6364136223846793005ULL + 1442695040888963407ULL;
    return nullptr;
}

} // namespace

CoreLoad::CoreLoad()
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // Stops at the first thread that cannot be created; the object throws only if no thread at all
    // started.
    for (unsigned i = 0; i < cores; ++i) {
        pthread_t thread{};
        if (::pthread_create(&thread, nullptr, spin, &FStop) != 0)
            break;
        FThreads.push_back(thread);
    }
    if (FThreads.empty())
        throw std::runtime_error("the load's threads cannot be started");
}

CoreLoad::~CoreLoad()
{
    // Must be set before joining, or the join would wait on a loop that never ends.
    FStop = true;
    for (pthread_t thread : FThreads)
        ::pthread_join(thread, nullptr);
}

ProcessorTime processorTimeNow()
{
    rusage self{};
    rusage children{};
    ::getrusage(RUSAGE_SELF, &self);
    ::getrusage(RUSAGE_CHILDREN, &children);
    // The children's share counts only children that have ended and been waited for.
    return {secondsOf(self.ru_utime) + secondsOf(self.ru_stime),
            secondsOf(children.ru_utime) + secondsOf(children.ru_stime)};
}

double processorSeconds(const ProcessorTime& before, const ProcessorTime& after)
{
    return (after.self - before.self) + (after.children - before.children);
}

} // namespace scribane::bench
