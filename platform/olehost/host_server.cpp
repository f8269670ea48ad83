#include "platform/olehost/host_server.h"

#include "platform/olehost/host_channel.h"

#include "platform/ole/lent_list.h"
#include "platform/ole/ole_object.h"
#include "platform/olehost/host_hooks.h"
#include "platform/olehost/host_wire.h"
#include "platform/olehost/wire_fault_log.h"
#include "platform/rtl/stack_capture.h"
#include "platform/winui/window_provider.h"

#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <mutex>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace scribane::olehost {

using namespace scribane::ole;

namespace {

// The ids a call's names resolved to on one object: its member's, then its
// named arguments' (by the indexes of the connection's name table).
struct Resolved {
    std::uint32_t member = 0;
    std::vector<std::uint32_t> arguments;
    QList<DispId> ids;
};

// The ids of names are kept for the objects of one class together (those
// sharing a Dispatch::memberClass()), so a name is looked up once per class
// on a connection; an object without a class keeps the ids of its own names
// for as long as it lives. Each keeps at most this many lists of names;
// names past them are looked up on every call.
constexpr std::size_t MaxResolvedKept = 64;

// The objects one connection was handed: each with one id for as long as
// the client holds it, and the count of times it was sent.
class HandleTable {
public:
    // The id of `object`, counted as sent once more.
    std::uint32_t send(const std::shared_ptr<Dispatch>& object)
    {
        const auto found = FIds.find(object.get());
        if (found != FIds.end()) {
            ++FEntries[found->second].sent;
            return found->second;
        }
        if (FNextId >= wire::PromisedHandleBit)
            throw EHostWireError(QStringLiteral("The host's handle table is full"));
        const std::uint32_t id = FNextId++;
        FEntries.emplace(id, Entry{object, 1, {}, {}});
        FIds.emplace(object.get(), id);
        return id;
    }
    // The object of an id; a promised object whose call failed raises that
    // call's error. `known`, when given, receives the names resolved so far
    // for calls on it: those of its class when it has one, else its own
    // (valid until the next release).
    std::shared_ptr<Dispatch> object(std::uint32_t id, std::vector<Resolved>** known = nullptr)
    {
        // A promise of a request that could not be read was never bound:
        // calls on it fail as calls, not as unreadable requests.
        Entry* bound = lookUp(id);
        if (!bound && (id & wire::PromisedHandleBit) != 0)
            throw EOleSysError(QStringLiteral("The object was never made: the request that asked for it could not be read"),
                               E_FAIL_);
        Entry& entry = bound ? *bound : find(id);
        if (!entry.object)
            wire::raiseError(entry.failure);
        if (known)
            *known = &resolvedOn(entry);
        return entry.object;
    }
    // An object sent back as an argument: a failed promise is no object.
    std::shared_ptr<Dispatch> argument(std::uint32_t id)
    {
        const Entry& entry = find(id);
        if (!entry.object)
            throw EHostWireError(QStringLiteral("Malformed host message: handle %1 of a failed call").arg(id));
        return entry.object;
    }
    // Binds a client's promised id to the object of its posted get (sent once).
    void bind(std::uint32_t id, std::shared_ptr<Dispatch> object)
    {
        if ((id & wire::PromisedHandleBit) == 0 || !FEntries.emplace(id, Entry{std::move(object), 1, {}, {}}).second)
            throw EHostWireError(QStringLiteral("Malformed host message: promised handle %1").arg(id));
    }
    // Binds a promised id whose call failed or never ran: calls on it raise `failure`.
    void bindFailed(std::uint32_t id, const wire::ErrorInfo& failure)
    {
        if ((id & wire::PromisedHandleBit) == 0 || !FEntries.emplace(id, Entry{nullptr, 1, failure, {}}).second)
            throw EHostWireError(QStringLiteral("Malformed host message: promised handle %1").arg(id));
    }
    void release(const wire::Release& release)
    {
        const auto found = FEntries.find(release.handle);
        // The client lets go of a promise that was never bound, as above.
        if (found == FEntries.end() && (release.handle & wire::PromisedHandleBit) != 0)
            return;
        if (found == FEntries.end() || release.count == 0 || release.count > found->second.sent)
            throw EHostWireError(QStringLiteral("Malformed host message: release of handle %1").arg(release.handle));
        found->second.sent -= release.count;
        if (found->second.sent == 0) {
            FRecent = {};
            // A promised id is not the object's own id.
            const auto own = FIds.find(found->second.object.get());
            if (own != FIds.end() && own->second == found->first)
                FIds.erase(own);
            FEntries.erase(found);
        }
    }
    // Takes back the sends of a reply that was not sent.
    void unsend(std::uint32_t id)
    {
        release(wire::Release{id, 1});
    }
    void clear()
    {
        FRecent = {};
        FIds.clear();
        FEntries.clear();
        FByClass.clear();
    }

private:
    struct Entry {
        std::shared_ptr<Dispatch> object;
        std::uint64_t sent = 0;
        wire::ErrorInfo failure;
        std::vector<Resolved> resolved;
        // The object's class when last called, and the names resolved on it.
        const void* memberClass = nullptr;
        std::vector<Resolved>* classResolved = nullptr;
    };
    // Calls mostly go to the few objects of the calls just before (a
    // search's Find, its Replacement, the document): their entries are kept
    // at hand (entries stay where they are until released).
    // The entry of an id, or null.
    Entry* lookUp(std::uint32_t id)
    {
        for (const Recent& recent : FRecent)
            if (recent.entry && recent.id == id)
                return recent.entry;
        const auto found = FEntries.find(id);
        if (found == FEntries.end())
            return nullptr;
        FRecent[FNextRecent] = Recent{id, &found->second};
        FNextRecent = (FNextRecent + 1) % FRecent.size();
        return &found->second;
    }
    Entry& find(std::uint32_t id)
    {
        if (Entry* entry = lookUp(id))
            return *entry;
        throw EHostWireError(QStringLiteral("Malformed host message: unknown handle %1").arg(id));
    }
    std::vector<Resolved>& resolvedOn(Entry& entry)
    {
        const void* memberClass = entry.object->memberClass();
        if (!memberClass)
            return entry.resolved;
        if (entry.memberClass != memberClass || !entry.classResolved) {
            const auto found = FByClass.find(memberClass);
            if (found == FByClass.end() && FByClass.size() >= MaxClasses)
                return entry.resolved;
            entry.memberClass = memberClass;
            entry.classResolved = found != FByClass.end() ? &found->second : &FByClass[memberClass];
        }
        return *entry.classResolved;
    }
    // The most classes whose names one connection keeps.
    static constexpr std::size_t MaxClasses = 1u << 16;
    std::unordered_map<std::uint32_t, Entry> FEntries;
    std::unordered_map<const Dispatch*, std::uint32_t> FIds;
    std::unordered_map<const void*, std::vector<Resolved>> FByClass;
    std::uint32_t FNextId = 1;
    struct Recent {
        std::uint32_t id = 0;
        Entry* entry = nullptr;
    };
    std::array<Recent, 4> FRecent{};
    std::size_t FNextRecent = 0;
};

// How long the host took over each kind of request lately (from taking it to
// sending its answer), so it can tell the client when it will answer. A kind
// is the request's own call (its kind, member and call kind) with the count
// of calls posted before it and of links after it, by their powers of two.
class TurnTimes {
public:
    static std::uint64_t kindOf(const wire::Request& request)
    {
        const auto bits = [](std::size_t n) { return static_cast<std::uint64_t>(std::bit_width(n)); };
        return static_cast<std::uint64_t>(request.kind) | static_cast<std::uint64_t>(request.invokeKind) << 4
               | (request.defaultMember ? 0 : std::uint64_t(request.memberId) + 1) << 8 | bits(request.posted.size()) << 48
               | bits(request.links.size()) << 56;
    }
    std::optional<std::chrono::nanoseconds> last(std::uint64_t kind) const
    {
        const auto found = FLast.find(kind);
        if (found == FLast.end())
            return std::nullopt;
        return found->second;
    }
    void record(std::uint64_t kind, std::optional<std::chrono::nanoseconds> took)
    {
        if (took)
            FLast[kind] = *took;
    }

private:
    std::unordered_map<std::uint64_t, std::chrono::nanoseconds> FLast;
};

bool isQuit(const wire::Request& request)
{
    return (request.kind == wire::RequestKind::Call || request.kind == wire::RequestKind::Chain) && !request.defaultMember
           && request.member.compare(QLatin1String("Quit"), Qt::CaseInsensitive) == 0;
}

// The call's own texts, which a hook's condition may name.
QStringList textsOf(const wire::Request& request)
{
    QStringList texts;
    for (const OleVariant& value : request.positional)
        if (value.vt() == VT_BSTR)
            texts.append(value.toString());
    for (const wire::NamedValue& named : request.named)
        if (named.value.vt() == VT_BSTR)
            texts.append(named.value.toString());
    return texts;
}

} // namespace

