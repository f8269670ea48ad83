// A series whose links run while each call fails on its own
// (SeriesRule::WhileCallFailed), as a walk of a collection's items where
// most are missing makes it: Item after Item, stopping at the first one
// there. Through the host the series is one round trip, and the host makes
// exactly the calls made item by item: it stops at the first Item that gives
// anything, raises the series' stop code, or fails by a posted call, and
// every answer and error comes back with the call that gave it. An item
// the collection refuses (an answer, not a throw) crosses without a throw on
// either end, and raises where it is read as the call made alone raises.

#include "wire_test_fixture.h"

#include "platform/olehost/host_wire.h"

#include "tests/platform/ole/throw_counter.h"
#include "tests/support/qt_printers.h"

#include <random>

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;
using scribane::ole::testing::thrownSoFar;

namespace {

using CallLog = std::shared_ptr<QStringList>;

// The code a walk stops at (a document that cannot be read).
constexpr HResult StopCode = static_cast<HResult>(0x800A16A0);

// What an item does, one letter each: 'm' missing (an error the walk goes
// on after), 's' an error of the stop code, 'e' an error of another kind and
// code, 'o' an object, 'v' a value, 'g' the host goes (its series stops);
// refused without a throw: 'r' missing as Word says it, 'b' a bare code
// (its message is the code's text once raised), 'x' of the stop code.
using ItemScript = QString;

class ScriptedItems : public DispatchObject {
public:
    ScriptedItems(CallLog log, std::shared_ptr<ItemScript> script, std::function<void()> goes)
    {
        addRefusableProperty(
            QStringLiteral("Item"), [=](const Arguments& arguments) { return item(*log, *script, goes, arguments[0].toInt()); }, {},
            {QStringLiteral("Index")});
    }

private:
    static OleAnswer item(QStringList& log, const ItemScript& script, const std::function<void()>& goes, int index)
    {
        log.append(QStringLiteral("Item(%1)").arg(index));
        const auto refused = [](OleFailure failure) { return OleAnswer{OleVariant(), std::move(failure)}; };
        switch (script.at(index - 1).unicode()) {
        case u'r':
            return refused(OleFailure::exception(QStringLiteral("Item %1 is not there.").arg(index), DISP_E_EXCEPTION, QStringLiteral("Word")));
        case u'b':
            return refused(OleFailure{false, DISP_E_BADINDEX, {}, {}, {}, 0});
        case u'x':
            return refused(OleFailure::exception(QStringLiteral("Item %1 cannot be read.").arg(index), StopCode, QStringLiteral("Word")));
        default:
            return OleAnswer{thrownItem(script, goes, index), std::nullopt};
        }
    }

