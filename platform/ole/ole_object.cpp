/*
 * Calls members of a Dispatch by name: each call first rejects Nothing, resolves the name and any
 * named-argument names to ids, then invokes, tries or posts. The try forms hand a call's own OLE
 * failure back in an OleAnswer, a name that fails to resolve included. Chains run a call followed
 * by conditional property gets; they are sent together when the object implements ChainedCalls and
 * every follow-up resolves, and otherwise run one by one under the same stop rules. ChainSeries
 * strings such chains, either running each now and stopping by its rule or queueing all on one
 * object's connection until finish sends them.
 */
#include "platform/ole/ole_object.h"

#include "platform/rtl/same_text.h"

#include <algorithm>
#include <utility>

namespace scribane::ole {

namespace {

// Using Nothing is a program error, reported as an invalid pointer with the
// member that was asked for.
[[noreturn]] void objectRequired(const QString& name)
{
    // Reported with E_POINTER_ and a message naming the member that was asked for.
    throw EOleSysError(QStringLiteral("Object required: \"%1\" was used on Nothing").arg(name), E_POINTER_);
}

// The ids of a member and its named arguments, the arguments placed by id.
DispId resolve(Dispatch& dispatch, const QString& name, const QList<NamedArgument>& named,
               QList<DispatchArgument>& arguments)
{
    // With no named arguments the single-name lookup suffices and `arguments` is left untouched.
    if (named.isEmpty())
        return dispatch.idOfName(name);
    QStringList names;
    names.reserve(named.size() + 1);
    names.append(name);
    for (const NamedArgument& argument : named)
        names.append(argument.name);
    const QList<DispId> ids = dispatch.getIDsOfNames(names);
    // A list of ids whose size differs from the names' is treated as an unknown name; this also
    // keeps ids[i + 1] in range below.
    if (ids.size() != names.size())
        throw EOleSysError(DISP_E_UNKNOWNNAME);
    arguments.reserve(named.size());
    // Id 0 belongs to the member, so named argument i takes ids[i + 1]: names {"Open", "FileName",
    // "ReadOnly"} answered {7, 0, 2} give FileName parameter 0 and ReadOnly parameter 2.
    for (qsizetype i = 0; i < named.size(); ++i)
        arguments.append(DispatchArgument{ids[i + 1], named[i].value});
    return ids.first();
}

} // namespace

OleVariant OleObject::get(const QString& name, const QList<OleVariant>& args) const
{
    if (!FDispatch)
        objectRequired(name);
    return FDispatch->invoke(FDispatch->idOfName(name), InvokeKind::PropertyGet, args, {});
}

OleObject OleObject::getObject(const QString& name, const QList<OleVariant>& args) const
{
    return get(name, args).toObject();
}

void OleObject::put(const QString& name, const OleVariant& value, const QList<OleVariant>& args) const
{
    if (!FDispatch)
        objectRequired(name);
    // The new value goes as the named DISPID_PROPERTYPUT argument, which a DispatchObject put
    // requires; args are the property's index parameters.
    FDispatch->invoke(FDispatch->idOfName(name), InvokeKind::PropertyPut, args, {DispatchArgument{DISPID_PROPERTYPUT, value}});
}

OleVariant OleObject::call(const QString& name, const QList<OleVariant>& positional,
                           const QList<NamedArgument>& named) const
{
    if (!FDispatch)
        objectRequired(name);
    QList<DispatchArgument> arguments;
    const DispId member = resolve(*FDispatch, name, named, arguments);
    return FDispatch->invoke(member, InvokeKind::Method, positional, arguments);
}

namespace {

// A call whose failure the caller expects, once Nothing is ruled out: a
// name that does not resolve is the call's own failure too.
OleAnswer tryInvoke(Dispatch& dispatch, const QString& name, InvokeKind kind, const QList<OleVariant>& positional,
                    const QList<NamedArgument>& named)
{
    QList<DispatchArgument> arguments;
    DispId member = DISPID_UNKNOWN;
    // Resolution errors count as the call's own failure and come back in the answer, except when
    // the server process is gone, where the error is rethrown.
    try {
        member = resolve(dispatch, name, named, arguments);
    } catch (const EOleSysError& e) {
        if (dispatch.isServerGone())
            throw;
        return OleAnswer{OleVariant(), OleFailure::of(e)};
    }
    // Past resolution, Dispatch::tryInvoke decides which errors come back and which still raise.
    return dispatch.tryInvoke(member, kind, positional, arguments);
}

} // namespace

OleAnswer OleObject::tryCall(const QString& name, const QList<OleVariant>& positional,
                            const QList<NamedArgument>& named) const
{
    if (!FDispatch)
        objectRequired(name);
    return tryInvoke(*FDispatch, name, InvokeKind::Method, positional, named);
}

OleAnswer OleObject::tryGet(const QString& name, const QList<OleVariant>& args) const
{
    if (!FDispatch)
        objectRequired(name);
    return tryInvoke(*FDispatch, name, InvokeKind::PropertyGet, args, {});
}

void OleObject::postPut(const QString& name, const OleVariant& value, const QList<OleVariant>& args) const
{
    if (!FDispatch)
        objectRequired(name);
    // Like put, but its error may surface on a later call, marked with this member.
    FDispatch->post(FDispatch->idOfName(name), InvokeKind::PropertyPut, args, {DispatchArgument{DISPID_PROPERTYPUT, value}});
}

void OleObject::post(const QString& name, const QList<OleVariant>& positional, const QList<NamedArgument>& named) const
{
    if (!FDispatch)
        objectRequired(name);
    QList<DispatchArgument> arguments;
    const DispId member = resolve(*FDispatch, name, named, arguments);
    FDispatch->post(member, InvokeKind::Method, positional, arguments);
}

OleObject OleObject::postGetObject(const QString& name, const QList<OleVariant>& args) const
{
    if (!FDispatch)
        objectRequired(name);
    // The object comes back before the get's answer; if the get fails, calls on the object handed
    // over raise that error.
    return OleObject(FDispatch->postGetObject(FDispatch->idOfName(name), args));
}

OleObject OleObject::postCallObject(const QString& name, const QList<OleVariant>& positional) const
{
    if (!FDispatch)
        objectRequired(name);
    // The same, run as a method call, as a collection's Item(index) is.
    return OleObject(FDispatch->postGetObject(FDispatch->idOfName(name), positional, InvokeKind::Method));
}

namespace {

// Keeps either the step's value or the exception it threw, so a chain never throws part-way; the
// caller raises it again through value() or followUp().
ChainAnswers::Answer answerOf(const std::function<OleVariant()>& step)
{
    try {
        return ChainAnswers::Answer{step(), nullptr, std::nullopt};
    } catch (...) {
        return ChainAnswers::Answer::caught();
    }
}

ChainStep stepOf(const ChainAnswers::Answer& answer)
{
    return answer.error ? ChainStep::Raised : chainStepOf(answer.value);
}

// Whether the call's error was only passed on from a posted call: the
// caller raises it again, so nothing after the call may run.
bool isPostedError(const std::exception_ptr& error)
{
    // Decides by rethrowing the stored exception; an error that is no EOleSysError counts as the
    // call's own.
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const EOleSysError& e) {
        return !e.postedMember().isEmpty();
    } catch (...) {
    }
    return false;
}

// The follow-ups with their member ids, for an object that sends them with
// the call; null when one of them is Nothing or its name does not resolve
// (made one by one, it raises where the caller reaches it).
std::optional<QList<ChainedCalls::Get>> chainedGets(const QList<FollowUpGet>& followUps)
{
    // Every follow-up is checked before any is sent: one Nothing object or unresolved name sends
    // the whole chain one by one, where that get raises its own error.
    QList<ChainedCalls::Get> gets;
    gets.reserve(followUps.size());
    try {
        for (const FollowUpGet& followUp : followUps) {
            if (!followUp.object)
                return std::nullopt;
            gets.append({followUp.object.dispatch(), followUp.object.dispatch()->idOfName(followUp.name), followUp.when});
        }
    } catch (const Exception&) {
        return std::nullopt;
    }
    return gets;
}

// A method call or property get and the gets that follow it (OleObject::callThenGet).
ChainAnswers chainThenGet(const std::shared_ptr<Dispatch>& dispatch, const QString& name, InvokeKind kind,
                          const QList<OleVariant>& positional, const QList<NamedArgument>& named,
                          const QList<FollowUpGet>& followUps, ChainAfterCallError afterError)
{
    std::optional<ChainAnswers> together;
    ChainAnswers answers;
    answers.call = answerOf([&] {
        if (!dispatch)
            objectRequired(name);
        QList<DispatchArgument> arguments;
        const DispId member = resolve(*dispatch, name, named, arguments);
        // Sent together only for a ChainedCalls object with every follow-up resolved; invokeChain
        // may still decline with nullopt, and the call then runs alone below.
        if (auto* chained = dynamic_cast<ChainedCalls*>(dispatch.get())) {
            if (const std::optional<QList<ChainedCalls::Get>> gets = chainedGets(followUps)) {
                together = chained->invokeChain(member, kind, positional, arguments, *gets, afterError);
                if (together)
                    return OleVariant();
            }
        }
        return dispatch->invoke(member, kind, positional, arguments);
    });
    if (together)
        return std::move(*together);
    // One by one, as the caller would make them.
    ChainStep previous = isPostedError(answers.call.error) ? ChainStep::Raised : callStepOf(stepOf(answers.call), afterError);
    for (const FollowUpGet& followUp : followUps) {
        // A follow-up runs after True or False when Always, and after False only for any other
        // When; each get's answer then becomes `previous` for the next.
        if (!chainGoesOn(followUp.when, previous))
            break;
        // Each follow-up is an ordinary get, so Nothing there raises objectRequired, caught into
        // that follow-up's answer.
        answers.followUps.append(answerOf([&] { return followUp.object.get(followUp.name); }));
        previous = stepOf(answers.followUps.last());
    }
    return answers;
}

} // namespace

