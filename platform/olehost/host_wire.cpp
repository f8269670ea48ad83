/*
 * Encodes and decodes the messages between a client and a Word host, requests (roots, calls,
 * chains with series of links, interface queries, window calls) and their replies, as
 * little-endian byte layouts each framed by a 4-byte length. Writer appends into a buffer bounded
 * by MaxMessageSize, and Reader consumes with bounds checks, raising EHostWireError through
 * malformed on any field that does not fit. Objects cross as 32-bit handles through the HandleOf
 * and ObjectOf callbacks, and member names as indices into a per-connection table that each
 * request extends before anything in it refers to them. A series link may travel as a repeat of
 * the link before, carrying only changed argument values, which SeriesLinks turns back into full
 * chains in order. writeMessage, readMessage and MessageReader move the framed bytes over the
 * socket, with optional deadlines.
 */
#include "platform/olehost/host_wire.h"

#include "platform/ole/ole_object.h"

#include <QtEndian>

#include <algorithm>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace scribane::olehost::wire {

namespace {

using namespace scribane::ole;

// The first byte of a reply; ReplyChain is followed by the chain's outcome, failed-call index and
// follow-up outcomes, then one such body per link.
enum ReplyKind : std::uint8_t { ReplyValue = 1, ReplyError = 2, ReplyChain = 3, ReplyUnreadable = 4 };

// The request kind of a chained call whose links run whatever each answers
// (SeriesRule::WhileNoneRaised), laid out as RequestKind::Chain.
constexpr std::uint8_t SeriesKind = 7;
// The request kind of a chained call whose links run while each call fails
// on its own (SeriesRule::WhileCallFailed): the series' stop code follows
// it, then the layout of RequestKind::Chain.
constexpr std::uint8_t FailingSeriesKind = 8;

// Every decoding fault goes through here, so callers can catch EHostWireError for any bad field;
// decodeRequest turns one raised while reading names or releases into EHostWireOutOfStep.
[[noreturn]] void malformed(const char* what)
{
    throw EHostWireError(QStringLiteral("Malformed host message: %1").arg(QLatin1String(what)));
}

// Fields go out in little-endian order; signed integers are written as their unsigned bit patterns
// and doubles as their raw bits, so Reader restores them exactly, NaN payloads and negative zero
// included.
class Writer {
public:
    void u8(std::uint8_t value) { put(value); }
    void u16(std::uint16_t value) { put(value); }
    void u32(std::uint32_t value) { put(value); }
    void i32(std::int32_t value) { put(static_cast<std::uint32_t>(value)); }
    void i64(std::int64_t value) { put(static_cast<std::uint64_t>(value)); }
    void u64(std::uint64_t value) { put(value); }
    void f64(double value)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        put(bits);
    }
    // A string is its UTF-16 unit count followed by the units, two bytes each; count rejects a
    // length past the bound before any unit is written.
    void text(const QString& value)
    {
        count(value.size());
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            // The UTF-16 code units are the bytes on the wire (constData:
            // utf16() would copy a literal's text to end it with a null).
            const auto bytes = static_cast<std::size_t>(value.size()) * 2;
            std::memcpy(room(bytes), value.constData(), bytes);
        } else {
            for (const QChar c : value)
                u16(c.unicode());
        }
    }
    // Counts are 32 bits on the wire; a negative count or one past MaxMessageSize raises tooLarge
    // instead of wrapping into a smaller number.
    void count(qsizetype n)
    {
        if (n < 0 || static_cast<std::uint64_t>(n) > MaxMessageSize)
            tooLarge();
        u32(static_cast<std::uint32_t>(n));
    }
    void value(const OleVariant& v, const HandleOf& handleOf);
    // The doubled buffer is usually longer than what was written, so it is cut to FSize; the
    // buffer is moved out, so this is called once, at the end.
    QByteArray bytes()
    {
        FBytes.truncate(static_cast<qsizetype>(FSize));
        return std::move(FBytes);
    }

private:
    [[noreturn]] static void tooLarge()
    {
        throw EHostWireError(QStringLiteral("The value is too large to cross to the host process"));
    }
    // The next `n` bytes of the message, written by the caller. The buffer
    // grows by doubling, never past the bound.
    char* room(std::size_t n)
    {
        // Example: with 300 bytes written into a 512-byte buffer, asking for 300 more gives end
        // 600 and the buffer becomes max(600, 1024, 256) = 1024 bytes; the very first write makes
        // it 256.
        const std::size_t end = FSize + n;
        if (end > MaxMessageSize)
            tooLarge();
        if (end > static_cast<std::size_t>(FBytes.size())) {
            const std::size_t doubled = std::min<std::size_t>(2 * static_cast<std::size_t>(FBytes.size()), MaxMessageSize);
            FBytes.resize(static_cast<qsizetype>(std::max<std::size_t>({end, doubled, 256})));
        }
        // The pointer is taken after any resize, since resizing may move the data.
        char* p = FBytes.data() + FSize;
        FSize = end;
        return p;
    }
    template <typename T>
    void put(T value)
    {
        qToLittleEndian(value, room(sizeof(T)));
    }
    QByteArray FBytes;
    std::size_t FSize = 0;
};

// Reads fields in the order Writer wrote them; every read goes through take, which raises
// malformed("truncated") instead of reading past the message. FNames must be given for newNames
// and name to be used.
class Reader {
public:
    // `names`: the connection's name table (a request's names go there).
    explicit Reader(const QByteArray& bytes, QStringList* names = nullptr)
        : FData(bytes.constData()), FSize(static_cast<std::size_t>(bytes.size())), FNames(names)
    {
    }

