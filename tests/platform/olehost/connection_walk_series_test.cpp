// A series whose links run whatever each answers (SeriesRule::WhileNoneRaised),
// as a walk of a collection's items makes it: per item its Item posted, its
// LinkToPrevious with its Range only when the link is false, then the
// collection's Count. Through the host the series is one round trip, and the
// host makes exactly the calls the walk makes item by item in this process:
// it stops at the first link whose chain did not run to its end (a call that
// raised, a LinkToPrevious giving no Boolean, a Range that raised), and every
// answer and error comes back with the call that gave it.

#include "wire_test_fixture.h"

#include "platform/olehost/host_wire.h"

#include "tests/support/qt_printers.h"

#include <functional>

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

using CallLog = std::shared_ptr<QStringList>;

// What an item does, one letter each: 'o' a story of its own
// (LinkToPrevious false), 'l' linked to the one before, 'i' its Item raises,
// 'p' its LinkToPrevious raises, 'n' its LinkToPrevious gives no Boolean,
// 'r' its Range raises, 'g' the host goes at its LinkToPrevious, 'h' its
// LinkToPrevious hangs until the test lets it go.
using ItemScript = QString;

class ScriptedRange : public DispatchObject {};

class ScriptedPart : public DispatchObject {
public:
    // `atLinkToPrevious` runs at the item's LinkToPrevious with its letter.
    ScriptedPart(int index, QChar kind, CallLog log, std::function<void(QChar)> atLinkToPrevious)
    {
        const QString name = QString::number(index);
        addProperty(QStringLiteral("LinkToPrevious"), [=](const Arguments&) {
            log->append(name + QStringLiteral(".LinkToPrevious"));
            atLinkToPrevious(kind);
            if (kind == u'p' || kind == u'g' || kind == u'h')
                throw EOleException(name + QStringLiteral(".LinkToPrevious failed."), DISP_E_EXCEPTION, QStringLiteral("Word"));
            if (kind == u'n')
                return OleVariant(QStringLiteral("neither"));
            return OleVariant(kind == u'l');
        });
        addProperty(QStringLiteral("Range"), [=](const Arguments&) {
            log->append(name + QStringLiteral(".Range"));
            if (kind == u'r')
                throw EOleException(name + QStringLiteral(".Range failed."), DISP_E_EXCEPTION, QStringLiteral("Word"));
            return OleVariant(OleObject(std::make_shared<ScriptedRange>()));
        });
    }
};

class ScriptedItems : public DispatchObject {
public:
    ScriptedItems(CallLog log, std::shared_ptr<ItemScript> script, std::function<void(QChar)> atLinkToPrevious)
    {
        addMethod(QStringLiteral("Item"), {QStringLiteral("Index")}, [=](const Arguments& arguments) {
            const int index = arguments[0].toInt();
            log->append(QStringLiteral("Item(%1)").arg(index));
            const QChar kind = script->at(index - 1);
            if (kind == u'i')
                throw EOleException(QStringLiteral("Item %1 failed.").arg(index), DISP_E_EXCEPTION, QStringLiteral("Word"));
            return OleVariant(OleObject(std::make_shared<ScriptedPart>(index, kind, log, atLinkToPrevious)));
        });
        addProperty(QStringLiteral("Count"), [=](const Arguments&) {
            log->append(QStringLiteral("Count"));
            return OleVariant(std::int32_t(script->size()));
        });
    }
};

class ItemsRoot : public DispatchObject {
public:
    explicit ItemsRoot(std::shared_ptr<ScriptedItems> items)
    {
        addProperty(QStringLiteral("Headers"), [items](const Arguments&) { return OleVariant(OleObject(items)); });
    }
};

// An answer as the walk reads it: a value's text, "object", or the error
// raised (its posted mark left out: in this process a posted call raises
// at once, unmarked).
QString answerText(const std::function<OleVariant()>& read)
{
    try {
        const OleVariant value = read();
        return value.vt() == VT_DISPATCH ? QStringLiteral("object") : QStringLiteral("value ") + value.toString();
    } catch (const EOleSysError& e) {
        return QStringLiteral("%1 %2 \"%3\"").arg(e.className()).arg(static_cast<std::uint32_t>(e.errorCode()), 0, 16).arg(e.message());
    }
}

struct WalkOutcome {
    QStringList calls;
    // Per link that ran: its answers, comma-separated.
    QStringList answers;
};

class WalkSeriesTest : public ::testing::Test {
protected:
    CallLog log = std::make_shared<QStringList>();
    std::shared_ptr<ItemScript> script = std::make_shared<ItemScript>();
    std::shared_ptr<HostConnection> connection;
    Gate gate;
    std::shared_ptr<ScriptedItems> items = std::make_shared<ScriptedItems>(log, script, [this](QChar kind) {
        if (kind == u'g' && connection)
            connection->close();
        if (kind == u'h')
            gate.wait();
    });
    std::shared_ptr<HostServer> server = std::make_shared<HostServer>(std::make_shared<ItemsRoot>(items));
    ServedPair pair{server};

