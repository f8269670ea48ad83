// A client thread and its Word host kept on one processor while they hand
// messages back and forth: the waiting thread is bound only for the wait and
// gets exactly the processors it had back, however the wait ends; the host
// binds to the processor the client waits on and follows it, and neither
// side looks for a message while the other is bound to its processor.
#include "platform/olehost/cpu_pairing.h"

#include "channel_pair.h"
#include "host_test_support.h"
#include "processor_sets.h"
#include "platform/ole/ole_object.h"
#include "platform/ole/progid.h"
#include "platform/olehost/host_channel.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace scribane;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;
using namespace std::chrono_literals;

namespace {

std::vector<int> hostCpus(std::int64_t pid)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    EXPECT_EQ(::sched_getaffinity(static_cast<pid_t>(pid), sizeof set, &set), 0);
    return cpusOf(set);
}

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

// Within a hold the first wait's binding is kept through the next ones and
// between them, on the same processor; when the hold ends the thread has
// exactly the processors it had (the inverse), for every set. Nested holds
// give them back only at the outermost end, and after the hold each wait
// gives them back again.
TEST(ThreadKeepsItsProcessor, KeepsTheBindingBetweenWaitsAndGivesItBackAtTheEnd)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    for (const std::vector<int>& cpus : generatedSets(all)) {
        inThreadOn(cpus, [&] {
            {
                const ThreadKeepsItsProcessor keep;
                int first = -1;
                for (int wait = 0; wait < 4; ++wait) {
                    {
                        const ThreadOnItsProcessor bound(true);
                        ASSERT_GE(bound.cpu(), 0);
                        if (first < 0)
                            first = bound.cpu();
                        EXPECT_EQ(bound.cpu(), first);
                        EXPECT_EQ(::sched_getcpu(), first);
                    }
                    EXPECT_NE(std::find(cpus.begin(), cpus.end(), first), cpus.end());
                    EXPECT_EQ(ownCpus(), std::vector<int>{first});
                    {
                        const ThreadKeepsItsProcessor inner;
                    }
                    EXPECT_EQ(ownCpus(), std::vector<int>{first});
                }
            }
            EXPECT_EQ(ownCpus(), cpus);
            {
                const ThreadOnItsProcessor bound(true);
            }
            EXPECT_EQ(ownCpus(), cpus);
        });
    }
}

// Asked in the middle of a hold (before a thread or a process is started),
// the processors come back at once, a thread started then has all of them,
// and the next wait binds again; a wait left by an error keeps the binding
// as any other; with nothing kept, asking changes nothing.
TEST(ThreadKeepsItsProcessor, GivesTheProcessorsBackAtOnceWhenAsked)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    inThreadOn(all, [&] {
        {
            const ThreadKeepsItsProcessor keep;
            try {
                const ThreadOnItsProcessor bound(true);
                throw std::runtime_error("host gone");
            } catch (const std::runtime_error&) {
            }
            EXPECT_EQ(ownCpus().size(), 1u);
            giveBackKeptProcessor();
            EXPECT_EQ(ownCpus(), all);
            std::vector<int> born;
            std::thread([&] { born = ownCpus(); }).join();
            EXPECT_EQ(born, all);
            {
                const ThreadOnItsProcessor bound(true);
                EXPECT_GE(bound.cpu(), 0);
            }
            EXPECT_EQ(ownCpus().size(), 1u);
        }
        EXPECT_EQ(ownCpus(), all);
        giveBackKeptProcessor();
        EXPECT_EQ(ownCpus(), all);
    });
}

// A thread started while its starter keeps a processor is born with every
// processor the starter had before its binding: not the kept one alone, and
// none it did not have (the inverse); the starter's next wait binds again.
// For every set.
TEST(ThreadKeepsItsProcessor, AThreadItStartsIsBornWithTheProcessorsItHadBefore)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    for (const std::vector<int>& cpus : generatedSets(all)) {
        inThreadOn(cpus, [&] {
            const ThreadKeepsItsProcessor keep;
            {
                const ThreadOnItsProcessor bound(true);
                ASSERT_GE(bound.cpu(), 0);
            }
            std::vector<int> born;
            threadOffKeptProcessor([&] { born = ownCpus(); }).join();
            EXPECT_EQ(born, cpus);
            {
                const ThreadOnItsProcessor bound(true);
                EXPECT_EQ(ownCpus(), std::vector<int>{bound.cpu()});
            }
        });
    }
}

// Processors someone else gives the thread during a hold stand: moved off
// its processor, the thread's next wait binds within them, and the end of
// the hold leaves them, whether the thread was moved or not.
TEST(ThreadKeepsItsProcessor, ProcessorsSomeoneElseGaveStand)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    inThreadOn(all, [&] {
        const pid_t self = ::gettid();
        const auto setBySomeoneElse = [self](const std::vector<int>& cpus) {
            std::thread([&] {
                const cpu_set_t set = setOf(cpus);
                EXPECT_EQ(::sched_setaffinity(self, sizeof set, &set), 0);
            }).join();
        };
        std::vector<int> others;
        {
            const ThreadKeepsItsProcessor keep;
            int first = -1;
            {
                const ThreadOnItsProcessor bound(true);
                first = bound.cpu();
            }
            ASSERT_GE(first, 0);
            for (int cpu : all)
                if (cpu != first)
                    others.push_back(cpu);
            setBySomeoneElse(others);
            {
                const ThreadOnItsProcessor bound(true);
                EXPECT_NE(std::find(others.begin(), others.end(), bound.cpu()), others.end());
            }
        }
        EXPECT_EQ(ownCpus(), others);

        const cpu_set_t every = setOf(all);
        ASSERT_EQ(::sched_setaffinity(0, sizeof every, &every), 0);
        std::vector<int> wider;
        {
            const ThreadKeepsItsProcessor keep;
            {
                const ThreadOnItsProcessor bound(true);
                wider = {bound.cpu()};
            }
            wider.push_back(wider.front() == all.front() ? all.back() : all.front());
            std::sort(wider.begin(), wider.end());
            setBySomeoneElse(wider);
        }
        EXPECT_EQ(ownCpus(), wider);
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

// Starting a host gives back a processor its caller keeps, so that no host
// (nor the thread that starts them) is born on it: a host started during a
// hold then follows its caller to every processor the caller may use.
TEST_F(PairedWordHost, AHostStartedWhileItsCallerKeepsAProcessorFollowsItAnywhere)
{
    const std::vector<int> all = ownCpus();
    SKIP_WITH_ONE_PROCESSOR(all);
    inThreadOn(all, [&] {
        const ole::OleObject first = ole::createOleObject(QStringLiteral("Word.Application"));
        ole::OleObject second;
        {
            const ThreadKeepsItsProcessor keep;
            EXPECT_EQ(first.get(QStringLiteral("Version")).toString(), QStringLiteral("16.0"));
            ASSERT_EQ(ownCpus().size(), 1u);
            second = ole::createOleObject(QStringLiteral("Word.Application"));
        }
        ASSERT_NE(pidOf(second), pidOf(first));
        for (int cpu : all) {
            const cpu_set_t one = setOf({cpu});
            ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
            EXPECT_EQ(second.get(QStringLiteral("Version")).toString(), QStringLiteral("16.0"));
            EXPECT_EQ(hostCpus(pidOf(second)), std::vector<int>{cpu});
        }
        const cpu_set_t set = setOf(all);
        ASSERT_EQ(::sched_setaffinity(0, sizeof set, &set), 0);
        first.call(QStringLiteral("Quit"));
        second.call(QStringLiteral("Quit"));
    });
}