    std::uint8_t u8() { return static_cast<std::uint8_t>(*take(1)); }
    std::uint16_t u16() { return qFromLittleEndian<std::uint16_t>(take(2)); }
    std::uint32_t u32() { return qFromLittleEndian<std::uint32_t>(take(4)); }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint64_t u64() { return qFromLittleEndian<std::uint64_t>(take(8)); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    double f64()
    {
        const std::uint64_t bits = u64();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Any byte but 0 or 1 is refused, so each boolean has exactly one encoding on the wire.
    bool flag()
    {
        const std::uint8_t b = u8();
        if (b > 1)
            malformed("flag");
        return b == 1;
    }
    // A count of items of at least `minItemSize` bytes each, checked against
    // the bytes left.
    std::uint32_t count(std::size_t minItemSize)
    {
        // The product is taken in 64 bits so a huge count cannot overflow; a count is refused
        // unless its smallest possible items fit in the bytes left, before any container reserves
        // room for them.
        const std::uint32_t n = u32();
        if (static_cast<std::uint64_t>(n) * minItemSize > left())
            malformed("count past the end");
        return n;
    }
    QString text()
    {
        // count(2) checks that the units fit; the string is then made at its final size and filled
        // in place.
        const std::uint32_t n = count(2);
        const char* units = take(std::size_t(n) * 2);
        QString result(static_cast<qsizetype>(n), Qt::Uninitialized);
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            std::memcpy(result.data(), units, std::size_t(n) * 2);
        else
            for (std::uint32_t i = 0; i < n; ++i)
                result[static_cast<qsizetype>(i)] = QChar(qFromLittleEndian<std::uint16_t>(units + 2 * i));
        return result;
    }
    OleVariant value(const ObjectOf& objectOf);
    // The names a request brings, added to the connection's table.
    void newNames()
    {
        const std::uint32_t n = count(4);
        // Compared against the room left in the table rather than adding n to its size, so the sum
        // cannot overflow.
        if (n > MaxNames - static_cast<std::uint32_t>(FNames->size()))
            malformed("too many names");
        FNames->reserve(FNames->size() + n);
        for (std::uint32_t i = 0; i < n; ++i)
            FNames->append(text());
    }
    // A name by its index in the table: its index, and its text into `name`.
    std::uint32_t name(QString& name)
    {
        // A name is an index into the table that this and earlier requests on the connection
        // filled; an index not yet added is malformed.
        const std::uint32_t id = u32();
        if (id >= static_cast<std::uint32_t>(FNames->size()))
            malformed("unknown name");
        name = FNames->at(id);
        return id;
    }
    void end() const
    {
        // A message must be consumed exactly; leftover bytes mean the two sides disagree on its
        // layout.
        if (FPos != FSize)
            malformed("bytes after the end");
    }

private:
    // take checks before moving FPos, so FPos stays at most FSize and this cannot wrap.
    std::size_t left() const { return FSize - FPos; }
    const char* take(std::size_t n)
    {
        if (n > left())
            malformed("truncated");
        const char* p = FData + FPos;
        FPos += n;
        return p;
    }
    const char* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
    QStringList* FNames;
};

// The integer a currency value holds (scaled by 10,000), exactly: the double
// form is off by at most a few units for the largest values, so the
// neighbours of its estimate are compared with the value itself.
std::int64_t scaledCurrency(const OleVariant& v)
{
    const double estimate = std::round(v.toDouble() * 10000.0);
    constexpr double Limit = 9223372036854775807.0;
    // The estimate is clamped before converting, since converting a double at or past the int64
    // range is undefined; the double literal rounds to 2^63.
    const std::int64_t guess = estimate >= Limit ? std::numeric_limits<std::int64_t>::max()
                             : estimate <= -Limit ? std::numeric_limits<std::int64_t>::min()
                                                  : static_cast<std::int64_t>(estimate);
    // Candidates are tried nearest first: guess, guess+1, guess-1, guess+2 and so on up to 8192
    // either side, skipping any that overflow. Example: an estimate rounding to 12345 for a value
    // that holds 12346 matches at step 1 with sign 1.
    for (std::int64_t step = 0; step <= 8192; ++step) {
        for (const std::int64_t sign : {1, -1}) {
            std::int64_t candidate = 0;
            if (__builtin_add_overflow(guess, sign * step, &candidate))
                continue;
            if (OleVariant::currency(candidate) == v)
                return candidate;
        }
    }
    // When no neighbour compares equal, the rounded estimate is sent.
    return guess;
}

// A value is its 16-bit variant type, then a payload chosen by type: signed integers widened to 64
// bits, unsigned ones to 64 bits, R4, R8 and dates as doubles, strings as text and objects as a
// 32-bit handle. Any other type raises DISP_E_BADVARTYPE after its type was written.
void Writer::value(const OleVariant& v, const HandleOf& handleOf)
{
    u16(v.vt());
    switch (v.vt()) {
    case VT_EMPTY:
    case VT_NULL:
        return;
    case VT_BOOL:
        u8(v.toBool() ? 1 : 0);
        return;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
        i64(v.toInt64());
        return;
    case VT_ERROR:
        // The error code is taken as the variant's integer value and sent as its 32-bit pattern.
        i32(static_cast<std::int32_t>(v.toQVariant().toInt()));
        return;
    case VT_CY:
        i64(scaledCurrency(v));
        return;
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
        u64(v.toUInt64());
        return;
    case VT_R4:
    case VT_R8:
        f64(v.toDouble());
        return;
    case VT_DATE:
        f64(v.toDouble());
        return;
    case VT_BSTR:
        text(v.toString());
        return;
    case VT_DISPATCH: {
        // handleOf gives the object's handle on this connection; 0 stands for no object, which
        // Reader turns back into an empty OleObject.
        const auto object = v.toObject().dispatch();
        u32(object ? handleOf(object) : 0);
        return;
    }
    }
    throw EOleSysError(DISP_E_BADVARTYPE);
}

// Integers narrower than 64 bits travel widened; reading one back outside its declared type's
// range is malformed rather than truncated, so a VT_I1 carrying 200 is refused.
template <typename T>
T inRange(std::int64_t value)
{
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        malformed("integer out of range");
    return static_cast<T>(value);
}

template <typename T>
T inRangeUnsigned(std::uint64_t value)
{
    if (value > std::numeric_limits<T>::max())
        malformed("integer out of range");
    return static_cast<T>(value);
}

// Mirrors Writer::value type by type; an unknown type, or a handle objectOf does not know, is
// malformed.
OleVariant Reader::value(const ObjectOf& objectOf)
{
    const std::uint16_t vt = u16();
    switch (vt) {
    case VT_EMPTY:
        return OleVariant();
    case VT_NULL:
        return OleVariant::null();
    case VT_BOOL:
        return OleVariant(flag());
    case VT_I1:
        return OleVariant::i1(inRange<std::int8_t>(i64()));
    case VT_I2:
        return OleVariant(inRange<std::int16_t>(i64()));
    case VT_I4:
        return OleVariant(inRange<std::int32_t>(i64()));
    case VT_I8:
        return OleVariant(i64());
    case VT_ERROR:
        return OleVariant::error(i32());
    case VT_CY:
        return OleVariant::currency(i64());
    case VT_UI1:
        return OleVariant::ui1(inRangeUnsigned<std::uint8_t>(u64()));
    case VT_UI2:
        return OleVariant::ui2(inRangeUnsigned<std::uint16_t>(u64()));
    case VT_UI4:
        return OleVariant(inRangeUnsigned<std::uint32_t>(u64()));
    case VT_UI8:
        return OleVariant(u64());
    case VT_R4: {
        const double real = f64();
        // A 32-bit value travels widened; anything else is no R4.
        const auto narrow = static_cast<float>(real);
        // NaN is let through because NaN never compares equal to itself. Example: 0.1 as a double
        // has no exact float form and is refused, while 0.5 passes.
        if (static_cast<double>(narrow) != real && !std::isnan(real))
            malformed("R4 out of range");
        return OleVariant(narrow);
    }
    case VT_R8:
        return OleVariant(f64());
    case VT_DATE:
        return OleVariant::date(f64());
    case VT_BSTR:
        return OleVariant(text());
    case VT_DISPATCH: {
        const std::uint32_t id = u32();
        if (id == 0)
            return OleVariant(OleObject());
        auto object = objectOf(id);
        if (!object)
            malformed("unknown handle");
        return OleVariant(OleObject(std::move(object)));
    }
    default:
        malformed("unknown value type");
    }
}

// The error fields go in this fixed order, which readError reads back field for field.
void writeError(Writer& out, const ErrorInfo& error)
{
    out.u8(error.isException ? 1 : 0);
    out.i32(error.code);
    out.text(error.message);
    out.text(error.source);
    out.text(error.helpFile);
    out.i32(error.helpContext);
}

ErrorInfo readError(Reader& in)
{
    ErrorInfo error;
    error.isException = in.flag();
    error.code = in.i32();
    error.message = in.text();
    error.source = in.text();
    error.helpFile = in.text();
    error.helpContext = in.i32();
    return error;
}

// Every field goes out whichever op the call has, so the layout does not depend on the op.
void writeWindow(Writer& out, const WindowCall& call)
{
    out.u8(static_cast<std::uint8_t>(call.op));
    out.text(call.className);
    out.text(call.title);
    out.u32(call.window);
    out.u32(call.control);
    out.i32(call.controlId);
    out.u8(call.previous ? 1 : 0);
    out.u32(call.message);
    out.i64(call.wParam);
    out.text(call.text);
}

WindowCall readWindow(Reader& in)
{
    WindowCall call;
    const std::uint8_t op = in.u8();
    // Ops are checked as a range, so any byte from FindWindow to SetFocus is taken as an op.
    if (op < static_cast<std::uint8_t>(WindowOp::FindWindow) || op > static_cast<std::uint8_t>(WindowOp::SetFocus))
        malformed("unknown window call");
    call.op = static_cast<WindowOp>(op);
    call.className = in.text();
    call.title = in.text();
    call.window = in.u32();
    call.control = in.u32();
    call.controlId = in.i32();
    call.previous = in.flag();
    call.message = in.u32();
    call.wParam = in.i64();
    call.text = in.text();
    return call;
}

} // namespace

namespace {

// Layout: handle, invoke kind, default-member flag, the member's name index unless the default
// member, positional values, then named arguments, each as kind, name index or position where the
// kind has one, and value.
void writeCall(Writer& out, const Request& request, const HandleOf& handleOf)
{
    out.u32(request.handle);
    out.u8(static_cast<std::uint8_t>(request.invokeKind));
    out.u8(request.defaultMember ? 1 : 0);
    if (!request.defaultMember)
        out.u32(request.memberId);
    out.count(request.positional.size());
    for (const OleVariant& value : request.positional)
        out.value(value, handleOf);
    out.count(request.named.size());
    for (const NamedValue& named : request.named) {
        out.u8(named.kind);
        if (named.kind == NamedValue::Name)
            out.u32(named.nameId);
        else if (named.kind == NamedValue::Position)
            out.i32(named.position);
        out.value(named.value, handleOf);
    }
}

void readCall(Reader& in, Request& request, const ObjectOf& objectOf)
{
    request.handle = in.u32();
    const std::uint8_t invokeKind = in.u8();
    if (invokeKind != static_cast<std::uint8_t>(InvokeKind::Method)
        && invokeKind != static_cast<std::uint8_t>(InvokeKind::PropertyGet)
        && invokeKind != static_cast<std::uint8_t>(InvokeKind::PropertyPut))
        malformed("unknown call kind");
    request.invokeKind = static_cast<InvokeKind>(invokeKind);
    // With the default member no name index follows, so member and memberId are left as they were.
    request.defaultMember = in.flag();
    if (!request.defaultMember)
        request.memberId = in.name(request.member);
    // The minimum sizes passed to count are those of the smallest item: a positional value is at
    // least its 2-byte type, a named argument its kind byte plus a type.
    const std::uint32_t positional = in.count(2);
    request.positional.reserve(positional);
    for (std::uint32_t i = 0; i < positional; ++i)
        request.positional.append(in.value(objectOf));
    const std::uint32_t named = in.count(3);
    request.named.reserve(named);
    for (std::uint32_t i = 0; i < named; ++i) {
        NamedValue value;
        const std::uint8_t namedKind = in.u8();
        if (namedKind == NamedValue::Name)
            value.nameId = in.name(value.name);
        else if (namedKind == NamedValue::Position)
            value.position = in.i32();
        else if (namedKind != NamedValue::PutValue)
            malformed("unknown argument kind");
        value.kind = static_cast<NamedValue::Kind>(namedKind);
        value.value = in.value(objectOf);
        request.named.append(std::move(value));
    }
}

// The smallest call: handle, kind, flag (the default member: no name), no
// arguments.
constexpr std::size_t MinCallSize = 4 + 1 + 1 + 4 + 4;
// The smallest posted call: a call and its promise.
constexpr std::size_t MinPostedCallSize = MinCallSize + 4;

// An outcome is a flag, then either the error fields or a value; chain calls and each follow-up
// are sent this way.
void writeOutcome(Writer& out, bool isError, const OleVariant& value, const ErrorInfo& error, const HandleOf& handleOf)
{
    out.u8(isError ? 1 : 0);
    if (isError)
        writeError(out, error);
    else
        out.value(value, handleOf);
}

Outcome readOutcome(Reader& in, const ObjectOf& objectOf)
{
    Outcome outcome;
    outcome.isError = in.flag();
    if (outcome.isError)
        outcome.error = readError(in);
    else
        outcome.value = in.value(objectOf);
    return outcome;
}

// Posted calls run ahead of the request's own call; each is followed by its promise, a handle id
// for the object it returns, or 0 for none.
void writePosted(Writer& out, const std::vector<Request>& posted, const HandleOf& handleOf)
{
    out.count(static_cast<qsizetype>(posted.size()));
    for (const Request& call : posted) {
        writeCall(out, call, handleOf);
        out.u32(call.promise);
    }
}

void readPosted(Reader& in, std::vector<Request>& posted, const ObjectOf& objectOf)
{
    const std::uint32_t count = in.count(MinPostedCallSize);
    posted.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Request call;
        call.kind = RequestKind::Call;
        readCall(in, call, objectOf);
        call.promise = in.u32();
        // A nonzero promise must lie among the client's ids, which carry PromisedHandleBit.
        if (call.promise != 0 && (call.promise & PromisedHandleBit) == 0)
            malformed("promised handle outside the client's ids");
        posted.push_back(std::move(call));
    }
}

// The calls of a chain (its posted calls, call and follow-ups) without its
// links.
Request callsOfChain(const Request& chain)
{
    // Copies field by field, so links, names, releases, the series settings and the repeat data
    // stay at their defaults in the copy.
    Request calls;
    calls.kind = chain.kind;
    calls.posted = chain.posted;
    calls.followUps = chain.followUps;
    calls.afterError = chain.afterError;
    calls.handle = chain.handle;
    calls.invokeKind = chain.invokeKind;
    calls.defaultMember = chain.defaultMember;
    calls.memberId = chain.memberId;
    calls.member = chain.member;
    calls.positional = chain.positional;
    calls.named = chain.named;
    return calls;
}

// A chained call without its posted calls and links.
void writeChain(Writer& out, const Request& request, const HandleOf& handleOf)
{
    // The afterError flag is 1 for GoOn; each follow-up is a call, its condition and the answer
    // expected of it.
    writeCall(out, request, handleOf);
    out.u8(request.afterError == ChainAfterCallError::GoOn ? 1 : 0);
    out.count(static_cast<qsizetype>(request.followUps.size()));
    for (const Request& followUp : request.followUps) {
        writeCall(out, followUp, handleOf);
        out.u8(followUp.when);
        out.u8(followUp.expected ? 1 : 0);
    }
}

// The smallest follow-up: a call without a promise, its condition and its
// expected answer.
constexpr std::size_t MinFollowUpSize = MinCallSize + 1 + 1;
// The smallest link: no posted calls, a call without arguments, its flag, no
// follow-ups.
constexpr std::size_t MinWholeLinkSize = 4 + MinCallSize + 1 + 4;
// The smallest repeated link: no values changed.
constexpr std::size_t MinRepeatedLinkSize = 4;
// The most links room is made for at once (a series' usual length at most):
// a few bytes of a hostile message claim no more.
constexpr std::uint32_t MaxLinksReserved = 1024;
// A link travels whole, or as the link before it with some argument values
// changed (a series' links mostly differ in a few values).
enum LinkForm : std::uint8_t { WholeLink = 1, RepeatedLink = 2 };

// Whether two calls go to the same member of the same object with the same
// kinds and names of arguments (and, when `values`, the same values).
bool sameCall(const Request& a, const Request& b, bool values)
{
    // Handles, invoke kinds, member ids and argument counts must all match; with values false only
    // the shape of the named arguments is compared, since a repeat may change values.
    if (a.handle != b.handle || a.invokeKind != b.invokeKind || a.defaultMember != b.defaultMember
        || (!a.defaultMember && a.memberId != b.memberId) || a.positional.size() != b.positional.size()
        || a.named.size() != b.named.size())
        return false;
    for (qsizetype i = 0; i < a.named.size(); ++i) {
        const NamedValue& x = a.named[i];
        const NamedValue& y = b.named[i];
        if (x.kind != y.kind || (x.kind == NamedValue::Name && x.nameId != y.nameId)
            || (x.kind == NamedValue::Position && x.position != y.position)
            || (values && !sameOnTheWire(x.value, y.value)))
            return false;
    }
    // Positional arguments have no shape beyond their count, so they are compared only when values
    // is set.
    for (qsizetype i = 0; values && i < a.positional.size(); ++i)
        if (!sameOnTheWire(a.positional[i], b.positional[i]))
            return false;
    return true;
}

// Whether `link` is the chain `before` (a series' first chain or a link)
// with only values of its call's arguments changed: the same posted calls
// (none promising an object, which binds an id once), the same call, error
// handling and follow-ups.
bool repeats(const Request& before, const Request& link)
{
    // The link's own call may differ in values, but its posted calls and follow-ups must match in
    // full, since a repeated link carries only its call's changed arguments.
    if (before.posted.size() != link.posted.size() || before.followUps.size() != link.followUps.size()
        || before.afterError != link.afterError || !sameCall(before, link, false))
        return false;
    for (std::size_t i = 0; i < link.posted.size(); ++i)
        if (before.posted[i].promise != 0 || link.posted[i].promise != 0 || !sameCall(before.posted[i], link.posted[i], true))
            return false;
    for (std::size_t i = 0; i < link.followUps.size(); ++i) {
        const Request& x = before.followUps[i];
        const Request& y = link.followUps[i];
        if (x.when != y.when || x.expected != y.expected || !sameCall(x, y, true))
            return false;
    }
    return true;
}

// The values of a call's arguments in one row: positional, then named.
const OleVariant& argumentValue(const Request& call, std::size_t index)
{
    // Example: with 2 positional and 3 named values, index 3 is the second named value.
    const auto positional = static_cast<std::size_t>(call.positional.size());
    return index < positional ? call.positional[static_cast<qsizetype>(index)]
                              : call.named[static_cast<qsizetype>(index - positional)].value;
}

// A link that repeats the one before: the values that differ, by their place.
void writeRepeatedLink(Writer& out, const Request& before, const Request& link, const HandleOf& handleOf)
{
    // Two passes: the first counts the places that differ so the count precedes them, the second
    // writes each as its index and value. Example: before (1, 2, "a") and link (1, 5, "a") give
    // count 1, then index 1 and the value 5.
    const std::size_t values = static_cast<std::size_t>(link.positional.size() + link.named.size());
    std::uint32_t changed = 0;
    for (std::size_t i = 0; i < values; ++i)
        changed += sameOnTheWire(argumentValue(before, i), argumentValue(link, i)) ? 0 : 1;
    out.u32(changed);
    for (std::size_t i = 0; i < values; ++i) {
        const OleVariant& value = argumentValue(link, i);
        if (sameOnTheWire(argumentValue(before, i), value))
            continue;
        out.u32(static_cast<std::uint32_t>(i));
        out.value(value, handleOf);
    }
}

// A link made as a repeat of the one before (Request::repeated).
void writeChangedValues(Writer& out, const Request& link, const HandleOf& handleOf)
{
    // A link the caller already made as a repeat is sent as its own changes, without comparing;
    // encodeRequest checks first that the link it repeats promises nothing.
    out.count(static_cast<qsizetype>(link.changed.size()));
    for (const ChangedValue& change : link.changed) {
        out.u32(change.index);
        out.value(change.value, handleOf);
    }
}

// A link that repeats the one before it, whose call has `values` argument
// values: its changed values, each place once and in order.
void readRepeatedLink(Reader& in, std::uint32_t values, Request& link, const ObjectOf& objectOf)
{
    link.repeated = true;
    // Each changed value is at least its place and a value's type.
    const std::uint32_t changed = in.count(4 + 2);
    if (changed > values)
        malformed("more values changed than there are");
    link.changed.reserve(changed);
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < changed; ++i) {
        const std::uint32_t index = in.u32();
        // Indices must rise strictly and stay below the argument count, so each place changes at
        // most once. Example: with 3 values, 0 then 2 is accepted; 2 then 1, or 3, is not.
        if (index < next || index >= values)
            malformed("changed value out of order");
        next = index + 1;
        link.changed.push_back(ChangedValue{index, in.value(objectOf)});
    }
}

