// A call with follow-up gets (OleObject::callThenGet) goes to the host as one
// request, and the host makes exactly the calls the client would have made
// one by one: the same members in the same order, each follow-up only while
// the answers before it allow, errors kept where they were raised.

#include "wire_test_fixture.h"

#include "platform/olehost/remote_dispatch.h"
#include "tests/support/qt_printers.h"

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
class ScriptedObject : public DispatchObject {
public:
    ScriptedObject(QString name, CallLog log, const QStringList& members) : FName(std::move(name)), FLog(std::move(log))
    {
        for (const QString& member : members) {
            const auto run = [this, member](const Arguments&) { return answer(member); };
            if (member == QLatin1String("Execute"))
                addMethod(member, {QStringLiteral("FindText"), QStringLiteral("Replace")}, run);
            else
                addProperty(member, run);
        }
    }
    QHash<QString, Answer> script;

private:
    OleVariant answer(const QString& member)
    {
        FLog->append(FName + u'.' + member);
        switch (script.value(member, Answer::False)) {
        case Answer::True:
            return OleVariant(true);
        case Answer::False:
            return OleVariant(false);
        case Answer::Text:
            return OleVariant(QStringLiteral("neither"));
        case Answer::Raise:
            break;
        }
        throw EOleException(FName + u'.' + member + QStringLiteral(" failed."), DISP_E_EXCEPTION, QStringLiteral("Word"));
    }
    QString FName;
    CallLog FLog;
};

// The root hands out the two objects a chain works on.
class ChainRoot : public DispatchObject {
public:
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
    try {
        return QStringLiteral("value ") + read().toString();
    } catch (const EOleSysError& e) {
        return QStringLiteral("%1 %2 \"%3\" posted by \"%4\"").arg(e.className()).arg(static_cast<std::uint32_t>(e.errorCode()), 0, 16).arg(e.message(), e.postedMember());
    }
}

// Everything a chain gave back, as text.
QStringList readAll(const ChainAnswers& answers)
{
    QStringList all{readAnswer([&] { return answers.value(); })};
    for (qsizetype i = 0; i < answers.followUpsRun(); ++i)
        all.append(readAnswer([&] { return answers.followUp(i); }));
    return all;
}

class ChainedCallsTest : public ::testing::Test {
protected:
    CallLog log = std::make_shared<QStringList>();
    std::shared_ptr<ScriptedObject> find
        = std::make_shared<ScriptedObject>(QStringLiteral("find"), log, QStringList{QStringLiteral("Execute"), QStringLiteral("Found")});
    std::shared_ptr<ScriptedObject> document
        = std::make_shared<ScriptedObject>(QStringLiteral("document"), log, QStringList{QStringLiteral("Saved")});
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
        return {{findObject, QStringLiteral("Found"), FollowUpGet::AfterFalse},
                {documentObject, QStringLiteral("Saved"), FollowUpGet::AfterFalse}};
    }
    static ChainAnswers execute(const OleObject& findObject, const QList<FollowUpGet>& followUps,
                                ChainAfterCallError afterError = ChainAfterCallError::GoOn)
    {
        return findObject.callThenGet(QStringLiteral("Execute"), {},
                                      {{QStringLiteral("FindText"), QStringLiteral("cat")}, {QStringLiteral("Replace"), 2}},
                                      followUps, afterError);
    }
};

TEST_F(ChainedCallsTest, TheHostMakesTheCallsTheClientWouldMakeOneByOne)
{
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
        const auto run = [&](const OleObject& findObject, const OleObject& documentObject) {
            QList<FollowUpGet> followUps = foundThenSaved(findObject, documentObject);
            followUps[0].when = c.foundWhen;
            log->clear();
            const QStringList answers = readAll(execute(findObject, followUps, c.afterError));
            return std::make_pair(*log, answers);
        };
        const auto inProcess = run(OleObject(find), OleObject(document));
        const std::uint64_t trips = connection->roundTrips();
        const auto remote = run(remoteFind, remoteDocument);
        EXPECT_EQ(connection->roundTrips(), trips + 1) << c.name;
        EXPECT_EQ(inProcess.first, c.calls) << c.name;
        EXPECT_EQ(remote.first, c.calls) << c.name;
        EXPECT_EQ(remote.second, inProcess.second) << c.name;
        EXPECT_EQ(remote.second.size(), c.calls.size()) << c.name << ": an answer for every call made";
    }
}

TEST_F(ChainedCallsTest, ErrorsStayWithTheCallThatRaisedThem)
{
    find->script = {{QStringLiteral("Execute"), Answer::Raise}, {QStringLiteral("Found"), Answer::Raise}};
    const ChainAnswers answers = execute(remoteFind, foundThenSaved(remoteFind, remoteDocument));
    EXPECT_EQ(raisedBy([&] { answers.value(); }),
              Raised(QStringLiteral("EOleException"), DISP_E_EXCEPTION, QStringLiteral("find.Execute failed."), QStringLiteral("Word")));
    ASSERT_EQ(answers.followUpsRun(), 1);
    EXPECT_EQ(raisedBy([&] { answers.followUp(0); }),
              Raised(QStringLiteral("EOleException"), DISP_E_EXCEPTION, QStringLiteral("find.Found failed."), QStringLiteral("Word")));
    EXPECT_THROW(answers.followUp(1), EOleSysError) << "Saved never ran";
    EXPECT_EQ(*log, (QStringList{QStringLiteral("find.Execute"), QStringLiteral("find.Found")}));
}

TEST_F(ChainedCallsTest, APostedCallsErrorStopsTheChainBeforeItsCall)
{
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
    connection->close();
    const ChainAnswers answers = execute(remoteFind, foundThenSaved(remoteFind, remoteDocument));
    EXPECT_EQ(raisedBy([&] { answers.value(); }), ServerFault);
    ASSERT_EQ(answers.followUpsRun(), 1) << "a raised Found ends the chain";
    EXPECT_EQ(raisedBy([&] { answers.followUp(0); }), ServerFault);
}

} // namespace