struct HostServer::Impl {
    std::shared_ptr<Dispatch> root;
    std::shared_ptr<HostHooks> hooks;
    std::function<QString()> hookContext;
    std::function<void()> onQuit;
    std::atomic<bool> quitCalled{false};
    std::atomic<int> connections{0};
    // One call at a time across every connection.
    std::mutex callLock;

    wire::Reply handle(HandleTable& table, const wire::Request& request, bool& quit);
    // A call with its test hook.
    OleVariant runCall(HandleTable& table, const wire::Request& request);
    // The same for a call whose failure the client expects: a failure its
    // object answers comes back unraised.
    OleAnswer tryRunCall(HandleTable& table, const wire::Request& request);
    // A call once its test hook let it run: its member and arguments
    // resolved, then `invoke(target, member, arguments)`; the hook acts
    // again once it returned.
    template <typename Invoke>
    auto hookedCall(HandleTable& table, const wire::Request& request, Invoke invoke);
    // The member of a call on `target`, with its arguments placed by id;
    // the ids come from `known` (the names resolved on that object or its
    // class before) or are added there.
    static DispId resolve(const wire::Request& request, Dispatch& target, std::vector<Resolved>& known,
                          QList<DispatchArgument>& arguments);
    // A chained call and the follow-ups its answers allow, into `reply`.
    void runChain(HandleTable& table, const wire::Request& request, wire::Reply& reply);
    // The links of a series after the chain that answered `reply`, each
    // while the one before lets it (the series' rule), into reply.links.
    void runLinks(HandleTable& table, const wire::Request& request, wire::Reply& reply);
    // Posted calls in order, binding their promised objects; raises the
    // first one's error, `position` at it. The promises from there on are
    // bound failed with that error.
    void runPosted(HandleTable& table, const std::vector<wire::Request>& posted, std::size_t& position);
    HookAction hookFor(const wire::Request& request);
    // Busy, hang or crash as the call's hook says; returns an action for
    // after the call.
    HookAction actOnHook(const wire::Request& request);
    // Hang or crash after a call, as its hook said.
    static void actAfterCall(HookAction after);
    static std::int64_t window(const wire::WindowCall& call);
};