void readChain(Reader& in, Request& request, const ObjectOf& objectOf)
{
    readCall(in, request, objectOf);
    // A 1 flag means GoOn and 0 Stop, matching writeChain.
    request.afterError = in.flag() ? ChainAfterCallError::GoOn : ChainAfterCallError::Stop;
    const std::uint32_t followUps = in.count(MinFollowUpSize);
    request.followUps.reserve(followUps);
    for (std::uint32_t i = 0; i < followUps; ++i) {
        Request call;
        call.kind = RequestKind::Call;
        readCall(in, call, objectOf);
        const std::uint8_t when = in.u8();
        // Only the Always and AfterFalse conditions exist on the wire.
        if (when != FollowUpGet::Always && when != FollowUpGet::AfterFalse)
            malformed("unknown follow-up condition");
        call.when = static_cast<FollowUpGet::When>(when);
        call.expected = in.flag();
        request.followUps.push_back(std::move(call));
    }
}

// A chain's reply without its links.
void writeChainReply(Writer& out, const Reply& reply, const HandleOf& handleOf)
{
    // The chain's own outcome, the index of the call that failed, then one outcome per follow-up
    // held in the reply.
    writeOutcome(out, reply.isError, reply.value, reply.error, handleOf);
    out.u32(reply.failedCall);
    out.count(static_cast<qsizetype>(reply.followUps.size()));
    for (const Outcome& outcome : reply.followUps)
        writeOutcome(out, outcome.isError, outcome.value, outcome.error, handleOf);
}

