/*
 * Drives TSharePoint's log-on through a scripted connection table that SetUp installs in place of
 * the platform one and TearDown removes again. Each add answers with the next scripted code, and a
 * success registers the connection, so later user look-ups and cancels find it. The tests check
 * which names Auth tries and with which flags, how it climbs from a file to parent folders, and
 * how it handles conflicts, forced reconnects and a URL given instead of a UNC name. They also
 * check how errors are joined and logged, and how work events nest and reach the main thread.
 */
#include "sharepoint/sharepoint.h"

#include "foundation/windows/progress_dialog.h"
#include "platform/rtl/exception.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/net_errors.h"
#include "tests/foundation/log_capture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

namespace scribane {
namespace {

using platform::NetCredentials;

// A connection table that records its calls and answers adds from a script
// (0 and a new connection once the script is used up).
class ScriptedConnections : public platform::INetConnections {
public:
    // Logs the call without the password, which goes to its own list, then answers with the next
    // scripted code, 0 once the script is empty. Only a 0 registers the connection, under the
    // normalised key, so a failed add leaves nothing for getUser to find.
    std::uint32_t addConnection(const QString& remoteName, const QString& password, const QString& userName,
                                std::uint32_t flags) override
    {
        calls << QStringLiteral("add %1 %2 %3").arg(remoteName, userName).arg(flags);
        passwords << password;
        std::uint32_t code = 0;
        if (!addCodes.empty()) {
            code = addCodes.front();
            addCodes.pop_front();
        }
        if (code == 0)
            connected[key(remoteName)] = {remoteName, userName};
        return code;
    }
    // Reports the user of a registered connection; any other name gets NET_ERROR_NOT_CONNECTED, as
    // folders without a connection do during a climb.
    std::uint32_t getUser(const QString& name, QString* userName) override
    {
        const auto found = connected.find(key(name));
        if (found == connected.end())
            return platform::NET_ERROR_NOT_CONNECTED;
        *userName = found->second.second;
        return 0;
    }
    // Flags and force are ignored; the name is logged as given, and the answer depends only on
    // whether its key was registered.
    std::uint32_t cancelConnection(const QString& name, std::uint32_t, bool) override
    {
        calls << QStringLiteral("cancel ") + name;
        return connected.erase(key(name)) ? 0 : platform::NET_ERROR_NOT_CONNECTED;
    }
    // Names come back as stored, ordered by key since the map is sorted.
    std::uint32_t enumConnections(QStringList* remoteNames) override
    {
        calls << QStringLiteral("enum");
        remoteNames->clear();
        for (const auto& [k, value] : connected)
            *remoteNames << value.first;
        return 0;
    }
    // No stored credentials are ever offered, so Auth works only with what it is given.
    std::optional<NetCredentials> credentialsFor(const QString&) override { return std::nullopt; }

    static QString key(QString name)
    {
        while (name.endsWith(QLatin1Char('\\')))
            name.chop(1);
        return name.toLower();
    }
    // Only the add calls, in order, leaving out enum and cancel.
    QStringList adds() const { return calls.filter(QRegularExpression(QStringLiteral("^add "))); }

    // Codes for the coming adds, used front first.
    std::deque<std::uint32_t> addCodes;
    // Registered connections: key to the name as added and its user. Tests seed it directly to
    // fake a connection made earlier.
    std::map<QString, std::pair<QString, QString>> connected;
    QStringList calls;
    // The passwords of all adds, in order, kept apart from calls.
    QStringList passwords;
};

class SharePointLogOn : public ::testing::Test {
protected:
    // SetNetConnections hands back the table it replaces, kept for TearDown.
    void SetUp() override { previous = platform::SetNetConnections(table); }
    void TearDown() override { platform::SetNetConnections(previous); }