HookAction HostServer::Impl::hookFor(const wire::Request& request)
{
    if (!hooks || request.kind == wire::RequestKind::QueryInterface || request.kind == wire::RequestKind::Window
        || request.defaultMember)
        return HookAction::None;
    const QString context = hookContext ? hookContext() : QString();
    // The first request of a connection asks for the host's Application.
    if (request.kind == wire::RequestKind::Root)
        return hooks->take(QStringLiteral("Application"), {}, context);
    return hooks->take(request.member, textsOf(request), context);
}

namespace {

// The ids resolved before for this call's names, or null.
const Resolved* knownIds(const wire::Request& request, const std::vector<Resolved>& known)
{
    for (const Resolved& entry : known) {
        if (entry.member != request.memberId)
            continue;
        std::size_t next = 0;
        bool same = true;
        for (const wire::NamedValue& named : request.named) {
            if (named.kind != wire::NamedValue::Name)
                continue;
            if (next >= entry.arguments.size() || entry.arguments[next] != named.nameId) {
                same = false;
                break;
            }
            ++next;
        }
        if (same && next == entry.arguments.size())
            return &entry;
    }
    return nullptr;
}

} // namespace

DispId HostServer::Impl::resolve(const wire::Request& request, Dispatch& target, std::vector<Resolved>& known,
                                 QList<DispatchArgument>& arguments)
{
    // Every name is resolved before anything runs: the member alone when no
    // argument goes by name, else the member with those names (which are
    // the member's own parameters). An object's names keep their ids.
    DispId member = DISPID_VALUE;
    // The ids resolved before are read where they are kept (no copy, whose
    // count the next call would have to take back).
    QList<DispId> resolvedNow;
    const QList<DispId>* ids = &resolvedNow;
    if (request.defaultMember) {
        for (const wire::NamedValue& named : request.named)
            if (named.kind == wire::NamedValue::Name)
                throw EOleSysError(DISP_E_NONAMEDARGS);
    } else if (const Resolved* found = knownIds(request, known)) {
        ids = &found->ids;
        member = ids->constFirst();
    } else {
        Resolved entry;
        entry.member = request.memberId;
        QStringList names{request.member};
        for (const wire::NamedValue& named : request.named) {
            if (named.kind == wire::NamedValue::Name) {
                names.append(named.name);
                entry.arguments.push_back(named.nameId);
            }
        }
        if (names.size() == 1) {
            resolvedNow = {target.idOfName(request.member)};
        } else {
            resolvedNow = target.getIDsOfNames(names);
            if (resolvedNow.size() != names.size())
                throw EOleSysError(DISP_E_UNKNOWNNAME);
        }
        member = resolvedNow.constFirst();
        if (known.size() < MaxResolvedKept) {
            entry.ids = resolvedNow;
            known.push_back(std::move(entry));
        }
    }
    if (request.named.isEmpty())
        return member;
    // Made empty, then each value copied where it goes.
    arguments.resize(request.named.size());
    DispatchArgument* argument = arguments.data();
    qsizetype nextName = 1;
    for (const wire::NamedValue& named : request.named) {
        switch (named.kind) {
        case wire::NamedValue::Name:
            argument->id = ids->at(nextName++);
            break;
        case wire::NamedValue::Position:
            argument->id = named.position;
            break;
        case wire::NamedValue::PutValue:
            argument->id = DISPID_PROPERTYPUT;
            break;
        }
        argument->value = named.value;
        ++argument;
    }
    return member;
}

