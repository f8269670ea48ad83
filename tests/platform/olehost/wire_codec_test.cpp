// The host messages: what is encoded decodes to the same, and hostile bytes
// raise EHostWireError (never crash, never allocate what they claim).

#include "wire_test_fixture.h"

#include "platform/olehost/host_wire.h"

#include <QtEndian>

#include <cmath>
#include <thread>

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

// The one object the codec helpers below can turn into a handle and back; handle 7 stands for it
// in both directions.
const auto someObject = std::make_shared<ChildObject>(QStringLiteral("x"));

// Encoder callback: maps `someObject` to handle 7. Any other object raises EOleSysError with
// DISP_E_TYPEMISMATCH, so a request carrying a foreign object fails to encode rather than
// travelling under a wrong handle.
std::uint32_t handleOfSome(const std::shared_ptr<Dispatch>& object)
{
    return object == someObject ? 7u : throw EOleSysError(DISP_E_TYPEMISMATCH);
}

// Decoder callback and the inverse of handleOfSome. Any id other than 7 raises EHostWireError,
// which is what the "unknown handle" hostile case (handle 8) relies on.
std::shared_ptr<Dispatch> objectOfSome(std::uint32_t id)
{
    if (id != 7)
        throw EHostWireError(QStringLiteral("unknown handle"));
    return someObject;
}

// The request as a client sends it first on its connection: it brings every
// name it uses, and its calls name their members and arguments by index.
wire::Request withNames(wire::Request request)
{
    // Built in first-use order, so a name's index is its position here. For chainedCall the walk
    // gives Text 0, Count 1, Found 2, Saved 3.
    QStringList table;
    // Returns the existing index of `name`, or appends it and returns the new last index. A name
    // used twice therefore keeps one index.
    const auto idOf = [&table](const QString& name) {
        qsizetype id = table.indexOf(name);
        if (id < 0) {
            id = table.size();
            table.append(name);
        }
        return static_cast<std::uint32_t>(id);
    };
    // `isCall`: a request that names a member (every call inside one does).
    std::function<void(wire::Request&, bool)> name = [&](wire::Request& call, bool isCall) {
        // Posted calls are named before the carrier's own member, so their names take the lower
        // indexes.
        for (wire::Request& posted : call.posted)
            name(posted, true);
        // A default-member call and a repeated link send no member name, so they get no id; every
        // other call records the index the encoder writes.
        if (isCall && !call.defaultMember && !call.repeated)
            call.memberId = idOf(call.member);
        // Only arguments passed by name carry a name; Position and PutValue entries have none to
        // index.
        for (wire::NamedValue& named : call.named)
            if (named.kind == wire::NamedValue::Name)
                named.nameId = idOf(named.name);
        for (wire::Request& followUp : call.followUps)
            name(followUp, true);
        for (wire::Request& link : call.links)
            name(link, true);
    };
    // The top request names a member only for Call, TryCall and Chain. A QueryInterface or Window
    // request still gets ids for its posted calls, because those are walked with `isCall` true.
    name(request, request.kind == wire::RequestKind::Call || request.kind == wire::RequestKind::TryCall
                      || request.kind == wire::RequestKind::Chain);
    // The request carries the whole table it built, so it decodes on a connection that has no
    // names yet, as `decode` below requires.
    request.names = table;
    return request;
}

QByteArray encode(const wire::Request& request)
{
    // Names are attached here, so any request the tests build by hand can be encoded as the first
    // of a connection.
    return wire::encodeRequest(withNames(request), handleOfSome);
}

// A request decoded as the first of a connection.
wire::Request decode(const QByteArray& message)
{
    // A fresh empty table for each message. Nothing carries over between decodes, so every index
    // must point into names the message brings itself.
    QStringList names;
    return wire::decodeRequest(message, objectOfSome, names);
}

// One call exercising most of the wire: two releases, a property put, four positional types
// (short, missing, object, non-ASCII string) and the three kinds of named argument, the last a
// null object.
wire::Request fullCall()
{
    wire::Request request;
    request.kind = wire::RequestKind::Call;
    // Each release is a handle with a count; the checks below read handle 9 from the second pair
    // and count 2 from the first.
    request.releases = {{3, 2}, {9, 1}};
    request.handle = 7;
    request.invokeKind = InvokeKind::PropertyPut;
    request.member = QStringLiteral("Text");
    request.positional = {OleVariant(std::int16_t(-2)), OleVariant::missing(), OleVariant(OleObject(someObject)),
                          OleVariant(QStringLiteral("\u00e9t\u00e9"))};
    request.named = {{wire::NamedValue::Name, QStringLiteral("Count"), 0, OleVariant(3)},
                     {wire::NamedValue::Position, QString(), 2, OleVariant::currency(-15)},
                     {wire::NamedValue::PutValue, QString(), 0, OleVariant(OleObject())}};
    return request;
}

