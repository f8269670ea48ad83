// A call with follow-up gets (OleObject::callThenGet) goes to the host as one
// request, and the host makes exactly the calls the client would have made
// one by one: the same members in the same order, each follow-up only while
// the answers before it allow, errors kept where they were raised.

#include "wire_test_fixture.h"

#include "platform/olehost/remote_dispatch.h"
#include "tests/support/qt_printers.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

// What a scripted member answers.
enum class Answer { True, False, Raise, Text };

using CallLog = std::shared_ptr<QStringList>;

// An object whose members answer as scripted and note each call as
// "<object>.<member>".
// A series' scripts answer by the FindText of the last Execute (shared
// between objects).
using FindText = std::shared_ptr<QString>;

// A DispatchObject whose members answer from scripts and log each call as "<object>.<member>". The
// find and document objects of one fixture share a log and a search text, so the log shows the
// calls on both in the order they ran, and the document's answers can depend on what find last
// searched. The constructor's lambdas capture this, so each object must outlive the members it
// registers.
class ScriptedObject : public DispatchObject {
public:
    // Execute takes `executeParameters`, FindText first.
    ScriptedObject(QString name, CallLog log, const QStringList& members, FindText text = std::make_shared<QString>(),
                   const QStringList& executeParameters = {QStringLiteral("FindText"), QStringLiteral("Replace")})
        : FName(std::move(name)), FLog(std::move(log)), FText(std::move(text))
    {
        // Execute becomes a method taking the given parameter names, so it can be called with
        // named arguments; every other member becomes a property.
        for (const QString& member : members) {
            const auto run = [this, member](const Arguments& arguments) {
                // Only a call whose first argument is a string updates the shared search text and
                // the executed list; a call with no arguments, or with a first argument of another
                // type, leaves both as they were.
                if (member == QLatin1String("Execute") && !arguments.isEmpty() && arguments[0].vt() == VT_BSTR) {
                    *FText = arguments[0].toString();
                    executed.append(argumentsText(arguments));
                }
                // answer runs after the text is set, so Execute's own answer is looked up under
                // the text it was just given, for example a.Execute.
                return answer(member);
            };
            if (member == QLatin1String("Execute"))
                addMethod(member, executeParameters, run);
            else
                addProperty(member, run);
        }
    }
    // The answer a member gives whatever is being searched; a member found neither here nor in
    // byText answers false.
    QHash<QString, Answer> script;
    // Each Execute's arguments, as text (argumentsText).
    QStringList executed;
    // "<FindText>.<member>": the answer while that text is searched.
    QHash<QString, Answer> byText;

    // Arguments as "<type>:<value>" each, a real's sign included.
    static QString argumentsText(const Arguments& arguments)
    {
        // For example, FindText c with Replace -0.0 starts "8:c 5:-", VT_BSTR being 8 and VT_R8 5,
        // and a Replace of 2 as a number differs from "2" as text by its type prefix.
        QStringList texts;
        for (const OleVariant& value : arguments) {
            // A real's sign is written from signbit, so -0.0 and 0.0 never read alike.
            const bool real = value.vt() == VT_R8 || value.vt() == VT_R4;
            texts.append(QString::number(value.vt()) + u':'
                         + (real && std::signbit(value.toDouble()) ? QStringLiteral("-") : QString())
                         + (value.isMissing() ? QStringLiteral("missing") : value.toString()));
        }
        return texts.join(u' ');
    }

private:
    // The call is logged before its answer is chosen, so a call that raises still appears in the
    // log. byText under the current search text wins over script, which wins over the default of
    // false: with text b and b.Found set to True, Found answers true, while other texts fall back
    // to script.
    OleVariant answer(const QString& member)
    {
        FLog->append(FName + u'.' + member);
        switch (byText.value(*FText + u'.' + member, script.value(member, Answer::False))) {
        case Answer::True:
            return OleVariant(true);
        case Answer::False:
            return OleVariant(false);
        case Answer::Text:
            return OleVariant(QStringLiteral("neither"));
        case Answer::Raise:
            break;
        }
        // Answer::Raise leaves the switch and reaches this throw, whose message names the object
        // and member, as in find.Execute failed.
        throw EOleException(FName + u'.' + member + QStringLiteral(" failed."), DISP_E_EXCEPTION, QStringLiteral("Word"));
    }
    QString FName;
    CallLog FLog;
    // Shared with the other scripted object of the series: Execute writes it and every answer
    // reads it.
    FindText FText;
};

// The root hands out the two objects a chain works on.
class ChainRoot : public DispatchObject {
public:
    // Find and Document hand out the same two scripted objects on every get, so handles taken once
    // through the host reach the very objects the in-process runs use directly. Fail always
    // raises, which makes it a posted call whose error must stop a chain.
    ChainRoot(std::shared_ptr<ScriptedObject> find, std::shared_ptr<ScriptedObject> document)
    {
        addProperty(QStringLiteral("Find"), [find](const Arguments&) { return OleVariant(OleObject(find)); });
        addProperty(QStringLiteral("Document"), [document](const Arguments&) { return OleVariant(OleObject(document)); });
        addMethod(QStringLiteral("Fail"), {}, [](const Arguments&) -> OleVariant {
            throw EOleException(QStringLiteral("posted failed."), DISP_E_EXCEPTION, QStringLiteral("Word"));
        });
    }
};

