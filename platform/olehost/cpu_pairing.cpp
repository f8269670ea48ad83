#include "platform/olehost/cpu_pairing.h"

namespace scribane::olehost {

namespace {

cpu_set_t onlyCpu(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return set;
}

} // namespace

ThreadOnItsProcessor::ThreadOnItsProcessor(bool bind)
{
    if (!bind || ::sched_getaffinity(0, sizeof FBefore, &FBefore) != 0)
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
    if (::sched_setaffinity(0, sizeof only, &only) == 0) {
        FCpu = cpu;
        FBound = true;
    }
}

ThreadOnItsProcessor::~ThreadOnItsProcessor()
{
    if (FBound)
        ::sched_setaffinity(0, sizeof FBefore, &FBefore);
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