    WalkSeriesTest()
    {
        connection = pair.open();
        remoteItems = connection->root().getObject(QStringLiteral("Headers"));
    }
    // The server ends with its connection.
    ~WalkSeriesTest() override { connection->close(); }

    OleObject remoteItems;

    // The walk of `collection`'s items as one series, then its Count.
    WalkOutcome walk(const OleObject& collection)
    {
        log->clear();
        WalkOutcome outcome;
        ChainSeries series(SeriesRule::WhileNoneRaised);
        for (int k = 1; k <= script->size() && !series.stopped(); ++k) {
            OleObject part;
            try {
                part = collection.postCallObject(QStringLiteral("Item"), {std::int32_t(k)});
            } catch (const EOleSysError& e) {
                // In this process the posted Item raises at once: it ends the walk.
                outcome.answers.append(answerText([&]() -> OleVariant { throw; }));
                break;
            }
            series.addGet(part, QStringLiteral("LinkToPrevious"), {{part, QStringLiteral("Range"), FollowUpGet::AfterFalse}});
        }
        if (outcome.answers.isEmpty() && !series.stopped())
            series.addGet(collection, QStringLiteral("Count"), {});
        QStringList answers;
        try {
            for (const ChainAnswers& link : series.finish()) {
                QStringList texts{answerText([&] { return link.value(); })};
                for (qsizetype i = 0; i < link.followUpsRun(); ++i)
                    texts.append(answerText([&] { return link.followUp(i); }));
                answers.append(texts.join(u','));
            }
        } catch (const EOleSysError& e) {
            answers.append(QStringLiteral("series raised ") + e.message());
        }
        outcome.answers = answers + outcome.answers;
        outcome.calls = *log;
        return outcome;
    }
};

TEST_F(WalkSeriesTest, TheHostMakesTheCallsOfTheWalkItemByItemInOneRoundTrip)
{
    struct Case {
        const char* name;
        ItemScript items;
        // The links that answered (the Count's included).
        int linksRun;
    };
    const Case cases[] = {
        {"every item of its own", QStringLiteral("oooo"), 5},
        {"every item linked", QStringLiteral("llll"), 5},
        {"linked and own mixed", QStringLiteral("olol"), 5},
        {"no item", QString(), 1},
        {"the first Item raises", QStringLiteral("iooo"), 1},
        {"a middle Item raises", QStringLiteral("olio"), 3},
        {"a LinkToPrevious raises", QStringLiteral("opoo"), 2},
        {"the last LinkToPrevious raises", QStringLiteral("ollp"), 4},
        {"a LinkToPrevious gives no Boolean", QStringLiteral("lnoo"), 2},
        {"a Range raises", QStringLiteral("lroo"), 2},
        {"the last Range raises", QStringLiteral("ooor"), 4},
        {"a linked item's Range is never asked", QStringLiteral("lloo"), 5},
    };
    for (const Case& c : cases) {
        *script = c.items;
        const WalkOutcome inProcess = walk(OleObject(items));
        const std::uint64_t trips = connection->roundTrips();
        const WalkOutcome remote = walk(remoteItems);
        EXPECT_EQ(connection->roundTrips(), trips + 1) << c.name;
        EXPECT_EQ(remote.calls, inProcess.calls) << c.name;
        EXPECT_EQ(remote.answers, inProcess.answers) << c.name;
        EXPECT_EQ(remote.answers.size(), c.linksRun) << c.name << ": " << remote.answers.join(u' ').toStdString();
        // A linked item's range is never asked; an own one's is.
        for (qsizetype k = 0; k < c.items.size(); ++k) {
            const QString range = QStringLiteral("%1.Range").arg(k + 1);
            if (c.items[k] == u'l') {
                EXPECT_FALSE(remote.calls.contains(range)) << c.name;
            }
        }
    }
}

// The answers the walk reads: a linked item's true alone, an own item's
// false with its range, an error with the call that raised it.
TEST_F(WalkSeriesTest, EachAnswerComesBackWithTheCallThatGaveIt)
{
    *script = QStringLiteral("olr");
    const WalkOutcome remote = walk(remoteItems);
    EXPECT_EQ(remote.answers,
              (QStringList{QStringLiteral("value False,object"), QStringLiteral("value True"),
                           QStringLiteral("value False,EOleException 80020009 \"3.Range failed.\"")}));
    *script = QStringLiteral("oi");
    EXPECT_EQ(walk(remoteItems).answers,
              (QStringList{QStringLiteral("value False,object"), QStringLiteral("EOleException 80020009 \"Item 2 failed.\"")}));
}

// An object promised in a link that never ran raises where it is used, and
// the connection goes on.
TEST_F(WalkSeriesTest, AnItemOfALinkThatNeverRanRaises)
{
    *script = QStringLiteral("po");
    ChainSeries series(SeriesRule::WhileNoneRaised);
    QList<OleObject> parts;
    for (int k = 1; k <= 2; ++k) {
        parts.append(remoteItems.postCallObject(QStringLiteral("Item"), {std::int32_t(k)}));
        series.addGet(parts.last(), QStringLiteral("LinkToPrevious"), {{parts.last(), QStringLiteral("Range"), FollowUpGet::AfterFalse}});
    }
    EXPECT_EQ(series.finish().size(), 1);
    EXPECT_EQ(raisedBy([&] { parts[1].get(QStringLiteral("Range")); }),
              Raised(QStringLiteral("EOleSysError"), E_FAIL_, QStringLiteral("The call did not run: a call before it answered otherwise")));
    EXPECT_EQ(remoteItems.get(QStringLiteral("Count")).toInt(), 2);
}

