#include "platform/olehost/host_connection.h"

#include "platform/olehost/cpu_pairing.h"
#include "platform/olehost/host_channel.h"
#include "platform/olehost/host_wire.h"
#include "platform/olehost/remote_dispatch.h"
#include "platform/olehost/wire_fault_log.h"
#include "platform/olehost/child_hosts.h"
#include "platform/winui/window_provider.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>

namespace scribane::olehost {

using namespace scribane::ole;

namespace {

std::atomic<std::int64_t> defaultOpenCeilingMs{300000};
std::atomic<std::int64_t> defaultCallCeilingMs{0};
std::atomic<std::uint64_t> allRoundTrips{0};

// The ids of the connection's name table start far above the positions of
// parameters, which a client may give as the ids of named arguments.
constexpr DispId FirstNameId = 0x10000;

// Posted calls waiting past this many go at once, so the queue stays small.
constexpr std::size_t MaxPostedCalls = 1024;

[[noreturn]] void serverFault()
{
    throw EOleSysError(RPC_E_SERVERFAULT);
}

} // namespace

struct HostConnection::Impl {
    int fd = -1;
    // Every message to and from the host goes through it.
    std::shared_ptr<HostChannel> channel;
    std::int64_t processId = 0;
    bool ownChild = false;
    std::weak_ptr<HostConnection> self;

    // One call at a time on this connection.
    std::mutex callLock;
    std::atomic<bool> gone{false};

    // Handles, pending releases, names and ceilings.
    std::mutex stateLock;
    struct Handle {
        std::weak_ptr<RemoteDispatch> object;
        const RemoteDispatch* raw = nullptr;
        std::uint64_t received = 0;
    };
    std::unordered_map<std::uint32_t, Handle> handles;
    std::map<std::uint32_t, std::uint64_t> pendingReleases;
    QHash<QString, DispId> nameIds;
    QStringList names;
    struct RecentName {
        QString name;
        DispId id = DISPID_UNKNOWN;
    };
    std::array<RecentName, 32> recentNames;
    // The names the host has (sent with a request), under callLock.
    qsizetype namesSent = 0;
    QHash<QString, std::chrono::milliseconds> ceilings; // by lower-case member
    std::chrono::milliseconds callCeiling{0};           // every other call; 0: none
    // The ceiling of each name of the table as `ceilings` give it (-1: not
    // looked up yet; 0: none of its own), until a ceiling changes.
    std::vector<std::int64_t> ceilingOfName;
    std::uint32_t rootId = 0;
    int windowToken = -1;

    // Calls posted since the last request (under callLock), with the
    // objects they need kept alive until they went: their targets and the
    // objects their gets promise.
    std::vector<wire::Request> posted;
    std::vector<std::shared_ptr<RemoteDispatch>> postedHolds;
    std::uint32_t lastPromise = 0;
    // A series waiting to go together (under callLock): its first link, a
    // Chain request with the calls posted before it, carrying the links
    // after it; and the objects they need kept alive until they went.
    std::optional<wire::Request> series;
    std::vector<std::shared_ptr<RemoteDispatch>> linkHolds;
    // The room of the last series' links, for the next one's.
    std::vector<wire::Request> spareLinks;
    // The last link queued as its calls go (RemoteDispatch::queueAgain
    // repeats it): its object, whether its posted calls bind objects, and
    // its argument values, positional then named.
    std::uint32_t lastLinkHandle = 0;
    bool lastLinkBinds = false;
    qsizetype lastLinkPositional = 0;
    std::vector<OleVariant> lastLinkValues;
    // Requests sent (each one round trip).
    std::atomic<std::uint64_t> roundTrips{0};

    ~Impl()
    {
        if (fd >= 0) {
            ::shutdown(fd, SHUT_RDWR);
            ::close(fd);
        }
    }

    void markGone()
    {
        if (!gone.exchange(true))
            ::shutdown(fd, SHUT_RDWR);
    }

    // Whether the host is gone; when no call runs, a closed socket is noticed too.
    bool checkGone()
    {
        if (gone)
            return true;
        std::unique_lock lock(callLock, std::try_to_lock);
        if (!lock.owns_lock())
            return gone;
        // Between calls the host sends nothing: anything readable is its end.
        if (channel->hasBuffered()) {
            markGone();
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            char byte = 0;
            const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                markGone();
        }
        return gone;
    }

    // The id of a name, added to the table when new (stateLock held).
    DispId nameIdLocked(const QString& name)
    {
        // Callers mostly pass the same literal each time: the id last found
        // for the text at that place is checked first.
        RecentName& recent = recentNames[(reinterpret_cast<std::uintptr_t>(name.constData()) >> 4) % recentNames.size()];
        if (recent.id != DISPID_UNKNOWN && recent.name.constData() == name.constData() && recent.name == name)
            return recent.id;
        const auto found = nameIds.constFind(name);
        if (found != nameIds.constEnd()) {
            recent = RecentName{name, found.value()};
            return found.value();
        }
        // The host's table is bounded; this many names is no real client's.
        if (static_cast<std::uint64_t>(names.size()) >= wire::MaxNames)
            throw EOleSysError(QStringLiteral("Too many names were used on one host connection"), E_INVALIDARG_);
        const DispId id = FirstNameId + static_cast<DispId>(names.size());
        names.append(name);
        nameIds.insert(name, id);
        return id;
    }