// An answer as the caller reads it: the value's text or the error raised.
QString readAnswer(const std::function<OleVariant()>& read)
{
    // A caught error is written out with its class name, its code in hex without a prefix, its
    // message and its posted member, as in EOleException 80020009 "posted failed." posted by
    // "Fail", so two runs compare equal only when their errors agree in all of these.
    try {
        return QStringLiteral("value ") + read().toString();
    } catch (const EOleSysError& e) {
        return QStringLiteral("%1 %2 \"%3\" posted by \"%4\"").arg(e.className()).arg(static_cast<std::uint32_t>(e.errorCode()), 0, 16).arg(e.message(), e.postedMember());
    }
}

// Everything a chain gave back, as text.
QStringList readAll(const ChainAnswers& answers)
{
    // The chain's own value comes first, then one answer per follow-up that ran, so the list is as
    // long as the number of calls made.
    QStringList all{readAnswer([&] { return answers.value(); })};
    for (qsizetype i = 0; i < answers.followUpsRun(); ++i)
        all.append(readAnswer([&] { return answers.followUp(i); }));
    return all;
}

// The members are built in declaration order, and the fixture depends on it: log and text before
// the scripted objects that take them, the server before the pair that serves it, the connection
// before root, and root before the two remote handles fetched through it. The remote handles and
// OleObject(find) reach the same objects, so one script answers the in-process run and the remote
// run alike.
class ChainedCallsTest : public ::testing::Test {
protected:
    CallLog log = std::make_shared<QStringList>();
    FindText text = std::make_shared<QString>();
    std::shared_ptr<ScriptedObject> find = std::make_shared<ScriptedObject>(
        QStringLiteral("find"), log, QStringList{QStringLiteral("Execute"), QStringLiteral("Found")}, text);
    std::shared_ptr<ScriptedObject> document
        = std::make_shared<ScriptedObject>(QStringLiteral("document"), log, QStringList{QStringLiteral("Saved")}, text);
    std::shared_ptr<HostServer> server = std::make_shared<HostServer>(std::make_shared<ChainRoot>(find, document));
    ServedPair pair{server};
    std::shared_ptr<HostConnection> connection = pair.open();
    OleObject root = connection->root();
    OleObject remoteFind = root.getObject(QStringLiteral("Find"));
    OleObject remoteDocument = root.getObject(QStringLiteral("Document"));

    // The engine's three questions: Execute; Found when it said false; Saved
    // when Found said false.
    static QList<FollowUpGet> foundThenSaved(const OleObject& findObject, const OleObject& documentObject)
    {
        // Found is asked only after a false Execute, and Saved only after a false Found.
        return {{findObject, QStringLiteral("Found"), FollowUpGet::AfterFalse},
                {documentObject, QStringLiteral("Saved"), FollowUpGet::AfterFalse}};
    }
    // Every chain built here calls Execute with FindText cat and Replace 2 as named arguments, and
    // goes on after a raised Execute unless told to stop.
    static ChainAnswers execute(const OleObject& findObject, const QList<FollowUpGet>& followUps,
                                ChainAfterCallError afterError = ChainAfterCallError::GoOn)
    {
        return findObject.callThenGet(QStringLiteral("Execute"), {},
                                      {{QStringLiteral("FindText"), QStringLiteral("cat")}, {QStringLiteral("Replace"), 2}},
                                      followUps, afterError);
    }
    // A link searching `findText`, expecting Found false and Saved true.
    static void addLink(ChainSeries& series, const OleObject& findObject, const OleObject& documentObject,
                        const QString& findText)
    {
        // The two values after GoOn are the follow-up answers the link expects; a link that
        // answers otherwise is the last one the series runs.
        series.add(findObject, QStringLiteral("Execute"), {},
                   {{QStringLiteral("FindText"), findText}, {QStringLiteral("Replace"), 2}},
                   foundThenSaved(findObject, documentObject), ChainAfterCallError::GoOn, {false, true});
    }
};

