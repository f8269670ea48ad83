// A client thread and its Word host kept on one processor while they hand
// messages back and forth: the waiting thread is bound only for the wait and
// gets exactly the processors it had back, however the wait ends; the host
// binds to the processor the client waits on and follows it, and neither
// side looks for a message while the other is bound to its processor.
#include "platform/olehost/cpu_pairing.h"

#include "channel_pair.h"
#include "host_test_support.h"
#include "platform/ole/ole_object.h"
#include "platform/ole/progid.h"
#include "platform/olehost/host_channel.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace scribane;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;
using namespace std::chrono_literals;

namespace {

std::vector<int> cpusOf(const cpu_set_t& set)
{
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    return cpus;
}

std::vector<int> ownCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    return cpusOf(set);
}

cpu_set_t setOf(const std::vector<int>& cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : cpus)
        CPU_SET(cpu, &set);
    return set;
}

// Runs `body` in a thread of its own whose processors are `cpus`.
void inThreadOn(const std::vector<int>& cpus, const std::function<void()>& body)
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
std::vector<std::vector<int>> generatedSets(const std::vector<int>& all)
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

std::vector<int> hostCpus(std::int64_t pid)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(static_cast<pid_t>(pid), sizeof set, &set), 0);
    return cpusOf(set);
}

// Whether this system lets a thread bind itself to one of its processors
// (a sandbox may refuse it; the program then runs unbound).
bool bindingAllowed(const std::vector<int>& all)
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

} // namespace

// While bound, the thread runs on the one processor it was on, one it had;
// after, it has exactly the processors it had before (the inverse), for
// every set of processors; a thread not asked to bind is left alone.
TEST(ThreadOnItsProcessor, BindsForItsLifeAndGivesTheProcessorsBack)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    for (const std::vector<int>& cpus : generatedSets(all)) {
        inThreadOn(cpus, [&] {
            for (int round = 0; round < 3; ++round) {
                {
                    const ThreadOnItsProcessor bound(true);
                    ASSERT_GE(bound.cpu(), 0);
                    EXPECT_NE(std::find(cpus.begin(), cpus.end(), bound.cpu()), cpus.end());
                    EXPECT_EQ(ownCpus(), std::vector<int>{bound.cpu()});
                    EXPECT_EQ(::sched_getcpu(), bound.cpu());
                }
                EXPECT_EQ(ownCpus(), cpus);
                const ThreadOnItsProcessor unbound(false);
                EXPECT_EQ(unbound.cpu(), -1);
                EXPECT_EQ(ownCpus(), cpus);
            }
        });
    }
}

// A wait left by an error gives the processors back as well.
TEST(ThreadOnItsProcessor, AWaitEndedByAnErrorGivesTheProcessorsBack)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    inThreadOn(all, [&] {
        try {
            const ThreadOnItsProcessor bound(true);
            ASSERT_EQ(ownCpus().size(), 1u);
            throw std::runtime_error("host gone");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(ownCpus(), all);
    });
}

// The binding follows any processor the thread had at its start and goes
// back to all of them on any other value, whatever came before (a fixed
// seed's sequence of requests, processors outside its set among them).
TEST(ProcessorBinding, FollowsOnlyProcessorsItHadAndOtherwiseGoesBack)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    std::mt19937 random(1973);
    for (const std::vector<int>& cpus : generatedSets(all)) {
        inThreadOn(cpus, [&] {
            ProcessorBinding binding;
            EXPECT_EQ(binding.boundTo(), -1);
            for (int step = 0; step < 12; ++step) {
                const int pick = static_cast<int>(random() % (all.size() + 3));
                const int wanted = pick < int(all.size()) ? all[pick] : pick == int(all.size()) ? -1 : CPU_SETSIZE + pick;
                const bool had = std::find(cpus.begin(), cpus.end(), wanted) != cpus.end();
                EXPECT_EQ(binding.follow(wanted), had ? wanted : -1) << wanted;
                EXPECT_EQ(binding.boundTo(), had ? wanted : -1);
                EXPECT_EQ(ownCpus(), had ? std::vector<int>{wanted} : cpus) << wanted;
            }
            binding.follow(-1);
            EXPECT_EQ(ownCpus(), cpus);
        });
    }
}

// The host's side binds to the processor each request says its client
// waits on, and unbinds for a request that names none or one it may not use.
TEST(HostChannel, TheHostFollowsTheProcessorItsClientWaitsOn)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    ChannelPair channels;
    std::vector<int> wanted;
    for (int cpu : all)
        wanted.push_back(cpu);
    wanted.push_back(-1);
    wanted.push_back(CPU_SETSIZE + 1);
    wanted.push_back(all.back());
    std::vector<std::vector<int>> seen;
    std::thread host([&] {
        while (const std::optional<QByteArray> request = channels.host->read()) {
            seen.push_back(ownCpus());
            channels.host->write(*request);
        }
    });
    for (int cpu : wanted) {
        channels.client->waitOn(cpu);
        channels.client->write("which");
        EXPECT_EQ(channels.client->read(std::chrono::steady_clock::now() + 20s), QByteArray("which"));
        const bool bindable = std::find(all.begin(), all.end(), cpu) != all.end();
        EXPECT_EQ(seen.back(), bindable ? std::vector<int>{cpu} : all) << cpu;
    }
    ::shutdown(channels.clientFd, SHUT_RDWR);
    host.join();
}

namespace {

class PairedWordHost : public WordHostTest {};

} // namespace

// Through the Word host as the program runs it: during a call the host is
// on the caller's processor and follows it to each next one; after every
// call, one that ends the host among them, the caller has exactly its own
// processors back.
TEST_F(PairedWordHost, TheHostFollowsItsCallerAndTheCallerKeepsItsProcessors)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    inThreadOn(all, [&] {
        const ole::OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        const std::int64_t pid = pidOf(word);
        for (const std::vector<int>& cpus : generatedSets(all)) {
            const cpu_set_t set = setOf(cpus);
            ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
            // A thread of one processor stays on it, and the host with it.
            EXPECT_EQ(word.get(QStringLiteral("Version")).toString(), QStringLiteral("16.0"));
            const std::vector<int> host = hostCpus(pid);
            ASSERT_EQ(host.size(), 1u);
            if (cpus.size() == 1) {
                EXPECT_EQ(host, cpus);
            }
            EXPECT_EQ(ownCpus(), cpus);
        }
        const cpu_set_t set = setOf(all);
        ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
        word.call(QStringLiteral("Quit"));
    });
    inThreadOn(all, [&] {
        arm(QStringLiteral("crash.Version"));
        const ole::OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        EXPECT_THROW(word.get(QStringLiteral("Version")), Exception);
        EXPECT_EQ(ownCpus(), all);
    });
}