    // Whether `id` is one of the table's (stateLock held).
    bool knowsName(DispId id) const { return id >= FirstNameId && id - FirstNameId < names.size(); }

    // The RemoteDispatch of a handle in a reply, counted as received once more.
    std::shared_ptr<Dispatch> objectOf(std::uint32_t id)
    {
        const auto connection = self.lock();
        if (!connection)
            throw EHostWireClosed(QStringLiteral("The host connection is closed"));
        std::lock_guard lock(stateLock);
        Handle& handle = handles[id];
        if (auto object = handle.object.lock()) {
            ++handle.received;
            return object;
        }
        // The object last made for this id is going: its receipts go back
        // with the next request, and a new object starts counting.
        if (handle.received > 0)
            pendingReleases[id] += handle.received;
        auto object = std::make_shared<RemoteDispatch>(connection, id);
        handle.object = object;
        handle.raw = object.get();
        handle.received = 1;
        return object;
    }

    // The id of an object sent as an argument: only this host's own objects cross.
    std::uint32_t handleOf(const std::shared_ptr<Dispatch>& object) const
    {
        const auto remote = std::dynamic_pointer_cast<RemoteDispatch>(object);
        if (!remote || remote->connection().get() != self.lock().get())
            throw EOleSysError(DISP_E_TYPEMISMATCH);
        // A promised object whose get failed is no object the host holds.
        if (const wire::ErrorInfo* failure = remote->failure())
            wire::raiseError(*failure);
        return remote->handle();
    }

    void released(std::uint32_t id, const RemoteDispatch* object)
    {
        std::lock_guard lock(stateLock);
        const auto found = handles.find(id);
        if (found == handles.end() || found->second.raw != object)
            return; // its receipts were already handed back
        pendingReleases[id] += found->second.received;
        handles.erase(found);
    }

