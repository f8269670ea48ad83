#pragma once
// The messages of one host connection, both ways. Over the socket alone
// (wire::writeMessage, wire::MessageReader), or, for a host this process
// starts, through memory the two processes share: a message is copied into
// the receiver's box and its count raised, and a receiver sleeping on that
// count is woken. The socket still carries a message too large for its box
// and tells each side when the other went. One request and its reply are in
// flight at a time, so each direction needs one box.
//
// A side that waits sleeps in the kernel, costing no processor, unless the
// other side has said its message is microseconds away: a side that takes a
// message says at once that it is deciding (or, for a long message, that it
// answers later), then (announce) when it expects to answer. The waiting side looks at its box only while that answer is
// due within SpinLimit (less than a sleep and a wake cost), and, for as long
// as a sleep would cost, while the peer has yet to take its message or to
// tell. A client thread that waits bound to its processor says which (see
// cpu_pairing.h): the host binds to it as well, and neither looks for the
// other then, since only one of them can run there.

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace scribane::olehost {

namespace wire {
class MessageReader;
}
class ProcessorBinding;

class HostChannel {
public:
    enum class Side { Client, Host };
    // The longest message a box holds; a longer one goes over the socket.
    static constexpr std::uint32_t BoxCapacity = 1u << 20;
    // The longest wait a side spends looking instead of sleeping: an answer
    // announced for later than this is slept for.
    static constexpr std::chrono::microseconds SpinLimit{50};

    // Messages over the socket `fd` alone.
    explicit HostChannel(int fd);
    // Messages through new shared memory (the client's side): `memoryFd`
    // gets the descriptor to hand the host (close-on-exec; the caller
    // closes it). Raises EHostWireError when the memory cannot be made.
    static std::unique_ptr<HostChannel> shared(int fd, int& memoryFd);
    // The host's side of shared memory it was handed (the mapping outlives
    // the descriptor); raises EHostWireError when `memoryFd` is no such
    // memory.
    static std::unique_ptr<HostChannel> adopt(int fd, int memoryFd);
    ~HostChannel();
    HostChannel(const HostChannel&) = delete;
    HostChannel& operator=(const HostChannel&) = delete;

    // As wire::writeMessage.
    void write(const QByteArray& message);
    // As wire::MessageReader::read: null when the peer closed between
    // messages; EHostWireTimeout when `deadline` passed first.
    std::optional<QByteArray> read(std::optional<std::chrono::steady_clock::time_point> deadline = {});
    // Whether part of a next message has arrived already.
    bool hasBuffered() const;
    bool isShared() const { return FMemory != nullptr; }

    // The client's side: the processor the calling thread is bound to while
    // it waits for the answer to its next message (-1: none). The host binds
    // itself to the same processor when it takes the message, and unbinds on
    // a message sent with none; neither side looks for a message while the
    // other is bound to its processor.
    void waitOn(int cpu);

    // Tells the other side, after the last read, when this side expects to
    // write its next message: within `expected` from now. Past SpinLimit,
    // or unknown (no value), the other side sleeps until it comes.
    void announce(std::optional<std::chrono::nanoseconds> expected);
    // The time this side took between its last read and the write after it
    // (its last turn); none before its first such turn.
    std::optional<std::chrono::nanoseconds> lastTurn() const { return FLastTurn; }
    // Whether the other side sleeps waiting for this side's next message.
    bool peerSleeps() const;

private:
    struct Memory;
    HostChannel(int fd, Side side, void* memory, std::size_t size);
    // Waits until the peer raised the count of the box this side reads;
    // false when the socket closed first.
    bool waitForMessage(const std::optional<std::chrono::steady_clock::time_point>& deadline);
    // The host's side: binds to the processor the client said it waits on.
    void followClient(std::uint32_t clientCpu);

    int FFd;
    std::unique_ptr<wire::MessageReader> FReader;
    Side FSide = Side::Client;
    Memory* FMemory = nullptr;
    std::size_t FSize = 0;
    std::uint32_t FReceived = 0;
    // When the last read took its message (none since the last write).
    std::optional<std::chrono::steady_clock::time_point> FTakenAt;
    std::optional<std::chrono::nanoseconds> FLastTurn;
    int FWaitsOn = -1;
    std::unique_ptr<ProcessorBinding> FBinding;
};

} // namespace scribane::olehost