    std::shared_ptr<ScriptedConnections> table = std::make_shared<ScriptedConnections>();
    std::shared_ptr<platform::INetConnections> previous;
    // A file target three levels below the server part.
    const QString file = QStringLiteral(R"(\\h@SSL\sites\lib\a.docx)");
};

TEST_F(SharePointLogOn, AConnectionUnderTheSameUserIsKept)
{
    // Seeds a connection for the file's grandparent folder under user u, as if it had been made
    // earlier.
    table->connected[ScriptedConnections::key(QStringLiteral(R"(\\h@SSL\sites\)"))] = {QStringLiteral(R"(\\h@SSL\sites\)"),
                                                                                        QStringLiteral("u")};
    TSharePoint sp(false, false);
    // A connection the same user already holds on the way up is kept: no add is made and no error
    // is kept.
    EXPECT_TRUE(sp.Auth(file, QStringLiteral("u"), QStringLiteral("p"), true, TErrorBehavior::ebIgnore, false));
    EXPECT_TRUE(table->adds().isEmpty());
    EXPECT_TRUE(sp.GetErrors().isEmpty());
    // No connection and no user: nothing to do either.
    table->connected.clear();
    EXPECT_TRUE(sp.Auth(file, QString(), QString(), true, TErrorBehavior::ebIgnore, false));
    EXPECT_TRUE(table->adds().isEmpty());
}

TEST_F(SharePointLogOn, AFileTargetClimbsToItsFolder)
{
    // The file name is refused as not a directory, so the next add targets its folder, which
    // succeeds.
    table->addCodes = {platform::NET_ERROR_DIRECTORY, 0};
    TSharePoint sp(false, false);
    EXPECT_TRUE(sp.Auth(file, QStringLiteral("u"), QStringLiteral("p"), false, TErrorBehavior::ebIgnore, false));
    // The file is first tried as it is; the folder keeps a trailing backslash. Without
    // remembering, the flag is 4.
    EXPECT_EQ(table->adds(), (QStringList{QStringLiteral(R"(add \\h@SSL\sites\lib\a.docx u 4)"),
                                          QStringLiteral(R"(add \\h@SSL\sites\lib\ u 4)")}));
    EXPECT_TRUE(sp.GetErrors().isEmpty());
}

TEST_F(SharePointLogOn, FlagsFollowTheCredentialsAndRemembering)
{
    TSharePoint sp(false, false);
    // Remembering with a password gives flag 1; the second call remembers with no password and
    // gives 16.
    EXPECT_TRUE(sp.Auth(QStringLiteral(R"(\\h\a\*.docx)"), QStringLiteral("u"), QStringLiteral("p"), true,
                        TErrorBehavior::ebIgnore, false));
    EXPECT_TRUE(sp.Auth(QStringLiteral(R"(\\k\b\)"), QStringLiteral("u"), QString(), true, TErrorBehavior::ebIgnore,
                        false));
    // The mask is stripped: the folder is the target.
    EXPECT_EQ(table->adds(), (QStringList{QStringLiteral(R"(add \\h\a\ u 1)"), QStringLiteral(R"(add \\k\b\ u 16)")}));
}

TEST_F(SharePointLogOn, UnreachableUpToTheTopTerminates)
{
    // Five failures are scripted, but only four are used because the climb stops at the server.
    table->addCodes = {53, 53, 53, 53, 53};
    testing::LogCapture log(llDebug);
    TSharePoint sp(false, false);
    try {
        // With ebRaiseException the failure becomes an exception carrying all the errors.
        sp.Auth(file, QStringLiteral("u"), QStringLiteral("p"), true, TErrorBehavior::ebRaiseException, false);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(
            R"x(SharePoint Operation "Authenticate" on remote file "\\h@SSL\sites\lib\a.docx (\\h@SSL\sites\lib\a.docx)" failed with error(s): )x")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("53: The network path was not found. at Auth\\API:WNetAddConnection2")))
            << e.message().toStdString();
    }
    // Every parent up to the server, never "\\".
    EXPECT_EQ(table->adds().size(), 4);
    EXPECT_TRUE(table->adds().last().startsWith(QStringLiteral(R"(add \\h@SSL\ )")));
    EXPECT_TRUE(log.entries().filter(QStringLiteral("none worked. Terminating.")).size() == 1);
    // A failed log-on leaves no working path.
    EXPECT_TRUE(sp.WorkingPath().isEmpty());
}

