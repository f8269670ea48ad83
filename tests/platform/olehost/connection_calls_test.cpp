// Calls through a host connection to a server on a socket pair: values,
// arguments, objects as handles, errors and serialised calls.

#include "wire_test_fixture.h"

#include "platform/ole/progid.h"
#include "platform/olehost/remote_dispatch.h"
#include "platform/word/word_registration.h"

#include <limits>

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

// Adds nothing of its own: each test works through the root object, connection, fixture counters
// and server that ServedFixtureTest sets up, so the counts such as calls and lookups are read as
// totals of that one test.
class HostCalls : public ServedFixtureTest {};

TEST_F(HostCalls, ValuesOfEveryTypeComeBackAsTheyWent)
{
    // Each entry sits at an edge of its type: every integer width at its minimum or maximum,
    // currency at both ends of the 64-bit range, a default-constructed QString, text with a
    // character outside the basic plane, a string whose length of 10 keeps the embedded NUL and
    // the text after it, and the error, missing and empty-object variants.
    const OleVariant values[] = {
        OleVariant(),
        OleVariant::null(),
        OleVariant(true),
        OleVariant(false),
        OleVariant::i1(-128),
        OleVariant(std::int16_t(-32768)),
        OleVariant(std::int32_t(std::numeric_limits<std::int32_t>::min())),
        OleVariant(std::int64_t(std::numeric_limits<std::int64_t>::max())),
        OleVariant::ui1(255),
        OleVariant::ui2(65535),
        OleVariant(std::uint32_t(0xFFFFFFFFu)),
        OleVariant(std::uint64_t(std::numeric_limits<std::uint64_t>::max())),
        OleVariant(0.1f),
        OleVariant(-1.0e308),
        OleVariant::currency(123456789),
        OleVariant::currency(std::numeric_limits<std::int64_t>::max() - 3),
        OleVariant::currency(std::numeric_limits<std::int64_t>::min()),
        OleVariant::date(45000.75),
        OleVariant(QString()),
        OleVariant(QStringLiteral("caf\u00e9 \U0001F600 end")),
        OleVariant(QString::fromUtf16(u"nul\0inside", 10)),
        OleVariant::error(DISP_E_TYPEMISMATCH),
        OleVariant::missing(),
        OleVariant(OleObject()),
    };
    // Each value goes out as Echo's only argument and must come back with the same variant type
    // and the same value; the type is checked apart from equality, so a change of type shows as a
    // failure of its own.
    for (const OleVariant& value : values) {
        const OleVariant back = root.call(QStringLiteral("Echo"), {value});
        EXPECT_EQ(back.vt(), value.vt());
        EXPECT_EQ(back, value);
    }
    // Missing is also read back through isMissing, so this check does not rest on how OleVariant
    // equality treats that kind.
    EXPECT_TRUE(root.call(QStringLiteral("Echo"), {OleVariant::missing()}).isMissing());
}

TEST_F(HostCalls, NamedArgumentsPutsAndTheDefaultMember)
{
    // Named arguments find their parameters without regard to case or to the order they are given
    // in: c=z beside a positional a gives a-z, and B given before A still lands in B's own place,
    // giving ab-.
    EXPECT_EQ(root.call(QStringLiteral("Join"), {"a"}, {{QStringLiteral("c"), "z"}}).toString(), QStringLiteral("a-z"));
    EXPECT_EQ(root.call(QStringLiteral("JOIN"), {}, {{QStringLiteral("B"), "b"}, {QStringLiteral("A"), "a"}}).toString(),
              QStringLiteral("ab-"));
    // A missing value among positional arguments leaves that parameter out, so a, missing, c gives
    // the same a-c as a with c named.
    EXPECT_EQ(root.call(QStringLiteral("Join"), {"a", OleVariant::missing(), "c"}).toString(), QStringLiteral("a-c"));
    // A named argument given by its parameter's position.
    EXPECT_EQ(root.dispatch()
                  ->invoke(root.dispatch()->getIDsOfNames({QStringLiteral("Join")}).first(), InvokeKind::Method, {},
                           {DispatchArgument{1, "p"}})
                  .toString(),
              QStringLiteral("-p-"));
    // The put uses a lowercase name and the get a capitalised one, yet both reach the same
    // property.
    root.put(QStringLiteral("name"), "put");
    EXPECT_EQ(root.get(QStringLiteral("Name")).toString(), QStringLiteral("put"));
    // DISPID_VALUE with PropertyGet reaches the default member without a name lookup; the 7 passed
    // to it comes back inside item7.
    EXPECT_EQ(root.dispatch()->invoke(DISPID_VALUE, InvokeKind::PropertyGet, {7}, {}).toString(), QStringLiteral("item7"));
}