    std::vector<wire::Release> takeReleases()
    {
        std::lock_guard lock(stateLock);
        std::vector<wire::Release> releases;
        for (auto [id, count] : pendingReleases) {
            while (count > 0) {
                const auto part = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, 0xFFFFFFFFu));
                releases.push_back(wire::Release{id, part});
                count -= part;
            }
        }
        pendingReleases.clear();
        return releases;
    }

    void restoreReleases(const std::vector<wire::Release>& releases)
    {
        std::lock_guard lock(stateLock);
        for (const wire::Release& release : releases)
            pendingReleases[release.handle] += release.count;
    }

    // The deadline of a request: the longest ceiling of the calls it carries
    // (none when none of them has one). A request waits one ceiling, never
    // the sum of its calls' ceilings: a call that hangs ends it then.
    std::optional<std::chrono::steady_clock::time_point> deadlineOf(const wire::Request& request, const QString& member)
    {
        std::lock_guard lock(stateLock);
        std::optional<std::chrono::milliseconds> longest;
        const auto addCeiling = [&](std::chrono::milliseconds own) {
            std::chrono::milliseconds ceiling{0};
            if (own.count() > 0)
                ceiling = own;
            else if (callCeiling.count() > 0)
                ceiling = callCeiling;
            else
                return;
            longest = std::max(longest.value_or(std::chrono::milliseconds(0)), ceiling);
        };
        // A call of a named member: its name's ceiling, looked up once.
        const auto add = [&](const wire::Request& call) {
            if (call.defaultMember) {
                addCeiling(ownCeiling(QString()));
                return;
            }
            if (ceilingOfName.size() <= call.memberId)
                ceilingOfName.resize(call.memberId + 1, -1);
            std::int64_t& own = ceilingOfName[call.memberId];
            if (own < 0)
                own = ownCeiling(call.member).count();
            addCeiling(std::chrono::milliseconds(own));
        };
        const auto addChain = [&](const wire::Request& chain) {
            for (const wire::Request& call : chain.posted)
                add(call);
            add(chain);
            for (const wire::Request& call : chain.followUps)
                add(call);
        };
        for (const wire::Request& call : request.posted)
            add(call);
        const bool call = request.kind == wire::RequestKind::Call || request.kind == wire::RequestKind::TryCall
                          || request.kind == wire::RequestKind::Chain;
        if (call)
            add(request);
        else
            addCeiling(ownCeiling(member));
        for (const wire::Request& call : request.followUps)
            add(call);
        // A repeated link makes the calls of a link before it: no ceiling of its own.
        for (const wire::Request& link : request.links)
            if (!link.repeated)
                addChain(link);
        if (!longest)
            return std::nullopt;
        return std::chrono::steady_clock::now() + *longest;
    }

    // The ceiling of a member of its own (stateLock held); 0 when it has none.
    std::chrono::milliseconds ownCeiling(const QString& name) const
    {
        if (ceilings.isEmpty())
            return std::chrono::milliseconds(0);
        const auto found = ceilings.constFind(name.toLower());
        return found != ceilings.constEnd() ? found.value() : std::chrono::milliseconds(0);
    }

    // A call past its ceiling: the connection ends, and our own host with it.
    void ceilingPassed()
    {
        markGone();
        if (ownChild)
            endChildHost(processId, true);
    }

    // Sends a request, with the calls posted before it, and reads its reply;
    // a gone host raises RPC_E_SERVERFAULT. An error of a posted call comes
    // back marked with its member (postedMember), and the objects promised
    // from there on are failed with it.
    wire::Reply roundTrip(wire::Request request, const QString& member, QString* postedMember = nullptr)
    {
        std::lock_guard call(callLock);
        return roundTripLocked(std::move(request), member, postedMember);
    }

    wire::Reply roundTripLocked(wire::Request request, const QString& member, QString* postedMember = nullptr)
    {
        std::vector<std::shared_ptr<RemoteDispatch>> holds;
        if (request.kind != wire::RequestKind::Window) {
            // The links of a series go before anything else, together.
            if (series)
                throw EOleSysError(QStringLiteral("A call went to the host while links of a series waited"), E_FAIL_);
            request.posted = std::move(posted);
            posted.clear();
            holds = std::move(postedHolds);
            postedHolds.clear();
        }
        return exchange(request, member, holds, postedMember);
    }

    // Whether the replies of a series' chains stop where the host must stop:
    // each but the last let the next run (the series' rule), and the last
    // one not unless every link ran.
    static bool stopsWhereItShould(const wire::Request& request, const wire::Reply& reply)
    {
        if (reply.links.size() > request.links.size())
            return false;
        const auto chainFits = [](const wire::Request& chain, const wire::Reply& answer) {
            return answer.followUps.size() <= chain.followUps.size()
                   && (!answer.isError || answer.failedCall <= chain.posted.size());
        };
        if (!chainFits(request, reply))
            return false;
        bool goesOn = wire::letsNextLinkRun(request.seriesRule, reply, request, request.seriesStopCode);
        wire::SeriesLinks links(request);
        for (std::size_t i = 0; i < reply.links.size(); ++i) {
            const wire::Request& link = links.nextPattern();
            if (!goesOn || !chainFits(link, reply.links[i]))
                return false;
            goesOn = wire::letsNextLinkRun(request.seriesRule, reply.links[i], link, request.seriesStopCode);
        }
        return reply.links.size() == request.links.size() || !goesOn;
    }

    // Sends a request whose posted calls are set, and reads its reply (see roundTrip).
    wire::Reply exchange(wire::Request& request, const QString& member, const std::vector<std::shared_ptr<RemoteDispatch>>& holds,
                         QString* postedMember)
    {
        if (gone)
            serverFault();
        ++roundTrips;
        ++allRoundTrips;
        request.releases = takeReleases();
        // The names the host has yet to learn go with the first request that may use them.
        qsizetype namesKnown = 0;
        {
            std::lock_guard lock(stateLock);
            namesKnown = names.size();
            request.names = namesKnown > namesSent ? names.mid(namesSent) : QStringList();
        }
        QByteArray message;
        try {
            message = wire::encodeRequest(request, [this](const std::shared_ptr<Dispatch>& object) { return handleOf(object); });
        } catch (const EHostWireError& e) {
            restoreReleases(request.releases);
            logWireFault(QStringLiteral("A request could not be written for the Word host: ") + e.message());
            throw EOleSysError(e.message(), E_INVALIDARG_);
        } catch (...) {
            restoreReleases(request.releases);
            throw;
        }
        const auto deadline = deadlineOf(request, member);
        std::optional<QByteArray> answer;
        try {
            // This thread and the host on one processor for the exchange.
            const ThreadOnItsProcessor bound(channel->isShared());
            channel->waitOn(bound.cpu());
            channel->write(message);
            namesSent = namesKnown;
            answer = channel->read(deadline);
            if (!answer)
                throw EHostWireClosed(QStringLiteral("The host closed the connection"));
            // The host may look for the next request while it is as near as
            // the last one was after its answer.
            channel->announce(channel->lastTurn());
        } catch (const EHostWireTimeout&) {
            ceilingPassed();
            serverFault();
        } catch (const EHostWireClosed&) {
            markGone();
            serverFault();
        } catch (const EHostWireError& e) {
            logWireFault(QStringLiteral("The connection to the Word host ended on a message that could not be read: ")
                         + e.message());
            markGone();
            serverFault();
        }
        try {
            wire::Reply reply = wire::decodeReply(*answer, [this](std::uint32_t id) { return objectOf(id); });
            if (reply.unreadable) {
                logWireFault(reply.error.message);
                failRequest(request, reply.error, holds);
                wire::raiseError(reply.error);
            }
            // A chained call is answered as one, or by an error before it ran.
            if (reply.chain ? request.kind != wire::RequestKind::Chain || reply.followUps.size() > request.followUps.size()
                            : request.kind == wire::RequestKind::Chain && !reply.isError)
                throw EHostWireError(QStringLiteral("Malformed host message: answers of calls not sent"));
            if (reply.isError && reply.failedCall > request.posted.size())
                throw EHostWireError(QStringLiteral("Malformed host message: no call at that position"));
            if (reply.chain && !request.links.empty() && !stopsWhereItShould(request, reply))
                throw EHostWireError(QStringLiteral("Malformed host message: links answered past where the series stops"));
            if (reply.isError && reply.failedCall < request.posted.size()) {
                failPosted(request.posted, reply.failedCall, reply.error, holds);
                if (postedMember)
                    *postedMember = request.posted[reply.failedCall].member;
            }
            for (std::size_t i = 0; i < request.links.size(); ++i) {
                const wire::Request& link = request.links[i];
                if (i >= reply.links.size())
                    failPosted(link.posted, 0, wire::notRunError(), holds);
                else if (reply.links[i].isError && reply.links[i].failedCall < link.posted.size())
                    failPosted(link.posted, reply.links[i].failedCall, reply.links[i].error, holds);
            }
            return reply;
        } catch (const EHostWireError& e) {
            // The answer fails its call alone; the host goes on.
            const QString reason = QStringLiteral("The answer of the Word host could not be read: ") + e.message();
            logWireFault(reason);
            failRequest(request, wire::unreadableReply(reason).error, holds);
            throw EOleSysError(reason, E_FAIL_);
        } catch (const EHostWireClosed&) {
            markGone();
            serverFault();
        }
    }

    // The promised objects of every posted call of a request that failed whole.
    static void failRequest(const wire::Request& request, const wire::ErrorInfo& error,
                            const std::vector<std::shared_ptr<RemoteDispatch>>& holds)
    {
        failPosted(request.posted, 0, error, holds);
        for (const wire::Request& link : request.links)
            failPosted(link.posted, 0, error, holds);
    }

    // The promised objects of the posted calls from `first` on failed with `error`.
    static void failPosted(const std::vector<wire::Request>& calls, std::size_t first, const wire::ErrorInfo& error,
                           const std::vector<std::shared_ptr<RemoteDispatch>>& holds)
    {
        for (std::size_t k = first; k < calls.size(); ++k) {
            if (calls[k].promise == 0)
                continue;
            for (const auto& held : holds)
                if (held->handle() == calls[k].promise)
                    held->setFailure(error);
        }
    }

    ole::OleVariant value(wire::Request request, const QString& member)
    {
        QString postedMember;
        const wire::Reply reply = roundTrip(std::move(request), member, &postedMember);
        if (reply.isError)
            reply.error.raise(postedMember);
        return reply.value;
    }

    // Sends the posted calls now (with a request for the root, whose answer
    // is dropped); their error is raised as a posted call's.
    void flushPosted()
    {
        if (posted.empty())
            return;
        QString postedMember;
        const wire::Reply reply = roundTripLocked(wire::Request{}, QString(), &postedMember);
        if (reply.isError)
            reply.error.raise(postedMember);
    }

    // Whether an argument is an object promised by a call still waiting to
    // go (the host reads arguments before it runs the calls ahead of them).
    bool namesUnsentPromise(const QList<OleVariant>& positional, const QList<DispatchArgument>& named) const
    {
        if (posted.empty() && !series)
            return false;
        const auto unsent = [this](const OleVariant& value) {
            if (value.vt() != VT_DISPATCH)
                return false;
            const auto* remote = dynamic_cast<const RemoteDispatch*>(value.toObject().dispatch().get());
            if (!remote || (remote->handle() & wire::PromisedHandleBit) == 0)
                return false;
            const auto promises = [remote](const std::vector<wire::Request>& calls) {
                for (const wire::Request& call : calls)
                    if (call.promise == remote->handle())
                        return true;
                return false;
            };
            if (promises(posted))
                return true;
            if (!series)
                return false;
            if (promises(series->posted))
                return true;
            for (const wire::Request& link : series->links)
                if (promises(link.posted))
                    return true;
            return false;
        };
        for (const OleVariant& value : positional)
            if (unsent(value))
                return true;
        for (const DispatchArgument& argument : named)
            if (unsent(argument.value))
                return true;
        return false;
    }

    ole::OleObject fetchRoot()
    {
        const OleVariant value = this->value(wire::Request{}, QString());
        const auto remote = value.vt() == VT_DISPATCH
                                ? std::dynamic_pointer_cast<RemoteDispatch>(value.toObject().dispatch())
                                : nullptr;
        if (!remote) {
            markGone();
            serverFault();
        }
        std::lock_guard lock(stateLock);
        rootId = remote->handle();
        return OleObject(remote);
    }
};

