// Posted calls (results not read) wait on the connection and travel inside
// the next request: the host runs them first, in order, and an error of one
// of them comes back with the request, marked with its member; objects of
// posted gets are usable before any answer came.

#include "wire_test_fixture.h"

#include "platform/olehost/remote_dispatch.h"

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

class PostedCalls : public ServedFixtureTest {
protected:
    // The error `step` raises, with the posted member it is marked with.
    static std::pair<Raised, QString> raisedWithPosted(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const EOleSysError& e) {
            return {raisedBy([&] { throw; }), e.postedMember()};
        }
        return {Raised(QStringLiteral("none"), S_OK_, QString()), QString()};
    }
};

const Raised Failed(QStringLiteral("EOleException"), DISP_E_EXCEPTION, QStringLiteral("\"/d/a.docx\": it failed."),
                    QStringLiteral("Word"), QStringLiteral("wrdmain.hlp"), 42);

TEST_F(PostedCalls, RunInOrderInsideTheNextRequest)
{
    const std::uint64_t trips = connection->roundTrips();
    const int calls = fixture->calls;
    root.postPut(QStringLiteral("Name"), "first");
    root.post(QStringLiteral("Join"), {"a"});
    root.postPut(QStringLiteral("Name"), "second");
    EXPECT_EQ(connection->roundTrips(), trips) << "nothing went yet";
    EXPECT_EQ(fixture->calls, calls);
    EXPECT_EQ(root.get(QStringLiteral("Name")).toString(), QStringLiteral("second"));
    EXPECT_EQ(connection->roundTrips(), trips + 1);
    EXPECT_EQ(fixture->calls, calls + 1);
}

TEST_F(PostedCalls, APromisedObjectServesBeforeItsGetWent)
{
    const std::uint64_t trips = connection->roundTrips();
    const OleObject child = root.postGetObject(QStringLiteral("Child"));
    const OleObject made = root.postGetObject(QStringLiteral("NewChild"));
    EXPECT_EQ(connection->roundTrips(), trips);
    EXPECT_EQ(made.get(QStringLiteral("Name")).toString(), QStringLiteral("new"));
    EXPECT_EQ(child.get(QStringLiteral("Name")).toString(), QStringLiteral("child"));
    EXPECT_EQ(connection->roundTrips(), trips + 2);
    // As an argument, sent or not yet sent, it is the host's object.
    EXPECT_TRUE(root.call(QStringLiteral("IsChild"), {child}).toBool());
    const OleObject again = root.postGetObject(QStringLiteral("Child"));
    EXPECT_TRUE(root.call(QStringLiteral("IsChild"), {again}).toBool());
    again.post(QStringLiteral("Quit"));
    EXPECT_TRUE(root.call(QStringLiteral("IsChild"), {again}).toBool());
}

TEST_F(PostedCalls, APromisedObjectIsReleasedWhenItGoes)
{
    {
        const OleObject made = root.postGetObject(QStringLiteral("NewChild"));
        EXPECT_EQ(made.get(QStringLiteral("Name")).toString(), QStringLiteral("new"));
    }
    root.call(QStringLiteral("Echo"), {1}); // carries the release
    std::lock_guard lock(fixture->madeLock);
    ASSERT_EQ(fixture->made.size(), 1u);
    EXPECT_TRUE(fixture->made.front().expired());
}

TEST_F(PostedCalls, AnErrorComesBackWithTheNextRequestAndStopsTheCallsAfterIt)
{
    root.postPut(QStringLiteral("Name"), "before");
    root.post(QStringLiteral("Fail"));
    root.postPut(QStringLiteral("Name"), "after");
    const OleObject promised = root.postGetObject(QStringLiteral("Child"));
    const auto [error, member] = raisedWithPosted([&] { root.call(QStringLiteral("Echo"), {1}); });
    EXPECT_EQ(error, Failed);
    EXPECT_EQ(member, QStringLiteral("Fail"));
    EXPECT_EQ(root.get(QStringLiteral("Name")).toString(), QStringLiteral("before"));

    // The object of a get that never ran raises the same error, as its own
    // call's, and cannot be handed to the host; the connection stays.
    const auto [again, againMember] = raisedWithPosted([&] { promised.get(QStringLiteral("Name")); });
    EXPECT_EQ(again, Failed);
    EXPECT_TRUE(againMember.isEmpty());
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("IsChild"), {promised}); }), Failed);
    EXPECT_EQ(root.call(QStringLiteral("Echo"), {"still"}).toString(), QStringLiteral("still"));
    EXPECT_FALSE(connection->isGone());
}