TEST_F(HostCalls, ErrorsCrossWhole)
{
    // Every field the host filled in must arrive unchanged, not only the code: the message naming
    // the document path, the source, the help file and the help context number 42.
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Fail")); }),
              (Raised{QStringLiteral("EOleException"), DISP_E_EXCEPTION, QStringLiteral("\"/d/a.docx\": it failed."),
                      QStringLiteral("Word"), QStringLiteral("wrdmain.hlp"), 42}));
    // EOleSysError keeps its class and its own message rather than taking on a standard text for
    // DISP_E_BADINDEX.
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("FailSys")); }),
              (Raised{QStringLiteral("EOleSysError"), DISP_E_BADINDEX, QStringLiteral("Own words")}));
    // An exception raised with fewer fields is compared with a Raised built from just the message
    // and the source.
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("FailPlain")); }),
              (Raised{QStringLiteral("EOleException"), DISP_E_EXCEPTION, QStringLiteral("plain failure"), QStringLiteral("Word")}));
    // Echo takes one argument, so two give DISP_E_BADPARAMCOUNT, carrying the message that
    // oleErrorText makes from that code.
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {1, 2}); }),
              (Raised{QStringLiteral("EOleSysError"), DISP_E_BADPARAMCOUNT, oleErrorText(DISP_E_BADPARAMCOUNT)}));
}

TEST_F(HostCalls, AnUnknownNameFailsBeforeAnythingRuns)
{
    // Every failing case below expects exactly this error.
    const Raised unknown{QStringLiteral("EOleSysError"), DISP_E_UNKNOWNNAME, QStringLiteral("Unknown name.")};
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Ech")); }), unknown);
    EXPECT_EQ(raisedBy([&] { root.get(QStringLiteral("Echo ")); }), unknown); // never trimmed
    // Both a null QString and an empty literal are tried, because QString tells the two apart even
    // though neither holds any text.
    EXPECT_EQ(raisedBy([&] { root.get(QString()); }), unknown);
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("")); }), unknown);
    // Join exists, but the unknown argument name D makes the lookup fail with the same error an
    // unknown member gives.
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Join"), {"a"}, {{QStringLiteral("D"), "d"}}); }), unknown);
    // Only X is unknown here, and one bad name among good ones is enough to fail the call.
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {}, {{QStringLiteral("Value"), 1}, {QStringLiteral("X"), 2}}); }),
              unknown);
    // The fixture's call count is still zero, so none of the failing cases reached a member on the
    // host.
    EXPECT_EQ(fixture->calls.load(), 0);
    // The connection goes on.
    EXPECT_EQ(root.call(QStringLiteral("Echo"), {5}).toInt(), 5);
}