    static OleVariant thrownItem(const ItemScript& script, const std::function<void()>& goes, int index)
    {
        switch (script.at(index - 1).unicode()) {
        case u'm':
            throw EOleException(QStringLiteral("Item %1 is not there.").arg(index), DISP_E_EXCEPTION, QStringLiteral("Word"));
        case u's':
            throw EOleException(QStringLiteral("Item %1 cannot be read.").arg(index), StopCode, QStringLiteral("Word"));
        case u'e':
            throw EOleSysError(QStringLiteral("Item %1 failed.").arg(index), E_FAIL_);
        case u'o':
            return OleVariant(OleObject(std::make_shared<DispatchObject>()));
        case u'g':
            // A host that goes runs nothing after it.
            goes();
            throw EOleException(QStringLiteral("gone"), StopCode, QStringLiteral("Word"));
        default:
            return OleVariant(std::int32_t(index));
        }
    }
};

class ItemsRoot : public DispatchObject {
public:
    explicit ItemsRoot(std::shared_ptr<ScriptedItems> items)
    {
        addProperty(QStringLiteral("Items"), [items](const Arguments&) { return OleVariant(OleObject(items)); });
        addMethod(QStringLiteral("Fail"), {}, [](const Arguments&) -> OleVariant {
            throw EOleException(QStringLiteral("posted failed."), DISP_E_EXCEPTION, QStringLiteral("Word"));
        });
    }
};

// An answer as the walk reads it: "object", a value's text, or the error
// raised with its posted mark.
QString answerText(const std::function<OleVariant()>& read)
{
    try {
        const OleVariant value = read();
        return value.vt() == VT_DISPATCH ? QStringLiteral("object") : QStringLiteral("value ") + value.toString();
    } catch (const EOleSysError& e) {
        return QStringLiteral("%1 %2 \"%3\" posted by \"%4\"")
            .arg(e.className())
            .arg(static_cast<std::uint32_t>(e.errorCode()), 0, 16)
            .arg(e.message(), e.postedMember());
    }
}

// Whether an answer's failure is what a caller expecting the failure takes:
// the fields of its error when that is the call's own OLE error, none for
// any other error or a value. Empty when it is; what differs otherwise.
QString failureMismatch(const ChainAnswers::Answer& answer)
{
    std::optional<OleFailure> expected;
    if (answer.error) {
        try {
            std::rethrow_exception(answer.error);
        } catch (const EOleSysError& e) {
            if (e.postedMember().isEmpty())
                expected = OleFailure::of(e);
        } catch (...) {
        }
    }
    if (expected.has_value() != answer.failure.has_value())
        return expected ? QStringLiteral("no failure kept for the call's own error") : QStringLiteral("a failure kept for another error");
    if (expected && *expected != *answer.failure)
        return QStringLiteral("kept \"%1\", raised \"%2\"").arg(answer.failure->message, expected->message);
    return QString();
}

struct WalkOutcome {
    QStringList calls;
    QStringList answers;
    bool operator==(const WalkOutcome&) const = default;
};

void PrintTo(const WalkOutcome& o, std::ostream* out)
{
    *out << "calls " << o.calls.join(u' ').toStdString() << "; answers " << o.answers.join(u'|').toStdString();
}

class FailingSeriesTest : public ::testing::Test {
protected:
    CallLog log = std::make_shared<QStringList>();
    std::shared_ptr<ItemScript> script = std::make_shared<ItemScript>();
    std::shared_ptr<HostConnection> connection;
    std::shared_ptr<ScriptedItems> items = std::make_shared<ScriptedItems>(log, script, [this] {
        if (connection)
            connection->close();
    });
    std::shared_ptr<HostServer> server = std::make_shared<HostServer>(std::make_shared<ItemsRoot>(items));
    ServedPair pair{server};
    OleObject remoteItems;

    FailingSeriesTest()
    {
        connection = pair.open();
        remoteItems = connection->root().getObject(QStringLiteral("Items"));
    }
    ~FailingSeriesTest() override { connection->close(); }

    // The items from `first` on, each asked alone as the walk asks them: it
    // goes on after an Item's own error whose code is not the stop code.
    WalkOutcome oneByOne(const OleObject& collection, int first = 1)
    {
        log->clear();
        WalkOutcome outcome;
        for (int k = first; k <= script->size(); ++k) {
            bool goesOn = false;
            outcome.answers.append(answerText([&] {
                try {
                    return collection.call(QStringLiteral("Item"), {std::int32_t(k)});
                } catch (const EOleSysError& e) {
                    goesOn = e.postedMember().isEmpty() && e.errorCode() != StopCode;
                    throw;
                }
            }));
            if (!goesOn)
                break;
        }
        outcome.calls = *log;
        return outcome;
    }