TEST_F(SharePointLogOn, ACredentialConflictIsClosedAndRetriedOnce)
{
    // A connection under another user on the same server, so the conflict handling has something
    // to close.
    table->connected[ScriptedConnections::key(QStringLiteral(R"(\\h\other)"))] = {QStringLiteral(R"(\\h\other)"),
                                                                                   QStringLiteral("x")};
    // A conflict on the first add, then success on the retry.
    table->addCodes = {platform::NET_ERROR_SESSION_CREDENTIAL_CONFLICT, 0};
    TSharePoint sp(false, false);
    EXPECT_TRUE(sp.Auth(QStringLiteral(R"(\\h\lib\)"), QStringLiteral("u"), QStringLiteral("p"), true,
                        TErrorBehavior::ebIgnore, false));
    EXPECT_EQ(table->adds().size(), 2);
    // The path had no connection: closing climbed and closed all of ours.
    EXPECT_TRUE(table->calls.contains(QStringLiteral(R"(cancel \\h\other)")));

    // Two conflicts: the retry is made only once, so the scripted 0 is never used and the log-on
    // fails with the conflict code 1219 in its errors.
    table->addCodes = {platform::NET_ERROR_SESSION_CREDENTIAL_CONFLICT, platform::NET_ERROR_SESSION_CREDENTIAL_CONFLICT,
                       0};
    // Clears the calls so the counts below cover only the second log-on.
    table->calls.clear();
    EXPECT_FALSE(sp.Auth(QStringLiteral(R"(\\j\lib\)"), QStringLiteral("u"), QStringLiteral("p"), true,
                         TErrorBehavior::ebIgnore, false));
    EXPECT_EQ(table->adds().size(), 2);
    EXPECT_TRUE(sp.GetErrors().contains(QStringLiteral("1219: ")));
}

TEST_F(SharePointLogOn, AForcedLogOnReconnectsWithoutAPlaceholder)
{
    // An existing connection to the file's folder, already under user u.
    table->connected[ScriptedConnections::key(QStringLiteral(R"(\\h\lib)"))] = {QStringLiteral(R"(\\h\lib)"),
                                                                                 QStringLiteral("u")};
    TSharePoint sp(false, false);
    // Forced (last argument true), so the connection is made afresh even though the same user
    // holds it.
    EXPECT_TRUE(sp.Auth(QStringLiteral(R"(\\h\lib\a.docx)"), QStringLiteral("u"), QStringLiteral("p"), true,
                        TErrorBehavior::ebIgnore, true));
    // Either spelling of the folder may be cancelled, since the table matches both to one key.
    EXPECT_TRUE(table->calls.contains(QStringLiteral(R"(cancel \\h\lib)")) ||
                table->calls.contains(QStringLiteral(R"(cancel \\h\lib\)")))
        << table->calls.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(table->adds().size(), 1);
    // One add carrying only the real password, so no placeholder connection was made in between.
    EXPECT_EQ(table->passwords, QStringList{QStringLiteral("p")});
}

TEST_F(SharePointLogOn, AnAddressInsteadOfAUncNameIsAProgrammingError)
{
    TSharePoint sp(false, false);
    int finished = 0;
    // Counts finish events to show that the step is closed even when the call throws.
    sp.OnFinishWork = [&](TSharePoint&) { ++finished; };
    try {
        // Rejected although the behaviour is ebIgnore: a URL is thrown as a programming error
        // regardless.
        sp.Auth(QStringLiteral("HTTPS://h/lib/a.docx"), QStringLiteral("u"), QStringLiteral("p"), true,
                TErrorBehavior::ebIgnore, false);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("PROGRAMMING ERROR: must provide a UNC path not URL. SharepointCallStack: Auth"));
    }
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(sp.WorkingPath().isEmpty());
    // The check comes before any call to the table.
    EXPECT_TRUE(table->calls.isEmpty());
}

