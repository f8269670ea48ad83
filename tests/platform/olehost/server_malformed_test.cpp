// A client sending malformed or oversize messages loses its connection; the
// server, and its other connections, go on.

#include "wire_test_fixture.h"

#include "platform/olehost/host_wire.h"

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int b : values)
        result.append(static_cast<char>(b));
    return result;
}

// A call of "Echo" on `handle` with no arguments, after `releases`.
QByteArray echoOn(std::uint32_t handle, std::vector<wire::Release> releases = {})
{
    wire::Request request;
    request.kind = wire::RequestKind::Call;
    request.handle = handle;
    request.names = {QStringLiteral("Echo")};
    request.member = QStringLiteral("Echo");
    request.releases = std::move(releases);
    return frame(wire::encodeRequest(request, [](const std::shared_ptr<Dispatch>&) { return 0u; }));
}

TEST(HostServerInput, AMalformedMessageEndsOnlyItsConnection)
{
    const struct {
        const char* name;
        QByteArray sent;
    } cases[] = {
        {"length past the bound", bytes({0xff, 0xff, 0xff, 0x7f})},
        {"unknown request kind", frame(bytes({0x2a, 0, 0, 0, 0}))},
        {"name index never sent", frame(bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0}))},
        {"empty message", frame(QByteArray())},
        {"call on a handle never sent", echoOn(2)},
        {"release of a handle never sent", echoOn(1, {{5, 1}})},
        {"more releases than sends", echoOn(1, {{1, 2}})},
        {"cut short, then closed", bytes({0x40, 0, 0, 0, 2, 0})},
    };
    const auto fixture = std::make_shared<FixtureObject>();
    const auto server = std::make_shared<HostServer>(fixture);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServedPair pair(server);
        const int fd = pair.rawFd();
        // The root first: handle 1, sent once.
        wire::writeMessage(fd, wire::encodeRequest(wire::Request{}, {}));
        const wire::Reply root = wire::decodeReply(wire::readMessage(fd).value(),
                                                   [](std::uint32_t) { return std::make_shared<ChildObject>(QString()); });
        ASSERT_EQ(root.value.vt(), VT_DISPATCH);
        writeRaw(fd, c.sent);
        if (QByteArray(c.name).startsWith("cut short"))
            ::shutdown(fd, SHUT_WR);
        EXPECT_TRUE(pair.served());
        EXPECT_FALSE(wire::readMessage(fd).has_value()); // closed without an answer
    }
    EXPECT_EQ(fixture->calls.load(), 0);
    // The server serves the next connection as before.
    ServedPair next(server);
    const auto connection = next.open();
    EXPECT_EQ(connection->root().call(QStringLiteral("Echo"), {4}).toInt(), 4);
    EXPECT_EQ(server->connectionCount(), 1);
}

TEST(HostServerInput, ObjectsOfAnEndedConnectionAreReleased)
{
    const auto fixture = std::make_shared<FixtureObject>();
    const auto server = std::make_shared<HostServer>(fixture);
    std::weak_ptr<ChildObject> made;
    {
        ServedPair pair(server);
        const auto connection = pair.open();
        const OleObject child = connection->root().call(QStringLiteral("NewChild")).toObject();
        std::lock_guard lock(fixture->madeLock);
        made = fixture->made.back();
    }
    EXPECT_TRUE(made.expired());
    EXPECT_EQ(server->connectionCount(), 0);
}

} // namespace