ChainAnswers OleObject::callThenGet(const QString& name, const QList<OleVariant>& positional,
                                    const QList<NamedArgument>& named, const QList<FollowUpGet>& followUps,
                                    ChainAfterCallError afterError) const
{
    return chainThenGet(FDispatch, name, InvokeKind::Method, positional, named, followUps, afterError);
}

ChainAnswers OleObject::getThenGet(const QString& name, const QList<FollowUpGet>& followUps) const
{
    // A get has no arguments, and its error always stops the chain.
    return chainThenGet(FDispatch, name, InvokeKind::PropertyGet, {}, {}, followUps, ChainAfterCallError::Stop);
}

ChainStep chainStepOf(const OleVariant& value)
{
    // An object is no Boolean; its default value is not asked (a call Word
    // would see).
    if (value.vt() == VT_DISPATCH)
        return ChainStep::Raised;
    // A value toBool cannot convert counts as raised, so a non-Boolean answer stops a chain.
    try {
        return value.toBool() ? ChainStep::True : ChainStep::False;
    } catch (const Exception&) {
        return ChainStep::Raised;
    }
}

ChainStep callStepOf(ChainStep step, ChainAfterCallError afterError)
{
    // Only under GoOn does a raised call let follow-ups run, as if it answered False; True and
    // False pass unchanged.
    return step == ChainStep::Raised && afterError == ChainAfterCallError::GoOn ? ChainStep::False : step;
}