TEST_F(ChainedCallsTest, TheHostMakesTheCallsTheClientWouldMakeOneByOne)
{
    // Each case scripts the three answers, sets when Found is asked and what a failing Execute
    // does, and lists the calls that must follow.
    struct Case {
        const char* name;
        Answer execute, found, saved;
        FollowUpGet::When foundWhen;
        ChainAfterCallError afterError;
        QStringList calls;
    };
    const QString e = QStringLiteral("find.Execute"), f = QStringLiteral("find.Found"), s = QStringLiteral("document.Saved");
    const auto A = FollowUpGet::AfterFalse;
    const auto Always = FollowUpGet::Always;
    const auto GoOn = ChainAfterCallError::GoOn;
    const auto Stop = ChainAfterCallError::Stop;
    // Reading some cases: a raised Execute under GoOn still asks Found (false) and then Saved,
    // three calls, while Stop ends at Execute; a text answer is no Boolean, so under GoOn Found is
    // asked and its true ends the chain; a raised or non-Boolean Found ends the chain even under
    // GoOn; Always asks Found after a true Execute.
    const Case cases[] = {
        {"found", Answer::True, Answer::False, Answer::False, A, GoOn, {e}},
        {"Execute false, Found true", Answer::False, Answer::True, Answer::False, A, GoOn, {e, f}},
        {"nothing found, Saved unchanged", Answer::False, Answer::False, Answer::True, A, GoOn, {e, f, s}},
        {"nothing found, Saved changed", Answer::False, Answer::False, Answer::False, A, GoOn, {e, f, s}},
        {"Execute raising goes on", Answer::Raise, Answer::False, Answer::True, A, GoOn, {e, f, s}},
        {"Execute raising stops", Answer::Raise, Answer::False, Answer::True, A, Stop, {e}},
        {"Execute giving no Boolean goes on", Answer::Text, Answer::True, Answer::True, A, GoOn, {e, f}},
        {"Execute giving no Boolean stops", Answer::Text, Answer::True, Answer::True, A, Stop, {e}},
        {"Found raising stops", Answer::False, Answer::Raise, Answer::True, A, GoOn, {e, f}},
        {"Found giving no Boolean stops", Answer::False, Answer::Text, Answer::True, A, GoOn, {e, f}},
        {"Found asked always after a find", Answer::True, Answer::True, Answer::True, Always, GoOn, {e, f}},
        {"Found asked always, Saved after it", Answer::True, Answer::False, Answer::True, Always, GoOn, {e, f, s}},
    };
    for (const Case& c : cases) {
        find->script = {{QStringLiteral("Execute"), c.execute}, {QStringLiteral("Found"), c.found}};
        document->script = {{QStringLiteral("Saved"), c.saved}};
        // The same run is made on the objects themselves and on their remote handles, and the log
        // is cleared first so each run's calls stand alone.
        const auto run = [&](const OleObject& findObject, const OleObject& documentObject) {
            QList<FollowUpGet> followUps = foundThenSaved(findObject, documentObject);
            // Only Found's condition varies by case; Saved keeps AfterFalse.
            followUps[0].when = c.foundWhen;
            log->clear();
            const QStringList answers = readAll(execute(findObject, followUps, c.afterError));
            return std::make_pair(*log, answers);
        };
        const auto inProcess = run(OleObject(find), OleObject(document));
        // The remote run must cost exactly one round trip in every case, so the whole chain went
        // to the host as one request.
        const std::uint64_t trips = connection->roundTrips();
        const auto remote = run(remoteFind, remoteDocument);
        EXPECT_EQ(connection->roundTrips(), trips + 1) << c.name;
        EXPECT_EQ(inProcess.first, c.calls) << c.name;
        EXPECT_EQ(remote.first, c.calls) << c.name;
        EXPECT_EQ(remote.second, inProcess.second) << c.name;
        // One answer per logged call means no follow-up was counted without running, and none ran
        // without an answer.
        EXPECT_EQ(remote.second.size(), c.calls.size()) << c.name << ": an answer for every call made";
    }
}

// A property get may lead a chain (a header's LinkToPrevious, then its Range
// only when the link is false): one round trip, the same calls as one by one.
TEST_F(ChainedCallsTest, AGetLeadsAChainAsACallDoes)
{
    const QString f = QStringLiteral("find.Found"), s = QStringLiteral("document.Saved");
    // A false Found leads to Saved being asked; a true, a raise or a non-Boolean ends the chain
    // after Found.
    const std::pair<Answer, QStringList> cases[] = {
        {Answer::False, {f, s}}, {Answer::True, {f}}, {Answer::Raise, {f}}, {Answer::Text, {f}}};
    for (const auto& [found, calls] : cases) {
        find->script = {{QStringLiteral("Found"), found}};
        const auto run = [&](const OleObject& findObject, const OleObject& documentObject) {
            log->clear();
            const QStringList answers = readAll(
                findObject.getThenGet(QStringLiteral("Found"), {{documentObject, QStringLiteral("Saved"), FollowUpGet::AfterFalse}}));
            return std::make_pair(*log, answers);
        };
        const auto inProcess = run(OleObject(find), OleObject(document));
        const std::uint64_t trips = connection->roundTrips();
        const auto remote = run(remoteFind, remoteDocument);
        // The leading get and its follow-up cost one round trip together.
        EXPECT_EQ(connection->roundTrips(), trips + 1);
        EXPECT_EQ(inProcess.first, calls);
        EXPECT_EQ(remote.first, calls);
        EXPECT_EQ(remote.second, inProcess.second);
    }
}

// An object answered by a step is no Boolean, and its default value is not
// asked: that would be a call of its own.
TEST(ChainStep, AnObjectEndsTheChainWithoutACall)
{
    // Counted's default member counts how often it is read, so any read forced by turning the
    // object into a Boolean would show.
    class Counted : public DispatchObject {
    public:
        Counted()
        {
            addProperty(QStringLiteral("Value"), [this](const Arguments&) {
                ++asked;
                return OleVariant(false);
            });
            setDefaultMember(QStringLiteral("Value"));
        }
        int asked = 0;
    };
    const auto object = std::make_shared<Counted>();
    // An object answer is classed as Raised, which ends the chain, and asked stays at zero.
    EXPECT_EQ(chainStepOf(OleVariant(OleObject(object))), ChainStep::Raised);
    EXPECT_EQ(object->asked, 0);
}

