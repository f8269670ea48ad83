// A host that goes away, refuses, hangs or crashes: every such call fails
// with the host texts, and the connection reads as gone. An answer that
// cannot be read fails its call alone, saying why.

#include "wire_test_fixture.h"

#include "platform/olehost/host_hooks.h"
#include "platform/olehost/host_wire.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/wait.h>

#include <thread>

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

// A host played by the test: `script` runs on the host's end of a socket pair.
class FakeHost {
public:
    // Runs `script` on its own thread against one end of a fresh socket pair and leaves the other
    // end in clientFd for the code being tested. The host end is closed only after the script
    // returns, so a script that simply returns reads to the client as a host that went away.
    explicit FakeHost(std::function<void(int fd)> script)
    {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw std::runtime_error("socketpair");
        clientFd = fds[0];
        // The script is moved into the thread and the host descriptor is captured by value, so the
        // thread owns both. The constructor can return before the script has read or written
        // anything.
        FThread = std::thread([script = std::move(script), fd = fds[1]] {
            // An Exception thrown by the script, such as a failed read once the client has hung
            // up, is dropped here. If it escaped the thread's function, std::terminate would end
            // the whole test process.
            try {
                script(fd);
            } catch (const Exception&) {
            }
            ::close(fd);
        });
    }
    ~FakeHost() { finish(); }
    // Joins the host thread, and with it the closing of the host end. joinable() makes a second
    // call, including the one from the destructor, do nothing.
    void finish()
    {
        if (FThread.joinable())
            FThread.join();
    }
    int clientFd = -1;

private:
    std::thread FThread;
};

// Reads a request and answers the root as handle 1.
void answerRoot(int fd)
{
    // The content of the request that opens the connection is not checked. Whatever is asked, the
    // answer is the root object.
    wire::readMessage(fd);
    wire::Reply reply;
    reply.value = OleVariant(OleObject(std::make_shared<ChildObject>(QStringLiteral("root"))));
    // The encoder asks for a handle for each Dispatch in the reply, and this one hands out 1 every
    // time, so the root travels as handle 1.
    wire::writeMessage(fd, wire::encodeReply(reply, [](const std::shared_ptr<Dispatch>&) { return 1u; }));
}

// A host that gives the root, answers the next request with `bytes`, the
// one after with the value 5, and stays open until the client has ended
// the connection.
std::function<void(int fd)> answeringFirstWith(const QByteArray& bytes)
{
    return [bytes](int fd) {
        answerRoot(fd);
        // Reads the first real call and ignores it; it is answered with the given bytes, which are
        // written as they stand.
        wire::readMessage(fd);
        writeRaw(fd, bytes);
        // A failed read means the client closed instead of sending a second call. In that case the
        // script stops without answering.
        if (!wire::readMessage(fd))
            return;
        wire::Reply next;
        // The second call is answered with 5 whatever it asked. expectFailedAlone depends on this
        // when it sends Echo with 5.
        next.value = OleVariant(5);
        wire::writeMessage(fd, wire::encodeReply(next, [](const std::shared_ptr<Dispatch>&) { return 1u; }));
        char byte;
        // Drains until the client closes or errors. Keeping the host end open means any loss the
        // client reports comes from its own decision, not from end of file.
        while (::recv(fd, &byte, 1, 0) > 0) {
        }
    };
}

QByteArray encoded(const wire::Reply& reply)
{
    // Frames an encoded reply so it can be passed to answeringFirstWith as raw bytes.
    return frame(wire::encodeReply(reply, [](const std::shared_ptr<Dispatch>&) { return 1u; }));
}

// The call that got an answer it cannot read fails with why, and the
// connection goes on: the next call is answered.
void expectFailedAlone(const Raised& raised, const std::shared_ptr<HostConnection>& connection, const OleObject& root)
{
    EXPECT_EQ(raised.code, E_FAIL_);
    EXPECT_TRUE(raised.message.startsWith(QStringLiteral("The answer of the Word host could not be read: ")))
        << qPrintable(raised.message);
    EXPECT_FALSE(connection->isGone());
    // Proves the connection still works: answeringFirstWith answers the next request with 5, so
    // Echo of 5 round-trips.
    EXPECT_EQ(root.call(QStringLiteral("Echo"), {5}).toInt(), 5);
}

