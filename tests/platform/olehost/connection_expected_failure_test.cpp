// A call whose failure the client expects crosses to the host and back as
// an answer: the host asks its object without a throw and the client hands
// the failure back without one, with the code and message the ordinary call
// raises. A posted call's error that travels with it, and a host that is
// gone, still raise.

#include "wire_test_fixture.h"

#include "tests/platform/ole/throw_counter.h"

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;
using scribane::ole::testing::thrownSoFar;

namespace {

class ExpectedFailures : public ServedFixtureTest {};

} // namespace

TEST_F(ExpectedFailures, ARefusalCrossesWithoutAThrowOnEitherEndAsTheOrdinaryCallRaisesIt)
{
    const std::uint64_t trips = connection->roundTrips();
    const std::uint64_t before = thrownSoFar();
    const OleAnswer answer = root.tryCall(QStringLiteral("Story"), {2});
    EXPECT_EQ(thrownSoFar(), before) << "neither the host nor the client threw";
    EXPECT_EQ(connection->roundTrips(), trips + 1);
    ASSERT_TRUE(answer.failed());
    const Raised expected(QStringLiteral("EOleException"), DISP_E_EXCEPTION,
                          QStringLiteral("\"/d/a.docx\": the requested member of the collection does not exist."),
                          QStringLiteral("Word"), QStringLiteral("wrdmain.hlp"), 24);
    EXPECT_EQ(raisedBy([&] { answer.valueOrRaise(); }), expected);
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Story"), {2}); }), expected);
    EXPECT_GT(thrownSoFar(), before) << "the ordinary call raises (and the count sees it)";
    EXPECT_EQ(raisedBy([&] { root.get(QStringLiteral("Story"), {2}); }), expected);

    const OleAnswer there = root.tryCall(QStringLiteral("Story"), {1});
    EXPECT_FALSE(there.failed());
    EXPECT_EQ(there.value.toString(), QStringLiteral("story1"));
    EXPECT_FALSE(connection->isGone());
}

TEST_F(ExpectedFailures, AMembersRaisedErrorIsAnsweredAsTheOrdinaryCallRaisesIt)
{
    for (const QString& member : {QStringLiteral("Fail"), QStringLiteral("FailSys"), QStringLiteral("FailPlain"),
                                 QStringLiteral("NoSuchMember")}) {
        SCOPED_TRACE(member.toStdString());
        const OleAnswer answer = root.tryCall(member);
        ASSERT_TRUE(answer.failed());
        EXPECT_EQ(raisedBy([&] { answer.valueOrRaise(); }), raisedBy([&] { root.call(member); }));
    }
}

TEST_F(ExpectedFailures, APostedCallsErrorBeforeItStillRaisesAsThatCalls)
{
    root.postPut(QStringLiteral("Name"), "set");
    const int calls = fixture->calls;
    root.post(QStringLiteral("Fail"));
    try {
        root.tryCall(QStringLiteral("Story"), {2});
        ADD_FAILURE() << "the posted call's error was answered";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.postedMember(), QStringLiteral("Fail"));
        EXPECT_EQ(e.errorCode(), DISP_E_EXCEPTION);
        EXPECT_EQ(e.message(), QStringLiteral("\"/d/a.docx\": it failed."));
    }
    EXPECT_EQ(fixture->calls, calls) << "the expected call did not run after the failed one";
    EXPECT_EQ(root.get(QStringLiteral("Name")).toString(), QStringLiteral("set"));

    // Posted calls that succeed go with it; its own refusal is still an answer.
    root.postPut(QStringLiteral("Name"), "again");
    const OleAnswer answer = root.tryCall(QStringLiteral("Story"), {3});
    EXPECT_TRUE(answer.failed());
    EXPECT_EQ(root.get(QStringLiteral("Name")).toString(), QStringLiteral("again"));
}

TEST_F(ExpectedFailures, AHostThatIsGoneRaises)
{
    connection->close();
    EXPECT_EQ(raisedBy([&] { root.tryCall(QStringLiteral("Story"), {2}); }).code, RPC_E_SERVERFAULT);
}
