// A host connection's messages through memory the two processes share: each
// side sees the other's message in its box, a long one over the socket, and
// a side that went, a deadline or memory that is not a channel's is told as
// the socket alone tells it.
#include "platform/olehost/host_channel.h"

#include "channel_pair.h"
#include "platform/olehost/host_wire.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/mman.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace scribane;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;
using namespace std::chrono_literals;

namespace {

QByteArray message(qsizetype size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

// Whether anything waits on a socket.
bool socketHasBytes(int fd)
{
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

} // namespace

// Requests and replies of every size go through in turn; only those past a
// box cross the socket.
TEST(HostChannel, MessagesOfEverySizeGoBothWaysInTurn)
{
    ChannelPair channels;
    ASSERT_TRUE(channels.client->isShared());
    ASSERT_TRUE(channels.host->isShared());
    const qsizetype sizes[] = {0, 1, 100, HostChannel::BoxCapacity - 1, HostChannel::BoxCapacity,
                               HostChannel::BoxCapacity + 1, 3 * HostChannel::BoxCapacity, 5};
    std::thread host([&] {
        for (;;) {
            const std::optional<QByteArray> request = channels.host->read();
            if (!request)
                return;
            // The reply: the request reversed.
            QByteArray reply = *request;
            std::reverse(reply.begin(), reply.end());
            channels.host->write(reply);
        }
    });
    for (int round = 0; round < 3; ++round) {
        for (const qsizetype size : sizes) {
            const QByteArray request = message(size, static_cast<char>(round + size));
            channels.client->write(request);
            const std::optional<QByteArray> reply = channels.client->read(std::chrono::steady_clock::now() + 20s);
            ASSERT_TRUE(reply) << size;
            QByteArray expected = request;
            std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(*reply, expected) << size;
            EXPECT_FALSE(channels.client->hasBuffered()) << size;
            // What fits its box leaves nothing on the socket.
            EXPECT_FALSE(socketHasBytes(channels.clientFd)) << size;
        }
    }
    ::shutdown(channels.clientFd, SHUT_RDWR);
    host.join();
}

// A reader that had to sleep is woken by the message; one that waits past
// its deadline is told so; one whose peer went reads the end.
TEST(HostChannel, ASleepingReaderWakesForTheMessageTheDeadlineOrThePeersEnd)
{
    ChannelPair channels;
    auto late = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(60ms);
        channels.client->write("late");
    });
    const auto started = std::chrono::steady_clock::now();
    const std::optional<QByteArray> got = channels.host->read(started + 20s);
    late.get();
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, QByteArray("late"));

    EXPECT_THROW(channels.host->read(std::chrono::steady_clock::now() + 30ms), EHostWireTimeout);

    auto gone = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(50ms);
        ::shutdown(channels.clientFd, SHUT_RDWR);
    });
    EXPECT_FALSE(channels.host->read(std::chrono::steady_clock::now() + 20s));
    gone.get();
}

// A message waiting in its box is buffered; one past the bound is refused
// before anything is told.
TEST(HostChannel, AMessageInItsBoxIsBufferedAndOnePastTheBoundIsRefused)
{
    ChannelPair channels;
    channels.client->write("waiting");
    EXPECT_TRUE(channels.host->hasBuffered());
    EXPECT_EQ(channels.host->read(), QByteArray("waiting"));
    EXPECT_FALSE(channels.host->hasBuffered());
    // A long message past the bound is refused before anything is told.
    EXPECT_THROW(channels.client->write(QByteArray(qsizetype(wire::MaxMessageSize) + 1, 'x')), EHostWireError);
    EXPECT_FALSE(channels.host->hasBuffered());
}