namespace {

// The answer of a call whose failure was expected into its reply: its value
// (true), or its failure as the call's error, after its posted calls ran.
bool takeAnswer(OleAnswer answer, const wire::Request& request, wire::Reply& reply)
{
    if (answer.failure) {
        reply.isError = true;
        reply.error = std::move(*answer.failure);
        reply.failedCall = static_cast<std::uint32_t>(request.posted.size());
        return false;
    }
    reply.value = std::move(answer.value);
    return true;
}

} // namespace

void HostServer::Impl::runChain(HandleTable& table, const wire::Request& request, wire::Reply& reply)
{
    reply.chain = true;
    ChainStep previous = ChainStep::Raised;
    try {
        // A link's call is often one the caller expects to fail (a
        // collection's items asked in turn): its own error is answered as
        // the raised one would be, without a throw.
        if (takeAnswer(tryRunCall(table, request), request, reply))
            previous = chainStepOf(reply.value);
    } catch (const EHostWireError&) {
        throw;
    } catch (...) {
        reply.isError = true;
        reply.error = wire::currentError();
        reply.failedCall = static_cast<std::uint32_t>(request.posted.size());
    }
    previous = callStepOf(previous, request.afterError);
    reply.followUps.reserve(request.followUps.size());
    for (const wire::Request& followUp : request.followUps) {
        if (!chainGoesOn(followUp.when, previous))
            break;
        wire::Outcome outcome;
        try {
            outcome.value = runCall(table, followUp);
            previous = chainStepOf(outcome.value);
        } catch (const EHostWireError&) {
            throw;
        } catch (...) {
            outcome.isError = true;
            outcome.error = wire::currentError();
            previous = ChainStep::Raised;
        }
        reply.followUps.push_back(std::move(outcome));
    }
}