TEST_F(ChainedCallsTest, ErrorsStayWithTheCallThatRaisedThem)
{
    // Both Execute and Found raise; under GoOn, Found is still asked after the raised Execute, and
    // its own raise ends the chain before Saved.
    find->script = {{QStringLiteral("Execute"), Answer::Raise}, {QStringLiteral("Found"), Answer::Raise}};
    const ChainAnswers answers = execute(remoteFind, foundThenSaved(remoteFind, remoteDocument));
    // Each error stays with its own call: value holds Execute's error and followUp(0) holds
    // Found's.
    EXPECT_EQ(raisedBy([&] { answers.value(); }),
              Raised(QStringLiteral("EOleException"), DISP_E_EXCEPTION, QStringLiteral("find.Execute failed."), QStringLiteral("Word")));
    ASSERT_EQ(answers.followUpsRun(), 1);
    EXPECT_EQ(raisedBy([&] { answers.followUp(0); }),
              Raised(QStringLiteral("EOleException"), DISP_E_EXCEPTION, QStringLiteral("find.Found failed."), QStringLiteral("Word")));
    // Only one follow-up ran, so followUp(1) has no answer and throws.
    EXPECT_THROW(answers.followUp(1), EOleSysError) << "Saved never ran";
    EXPECT_EQ(*log, (QStringList{QStringLiteral("find.Execute"), QStringLiteral("find.Found")}));
}

TEST_F(ChainedCallsTest, APostedCallsErrorStopsTheChainBeforeItsCall)
{
    // The posted Fail goes with the next request, so its error arrives with the chain: the chain's
    // only answer is that error, naming Fail as the posted member, and none of the chain's calls
    // run.
    root.post(QStringLiteral("Fail"));
    log->clear();
    const ChainAnswers answers = execute(remoteFind, foundThenSaved(remoteFind, remoteDocument));
    EXPECT_EQ(readAll(answers),
              QStringList{QStringLiteral("EOleException 80020009 \"posted failed.\" posted by \"Fail\"")});
    EXPECT_TRUE(log->isEmpty()) << log->join(u' ').toStdString();
    // The connection goes on.
    find->script = {{QStringLiteral("Execute"), Answer::True}};
    EXPECT_EQ(readAll(execute(remoteFind, foundThenSaved(remoteFind, remoteDocument))), QStringList{QStringLiteral("value True")});
}

TEST_F(ChainedCallsTest, PostedCallsRunBeforeTheChain)
{
    document->script = {{QStringLiteral("Saved"), Answer::True}};
    // The posted Saved goes with the chain in one round trip and runs first, so the log shows
    // document.Saved before the chain's Execute, Found and Saved; every scripted answer besides
    // Saved is false.
    remoteDocument.post(QStringLiteral("Saved"));
    log->clear();
    const std::uint64_t trips = connection->roundTrips();
    execute(remoteFind, foundThenSaved(remoteFind, remoteDocument));
    EXPECT_EQ(connection->roundTrips(), trips + 1);
    EXPECT_EQ(*log, (QStringList{QStringLiteral("document.Saved"), QStringLiteral("find.Execute"), QStringLiteral("find.Found"),
                                 QStringLiteral("document.Saved")}));
}

TEST_F(ChainedCallsTest, AFollowUpOfAnotherConnectionIsAskedOnItsOwn)
{
    // The Saved follow-up names an object from a second connection to the same server, so it
    // cannot join the chain's request: the first connection makes two round trips and the second
    // makes one, while the calls and answers are still those made one by one.
    ServedPair otherPair{server};
    const std::shared_ptr<HostConnection> other = otherPair.open();
    const OleObject otherDocument = other->root().getObject(QStringLiteral("Document"));
    log->clear();
    const std::uint64_t trips = connection->roundTrips();
    const std::uint64_t otherTrips = other->roundTrips();
    const ChainAnswers answers = execute(remoteFind, foundThenSaved(remoteFind, otherDocument));
    EXPECT_EQ(readAll(answers), (QStringList{QStringLiteral("value False"), QStringLiteral("value False"), QStringLiteral("value False")}));
    EXPECT_EQ(*log, (QStringList{QStringLiteral("find.Execute"), QStringLiteral("find.Found"), QStringLiteral("document.Saved")}));
    EXPECT_EQ(connection->roundTrips(), trips + 2);
    EXPECT_EQ(other->roundTrips(), otherTrips + 1);
}

TEST_F(ChainedCallsTest, AGoneHostFailsTheCallAndEveryFollowUpItReaches)
{
    // After close, both the call and the one follow-up it reaches raise ServerFault, and Found's
    // raise ends the chain before Saved.
    connection->close();
    const ChainAnswers answers = execute(remoteFind, foundThenSaved(remoteFind, remoteDocument));
    EXPECT_EQ(raisedBy([&] { answers.value(); }), ServerFault);
    ASSERT_EQ(answers.followUpsRun(), 1) << "a raised Found ends the chain";
    EXPECT_EQ(raisedBy([&] { answers.followUp(0); }), ServerFault);
}

