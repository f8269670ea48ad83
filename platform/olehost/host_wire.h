#pragma once
// The messages between a Word host and its clients. Every message is a
// 4-byte little-endian length followed by that many bytes (at most
// MaxMessageSize). A client sends requests (the root object, a call by name,
// a query for an interface, a window call), each answered by one reply: a
// value or an error. Objects cross as handle ids of the server's table (0 is
// Nothing); the client returns them in batches of (id, count) releases sent
// with its next request.
//
// Calls whose results the client does not read (posted calls) travel ahead
// of its next request and run first, in order. A posted get of an object
// binds the object to a handle id the client chose (PromisedHandleBit set),
// so later calls can name it before any answer came. The first posted call
// that fails stops the rest; the reply is that error, with its position.
//
// A call whose failure the client expects (RequestKind::TryCall, as a Call)
// runs through ole::Dispatch::tryInvoke: a failure it answers goes back as
// the call's error without being raised in the host.
//
// A chained call (RequestKind::Chain) is a method call (or a property get)
// followed by property gets that the host runs after it, each only while the
// answers before it allow (ole::chainGoesOn), so the host makes exactly the
// calls the client would have made one by one. Its reply holds the call's answer or error and
// the answer or error of each follow-up that ran.
//
// A chained call may carry further chained calls (links of an
// ole::ChainSeries), each with the calls posted before it. The host runs a
// link only while every chain before it answered as expected (the call
// false without error, each follow-up that ran its expected answer): the
// first chain that answers otherwise, raises or whose posted call fails ends
// the series, and the reply holds the answers of the links that ran. Promised
// objects of posted calls that never ran raise notRunError(). A link that
// repeats the chain before it (the same posted calls, none promising an
// object, the same call and follow-ups) travels as the values of its call's
// arguments that differ. A series whose links run whatever each answers,
// while each chain runs to its end (ole::SeriesRule::WhileNoneRaised: a
// walk that reads every answer), travels as a chained call of its own
// request kind (7, laid out as Chain); a host that predates it answers it as
// unreadable.
//
// Member and argument names cross once per connection: a request carries
// the names it is the first to use, which extend the connection's name
// table, and every call names its member and arguments by their index there.
//
// Decoding checks every count, string, name index and value against the
// bytes and names there are and raises EHostWireError for anything
// malformed. A request the host cannot read is answered by an unreadable
// reply, which fails that request alone; a reply the client cannot read
// fails the call it answers. A message whose frame cannot be read (its
// length past the bound, bytes outside a message) ends the connection, as
// what follows it cannot be told apart.

#include "platform/ole/dispatch.h"
#include "platform/ole/ole_object.h"
#include "platform/rtl/exception.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace scribane::olehost {

// A malformed or oversize message.
SCRIBANE_EXCEPTION_CLASS(EHostWireError, Exception);
// A request whose new names or releases could not be read: the two sides no
// longer agree on the connection's names and handles, which ends it.
SCRIBANE_EXCEPTION_CLASS(EHostWireOutOfStep, EHostWireError);
// The peer closed the socket or it failed.
SCRIBANE_EXCEPTION_CLASS(EHostWireClosed, Exception);
// No message arrived before the deadline.
SCRIBANE_EXCEPTION_CLASS(EHostWireTimeout, Exception);