namespace {

// The pseudo windows of a host, reached through its connection.
class RemoteWindows : public winui::WindowProvider {
public:
    using Call = std::function<std::int64_t(const wire::WindowCall&)>;
    explicit RemoteWindows(Call call) : FCall(std::move(call)) {}

    winui::LocalWindowId findWindow(const QString& className, const QString& title) override
    {
        wire::WindowCall call;
        call.op = wire::WindowOp::FindWindow;
        call.className = className;
        call.title = title;
        return windowId(FCall(call));
    }
    winui::LocalWindowId dlgItem(winui::LocalWindowId dialog, int controlId) override
    {
        wire::WindowCall call;
        call.op = wire::WindowOp::DlgItem;
        call.window = dialog;
        call.controlId = controlId;
        return windowId(FCall(call));
    }
    winui::LocalWindowId nextDlgGroupItem(winui::LocalWindowId dialog, winui::LocalWindowId control,
                                          bool previous) override
    {
        wire::WindowCall call;
        call.op = wire::WindowOp::NextDlgGroupItem;
        call.window = dialog;
        call.control = control;
        call.previous = previous;
        return windowId(FCall(call));
    }
    std::int64_t sendMessage(winui::LocalWindowId window, unsigned message, std::int64_t wParam,
                             const QString& text) override
    {
        wire::WindowCall call;
        call.op = wire::WindowOp::SendMessage;
        call.window = window;
        call.message = message;
        call.wParam = wParam;
        call.text = text;
        return FCall(call);
    }
    bool setFocus(winui::LocalWindowId window) override
    {
        wire::WindowCall call;
        call.op = wire::WindowOp::SetFocus;
        call.window = window;
        return FCall(call) != 0;
    }

private:
    static winui::LocalWindowId windowId(std::int64_t value)
    {
        return value < 0 || value > 0xFFFFFFFFll ? 0 : static_cast<winui::LocalWindowId>(value);
    }
    Call FCall;
};

} // namespace

