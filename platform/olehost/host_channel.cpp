#include "platform/olehost/host_channel.h"

#include "platform/olehost/cpu_pairing.h"
#include "platform/olehost/host_wire.h"

#include <QString>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace scribane::olehost {

namespace {

// The layout's mark: program and host are built together, and memory laid
// out otherwise is refused.
constexpr std::uint32_t ChannelMark = 0x334e4353; // "SCN3"
constexpr std::uint32_t BoxCapacity = HostChannel::BoxCapacity;
constexpr std::size_t HeaderSize = 4096;
constexpr std::size_t MemorySize = HeaderSize + 2 * std::size_t(BoxCapacity);
// How long a sleeping side sleeps at most before it looks whether the other
// side went.
constexpr std::chrono::milliseconds LongestSleep{20};
// How long a side looks for its peer to take its message and tell when it
// answers: a peer that is looking takes it in well under a microsecond and
// decodes it in a few; one that sleeps is woken in some microseconds, and
// past SpinLimit sleeping costs less than looking.
constexpr std::chrono::microseconds TakeAndTell = HostChannel::SpinLimit;

// What a box's writer says of its next message (Box::soon): it has not taken
// the message it answers yet (each message it writes says so); it took it
// and is deciding; it answers later than a side should look; or, any other
// value, the steady clock's count of nanoseconds by which it expects to.
// A message at least this long (a series of some dozens of calls, their
// answers) takes longer to read and act on than looking is worth: the side
// that takes one says at once that it answers later.
constexpr std::uint32_t LongMessage = 8192;

constexpr std::uint64_t NotTaken = 0;
constexpr std::uint64_t Deciding = 1;
constexpr std::uint64_t Later = 2;

// One direction: the count of messages sent, whether its reader sleeps on
// that count, the message last sent (or the mark that it went over the
// socket) and the processor its writer is bound to (one more than its
// number; 0 for none), and when the writer expects to send its next one.
// Each field on a line of its own.
struct Box {
    alignas(64) std::uint32_t count;
    alignas(64) std::uint32_t sleeping;
    alignas(64) std::uint32_t length;
    std::uint32_t onSocket;
    std::uint32_t boundCpu;
    alignas(64) std::uint64_t soon;
};

// Lets the other hardware thread of the core run while this one looks.
inline void pauseWhileLooking()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

long futex(std::uint32_t* word, int op, std::uint32_t value, const timespec* timeout)
{
    return ::syscall(SYS_futex, word, op, value, timeout, nullptr, 0);
}

using Clock = std::chrono::steady_clock;

std::uint32_t boundCpuOf(int cpu)
{
    return cpu >= 0 ? static_cast<std::uint32_t>(cpu) + 1 : 0;
}

std::uint64_t clockCount(Clock::time_point t)
{
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
}

} // namespace

struct HostChannel::Memory {
    std::uint32_t mark;
    std::uint32_t capacity;
    // The client's requests, then the host's replies.
    Box boxes[2];
};

namespace {
static_assert(sizeof(Box) * 2 + 64 <= HeaderSize);
}


HostChannel::HostChannel(int fd) : FFd(fd), FReader(std::make_unique<wire::MessageReader>(fd)) {}

HostChannel::HostChannel(int fd, Side side, void* memory, std::size_t size)
    : FFd(fd), FReader(std::make_unique<wire::MessageReader>(fd)), FSide(side), FMemory(static_cast<Memory*>(memory)),
      FSize(size)
{
    if (side == Side::Host)
        FBinding = std::make_unique<ProcessorBinding>();
}

HostChannel::~HostChannel()
{
    if (FMemory)
        ::munmap(FMemory, FSize);
}

