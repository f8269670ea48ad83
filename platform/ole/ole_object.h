#pragma once
// A copyable handle on an automation object; a null handle is Nothing.
// Every member of a Nothing handle raises EOleSysError E_POINTER_ with the
// message `Object required: "<member>" was used on Nothing`.

#include "platform/ole/dispatch.h"

#include <exception>
#include <optional>

namespace scribane::ole {

struct FollowUpGet;
class ChainAnswers;

// Whether a call's own error ends a chain (OleObject::callThenGet) or counts
// as a false answer because its caller handles it and goes on.
enum class ChainAfterCallError { Stop, GoOn };

// When a link of a series (ChainSeries) lets the next one run.
enum class SeriesRule : std::uint8_t {
    // Only when it answered "nothing happened" (answeredAsExpected).
    WhileNothingHappened = 1,
    // Whatever it answered, when its chain ran to its end (ranToItsEnd): a
    // walk whose caller reads every answer and stops only at an error.
    WhileNoneRaised = 2,
    // Only when its call raised an error of its own (not a posted call's)
    // whose code is not the series' stop code, and none of its follow-ups
    // raised: a collection's items asked in turn where most are missing,
    // stopping at the first one there (or at an error that ends the walk).
    WhileCallFailed = 3,
};

class OleObject {
public:
    OleObject() = default;
    explicit OleObject(std::shared_ptr<Dispatch> dispatch) : FDispatch(std::move(dispatch)) {}

    bool isNull() const { return !FDispatch; }
    explicit operator bool() const { return !isNull(); }
    const std::shared_ptr<Dispatch>& dispatch() const { return FDispatch; }

    // Property get, with index arguments where the property takes them.
    OleVariant get(const QString& name, const QList<OleVariant>& args = {}) const;
    // get(...).toObject()
    OleObject getObject(const QString& name, const QList<OleVariant>& args = {}) const;
    // Property put (the value travels as the named argument DISPID_PROPERTYPUT).
    void put(const QString& name, const OleVariant& value, const QList<OleVariant>& args = {}) const;
    // Method call with positional and named arguments.
    OleVariant call(const QString& name, const QList<OleVariant>& positional = {},
                    const QList<NamedArgument>& named = {}) const;
    // A method call whose failure the caller expects (a member a collection
    // lacks): the call's own OLE error, a name that does not resolve
    // included, comes back in the answer instead of being raised
    // (Dispatch::tryInvoke). Nothing, a posted call's error and a host that
    // is gone still raise.
    OleAnswer tryCall(const QString& name, const QList<OleVariant>& positional = {},
                      const QList<NamedArgument>& named = {}) const;
    // The same for a property get.
    OleAnswer tryGet(const QString& name, const QList<OleVariant>& args = {}) const;
    // The same three for results the caller does not read: an object of
    // another process sends them ahead of its next call that needs an answer
    // (Dispatch::post), so an error of theirs may be raised by that call.
    // Only where that call's error handling is also theirs.
    void postPut(const QString& name, const OleVariant& value, const QList<OleVariant>& args = {}) const;
    void post(const QString& name, const QList<OleVariant>& positional = {}, const QList<NamedArgument>& named = {}) const;
    // A property get that must give an object (Dispatch::postGetObject).
    OleObject postGetObject(const QString& name, const QList<OleVariant>& args = {}) const;
    // The same for a method call that must give an object (a collection's Item).
    OleObject postCallObject(const QString& name, const QList<OleVariant>& positional = {}) const;
    // A method call and property gets that follow it, made exactly as the
    // caller would make them one by one: each follow-up runs only while the
    // steps before it allow (FollowUpGet::When). An object of another process
    // sends them together in one round trip; any other makes them in order.
    // Errors are kept, not raised: ChainAnswers raises each where it is read.
    ChainAnswers callThenGet(const QString& name, const QList<OleVariant>& positional, const QList<NamedArgument>& named,
                             const QList<FollowUpGet>& followUps, ChainAfterCallError afterError) const;
    // The same for a property get whose answer the follow-ups depend on (a
    // header's Range only when its LinkToPrevious is false); the get's own
    // error ends the chain.
    ChainAnswers getThenGet(const QString& name, const QList<FollowUpGet>& followUps) const;
    // Another interface of the object; Nothing when it has none.
    OleObject queryInterface(const QString& iid) const;

