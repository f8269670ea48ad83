#pragma once
// A host server on one end of a socket pair, served on a thread of the test,
// and a small automation object to serve: the client's end is a
// HostConnection like the one to a real host.

#include "platform/ole/dispatch.h"
#include "platform/ole/ole_object.h"
#include "platform/olehost/host_connection.h"
#include "platform/olehost/host_server.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace scribane::olehost::testing {

using namespace scribane::ole;

inline constexpr std::int64_t FakeHostPid = 4242;

// An object made by the fixture, counting its live copies.
class ChildObject : public DispatchObject {
public:
    explicit ChildObject(QString name)
    {
        addProperty(QStringLiteral("Name"), [name](const Arguments&) { return OleVariant(name); });
        addMethod(QStringLiteral("Quit"), {}, [](const Arguments&) { return OleVariant(); });
    }
};

// A gate a call waits at until the test opens it.
class Gate {
public:
    void wait()
    {
        std::unique_lock lock(FMutex);
        ++FWaiting;
        FChanged.notify_all();
        FChanged.wait(lock, [this] { return FOpen; });
    }
    bool waitForWaiter(std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        std::unique_lock lock(FMutex);
        return FChanged.wait_for(lock, timeout, [this] { return FWaiting > 0; });
    }
    void open()
    {
        std::lock_guard lock(FMutex);
        FOpen = true;
        FChanged.notify_all();
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    int FWaiting = 0;
    bool FOpen = false;
};

class FixtureObject : public DispatchObject {
public:
    FixtureObject()
    {
        FChild = std::make_shared<ChildObject>(QStringLiteral("child"));
        addMethod(QStringLiteral("Echo"), {QStringLiteral("Value")}, [this](const Arguments& a) {
            ++calls;
            return a[0];
        });
        addMethod(QStringLiteral("Join"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                  [this](const Arguments& a) {
                      ++calls;
                      QString text;
                      for (const OleVariant& v : a)
                          text += v.isMissing() ? QStringLiteral("-") : v.toString();
                      return OleVariant(text);
                  });
        addProperty(QStringLiteral("Item"), [](const Arguments& a) { return OleVariant(QStringLiteral("item") + a[0].toString()); },
                    {}, {QStringLiteral("Index")});
        setDefaultMember(QStringLiteral("Item"));
        addProperty(QStringLiteral("Name"), [this](const Arguments&) { return OleVariant(FName); },
                    [this](const OleVariant& v, const Arguments&) { FName = v.toString(); });
        addProperty(QStringLiteral("Child"), [this](const Arguments&) { return OleVariant(OleObject(FChild)); });
        // A new object each time, remembered weakly so tests see when it goes.
        addMethod(QStringLiteral("NewChild"), {}, [this](const Arguments&) {
            auto child = std::make_shared<ChildObject>(QStringLiteral("new"));
            std::lock_guard lock(madeLock);
            made.push_back(child);
            return OleVariant(OleObject(child));
        });
        // The last object NewChild made, sent once more.
        addMethod(QStringLiteral("LastChild"), {}, [this](const Arguments&) {
            std::lock_guard lock(madeLock);
            return OleVariant(OleObject(made.empty() ? nullptr : made.back().lock()));
        });
        addMethod(QStringLiteral("IsChild"), {QStringLiteral("Object")}, [this](const Arguments& a) {
            return OleVariant(a[0].toObject().dispatch() == FChild);
        });
        addMethod(QStringLiteral("Fail"), {}, [](const Arguments&) -> OleVariant {
            throw EOleException(QStringLiteral("\"/d/a.docx\": it failed."), DISP_E_EXCEPTION, QStringLiteral("Word"),
                                QStringLiteral("wrdmain.hlp"), 42);
        });
        addMethod(QStringLiteral("FailSys"), {}, [](const Arguments&) -> OleVariant {
            throw EOleSysError(QStringLiteral("Own words"), DISP_E_BADINDEX);
        });
        addMethod(QStringLiteral("FailPlain"), {}, [](const Arguments&) -> OleVariant {
            throw std::runtime_error("plain failure");
        });
        addMethod(QStringLiteral("Wait"), {}, [this](const Arguments&) {
            gate.wait();
            return OleVariant(true);
        });
        addMethod(QStringLiteral("Open"), {QStringLiteral("FileName")}, [this](const Arguments&) {
            gate.wait();
            return OleVariant(true);
        });
        // Counts how many run at once.
        addMethod(QStringLiteral("Overlap"), {}, [this](const Arguments&) {
            const int now = ++inside;
            int seen = maxInside.load();
            while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            --inside;
            ++calls;
            return OleVariant();
        });
        addMethod(QStringLiteral("Quit"), {}, [this](const Arguments&) {
            ++quitCalls;
            return OleVariant();
        });
        // Only story 1 is there: the others are refused, as a collection
        // refuses a member it lacks.
        addRefusableProperty(
            QStringLiteral("Story"),
            [this](const Arguments& a) {
                ++calls;
                if (a[0].toInt() == 1)
                    return OleAnswer{OleVariant(QStringLiteral("story1")), std::nullopt};
                OleFailure failure = OleFailure::exception(QStringLiteral("\"/d/a.docx\": the requested member of the collection does not exist."),
                                                           DISP_E_EXCEPTION, QStringLiteral("Word"));
                failure.helpFile = QStringLiteral("wrdmain.hlp");
                failure.helpContext = 24;
                return OleAnswer{OleVariant(), failure};
            },
            {}, {QStringLiteral("Index")});
    }

    // Name lookups count too.
    QList<DispId> getIDsOfNames(const QStringList& names) override
    {
        ++lookups;
        return DispatchObject::getIDsOfNames(names);
    }
    DispId idOfName(const QString& name) override
    {
        ++lookups;
        return DispatchObject::idOfName(name);
    }

    std::atomic<int> calls{0};
    std::atomic<int> lookups{0};
    std::atomic<int> quitCalls{0};
    std::atomic<int> inside{0};
    std::atomic<int> maxInside{0};
    Gate gate;
    std::mutex madeLock;
    std::vector<std::weak_ptr<ChildObject>> made;

private:
    std::shared_ptr<ChildObject> FChild;
    QString FName;
};

// A server serving one end of a socket pair on its own thread; the test holds
// the other end as a HostConnection.
class ServedPair {
public:
    explicit ServedPair(std::shared_ptr<HostServer> server) : FServer(std::move(server))
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw std::runtime_error("socketpair");
        auto done = std::make_shared<std::promise<void>>();
        FServed = done->get_future();
        // Detached, so a server left hanging on purpose never blocks the test's end.
        std::thread([server = FServer, fd = fds[1], done] {
            server->serve(fd);
            done->set_value();
        }).detach();
        FClientFd = fds[0];
    }
    ServedPair(const ServedPair&) = delete;
    ServedPair& operator=(const ServedPair&) = delete;
    // The client's end, opened as a HostConnection.
    std::shared_ptr<HostConnection> open(bool ownChild = false)
    {
        const int fd = FClientFd;
        FClientFd = -1;
        return HostConnection::open(fd, FakeHostPid, ownChild);
    }
    // The client's end as a bare socket, for tests that write raw bytes.
    int rawFd() const { return FClientFd; }
    // Whether the server's serve() returned within the time.
    bool served(std::chrono::seconds timeout = std::chrono::seconds(30))
    {
        return FServed.wait_for(timeout) == std::future_status::ready;
    }
    // The server is left hanging: the end does not wait for it.
    void abandon() { FAbandoned = true; }
    ~ServedPair()
    {
        if (FClientFd >= 0)
            ::close(FClientFd);
        if (!FAbandoned) {
            EXPECT_TRUE(served()) << "the server did not end with its connection";
        }
    }
    HostServer& server() { return *FServer; }

private:
    std::shared_ptr<HostServer> FServer;
    std::future<void> FServed;
    int FClientFd = -1;
    bool FAbandoned = false;
};

// A connection to a server of a FixtureObject over a socket pair, and its root.
class ServedFixtureTest : public ::testing::Test {
protected:
    std::shared_ptr<FixtureObject> fixture = std::make_shared<FixtureObject>();
    std::shared_ptr<HostServer> server = std::make_shared<HostServer>(fixture);
    ServedPair pair{server};
    std::shared_ptr<HostConnection> connection = pair.open();
    ole::OleObject root = connection->root();
};

// A message as it goes on the socket: its length, then its bytes.
inline QByteArray frame(const QByteArray& payload)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(static_cast<std::uint32_t>(payload.size()), bytes.data());
    return bytes + payload;
}

