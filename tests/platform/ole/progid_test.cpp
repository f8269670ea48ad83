/*
 * Checks the ProgID registry: registering factories, creating objects by ProgID in any letter case
 * or through a "Name.*" pattern, the table of active objects, the hook that finds running objects
 * elsewhere, and which server context createOleObject prefers. makeServer builds a TestObject
 * whose ProgID property returns the name it was created for, so createdFor tells which factory
 * answered and under what spelling. ScopedProgId registers in its constructor and unregisters in
 * its destructor, so a test removes its registrations even when it fails partway.
 */
#include "platform/ole/progid.h"
#include "ole_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace scribane::ole;
using scribane::ole::testing::raisedBy;
using scribane::ole::testing::TestObject;

namespace {

// A server object that remembers the ProgID it was made for.
std::shared_ptr<Dispatch> makeServer(const QString& progId)
{
    // The lambda captures progId by value, so the property keeps answering after the factory call
    // has returned.
    auto object = std::make_shared<TestObject>();
    object->addProperty(QStringLiteral("ProgID"), [progId](const DispatchObject::Arguments&) { return OleVariant(progId); });
    return object;
}

// Registers a ProgID for one test and removes it afterwards.
struct ScopedProgId {
    QString progId;
    // The factory defaults to makeServer; a test passes its own to make a failing, empty or marked
    // object.
    explicit ScopedProgId(QString id, OleFactory factory = makeServer) : progId(std::move(id))
    {
        registerProgId(progId, std::move(factory));
    }
    ~ScopedProgId() { unregisterProgId(progId); }
};

QString createdFor(const QString& progId)
{
    return createOleObject(progId).get(QStringLiteral("ProgID")).toString();
}

} // namespace

// The factory receives the ProgID as the caller spelled it, not as it was registered. Each call
// builds a new object, so two creations compare unequal.
TEST(ProgId, CreatesByProgIdIgnoringCase)
{
    const ScopedProgId registration(QStringLiteral("Test.Counter"));
    EXPECT_EQ(createdFor(QStringLiteral("Test.Counter")), QStringLiteral("Test.Counter"));
    EXPECT_EQ(createdFor(QStringLiteral("test.COUNTER")), QStringLiteral("test.COUNTER"));
    EXPECT_FALSE(createOleObject(QStringLiteral("Test.Counter")) == createOleObject(QStringLiteral("Test.Counter")));
}

// For "Test.App" itself, the exact registration wins over the pattern. "Test.App.*" answers any
// nonempty suffix after the dot. An empty suffix, a longer name, a prefix of the name or a leading
// blank matches neither registration.
TEST(ProgId, PatternCoversVersionedProgIds)
{
    const ScopedProgId plain(QStringLiteral("Test.App"), [](const QString&) {
        auto object = std::make_shared<TestObject>();
        object->addProperty(QStringLiteral("ProgID"), [](const DispatchObject::Arguments&) { return OleVariant("plain"); });
        return object;
    });
    const ScopedProgId versions(QStringLiteral("Test.App.*"));
    EXPECT_EQ(createdFor(QStringLiteral("Test.App.12")), QStringLiteral("Test.App.12"));
    EXPECT_EQ(createdFor(QStringLiteral("TEST.APP.16")), QStringLiteral("TEST.APP.16"));
    EXPECT_EQ(createdFor(QStringLiteral("Test.App")), QStringLiteral("plain"));

    for (const QString& id : {QStringLiteral("Test.App."), QStringLiteral("Test.Apps.1"), QStringLiteral("Test.Ap"),
                              QStringLiteral(" Test.App.12")}) {
        const auto raised = raisedBy([&] { createOleObject(id); });
        EXPECT_EQ(raised.code, CO_E_CLASSSTRING) << id.toStdString();
    }
}

// The message quotes the ProgID, and unregistering ignores letter case just as lookup does.
TEST(ProgId, UnknownProgIdRaisesInvalidClassString)
{
    const auto raised = raisedBy([] { createOleObject(QStringLiteral("Nope.Application")); });
    EXPECT_EQ(raised.code, CO_E_CLASSSTRING);
    EXPECT_EQ(raised.message, QStringLiteral("Invalid class string, ProgID: \"Nope.Application\""));

    const ScopedProgId registration(QStringLiteral("Test.Gone"));
    unregisterProgId(QStringLiteral("TEST.GONE"));
    EXPECT_EQ(raisedBy([] { createOleObject(QStringLiteral("Test.Gone")); }).code, CO_E_CLASSSTRING);
}

// An EOleSysError thrown by the factory reaches the caller with its own code. A factory that
// returns no object makes creation raise E_NOINTERFACE_.
TEST(ProgId, FactoryErrorsPassThrough)
{
    const ScopedProgId failing(QStringLiteral("Test.Failing"), [](const QString&) -> std::shared_ptr<Dispatch> {
        throw EOleSysError(RPC_E_SERVERFAULT);
    });
    EXPECT_EQ(raisedBy([] { createOleObject(QStringLiteral("Test.Failing")); }).code, RPC_E_SERVERFAULT);
    const ScopedProgId empty(QStringLiteral("Test.Empty"), [](const QString&) { return std::shared_ptr<Dispatch>(); });
    EXPECT_EQ(raisedBy([] { createOleObject(QStringLiteral("Test.Empty")); }).code, E_NOINTERFACE_);
}