// An outcome is at least its flag and a value's type.
constexpr std::size_t MinOutcomeSize = 3;

void readChainReply(Reader& in, Reply& reply, const ObjectOf& objectOf)
{
    // chain marks the reply so that encodeReply sends it back as ReplyChain.
    reply.chain = true;
    Outcome call = readOutcome(in, objectOf);
    reply.isError = call.isError;
    reply.value = std::move(call.value);
    reply.error = std::move(call.error);
    reply.failedCall = in.u32();
    // Each follow-up outcome is at least its flag and a value's 2-byte type.
    const std::uint32_t followUps = in.count(MinOutcomeSize);
    reply.followUps.reserve(followUps);
    for (std::uint32_t i = 0; i < followUps; ++i)
        reply.followUps.push_back(readOutcome(in, objectOf));
}

} // namespace

// Doubles are compared by their bits, the same bits the wire carries, so NaN matches itself and
// 0.0 differs from -0.0; other types use the variant's equality.
bool sameOnTheWire(const OleVariant& a, const OleVariant& b)
{
    if (a.vt() != b.vt())
        return false;
    if (a.vt() == VT_R4 || a.vt() == VT_R8 || a.vt() == VT_DATE) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

// Yields the links in order as full chains. A whole link is returned as it is and becomes the
// base; a repeated link patches a copy of that base with its changes. The copy lives on through
// consecutive repeats, so each one applies on top of the values of the link before it, as
// writeRepeatedLink compared them. The reference returned for a repeat is to that copy, which the
// next call changes.
const Request& SeriesLinks::next()
{
    const Request& link = FSeries.links.at(FNext++);
    if (!link.repeated) {
        FWhole = &link;
        FPatched.reset();
        return link;
    }
    if (!FPatched)
        FPatched = callsOfChain(*FWhole);
    Request& calls = *FPatched;
    const auto positional = static_cast<std::uint32_t>(calls.positional.size());
    const auto values = positional + static_cast<std::uint32_t>(calls.named.size());
    for (const ChangedValue& change : link.changed) {
        // Checked again here, because the bound comes from the base the repeat resolves to.
        if (change.index >= values)
            throw EHostWireError(QStringLiteral("Malformed host message: changed value out of range"));
        if (change.index < positional)
            calls.positional[change.index] = change.value;
        else
            calls.named[change.index - positional].value = change.value;
    }
    return calls;
}

// Advances as next does but returns the last whole link itself, unpatched, so only the link's
// shape and not a repeat's values can be relied on.
const Request& SeriesLinks::nextPattern()
{
    const Request& link = FSeries.links.at(FNext++);
    if (!link.repeated)
        FWhole = &link;
    return *FWhole;
}

// A chain raised if its call or any follow-up did; the last answer is the final follow-up's value,
// or the call's own when there are none, and chainRanToItsEnd weighs both against the follow-ups
// requested.
bool ranToItsEnd(const Reply& chain, const Request& request)
{
    const bool raised = chain.isError || std::any_of(chain.followUps.begin(), chain.followUps.end(),
                                                     [](const Outcome& outcome) { return outcome.isError; });
    const OleVariant& last = chain.followUps.empty() ? chain.value : chain.followUps.back().value;
    return ole::chainRanToItsEnd(raised, static_cast<qsizetype>(chain.followUps.size()),
                                 static_cast<qsizetype>(request.followUps.size()), last);
}

bool failedOnItsOwn(const Reply& chain, const Request& request, HResult stopCode)
{
    // The failing call must be the chain's own, its failedCall equal to the number of posted calls
    // (with 2 posted calls, failedCall 2), with a code other than stopCode and no follow-up
    // raising.
    return chain.isError && chain.failedCall == request.posted.size() && chain.error.code != stopCode
           && std::none_of(chain.followUps.begin(), chain.followUps.end(), [](const Outcome& outcome) { return outcome.isError; });
}

bool letsNextLinkRun(SeriesRule rule, const Reply& chain, const Request& request, HResult stopCode)
{
    switch (rule) {
    case SeriesRule::WhileNoneRaised:
        return ranToItsEnd(chain, request);
    case SeriesRule::WhileCallFailed:
        return failedOnItsOwn(chain, request, stopCode);
    case SeriesRule::WhileNothingHappened:
        break;
    }
    // WhileNothingHappened reaches here after the switch, as does any other rule value.
    return answeredAsExpected(chain, request);
}

// The call must answer ChainStep::False without error and each follow-up present must match its
// expected step; fewer follow-ups than requested pass, more do not.
bool answeredAsExpected(const Reply& chain, const Request& request)
{
    if (chain.isError || chainStepOf(chain.value) != ChainStep::False || chain.followUps.size() > request.followUps.size())
        return false;
    for (std::size_t i = 0; i < chain.followUps.size(); ++i) {
        const Outcome& outcome = chain.followUps[i];
        if (outcome.isError || !chainStepIs(chainStepOf(outcome.value), request.followUps[i].expected))
            return false;
    }
    return true;
}

// E_FAIL_ with the reason as its message; unreadable makes encodeReply send only that message, as
// ReplyUnreadable.
Reply unreadableReply(const QString& reason)
{
    Reply reply;
    reply.isError = true;
    reply.unreadable = true;
    reply.error.code = E_FAIL_;
    reply.error.message = reason;
    return reply;
}

ErrorInfo notRunError()
{
    ErrorInfo error;
    error.code = E_FAIL_;
    error.message = QStringLiteral("The call did not run: a call before it answered otherwise");
    return error;
}

// Layout: a kind byte (SeriesKind or FailingSeriesKind for chains with a series rule, the latter
// followed by its stop code), the new names, releases as handle and count pairs, posted calls
// unless a window call, then the body of the kind; a chain's body ends with its links.
QByteArray encodeRequest(const Request& request, const HandleOf& handleOf)
{
    Writer out;
    const bool chain = request.kind == RequestKind::Chain;
    if (chain && request.seriesRule == SeriesRule::WhileNoneRaised) {
        out.u8(SeriesKind);
    } else if (chain && request.seriesRule == SeriesRule::WhileCallFailed) {
        out.u8(FailingSeriesKind);
        out.i32(request.seriesStopCode);
    } else {
        out.u8(static_cast<std::uint8_t>(request.kind));
    }
    // The names go whole; decodeRequest appends them to the connection's table before reading
    // anything that refers to them.
    out.count(request.names.size());
    for (const QString& name : request.names)
        out.text(name);
    out.count(static_cast<qsizetype>(request.releases.size()));
    for (const Release& release : request.releases) {
        out.u32(release.handle);
        out.u32(release.count);
    }
    if (request.kind != RequestKind::Window)
        writePosted(out, request.posted, handleOf);
    switch (request.kind) {
    case RequestKind::Root:
        break;
    case RequestKind::Call:
    case RequestKind::TryCall:
        writeCall(out, request, handleOf);
        break;
    case RequestKind::Chain: {
        writeChain(out, request, handleOf);
        if (request.links.size() > MaxLinks)
            throw EHostWireError(QStringLiteral("The series is too long to cross to the host process"));
        out.count(static_cast<qsizetype>(request.links.size()));
        SeriesLinks calls(request);
        // before holds the full form of the previous link, the chain at first, because a repeat is
        // measured against the link right before it.
        const Request* before = &request;
        for (const Request& link : request.links) {
            if (link.repeated) {
                // A repeat of a base with promising posted calls would replay them, so it is
                // refused here just as decodeRequest refuses it.
                if (std::any_of(before->posted.begin(), before->posted.end(), [](const Request& call) { return call.promise != 0; }))
                    throw EHostWireError(QStringLiteral("A link repeats posted calls that bind objects"));
                out.u8(RepeatedLink);
                writeChangedValues(out, link, handleOf);
            } else if (repeats(*before, link)) {
                out.u8(RepeatedLink);
                writeRepeatedLink(out, *before, link, handleOf);
            } else {
                out.u8(WholeLink);
                writePosted(out, link.posted, handleOf);
                writeChain(out, link, handleOf);
            }
            // before must be used before this call: next patches the same copy in place, so the
            // reference it returned last changes with it.
            before = &calls.next();
        }
        break;
    }
    case RequestKind::QueryInterface:
        out.u32(request.handle);
        out.text(request.iid);
        break;
    case RequestKind::Window:
        writeWindow(out, request.window);
        break;
    }
    return out.bytes();
}

// objectOf resolves handles in values; the names the message brings are appended to `names`, which
// later requests on the connection go on referring to.
Request decodeRequest(const QByteArray& message, const ObjectOf& objectOf, QStringList& names)
{
    Reader in(message, &names);
    Request request;
    const std::uint8_t kind = in.u8();
    if (kind == SeriesKind) {
        request.kind = RequestKind::Chain;
        request.seriesRule = SeriesRule::WhileNoneRaised;
    } else if (kind == FailingSeriesKind) {
        request.kind = RequestKind::Chain;
        request.seriesRule = SeriesRule::WhileCallFailed;
        request.seriesStopCode = in.i32();
    } else if (kind < static_cast<std::uint8_t>(RequestKind::Root) || kind > static_cast<std::uint8_t>(RequestKind::TryCall)) {
        malformed("unknown request");
    } else {
        request.kind = static_cast<RequestKind>(kind);
    }
    // What every request carries for the connection's tables: when it is
    // read whole, a request that fails after it leaves the tables in step;
    // when not, the two sides no longer agree on them.
    try {
        in.newNames();
        // Each release is two 32-bit fields, at least 8 bytes.
        const std::uint32_t releases = in.count(8);
        request.releases.reserve(releases);
        for (std::uint32_t i = 0; i < releases; ++i) {
            Release release;
            release.handle = in.u32();
            release.count = in.u32();
            request.releases.push_back(release);
        }
    } catch (const EHostWireError& e) {
        throw EHostWireOutOfStep(e.message());
    }
    if (request.kind != RequestKind::Window)
        readPosted(in, request.posted, objectOf);
    switch (request.kind) {
    case RequestKind::Root:
        break;
    case RequestKind::Call:
    case RequestKind::TryCall:
        readCall(in, request, objectOf);
        break;
    case RequestKind::Chain: {
        readChain(in, request, objectOf);
        // Each link is at least its form byte plus the smaller of the two link forms, so the count
        // is checked against the bytes left before against MaxLinks.
        const std::uint32_t links = in.count(1 + std::min(MinWholeLinkSize, MinRepeatedLinkSize));
        // A repeated link is a few bytes that stand for a whole one.
        if (links > MaxLinks)
            malformed("too many links");
        // At most MaxLinksReserved links are reserved up front, so a count the bytes allow still
        // cannot force a large allocation; the vector grows as links are read.
        request.links.reserve(std::min<std::uint32_t>(links, MaxLinksReserved));
        // What a repeated link repeats: the last whole link (or the chain),
        // by its place, as the links move when their vector grows.
        std::optional<std::size_t> lastWhole;
        for (std::uint32_t i = 0; i < links; ++i) {
            const std::uint8_t form = in.u8();
            // Each link is read where it stays (a request that fails to be
            // read is dropped whole).
            Request& link = request.links.emplace_back();
            link.kind = RequestKind::Chain;
            // Taken after this link's emplace_back, so the reference stays valid for this pass;
            // the next emplace_back may move the links, hence lastWhole is an index.
            const Request& whole = lastWhole ? request.links[*lastWhole] : request;
            if (form == WholeLink) {
                readPosted(in, link.posted, objectOf);
                readChain(in, link, objectOf);
                // This link becomes the base of the repeats after it.
                lastWhole = request.links.size() - 1;
            } else if (form == RepeatedLink) {
                if (std::any_of(whole.posted.begin(), whole.posted.end(), [](const Request& call) { return call.promise != 0; }))
                    malformed("a promise repeated");
                // The changed places are bounded by the argument count of the base's call.
                readRepeatedLink(in, static_cast<std::uint32_t>(whole.positional.size() + whole.named.size()), link, objectOf);
            } else {
                malformed("unknown link form");
            }
        }
        break;
    }
    case RequestKind::QueryInterface:
        request.handle = in.u32();
        request.iid = in.text();
        break;
    case RequestKind::Window:
        request.window = readWindow(in);
        break;
    }
    in.end();
    return request;
}

// A chain reply goes as ReplyChain whatever its error flags; an unreadable reply sends only its
// message; a plain error carries failedCall after the error fields.
QByteArray encodeReply(const Reply& reply, const HandleOf& handleOf)
{
    Writer out;
    if (reply.chain) {
        out.u8(ReplyChain);
        writeChainReply(out, reply, handleOf);
        out.count(static_cast<qsizetype>(reply.links.size()));
        for (const Reply& link : reply.links)
            writeChainReply(out, link, handleOf);
    } else if (reply.unreadable) {
        out.u8(ReplyUnreadable);
        out.text(reply.error.message);
    } else if (reply.isError) {
        out.u8(ReplyError);
        writeError(out, reply.error);
        out.u32(reply.failedCall);
    } else {
        out.u8(ReplyValue);
        out.value(reply.value, handleOf);
    }
    return out.bytes();
}

Reply decodeReply(const QByteArray& message, const ObjectOf& objectOf)
{
    // The Reader has no name table, as replies carry no names.
    Reader in(message);
    Reply reply;
    const std::uint8_t kind = in.u8();
    if (kind == ReplyValue)
        reply.value = in.value(objectOf);
    else if (kind == ReplyError) {
        reply.isError = true;
        reply.error = readError(in);
        reply.failedCall = in.u32();
    } else if (kind == ReplyUnreadable) {
        reply = unreadableReply(in.text());
    } else if (kind == ReplyChain) {
        readChainReply(in, reply, objectOf);
        // A link's reply is at least its outcome, position and count.
        const std::uint32_t links = in.count(MinOutcomeSize + 4 + 4);
        reply.links.reserve(links);
        for (std::uint32_t i = 0; i < links; ++i)
            readChainReply(in, reply.links.emplace_back(), objectOf);
    } else
        malformed("unknown reply");
    in.end();
    return reply;
}

// Must run inside a catch block, since it rethrows the exception being handled to sort it: OLE
// system errors keep their own info, other library and standard exceptions become DISP_E_EXCEPTION
// with source Word, and any other exception propagates out.
ErrorInfo currentError()
{
    ErrorInfo error;
    try {
        throw;
    } catch (const EOleSysError& e) {
        error = ErrorInfo::of(e);
    } catch (const Exception& e) {
        error.isException = true;
        error.code = DISP_E_EXCEPTION;
        error.message = e.message();
        error.source = QStringLiteral("Word");
    } catch (const std::exception& e) {
        error.isException = true;
        error.code = DISP_E_EXCEPTION;
        error.message = QString::fromLocal8Bit(e.what());
        error.source = QStringLiteral("Word");
    }
    return error;
}

void raiseError(const ErrorInfo& error)
{
    error.raise();
}

// Frames a message as its 4-byte little-endian length and its bytes; MSG_NOSIGNAL turns a closed
// peer into an EPIPE error, raised as EHostWireClosed, instead of a signal.
void writeMessage(int fd, const QByteArray& message)
{
    if (static_cast<std::uint64_t>(message.size()) > MaxMessageSize)
        throw EHostWireError(QStringLiteral("The value is too large to cross to the host process"));
    // The length and the bytes go in one call, without copying them together.
    char header[4];
    qToLittleEndian(static_cast<std::uint32_t>(message.size()), header);
    iovec parts[2] = {{header, sizeof header}, {const_cast<char*>(message.constData()), static_cast<size_t>(message.size())}};
    msghdr out{};
    out.msg_iov = parts;
    // An empty message is only its header, so no zero-length part is sent.
    out.msg_iovlen = message.isEmpty() ? 1 : 2;
    while (out.msg_iovlen > 0) {
        const ssize_t n = ::sendmsg(fd, &out, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EHostWireClosed(QStringLiteral("The host connection failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        }
        // Past what went: whole parts dropped, the first one left shortened.
        auto sent = static_cast<std::size_t>(n);
        // Example: with the 4-byte header and 100 bytes, a send of 50 drops the header and leaves
        // the second part at offset 46 with 54 bytes to go.
        while (out.msg_iovlen > 0 && sent >= out.msg_iov->iov_len) {
            sent -= out.msg_iov->iov_len;
            ++out.msg_iov;
            --out.msg_iovlen;
        }
        if (out.msg_iovlen > 0) {
            out.msg_iov->iov_base = static_cast<char*>(out.msg_iov->iov_base) + sent;
            out.msg_iov->iov_len -= sent;
        }
    }
}

namespace {

// Sleeps until `fd` is readable (or closed); false when the deadline passed.
bool waitReadable(int fd, const std::optional<std::chrono::steady_clock::time_point>& deadline)
{
    for (;;) {
        int timeout = -1;
        if (deadline) {
            // Recomputed each round and rounded up, so a deadline less than a millisecond away
            // still waits once; each poll waits at most a minute, and with no deadline
            // indefinitely.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            timeout = static_cast<int>(std::min<std::int64_t>(left.count(), 60000));
        }
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, timeout);
        if (r > 0)
            return true;
        if (r < 0 && errno != EINTR)
            return true; // the read reports the failure
    }
}

// Reads up to `size` bytes into `buffer`; the count read, 0 at the end.
// Bytes that have arrived are taken at once, in one call; otherwise the
// reader sleeps until more arrive or the deadline passes.
std::size_t readSome(int fd, char* buffer, std::size_t size,
                     const std::optional<std::chrono::steady_clock::time_point>& deadline)
{
    for (;;) {
        // MSG_DONTWAIT keeps recv from blocking past the deadline; the waiting is done by poll,
        // which honours it even when no bytes arrive.
        const ssize_t n = ::recv(fd, buffer, size, MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno == EINTR)
            continue;
        // EAGAIN and EWOULDBLOCK only mean nothing has arrived yet; any other error ends the
        // connection.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            throw EHostWireClosed(
                QStringLiteral("The host connection failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (!waitReadable(fd, deadline))
            throw EHostWireTimeout(QStringLiteral("The host did not answer in time"));
    }
}

// Reads the bytes of `message` it does not have yet, up to `size`. The
// buffer grows with the bytes that arrive, not with what the length claims.
void readRest(int fd, QByteArray& message, std::size_t size,
              const std::optional<std::chrono::steady_clock::time_point>& deadline)
{
    // Growing by at most Chunk per step bounds the buffer by the bytes actually received plus one
    // chunk. Example: a header claiming 3 MiB followed by 10 bytes and a close grows the buffer to
    // 1 MiB, then raises EHostWireClosed.
    constexpr std::size_t Chunk = 1 << 20;
    auto have = static_cast<std::size_t>(message.size());
    while (have < size) {
        const std::size_t step = std::min<std::size_t>(Chunk, size - have);
        message.resize(static_cast<qsizetype>(have + step));
        std::size_t filled = 0;
        while (filled < step) {
            const std::size_t n = readSome(fd, message.data() + have + filled, step - filled, deadline);
            if (n == 0)
                throw EHostWireClosed(QStringLiteral("The host connection closed inside a message"));
            filled += n;
        }
        have += step;
    }
}

} // namespace

// nullopt only when the peer closes cleanly between messages; a close inside the length or the
// body raises EHostWireClosed, and a length past MaxMessageSize raises before anything is
// allocated.
std::optional<QByteArray> readMessage(int fd, std::optional<std::chrono::steady_clock::time_point> deadline)
{
    char header[4];
    std::size_t got = 0;
    while (got < sizeof header) {
        const std::size_t n = readSome(fd, header + got, sizeof header - got, deadline);
        if (n == 0) {
            if (got == 0)
                return std::nullopt;
            throw EHostWireClosed(QStringLiteral("The host connection closed inside a message"));
        }
        got += n;
    }
    const std::uint32_t size = qFromLittleEndian<std::uint32_t>(header);
    if (size > MaxMessageSize)
        throw EHostWireError(QStringLiteral("Host message of %1 bytes is past the bound").arg(size));
    QByteArray message;
    readRest(fd, message, size, deadline);
    return message;
}

namespace {

// What a reader asks of the socket in one read, so a message and its length
// usually come together.
constexpr std::size_t ReadAhead = 64 * 1024;

} // namespace

// Makes sure count bytes lie between FStart and FEnd, reading as much as the buffer has room for
// so the following messages often come in the same read; false when the peer closed first. count
// must not exceed the buffer size, as holds for the 4-byte length.
bool MessageReader::fill(std::size_t count, const std::optional<std::chrono::steady_clock::time_point>& deadline)
{
    if (FBuffer.isEmpty())
        FBuffer.resize(static_cast<qsizetype>(ReadAhead));
    while (FEnd - FStart < count) {
        // Compacting only when the end is reached keeps moves rare; afterwards there is room, as
        // fewer than count bytes are kept.
        if (FEnd == static_cast<std::size_t>(FBuffer.size())) {
            // The bytes kept move to the front.
            std::memmove(FBuffer.data(), FBuffer.constData() + FStart, FEnd - FStart);
            FEnd -= FStart;
            FStart = 0;
        }
        const std::size_t n = readSome(FFd, FBuffer.data() + FEnd, static_cast<std::size_t>(FBuffer.size()) - FEnd, deadline);
        if (n == 0)
            return false;
        FEnd += n;
    }
    return true;
}

// Unlike readMessage, bytes read ahead stay in FBuffer for the next call; nullopt only on a clean
// close between messages.
std::optional<QByteArray> MessageReader::read(std::optional<std::chrono::steady_clock::time_point> deadline)
{
    if (!fill(4, deadline)) {
        if (FEnd == FStart)
            return std::nullopt;
        throw EHostWireClosed(QStringLiteral("The host connection closed inside a message"));
    }
    const std::uint32_t size = qFromLittleEndian<std::uint32_t>(FBuffer.constData() + FStart);
    if (size > MaxMessageSize)
        throw EHostWireError(QStringLiteral("Host message of %1 bytes is past the bound").arg(size));
    FStart += 4;
    // Only this message's own bytes are taken from the buffer; any after it stay for the next
    // read.
    const std::size_t buffered = std::min<std::size_t>(FEnd - FStart, size);
    QByteArray message(FBuffer.constData() + FStart, static_cast<qsizetype>(buffered));
    FStart += buffered;
    // Resetting the offsets once all is used lets the next fill start at the front without a move.
    if (FStart == FEnd) {
        FStart = 0;
        FEnd = 0;
    }
    // The rest of a long message comes straight into it, and no further.
    readRest(FFd, message, size, deadline);
    return message;
}

} // namespace scribane::olehost::wire