bool chainGoesOn(FollowUpGet::When when, ChainStep previous)
{
    return previous != ChainStep::Raised && (when == FollowUpGet::Always || previous == ChainStep::False);
}

bool chainStepIs(ChainStep step, bool expected)
{
    // Raised matches neither expectation.
    return step == (expected ? ChainStep::True : ChainStep::False);
}

bool answeredAsExpected(const ChainAnswers& answers, const QList<bool>& expected)
{
    // The call must answer False and every follow-up that ran must answer its expected Boolean; a
    // follow-up with no expectation fails, while fewer follow-ups than expectations still pass.
    if (stepOf(answers.call) != ChainStep::False)
        return false;
    for (qsizetype i = 0; i < answers.followUps.size(); ++i)
        if (i >= expected.size() || !chainStepIs(stepOf(answers.followUps[i]), expected[i]))
            return false;
    return true;
}

bool chainRanToItsEnd(bool raised, qsizetype ran, qsizetype followUps, const OleVariant& last)
{
    // Fewer answers than follow-ups without a raise means a When stopped the chain; that counts as
    // its end only when the last answer was a Boolean: 3 follow-ups, 2 ran, the last True, gives
    // true.
    if (raised || ran > followUps)
        return false;
    return ran == followUps || chainStepOf(last) != ChainStep::Raised;
}