    // The same object.
    bool operator==(const OleObject& other) const { return FDispatch == other.FDispatch; }

private:
    std::shared_ptr<Dispatch> FDispatch;
};

// A property get (without arguments) that follows a call in a chain.
struct FollowUpGet {
    // Always: after any answer of the step before. AfterFalse: only when the
    // step before answered false. Never after a step that raised or gave no
    // Boolean (a follow-up's error ends the chain; so does the call's, unless
    // ChainAfterCallError::GoOn).
    enum When : std::uint8_t { Always = 1, AfterFalse = 2 };
    OleObject object;
    QString name;
    When when = AfterFalse;
};

// How a step of a chain ended, which decides whether the next one runs.
enum class ChainStep { True, False, Raised };
// The end of a step that answered `value`: Raised when it reads as no Boolean
// (an object among them, without asking its default value).
ChainStep chainStepOf(const OleVariant& value);
// The end of the call's step once its error (or non-Boolean answer) is
// taken as `afterError` says.
ChainStep callStepOf(ChainStep step, ChainAfterCallError afterError);
// Whether a follow-up runs after a step that ended so.
bool chainGoesOn(FollowUpGet::When when, ChainStep previous);
// Whether a step of a series' link ended with the answer that lets the next
// link run (ChainSeries): the call false, a follow-up `expected`.
bool chainStepIs(ChainStep step, bool expected);

// The answers of a call and of the follow-ups that ran.
class ChainAnswers {
public:
    struct Answer {
        OleVariant value;
        std::exception_ptr error;
        // The error's fields when it is the call's own OLE error (no posted
        // call's mark): what a caller that expects the failure takes, with
        // no throw to read it. Empty for any other error.
        std::optional<OleFailure> failure;

        // The answer of a step that raised the exception being handled
        // (call inside a catch).
        static Answer caught();
        // The answer of a step that failed with `failure`, passed on from the
        // posted call `postedMember` (empty: the step's own failure).
        static Answer failed(const OleFailure& failure, const QString& postedMember = QString());
    };
    // The call's value; raises its error.
    OleVariant value() const;
    // Follow-up `index`'s value; raises its error. Reading one that did not
    // run is a program error: EOleSysError E_FAIL_.
    OleVariant followUp(qsizetype index) const;
    qsizetype followUpsRun() const { return followUps.size(); }

    Answer call;
    QList<Answer> followUps;
};

// An object of another process that sends a call with its follow-ups in one
// round trip (OleObject::callThenGet). `followUps` hold each get's object
// and member id.
class ChainedCalls {
public:
    struct Get {
        std::shared_ptr<Dispatch> object;
        DispId member = DISPID_UNKNOWN;
        FollowUpGet::When when = FollowUpGet::AfterFalse;
    };
    virtual ~ChainedCalls() = default;
    // The answers; null when these follow-ups cannot travel with the call
    // (an object of another connection), and nothing was sent. Raises as the
    // call would when it cannot go or the host is gone: that is the call's
    // error, and the follow-ups are then asked one by one. The call is a
    // method call or a property get, as `kind` says.
    virtual std::optional<ChainAnswers> invokeChain(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                                                    const QList<DispatchArgument>& named, const QList<Get>& followUps,
                                                    ChainAfterCallError afterError) = 0;
    // Whether a series' links on this object with these follow-ups travel
    // together (every object of this connection).
    virtual bool takesLinks(const QList<Get>& followUps) const = 0;
    // Queues a link of a series (ChainSeries): the calls posted on this
    // object's connection since the link before, then this chained call (a
    // method call or a property get, as `kind` says); `expected` holds each
    // follow-up's expected answer. Nothing is sent.
    virtual void queueLink(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                           const QList<DispatchArgument>& named, const QList<Get>& followUps,
                           ChainAfterCallError afterError, const QList<bool>& expected) = 0;
    // Queues a link that makes the calls of the last link queued on this
    // object again (its posted calls, call, follow-ups and expected
    // answers), with the values of `named` as its named arguments' values,
    // in their order (their names are the caller's to check). False, with
    // nothing queued, where it cannot: no link of this object is the last
    // one queued, calls were posted since, that link's posted calls bind
    // objects, its named arguments are not as many, or a value is an object.
    virtual bool queueAgain(const QList<NamedArgument>& named) = 0;
    // Sends the queued links in one round trip, each running while the one
    // before lets it as `rule` (with `stopCode`) says: the answers of the
    // links that ran, in order. Raises as a call when the host is gone.
    virtual QList<ChainAnswers> sendLinks(SeriesRule rule, HResult stopCode) = 0;
};

// Chained calls (OleObject::callThenGet) that each follow the one before
// only while it lets them (SeriesRule): by default while it answered
// "nothing happened" (its call false without error, and each follow-up that
// ran its expected answer); under WhileNoneRaised whatever it answered, as
// long as its chain ran to its end; under WhileCallFailed only after its
// call's own error of another code than the series' stop code. The first
// link that does not let the next run (or whose posted call fails) runs
// whole, and no link after it runs, so the calls made are exactly those the
// caller would make link by link, stopping where an answer surprised it.
// Objects of another process that take links (travelsTogether) send every
// link, with the calls posted before each, in one round trip when finish()
// is called; any other makes each link at add(). While links wait, the
// caller makes no other call to that process but posted calls for the next
// link.
class ChainSeries {
public:
    // Whether links of `object` with these follow-ups travel together.
    static bool travelsTogether(const OleObject& object, const QList<FollowUpGet>& followUps);