HostConnection::HostConnection() : FImpl(std::make_unique<Impl>()) {}

HostConnection::~HostConnection()
{
    if (FImpl->windowToken >= 0)
        winui::unregisterWindowProvider(FImpl->windowToken);
}

std::shared_ptr<HostConnection> HostConnection::open(int fd, std::int64_t processId, bool ownChild,
                                                     std::shared_ptr<HostChannel> channel)
{
    std::shared_ptr<HostConnection> connection(new HostConnection());
    Impl& impl = *connection->FImpl;
    impl.fd = fd;
    impl.channel = channel ? std::move(channel) : std::make_shared<HostChannel>(fd);
    impl.processId = processId;
    impl.ownChild = ownChild;
    impl.self = connection;
    const auto openCeiling = defaultOpenCeiling();
    if (openCeiling.count() > 0)
        impl.ceilings.insert(QStringLiteral("open"), openCeiling);
    impl.callCeiling = std::max(defaultCallCeiling(), std::chrono::milliseconds(0));
    impl.fetchRoot();
    std::weak_ptr<HostConnection> weak = connection;
    impl.windowToken = winui::registerWindowProvider(std::make_shared<RemoteWindows>(
        [weak](const wire::WindowCall& call) -> std::int64_t {
            const auto connection = weak.lock();
            if (!connection || connection->FImpl->gone)
                return 0;
            wire::Request request;
            request.kind = wire::RequestKind::Window;
            request.window = call;
            try {
                return connection->FImpl->value(request, QString()).toInt64();
            } catch (const Exception&) {
                return 0;
            }
        }));
    return connection;
}

ole::OleObject HostConnection::root() const
{
    Impl& impl = *FImpl;
    {
        std::lock_guard lock(impl.stateLock);
        const auto found = impl.handles.find(impl.rootId);
        if (found != impl.handles.end())
            if (auto object = found->second.object.lock())
                return OleObject(object);
        // A receipt of the root not handed back yet is taken again, without
        // asking the host.
        const auto pending = impl.pendingReleases.find(impl.rootId);
        const auto connection = impl.self.lock();
        if (pending != impl.pendingReleases.end() && pending->second > 0 && connection) {
            if (--pending->second == 0)
                impl.pendingReleases.erase(pending);
            auto object = std::make_shared<RemoteDispatch>(connection, impl.rootId);
            Impl::Handle& handle = impl.handles[impl.rootId];
            handle.object = object;
            handle.raw = object.get();
            handle.received = 1;
            return OleObject(object);
        }
    }
    return impl.fetchRoot();
}

std::int64_t HostConnection::processId() const
{
    return FImpl->processId;
}

bool HostConnection::ownChild() const
{
    return FImpl->ownChild;
}

bool HostConnection::isGone() const
{
    return FImpl->checkGone();
}

void HostConnection::setCallCeiling(const QString& member, std::chrono::milliseconds ceiling)
{
    std::lock_guard lock(FImpl->stateLock);
    if (ceiling.count() <= 0)
        FImpl->ceilings.remove(member.toLower());
    else
        FImpl->ceilings.insert(member.toLower(), ceiling);
    FImpl->ceilingOfName.clear();
}

std::uint64_t HostConnection::roundTrips() const
{
    return FImpl->roundTrips.load();
}