bool ranToItsEnd(const ChainAnswers& answers, qsizetype followUps)
{
    const bool raised = answers.call.error
        || std::any_of(answers.followUps.begin(), answers.followUps.end(),
                       [](const ChainAnswers::Answer& answer) { return bool(answer.error); });
    // With no follow-up run, the call's value is the last.
    const ChainAnswers::Answer& last = answers.followUps.isEmpty() ? answers.call : answers.followUps.last();
    return chainRanToItsEnd(raised, answers.followUps.size(), followUps, last.value);
}

bool failedOnItsOwn(const ChainAnswers& answers, HResult stopCode)
{
    // failure is set only for the call's own OLE error, so the series goes on while the call
    // failed with a code other than stopCode and no follow-up raised.
    return answers.call.failure && answers.call.failure->code != stopCode
           && std::none_of(answers.followUps.begin(), answers.followUps.end(),
                           [](const ChainAnswers::Answer& answer) { return bool(answer.error); });
}

bool letsNextLinkRun(SeriesRule rule, const ChainAnswers& answers, const QList<bool>& expected, qsizetype followUps,
                     HResult stopCode)
{
    switch (rule) {
    case SeriesRule::WhileNoneRaised:
        return ranToItsEnd(answers, followUps);
    case SeriesRule::WhileCallFailed:
        return failedOnItsOwn(answers, stopCode);
    case SeriesRule::WhileNothingHappened:
        break;
    }
    return answeredAsExpected(answers, expected);
}

namespace {

// The object's series queue when links of it with these follow-ups (their
// gets at hand) travel together; else null.
ChainedCalls* queueFor(const OleObject& object, const std::optional<QList<ChainedCalls::Get>>& gets)
{
    auto* chained = dynamic_cast<ChainedCalls*>(object.dispatch().get());
    // Needs every get resolved and the object's queue willing to take them.
    return chained && gets && chained->takesLinks(*gets) ? chained : nullptr;
}

} // namespace

bool ChainSeries::travelsTogether(const OleObject& object, const QList<FollowUpGet>& followUps)
{
    return queueFor(object, chainedGets(followUps)) != nullptr;
}

void ChainSeries::add(const OleObject& object, const QString& name, const QList<OleVariant>& positional,
                      const QList<NamedArgument>& named, const QList<FollowUpGet>& followUps,
                      ChainAfterCallError afterError, const QList<bool>& expected)
{
    addLink(object, name, InvokeKind::Method, positional, named, followUps, afterError, expected);
}

void ChainSeries::addGet(const OleObject& object, const QString& name, const QList<FollowUpGet>& followUps)
{
    addLink(object, name, InvokeKind::PropertyGet, {}, {}, followUps, ChainAfterCallError::Stop, {});
}

void ChainSeries::addLink(const OleObject& object, const QString& name, InvokeKind kind, const QList<OleVariant>& positional,
                          const QList<NamedArgument>& named, const QList<FollowUpGet>& followUps,
                          ChainAfterCallError afterError, const QList<bool>& expected)
{
    // A stopped series takes no more links until finish resets it.
    if (FStopped)
        throw EOleSysError(QStringLiteral("A link was added to a series that stopped"), E_INVALIDARG_);
    const std::optional<QList<ChainedCalls::Get>> gets = chainedGets(followUps);
    ChainedCalls* const chained = queueFor(object, gets);
    const bool together = chained != nullptr;
    // Every link of a series that travels together goes to one connection.
    const bool sameQueue = !FQueue || FQueue->takesLinks({ChainedCalls::Get{object.dispatch(), DISPID_UNKNOWN, FollowUpGet::Always}});
    // After the first link each link must go the same way, together or one by one, and together
    // only to the same queue; a mismatch raises E_INVALIDARG_ before anything runs.
    if (FStarted && (together != (FQueue != nullptr) || !sameQueue))
        throw EOleSysError(QStringLiteral("A link of a series goes another way than the links before it"), E_INVALIDARG_);
    FStarted = true;
    if (!together) {
        // Runs now; the rule decides whether a later link may run, and a stopped series raises on
        // the next add.
        FAnswers.append(chainThenGet(object.dispatch(), name, kind, positional, named, followUps, afterError));
        FStopped = !letsNextLinkRun(FRule, FAnswers.last(), expected, followUps.size(), FStopCode);
        return;
    }
    QList<DispatchArgument> arguments;
    // An unresolved name raises here, before anything is queued.
    const DispId member = resolve(*object.dispatch(), name, named, arguments);
    chained->queueLink(member, kind, positional, arguments, *gets, afterError, expected);
    if (!FQueue) {
        FQueue = chained;
        // FQueue is a bare pointer into the object; FQueueHold keeps that object alive until
        // finish.
        FQueueHold = object.dispatch();
    }
    // Only a method's link is added again.
    FLastObject = kind == InvokeKind::Method ? object.dispatch().get() : nullptr;
    FLastName = name;
    FLastNames.clear();
    for (const NamedArgument& argument : named)
        FLastNames.append(argument.name);
}

