// A client's request the host cannot read fails alone, with its reason; a
// message whose frame cannot be read ends its connection; the server, and
// its other connections, go on.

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

// The root first on a raw connection: handle 1, sent once.
void askForRoot(int fd)
{
    wire::writeMessage(fd, wire::encodeRequest(wire::Request{}, {}));
    const wire::Reply root = wire::decodeReply(wire::readMessage(fd).value(),
                                               [](std::uint32_t) { return std::make_shared<ChildObject>(QString()); });
    ASSERT_EQ(root.value.vt(), VT_DISPATCH);
}

// A series of two Echo chains on the root whose second link repeats the
// first with its value changed, the place of that value written as `place`
// (the call has one value: 0 is the only place there is).
QByteArray echoSeries(std::uint32_t place)
{
    wire::Request series;
    series.kind = wire::RequestKind::Chain;
    series.handle = 1;
    series.names = {QStringLiteral("Echo")};
    series.member = QStringLiteral("Echo");
    series.positional = {OleVariant(false)};
    wire::Request again;
    again.kind = wire::RequestKind::Chain;
    again.repeated = true;
    again.changed = {wire::ChangedValue{0, OleVariant(true)}};
    series.links = {again};
    QByteArray message = wire::encodeRequest(series, [](const std::shared_ptr<Dispatch>&) { return 0u; });
    // The message ends with the place and the value (its type and a byte).
    qToLittleEndian(place, message.data() + message.size() - 7);
    return frame(message);
}

wire::Reply readReply(int fd)
{
    return wire::decodeReply(wire::readMessage(fd).value(), [](std::uint32_t) { return std::make_shared<ChildObject>(QString()); });
}

TEST(HostServerInput, ARequestTheHostCannotReadFailsAloneAndSaysWhy)
{
    const struct {
        const char* name;
        QByteArray sent;
        const char* reason;
    } cases[] = {
        {"name index never sent (the first request after the root)", frame(bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                                               0, 0, 0, 0, 0, 0, 0, 0})), "Malformed host message"},
        {"unknown request kind", frame(bytes({0x2a, 0, 0, 0, 0})), "unknown request"},
        {"empty message", frame(QByteArray()), "Malformed host message"},
        {"call on a handle never sent", echoOn(2), "unknown handle 2"},
        {"release of a handle never sent", echoOn(1, {{5, 1}}), "release of handle 5"},
        {"more releases than sends", echoOn(1, {{1, 2}}), "release of handle 1"},
        // Not even the series' first chain runs.
        {"a repeated link changing a value its call lacks", echoSeries(1), "changed value"},
    };
    const auto fixture = std::make_shared<FixtureObject>();
    const auto server = std::make_shared<HostServer>(fixture);
    ServedPair pair(server);
    const int fd = pair.rawFd();
    askForRoot(fd);
    int echoes = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeRaw(fd, c.sent);
        const wire::Reply reply = readReply(fd);
        EXPECT_TRUE(reply.unreadable);
        EXPECT_TRUE(reply.isError);
        EXPECT_TRUE(reply.error.message.startsWith(QStringLiteral("The Word host could not read a request: ")))
            << qPrintable(reply.error.message);
        EXPECT_TRUE(reply.error.message.contains(QLatin1String(c.reason))) << qPrintable(reply.error.message);
        // The connection reads the next request as before.
        writeRaw(fd, echoOn(1));
        EXPECT_FALSE(readReply(fd).isError);
        ++echoes;
    }
    EXPECT_EQ(fixture->calls.load(), echoes);
    // The same series with its value where the call has it runs both chains.
    writeRaw(fd, echoSeries(0));
    const wire::Reply series = readReply(fd);
    EXPECT_FALSE(series.isError);
    ASSERT_EQ(series.links.size(), 1u);
    EXPECT_EQ(series.links[0].value, OleVariant(true));
    EXPECT_EQ(fixture->calls.load(), echoes + 2);
    EXPECT_EQ(server->connectionCount(), 1);
}

// The objects a request that could not be read promised were never made:
// the client's calls on them fail as calls, its releases of them are let
// go, and the connection goes on.
TEST(HostServerInput, APromiseOfAnUnreadRequestFailsItsCallsAlone)
{
    const auto fixture = std::make_shared<FixtureObject>();
    const auto server = std::make_shared<HostServer>(fixture);
    ServedPair pair(server);
    const int fd = pair.rawFd();
    askForRoot(fd);
    const std::uint32_t promised = wire::PromisedHandleBit | 5;
    writeRaw(fd, echoOn(promised));
    const wire::Reply onPromise = readReply(fd);
    EXPECT_FALSE(onPromise.unreadable);
    EXPECT_TRUE(onPromise.isError);
    EXPECT_TRUE(onPromise.error.message.contains(QLatin1String("never made"))) << qPrintable(onPromise.error.message);
    writeRaw(fd, echoOn(1, {{promised, 1}}));
    EXPECT_FALSE(readReply(fd).isError);
    EXPECT_EQ(fixture->calls.load(), 1);
}

TEST(HostServerInput, AMessageWhoseFrameCannotBeReadEndsOnlyItsConnection)
{
    const struct {
        const char* name;
        QByteArray sent;
    } cases[] = {
        {"length past the bound", bytes({0xff, 0xff, 0xff, 0x7f})},
        {"cut short, then closed", bytes({0x40, 0, 0, 0, 2, 0})},
        // A whole frame whose new names cannot be read: the two sides no
        // longer agree on the connection's names.
        {"names of a call cut short", frame(bytes({2, 0x10, 0, 0, 0}))},
    };
    const auto fixture = std::make_shared<FixtureObject>();
    const auto server = std::make_shared<HostServer>(fixture);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServedPair pair(server);
        const int fd = pair.rawFd();
        askForRoot(fd);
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