TEST_F(SharePointLogOn, StepsShowTheirPathAndOnlyTheOutermostStartsAndFinishes)
{
    table->addCodes = {platform::NET_ERROR_LOGON_FAILURE};
    // With the second constructor argument true, a progress dialog titled SharePoint communication
    // must exist among the top-level widgets.
    TSharePoint sp(false, true);
    QStringList starts;
    QStringList progress;
    int finishes = 0;
    TfrmFakeModalProgressDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == QStringLiteral("SharePoint communication"))
            dialog = qobject_cast<TfrmFakeModalProgressDialog*>(widget);
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->btnCancel->isEnabled());
    QStringList dialogTexts;
    sp.OnStartWork = [&](TSharePoint&, const QString& text) { starts << text; };
    sp.OnProgressWork = [&](TSharePoint&, const QString& text) {
        progress << text;
        // Samples the dialog's label during each progress event, so the comparison below shows
        // that the label already holds each step's text when the event runs.
        dialogTexts << dialog->lblStatusMessage->text();
    };
    sp.OnFinishWork = [&](TSharePoint&) { ++finishes; };
    EXPECT_FALSE(sp.DeleteFile(QStringLiteral(R"(\\h\lib\a.docx)"), QStringLiteral("u"), QStringLiteral("p"), true,
                               TErrorBehavior::ebIgnore));
    // The nested Auth step raises progress, not a second start; only the outer DeleteFile starts
    // and finishes.
    EXPECT_EQ(starts, QStringList{QStringLiteral("DeleteFile - Please wait")});
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(progress.contains(QStringLiteral("DeleteFile - Auth - Please wait")));
    // A nested step's text puts the outer path before its own name, e.g. DeleteFile\Auth for the
    // API call made inside Auth.
    EXPECT_TRUE(progress.contains(QStringLiteral("DeleteFile\\Auth - WNetAddConnection2 - Please wait")));
    EXPECT_EQ(progress, dialogTexts);
    // The log-on failed: its error stays, the delete was not tried.
    EXPECT_TRUE(sp.GetErrors().contains(
        QStringLiteral("1326: The user name or password is incorrect. at DeleteFile\\Auth\\API:WNetAddConnection2")))
        << sp.GetErrors().toStdString();
    EXPECT_FALSE(progress.filter(QStringLiteral("API:DeleteFile")).size() > 0);
}

// A refused log-on: its reason leads the errors, before the routine
// entries of the climb up the folders (folders found without a connection,
// 2250; a name that is a file, 267), which the log keeps at debug level
// only. A log-on that succeeds after the climb logs no error at all.
TEST_F(SharePointLogOn, TheRefusalLeadsTheErrorsAndTheRoutineEntriesOfTheClimbAreDebugOnly)
{
    struct Case {
        std::deque<std::uint32_t> addCodes;
        bool succeeds;
    };
    const Case cases[] = {
        {{platform::NET_ERROR_LOGON_FAILURE}, false},
        {{platform::NET_ERROR_DIRECTORY, platform::NET_ERROR_LOGON_FAILURE}, false},
        {{platform::NET_ERROR_DIRECTORY, 0}, true},
        {{platform::NET_ERROR_DIRECTORY, platform::NET_ERROR_DIRECTORY, 0}, true},
    };
    for (const Case& test : cases) {
        // A fresh script per case, and the connections are cleared so a success in one case cannot
        // serve the next.
        table->addCodes = test.addCodes;
        table->connected.clear();
        // A new capture per case, at debug level so that the routine entries are seen.
        testing::LogCapture log(llDebug);
        TSharePoint sp(false, false);
        const bool ok = sp.Auth(file, QStringLiteral("u"), QStringLiteral("p"), true, TErrorBehavior::ebIgnore, false);
        EXPECT_EQ(ok, test.succeeds);
        const QString errors = sp.GetErrors();
        const QStringList entries = log.entries();
        if (!test.succeeds) {
            EXPECT_TRUE(errors.startsWith(
                QStringLiteral("1326: The user name or password is incorrect. at Auth\\API:WNetAddConnection2")))
                << errors.toStdString();
            // The climb's 2250 entries also stay in the errors, after the refusal.
            EXPECT_TRUE(errors.contains(QStringLiteral("2250: "))) << errors.toStdString();
            ASSERT_FALSE(entries.filter(QStringLiteral("2250: ")).isEmpty());
        }
        // Each directory refusal must leave exactly one debug 267 entry, e.g. two in the last
        // case.
        const std::size_t files = std::count(test.addCodes.begin(), test.addCodes.end(), platform::NET_ERROR_DIRECTORY);
        if (files > 0) {
            EXPECT_EQ(std::size_t(entries.filter(QRegularExpression(QStringLiteral("^Debug 267: The directory name is invalid."))).size()),
                      files)
                << entries.join(QLatin1Char('\n')).toStdString();
        }
        // Every entry with either code is a debug entry, apart from the final summary that lists
        // all the errors.
        for (const QString& code : {QStringLiteral("2250: "), QStringLiteral("267: ")}) {
            for (const QString& entry : entries.filter(code)) {
                EXPECT_TRUE(entry.startsWith(QStringLiteral("Debug ")) || entry.contains(QStringLiteral("failed with error(s)")))
                    << entry.toStdString();
            }
        }
        if (test.succeeds) {
            EXPECT_TRUE(entries.filter(QRegularExpression(QStringLiteral("^Error "))).isEmpty())
                << entries.join(QLatin1Char('\n')).toStdString();
        }
    }
}