    // The same items as one series.
    WalkOutcome inSeries(const OleObject& collection, int first = 1)
    {
        log->clear();
        WalkOutcome outcome;
        ChainSeries series(SeriesRule::WhileCallFailed, StopCode);
        for (int k = first; k <= script->size() && !series.stopped(); ++k)
            series.add(collection, QStringLiteral("Item"), {std::int32_t(k)}, {}, {}, ChainAfterCallError::Stop, {});
        for (const ChainAnswers& answers : series.finish()) {
            outcome.answers.append(answerText([&] { return answers.value(); }));
            EXPECT_EQ(failureMismatch(answers.call), QString()) << script->toStdString();
            for (const ChainAnswers::Answer& followUp : answers.followUps)
                EXPECT_EQ(failureMismatch(followUp), QString()) << script->toStdString();
        }
        outcome.calls = *log;
        return outcome;
    }
};

TEST_F(FailingSeriesTest, TheHostMakesTheCallsOfTheItemsAskedOneByOneInOneRoundTrip)
{
    std::vector<QString> scripts = {QStringLiteral("mmmm"), QStringLiteral("o"), QStringLiteral("m"), QStringLiteral("mmo"),
                                    QStringLiteral("msm"), QStringLiteral("mem"), QStringLiteral("mvm"), QStringLiteral("s"),
                                    QStringLiteral("ommm")};
    std::mt19937 random(73);
    const QString letters = QStringLiteral("mmmseovrbx");
    for (int n = 0; n < 200; ++n) {
        QString generated;
        const int length = 1 + int(random() % 6);
        for (int k = 0; k < length; ++k)
            generated += letters[int(random() % letters.size())];
        scripts.push_back(generated);
    }
    const OleObject localItems(items);
    EXPECT_FALSE(ChainSeries::travelsTogether(localItems, {}));
    EXPECT_TRUE(ChainSeries::travelsTogether(remoteItems, {}));
    for (const QString& items : scripts) {
        *script = items;
        const WalkOutcome expected = oneByOne(localItems);
        EXPECT_EQ(oneByOne(remoteItems), expected) << items.toStdString();
        EXPECT_EQ(inSeries(localItems), expected) << items.toStdString();
        const std::uint64_t trips = connection->roundTrips();
        EXPECT_EQ(inSeries(remoteItems), expected) << items.toStdString();
        EXPECT_EQ(connection->roundTrips(), trips + 1) << items.toStdString();
    }
}

// The inverse: after an Item that answers otherwise the walk goes on as one
// by one would (the caller's next series starts after it).
TEST_F(FailingSeriesTest, ASeriesAfterTheOneThatStoppedGoesOnFromTheNextItem)
{
    *script = QStringLiteral("mmommsmo");
    const OleObject localItems(items);
    QStringList allCalls;
    int first = 1;
    int trips = 0;
    while (first <= script->size()) {
        const WalkOutcome part = inSeries(remoteItems, first);
        ++trips;
        allCalls += part.calls;
        first += static_cast<int>(part.answers.size());
    }
    EXPECT_EQ(allCalls, (QStringList{QStringLiteral("Item(1)"), QStringLiteral("Item(2)"), QStringLiteral("Item(3)"),
                                     QStringLiteral("Item(4)"), QStringLiteral("Item(5)"), QStringLiteral("Item(6)"),
                                     QStringLiteral("Item(7)"), QStringLiteral("Item(8)")}));
    EXPECT_EQ(trips, 3);
}

TEST_F(FailingSeriesTest, RefusedItemsCrossWithoutAThrowAndRaiseWhereReadAsTheCallAloneRaises)
{
    const OleObject localItems(items);
    for (const QString& refusals : {QStringLiteral("rrbv"), QStringLiteral("brx"), QStringLiteral("rbrbo")}) {
        *script = refusals;
        ChainSeries series(SeriesRule::WhileCallFailed, StopCode);
        const std::uint64_t before = thrownSoFar();
        for (int k = 1; k <= script->size(); ++k)
            series.add(remoteItems, QStringLiteral("Item"), {std::int32_t(k)}, {}, {}, ChainAfterCallError::Stop, {});
        const QList<ChainAnswers> answers = series.finish();
        EXPECT_EQ(thrownSoFar(), before) << refusals.toStdString() << ": neither the host nor the client threw";
        ASSERT_EQ(answers.size(), script->size()) << refusals.toStdString();
        for (int k = 1; k <= script->size(); ++k)
            EXPECT_EQ(answerText([&] { return answers[k - 1].value(); }),
                      answerText([&] { return localItems.call(QStringLiteral("Item"), {std::int32_t(k)}); }))
                << refusals.toStdString() << " item " << k;
    }
    EXPECT_EQ(answerText([&] { return localItems.call(QStringLiteral("Item"), {2}); }),
              QStringLiteral("EOleSysError 8002000b \"%1\" posted by \"\"").arg(oleErrorText(DISP_E_BADINDEX)))
        << "a bare code raises with its text";
}

TEST_F(FailingSeriesTest, APostedCallsErrorStopsTheSeriesBeforeItsFirstItem)
{
    *script = QStringLiteral("mmm");
    connection->root().post(QStringLiteral("Fail"));
    const WalkOutcome outcome = inSeries(remoteItems);
    EXPECT_TRUE(outcome.calls.isEmpty());
    EXPECT_EQ(outcome.answers, QStringList{QStringLiteral("EOleException 80020009 \"posted failed.\" posted by \"Fail\"")});
    // The connection goes on.
    EXPECT_EQ(inSeries(remoteItems).calls.size(), 3);
}

TEST_F(FailingSeriesTest, AHostGoneAtAnItemRaisesAsTheCallWould)
{
    *script = QStringLiteral("mmgmm");
    log->clear();
    ChainSeries series(SeriesRule::WhileCallFailed, StopCode);
    for (int k = 1; k <= script->size(); ++k)
        series.add(remoteItems, QStringLiteral("Item"), {std::int32_t(k)}, {}, {}, ChainAfterCallError::Stop, {});
    EXPECT_EQ(raisedBy([&] { series.finish(); }), ServerFault);
    EXPECT_EQ(*log, (QStringList{QStringLiteral("Item(1)"), QStringLiteral("Item(2)"), QStringLiteral("Item(3)")}));
    // The series starts afresh: its next link raises as a call would.
    EXPECT_EQ(raisedBy([&] { series.add(remoteItems, QStringLiteral("Item"), {1}, {}, {}, ChainAfterCallError::Stop, {}); }),
              ServerFault);
}

// The rule alone, in this process and as the host reads a reply.
TEST(FailingSeriesRule, ALinkLetsTheNextRunOnlyAfterItsCallsOwnErrorOfAnotherCode)
{
    struct Case {
        const char* name;
        std::optional<HResult> raised; // none: it answered
        bool posted = false;
        bool followUpRaised = false;
        bool letsNextRun;
    };
    const Case cases[] = {
        {"an error of its own", DISP_E_EXCEPTION, false, false, true},
        {"an error of another code", E_FAIL_, false, false, true},
        {"an error of the stop code", StopCode, false, false, false},
        {"a posted call's error", DISP_E_EXCEPTION, true, false, false},
        {"an error, then a follow-up that raised", DISP_E_EXCEPTION, false, true, false},
        {"an answer", std::nullopt, false, false, false},
    };
    for (const Case& c : cases) {
        ChainAnswers answers;
        wire::Reply reply;
        wire::Request request;
        request.posted.resize(1);
        if (c.raised) {
            answers.call = ChainAnswers::Answer::failed(OleFailure{false, *c.raised, QStringLiteral("raised"), {}, {}, 0},
                                                        c.posted ? QStringLiteral("Fail") : QString());
            reply.isError = true;
            reply.error.code = *c.raised;
            reply.failedCall = c.posted ? 0 : 1;
        } else {
            answers.call.value = OleVariant(false);
            reply.value = OleVariant(false);
        }
        if (c.followUpRaised) {
            request.followUps.resize(1);
            answers.followUps.append(ChainAnswers::Answer::failed(OleFailure{false, E_FAIL_, {}, {}, {}, 0}));
            reply.followUps.push_back(wire::Outcome{true, {}, {}});
        }
        EXPECT_EQ(letsNextLinkRun(SeriesRule::WhileCallFailed, answers, {}, request.followUps.size(), StopCode), c.letsNextRun)
            << c.name;
        EXPECT_EQ(wire::letsNextLinkRun(SeriesRule::WhileCallFailed, reply, request, StopCode), c.letsNextRun) << c.name;
    }
}

// A step's answer made in this process from what it raised: the call's own
// OLE error keeps its fields and lets the next link run; a posted call's
// error, the stop code or an exception that is not an OLE error does not.
TEST(FailingSeriesRule, AnAnswerCaughtInThisProcessKeepsOnlyTheCallsOwnOleError)
{
    const auto caught = [](const std::function<void()>& raise) {
        try {
            raise();
        } catch (...) {
            return ChainAnswers::Answer::caught();
        }
        return ChainAnswers::Answer{};
    };
    EOleSysError posted(QStringLiteral("posted failed."), DISP_E_EXCEPTION);
    posted.setPostedMember(QStringLiteral("Fail"));
    struct Case {
        const char* name;
        ChainAnswers::Answer answer;
        bool keepsFailure;
    };
    const Case cases[] = {
        {"its own OLE exception", caught([] { throw EOleException(QStringLiteral("not there."), DISP_E_EXCEPTION, QStringLiteral("Word")); }), true},
        {"its own bare code", caught([] { throw EOleSysError(QString(), DISP_E_BADINDEX); }), true},
        {"the stop code", caught([] { throw EOleSysError(QStringLiteral("cannot be read."), StopCode); }), true},
        {"a posted call's error", caught([&] { throw posted; }), false},
        {"not an OLE error", caught([] { throw std::runtime_error("broken"); }), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.answer.error) << c.name;
        EXPECT_EQ(c.answer.failure.has_value(), c.keepsFailure) << c.name;
        ChainAnswers answers;
        answers.call = c.answer;
        const bool ownOfAnotherCode = c.keepsFailure && c.answer.failure->code != StopCode;
        EXPECT_EQ(letsNextLinkRun(SeriesRule::WhileCallFailed, answers, {}, 0, StopCode), ownOfAnotherCode) << c.name;
        if (c.keepsFailure) {
            EXPECT_EQ(c.answer.failure->message, answerText([&] { return answers.value(); }).section(u'"', 1, 1)) << c.name;
        }
    }
}

} // namespace