TEST(HostWire, RequestsAndRepliesDecodeToWhatWasEncoded)
{
    const wire::Request call = fullCall();
    // One round trip through encodeRequest and decodeRequest. The fields are compared one by one
    // because Request is compared only through its parts.
    const wire::Request back = decode(encode(call));
    EXPECT_EQ(back.kind, call.kind);
    ASSERT_EQ(back.releases.size(), 2u);
    EXPECT_EQ(back.releases[1].handle, 9u);
    EXPECT_EQ(back.releases[0].count, 2u);
    EXPECT_EQ(back.handle, 7u);
    EXPECT_EQ(back.invokeKind, InvokeKind::PropertyPut);
    EXPECT_FALSE(back.defaultMember);
    EXPECT_EQ(back.member, call.member);
    EXPECT_EQ(back.positional, call.positional);
    // Named values are compared field by field, kind, name, position and value, since each kind
    // fills different fields.
    ASSERT_EQ(back.named.size(), 3);
    for (qsizetype i = 0; i < 3; ++i) {
        EXPECT_EQ(back.named[i].kind, call.named[i].kind);
        EXPECT_EQ(back.named[i].name, call.named[i].name);
        EXPECT_EQ(back.named[i].position, call.named[i].position);
        EXPECT_EQ(back.named[i].value, call.named[i].value);
    }
    // A call whose failure the client expects travels as a call.
    wire::Request tried = fullCall();
    // Only the kind changes from the call above; the body must decode the same under TryCall.
    tried.kind = wire::RequestKind::TryCall;
    const wire::Request triedBack = decode(encode(tried));
    EXPECT_EQ(triedBack.kind, wire::RequestKind::TryCall);
    EXPECT_EQ(triedBack.member, tried.member);
    EXPECT_EQ(triedBack.positional, tried.positional);
    EXPECT_EQ(triedBack.named.size(), tried.named.size());

    wire::Request window;
    window.kind = wire::RequestKind::Window;
    // Fields in order: op, class name, title, window, control, control id, previous flag, message,
    // wParam and text, matching the checks that follow.
    window.window = {wire::WindowOp::SendMessage, QStringLiteral("cls"), QStringLiteral("t"), 5, 6, 7, true, 0xC2, -9,
                     QStringLiteral("text")};
    const wire::Request windowBack = decode(encode(window));
    EXPECT_EQ(windowBack.window.op, wire::WindowOp::SendMessage);
    EXPECT_EQ(windowBack.window.className, QStringLiteral("cls"));
    EXPECT_EQ(windowBack.window.title, QStringLiteral("t"));
    EXPECT_EQ(windowBack.window.window, 5u);
    EXPECT_EQ(windowBack.window.control, 6u);
    EXPECT_EQ(windowBack.window.controlId, 7);
    EXPECT_TRUE(windowBack.window.previous);
    EXPECT_EQ(windowBack.window.message, 0xC2u);
    EXPECT_EQ(windowBack.window.wParam, -9);
    EXPECT_EQ(windowBack.window.text, QStringLiteral("text"));

    // Posted calls travel ahead of the request, each with its promise.
    wire::Request carrier;
    // A QueryInterface carries no member of its own. Its two posted calls still travel with names
    // and arguments, and only the second promises an object.
    carrier.kind = wire::RequestKind::QueryInterface;
    carrier.handle = 7;
    carrier.iid = QStringLiteral("IDispatch");
    carrier.posted = {fullCall(), fullCall()};
    carrier.posted[1].member = QStringLiteral("Duplicate");
    carrier.posted[1].invokeKind = InvokeKind::PropertyGet;
    carrier.posted[1].promise = wire::PromisedHandleBit | 5;
    const wire::Request carrierBack = decode(encode(carrier));
    EXPECT_EQ(carrierBack.iid, carrier.iid);
    ASSERT_EQ(carrierBack.posted.size(), 2u);
    EXPECT_EQ(carrierBack.posted[0].member, QStringLiteral("Text"));
    EXPECT_EQ(carrierBack.posted[0].positional, call.positional);
    // A posted call that promises nothing decodes with promise 0.
    EXPECT_EQ(carrierBack.posted[0].promise, 0u);
    EXPECT_EQ(carrierBack.posted[1].member, QStringLiteral("Duplicate"));
    EXPECT_EQ(carrierBack.posted[1].invokeKind, InvokeKind::PropertyGet);
    EXPECT_EQ(carrierBack.posted[1].promise, wire::PromisedHandleBit | 5);

    wire::Reply error;
    error.isError = true;
    // The error fields come back through raiseError as an EOleException with code, message,
    // source, help file and help context intact.
    error.error = {true, DISP_E_EXCEPTION, QStringLiteral("d"), QStringLiteral("Word"), QStringLiteral("h.hlp"), 12};
    error.failedCall = 3;
    // Replies are encoded with the same object-to-handle callbacks as requests.
    const wire::Reply errorBack = wire::decodeReply(wire::encodeReply(error, handleOfSome), objectOfSome);
    EXPECT_TRUE(errorBack.isError);
    EXPECT_EQ(errorBack.failedCall, 3u);
    // raisedBy catches what raiseError throws, so the check covers both the exception's type and
    // each of its fields.
    EXPECT_EQ(raisedBy([&] { wire::raiseError(errorBack.error); }),
              Raised(QStringLiteral("EOleException"), DISP_E_EXCEPTION, QStringLiteral("d"), QStringLiteral("Word"),
                     QStringLiteral("h.hlp"), 12));
}

// A chained call: the call, whether its error goes on, and its follow-up
// gets with their conditions; its reply: the call's answer and the answers
// of the follow-ups that ran.
wire::Request chainedCall()
{
    // Built from fullCall, so it keeps fullCall's arguments and releases but travels as a Chain
    // method call whose error lets the follow-ups go on.
    wire::Request request = fullCall();
    request.kind = wire::RequestKind::Chain;
    request.invokeKind = InvokeKind::Method;
    request.afterError = ChainAfterCallError::GoOn;
    wire::Request found;
    found.handle = 7;
    found.invokeKind = InvokeKind::PropertyGet;
    found.member = QStringLiteral("Found");
    found.when = FollowUpGet::Always;
    // Copied from `found`, so Saved shares its handle and PropertyGet kind and differs only in
    // name and condition.
    wire::Request saved = found;
    saved.member = QStringLiteral("Saved");
    saved.when = FollowUpGet::AfterFalse;
    request.followUps = {found, saved};
    return request;
}

