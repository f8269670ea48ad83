#include "platform/olehost/cpu_pairing.h"

#include <utility>

namespace scribane::olehost {

namespace {

cpu_set_t onlyCpu(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return set;
}

// The binding a thread keeps between its waits (ThreadKeepsItsProcessor).
struct KeptBinding {
    int holds = 0;
    // The processor the thread is bound to and keeps, or -1.
    int cpu = -1;
    // What it had before.
    cpu_set_t before{};
};

thread_local KeptBinding kept;

} // namespace

ThreadOnItsProcessor::ThreadOnItsProcessor(bool bind)
{
    if (!bind)
        return;
    if (kept.cpu >= 0) {
        // Bound since an earlier wait: still there, unless someone else
        // gave the thread other processors, whose choice then stands.
        if (::sched_getcpu() == kept.cpu) {
            FCpu = kept.cpu;
            return;
        }
        kept.cpu = -1;
    }
    if (::sched_getaffinity(0, sizeof FBefore, &FBefore) != 0)
        return;
    const int cpu = ::sched_getcpu();
    if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &FBefore))
        return;
    // A thread that has one processor is bound to it already.
    if (CPU_COUNT(&FBefore) == 1) {
        FCpu = cpu;
        return;
    }
    const cpu_set_t only = onlyCpu(cpu);
    if (::sched_setaffinity(0, sizeof only, &only) != 0)
        return;
    FCpu = cpu;
    if (kept.holds > 0) {
        kept.cpu = cpu;
        kept.before = FBefore;
    } else {
        FBound = true;
    }
}

ThreadOnItsProcessor::~ThreadOnItsProcessor()
{
    if (FBound)
        ::sched_setaffinity(0, sizeof FBefore, &FBefore);
}

ThreadKeepsItsProcessor::ThreadKeepsItsProcessor()
{
    ++kept.holds;
}

ThreadKeepsItsProcessor::~ThreadKeepsItsProcessor()
{
    if (--kept.holds == 0)
        giveBackKeptProcessor();
}

void giveBackKeptProcessor()
{
    if (kept.cpu < 0)
        return;
    const int cpu = std::exchange(kept.cpu, -1);
    // Processors someone else gave the thread meanwhile stay.
    cpu_set_t now;
    if (::sched_getaffinity(0, sizeof now, &now) == 0 && CPU_COUNT(&now) == 1 && CPU_ISSET(cpu, &now))
        ::sched_setaffinity(0, sizeof kept.before, &kept.before);
}

ProcessorBinding::ProcessorBinding() : FKnown(::sched_getaffinity(0, sizeof FOwn, &FOwn) == 0) {}

int ProcessorBinding::follow(int cpu)
{
    if (!FKnown || cpu == FBound)
        return FBound;
    const bool bindable = cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &FOwn);
    if (bindable) {
        const cpu_set_t only = onlyCpu(cpu);
        if (::sched_setaffinity(0, sizeof only, &only) == 0) {
            FBound = cpu;
            return FBound;
        }
    }
    if (FBound >= 0 && ::sched_setaffinity(0, sizeof FOwn, &FOwn) == 0)
        FBound = -1;
    return FBound;
}

} // namespace scribane::olehost