std::unique_ptr<HostChannel> HostChannel::shared(int fd, int& memoryFd)
{
    const auto fail = [](const char* step) {
        return EHostWireError(QStringLiteral("Cannot share memory with the host (%1): %2")
                                  .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno))));
    };
    const int memory = ::memfd_create("scribane-host-channel", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (memory < 0)
        throw fail("memfd_create");
    // Its size is sealed: the host can map it without fear of losing pages.
    if (::ftruncate(memory, static_cast<off_t>(MemorySize)) != 0
        || ::fcntl(memory, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        const EHostWireError error = fail("size");
        ::close(memory);
        throw error;
    }
    void* mapped = ::mmap(nullptr, MemorySize, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
    if (mapped == MAP_FAILED) {
        const EHostWireError error = fail("mmap");
        ::close(memory);
        throw error;
    }
    auto* header = static_cast<Memory*>(mapped);
    header->mark = ChannelMark;
    header->capacity = BoxCapacity;
    memoryFd = memory;
    return std::unique_ptr<HostChannel>(new HostChannel(fd, Side::Client, mapped, MemorySize));
}

std::unique_ptr<HostChannel> HostChannel::adopt(int fd, int memoryFd)
{
    struct stat facts {};
    const int seals = ::fcntl(memoryFd, F_GET_SEALS);
    if (::fstat(memoryFd, &facts) != 0 || static_cast<std::size_t>(facts.st_size) != MemorySize || seals < 0
        || (seals & (F_SEAL_SHRINK | F_SEAL_GROW)) != (F_SEAL_SHRINK | F_SEAL_GROW))
        throw EHostWireError(QStringLiteral("The shared memory handed to the host is not a channel's"));
    void* mapped = ::mmap(nullptr, MemorySize, PROT_READ | PROT_WRITE, MAP_SHARED, memoryFd, 0);
    if (mapped == MAP_FAILED)
        throw EHostWireError(QStringLiteral("Cannot map the shared memory: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    auto* header = static_cast<Memory*>(mapped);
    if (std::atomic_ref<std::uint32_t>(header->mark).load() != ChannelMark
        || std::atomic_ref<std::uint32_t>(header->capacity).load() != BoxCapacity) {
        ::munmap(mapped, MemorySize);
        throw EHostWireError(QStringLiteral("The shared memory handed to the host is not a channel's"));
    }
    return std::unique_ptr<HostChannel>(new HostChannel(fd, Side::Host, mapped, MemorySize));
}

void HostChannel::write(const QByteArray& message)
{
    if (!FMemory) {
        wire::writeMessage(FFd, message);
        return;
    }
    if (static_cast<std::uint64_t>(message.size()) > wire::MaxMessageSize)
        throw EHostWireError(QStringLiteral("The value is too large to cross to the host process"));
    const int index = FSide == Side::Client ? 0 : 1;
    Box& out = FMemory->boxes[index];
    if (FTakenAt) {
        FLastTurn = Clock::now() - *FTakenAt;
        FTakenAt.reset();
    }
    const auto size = static_cast<std::uint32_t>(message.size());
    const bool fits = size <= BoxCapacity;
    if (fits)
        std::memcpy(reinterpret_cast<char*>(FMemory) + HeaderSize + std::size_t(index) * BoxCapacity, message.constData(), size);
    std::atomic_ref<std::uint32_t>(out.length).store(fits ? size : 0, std::memory_order_relaxed);
    std::atomic_ref<std::uint32_t>(out.onSocket).store(fits ? 0 : 1, std::memory_order_relaxed);
    if (FSide == Side::Client)
        std::atomic_ref<std::uint32_t>(out.boundCpu).store(boundCpuOf(FWaitsOn), std::memory_order_relaxed);
    // Until this side takes the answer to this message, it tells nothing.
    std::atomic_ref<std::uint64_t>(out.soon).store(NotTaken, std::memory_order_relaxed);
    // A long message is told before it goes: its bytes may fill the socket
    // until the reader takes them.
    std::atomic_ref<std::uint32_t>(out.count).fetch_add(1, std::memory_order_seq_cst);
    if (std::atomic_ref<std::uint32_t>(out.sleeping).load(std::memory_order_seq_cst) != 0)
        futex(&out.count, FUTEX_WAKE, INT_MAX, nullptr);
    if (!fits)
        wire::writeMessage(FFd, message);
}

bool HostChannel::waitForMessage(const std::optional<Clock::time_point>& deadline)
{
    Box& in = FMemory->boxes[FSide == Side::Client ? 1 : 0];
    std::atomic_ref<std::uint32_t> count(in.count);
    const auto arrived = [&] { return count.load(std::memory_order_acquire) != FReceived; };
    if (arrived())
        return true;
    // Look while the peer has yet to take this side's message or to tell,
    // for as long as a sleep would cost, then while it says its message is
    // due within SpinLimit. Otherwise sleep.
    std::atomic_ref<std::uint64_t> soon(in.soon);
    // Looking for a peer bound to this side's processor only keeps it from
    // running: the host, bound, waits for a client that comes back to its
    // processor; the client stops looking once the host binds to its own.
    std::atomic_ref<std::uint32_t> peerCpu(in.boundCpu);
    const auto peerHere = [&] {
        if (FSide == Side::Host)
            return FBinding->boundTo() >= 0;
        return FWaitsOn >= 0 && peerCpu.load(std::memory_order_acquire) == boundCpuOf(FWaitsOn);
    };
    const Clock::time_point started = Clock::now();
    const std::uint64_t tellBy = clockCount(started + TakeAndTell);
    // A peer that told a time past what it may tell is looked for no longer.
    const std::uint64_t lookAtMost = clockCount(started + TakeAndTell + 2 * SpinLimit);
    for (unsigned i = 0; !arrived(); ++i) {
        const std::uint64_t said = soon.load(std::memory_order_acquire);
        if (said == Later || peerHere())
            break;
        // Now and then the clock is read. The processor is never offered
        // to other threads while looking: on a busy machine a thread that
        // yields waits a whole time slice of another's to run again.
        if ((i & 63) == 63) {
            const std::uint64_t now = clockCount(Clock::now());
            const bool look = said == NotTaken || said == Deciding ? now < tellBy : now < said && now < lookAtMost;
            if (!look)
                break;
        }
        pauseWhileLooking();
    }
    std::atomic_ref<std::uint32_t> sleeping(in.sleeping);
    for (;;) {
        if (arrived())
            return true;
        std::chrono::nanoseconds slice = LongestSleep;
        if (deadline) {
            const auto left = *deadline - Clock::now();
            if (left <= Clock::duration::zero())
                throw EHostWireTimeout(QStringLiteral("The host did not answer in time"));
            slice = std::min<std::chrono::nanoseconds>(slice, left);
        }
        // The writer wakes a sleeping reader: the flag goes up before the
        // count is looked at again, so one of the two sees the other.
        sleeping.store(1, std::memory_order_seq_cst);
        if (count.load(std::memory_order_seq_cst) == FReceived) {
            const timespec timeout{0, static_cast<long>(slice.count())};
            futex(&in.count, FUTEX_WAIT, FReceived, &timeout);
        }
        sleeping.store(0, std::memory_order_seq_cst);
        if (arrived())
            return true;
        // Nothing comes on the socket but a message told first: anything
        // readable there now is the other side's end.
        pollfd p{FFd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            char byte = 0;
            const ssize_t n = ::recv(FFd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (arrived())
                return true;
            if (n > 0)
                throw EHostWireError(QStringLiteral("Malformed host message: bytes sent outside a message"));
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return false;
        }
    }
}

std::optional<QByteArray> HostChannel::read(std::optional<Clock::time_point> deadline)
{
    if (!FMemory)
        return FReader->read(deadline);
    if (!waitForMessage(deadline))
        return std::nullopt;
    const int index = FSide == Side::Client ? 1 : 0;
    Box& in = FMemory->boxes[index];
    const std::uint32_t count = std::atomic_ref<std::uint32_t>(in.count).load(std::memory_order_acquire);
    if (count != FReceived + 1)
        throw EHostWireError(QStringLiteral("Malformed host message: messages sent out of turn"));
    FReceived = count;
    FTakenAt = Clock::now();
    const std::uint32_t length = std::atomic_ref<std::uint32_t>(in.length).load(std::memory_order_relaxed);
    const bool onSocket = std::atomic_ref<std::uint32_t>(in.onSocket).load(std::memory_order_relaxed) != 0;
    std::atomic_ref<std::uint64_t>(FMemory->boxes[1 - index].soon)
        .store(onSocket || length >= LongMessage ? Later : Deciding, std::memory_order_release);
    if (FSide == Side::Host)
        followClient(std::atomic_ref<std::uint32_t>(in.boundCpu).load(std::memory_order_relaxed));
    if (onSocket) {
        std::optional<QByteArray> message = FReader->read(deadline);
        if (!message)
            throw EHostWireClosed(QStringLiteral("The host connection closed inside a message"));
        return message;
    }
    if (length > BoxCapacity)
        throw EHostWireError(QStringLiteral("Host message of %1 bytes is past its box").arg(length));
    return QByteArray(reinterpret_cast<const char*>(FMemory) + HeaderSize + std::size_t(index) * BoxCapacity,
                      static_cast<qsizetype>(length));
}

void HostChannel::waitOn(int cpu)
{
    FWaitsOn = cpu;
}

void HostChannel::followClient(std::uint32_t clientCpu)
{
    const int wanted = static_cast<int>(clientCpu) - 1;
    if (wanted == FBinding->boundTo())
        return;
    // Told first: a client looking for the answer stops as soon as the host
    // is on its way to the client's processor.
    std::atomic_ref<std::uint32_t> bound(FMemory->boxes[1].boundCpu);
    bound.store(clientCpu, std::memory_order_release);
    bound.store(boundCpuOf(FBinding->follow(wanted)), std::memory_order_release);
}

void HostChannel::announce(std::optional<std::chrono::nanoseconds> expected)
{
    if (!FMemory)
        return;
    std::uint64_t said = Later;
    if (expected && *expected >= std::chrono::nanoseconds::zero() && *expected <= SpinLimit)
        // Half as long again, and a little: most turns of a kind take about
        // as long as the last one did.
        said = clockCount(Clock::now() + *expected + *expected / 2 + std::chrono::microseconds(2));
    Box& out = FMemory->boxes[FSide == Side::Client ? 0 : 1];
    std::atomic_ref<std::uint64_t>(out.soon).store(said, std::memory_order_release);
}

bool HostChannel::peerSleeps() const
{
    if (!FMemory)
        return false;
    Box& out = FMemory->boxes[FSide == Side::Client ? 0 : 1];
    return std::atomic_ref<std::uint32_t>(out.sleeping).load(std::memory_order_acquire) != 0;
}

bool HostChannel::hasBuffered() const
{
    if (FReader->hasBuffered())
        return true;
    if (!FMemory)
        return false;
    Box& in = FMemory->boxes[FSide == Side::Client ? 1 : 0];
    return std::atomic_ref<std::uint32_t>(in.count).load(std::memory_order_acquire) != FReceived;
}

} // namespace scribane::olehost