namespace wire {

inline constexpr std::uint32_t MaxMessageSize = 128u * 1024 * 1024;
// The most names one connection's table holds.
inline constexpr std::uint32_t MaxNames = 1u << 20;
// The most links one chained call carries.
inline constexpr std::uint32_t MaxLinks = 1u << 16;

// The handle id of an object being sent; raises for an object that cannot
// cross (one of another connection or process).
using HandleOf = std::function<std::uint32_t(const std::shared_ptr<ole::Dispatch>&)>;
// The object of a received handle id (never 0); raises EHostWireError for an
// id that names nothing.
using ObjectOf = std::function<std::shared_ptr<ole::Dispatch>(std::uint32_t)>;

enum class RequestKind : std::uint8_t { Root = 1, Call = 2, QueryInterface = 3, Window = 4, Chain = 5, TryCall = 6 };

struct Release {
    std::uint32_t handle = 0;
    std::uint32_t count = 0;
};

// A named argument: by name, by the parameter's position (a client that
// knows it), or the value of a property put.
struct NamedValue {
    enum Kind : std::uint8_t { Name = 1, Position = 2, PutValue = 3 };
    Kind kind = Name;
    // The name's text (filled in by the decoder; a client may leave it out).
    QString name;
    std::int32_t position = 0;
    ole::OleVariant value;
    // The name's index in the connection's name table.
    std::uint32_t nameId = 0;
};

enum class WindowOp : std::uint8_t { FindWindow = 1, DlgItem = 2, NextDlgGroupItem = 3, SendMessage = 4, SetFocus = 5 };

// A window call on the host's pseudo windows (winui/window_provider.h).
struct WindowCall {
    WindowOp op = WindowOp::FindWindow;
    QString className;
    QString title;          // FindWindow
    std::uint32_t window = 0; // the dialog or the window the op works on
    std::uint32_t control = 0;
    std::int32_t controlId = 0;
    bool previous = false;
    std::uint32_t message = 0;
    std::int64_t wParam = 0;
    QString text;           // SendMessage
};

// Handle ids a client chooses for the objects of its posted gets; the
// server's own ids stay below.
inline constexpr std::uint32_t PromisedHandleBit = 0x80000000u;

// An argument value of a repeated link, by its place among its call's
// positional, then named values.
struct ChangedValue {
    std::uint32_t index = 0;
    ole::OleVariant value;
};

struct Request {
    RequestKind kind = RequestKind::Root;
    // The names this request is the first to use, in order: the next
    // indexes of the connection's name table.
    QStringList names;
    std::vector<Release> releases;
    // Calls (kind Call) to run before this request, in order; not with a
    // Window request.
    std::vector<Request> posted;
    // A posted call only: the id its object result is bound to (0: the
    // result is dropped).
    std::uint32_t promise = 0;
    // Chain: the gets that follow the call (each a Call request with its
    // `when`), and whether the call's own error goes on to them.
    std::vector<Request> followUps;
    ole::FollowUpGet::When when = ole::FollowUpGet::AfterFalse;
    ole::ChainAfterCallError afterError = ole::ChainAfterCallError::Stop;
    // A follow-up: the answer that lets the next link of a series run.
    bool expected = false;
    // Chain: the links that follow it (each a Chain request with its own
    // posted calls and no links of its own; SeriesLinks reads them), and
    // when each lets the next one run.
    std::vector<Request> links;
    ole::SeriesRule seriesRule = ole::SeriesRule::WhileNothingHappened;
    // Under WhileCallFailed: the code of a call's error that stops the series.
    ole::HResult seriesStopCode = ole::S_OK_;
    // A link only: it makes the calls of the link before it (the series'
    // first chain for the first link) again, with the argument values in
    // `changed` instead; its other fields are left empty.
    bool repeated = false;
    std::vector<ChangedValue> changed;
    // Call, TryCall, Chain and QueryInterface: the object.
    std::uint32_t handle = 0;
    // Call, TryCall and Chain: the member by name (its index in the name
    // table, and its text, filled in by the decoder), or the default member.
    ole::InvokeKind invokeKind = ole::InvokeKind::Method;
    bool defaultMember = false;
    std::uint32_t memberId = 0;
    QString member;
    QList<ole::OleVariant> positional;
    QList<NamedValue> named;
    // QueryInterface
    QString iid;
    // Window
    WindowCall window;
};

// An error as it crosses whole: an EOleException with its fields, or an
// EOleSysError with its code and message.
using ErrorInfo = ole::OleFailure;

// The answer of one call: a value or an error.
struct Outcome {
    bool isError = false;
    ole::OleVariant value;
    ErrorInfo error;
};

struct Reply {
    bool isError = false;
    ole::OleVariant value;
    ErrorInfo error;
    // A chained call's reply (its call's answer above, failedCall the count
    // of posted calls when the call raised), with the follow-ups that ran.
    bool chain = false;
    std::vector<Outcome> followUps;
    // The call that failed: the position of a posted call, or the count of
    // posted calls for the request's own.
    std::uint32_t failedCall = 0;
    // A chained call's reply: the replies of its links that ran (each a
    // chain's reply, without links of its own).
    std::vector<Reply> links;
    // The host could not read the request (or name its objects): `error`
    // says why (an EOleSysError E_FAIL), and none of its calls, posted
    // calls included, is known to have run; the connection goes on.
    bool unreadable = false;
};

// The reply to a request the host could not read, `reason` being why.
Reply unreadableReply(const QString& reason);

// The links of a series (a Chain request) in order, each as the calls it
// makes: a repeated link's are those of the link before it with its changed
// values. Raises EHostWireError for a changed value past the call's values.
class SeriesLinks {
public:
    explicit SeriesLinks(const Request& series) : FSeries(series), FWhole(&series) {}
    // The calls of the next link; the reference holds until the next call.
    const Request& next();
    // The link whose calls the next link makes (itself, or the whole link
    // a repeated one repeats): its posted calls, follow-ups and their
    // expected answers are the next link's; its argument values may not
    // be. For readers of those alone, with no values patched in: one
    // SeriesLinks is read with next() or with this, never both.
    const Request& nextPattern();

private:
    const Request& FSeries;
    std::size_t FNext = 0;
    const Request* FWhole;
    std::optional<Request> FPatched;
};

// Whether two values travel as the same bytes (a real's sign of zero
// included).
bool sameOnTheWire(const ole::OleVariant& a, const ole::OleVariant& b);
// Whether a chain's answers let the next link of a series run.
bool answeredAsExpected(const Reply& chain, const Request& request);
// Whether a chain ran to its end (ole::ranToItsEnd).
bool ranToItsEnd(const Reply& chain, const Request& request);
// Whether a chain's call raised an error of its own whose code is not
// `stopCode`, and none of its follow-ups raised (ole::failedOnItsOwn).
bool failedOnItsOwn(const Reply& chain, const Request& request, ole::HResult stopCode);
// Whether a chain's answers let the next link of a series run under `rule`
// (`stopCode` for WhileCallFailed).
bool letsNextLinkRun(ole::SeriesRule rule, const Reply& chain, const Request& request, ole::HResult stopCode);
// The error of a promised object whose posted call never ran, its series
// having stopped before the link it went with.
ErrorInfo notRunError();

QByteArray encodeRequest(const Request& request, const HandleOf& handleOf);
// `names` is the connection's name table: the request's own names are added
// to it, and every name index is checked against it.
Request decodeRequest(const QByteArray& message, const ObjectOf& objectOf, QStringList& names);
QByteArray encodeReply(const Reply& reply, const HandleOf& handleOf);
Reply decodeReply(const QByteArray& message, const ObjectOf& objectOf);

// The error being handled (call inside a catch block): OLE errors whole,
// anything else as an EOleException of the source "Word" with its message.
ErrorInfo currentError();
// Raises the error as the exception it was.
[[noreturn]] void raiseError(const ErrorInfo& error);

// Writes one message (length and bytes). Raises EHostWireError for a message
// past the bound (nothing is written) and EHostWireClosed when the socket fails.
void writeMessage(int fd, const QByteArray& message);
// Reads one message. Null when the peer closed the socket between messages;
// EHostWireClosed when it closed or failed inside one; EHostWireError for a
// length past the bound; EHostWireTimeout when `deadline` passed first.
std::optional<QByteArray> readMessage(int fd,
                                      std::optional<std::chrono::steady_clock::time_point> deadline = {});

// Reads the messages of one socket as readMessage does, but takes whatever
// has arrived in one call: a message usually comes with its length in one
// read. Bytes past a message wait here for the next read, so every read of
// that socket must go through the same reader.
class MessageReader {
public:
    explicit MessageReader(int fd) : FFd(fd) {}
    std::optional<QByteArray> read(std::optional<std::chrono::steady_clock::time_point> deadline = {});
    // Whether bytes of a next message have arrived already.
    bool hasBuffered() const { return FEnd > FStart; }

private:
    // Reads until `count` bytes are buffered; false when the peer closed first.
    bool fill(std::size_t count, const std::optional<std::chrono::steady_clock::time_point>& deadline);
    int FFd;
    QByteArray FBuffer;
    std::size_t FStart = 0;
    std::size_t FEnd = 0;
};

} // namespace wire
} // namespace scribane::olehost
