#pragma once
// Sets of processors for the tests of threads bound to one: this process's
// own, sets drawn from them, and a thread run on a given set.

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sched.h>
#include <thread>
#include <vector>

namespace scribane::olehost::testing {

inline std::vector<int> cpusOf(const cpu_set_t& set)
{
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

inline std::vector<int> ownCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    return cpusOf(set);
}

inline cpu_set_t setOf(const std::vector<int>& cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus)
        CPU_SET(cpu, &set);
    return set;
}

// Runs `body` in a thread of its own whose processors are `cpus`.
inline void inThreadOn(const std::vector<int>& cpus, const std::function<void()>& body)
{
    std::thread thread([&] {
        const cpu_set_t set = setOf(cpus);
        ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
        body();
    });
    thread.join();
}

// Sets of processors drawn from those this process may use: every single
// one, all of them, and random ones from a fixed seed.
inline std::vector<std::vector<int>> generatedSets(const std::vector<int>& all)
{
    std::vector<std::vector<int>> sets;
    for (int cpu : all)
        sets.push_back({cpu});
    sets.push_back(all);
    std::mt19937 random(73);
    for (int i = 0; i < 24; ++i) {
        std::vector<int> set;
        for (int cpu : all)
            if (random() % 2)
                set.push_back(cpu);
        if (set.empty())
            set.push_back(all[random() % all.size()]);
        sets.push_back(set);
    }
    return sets;
}

// Whether this system lets a thread bind itself to one of its processors
// (a sandbox may refuse it; the program then runs unbound).
inline bool bindingAllowed(const std::vector<int>& all)
{
    bool allowed = false;
    std::thread probe([&] {
        const cpu_set_t one = setOf({all.front()});
        allowed = ::sched_setaffinity(0, sizeof one, &one) == 0;
    });
    probe.join();
    return allowed;
}

#define SKIP_WITH_ONE_PROCESSOR(all)                                                                                   \
    do {                                                                                                               \
        if ((all).size() < 2)                                                                                          \
            GTEST_SKIP() << "one processor: nothing to bind";                                                          \
        if (!bindingAllowed(all))                                                                                      \
            GTEST_SKIP() << "this system refuses binding a thread to a processor";                                     \
    } while (false)

} // namespace scribane::olehost::testing