void HostConnection::close()
{
    FImpl->markGone();
    int token = -1;
    {
        std::lock_guard lock(FImpl->stateLock);
        std::swap(token, FImpl->windowToken);
    }
    if (token >= 0)
        winui::unregisterWindowProvider(token);
}

std::uint64_t roundTripsOfAllConnections()
{
    return allRoundTrips.load();
}

void setDefaultOpenCeiling(std::chrono::milliseconds ceiling)
{
    defaultOpenCeilingMs = ceiling.count();
}

std::chrono::milliseconds defaultOpenCeiling()
{
    return std::chrono::milliseconds(defaultOpenCeilingMs.load());
}

void setDefaultCallCeiling(std::chrono::milliseconds ceiling)
{
    defaultCallCeilingMs = ceiling.count();
}

std::chrono::milliseconds defaultCallCeiling()
{
    return std::chrono::milliseconds(defaultCallCeilingMs.load());
}

// RemoteDispatch

RemoteDispatch::RemoteDispatch(std::shared_ptr<HostConnection> connection, std::uint32_t handle)
    : FConnection(std::move(connection)), FHandle(handle)
{
}

RemoteDispatch::~RemoteDispatch()
{
    FConnection->FImpl->released(FHandle, this);
}

QList<DispId> RemoteDispatch::getIDsOfNames(const QStringList& names)
{
    if (FConnection->FImpl->gone)
        serverFault();
    if (names.isEmpty())
        throw EOleSysError(E_INVALIDARG_);
    QList<DispId> ids;
    ids.reserve(names.size());
    HostConnection::Impl& impl = *FConnection->FImpl;
    std::lock_guard lock(impl.stateLock);
    for (const QString& name : names)
        ids.append(impl.nameIdLocked(name));
    return ids;
}

DispId RemoteDispatch::idOfName(const QString& name)
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    if (impl.gone)
        serverFault();
    std::lock_guard lock(impl.stateLock);
    return impl.nameIdLocked(name);
}

wire::Request RemoteDispatch::callRequest(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                                         const QList<DispatchArgument>& named) const
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    // A promised object whose get failed raises that error where it is
    // handed over, before anything goes (the calls waiting with it included).
    const auto checkArgument = [](const OleVariant& value) {
        if (value.vt() != VT_DISPATCH)
            return;
        if (const auto* remote = dynamic_cast<const RemoteDispatch*>(value.toObject().dispatch().get()))
            if (const wire::ErrorInfo* failure = remote->failure())
                wire::raiseError(*failure);
    };
    for (const OleVariant& value : positional)
        checkArgument(value);
    for (const DispatchArgument& argument : named)
        checkArgument(argument.value);
    wire::Request request;
    request.kind = wire::RequestKind::Call;
    request.handle = FHandle;
    request.invokeKind = kind;
    request.positional = positional;
    request.named.reserve(named.size());
    // The host learns names by their index in the table (ids past FirstNameId).
    std::lock_guard lock(impl.stateLock);
    if (member == DISPID_VALUE) {
        request.defaultMember = true;
    } else if (impl.knowsName(member)) {
        request.memberId = static_cast<std::uint32_t>(member - FirstNameId);
        request.member = impl.names[member - FirstNameId];
    } else {
        throw EOleSysError(DISP_E_MEMBERNOTFOUND);
    }
    for (const DispatchArgument& argument : named) {
        wire::NamedValue value;
        value.value = argument.value;
        if (argument.id == DISPID_PROPERTYPUT)
            value.kind = wire::NamedValue::PutValue;
        else if (argument.id >= 0 && argument.id < FirstNameId) {
            value.kind = wire::NamedValue::Position;
            value.position = argument.id;
        } else if (impl.knowsName(argument.id)) {
            value.kind = wire::NamedValue::Name;
            value.nameId = static_cast<std::uint32_t>(argument.id - FirstNameId);
        } else
            throw EOleSysError(DISP_E_PARAMNOTFOUND);
        request.named.append(std::move(value));
    }
    return request;
}

OleVariant RemoteDispatch::invoke(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                                  const QList<DispatchArgument>& named)
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    if (impl.gone)
        serverFault();
    wire::Request request = callRequest(member, kind, positional, named);
    {
        std::lock_guard call(impl.callLock);
        if (impl.namesUnsentPromise(positional, named))
            impl.flushPosted();
    }
    const QString name = request.member;
    return impl.value(std::move(request), name);
}

OleAnswer RemoteDispatch::tryInvoke(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                                   const QList<DispatchArgument>& named)
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    if (impl.gone)
        serverFault();
    wire::Request request = callRequest(member, kind, positional, named);
    request.kind = wire::RequestKind::TryCall;
    const QString name = request.member;
    std::lock_guard call(impl.callLock);
    if (impl.namesUnsentPromise(positional, named))
        impl.flushPosted();
    // The calls posted before it go with it: an error of theirs is no answer.
    const std::size_t posted = impl.posted.size();
    QString postedMember;
    wire::Reply reply = impl.roundTripLocked(std::move(request), name, &postedMember);
    if (!reply.isError)
        return OleAnswer{std::move(reply.value), std::nullopt};
    if (reply.failedCall < posted)
        reply.error.raise(postedMember);
    return OleAnswer{OleVariant(), std::move(reply.error)};
}