// A series of links, each searching its own text: the host runs each link
// only while the ones before it found nothing (Execute false, Found false,
// Saved as it was), and stops after the first that answers otherwise, so it
// makes exactly the calls of the links made one by one in this process.
TEST_F(ChainedCallsTest, ASeriesRunsEachLinkOnlyWhileTheOnesBeforeFoundNothing)
{
    // linksRun counts the links that ran, including the first one that answered otherwise.
    struct Case {
        const char* name;
        QHash<QString, Answer> find;
        QHash<QString, Answer> document;
        int linksRun;
    };
    // For example, a true b.Found makes link b answer otherwise, so links a and b run, giving 2; a
    // false c.Saved ends the series at c, giving 3; and a true Execute in the last link still
    // leaves all 4 run.
    const Case cases[] = {
        {"every link finds nothing", {}, {}, 4},
        {"the first link finds", {{QStringLiteral("a.Execute"), Answer::True}}, {}, 1},
        {"a middle link's Found says true", {{QStringLiteral("b.Found"), Answer::True}}, {}, 2},
        {"a middle link changes Saved", {}, {{QStringLiteral("c.Saved"), Answer::False}}, 3},
        {"a middle link's Execute raises", {{QStringLiteral("b.Execute"), Answer::Raise}}, {}, 2},
        {"a middle link's Execute gives no Boolean", {{QStringLiteral("c.Execute"), Answer::Text}}, {}, 3},
        {"the last link's Found raises", {{QStringLiteral("d.Found"), Answer::Raise}}, {}, 4},
        {"the last link finds", {{QStringLiteral("d.Execute"), Answer::True}}, {}, 4},
    };
    const QStringList texts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    // With Saved true by default and Execute and Found false, every link answers as expected, so a
    // link ends the series only where a case's byText says otherwise.
    document->script = {{QStringLiteral("Saved"), Answer::True}};
    for (const Case& c : cases) {
        find->byText = c.find;
        document->byText = c.document;
        const auto run = [&](const OleObject& findObject, const OleObject& documentObject) {
            log->clear();
            ChainSeries series;
            for (const QString& findText : texts) {
                // The same loop serves both runs, stopped() being asked before each add as a
                // caller would ask it, so the loop itself cannot be what makes the two runs
                // differ.
                if (series.stopped())
                    break;
                addLink(series, findObject, documentObject, findText);
            }
            QStringList answers;
            // finish gives one ChainAnswers per link that ran, each written as its answers joined
            // by commas.
            for (const ChainAnswers& link : series.finish())
                answers.append(readAll(link).join(u','));
            return std::make_pair(*log, answers);
        };
        // Objects of this process do not travel together, so the first run is the one-by-one
        // reference, while remote handles on one connection do travel together.
        EXPECT_FALSE(ChainSeries::travelsTogether(OleObject(find), foundThenSaved(OleObject(find), OleObject(document))));
        EXPECT_TRUE(ChainSeries::travelsTogether(remoteFind, foundThenSaved(remoteFind, remoteDocument)));
        const auto oneByOne = run(OleObject(find), OleObject(document));
        const std::uint64_t trips = connection->roundTrips();
        const auto together = run(remoteFind, remoteDocument);
        // The whole series, however many links run, costs one round trip.
        EXPECT_EQ(connection->roundTrips(), trips + 1) << c.name;
        EXPECT_EQ(together.first, oneByOne.first) << c.name;
        EXPECT_EQ(together.second, oneByOne.second) << c.name;
        EXPECT_EQ(together.second.size(), c.linksRun) << c.name;
    }
}

// Links that repeat the one before with other values (and posted calls
// before each, as a glossary's lines have) run with their own values: the
// host makes the calls one by one would make, with the same arguments.
TEST_F(ChainedCallsTest, LinksThatRepeatTheOneBeforeRunWithTheirOwnValues)
{
    document->script = {{QStringLiteral("Saved"), Answer::True}};
    // Each line repeats the one before it or changes a value, including a zero's sign and a
    // missing Replace, and d passes Replace as text instead of a number.
    const QList<std::pair<QString, OleVariant>> lines = {
        {QStringLiteral("a"), 2}, {QStringLiteral("a"), 2},     {QStringLiteral("a"), 3},
        {QStringLiteral("b"), 3}, {QStringLiteral("c"), -0.0}, {QStringLiteral("c"), 0.0},
        {QStringLiteral("c"), OleVariant::missing()},           {QStringLiteral("d"), "2"},
    };
    for (const bool stopAtC : {false, true}) {
        // With c.Found true, the series stops at the first c line, the fifth, so 5 Executes are
        // recorded instead of 8.
        find->byText = stopAtC ? QHash<QString, Answer>{{QStringLiteral("c.Found"), Answer::True}} : QHash<QString, Answer>{};
        const auto run = [&](const OleObject& findObject, const OleObject& documentObject) {
            log->clear();
            find->executed.clear();
            ChainSeries series;
            for (const auto& [text, replace] : lines) {
                if (series.stopped())
                    break;
                // A posted Saved goes before every link, so the log shows it ahead of each
                // Execute.
                documentObject.post(QStringLiteral("Saved"));
                series.add(findObject, QStringLiteral("Execute"), {},
                           {{QStringLiteral("FindText"), text}, {QStringLiteral("Replace"), replace}},
                           foundThenSaved(findObject, documentObject), ChainAfterCallError::GoOn, {false, true});
            }
            QStringList answers;
            for (const ChainAnswers& link : series.finish())
                answers.append(readAll(link).join(u','));
            // The log, each Execute's arguments and the answers are all compared, so a repeated
            // link that replayed old values would show.
            return std::make_tuple(*log, find->executed, answers);
        };
        const auto oneByOne = run(OleObject(find), OleObject(document));
        const std::uint64_t trips = connection->roundTrips();
        const auto together = run(remoteFind, remoteDocument);
        EXPECT_EQ(connection->roundTrips(), trips + 1);
        EXPECT_EQ(std::get<0>(together), std::get<0>(oneByOne));
        EXPECT_EQ(std::get<1>(together), std::get<1>(oneByOne));
        EXPECT_EQ(std::get<2>(together), std::get<2>(oneByOne));
        EXPECT_EQ(std::get<1>(together).size(), stopAtC ? 5 : lines.size()) << stopAtC;
        // A zero's sign is a value of its own.
        EXPECT_TRUE(std::get<1>(together).value(4).startsWith(QStringLiteral("8:c 5:-"))) << stopAtC;
        if (!stopAtC) {
            EXPECT_FALSE(std::get<1>(together).value(5).startsWith(QStringLiteral("8:c 5:-")));
        }
    }
}