namespace {

// The promised objects of posted calls from `first` on: `error` instead.
void bindFailed(HandleTable& table, const std::vector<wire::Request>& posted, std::size_t first, const wire::ErrorInfo& error)
{
    for (std::size_t k = first; k < posted.size(); ++k)
        if (posted[k].promise != 0)
            table.bindFailed(posted[k].promise, error);
}

// The promised objects of the links from `first` on, which never ran.
void bindNotRun(HandleTable& table, const wire::Request& request, std::size_t first)
{
    for (std::size_t k = first; k < request.links.size(); ++k)
        bindFailed(table, request.links[k].posted, 0, wire::notRunError());
}

} // namespace

void HostServer::Impl::runPosted(HandleTable& table, const std::vector<wire::Request>& posted, std::size_t& position)
{
    try {
        for (position = 0; position < posted.size(); ++position) {
            const wire::Request& call = posted[position];
            const OleVariant value = runCall(table, call);
            if (call.promise == 0)
                continue;
            const auto object = value.vt() == VT_DISPATCH ? value.toObject().dispatch() : nullptr;
            if (!object)
                throw EOleSysError(QStringLiteral("Object required: \"%1\" gave no object").arg(call.member), E_POINTER_);
            table.bind(call.promise, object);
        }
    } catch (const EHostWireError&) {
        throw;
    } catch (...) {
        // The posted calls after the failed one do not run; their promised
        // objects raise the same error.
        bindFailed(table, posted, position, wire::currentError());
        throw;
    }
}

void HostServer::Impl::runLinks(HandleTable& table, const wire::Request& request, wire::Reply& reply)
{
    bool goesOn = wire::letsNextLinkRun(request.seriesRule, reply, request, request.seriesStopCode);
    wire::SeriesLinks links(request);
    std::size_t next = 0;
    reply.links.reserve(request.links.size());
    for (; next < request.links.size() && goesOn; ++next) {
        const wire::Request& link = links.next();
        wire::Reply& answer = reply.links.emplace_back();
        std::size_t position = 0;
        try {
            runPosted(table, link.posted, position);
            runChain(table, link, answer);
        } catch (const EHostWireError&) {
            throw;
        } catch (...) {
            answer = wire::Reply();
            answer.chain = true;
            answer.isError = true;
            answer.error = wire::currentError();
            answer.failedCall = static_cast<std::uint32_t>(position);
        }
        goesOn = wire::letsNextLinkRun(request.seriesRule, answer, link, request.seriesStopCode);
    }
    bindNotRun(table, request, next);
}

std::int64_t HostServer::Impl::window(const wire::WindowCall& call)
{
    const auto windows = winui::localWindows();
    if (!windows)
        return 0;
    switch (call.op) {
    case wire::WindowOp::FindWindow:
        return windows->findWindow(call.className, call.title);
    case wire::WindowOp::DlgItem:
        return windows->dlgItem(call.window, call.controlId);
    case wire::WindowOp::NextDlgGroupItem:
        return windows->nextDlgGroupItem(call.window, call.control, call.previous);
    case wire::WindowOp::SendMessage:
        return windows->sendMessage(call.window, call.message, call.wParam, call.text);
    case wire::WindowOp::SetFocus:
        return windows->setFocus(call.window) ? 1 : 0;
    }
    return 0;
}