// Memory that is not a channel's (the wrong size, or a size not sealed) is
// refused, and the socket alone still carries messages.
TEST(HostChannel, MemoryThatIsNotAChannelsIsRefused)
{
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const auto memoryOf = [](std::size_t size, bool sealed) {
        const int fd = ::memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
        if (sealed)
            ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW);
        return fd;
    };
    const std::size_t size = 4096 + 2 * std::size_t(HostChannel::BoxCapacity);
    for (const auto& [bytes, sealed] : {std::pair{size, false}, std::pair{size / 2, true}, std::pair{size, true}}) {
        const int memory = memoryOf(bytes, sealed);
        EXPECT_THROW(HostChannel::adopt(pair[1], memory), EHostWireError) << bytes << sealed;
        ::close(memory);
    }
    const int notMemory = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_THROW(HostChannel::adopt(pair[1], notMemory), EHostWireError);
    ::close(notMemory);

    HostChannel client(pair[0]);
    HostChannel host(pair[1]);
    EXPECT_FALSE(client.isShared());
    client.write("plain");
    EXPECT_EQ(host.read(), QByteArray("plain"));
    ::close(pair[0]);
    ::close(pair[1]);
}

namespace {

// Waits up to `limit` for `condition`; whether it held.
template <typename Condition>
bool becomes(Condition condition, std::chrono::milliseconds limit = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(100us);
    }
    return true;
}

} // namespace

// A side waiting for an answer sleeps, costing no processor, unless the
// other side said the answer is microseconds away, and then only for a
// moment: whatever the host does or says after taking the request, the
// client ends up asleep, and the answer still wakes it.
TEST(HostChannel, AWaitingSideSleepsUnlessItsAnswerWasSaidToBeNear)
{
    enum class Host { TakesNothing, TellsNothing, TellsLater, KeepsTellingNear };
    for (const Host host : {Host::TakesNothing, Host::TellsNothing, Host::TellsLater, Host::KeepsTellingNear}) {
        ChannelPair channels;
        channels.client->write("request");
        auto answer = std::async(std::launch::async, [&] { return channels.client->read(std::chrono::steady_clock::now() + 20s); });
        if (host != Host::TakesNothing) {
            ASSERT_EQ(channels.host->read(std::chrono::steady_clock::now() + 20s), QByteArray("request"));
            if (host == Host::TellsNothing)
                channels.host->announce(std::nullopt);
            else if (host == Host::TellsLater)
                channels.host->announce(10s);
        }
        std::atomic<bool> telling = host == Host::KeepsTellingNear;
        std::thread teller([&] {
            while (telling)
                channels.host->announce(HostChannel::SpinLimit);
        });
        EXPECT_TRUE(becomes([&] { return channels.host->peerSleeps(); })) << int(host);
        telling = false;
        teller.join();
        if (host == Host::TakesNothing) {
            ASSERT_EQ(channels.host->read(), QByteArray("request"));
        }
        channels.host->write("answer");
        EXPECT_EQ(answer.get(), QByteArray("answer")) << int(host);
        EXPECT_FALSE(channels.host->peerSleeps());
    }
}

// The host, between a client's requests, sleeps as well: the answer's
// reader told it nothing of a next request, or told a turn too long to look
// for, and the next request wakes it.
TEST(HostChannel, AServerBetweenRequestsSleepsUntilTheNextOne)
{
    ChannelPair channels;
    std::thread host([&] {
        while (const std::optional<QByteArray> request = channels.host->read())
            channels.host->write(*request + "!");
    });
    for (const std::optional<std::chrono::nanoseconds> turn : {std::optional<std::chrono::nanoseconds>(), std::optional<std::chrono::nanoseconds>(1s)}) {
        channels.client->write("ask");
        ASSERT_EQ(channels.client->read(std::chrono::steady_clock::now() + 20s), QByteArray("ask!"));
        channels.client->announce(turn);
        EXPECT_TRUE(becomes([&] { return channels.client->peerSleeps(); }));
        // The turn the client took (from the answer to its next request).
        std::this_thread::sleep_for(5ms);
        channels.client->write("again");
        EXPECT_GE(channels.client->lastTurn().value_or(0ns), 5ms);
        ASSERT_EQ(channels.client->read(std::chrono::steady_clock::now() + 20s), QByteArray("again!"));
    }
    ::shutdown(channels.clientFd, SHUT_RDWR);
    host.join();
}