TEST(HostGone, APeerClosingMidCallFailsThatCallAndEveryLaterOne)
{
    FakeHost host([](int fd) {
        answerRoot(fd);
        // The script returns after reading the call, which closes the host end while the client
        // waits for its answer.
        wire::readMessage(fd); // the call, never answered
    });
    const auto connection = HostConnection::open(host.clientFd, FakeHostPid, false);
    const OleObject root = connection->root();
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Execute")); }), ServerFault);
    EXPECT_TRUE(connection->isGone());
    EXPECT_TRUE(root.dispatch()->isServerGone());
    EXPECT_EQ(root.dispatch()->serverProcessId(), FakeHostPid);
    // Calls made after the loss fail with the same ServerFault, whether they are a get or a
    // queryInterface.
    EXPECT_EQ(raisedBy([&] { root.get(QStringLiteral("Version")); }), ServerFault);
    EXPECT_EQ(raisedBy([&] { root.queryInterface(QStringLiteral("IDispatch")); }), ServerFault);
    EXPECT_EQ(raisedBy([&] { connection->root(); }).code, S_OK_); // the root handle is still held
}

TEST(HostGone, AHostEndedBetweenCallsReadsAsGone)
{
    FakeHost host([](int fd) { answerRoot(fd); });
    const auto connection = HostConnection::open(host.clientFd, FakeHostPid, false);
    const OleObject root = connection->root();
    // Joining the thread closes the host end, so the connection has to notice the close with no
    // call in flight.
    host.finish(); // its end is closed
    EXPECT_TRUE(root.dispatch()->isServerGone());
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {1}); }), ServerFault);
}

TEST(HostGone, OpeningAClosedSocketFailsAsAGoneHost)
{
    // The host closes its end without reading, so the first exchange made inside open finds the
    // peer gone.
    FakeHost host([](int) {});
    host.finish();
    EXPECT_EQ(raisedBy([&] { HostConnection::open(host.clientFd, FakeHostPid, false); }), ServerFault);
}

TEST(HostGone, ClosingTheConnectionMakesItsObjectsGone)
{
    const auto fixture = std::make_shared<FixtureObject>();
    ServedPair pair(std::make_shared<HostServer>(fixture));
    const auto connection = pair.open();
    const OleObject root = connection->root();
    connection->close();
    EXPECT_TRUE(root.dispatch()->isServerGone());
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {1}); }), ServerFault);
    EXPECT_TRUE(pair.served());
}

TEST(HostGone, AnAnswerThatCannotBeReadFailsItsCallAlone)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"unknown reply kind", frame(QByteArray("\x09", 1))},
        {"unknown value type", frame(QByteArray("\x01\x63\x00", 3))},
        {"string past the end", frame(QByteArray("\x01\x08\x00\xff\xff\x00\x00" "ab", 9))},
        {"bytes after the value", frame(QByteArray("\x01\x00\x00\x00", 4))},
        {"I2 out of range", frame(QByteArray("\x01\x02\x00\x00\x00\x01\x00\x00\x00\x00\x00", 11))},
    };
    // Every case gets a new host and connection. The FakeHost is destroyed at the end of each
    // pass, joining its thread before the next case starts.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host(answeringFirstWith(c.bytes));
        const auto connection = HostConnection::open(host.clientFd, FakeHostPid, false);
        const OleObject root = connection->root();
        // These byte strings are framed properly, so the frame reads and only the reply inside it
        // is rejected. That fails the call but keeps the connection.
        expectFailedAlone(raisedBy([&] { root.call(QStringLiteral("Echo"), {1}); }), connection, root);
    }
}

TEST(HostGone, AnAnswerWhoseFrameCannotBeReadEndsTheConnection)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        // When set, the host closes right after writing, so the client hits end of file in the
        // middle of the frame.
        bool closeAfter = false; // a message cut short is one whose host went
    };
    const Case cases[] = {
        {"length past the bound", QByteArray("\xff\xff\xff\xff", 4)},
        {"truncated frame", QByteArray("\x10\x00\x00\x00\x01", 5), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing c by reference is safe because the host is joined when it leaves scope, before
        // the loop moves to the next case.
        FakeHost host([&](int fd) {
            answerRoot(fd);
            wire::readMessage(fd);
            writeRaw(fd, c.bytes);
            if (c.closeAfter)
                return;
            // Stays open until the client has ended the connection.
            char byte;
            // Keeps the host end open, so the failure comes from reading the frame alone and not
            // from end of file.
            while (::recv(fd, &byte, 1, 0) > 0) {
            }
        });
        const auto connection = HostConnection::open(host.clientFd, FakeHostPid, false);
        const OleObject root = connection->root();
        // Unlike an unreadable reply, a frame that cannot be read leaves nothing to resynchronise
        // on. The call fails as ServerFault and the connection is gone.
        EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {1}); }), ServerFault);
        EXPECT_TRUE(connection->isGone());
    }
}