// An object's names keep their ids while it lives: the host looks up each
// member with its argument names once per object, and again for another
// spelling, other arguments or another connection; a name that fails is
// looked up (and fails) each time.
TEST_F(HostCalls, TheHostLooksAnObjectsNamesUpOncePerObject)
{
    // The three calls use the same spelling and the same argument name C and differ only in value,
    // so they share one lookup.
    for (const QString& text : {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")})
        EXPECT_EQ(root.call(QStringLiteral("Join"), {"a"}, {{QStringLiteral("C"), text}}).toString(), QStringLiteral("a-") + text);
    EXPECT_EQ(fixture->lookups.load(), 1);
    // B,C and then C,B count as separate lookups, and so does the spelling JOIN, so 1 + 2 + 1
    // gives the 4 checked below.
    EXPECT_EQ(root.call(QStringLiteral("Join"), {}, {{QStringLiteral("B"), "b"}, {QStringLiteral("C"), "c"}}).toString(),
              QStringLiteral("-bc"));
    EXPECT_EQ(root.call(QStringLiteral("Join"), {}, {{QStringLiteral("C"), "c"}, {QStringLiteral("B"), "b"}}).toString(),
              QStringLiteral("-bc"));
    EXPECT_EQ(root.call(QStringLiteral("JOIN"), {"a"}, {{QStringLiteral("C"), "c"}}).toString(), QStringLiteral("a-c"));
    EXPECT_EQ(fixture->lookups.load(), 4);
    // Echo and Name are each looked up in the first round only, adding 2 to reach 6 however many
    // rounds run.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(root.call(QStringLiteral("Echo"), {i}).toInt(), i);
        EXPECT_EQ(root.get(QStringLiteral("Name")).toString(), QString());
    }
    EXPECT_EQ(fixture->lookups.load(), 6);
    const Raised unknown{QStringLiteral("EOleSysError"), DISP_E_UNKNOWNNAME, QStringLiteral("Unknown name.")};
    // A failed lookup is not kept, so the two attempts at D add two lookups: 6 + 2 = 8.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Join"), {}, {{QStringLiteral("D"), "d"}}); }), unknown);
    EXPECT_EQ(fixture->lookups.load(), 8);
    // A second connection to the same server looks Echo up again although the first connection
    // already has it; the fixture counts lookups from both connections, giving 9.
    ServedPair other(server);
    EXPECT_EQ(other.open()->root().call(QStringLiteral("Echo"), {1}).toInt(), 1);
    EXPECT_EQ(fixture->lookups.load(), 9);
}

TEST_F(HostCalls, AnObjectComesBackAsTheSameHandle)
{
    // Getting Child twice yields handles that compare equal, and connection->root() equals the
    // fixture's root, so one host object maps to one client handle.
    const OleObject child = root.getObject(QStringLiteral("Child"));
    ASSERT_FALSE(child.isNull());
    EXPECT_EQ(root.getObject(QStringLiteral("Child")), child);
    EXPECT_EQ(child.get(QStringLiteral("Name")).toString(), QStringLiteral("child"));
    EXPECT_EQ(connection->root(), root);
    // Sent back as an argument, it is the host's own object again.
    EXPECT_TRUE(root.call(QStringLiteral("IsChild"), {child}).toBool());
    // The root, sent the same way, is told apart from the child, so IsChild does not simply answer
    // true for any object it receives.
    EXPECT_FALSE(root.call(QStringLiteral("IsChild"), {root}).toBool());
    // The handle reports the process id of the fixture's host and a server that is still there.
    EXPECT_EQ(child.dispatch()->serverProcessId(), FakeHostPid);
    EXPECT_FALSE(child.dispatch()->isServerGone());
}

TEST_F(HostCalls, ReleasedObjectsGoInTheHostWithTheNextCall)
{
    // NewChild makes a new object in the host, and LastChild then hands the same object out twice
    // more; each time the client gives back the handle it already holds.
    OleObject made = root.call(QStringLiteral("NewChild")).toObject();
    // Received three times, held once.
    EXPECT_EQ(root.call(QStringLiteral("LastChild")).toObject(), made);
    EXPECT_EQ(root.call(QStringLiteral("LastChild")).toObject(), made);
    // A weak pointer watches the host's copy of the object without keeping it alive, and madeLock
    // guards made while it is read.
    std::weak_ptr<ChildObject> inHost;
    {
        std::lock_guard lock(fixture->madeLock);
        inHost = fixture->made.back();
    }
    made = OleObject();
    EXPECT_FALSE(inHost.expired()); // nothing went to the host yet
    // Any call, here Echo, carries the pending release to the host, and after that call the host's
    // copy is gone.
    root.call(QStringLiteral("Echo"), {1});
    EXPECT_TRUE(inHost.expired());

    // An object the client still holds stays.
    const OleObject kept = root.call(QStringLiteral("NewChild")).toObject();
    {
        // A second handle to the same object dies at the end of this block; because kept still
        // holds the object, the following Echo must not release it, and kept can still read its
        // Name.
        OleObject again = root.call(QStringLiteral("LastChild")).toObject();
    }
    root.call(QStringLiteral("Echo"), {1});
    EXPECT_EQ(kept.get(QStringLiteral("Name")).toString(), QStringLiteral("new"));
}

TEST_F(HostCalls, OnlyTheHostsOwnObjectsCross)
{
    // An object made in the client and not received from the host cannot be sent: the call fails
    // with DISP_E_TYPEMISMATCH, and the call after it still works.
    const auto local = std::make_shared<ChildObject>(QStringLiteral("local"));
    EXPECT_EQ(raisedBy([&] { root.call(QStringLiteral("Echo"), {OleObject(local)}); }).code, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(root.call(QStringLiteral("Echo"), {"still"}).toString(), QStringLiteral("still"));
}

TEST_F(HostCalls, QueryInterfaceIsAskedOfTheHost)
{
    // QueryInterface is asked of the host: IDispatch gives back the same root handle, and an
    // interface the object does not give yields a null object rather than an error.
    EXPECT_EQ(root.queryInterface(QStringLiteral("IDispatch")), root);
    EXPECT_TRUE(root.queryInterface(QStringLiteral("{000209B8-0000-0000-C000-000000000046}")).isNull());
}

TEST_F(HostCalls, QuitOnTheRootEndsTheHostAfterTheReply)
{
    // The quit handler may run away from the test thread after the reply, so the test waits on the
    // promise for up to 30 seconds before reading quits.
    std::promise<void> quit;
    int quits = 0;
    server->setQuitHandler([&] {
        ++quits;
        quit.set_value();
    });
    // Quit on a child does not end the host; only the root's quit does, and its name matches even
    // in lowercase.
    root.getObject(QStringLiteral("Child")).call(QStringLiteral("Quit"));
    EXPECT_EQ(quits, 0);
    root.call(QStringLiteral("quit"));
    ASSERT_EQ(quit.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // The host counted one Quit call and the handler ran once, while root.call returned normally
    // before that.
    EXPECT_EQ(fixture->quitCalls.load(), 1);
    EXPECT_EQ(quits, 1);
}

TEST_F(HostCalls, CallsFromTwoThreadsAndTwoConnectionsAreSerialised)
{
    // A second pair on the same server adds a connection, so calls arrive both from two threads
    // sharing one connection and from a separate connection.
    ServedPair second(server);
    const auto otherConnection = second.open();
    const OleObject other = otherConnection->root();
    constexpr int PerThread = 40;
    auto run = [](OleObject object) {
        for (int i = 0; i < PerThread; ++i)
            object.call(QStringLiteral("Overlap"));
    };
    // Threads a and b share root's connection and c uses the other one; each thread calls Overlap
    // 40 times.
    std::thread a(run, root), b(run, root), c(run, other);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(fixture->calls.load(), 3 * PerThread);
    // All 120 calls arrived, and the host never had more than one of them inside Overlap at a
    // time.
    EXPECT_EQ(fixture->maxInside.load(), 1);
}

TEST(HostWord, TheStandInServesThroughAConnection)
{
    word::registerWordStandIn();
    const OleObject inProcess = createInProcessOleObject(QStringLiteral("Word.Application"));
    const auto server = std::make_shared<HostServer>(inProcess.dispatch());
    ServedPair pair(server);
    const auto connection = pair.open();
    const OleObject word = connection->root();
    EXPECT_EQ(word.get(QStringLiteral("Version")).toString(), QStringLiteral("16.0"));
    const OleObject documents = word.getObject(QStringLiteral("Documents"));
    const OleObject document = documents.call(QStringLiteral("Add")).toObject();
    ASSERT_FALSE(document.isNull());
    EXPECT_EQ(documents.get(QStringLiteral("Count")).toInt(), 1);
    const OleObject content = document.getObject(QStringLiteral("Content"));
    content.put(QStringLiteral("Text"), "over the wire");
    EXPECT_TRUE(content.get(QStringLiteral("Text")).toString().startsWith(QStringLiteral("over the wire")));
    // Asked of the host: Word's Application is no dialog.
    EXPECT_EQ(word.queryInterface(QStringLiteral("IDispatch")), word);
    // The second identifier gives a null object through the host, as it does in process.
    EXPECT_TRUE(word.queryInterface(QStringLiteral("{000209B8-0000-0000-C000-000000000046}")).isNull());
    // An error raised in the host is the one raised in process.
    const QString missing = QStringLiteral("/nonexistent/folder/a.docx");
    // openMissing asks whichever Application it is given to open a path inside a folder that does
    // not exist.
    const auto openMissing = [&](const OleObject& app) {
        app.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {missing});
    };
    const Raised local = raisedBy([&] { openMissing(inProcess); });
    // A non-empty class name shows that opening really raised, so the comparison below is not
    // between two empty results.
    EXPECT_FALSE(local.className.isEmpty());
    EXPECT_EQ(raisedBy([&] { openMissing(word); }), local);
    EXPECT_EQ(raisedBy([&] { word.get(QStringLiteral("NoSuchMember")); }).code, DISP_E_UNKNOWNNAME);
    document.call(QStringLiteral("Close"), {false});
}

} // namespace