template <typename Invoke>
auto HostServer::Impl::hookedCall(HandleTable& table, const wire::Request& request, Invoke invoke)
{
    // `known` receives the names resolved so far for calls on the target.
    std::vector<Resolved>* known = nullptr;
    const auto target = table.object(request.handle, &known);
    const HookAction after = actOnHook(request);
    LentList<DispatchArgument> room;
    QList<DispatchArgument>& arguments = room.list();
    const DispId member = resolve(request, *target, *known, arguments);
    auto answer = invoke(*target, member, arguments);
    actAfterCall(after);
    return answer;
}

OleVariant HostServer::Impl::runCall(HandleTable& table, const wire::Request& request)
{
    return hookedCall(table, request, [&request](Dispatch& target, DispId member, const QList<DispatchArgument>& named) {
        return target.invoke(member, request.invokeKind, request.positional, named);
    });
}

OleAnswer HostServer::Impl::tryRunCall(HandleTable& table, const wire::Request& request)
{
    return hookedCall(table, request, [&request](Dispatch& target, DispId member, const QList<DispatchArgument>& named) {
        return target.tryInvoke(member, request.invokeKind, request.positional, named);
    });
}

HookAction HostServer::Impl::actOnHook(const wire::Request& request)
{
    const HookAction action = hookFor(request);
    switch (action) {
    case HookAction::None:
    case HookAction::CrashAfter:
    case HookAction::HangAfter:
        return action;
    case HookAction::Busy:
        throw EOleSysError(RPC_E_CALL_REJECTED);
    case HookAction::Hang:
        hangHost();
    case HookAction::Crash:
        crashHost();
    }
    return HookAction::None;
}

void HostServer::Impl::actAfterCall(HookAction after)
{
    if (after == HookAction::HangAfter)
        hangHost();
    if (after == HookAction::CrashAfter)
        crashHost();
}

wire::Reply HostServer::Impl::handle(HandleTable& table, const wire::Request& request, bool& quit)
{
    wire::Reply reply;
    std::size_t position = 0;
    bool linksDone = false;
    // Errors cross as their fields: a call stack taken here would never be read.
    const NoStackCapture noStacks;
    try {
        runPosted(table, request.posted, position);
        switch (request.kind) {
        case wire::RequestKind::Root:
            actAfterCall(actOnHook(request));
            reply.value = OleVariant(OleObject(root));
            break;
        case wire::RequestKind::Call: {
            reply.value = runCall(table, request);
            quit = isQuit(request) && table.object(request.handle) == root;
            break;
        }
        case wire::RequestKind::TryCall:
            takeAnswer(tryRunCall(table, request), request, reply);
            break;
        case wire::RequestKind::Chain:
            runChain(table, request, reply);
            runLinks(table, request, reply);
            linksDone = true;
            quit = !reply.isError && isQuit(request) && table.object(request.handle) == root;
            break;
        case wire::RequestKind::QueryInterface: {
            const auto target = table.object(request.handle);
            reply.value = OleVariant(OleObject(target->queryInterface(request.iid)));
            break;
        }
        case wire::RequestKind::Window:
            reply.value = OleVariant(window(request.window));
            break;
        }
    } catch (const EHostWireError&) {
        throw;
    } catch (...) {
        reply = wire::Reply();
        reply.isError = true;
        reply.error = wire::currentError();
        reply.failedCall = static_cast<std::uint32_t>(position);
        // A series whose first chain never ran runs none of its links.
        if (!linksDone)
            bindNotRun(table, request, 0);
    }
    return reply;
}