TEST_F(PostedCalls, AGetThatGivesNoObjectFailsAsAPostedCall)
{
    const OleObject promised = root.postGetObject(QStringLiteral("Name"));
    const auto [error, member] = raisedWithPosted([&] { root.call(QStringLiteral("Echo"), {1}); });
    EXPECT_EQ(error.code, E_POINTER_);
    EXPECT_EQ(member, QStringLiteral("Name"));
    EXPECT_EQ(raisedBy([&] { promised.call(QStringLiteral("Quit")); }).code, E_POINTER_);
}

TEST_F(PostedCalls, TheOwnCallsErrorIsNoPostedOne)
{
    root.postPut(QStringLiteral("Name"), "set");
    const auto [error, member] = raisedWithPosted([&] { root.call(QStringLiteral("Fail")); });
    EXPECT_EQ(error, Failed);
    EXPECT_TRUE(member.isEmpty());
    EXPECT_EQ(root.get(QStringLiteral("Name")).toString(), QStringLiteral("set"));
}

// A collection's Item is a method: posted, it goes as a method call, and
// its object serves before the call went.
TEST(PostedMethodCall, GoesAsAMethodCallAndPromisesItsObject)
{
    class KindsSeen : public FixtureObject {
    public:
        OleVariant invoke(DispId member, InvokeKind kind, const QList<OleVariant>& positional,
                          const QList<DispatchArgument>& named) override
        {
            kinds.append(kind);
            return FixtureObject::invoke(member, kind, positional, named);
        }
        QList<InvokeKind> kinds;
    };
    const auto fixture = std::make_shared<KindsSeen>();
    ServedPair pair(std::make_shared<HostServer>(fixture));
    const auto connection = pair.open();
    const OleObject root = connection->root();
    const std::uint64_t trips = connection->roundTrips();
    const OleObject made = root.postCallObject(QStringLiteral("NewChild"));
    EXPECT_EQ(connection->roundTrips(), trips);
    EXPECT_EQ(made.get(QStringLiteral("Name")).toString(), QStringLiteral("new"));
    EXPECT_EQ(connection->roundTrips(), trips + 1);
    EXPECT_EQ(fixture->kinds, (QList<InvokeKind>{InvokeKind::Method}));
    // One that gives no object fails as a posted get does.
    const OleObject none = root.postCallObject(QStringLiteral("Echo"), {1});
    try {
        root.call(QStringLiteral("Echo"), {2});
        ADD_FAILURE() << "no error";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.errorCode(), E_POINTER_);
        EXPECT_EQ(e.postedMember(), QStringLiteral("Echo"));
    }
    EXPECT_EQ(fixture->kinds.mid(1), (QList<InvokeKind>{InvokeKind::Method}));
    // In this process it runs at once.
    const OleObject local(std::make_shared<FixtureObject>());
    EXPECT_EQ(local.postCallObject(QStringLiteral("NewChild")).get(QStringLiteral("Name")).toString(), QStringLiteral("new"));
}

// A posted call adds its ceiling to the request it travels in.
TEST(PostedCeiling, APostedCallPastItsCeilingEndsTheConnection)
{
    const auto fixture = std::make_shared<FixtureObject>();
    ServedPair pair(std::make_shared<HostServer>(fixture));
    const auto connection = pair.open();
    const OleObject root = connection->root();
    connection->setCallCeiling(QStringLiteral("Wait"), std::chrono::milliseconds(200));
    root.post(QStringLiteral("Wait"));
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {1}); }), ServerFault);
    EXPECT_TRUE(connection->isGone());
    fixture->gate.open();
}

// In this process nothing waits: a posted call raises where it is made.
TEST(PostedInProcess, RunsAndRaisesAtOnce)
{
    const auto fixture = std::make_shared<FixtureObject>();
    const OleObject local(fixture);
    local.postPut(QStringLiteral("Name"), "now");
    EXPECT_EQ(local.get(QStringLiteral("Name")).toString(), QStringLiteral("now"));
    const auto failed = raisedBy([&] { local.post(QStringLiteral("Fail")); });
    EXPECT_EQ(failed, Failed);
    EXPECT_EQ(raisedBy([&] { local.postGetObject(QStringLiteral("Name")); }).code, E_POINTER_);
    EXPECT_EQ(local.postGetObject(QStringLiteral("Child")).get(QStringLiteral("Name")).toString(), QStringLiteral("child"));
}

} // namespace