void RemoteDispatch::post(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                          const QList<DispatchArgument>& named)
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    if (impl.gone)
        serverFault();
    wire::Request request = callRequest(member, kind, positional, named);
    std::lock_guard call(impl.callLock);
    if (impl.namesUnsentPromise(positional, named))
        impl.flushPosted();
    impl.posted.push_back(std::move(request));
    impl.postedHolds.push_back(std::static_pointer_cast<RemoteDispatch>(shared_from_this()));
    if (impl.posted.size() >= MaxPostedCalls)
        impl.flushPosted();
}

std::shared_ptr<Dispatch> RemoteDispatch::postGetObject(DispId member, const QList<OleVariant>& positional, InvokeKind kind)
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    if (impl.gone)
        serverFault();
    wire::Request request = callRequest(member, kind, positional, {});
    std::unique_lock call(impl.callLock);
    // Past the last id a client may choose, the get is answered as any other.
    if (impl.lastPromise >= ~wire::PromisedHandleBit) {
        call.unlock();
        return Dispatch::postGetObject(member, positional, kind);
    }
    if (impl.namesUnsentPromise(positional, {}))
        impl.flushPosted();
    request.promise = wire::PromisedHandleBit | ++impl.lastPromise;
    auto promised = std::make_shared<RemoteDispatch>(FConnection, request.promise);
    {
        std::lock_guard lock(impl.stateLock);
        HostConnection::Impl::Handle& handle = impl.handles[request.promise];
        handle.object = promised;
        handle.raw = promised.get();
        handle.received = 1;
    }
    impl.posted.push_back(std::move(request));
    impl.postedHolds.push_back(std::static_pointer_cast<RemoteDispatch>(shared_from_this()));
    impl.postedHolds.push_back(promised);
    if (impl.posted.size() >= MaxPostedCalls)
        impl.flushPosted();
    return promised;
}

std::optional<ChainAnswers> RemoteDispatch::invokeChain(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                                                       const QList<DispatchArgument>& named, const QList<Get>& followUps,
                                                       ChainAfterCallError afterError)
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    if (!takesLinks(followUps))
        return std::nullopt;
    if (impl.gone)
        serverFault();
    wire::Request request = chainRequest(member, kind, positional, named, followUps, afterError);
    {
        std::lock_guard call(impl.callLock);
        if (impl.namesUnsentPromise(positional, named))
            impl.flushPosted();
    }
    const QString name = request.member;
    QString postedMember;
    const wire::Reply reply = impl.roundTrip(std::move(request), name, &postedMember);
    return answersOf(reply, postedMember);
}

wire::Request RemoteDispatch::chainRequest(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                                           const QList<DispatchArgument>& named, const QList<Get>& followUps,
                                           ChainAfterCallError afterError) const
{
    wire::Request request = callRequest(member, kind, positional, named);
    request.kind = wire::RequestKind::Chain;
    request.afterError = afterError;
    request.followUps.reserve(static_cast<std::size_t>(followUps.size()));
    for (const Get& get : followUps) {
        wire::Request followUp = static_cast<const RemoteDispatch&>(*get.object).callRequest(get.member, InvokeKind::PropertyGet, {}, {});
        followUp.when = get.when;
        request.followUps.push_back(std::move(followUp));
    }
    return request;
}

ChainAnswers RemoteDispatch::answersOf(const wire::Reply& reply, const QString& postedMember)
{
    ChainAnswers answers;
    answers.followUps.reserve(static_cast<qsizetype>(reply.followUps.size()));
    if (reply.isError)
        answers.call = ChainAnswers::Answer::failed(reply.error, postedMember);
    else
        answers.call.value = reply.value;
    for (const wire::Outcome& outcome : reply.followUps)
        answers.followUps.append(outcome.isError ? ChainAnswers::Answer::failed(outcome.error)
                                                 : ChainAnswers::Answer{outcome.value, nullptr, std::nullopt});
    return answers;
}

bool RemoteDispatch::takesLinks(const QList<Get>& followUps) const
{
    for (const Get& get : followUps) {
        const auto* remote = dynamic_cast<const RemoteDispatch*>(get.object.get());
        if (!remote || remote->connection() != FConnection)
            return false;
    }
    return true;
}