inline void writeRaw(int fd, const QByteArray& bytes)
{
    ASSERT_EQ(::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL), bytes.size());
}

struct Raised {
    Raised() = default;
    Raised(QString className_, HResult code_, QString message_, QString source_ = {}, QString helpFile_ = {},
           int helpContext_ = 0)
        : className(std::move(className_)), code(code_), message(std::move(message_)), source(std::move(source_)),
          helpFile(std::move(helpFile_)), helpContext(helpContext_)
    {
    }
    QString className;
    HResult code = S_OK_;
    QString message;
    QString source;
    QString helpFile;
    int helpContext = 0;
    bool operator==(const Raised&) const = default;
};

inline Raised raisedBy(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EOleException& e) {
        return Raised(e.className(), e.errorCode(), e.message(), e.source(), e.helpFile(), e.helpContext());
    } catch (const EOleSysError& e) {
        return Raised(e.className(), e.errorCode(), e.message());
    } catch (const Exception& e) {
        return Raised(e.className(), S_OK_, e.message());
    }
    return {};
}

inline void PrintTo(const Raised& r, std::ostream* out)
{
    *out << r.className.toStdString() << " " << std::hex << r.code << std::dec << " \"" << r.message.toStdString()
         << "\" source \"" << r.source.toStdString() << "\" help \"" << r.helpFile.toStdString() << "\" "
         << r.helpContext;
}

inline const Raised ServerFault{QStringLiteral("EOleSysError"), RPC_E_SERVERFAULT,
                                QStringLiteral("The server threw an exception")};
inline const Raised Rejected{QStringLiteral("EOleSysError"), RPC_E_CALL_REJECTED,
                             QStringLiteral("Call was rejected by callee")};

} // namespace scribane::olehost::testing

namespace scribane::ole {
inline void PrintTo(const OleVariant& value, std::ostream* out)
{
    *out << "VT " << value.vt();
    if (value.vt() != VT_DISPATCH && value.vt() != VT_NULL && value.vt() != VT_ERROR)
        *out << " \"" << value.toString().toStdString() << "\"";
}
} // namespace scribane::ole