// Round-trips a chain with its follow-ups, then its reply, then checks that damaged bytes of
// either are refused.
TEST(HostWire, AChainedCallAndItsAnswersDecodeToWhatWasEncoded)
{
    const wire::Request chain = chainedCall();
    const wire::Request back = decode(encode(chain));
    EXPECT_EQ(back.kind, wire::RequestKind::Chain);
    EXPECT_EQ(back.member, chain.member);
    EXPECT_EQ(back.positional, chain.positional);
    EXPECT_EQ(back.named.size(), chain.named.size());
    EXPECT_EQ(back.afterError, ChainAfterCallError::GoOn);
    ASSERT_EQ(back.followUps.size(), 2u);
    EXPECT_EQ(back.followUps[0].member, QStringLiteral("Found"));
    EXPECT_EQ(back.followUps[0].when, FollowUpGet::Always);
    EXPECT_EQ(back.followUps[0].invokeKind, InvokeKind::PropertyGet);
    EXPECT_EQ(back.followUps[1].member, QStringLiteral("Saved"));
    EXPECT_EQ(back.followUps[1].when, FollowUpGet::AfterFalse);

    wire::Reply reply;
    reply.chain = true;
    reply.isError = true;
    reply.error = {true, DISP_E_EXCEPTION, QStringLiteral("d"), QStringLiteral("Word"), QString(), 0};
    reply.failedCall = 2;
    // Follow-up replies are (isError, value, error): the first succeeds with the shared object,
    // the second fails with DISP_E_BADINDEX.
    reply.followUps = {{false, OleVariant(OleObject(someObject)), {}}, {true, {}, {false, DISP_E_BADINDEX, QStringLiteral("m"), {}, {}, 0}}};
    const wire::Reply replyBack = wire::decodeReply(wire::encodeReply(reply, handleOfSome), objectOfSome);
    EXPECT_TRUE(replyBack.chain);
    EXPECT_TRUE(replyBack.isError);
    EXPECT_EQ(replyBack.error.message, QStringLiteral("d"));
    EXPECT_EQ(replyBack.failedCall, 2u);
    ASSERT_EQ(replyBack.followUps.size(), 2u);
    EXPECT_FALSE(replyBack.followUps[0].isError);
    EXPECT_EQ(replyBack.followUps[0].value, OleVariant(OleObject(someObject)));
    EXPECT_TRUE(replyBack.followUps[1].isError);
    EXPECT_EQ(replyBack.followUps[1].error.code, DISP_E_BADINDEX);
    EXPECT_EQ(replyBack.followUps[1].error.message, QStringLiteral("m"));

    // Every cut of either is malformed, and so is an unknown condition.
    const QByteArray request = encode(chain);
    // Every proper prefix must throw. A decoder that stopped at the first complete field or filled
    // in defaults would fail here.
    for (qsizetype size = 0; size < request.size(); ++size)
        EXPECT_THROW(decode(request.left(size)), EHostWireError) << size;
    const QByteArray answer = wire::encodeReply(reply, handleOfSome);
    for (qsizetype size = 0; size < answer.size(); ++size)
        EXPECT_THROW(wire::decodeReply(answer.left(size), objectOfSome), EHostWireError) << size;
    // The last follow-up's condition and expected answer stand before the
    // count of links.
    QByteArray badCondition = encode(chain);
    // The message ends with a four-byte link count, so the last follow-up's condition sits six
    // bytes from the end and its expected answer five. Condition 9 is past the known ones.
    badCondition[badCondition.size() - 6] = 9;
    EXPECT_THROW(decode(badCondition), EHostWireError);
    QByteArray badExpected = encode(chain);
    // An expected answer of 2 is neither false nor true.
    badExpected[badExpected.size() - 5] = 2;
    EXPECT_THROW(decode(badExpected), EHostWireError);
}

// A series: the chained call with the links after it, each with its posted
// calls (a promise among them) and its follow-ups' expected answers; its
// reply with the replies of the links that ran.
TEST(HostWire, ASeriesOfChainsAndItsAnswersDecodeToWhatWasEncoded)
{
    wire::Request series = chainedCall();
    // Only the head's second follow-up expects true, which checks that each follow-up's flag
    // travels by itself.
    series.followUps[1].expected = true;
    // This link differs from the head in member, error rule, expected answers and posted calls, so
    // it travels whole rather than as a repeat.
    wire::Request link = chainedCall();
    link.member = QStringLiteral("Execute");
    link.afterError = ChainAfterCallError::Stop;
    link.followUps[0].expected = true;
    wire::Request posted;
    posted.kind = wire::RequestKind::Call;
    posted.handle = 4;
    posted.invokeKind = InvokeKind::PropertyGet;
    posted.member = QStringLiteral("Replacement");
    posted.promise = wire::PromisedHandleBit | 9;
    link.posted = {posted};
    // The second link is a plain chainedCall with no posted calls or links of its own; the checks
    // below show nothing from the first link leaks into it.
    series.links = {link, chainedCall()};
    const wire::Request back = decode(encode(series));
    EXPECT_EQ(back.followUps[0].expected, false);
    EXPECT_EQ(back.followUps[1].expected, true);
    ASSERT_EQ(back.links.size(), 2u);
    const wire::Request& linkBack = back.links[0];
    EXPECT_EQ(linkBack.kind, wire::RequestKind::Chain);
    EXPECT_EQ(linkBack.member, QStringLiteral("Execute"));
    EXPECT_EQ(linkBack.positional, link.positional);
    EXPECT_EQ(linkBack.afterError, ChainAfterCallError::Stop);
    ASSERT_EQ(linkBack.followUps.size(), 2u);
    EXPECT_EQ(linkBack.followUps[0].expected, true);
    EXPECT_EQ(linkBack.followUps[1].expected, false);
    ASSERT_EQ(linkBack.posted.size(), 1u);
    EXPECT_EQ(linkBack.posted[0].member, QStringLiteral("Replacement"));
    EXPECT_EQ(linkBack.posted[0].promise, wire::PromisedHandleBit | 9);
    EXPECT_TRUE(back.links[1].posted.empty());
    EXPECT_TRUE(back.links[1].links.empty());

    wire::Reply reply;
    reply.chain = true;
    reply.value = OleVariant(false);
    reply.followUps = {{false, OleVariant(false), {}}};
    wire::Reply linkReply;
    linkReply.chain = true;
    linkReply.isError = true;
    linkReply.error = {false, DISP_E_BADINDEX, QStringLiteral("m"), {}, {}, 0};
    // The link's call itself failed (call 0), so it has no follow-up answers, and the reply
    // carries none.
    linkReply.failedCall = 0;
    reply.links = {linkReply};
    const wire::Reply replyBack = wire::decodeReply(wire::encodeReply(reply, handleOfSome), objectOfSome);
    ASSERT_EQ(replyBack.links.size(), 1u);
    EXPECT_TRUE(replyBack.links[0].chain);
    EXPECT_TRUE(replyBack.links[0].isError);
    EXPECT_EQ(replyBack.links[0].error.code, DISP_E_BADINDEX);
    EXPECT_EQ(replyBack.links[0].failedCall, 0u);
    EXPECT_TRUE(replyBack.links[0].followUps.empty());

    // Cuts are checked on the series too, where a cut can fall inside a link.
    const QByteArray request = encode(series);
    for (qsizetype size = 0; size < request.size(); ++size)
        EXPECT_THROW(decode(request.left(size)), EHostWireError) << size;
    const QByteArray answer = wire::encodeReply(reply, handleOfSome);
    for (qsizetype size = 0; size < answer.size(); ++size)
        EXPECT_THROW(wire::decodeReply(answer.left(size), objectOfSome), EHostWireError) << size;
}