HostServer::HostServer(std::shared_ptr<Dispatch> root) : FImpl(std::make_unique<Impl>())
{
    FImpl->root = std::move(root);
}

HostServer::~HostServer() = default;

void HostServer::setHooks(std::shared_ptr<HostHooks> hooks)
{
    std::lock_guard lock(FImpl->callLock);
    FImpl->hooks = std::move(hooks);
}

void HostServer::setHookContext(std::function<QString()> context)
{
    std::lock_guard lock(FImpl->callLock);
    FImpl->hookContext = std::move(context);
}

void HostServer::setQuitHandler(std::function<void()> onQuit)
{
    std::lock_guard lock(FImpl->callLock);
    FImpl->onQuit = std::move(onQuit);
}

int HostServer::connectionCount() const
{
    return FImpl->connections.load();
}

void HostServer::serve(int fd, int memoryFd)
{
    ++FImpl->connections;
    HandleTable table;
    // The names this connection's client sent, by index.
    QStringList names;
    TurnTimes turns;
    std::unique_ptr<HostChannel> channel;
    try {
        // Memory that is not a channel's ends the connection as a malformed
        // message would.
        channel = memoryFd >= 0 ? HostChannel::adopt(fd, memoryFd) : std::make_unique<HostChannel>(fd);
        for (;;) {
            const std::optional<QByteArray> message = channel->read();
            if (!message)
                break;
            bool quit = false;
            QByteArray answer;
            std::optional<std::uint64_t> turnKind;
            {
                std::lock_guard lock(FImpl->callLock);
                wire::Reply reply;
                try {
                    const wire::Request request
                        = wire::decodeRequest(*message, [&](std::uint32_t id) { return table.argument(id); }, names);
                    turnKind = TurnTimes::kindOf(request);
                    channel->announce(turns.last(*turnKind));
                    for (const wire::Release& release : request.releases)
                        table.release(release);
                    reply = FImpl->handle(table, request, quit);
                } catch (const EHostWireOutOfStep&) {
                    throw; // ends the connection, below
                } catch (const EHostWireError& e) {
                    // The request fails alone: the client is told why, and
                    // the connection reads the next one.
                    const QString reason = QStringLiteral("The Word host could not read a request: ") + e.message();
                    logWireFault(reason);
                    reply = wire::unreadableReply(reason);
                    quit = false;
                }
                std::vector<std::uint32_t> sent;
                const wire::HandleOf handleOf = [&](const std::shared_ptr<Dispatch>& object) {
                    sent.push_back(table.send(object));
                    return sent.back();
                };
                try {
                    answer = wire::encodeReply(reply, handleOf);
                } catch (const EHostWireError& e) {
                    // A value too large to send: the call fails instead.
                    for (const std::uint32_t id : sent)
                        table.unsend(id);
                    sent.clear();
                    wire::Reply error;
                    error.isError = true;
                    error.error.isException = true;
                    error.error.code = DISP_E_EXCEPTION;
                    error.error.source = QStringLiteral("Word");
                    error.error.message = e.message();
                    answer = wire::encodeReply(error, handleOf);
                    quit = false;
                }
            }
            channel->write(answer);
            if (turnKind)
                turns.record(*turnKind, channel->lastTurn());
            if (quit && !FImpl->quitCalled.exchange(true)) {
                std::function<void()> onQuit;
                {
                    std::lock_guard lock(FImpl->callLock);
                    onQuit = FImpl->onQuit;
                }
                if (onQuit)
                    onQuit();
            }
        }
    } catch (const EHostWireError& e) {
        // A message whose frame cannot be read ends this connection.
        logWireFault(QStringLiteral("The Word host ended a connection whose messages it could not read: ") + e.message());
    } catch (const EHostWireClosed&) {
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    {
        // The objects go under the call lock, as calls would run on them.
        std::lock_guard lock(FImpl->callLock);
        table.clear();
    }
    --FImpl->connections;
}

} // namespace scribane::olehost
