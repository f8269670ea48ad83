#include "platform/olehost/host_connection.h"

#include "platform/olehost/host_wire.h"
#include "platform/olehost/remote_dispatch.h"
#include "platform/olehost/child_hosts.h"
#include "platform/winui/window_provider.h"

#include <QHash>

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
std::atomic<std::uint64_t> allRoundTrips{0};

// The ids of the connection's name table start far above the positions of
// parameters, which a client may give as the ids of named arguments.
constexpr DispId FirstNameId = 0x10000;

[[noreturn]] void serverFault()
{
    throw EOleSysError(RPC_E_SERVERFAULT);
}

} // namespace

struct HostConnection::Impl {
    int fd = -1;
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
    QHash<QString, std::chrono::milliseconds> ceilings; // by lower-case member
    std::uint32_t rootId = 0;
    int windowToken = -1;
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
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            char byte = 0;
            const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                markGone();
        }
        return gone;
    }

    DispId nameId(const QString& name)
    {
        std::lock_guard lock(stateLock);
        const auto found = nameIds.constFind(name);
        if (found != nameIds.constEnd())
            return found.value();
        const DispId id = FirstNameId + static_cast<DispId>(names.size());
        names.append(name);
        nameIds.insert(name, id);
        return id;
    }

    bool nameOf(DispId id, QString& name)
    {
        std::lock_guard lock(stateLock);
        if (id < FirstNameId || id - FirstNameId >= names.size())
            return false;
        name = names[id - FirstNameId];
        return true;
    }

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

    std::optional<std::chrono::steady_clock::time_point> deadlineOf(const QString& member)
    {
        std::lock_guard lock(stateLock);
        const auto found = ceilings.constFind(member.toLower());
        if (found == ceilings.constEnd())
            return std::nullopt;
        return std::chrono::steady_clock::now() + found.value();
    }

    // A call past its ceiling: the connection ends, and our own host with it.
    void ceilingPassed()
    {
        markGone();
        if (ownChild)
            endChildHost(processId, true);
    }

    // Sends a request and reads its reply; a gone host raises RPC_E_SERVERFAULT.
    wire::Reply roundTrip(wire::Request request, const QString& member)
    {
        std::lock_guard call(callLock);
        if (gone)
            serverFault();
        ++roundTrips;
        ++allRoundTrips;
        request.releases = takeReleases();
        QByteArray message;
        try {
            message = wire::encodeRequest(request, [this](const std::shared_ptr<Dispatch>& object) { return handleOf(object); });
        } catch (const EHostWireError& e) {
            restoreReleases(request.releases);
            throw EOleSysError(e.message(), E_INVALIDARG_);
        } catch (...) {
            restoreReleases(request.releases);
            throw;
        }
        const auto deadline = deadlineOf(member);
        try {
            wire::writeMessage(fd, message);
            const std::optional<QByteArray> answer = wire::readMessage(fd, deadline);
            if (!answer)
                throw EHostWireClosed(QStringLiteral("The host closed the connection"));
            return wire::decodeReply(*answer, [this](std::uint32_t id) { return objectOf(id); });
        } catch (const EHostWireTimeout&) {
            ceilingPassed();
        } catch (const EHostWireClosed&) {
            markGone();
        } catch (const EHostWireError&) {
            markGone();
        }
        serverFault();
    }

    ole::OleVariant value(wire::Request request, const QString& member)
    {
        const wire::Reply reply = roundTrip(std::move(request), member);
        if (reply.isError)
            wire::raiseError(reply.error);
        return reply.value;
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

std::shared_ptr<HostConnection> HostConnection::open(int fd, std::int64_t processId, bool ownChild)
{
    std::shared_ptr<HostConnection> connection(new HostConnection());
    Impl& impl = *connection->FImpl;
    impl.fd = fd;
    impl.processId = processId;
    impl.ownChild = ownChild;
    impl.self = connection;
    const auto openCeiling = defaultOpenCeiling();
    if (openCeiling.count() > 0)
        impl.ceilings.insert(QStringLiteral("open"), openCeiling);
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
    for (const QString& name : names)
        ids.append(FConnection->FImpl->nameId(name));
    return ids;
}

OleVariant RemoteDispatch::invoke(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                                  const QList<DispatchArgument>& named)
{
    HostConnection::Impl& impl = *FConnection->FImpl;
    if (impl.gone)
        serverFault();
    wire::Request request;
    request.kind = wire::RequestKind::Call;
    request.handle = FHandle;
    request.invokeKind = kind;
    if (member == DISPID_VALUE)
        request.defaultMember = true;
    else if (!impl.nameOf(member, request.member))
        throw EOleSysError(DISP_E_MEMBERNOTFOUND);
    request.positional = positional;
    for (const DispatchArgument& argument : named) {
        wire::NamedValue value;
        value.value = argument.value;
        if (argument.id == DISPID_PROPERTYPUT)
            value.kind = wire::NamedValue::PutValue;
        else if (argument.id >= 0 && argument.id < FirstNameId) {
            value.kind = wire::NamedValue::Position;
            value.position = argument.id;
        } else if (impl.nameOf(argument.id, value.name))
            value.kind = wire::NamedValue::Name;
        else
            throw EOleSysError(DISP_E_PARAMNOTFOUND);
        request.named.append(std::move(value));
    }
    const QString name = request.member;
    return impl.value(std::move(request), name);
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