void RemoteDispatch::queueLink(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                               const QList<DispatchArgument>& named, const QList<Get>& followUps, ChainAfterCallError afterError,
                               const QList<bool>& expected)
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    if (!takesLinks(followUps))
        throw EOleSysError(QStringLiteral("A link of a series asks an object of another connection"), E_INVALIDARG_);
    if (impl.gone)
        serverFault();
    wire::Request link = chainRequest(member, kind, positional, named, followUps, afterError);
    for (std::size_t i = 0; i < link.followUps.size(); ++i)
        link.followUps[i].expected = static_cast<qsizetype>(i) < expected.size() && expected[static_cast<qsizetype>(i)];
    std::lock_guard call(impl.callLock);
    // The host reads a request's arguments before it runs any of its calls.
    if (impl.namesUnsentPromise(positional, named))
        throw EOleSysError(QStringLiteral("An argument of a link names an object its series has yet to get"), E_INVALIDARG_);
    link.posted = std::move(impl.posted);
    impl.posted.clear();
    // The next link's posted calls are mostly as many.
    impl.posted.reserve(link.posted.size());
    impl.linkHolds.insert(impl.linkHolds.end(), std::make_move_iterator(impl.postedHolds.begin()),
                          std::make_move_iterator(impl.postedHolds.end()));
    impl.postedHolds.clear();
    impl.linkHolds.push_back(std::static_pointer_cast<RemoteDispatch>(shared_from_this()));
    impl.lastLinkHandle = FHandle;
    impl.lastLinkBinds = std::any_of(link.posted.begin(), link.posted.end(), [](const wire::Request& call) { return call.promise != 0; });
    impl.lastLinkPositional = link.positional.size();
    impl.lastLinkValues.assign(link.positional.begin(), link.positional.end());
    for (const wire::NamedValue& value : link.named)
        impl.lastLinkValues.push_back(value.value);
    if (impl.series) {
        impl.series->links.push_back(std::move(link));
    } else {
        impl.series = std::move(link);
        impl.series->links = std::move(impl.spareLinks);
        impl.spareLinks.clear();
    }
}

bool RemoteDispatch::queueAgain(const QList<NamedArgument>& named)
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    if (impl.gone)
        serverFault();
    std::lock_guard call(impl.callLock);
    if (!impl.series || !impl.posted.empty() || impl.lastLinkHandle != FHandle || impl.lastLinkBinds
        || impl.lastLinkPositional + named.size() != static_cast<qsizetype>(impl.lastLinkValues.size()))
        return false;
    for (const NamedArgument& argument : named)
        if (argument.value.vt() == VT_DISPATCH)
            return false;
    // A line mostly changes a value or two of many: room for those alone.
    QVarLengthArray<std::uint32_t, 16> places;
    for (qsizetype i = 0; i < named.size(); ++i)
        if (!wire::sameOnTheWire(impl.lastLinkValues[static_cast<std::size_t>(impl.lastLinkPositional + i)], named[i].value))
            places.append(static_cast<std::uint32_t>(impl.lastLinkPositional + i));
    std::vector<wire::ChangedValue> changed;
    changed.reserve(static_cast<std::size_t>(places.size()));
    for (const std::uint32_t place : places)
        changed.push_back(wire::ChangedValue{place, named[static_cast<qsizetype>(place) - impl.lastLinkPositional].value});
    wire::Request& link = impl.series->links.emplace_back();
    link.kind = wire::RequestKind::Chain;
    link.repeated = true;
    link.changed = std::move(changed);
    for (const wire::ChangedValue& change : link.changed)
        impl.lastLinkValues[change.index] = change.value;
    return true;
}

QList<ChainAnswers> RemoteDispatch::sendLinks(SeriesRule rule, HResult stopCode)
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    std::lock_guard call(impl.callLock);
    if (!impl.series)
        return {};
    wire::Request request = std::move(*impl.series);
    impl.series.reset();
    const std::vector<std::shared_ptr<RemoteDispatch>> holds = std::move(impl.linkHolds);
    impl.linkHolds.clear();
    request.seriesRule = rule;
    request.seriesStopCode = stopCode;
    const QString name = request.member;
    QString postedMember;
    const wire::Reply reply = impl.exchange(request, name, holds, &postedMember);
    QList<ChainAnswers> answers;
    answers.reserve(static_cast<qsizetype>(reply.links.size()) + 1);
    answers.append(answersOf(reply, postedMember));
    wire::SeriesLinks calls(request);
    for (std::size_t i = 0; i < reply.links.size(); ++i) {
        const wire::Reply& link = reply.links[i];
        const std::vector<wire::Request>& posted = calls.nextPattern().posted;
        const QString member = link.isError && link.failedCall < posted.size() ? posted[link.failedCall].member : QString();
        answers.append(answersOf(link, member));
    }
    request.links.clear();
    impl.spareLinks = std::move(request.links);
    return answers;
}

std::shared_ptr<Dispatch> RemoteDispatch::queryInterface(const QString& iid)
{
    wire::Request request;
    request.kind = wire::RequestKind::QueryInterface;
    request.handle = FHandle;
    request.iid = iid;
    return FConnection->FImpl->value(std::move(request), QString()).toObject().dispatch();
}

std::int64_t RemoteDispatch::serverProcessId() const
{
    return FConnection->FImpl->processId;
}

bool RemoteDispatch::isServerGone() const
{
    return FConnection->FImpl->checkGone();
}

} // namespace scribane::olehost