// A host that goes in the middle of a series: the series raises as a call
// would, and nothing after the call it went at ran.
TEST_F(WalkSeriesTest, AHostGoneMidSeriesRaisesAsACallWould)
{
    *script = QStringLiteral("oogo");
    const WalkOutcome remote = walk(remoteItems);
    EXPECT_EQ(remote.answers, QStringList{QStringLiteral("series raised ") + ServerFault.message});
    EXPECT_EQ(remote.calls, (QStringList{QStringLiteral("Item(1)"), QStringLiteral("1.LinkToPrevious"), QStringLiteral("1.Range"),
                                         QStringLiteral("Item(2)"), QStringLiteral("2.LinkToPrevious"), QStringLiteral("2.Range"),
                                         QStringLiteral("Item(3)"), QStringLiteral("3.LinkToPrevious")}));
    EXPECT_TRUE(connection->isGone());
}

// A host that hangs in the middle of a series: the longest ceiling of the
// calls the series carries ends it, and the series raises as a call would.
TEST_F(WalkSeriesTest, AHostHangingMidSeriesIsEndedByTheCeiling)
{
    *script = QStringLiteral("ohoo");
    connection->setCallCeiling(QStringLiteral("LinkToPrevious"), std::chrono::milliseconds(200));
    const WalkOutcome remote = walk(remoteItems);
    EXPECT_EQ(remote.answers, QStringList{QStringLiteral("series raised ") + ServerFault.message});
    EXPECT_TRUE(connection->isGone());
    gate.open(); // the host's call ends and finds the connection closed
}

TEST_F(WalkSeriesTest, ASeriesToAGoneHostRaisesBeforeAnythingRuns)
{
    *script = QStringLiteral("oo");
    connection->close();
    const WalkOutcome remote = walk(remoteItems);
    ASSERT_EQ(remote.answers.size(), 1);
    EXPECT_TRUE(remote.answers.first().startsWith(QStringLiteral("EOleSysError 80010105"))
                || remote.answers.first() == QStringLiteral("series raised ") + ServerFault.message)
        << remote.answers.first().toStdString();
    EXPECT_TRUE(remote.calls.isEmpty());
}

// A chain ran to its end when no step raised, and where it stopped early,
// the step it stopped after gave a Boolean; the host and the client agree.
TEST(WalkSeriesRule, AChainRanToItsEndAsBothSidesSay)
{
    const OleVariant no(false), yes(true), text(QStringLiteral("neither")), object(OleObject(std::make_shared<ScriptedRange>()));
    struct Case {
        const char* name;
        std::optional<OleVariant> call; // none: it raised
        QList<std::optional<OleVariant>> followUps;
        qsizetype followUpCount;
        bool ranToItsEnd;
    };
    const Case cases[] = {
        {"a get alone giving a number", OleVariant(3), {}, 0, true},
        {"a get alone giving an object", object, {}, 0, true},
        {"a get alone raising", std::nullopt, {}, 0, false},
        {"true, its follow-up not asked", yes, {}, 1, true},
        {"false, its follow-up an object", no, {object}, 1, true},
        {"false, its follow-up raising", no, {std::nullopt}, 1, false},
        {"no Boolean, its follow-up not asked", text, {}, 1, false},
        {"an object, its follow-up not asked", object, {}, 1, false},
        {"the first of two follow-ups true", no, {yes}, 2, true},
        {"the first of two follow-ups giving no Boolean", no, {text}, 2, false},
    };
    for (const Case& c : cases) {
        ChainAnswers answers;
        wire::Reply reply;
        wire::Request request;
        request.followUps.resize(static_cast<std::size_t>(c.followUpCount));
        const auto raised = std::make_exception_ptr(EOleSysError(E_FAIL_));
        if (c.call) {
            answers.call.value = *c.call;
            reply.value = *c.call;
        } else {
            answers.call.error = raised;
            reply.isError = true;
        }
        for (const std::optional<OleVariant>& followUp : c.followUps) {
            answers.followUps.append(followUp ? ChainAnswers::Answer{*followUp, nullptr, std::nullopt} : ChainAnswers::Answer{{}, raised, std::nullopt});
            reply.followUps.push_back(wire::Outcome{!followUp, followUp.value_or(OleVariant()), {}});
        }
        EXPECT_EQ(ranToItsEnd(answers, c.followUpCount), c.ranToItsEnd) << c.name;
        EXPECT_EQ(wire::ranToItsEnd(reply, request), c.ranToItsEnd) << c.name;
        EXPECT_EQ(letsNextLinkRun(SeriesRule::WhileNoneRaised, answers, {}, c.followUpCount), c.ranToItsEnd) << c.name;
    }
}

} // namespace