// A chained call is answered as one (or by an error before it ran), with no
// more answers than it sent follow-ups; a plain call is never answered so.
TEST(HostGone, AChainAnsweredAsAnythingElseFailsItsCallAlone)
{
    wire::Reply plainReply;
    plainReply.value = OleVariant(false);
    // Builds a reply marked as a chain that carries `followUps` follow-up outcomes. Each is not an
    // error and holds the value false.
    const auto chainReply = [](std::size_t followUps) {
        wire::Reply reply;
        reply.chain = true;
        reply.value = OleVariant(false);
        // Each call below sends exactly one follow-up, so a count of two is one more answer than
        // was sent.
        reply.followUps.resize(followUps, wire::Outcome{false, OleVariant(false), {}});
        return reply;
    };
    const struct {
        const char* name;
        bool chained;
        wire::Reply reply;
    } cases[] = {
        {"a plain value for a chain", true, plainReply},
        {"more answers than follow-ups", true, chainReply(2)},
        {"a chain's answers for a plain call", false, chainReply(0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host(answeringFirstWith(encoded(c.reply)));
        const auto connection = HostConnection::open(host.clientFd, FakeHostPid, false);
        const OleObject root = connection->root();
        if (c.chained) {
            const ChainAnswers answers = root.callThenGet(QStringLiteral("Echo"), {1}, {},
                                                          {{root, QStringLiteral("Name"), FollowUpGet::AfterFalse}},
                                                          ChainAfterCallError::Stop);
            expectFailedAlone(raisedBy([&] { answers.value(); }), connection, root);
            // After the reply is rejected, no follow-up is reported as having run.
            EXPECT_EQ(answers.followUpsRun(), 0);
        } else {
            expectFailedAlone(raisedBy([&] { root.call(QStringLiteral("Echo"), {1}); }), connection, root);
        }
    }
}

// A series is answered up to where it stops: no link after one that
// answered otherwise, none left out after one that answered as expected;
// for a series whose links run whatever each answers, no link after one
// that raised, none left out after one that ran to its end; for one whose
// links run while each fails, none after an answer, none left out after a
// call's own error.
TEST(HostGone, ASeriesAnsweredPastWhereItStopsFailsItsCallAlone)
{
    // Each link's reply is a chain with a single follow-up outcome. The replies of the links after
    // it are nested in `links`, so a reply with n links describes n + 1 answers.
    const auto chainReply = [](bool value, std::vector<wire::Reply> links = {}) {
        wire::Reply reply;
        reply.chain = true;
        reply.value = OleVariant(value);
        reply.followUps = {wire::Outcome{false, OleVariant(false), {}}};
        reply.links = std::move(links);
        return reply;
    };
    const auto raisedReply = [](std::vector<wire::Reply> links) {
        wire::Reply reply;
        reply.chain = true;
        reply.isError = true;
        reply.error.code = DISP_E_EXCEPTION;
        reply.error.message = QStringLiteral("raised");
        reply.links = std::move(links);
        return reply;
    };
    // Two links are sent in every case, so a reply describing three answers is always too many.
    // Whether one or two is right depends on the rule and on what the first link answered.
    const struct {
        const char* name;
        SeriesRule rule;
        wire::Reply reply;
    } cases[] = {
        {"a link after one that found", SeriesRule::WhileNothingHappened, chainReply(true, {chainReply(false)})},
        {"a link left out after one that found nothing", SeriesRule::WhileNothingHappened, chainReply(false)},
        {"more links than were sent", SeriesRule::WhileNothingHappened, chainReply(false, {chainReply(false), chainReply(false)})},
        {"a link after one that raised", SeriesRule::WhileNoneRaised, raisedReply({chainReply(false)})},
        {"a link left out after one that ran to its end", SeriesRule::WhileNoneRaised, chainReply(true)},
        {"more links than were sent, run whatever each answers", SeriesRule::WhileNoneRaised,
         chainReply(true, {chainReply(true), chainReply(false)})},
        {"a link after one that answered, run while each fails", SeriesRule::WhileCallFailed, chainReply(false, {chainReply(false)})},
        {"a link left out after one that failed on its own", SeriesRule::WhileCallFailed, raisedReply({})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host(answeringFirstWith(encoded(c.reply)));
        const auto connection = HostConnection::open(host.clientFd, FakeHostPid, false);
        const OleObject root = connection->root();
        ChainSeries series(c.rule);
        // Adds the same two-link series every time, and each link carries one follow-up. Only the
        // rule and the canned reply differ between cases.
        for (int link = 0; link < 2; ++link)
            series.add(root, QStringLiteral("Echo"), {1}, {}, {{root, QStringLiteral("Name"), FollowUpGet::AfterFalse}},
                       ChainAfterCallError::Stop, {false});
        // The whole series fails through finish, with the same message, and the connection stays
        // usable.
        expectFailedAlone(raisedBy([&] { series.finish(); }), connection, root);
    }
}

class HostHooksTest : public ::testing::Test {
protected:
    // Creates a hook file named `name` in the temporary directory, holding `text`. The QFile
    // closes and flushes the file when it goes out of scope at the end of the function.
    void hook(const QString& name, const QByteArray& text = {})
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    // The members are initialised in the order declared. dir and fixture must come before server,
    // because its initialiser reads both.
    QTemporaryDir dir;
    std::shared_ptr<FixtureObject> fixture = std::make_shared<FixtureObject>();
    std::shared_ptr<HostServer> server = [this] {
        auto s = std::make_shared<HostServer>(fixture);
        s->setHooks(std::make_shared<HostHooks>(dir.path()));
        return s;
    }();
};

TEST_F(HostHooksTest, BusyRejectsTheCallOnce)
{
    ServedPair pair(server);
    const auto connection = pair.open();
    const OleObject root = connection->root();
    // The hook is spelled ECHO but fires for a call to Echo, so hook names match members without
    // regard to case.
    hook(QStringLiteral("busy.ECHO"));
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {1}); }), Rejected);
    // The rejection comes before the object is reached: the fixture counts no call.
    EXPECT_EQ(fixture->calls.load(), 0);
    // The hook file is removed when it fires, which is why the next call succeeds.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("busy.ECHO"))));
    EXPECT_EQ(root.call(QStringLiteral("Echo"), {2}).toInt(), 2);
    EXPECT_FALSE(connection->isGone());
}