// Lookup ignores case and strips a version suffix to find an unversioned registration, but "Test"
// alone does not match "Test.Running". Registering Nothing under a name removes the object
// registered there.
TEST(ProgId, ActiveObjects)
{
    const auto none = raisedBy([] { getActiveOleObject(QStringLiteral("Test.Running")); });
    EXPECT_EQ(none.code, MK_E_UNAVAILABLE);
    EXPECT_EQ(none.message, QStringLiteral("Operation unavailable"));

    const OleObject running(makeServer(QStringLiteral("running")));
    registerActiveObject(QStringLiteral("Test.Running"), running);
    EXPECT_TRUE(getActiveOleObject(QStringLiteral("test.running")) == running);
    // A versioned ProgID finds the object registered without a version.
    EXPECT_TRUE(getActiveOleObject(QStringLiteral("Test.Running.16")) == running);
    EXPECT_EQ(raisedBy([] { getActiveOleObject(QStringLiteral("Test")); }).code, MK_E_UNAVAILABLE);

    revokeActiveObject(QStringLiteral("TEST.RUNNING"));
    EXPECT_EQ(raisedBy([] { getActiveOleObject(QStringLiteral("Test.Running")); }).code, MK_E_UNAVAILABLE);

    registerActiveObject(QStringLiteral("Test.Running"), running);
    registerActiveObject(QStringLiteral("Test.Running"), OleObject()); // Nothing revokes
    EXPECT_EQ(raisedBy([] { getActiveOleObject(QStringLiteral("Test.Running")); }).code, MK_E_UNAVAILABLE);
}

// Each thread uses a ProgID of its own, so threads never undo each other's registrations. All 4 ×
// 200 = 800 creations must return an object.
TEST(ProgId, ConcurrentUse)
{
    std::atomic<int> created{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &created] {
            const QString own = QStringLiteral("Test.Thread%1").arg(t);
            for (int i = 0; i < 200; ++i) {
                registerProgId(own, makeServer);
                if (createOleObject(own))
                    ++created;
                registerActiveObject(own, createOleObject(own));
                getActiveOleObject(own);
                revokeActiveObject(own);
                unregisterProgId(own);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(created.load(), 800);
}

// Once a LocalServer factory is registered for the same ProgID, createOleObject uses it, yet
// createInProcessOleObject still reaches the in-process factory. A ProgID registered only as a
// local server counts as registered but has no in-process class.
TEST(ProgId, LocalServerWinsAndInProcessStaysReachable)
{
    const ScopedProgId inProcess(QStringLiteral("Test.Both"), [](const QString&) {
        auto object = std::make_shared<TestObject>();
        object->addProperty(QStringLiteral("ProgID"), [](const DispatchObject::Arguments&) { return OleVariant("here"); });
        return object;
    });
    EXPECT_EQ(createdFor(QStringLiteral("Test.Both")), QStringLiteral("here"));

    registerProgId(QStringLiteral("Test.Both"), makeServer, ServerContext::LocalServer);
    EXPECT_EQ(createdFor(QStringLiteral("Test.Both")), QStringLiteral("Test.Both"));
    EXPECT_EQ(createInProcessOleObject(QStringLiteral("test.both")).get(QStringLiteral("ProgID")).toString(),
              QStringLiteral("here"));

    // A ProgID with only a local server has no in-process class.
    const QString localOnly = QStringLiteral("Test.LocalOnly");
    registerProgId(localOnly, makeServer, ServerContext::LocalServer);
    EXPECT_TRUE(isProgIdRegistered(localOnly));
    EXPECT_EQ(raisedBy([&] { createInProcessOleObject(localOnly); }).code, CO_E_CLASSSTRING);
    unregisterProgId(localOnly);
    EXPECT_FALSE(isProgIdRegistered(localOnly));
}

// The lookup set here is asked only after the local table fails, and it finds the versioned name.
// The counter stays put when a locally registered object answers. After the lookup is cleared with
// an empty function, the revoked name is unavailable again.
TEST(ProgId, RunningObjectsOfOtherProcessesAreLookedUpLast)
{
    int lookups = 0;
    const OleObject elsewhere(makeServer(QStringLiteral("elsewhere")));
    setRunningObjectLookup([&](const QString& progId) {
        ++lookups;
        return progId.startsWith(QLatin1String("Test.Remote"), Qt::CaseInsensitive) ? elsewhere : OleObject();
    });
    EXPECT_TRUE(getActiveOleObject(QStringLiteral("Test.Remote.16")) == elsewhere);
    EXPECT_EQ(raisedBy([] { getActiveOleObject(QStringLiteral("Test.Nowhere")); }).code, MK_E_UNAVAILABLE);

    // An object registered here is found without asking elsewhere.
    const OleObject here(makeServer(QStringLiteral("here")));
    registerActiveObject(QStringLiteral("Test.Remote"), here);
    const int before = lookups;
    EXPECT_TRUE(getActiveOleObject(QStringLiteral("Test.Remote")) == here);
    EXPECT_EQ(lookups, before);
    revokeActiveObject(QStringLiteral("Test.Remote"));

    setRunningObjectLookup({});
    EXPECT_EQ(raisedBy([] { getActiveOleObject(QStringLiteral("Test.Remote")); }).code, MK_E_UNAVAILABLE);
}