bool ChainSeries::addAgain(const OleObject& object, const QString& name, const QList<NamedArgument>& named)
{
    if (FStopped)
        throw EOleSysError(QStringLiteral("A link was added to a series that stopped"), E_INVALIDARG_);
    // Repeats only the last queued method link: the same object, and the same name and
    // named-argument names in the same order, ignoring case; otherwise false, and the caller adds
    // a full link.
    if (!FQueue || object.dispatch().get() != FLastObject || !sameText(name, FLastName)
        || named.size() != FLastNames.size())
        return false;
    for (qsizetype i = 0; i < named.size(); ++i)
        if (!sameText(named[i].name, FLastNames[i]))
            return false;
    // The queue decides whether it can repeat that link with these argument values.
    return FQueue->queueAgain(named);
}

ChainSeries::~ChainSeries()
{
    // Sends what is queued and drops its answers and any error, since a throw from a destructor
    // would end the program.
    try {
        finish();
    } catch (...) {
    }
}

QList<ChainAnswers> ChainSeries::finish()
{
    // The series starts afresh even when its links cannot go.
    QList<ChainAnswers> answers = std::exchange(FAnswers, {});
    ChainedCalls* queue = std::exchange(FQueue, nullptr);
    // The local hold keeps the queue's object alive through sendLinks even though the series' own
    // fields are already cleared; answers of links run one by one come before the queued links'
    // answers.
    const std::shared_ptr<Dispatch> hold = std::move(FQueueHold);
    FStarted = false;
    FStopped = false;
    FLastObject = nullptr;
    if (queue)
        answers.append(queue->sendLinks(FRule, FStopCode));
    return answers;
}

ChainAnswers::Answer ChainAnswers::Answer::caught()
{
    Answer answer;
    // The error is kept in every case; failure only for an OLE error that is the call's own (empty
    // postedMember).
    answer.error = std::current_exception();
    try {
        // Rethrows the exception being handled to look at its class; caught() must be called
        // inside a catch handler.
        throw;
    } catch (const EOleSysError& e) {
        if (e.postedMember().isEmpty())
            answer.failure = OleFailure::of(e);
    } catch (...) {
    }
    return answer;
}

ChainAnswers::Answer ChainAnswers::Answer::failed(const OleFailure& failure, const QString& postedMember)
{
    Answer answer;
    // failure is built with asMade so it equals of() of the error just made.
    answer.error = failure.asError(postedMember);
    if (postedMember.isEmpty())
        answer.failure = failure.asMade();
    return answer;
}

OleVariant ChainAnswers::value() const
{
    if (call.error)
        std::rethrow_exception(call.error);
    return call.value;
}

OleVariant ChainAnswers::followUp(qsizetype index) const
{
    // A follow-up the chain never reached raises E_FAIL_ rather than answering an empty value.
    if (index < 0 || index >= followUps.size())
        throw EOleSysError(QStringLiteral("Follow-up %1 of a chained call did not run").arg(index), E_FAIL_);
    const Answer& answer = followUps[index];
    if (answer.error)
        std::rethrow_exception(answer.error);
    return answer.value;
}

OleObject OleObject::queryInterface(const QString& iid) const
{
    // Nothing is reported under the name QueryInterface; an interface the object lacks gives a
    // Nothing OleObject.
    if (!FDispatch)
        objectRequired(QStringLiteral("QueryInterface"));
    return OleObject(FDispatch->queryInterface(iid));
}

} // namespace scribane::ole