// A series whose links run by another rule than the first travels as a
// request kind of its own, laid out as a chained call (with its stop code
// where the rule has one): it decodes to that chain with its rule; a kind
// past the ones there are is no request.
TEST(HostWire, ASeriesKeepsTheRuleItsLinksRunBy)
{
    // Each rule is encoded on the same two-link chain. Only WhileCallFailed gets a stop code; the
    // others must come back with the default stop code unchanged.
    for (const SeriesRule rule : {SeriesRule::WhileNothingHappened, SeriesRule::WhileNoneRaised, SeriesRule::WhileCallFailed}) {
        wire::Request series = chainedCall();
        series.links = {chainedCall()};
        series.seriesRule = rule;
        if (rule == SeriesRule::WhileCallFailed)
            series.seriesStopCode = static_cast<HResult>(0x800A16A0);
        const wire::Request back = decode(encode(series));
        // A rule other than the first is carried by the kind byte, yet the request decodes as a
        // plain Chain with the rule on the side.
        EXPECT_EQ(back.kind, wire::RequestKind::Chain);
        EXPECT_EQ(back.seriesRule, rule);
        EXPECT_EQ(back.seriesStopCode, series.seriesStopCode);
        EXPECT_EQ(back.links.size(), 1u);
        EXPECT_EQ(back.member, series.member);
    }
    QByteArray unknown = encode(chainedCall());
    // The first byte is the request kind, and 9 is past every kind.
    unknown[0] = char(9);
    EXPECT_THROW(decode(unknown), EHostWireError);
}

TEST(HostWire, EveryCutOfAValidMessageIsMalformed)
{
    // The same cut check on a plain call.
    const QByteArray whole = encode(fullCall());
    for (qsizetype size = 0; size < whole.size(); ++size)
        EXPECT_THROW(decode(whole.left(size)), EHostWireError) << size;
    // One byte too many is refused as well, so the decoder must consume the message exactly.
    EXPECT_THROW(decode(whole + QByteArray(1, '\0')), EHostWireError);
}