TEST_F(SharePointLogOn, AWorkerThreadsEventsRunInTheMainThread)
{
    table->addCodes = {platform::NET_ERROR_LOGON_FAILURE};
    // First constructor argument true: the multi-threaded form, whose events are expected in the
    // main thread.
    TSharePoint sp(true, false);
    QThread* const main = QThread::currentThread();
    bool allInMain = true;
    int events = 0;
    sp.OnStartWork = [&](TSharePoint&, const QString&) { allInMain &= QThread::currentThread() == main; ++events; };
    sp.OnProgressWork = [&](TSharePoint&, const QString& text) {
        allInMain &= QThread::currentThread() == main;
        ++events;
        // Calls of a multi-threaded object are shown as "API:" calls.
        if (text.contains(QStringLiteral("WNetAddConnection2"))) {
            EXPECT_TRUE(text.contains(QStringLiteral(" - API:WNetAddConnection2 - "))) << text.toStdString();
        }
    };
    sp.OnFinishWork = [&](TSharePoint&) { allInMain &= QThread::currentThread() == main; ++events; };
    // Starts true so that the check below shows Auth really returned false.
    bool result = true;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        result = sp.Auth(QStringLiteral(R"(\\h\lib\)"), QStringLiteral("u"), QStringLiteral("p"), true,
                         TErrorBehavior::ebIgnore, false);
    }));
    worker->start();
    // qWaitFor keeps the main event loop running, which lets the worker's events be delivered
    // while it waits, for up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return worker->isFinished(); }, 20000));
    EXPECT_FALSE(result);
    // More than a start and a finish, so at least one progress event arrived.
    EXPECT_GT(events, 2);
    EXPECT_TRUE(allInMain);
}

TEST_F(SharePointLogOn, ErrorsAreJoinedWithoutQuotesAndTrimmed)
{
    // The subclass reaches the protected recording methods directly.
    struct Probe : TSharePoint {
        Probe() : TSharePoint(false, false) {}
        void run()
        {
            StartWork(QStringLiteral("Outer"));
            // Quotes in a step name are dropped and backslashes kept; the two step names are
            // joined with a backslash.
            StartWork(QStringLiteral(R"(with "quote" and \ slash)"));
            // Code 5 gets its system message and the current step path.
            RecordOSError(5);
            // A SOAP fault becomes one multi-line entry with no step path.
            RecordSoapFault(QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("r"),
                            QStringLiteral("l"), QStringLiteral("n"), QStringLiteral("o"));
            RecordError(QStringLiteral("third"));
            // Keeps the first two entries, so "third" is dropped.
            TrimErrors(2);
            // One finish for each start.
            FinishWork(false);
            FinishWork(false);
        }
    } probe;
    probe.run();
    // Entries are joined with a comma and nothing else.
    EXPECT_EQ(probe.GetErrors(),
              QStringLiteral(R"(5: Access is denied. at Outer\with quote and \ slash,)") +
                  QStringLiteral("FaultActor: a\r\n FaultCode: c\r\n FaultDetail: d\r\n FaultReason: r\r\n "
                                 "FaultReasonLang: l\r\n FaultNode: n\r\n FaultRole: o"));
}

} // namespace
} // namespace scribane
