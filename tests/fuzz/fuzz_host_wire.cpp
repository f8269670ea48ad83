// Feeds arbitrary bytes to the Word host's message decoders, as a request to
// a host and as a reply to a client, and through the framing of a socket:
// every input must decode or raise EHostWireError (or, for the framing,
// EHostWireClosed), and whatever decodes encodes again.

#include "platform/ole/ole_object.h"
#include "platform/olehost/host_wire.h"

#include <sys/socket.h>
#include <unistd.h>

using namespace scribane;
using namespace scribane::olehost;

namespace {

class Nothing : public ole::DispatchObject {};

// Handles 1 to 3 name an object; every other id is unknown.
std::shared_ptr<ole::Dispatch> objectOf(std::uint32_t id)
{
    static const std::shared_ptr<ole::Dispatch> objects[] = {std::make_shared<Nothing>(), std::make_shared<Nothing>(),
                                                             std::make_shared<Nothing>()};
    if (id < 1 || id > 3)
        throw EHostWireError(QStringLiteral("unknown handle"));
    return objects[id - 1];
}

std::uint32_t handleOf(const std::shared_ptr<ole::Dispatch>&)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        QStringList names;
        const wire::Request request = wire::decodeRequest(bytes, objectOf, names);
        wire::encodeRequest(request, handleOf);
    } catch (const EHostWireError&) {
    }
    try {
        const wire::Reply reply = wire::decodeReply(bytes, objectOf);
        wire::encodeReply(reply, handleOf);
        if (reply.isError) {
            try {
                wire::raiseError(reply.error);
            } catch (const ole::EOleSysError&) {
            }
        }
    } catch (const EHostWireError&) {
    }
    // The framing: the bytes as they would arrive on a socket, then its end.
    int fds[2];
    if (size <= 65536 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
        if (::send(fds[1], data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size)) {
            ::shutdown(fds[1], SHUT_WR);
            try {
                while (wire::readMessage(fds[0])) {
                }
            } catch (const EHostWireError&) {
            } catch (const EHostWireClosed&) {
            }
        }
        ::close(fds[0]);
        ::close(fds[1]);
    }
    return 0;
}