TEST_F(HostHooksTest, AHookWithATextFiresOnlyOnACallNamingIt)
{
    ServedPair pair(server);
    const auto connection = pair.open();
    const OleObject root = connection->root();
    hook(QStringLiteral("busy.Join"), "needle\n");
    // The hook has text, and this call does not name it, so the call goes through.
    EXPECT_EQ(root.call(QStringLiteral("Join"), {"hay"}).toString(), QStringLiteral("hay--"));
    // A named argument that contains the hook's text is enough to fire it.
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Join"), {"x"}, {{QStringLiteral("C"), "a needle"}}); }), Rejected);
    // The busy.Join hook was removed when it fired on the call before, so this call passes even
    // though it names the text.
    EXPECT_EQ(root.call(QStringLiteral("Join"), {"needle"}).toString(), QStringLiteral("needle--"));
    // The host's context (the active document) counts too.
    server->setHookContext([] { return QStringLiteral("/d/needle.docx"); });
    hook(QStringLiteral("busy.Echo"), "needle.docx");
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {1}); }), Rejected);
}

TEST_F(HostHooksTest, AHangingCallFailsAsGoneAtItsCeiling)
{
    ServedPair pair(server);
    pair.abandon(); // the host never comes back
    const auto connection = pair.open();
    const OleObject root = connection->root();
    hook(QStringLiteral("hang.Echo"));
    // The ceiling is given as lowercase "echo", and it still governs the call to Echo.
    connection->setCallCeiling(QStringLiteral("echo"), std::chrono::milliseconds(300));
    // The hang hook keeps the host from answering, so after 300 ms the call gives up as
    // ServerFault and the connection counts as gone.
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {1}); }), ServerFault);
    EXPECT_TRUE(root.dispatch()->isServerGone());
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Join")); }), ServerFault);
}