// A link added again (ChainSeries::addAgain) makes the calls of the link
// before it, the calls posted before that one included, with its own
// values: Word sees what the caller posting and adding each line would make.
TEST_F(ChainedCallsTest, ALinkAddedAgainMakesTheCallsOfTheOneBeforeWithItsValues)
{
    // Saved is true again, so every link goes on unless c.Found is made true.
    document->script = {{QStringLiteral("Saved"), Answer::True}};
    const QList<std::pair<QString, OleVariant>> lines = {
        {QStringLiteral("a"), 2}, {QStringLiteral("b"), 2}, {QStringLiteral("b"), 3},
        {QStringLiteral("c"), -0.0}, {QStringLiteral("d"), 0.0}, {QStringLiteral("e"), OleVariant::missing()},
    };
    // Builds the named arguments of one line, FindText first and then Replace.
    const auto named = [](const QString& text, const OleVariant& replace) {
        return QList<NamedArgument>{{QStringLiteral("FindText"), text}, {QStringLiteral("Replace"), replace}};
    };
    for (const bool stopAtC : {false, true}) {
        find->byText = stopAtC ? QHash<QString, Answer>{{QStringLiteral("c.Found"), Answer::True}} : QHash<QString, Answer>{};
        const auto run = [&](const OleObject& findObject, const OleObject& documentObject, bool again) {
            log->clear();
            find->executed.clear();
            ChainSeries series;
            qsizetype added = 0;
            for (const auto& [text, replace] : lines) {
                if (series.stopped())
                    break;
                // In the remote run, every line after the first is added again without posting its
                // own Saved; the logs must still match the reference run, so addAgain makes the
                // posted Saved of the link before it too.
                if (added > 0 && again) {
                    EXPECT_TRUE(series.addAgain(findObject, QStringLiteral("Execute"), named(text, replace))) << text.toStdString();
                } else {
                    documentObject.post(QStringLiteral("Saved"));
                    series.add(findObject, QStringLiteral("Execute"), {}, named(text, replace),
                               foundThenSaved(findObject, documentObject), ChainAfterCallError::GoOn, {false, true});
                }
                ++added;
            }
            QStringList answers;
            for (const ChainAnswers& link : series.finish())
                answers.append(readAll(link).join(u','));
            return std::make_tuple(*log, find->executed, answers);
        };
        // The reference run posts Saved and adds every line on its own.
        const auto oneByOne = run(OleObject(find), OleObject(document), false);
        const std::uint64_t trips = connection->roundTrips();
        const auto together = run(remoteFind, remoteDocument, true);
        EXPECT_EQ(connection->roundTrips(), trips + 1);
        EXPECT_EQ(std::get<0>(together), std::get<0>(oneByOne)) << stopAtC;
        EXPECT_EQ(std::get<1>(together), std::get<1>(oneByOne)) << stopAtC;
        EXPECT_EQ(std::get<2>(together), std::get<2>(oneByOne)) << stopAtC;
        // With c.Found true, the first c line, the fourth, is the last one run: 4 Executes instead
        // of 6.
        EXPECT_EQ(std::get<1>(together).size(), stopAtC ? 4 : lines.size()) << stopAtC;
    }
}