    // `stopCode`: under WhileCallFailed, the code of a call's error that
    // stops the series as an answer does.
    explicit ChainSeries(SeriesRule rule = SeriesRule::WhileNothingHappened, HResult stopCode = S_OK_)
        : FRule(rule), FStopCode(stopCode)
    {
    }
    // Links still waiting go (their answers unread, errors dropped).
    ~ChainSeries();
    ChainSeries(const ChainSeries&) = delete;
    ChainSeries& operator=(const ChainSeries&) = delete;

    // Whether a link did not let the next one run (known at once only for
    // links made at add()): add no more links.
    bool stopped() const { return FStopped; }
    // Adds a link after the calls posted since the one before; `expected`
    // holds each follow-up's expected answer. A series travels together as
    // its first link does: a later link that cannot is a program error
    // (EOleSysError E_INVALIDARG_), raised before anything of it is made.
    void add(const OleObject& object, const QString& name, const QList<OleVariant>& positional,
             const QList<NamedArgument>& named, const QList<FollowUpGet>& followUps, ChainAfterCallError afterError,
             const QList<bool>& expected);
    // The same for a link whose call is the property get `name` (without
    // arguments), whose own error ends the chain; for a series of the rule
    // WhileNoneRaised, where no answer is expected.
    void addGet(const OleObject& object, const QString& name, const QList<FollowUpGet>& followUps);
    // Adds a link that makes the calls of the link added last again, on
    // the same object and member, with `named` (the same names in the same
    // order) as its named arguments: its posted calls too, so the caller asks
    // this only where it would post the very calls it posted before that
    // link, and posts none. False, with nothing added, where the series
    // cannot (its links are made at add(), or that link's calls cannot be
    // made again as they are): the caller posts and adds the link itself.
    bool addAgain(const OleObject& object, const QString& name, const QList<NamedArgument>& named);
    // The answers of the links that ran, in order, sending the waiting
    // ones; raises as a call when they cannot go (the host is gone). The
    // series then starts afresh.
    QList<ChainAnswers> finish();

private:
    void addLink(const OleObject& object, const QString& name, InvokeKind kind, const QList<OleVariant>& positional,
                 const QList<NamedArgument>& named, const QList<FollowUpGet>& followUps, ChainAfterCallError afterError,
                 const QList<bool>& expected);

    SeriesRule FRule;
    HResult FStopCode;
    // The last link queued: its object, member (a method's) and argument names.
    Dispatch* FLastObject = nullptr;
    QString FLastName;
    QStringList FLastNames;
    QList<ChainAnswers> FAnswers;
    ChainedCalls* FQueue = nullptr;
    std::shared_ptr<Dispatch> FQueueHold;
    bool FStarted = false;
    bool FStopped = false;
};

// Whether a link's answers let the next link of a series run: `expected`
// holds each follow-up's expected answer.
bool answeredAsExpected(const ChainAnswers& answers, const QList<bool>& expected);
// Whether a chain of `followUps` follow-ups ran to its end: no step
// `raised`, no more than `followUps` of them `ran`, and where it stopped
// before its last follow-up, the step it stopped after (its answer `last`)
// gave a Boolean (a step giving none ends a chain as an error does). The
// one rule of the chain's answers here and of their reply from a host.
bool chainRanToItsEnd(bool raised, qsizetype ran, qsizetype followUps, const OleVariant& last);
// The same of a chain's answers.
bool ranToItsEnd(const ChainAnswers& answers, qsizetype followUps);
// Whether a link's call raised an error of its own whose code is not
// `stopCode`, and none of its follow-ups raised (SeriesRule::WhileCallFailed).
bool failedOnItsOwn(const ChainAnswers& answers, HResult stopCode);
// Whether a link's answers let the next link run under `rule` (`stopCode`
// for WhileCallFailed).
bool letsNextLinkRun(SeriesRule rule, const ChainAnswers& answers, const QList<bool>& expected, qsizetype followUps,
                     HResult stopCode = S_OK_);

} // namespace scribane::ole
