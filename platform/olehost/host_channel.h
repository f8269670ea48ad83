#pragma once
// The messages of one host connection, both ways. Over the socket alone
// (wire::writeMessage, wire::MessageReader), or, for a host this process
// starts, through memory the two processes share: a message is copied into
// the receiver's box and its count raised, and a waiting receiver that looks
// at that count (then sleeps on it) sees it without a system call on either
// side. The socket still carries a message too large for its box and tells
// each side when the other went. One request and its reply are in flight at
// a time, so each direction needs one box.

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace scribane::olehost {

namespace wire {
class MessageReader;
}

class HostChannel {
public:
    enum class Side { Client, Host };
    // The longest message a box holds; a longer one goes over the socket.
    static constexpr std::uint32_t BoxCapacity = 1u << 20;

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

private:
    struct Memory;
    HostChannel(int fd, Side side, void* memory, std::size_t size);
    // Waits until the peer raised the count of the box this side reads;
    // false when the socket closed first.
    bool waitForMessage(const std::optional<std::chrono::steady_clock::time_point>& deadline);

    int FFd;
    std::unique_ptr<wire::MessageReader> FReader;
    Side FSide = Side::Client;
    Memory* FMemory = nullptr;
    std::size_t FSize = 0;
    std::uint32_t FReceived = 0;
};

} // namespace scribane::olehost