// Lines added again change any of their call's values, a few, all or none,
// at any place (a real's sign alone included): over series of every length,
// each on the connection after the one before, the host makes the calls
// the lines made one by one make, with the same values, and stops at the
// first line whose answers differ from those expected.
TEST_F(ChainedCallsTest, LinesAddedAgainWithAnyValuesChangedMakeTheCallsOfLinesMadeOneByOne)
{
    // Five parameters widen Execute's arguments, so a line can change any mix of them.
    const QStringList parameters = {QStringLiteral("FindText"), QStringLiteral("MatchCase"), QStringLiteral("Replace"),
                                    QStringLiteral("ReplaceWith"), QStringLiteral("Forward")};
    // Each parameter's choices mix types and edge values: missing for MatchCase, 2 both as a
    // number and as text for Replace, an empty ReplaceWith, and both zeros for Forward.
    const QList<QList<OleVariant>> choices = {
        {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
        {true, false, OleVariant::missing()},
        {1, 2, QStringLiteral("2")},
        {QStringLiteral("x"), QStringLiteral(""), QStringLiteral("y z")},
        {0.0, -0.0, 1.5},
    };
    // wideFind shares the fixture's log and text, and the document serves both the fixture's host
    // and this second one, which is made so that Execute takes all five names.
    const auto wideFind = std::make_shared<ScriptedObject>(
        QStringLiteral("find"), log, QStringList{QStringLiteral("Execute"), QStringLiteral("Found")}, text, parameters);
    document->script = {{QStringLiteral("Saved"), Answer::True}};
    ServedPair widePair{std::make_shared<HostServer>(std::make_shared<ChainRoot>(wideFind, document))};
    const std::shared_ptr<HostConnection> wideConnection = widePair.open();
    const OleObject wideRoot = wideConnection->root();
    const OleObject remoteWideFind = wideRoot.getObject(QStringLiteral("Find"));
    const OleObject remoteWideDocument = wideRoot.getObject(QStringLiteral("Document"));

    // A fixed seed makes every round come out the same on each run, so a failing round can be
    // found again by its number.
    std::mt19937 random(20240611);
    const auto pick = [&](qsizetype count) { return static_cast<qsizetype>(random() % static_cast<std::uint32_t>(count)); };
    for (int round = 0; round < 60; ++round) {
        // Each line: the one before with 0 to all values chosen again.
        QList<QList<OleVariant>> lines;
        // Rounds 0 to 49 make 1 to 12 lines each, and the last ten make 1 to 80.
        const qsizetype length = 1 + pick(round < 50 ? 12 : 80);
        for (qsizetype i = 0; i < length; ++i) {
            QList<OleVariant> values;
            if (lines.isEmpty()) {
                for (const QList<OleVariant>& pool : choices)
                    values.append(pool[pick(pool.size())]);
            } else {
                values = lines.last();
                // pick(6) gives 0 to 5 changes at random places; a place may be picked twice or
                // get its old value back, so a line can equal the one before it.
                for (qsizetype change = pick(parameters.size() + 1); change > 0; --change) {
                    const qsizetype place = pick(parameters.size());
                    values[place] = choices[place][pick(choices[place].size())];
                }
            }
            lines.append(values);
        }
        // A line searching "c" finds it in a series out of three: the series stops there.
        const bool stopAtC = round % 3 == 0;
        wideFind->byText = stopAtC ? QHash<QString, Answer>{{QStringLiteral("c.Found"), Answer::True}} : QHash<QString, Answer>{};
        const auto named = [&](const QList<OleVariant>& values) {
            QList<NamedArgument> arguments;
            for (qsizetype k = 0; k < parameters.size(); ++k)
                arguments.append({parameters[k], values[k]});
            return arguments;
        };
        const auto run = [&](const OleObject& findObject, const OleObject& documentObject, bool again) {
            log->clear();
            wideFind->executed.clear();
            ChainSeries series;
            bool first = true;
            for (const QList<OleVariant>& values : lines) {
                if (series.stopped())
                    break;
                if (!first && again) {
                    EXPECT_TRUE(series.addAgain(findObject, QStringLiteral("Execute"), named(values)));
                } else {
                    // The reference run posts Saved and Found before each link, so lines added
                    // again must make both posts as well.
                    documentObject.post(QStringLiteral("Saved"));
                    findObject.post(QStringLiteral("Found"));
                    series.add(findObject, QStringLiteral("Execute"), {}, named(values),
                               foundThenSaved(findObject, documentObject), ChainAfterCallError::GoOn, {false, true});
                }
                first = false;
            }
            QStringList answers;
            for (const ChainAnswers& link : series.finish())
                answers.append(readAll(link).join(u','));
            return std::make_tuple(*log, wideFind->executed, answers);
        };
        // The trace adds the round and its number of lines to any failure.
        SCOPED_TRACE(::testing::Message() << "round " << round << ", " << length << " lines");
        const auto oneByOne = run(OleObject(wideFind), OleObject(document), false);
        const std::uint64_t trips = wideConnection->roundTrips();
        const auto together = run(remoteWideFind, remoteWideDocument, true);
        EXPECT_EQ(wideConnection->roundTrips(), trips + 1);
        EXPECT_EQ(std::get<0>(together), std::get<0>(oneByOne));
        EXPECT_EQ(std::get<1>(together), std::get<1>(oneByOne));
        EXPECT_EQ(std::get<2>(together), std::get<2>(oneByOne));
        const auto firstC = std::find_if(lines.begin(), lines.end(),
                                         [](const QList<OleVariant>& values) { return values[0].toString() == QLatin1String("c"); });
        // If c first appears at index 2, for instance, a stopping round makes 3 Executes; in other
        // rounds, or without a c, every line runs.
        const qsizetype made = stopAtC && firstC != lines.end() ? firstC - lines.begin() + 1 : lines.size();
        EXPECT_EQ(std::get<1>(together).size(), made);
    }
}

// Where the calls before cannot be made again as they were, nothing is
// added and the caller adds the link itself.
TEST_F(ChainedCallsTest, ALinkIsAddedAgainOnlyWhereTheLinkBeforeCanBeMadeAgain)
{
    document->script = {{QStringLiteral("Saved"), Answer::True}};
    // Only FindText is named, so a later call that names Replace differs in its argument names.
    const QList<NamedArgument> args{{QStringLiteral("FindText"), QStringLiteral("x")}};
    // first adds the link that the refused cases try to repeat.
    const auto first = [&](ChainSeries& series, const OleObject& findObject) {
        series.add(findObject, QStringLiteral("Execute"), {}, args, foundThenSaved(findObject, remoteDocument),
                   ChainAfterCallError::GoOn, {false, true});
    };
    const struct {
        const char* name;
        std::function<bool(ChainSeries&)> again;
    } cases[] = {
        {"a series of this process", [&](ChainSeries& s) {
             // A series of objects in this process does not travel together, so there is nothing
             // for addAgain to repeat.
             s.add(OleObject(find), QStringLiteral("Execute"), {}, args, foundThenSaved(OleObject(find), OleObject(document)),
                   ChainAfterCallError::GoOn, {false, true});
             return s.addAgain(OleObject(find), QStringLiteral("Execute"), args);
         }},
        {"no link yet", [&](ChainSeries& s) { return s.addAgain(remoteFind, QStringLiteral("Execute"), args); }},
        {"another member", [&](ChainSeries& s) {
             first(s, remoteFind);
             return s.addAgain(remoteFind, QStringLiteral("Found"), args);
         }},
        {"another object", [&](ChainSeries& s) {
             first(s, remoteFind);
             return s.addAgain(remoteDocument, QStringLiteral("Execute"), args);
         }},
        {"another argument name", [&](ChainSeries& s) {
             first(s, remoteFind);
             return s.addAgain(remoteFind, QStringLiteral("Execute"), {{QStringLiteral("Replace"), 1}});
         }},
        {"one argument more", [&](ChainSeries& s) {
             first(s, remoteFind);
             return s.addAgain(remoteFind, QStringLiteral("Execute"), {args[0], {QStringLiteral("Replace"), 1}});
         }},
        {"an object as a value", [&](ChainSeries& s) {
             first(s, remoteFind);
             return s.addAgain(remoteFind, QStringLiteral("Execute"), {{QStringLiteral("FindText"), OleVariant(remoteDocument)}});
         }},
        {"a call posted since", [&](ChainSeries& s) {
             first(s, remoteFind);
             // The call posted after the first link would not be made again as it was, so addAgain
             // is refused.
             remoteDocument.post(QStringLiteral("Saved"));
             return s.addAgain(remoteFind, QStringLiteral("Execute"), args);
         }},
        {"a posted get that binds an object", [&](ChainSeries& s) {
             const OleObject promised = root.postGetObject(QStringLiteral("Find"));
             first(s, remoteFind);
             return s.addAgain(remoteFind, QStringLiteral("Execute"), args);
         }},
    };
    // Every case must be refused; finish then sends whatever was added, so no series is left
    // waiting.
    for (const auto& c : cases) {
        ChainSeries series;
        EXPECT_FALSE(c.again(series)) << c.name;
        series.finish();
    }
    // And where it can, a link made again runs as the one before.
    ChainSeries series;
    first(series, remoteFind);
    // With nothing in between, repeating the link is accepted, and finish runs both links, making
    // Execute twice.
    EXPECT_TRUE(series.addAgain(remoteFind, QStringLiteral("Execute"), args));
    log->clear();
    EXPECT_EQ(series.finish().size(), 2);
    EXPECT_EQ(log->count(QStringLiteral("find.Execute")), 2);
}

TEST_F(ChainedCallsTest, APostedCallsErrorEndsASeriesAtItsLink)
{
    document->script = {{QStringLiteral("Saved"), Answer::True}};
    ChainSeries series;
    // Link a runs fully, its answers being false, false and true as expected; the posted Fail then
    // goes ahead of link b and its error becomes b's answer, and c never runs, so there are two
    // answers and only a's three calls in the log.
    addLink(series, remoteFind, remoteDocument, QStringLiteral("a"));
    root.post(QStringLiteral("Fail"));
    addLink(series, remoteFind, remoteDocument, QStringLiteral("b"));
    addLink(series, remoteFind, remoteDocument, QStringLiteral("c"));
    log->clear();
    const QList<ChainAnswers> answers = series.finish();
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(readAll(answers[1]), QStringList{QStringLiteral("EOleException 80020009 \"posted failed.\" posted by \"Fail\"")});
    EXPECT_EQ(*log, (QStringList{QStringLiteral("find.Execute"), QStringLiteral("find.Found"), QStringLiteral("document.Saved")}));
}

TEST_F(ChainedCallsTest, AnObjectPromisedInALinkThatNeverRanRaises)
{
    find->byText = {{QStringLiteral("a.Execute"), Answer::True}};
    ChainSeries series;
    addLink(series, remoteFind, remoteDocument, QStringLiteral("a"));
    // The object promised between the links belongs to link b; a true a.Execute ends the series at
    // a, so neither b nor the get ever runs, and using the promise raises E_FAIL_ with the text
    // checked below.
    const OleObject promised = root.postGetObject(QStringLiteral("Find"));
    addLink(series, remoteFind, remoteDocument, QStringLiteral("b"));
    EXPECT_EQ(series.finish().size(), 1);
    EXPECT_EQ(raisedBy([&] { promised.get(QStringLiteral("Found")); }),
              Raised(QStringLiteral("EOleSysError"), E_FAIL_, QStringLiteral("The call did not run: a call before it answered otherwise")));
    // The connection goes on.
    EXPECT_EQ(readAll(execute(remoteFind, foundThenSaved(remoteFind, remoteDocument))).first(), QStringLiteral("value False"));
}

TEST_F(ChainedCallsTest, ASeriesToAGoneHostRaisesAsACallWould)
{
    ChainSeries series;
    addLink(series, remoteFind, remoteDocument, QStringLiteral("a"));
    addLink(series, remoteFind, remoteDocument, QStringLiteral("b"));
    // Closing before finish means the links were never sent: finish raises ServerFault, and no
    // scripted member ran.
    connection->close();
    EXPECT_EQ(raisedBy([&] { series.finish(); }), ServerFault);
    EXPECT_TRUE(log->isEmpty());
}

TEST_F(ChainedCallsTest, NoOtherCallGoesWhileLinksWait)
{
    ChainSeries series;
    addLink(series, remoteFind, remoteDocument, QStringLiteral("a"));
    // While a link waits for finish, a direct get on the same connection is refused with
    // EOleSysError, and the link still makes all three of its calls at finish.
    EXPECT_THROW(remoteDocument.get(QStringLiteral("Saved")), EOleSysError);
    log->clear();
    EXPECT_EQ(series.finish().size(), 1);
    EXPECT_EQ(log->size(), 3);
}

} // namespace