TEST(HostWire, HostileBytesAreMalformed)
{
    // Turns a list of byte values into a message, so the hostile cases can be written out byte by
    // byte.
    const auto request = [](std::initializer_list<int> bytes) {
        QByteArray result;
        for (const int b : bytes)
            result.append(static_cast<char>(b));
        return result;
    };
    // After the kind: no names of its own, no releases, no posted calls.
    const std::initializer_list<int> none = {0, 0, 0, 0};
    // Kind 2 followed by three empty four-byte counts (names, releases, posted), then `rest`,
    // which begins with the handle.
    const auto call = [&](std::initializer_list<int> rest) {
        QByteArray bytes = request({2});
        for (int i = 0; i < 3; ++i)
            bytes += request(none);
        return bytes + request(rest);
    };
    // A call of the default member of handle 7 (no name), then `rest`.
    const auto defaultCall = [&](std::initializer_list<int> rest) { return call({7, 0, 0, 0, 1, 1}) + request(rest); };
    // A request that brings the name "A" (index 0), then `rest`.
    const auto namingA = [&](int kind, std::initializer_list<int> rest) {
        // One name, then empty releases and posted counts. Index 0 is valid here and index 1 is
        // not, which the "past the names" cases rely on.
        return request({kind, 1, 0, 0, 0, 1, 0, 0, 0, 'A', 0}) + request(none) + request(none) + request(rest);
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"unknown request kind", request({9, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"name count past the end", request({1, 0xff, 0xff, 0xff, 0xff})},
        {"name past the end", request({1, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f})},
        {"release count past the end", request({1, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff})},
        {"unknown call kind", call({7, 0, 0, 0, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"flag neither 0 nor 1", call({7, 0, 0, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"member index with no names", call({7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"member index past the names", namingA(2, {7, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"member index past the end", call({7, 0, 0, 0, 1, 0, 0, 0})},
        {"argument name index past the names",
         namingA(2, {7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0xff, 0xff, 0xff, 0xff, 0, 0})},
        {"argument count past the end", defaultCall({0xff, 0xff, 0xff, 0xff})},
        {"unknown value type", defaultCall({1, 0, 0, 0, 0x63, 0, 0, 0, 0, 0})},
        {"unknown handle", call({8, 0, 0, 0, 1, 1, 1, 0, 0, 0, 9, 0, 8, 0, 0, 0, 0, 0, 0, 0})},
        {"UI1 out of range", defaultCall({1, 0, 0, 0, 17, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"R4 that is no float", defaultCall({1, 0, 0, 0, 4, 0, 0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0x3f, 0, 0, 0, 0})},
        {"unknown argument kind", defaultCall({0, 0, 0, 0, 1, 0, 0, 0, 9, 0, 0})},
        {"unknown window call", request({4, 0, 0, 0, 0, 0, 0, 0, 0, 0x77})},
        {"posted count past the end", request({2, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x0f})},
        {"promise among the host's own ids", request({1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 7, 0, 0, 0, 2, 1, 0, 0, 0,
                                                       0, 0, 0, 0, 0, 5, 0, 0, 0})},
    };
    // Each malformed message must throw EHostWireError, never crash or return a partly read
    // request.
    for (const auto& c : cases)
        EXPECT_THROW(decode(c.bytes), EHostWireError) << c.name;
    // Replies are checked for the same: an empty one, one with a single byte, and one that stops
    // short.
    EXPECT_THROW(wire::decodeReply(QByteArray(), objectOfSome), EHostWireError);
    EXPECT_THROW(wire::decodeReply(request({3}), objectOfSome), EHostWireError);
    EXPECT_THROW(wire::decodeReply(request({2, 1, 0, 0, 0, 0}), objectOfSome), EHostWireError);
}

// A glossary's line as a link: calls posted before it, then Execute with
// its arguments and the gets of Found and Saved.
wire::Request lineLink(const QString& findText, bool matchCase, bool forward = true)
{
    // Two calls posted before the link on handle 7: ClearFormatting, then a put of Format to
    // false.
    wire::Request clear;
    clear.kind = wire::RequestKind::Call;
    clear.handle = 7;
    clear.member = QStringLiteral("ClearFormatting");
    wire::Request format = clear;
    format.invokeKind = InvokeKind::PropertyPut;
    format.member = QStringLiteral("Format");
    format.named = {{wire::NamedValue::PutValue, QString(), 0, OleVariant(false)}};
    wire::Request link = chainedCall();
    // The link carries no releases, so links built by this helper can be compared or repeated with
    // no release counts in the way.
    link.releases.clear();
    link.posted = {clear, format};
    link.member = QStringLiteral("Execute");
    // With no positional arguments, the four named values take places 0 to 3 in order: FindText,
    // MatchCase, Forward, and the value at position 3. The repeat tests address them by these
    // places.
    link.positional = {};
    link.named = {{wire::NamedValue::Name, QStringLiteral("FindText"), 0, OleVariant(findText)},
                  {wire::NamedValue::Name, QStringLiteral("MatchCase"), 0, OleVariant(matchCase)},
                  {wire::NamedValue::Name, QStringLiteral("Forward"), 0, OleVariant(forward)},
                  {wire::NamedValue::Position, QString(), 3, OleVariant(std::int32_t(2))}};
    // Saved is expected to answer true; one variation below flips it to false.
    link.followUps[1].expected = true;
    return link;
}

// Whether `back` is the call `sent` decoded: member, arguments (each value
// with its type), posted calls and follow-ups.
void expectSameCall(const wire::Request& back, const wire::Request& sent, const std::string& where)
{
    // A helper used for the top call, posted calls and follow-ups alike; `where` names the link so
    // a failure points at it.
    EXPECT_EQ(back.member, sent.member) << where;
    EXPECT_EQ(back.handle, sent.handle) << where;
    EXPECT_EQ(back.invokeKind, sent.invokeKind) << where;
    EXPECT_EQ(back.promise, sent.promise) << where;
    EXPECT_EQ(back.afterError, sent.afterError) << where;
    ASSERT_EQ(back.positional.size(), sent.positional.size()) << where;
    for (qsizetype i = 0; i < sent.positional.size(); ++i) {
        // The type is compared apart from the value, because "the same number of another type"
        // must not pass as equal.
        EXPECT_EQ(back.positional[i].vt(), sent.positional[i].vt()) << where;
        EXPECT_EQ(back.positional[i], sent.positional[i]) << where;
    }
    ASSERT_EQ(back.named.size(), sent.named.size()) << where;
    for (qsizetype i = 0; i < sent.named.size(); ++i) {
        EXPECT_EQ(back.named[i].kind, sent.named[i].kind) << where;
        EXPECT_EQ(back.named[i].name, sent.named[i].name) << where;
        EXPECT_EQ(back.named[i].position, sent.named[i].position) << where;
        EXPECT_EQ(back.named[i].value.vt(), sent.named[i].value.vt()) << where;
        EXPECT_EQ(back.named[i].value, sent.named[i].value) << where;
        // -0.0 equals 0.0 as a double, so the sign is checked apart; a repeat that dropped the
        // change from negative to positive zero would pass otherwise.
        if (sent.named[i].value.vt() == VT_R8) {
            EXPECT_EQ(std::signbit(back.named[i].value.toDouble()), std::signbit(sent.named[i].value.toDouble())) << where;
        }
    }
    ASSERT_EQ(back.posted.size(), sent.posted.size()) << where;
    // Posted calls are checked with the same helper, recursively.
    for (std::size_t i = 0; i < sent.posted.size(); ++i)
        expectSameCall(back.posted[i], sent.posted[i], where + " posted");
    ASSERT_EQ(back.followUps.size(), sent.followUps.size()) << where;
    for (std::size_t i = 0; i < sent.followUps.size(); ++i) {
        expectSameCall(back.followUps[i], sent.followUps[i], where + " follow-up");
        EXPECT_EQ(back.followUps[i].when, sent.followUps[i].when) << where;
        EXPECT_EQ(back.followUps[i].expected, sent.followUps[i].expected) << where;
    }
}

// A link that repeats the chain before it (the same posted calls, call and
// follow-ups) travels as the values that differ; any other link whole. Both
// decode to the link that was sent.
TEST(HostWire, ALinkThatRepeatsTheOneBeforeTravelsAsWhatDiffers)
{
    wire::Request series = lineLink(QStringLiteral("first"), false);
    // Encoded without links, so the size difference below is exactly the cost of the added link.
    const QByteArray alone = encode(series);
    series.links = {lineLink(QStringLiteral("ab"), false)};
    const QByteArray two = encode(series);
    // Its form, the count of values changed, and FindText's place and value.
    EXPECT_EQ(two.size() - alone.size(), 1 + 4 + (4 + 2 + 4 + 2 * 2));
    series.links.push_back(lineLink(QStringLiteral("ab"), false));
    // A link identical to the one before costs only the form byte and a zero count.
    EXPECT_EQ(encode(series).size() - two.size(), 1 + 4); // nothing changed

    // Starts from lineLink("x", true) and applies one change, so each entry below differs from
    // that base in one respect.
    const auto differently = [](auto change) {
        wire::Request link = lineLink(QStringLiteral("x"), true);
        change(link);
        return link;
    };
    const struct {
        const char* name;
        wire::Request link;
    } links[] = {
        {"other values", lineLink(QStringLiteral("y"), true, false)},
        {"the same values", lineLink(QStringLiteral("y"), true, false)},
        {"a negative zero", differently([](wire::Request& l) { l.named[3].value = OleVariant(-0.0); })},
        {"a positive zero", differently([](wire::Request& l) { l.named[3].value = OleVariant(0.0); })},
        {"the same number of another type", differently([](wire::Request& l) { l.named[3].value = OleVariant(std::int16_t(2)); })},
        {"a posted call with another value",
         differently([](wire::Request& l) { l.posted[1].named[0].value = OleVariant(true); })},
        {"a posted call more", differently([](wire::Request& l) { l.posted.push_back(l.posted[0]); })},
        {"a posted call promising an object", differently([](wire::Request& l) { l.posted[0].promise = wire::PromisedHandleBit | 3; })},
        {"after that promise, the same link", lineLink(QStringLiteral("x"), true)},
        {"another member", differently([](wire::Request& l) { l.member = QStringLiteral("Other"); })},
        {"an argument by another name", differently([](wire::Request& l) { l.named[1].name = QStringLiteral("MatchWildcards"); })},
        {"an argument by another position", differently([](wire::Request& l) { l.named[3].position = 4; })},
        {"a positional argument", differently([](wire::Request& l) { l.positional = {OleVariant(1)}; })},
        {"another positional value", differently([](wire::Request& l) { l.positional = {OleVariant(2)}; })},
        {"another object", differently([](wire::Request& l) { l.handle = 8; })},
        {"another expected answer", differently([](wire::Request& l) { l.followUps[1].expected = false; })},
        {"another condition", differently([](wire::Request& l) { l.followUps[0].when = FollowUpGet::Always; })},
        {"a follow-up less", differently([](wire::Request& l) { l.followUps.pop_back(); })},
        {"errors that stop", differently([](wire::Request& l) { l.afterError = ChainAfterCallError::Stop; })},
    };
    wire::Request varied = lineLink(QStringLiteral("first"), false);
    // Each link is compared with the one before it, so the list alternates between links that can
    // travel as repeats and links that must go whole.
    for (const auto& l : links)
        varied.links.push_back(l.link);
    const wire::Request back = decode(encode(varied));
    expectSameCall(back, varied, "first");
    ASSERT_EQ(back.links.size(), std::size(links));
    // SeriesLinks expands each repeated link into full calls by applying its changes to the link
    // before; `next` yields the links in order.
    wire::SeriesLinks calls(back);
    for (std::size_t i = 0; i < std::size(links); ++i)
        expectSameCall(calls.next(), varied.links[i], links[i].name);
    // Every cut of it is malformed.
    const QByteArray bytes = encode(varied);
    // Cuts of a series that mixes whole and repeated links.
    for (qsizetype size = 0; size < bytes.size(); ++size)
        EXPECT_THROW(decode(bytes.left(size)), EHostWireError) << size;
}

TEST(HostWire, ARepeatedLinkThatDoesNotFitIsMalformed)
{
    // A series whose last link repeats the one before with MatchCase and
    // Forward changed: ... form, count 2, (place 1, Boolean), (place 2, Boolean).
    wire::Request series = lineLink(QStringLiteral("a"), false, true);
    series.links = {lineLink(QStringLiteral("a"), true, false)};
    const QByteArray good = encode(series);
    ASSERT_EQ(decode(good).links.size(), 1u);
    // A repeat changing two Boolean values ends with form (1), count (4) and two entries of place
    // (4), type (2) and one value byte, 19 bytes in all; so `form` is the repeat's form byte.
    const qsizetype form = good.size() - 19;
    ASSERT_EQ(good[form], 2);
    // Overwrites four little-endian bytes at `at` in a copy of `good`. From `form`: the count is
    // at +1, the first place at +5 and the second place at +12.
    const auto patched = [&](qsizetype at, std::uint32_t value) {
        QByteArray bytes = good;
        qToLittleEndian(value, bytes.data() + at);
        return bytes;
    };
    QByteArray unknownForm = good;
    // Form 2 marks a repeat; 3 is no known form.
    unknownForm[form] = 3;
    // Past the most links a request carries, each a repeat changing nothing.
    QByteArray tooMany = patched(form - 4, wire::MaxLinks + 1);
    for (std::uint32_t i = 0; i < wire::MaxLinks; ++i)
        tooMany.append("\x02\0\0\0\0", 5);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a place past the values", patched(form + 12, 4)},
        {"places out of order", patched(form + 5, 2)},
        {"a place twice", patched(form + 12, 1)},
        {"more values changed than there are", patched(form + 1, 5)},
        {"an unknown link form", unknownForm},
        {"more links than a request carries", tooMany},
    };
    for (const auto& c : cases)
        EXPECT_THROW(decode(c.bytes), EHostWireError) << c.name;
    // A link never repeats posted calls that promise an object (an id is
    // bound once): such a link goes whole, and a repeat of it is malformed.
    wire::Request promising = lineLink(QStringLiteral("a"), false);
    promising.posted[0].promise = wire::PromisedHandleBit | 3;
    promising.links = {lineLink(QStringLiteral("b"), false)};
    promising.links[0].posted[0].promise = wire::PromisedHandleBit | 4;
    EXPECT_EQ(decode(encode(promising)).links[0].posted[0].promise, wire::PromisedHandleBit | 4);
    promising.links.clear();
    // This link-less encoding ends with a zero link count. Replacing it with a count of 1 and an
    // empty repeat forges a repeat of a chain whose posted call promises an object.
    QByteArray forged = encode(promising);
    forged.chop(4); // no links
    forged.append("\x01\0\0\0\x02\0\0\0\0", 9);
    EXPECT_THROW(decode(forged), EHostWireError);
}

// A link the client made as a repeat of the one before (its changed values
// only) crosses as such and makes that link's calls with its values; a
// whole link after repeats is compared with the calls they made.
TEST(HostWire, ALinkMadeAsARepeatMakesTheCallsBeforeItWithItsValues)
{
    // A link made as a repeat: no member or arguments, just the values changed from the link
    // before.
    const auto again = [](std::vector<wire::ChangedValue> changed) {
        wire::Request link;
        link.kind = wire::RequestKind::Chain;
        link.repeated = true;
        link.changed = std::move(changed);
        return link;
    };
    wire::Request series = lineLink(QStringLiteral("a"), false);
    // Repeats change FindText, then MatchCase and Forward, then nothing. Two whole links follow,
    // the first equal to the expansion before it, and a final repeat changes FindText again.
    series.links = {again({{0, OleVariant(QStringLiteral("b"))}}),
                    again({{1, OleVariant(true)}, {2, OleVariant(false)}}),
                    again({}),
                    lineLink(QStringLiteral("b"), true, false),
                    lineLink(QStringLiteral("c"), true, false),
                    again({{0, OleVariant(QStringLiteral("d"))}})};
    const wire::Request expected[] = {lineLink(QStringLiteral("b"), false), lineLink(QStringLiteral("b"), true, false),
                                      lineLink(QStringLiteral("b"), true, false), lineLink(QStringLiteral("b"), true, false),
                                      lineLink(QStringLiteral("c"), true, false), lineLink(QStringLiteral("d"), true, false)};
    const QByteArray bytes = encode(series);
    const wire::Request back = decode(bytes);
    ASSERT_EQ(back.links.size(), std::size(expected));
    // Every link after the first travels as what differs, the whole one
    // after the repeats too.
    for (const wire::Request& link : back.links)
        EXPECT_TRUE(link.repeated);
    // The sent series and the decoded one must expand to the same calls, link by link.
    wire::SeriesLinks sent(series);
    wire::SeriesLinks received(back);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const std::string where = "link " + std::to_string(i);
        expectSameCall(sent.next(), expected[i], where);
        expectSameCall(received.next(), expected[i], where);
    }

    // A change past the call's values, read as calls, is malformed.
    wire::Request past = lineLink(QStringLiteral("a"), false);
    past.links = {again({{4, OleVariant(1)}})};
    // Place 4 is past the four values. Decoding stores the repeat as sent; the error comes when
    // SeriesLinks expands it.
    EXPECT_THROW(wire::SeriesLinks(past).next(), EHostWireError);
    // Posted calls that bind an object are never made again.
    wire::Request promising = lineLink(QStringLiteral("a"), false);
    promising.posted[0].promise = wire::PromisedHandleBit | 3;
    promising.links = {again({})};
    // The encoder refuses to repeat a link whose posted call binds an object, as repeating it
    // would bind the same id twice.
    EXPECT_THROW(encode(promising), EHostWireError);
}

// A series after its calls promised objects (a fresh copy of a story and
// its Find): the first link goes whole and the ones after repeat it, so a
// long series is repeats of a link, however many lines it has.
TEST(HostWire, ManyRepeatsOfAWholeLinkDecodeToWhatWasEncoded)
{
    // From a single link to a thousand, with counts on either side of 64 and 128.
    for (const std::size_t count : {1u, 63u, 64u, 65u, 129u, 1000u}) {
        SCOPED_TRACE(count);
        wire::Request series = lineLink(QStringLiteral("first"), false);
        // The head's posted call promises an object, so the first link cannot repeat the head and
        // goes whole; every link after it differs only in FindText and MatchCase and travels as a
        // repeat.
        series.posted[0].promise = wire::PromisedHandleBit | 3;
        for (std::size_t i = 0; i < count; ++i)
            series.links.push_back(lineLink(QStringLiteral("line %1").arg(i), i % 2 == 0));
        const wire::Request back = decode(encode(series));
        ASSERT_EQ(back.links.size(), count);
        EXPECT_FALSE(back.links.front().repeated);
        wire::SeriesLinks calls(back);
        for (std::size_t i = 0; i < count; ++i)
            expectSameCall(calls.next(), series.links[i], "link " + std::to_string(i));
    }
}

// Names cross once per connection: a request brings the names it is the
// first to use, and later requests name them by index in the table the
// earlier ones built.
TEST(HostWire, NamesCrossOncePerConnection)
{
    wire::Request first = withNames(chainedCall());
    // First-use order: the member, then the named argument, then the two follow-ups.
    ASSERT_EQ(first.names, (QStringList{QStringLiteral("Text"), QStringLiteral("Count"), QStringLiteral("Found"),
                                        QStringLiteral("Saved")}));
    QStringList table;
    // decodeRequest appends the request's names to `table`, building the connection's list for
    // later requests.
    const wire::Request firstBack = wire::decodeRequest(wire::encodeRequest(first, handleOfSome), objectOfSome, table);
    EXPECT_EQ(table, first.names);
    EXPECT_EQ(firstBack.member, QStringLiteral("Text"));
    EXPECT_EQ(firstBack.named[0].name, QStringLiteral("Count"));
    EXPECT_EQ(firstBack.followUps[1].member, QStringLiteral("Saved"));

    // The next request brings one new name and uses the old ones by index.
    wire::Request next = first;
    next.names = {QStringLiteral("Execute")};
    next.member = QStringLiteral("Execute");
    next.memberId = 4;
    // The follow-ups' ids are swapped on purpose. The decoded members come back as Saved then
    // Found, showing the index travels, not the member string.
    next.followUps[0].memberId = 3;
    next.followUps[1].memberId = 2;
    const QByteArray nextBytes = wire::encodeRequest(next, handleOfSome);
    // Smaller than `first`, because the four known names are not sent again.
    EXPECT_LT(nextBytes.size(), wire::encodeRequest(first, handleOfSome).size());
    const wire::Request nextBack = wire::decodeRequest(nextBytes, objectOfSome, table);
    EXPECT_EQ(table.size(), 5);
    EXPECT_EQ(nextBack.member, QStringLiteral("Execute"));
    EXPECT_EQ(nextBack.memberId, 4u);
    EXPECT_EQ(nextBack.named[0].name, QStringLiteral("Count"));
    EXPECT_EQ(nextBack.named[0].nameId, 1u);
    EXPECT_EQ(nextBack.followUps[0].member, QStringLiteral("Saved"));
    EXPECT_EQ(nextBack.followUps[1].member, QStringLiteral("Found"));

    // On a connection that never got those names, every index is malformed.
    QStringList fresh;
    // No names and an empty table: every index, the member's included, is past the end.
    wire::Request bare = next;
    bare.names.clear();
    EXPECT_THROW(wire::decodeRequest(wire::encodeRequest(bare, handleOfSome), objectOfSome, fresh), EHostWireError);
    // So is one index past the names, wherever it stands.
    QStringList known = first.names;
    // Each spoil puts one index past the four known names (valid indexes 0 to 3), at the member, a
    // named argument, a follow-up or a posted call.
    for (const auto& spoil : std::vector<std::function<void(wire::Request&)>>{
             [](wire::Request& r) { r.memberId = 4; },
             [](wire::Request& r) { r.named[0].nameId = 4; },
             [](wire::Request& r) { r.followUps[1].memberId = 4; },
             [](wire::Request& r) { r.posted = {r.followUps[0]}; r.posted[0].memberId = 0xffffffffu; },
         }) {
        wire::Request bad = first;
        bad.names.clear();
        spoil(bad);
        // Each decode gets its own copy, because decodeRequest may add names to the table it is
        // given.
        QStringList table4 = known;
        EXPECT_THROW(wire::decodeRequest(wire::encodeRequest(bad, handleOfSome), objectOfSome, table4), EHostWireError);
    }
}

TEST(HostWire, AConnectionsNamesAreBounded)
{
    QStringList table;
    // A Root request claiming MaxNames + 1 names, each a zero four-byte length, so every claimed
    // name is present and only the count is wrong.
    QByteArray tooMany(1 + 4 + 4 * (wire::MaxNames + 1), '\0');
    tooMany[0] = static_cast<char>(wire::RequestKind::Root);
    qToLittleEndian(wire::MaxNames + 1, tooMany.data() + 1);
    EXPECT_THROW(wire::decodeRequest(tooMany, objectOfSome, table), EHostWireError);
    // After the refusal the table is as it was: no name from the refused request is left on the
    // connection.
    EXPECT_TRUE(table.isEmpty());
}

// Each case reads with readMessage and with a MessageReader.
class SocketPairTest : public ::testing::TestWithParam<bool> {
protected:
    // fds[0] is read and fds[1] is written. With the parameter true, a MessageReader reads fds[0],
    // so every case runs through both read paths.
    SocketPairTest()
    {
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        if (GetParam())
            reader.emplace(fds[0]);
    }
    std::optional<QByteArray> read(std::optional<std::chrono::steady_clock::time_point> deadline = {})
    {
        // Both paths take the same optional deadline and report in the same way, with a value, no
        // value, or an exception.
        return reader ? reader->read(deadline) : wire::readMessage(fds[0], deadline);
    }
    ~SocketPairTest() override
    {
        // A descriptor already closed by closeWriter holds -1 and is skipped.
        for (const int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void closeWriter()
    {
        ::close(fds[1]);
        // Marked closed so the destructor does not close the descriptor a second time.
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
    std::optional<wire::MessageReader> reader;
};

TEST_P(SocketPairTest, FramesCarryTheirLengthAndEndWhereTheyClaim)
{
    // A frame is a four-byte little-endian length followed by that many bytes, as the hand-written
    // third frame shows. A zero length is a valid empty message.
    wire::writeMessage(fds[1], "first");
    wire::writeMessage(fds[1], QByteArray());
    writeRaw(fds[1], QByteArray("\x03\x00\x00\x00" "abc", 7));
    EXPECT_EQ(read().value(), QByteArray("first"));
    EXPECT_EQ(read().value(), QByteArray());
    EXPECT_EQ(read().value(), QByteArray("abc"));
    closeWriter();
    // End of stream between frames reads as no value, not as an error.
    EXPECT_FALSE(read().has_value()); // closed between messages
}

TEST_P(SocketPairTest, ALengthPastTheBoundIsRefusedAtOnce)
{
    QByteArray header(4, Qt::Uninitialized);
    // A header one past MaxMessageSize must throw on the header alone, before anything of that
    // size is read or allocated.
    qToLittleEndian(wire::MaxMessageSize + 1, header.data());
    writeRaw(fds[1], header);
    EXPECT_THROW(read(), EHostWireError);
}

TEST_P(SocketPairTest, AMessageCutShortIsAClosedConnection)
{
    // The length claims the bound; the bytes never come.
    QByteArray header(4, Qt::Uninitialized);
    // A length equal to the bound is allowed, but only four payload bytes arrive before the writer
    // closes.
    qToLittleEndian(wire::MaxMessageSize, header.data());
    writeRaw(fds[1], header + "some");
    closeWriter();
    // End of stream inside a frame is EHostWireClosed, unlike end of stream between frames.
    EXPECT_THROW(read(), EHostWireClosed);
}

TEST_P(SocketPairTest, NoMessageBeforeTheDeadlineTimesOut)
{
    // The frame claims five bytes and only two come, while the writer stays open, so only the
    // deadline ends the read.
    writeRaw(fds[1], QByteArray("\x05\x00\x00\x00" "ab", 6));
    EXPECT_THROW(read(std::chrono::steady_clock::now() + std::chrono::milliseconds(50)),
                 EHostWireTimeout);
}

// Messages that arrive together are read one by one, short and long alike
// (a long one past what a read takes at once).
TEST_P(SocketPairTest, MessagesThatArriveTogetherAreReadOneByOne)
{
    // More than 3 MiB with a repeating byte pattern, so a read that dropped or reordered bytes
    // would not compare equal.
    QByteArray longMessage(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < longMessage.size(); ++i)
        longMessage[i] = static_cast<char>(i * 7);
    // Written from another thread, because the writes can block once the socket buffer is full,
    // and only the reads below drain it.
    std::thread writer([&] {
        wire::writeMessage(fds[1], "one");
        wire::writeMessage(fds[1], longMessage);
        wire::writeMessage(fds[1], "two");
        wire::writeMessage(fds[1], QByteArray());
        wire::writeMessage(fds[1], "three");
    });
    EXPECT_EQ(read().value(), QByteArray("one"));
    EXPECT_EQ(read().value(), longMessage);
    EXPECT_EQ(read().value(), QByteArray("two"));
    EXPECT_EQ(read().value(), QByteArray());
    EXPECT_EQ(read().value(), QByteArray("three"));
    writer.join();
    closeWriter();
    // Once the writer has closed, the stream ends cleanly after the last frame.
    EXPECT_FALSE(read().has_value());
}

// Names the two instances after their read path, with MessageReader's run shown as BufferedReader.
INSTANTIATE_TEST_SUITE_P(Reads, SocketPairTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BufferedReader" : "ReadMessage";
                         });

} // namespace