TEST_F(HostHooksTest, CrashEndsTheHostWithoutAReply)
{
    // The hook file is created before the fork, so the child's server sees it.
    hook(QStringLiteral("crash.Echo"), "boom");
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // The forked child serves on its end and leaves with _exit, so it never returns into the
        // test runner in the child process.
        server->serve(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    const auto connection = HostConnection::open(fds[0], child, false);
    const OleObject root = connection->root();
    // "calm" does not contain the hook text "boom", so this call is served normally.
    EXPECT_EQ(root.call(QStringLiteral("Echo"), {"calm"}).toString(), QStringLiteral("calm"));
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {"boom"}); }), ServerFault);
    EXPECT_TRUE(root.dispatch()->isServerGone());
    EXPECT_EQ(root.dispatch()->serverProcessId(), child);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Checks that the crash hook ended the child through its own exit status and not through the
    // _exit(0) after serve.
    EXPECT_EQ(WEXITSTATUS(status), 70);
}

TEST(HostCeiling, ACallPastItsCeilingFailsAsGone)
{
    const auto fixture = std::make_shared<FixtureObject>();
    ServedPair pair(std::make_shared<HostServer>(fixture));
    const auto connection = pair.open();
    const OleObject root = connection->root();
    // Uppercase "WAIT" sets the ceiling for the member called Wait; names match without regard to
    // case.
    connection->setCallCeiling(QStringLiteral("WAIT"), std::chrono::milliseconds(200));
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Wait")); }), ServerFault);
    EXPECT_TRUE(connection->isGone());
    fixture->gate.open(); // the server's call ends and finds the connection closed
}

TEST(HostCeiling, OpenHasTheDefaultCeilingOfEveryNewConnection)
{
    // Checks the default before this test changes it.
    EXPECT_EQ(defaultOpenCeiling(), std::chrono::milliseconds(300000));
    const auto fixture = std::make_shared<FixtureObject>();
    ServedPair pair(std::make_shared<HostServer>(fixture));
    // The default open ceiling is global. It is restored straight after open so later tests get
    // the normal value, and the connection has to keep the 200 ms it was opened with.
    setDefaultOpenCeiling(std::chrono::milliseconds(200));
    const auto connection = pair.open();
    setDefaultOpenCeiling(std::chrono::milliseconds(300000));
    const OleObject root = connection->root();
    // Only the member called open is bound by the open ceiling. Its call waits on the gate and
    // fails at 200 ms.
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("open"), {"/d/a.docx"}); }), ServerFault);
    // Releases the server's waiting call so the served pair can finish.
    fixture->gate.open();
}

// The default call ceiling (an unattended job's) holds for every call of a
// connection opened while it is set; a member with a ceiling of its own
// keeps that one, and connections opened without it have none.
TEST(HostCeiling, TheDefaultCallCeilingHoldsForEveryOtherCall)
{
    EXPECT_EQ(defaultCallCeiling(), std::chrono::milliseconds(0));
    const auto fixture = std::make_shared<FixtureObject>();
    ServedPair pair(std::make_shared<HostServer>(fixture));
    // As with the open ceiling, only the connection opened while 200 ms is set gets it. Resetting
    // the default afterwards must not change that connection.
    setDefaultCallCeiling(std::chrono::milliseconds(200));
    const auto connection = pair.open();
    setDefaultCallCeiling(std::chrono::milliseconds(0));
    const OleObject root = connection->root();
    // A call that finishes quickly stays within the default ceiling.
    EXPECT_EQ(root.call(QStringLiteral("Echo"), {"quick"}).toString(), QStringLiteral("quick"));
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Wait")); }), ServerFault);
    EXPECT_TRUE(connection->isGone());
    // Releases the server's waiting call so the served pair can finish.
    fixture->gate.open();
}

TEST(HostCeiling, AMembersOwnCeilingOutranksTheDefaultOne)
{
    const auto fixture = std::make_shared<FixtureObject>();
    ServedPair pair(std::make_shared<HostServer>(fixture));
    setDefaultCallCeiling(std::chrono::milliseconds(100));
    const auto connection = pair.open();
    setDefaultCallCeiling(std::chrono::milliseconds(0));
    // The member's own 30 s ceiling has to take precedence over the 100 ms default the connection
    // was opened with.
    connection->setCallCeiling(QStringLiteral("Wait"), std::chrono::seconds(30));
    const OleObject root = connection->root();
    // Waits until the call is blocked in the gate, holds it for 400 ms, well beyond the 100 ms
    // default, and then releases it.
    std::thread opener([&] {
        fixture->gate.waitForWaiter();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        fixture->gate.open();
    });
    // The call completes, which shows the 100 ms default did not apply to this member.
    EXPECT_NO_THROW(root.call(QStringLiteral("Wait")));
    opener.join();
    EXPECT_FALSE(connection->isGone());
}

} // namespace
