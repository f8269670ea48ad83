// Jobs whose Word runs in host processes: a host that hangs, crashes or is
// busy costs one document, not the job; Word is restarted in a new host and
// the job goes on. Only hosts the program started are ever ended, and only
// those of the job's: a host the user started, and any process that merely
// shares the host program's name, outlive every restart and Force close.

#include "tests/shell/word_host_fixture.h"

#include "shell/main_window/office_job_factory.h"

namespace scribane::testing {
namespace {

const QString restartedRow = QStringLiteral(": Microsoft Word restarted, reinit commencing");
const QString serverGone = QStringLiteral("The server threw an exception");
const QString callRejected = QStringLiteral("Call was rejected by callee");
const QString unreadable = QStringLiteral("Unable to read file");

class WordHostJob : public WordHostJobTest {
protected:
    // The rows of a document whose host went away in a search: the line's
    // and the document's, each with the gone host's text, then the
    // reconnection (row 10440), a row of the job's Word, not of the next
    // document.
    void expectGoneHostRows(const QString& lost, const QString& next)
    {
        const QStringList errors = shownTexts(window->errors);
        ASSERT_GE(errors.size(), 2) << errors.join('\n').toStdString();
        for (int i = 0; i + 1 < errors.size(); ++i) {
            EXPECT_EQ(row(window->errors, i).filename, lost) << errors[i].toStdString();
            EXPECT_TRUE(errors[i].contains(serverGone)) << errors[i].toStdString();
        }
        EXPECT_EQ(errors.back(), "App" + restartedRow);
        EXPECT_TRUE(row(window->errors, int(errors.size()) - 1).filename.isEmpty()) << next.toStdString();
    }
};

// A host hung in a search: the stall watch shows the not-responding dialog,
// whose countdown (5 s, box ticked) ends that host alone; the stuck document
// fails, the next one reconnects (row 10440) in a new host and is done.
TEST_F(WordHostJob, AHostHungInASearchIsEndedByTheDialogsCountdown)
{
    const QString a = makeDocument("a.docx", "the cat");
    const QString b = makeDocument("b.docx", "the cat");
    const QString c = makeDocument("c.docx", "the cat");
    hook("hang.Execute", "b.docx");
    auto settings = hostJob({a, b, c});
    settings->SetAutoKillSeconds(5);
    QPointer<TEmailThread> job = startJob(std::move(settings));

    bool shown = false;
    bool countdown = false;
    ASSERT_TRUE(runUntilJobEnds(job, [&] {
        if (shown || !hookTaken("hang.Execute"))
            return;
        // The host hangs: no search starts between two ticks of the watch.
        for (int tick = 0; tick < 3 && !window->flags()->messageShown; ++tick)
            window->TimeoutTimerTimer();
        shown = window->checkOffice && window->checkOffice->isVisible();
        if (!shown)
            return;
        countdown = window->checkOffice->autoKillTimer->isActive();
        window->checkOffice->restartLabel->setChecked(true);
        // The countdown runs on its own from here.
    }));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(countdown);
    EXPECT_FALSE(window->flags()->messageShown) << "the restart hid the dialog";

    const std::int64_t hung = recorder->hostOf("b.docx");
    ASSERT_NE(hung, 0);
    EXPECT_EQ(recorder->hostOf("a.docx"), hung);
    EXPECT_NE(recorder->hostOf("c.docx"), hung) << "the next document ran in a new host";
    EXPECT_TRUE(ended(hung));

    expectGoneHostRows(b, c);
    EXPECT_EQ(shownTexts(window->changed),
              QStringList({a + " - At least 1 change(s) made", c + " - At least 1 change(s) made"}));
    EXPECT_EQ(savedText(b), "the cat\r") << "the stuck document was not saved";
    EXPECT_EQ(savedText(c), "the dog\r");
    EXPECT_TRUE(noHostsLeft());
}

// Documents.Open, which the stall watch leaves alone, has a ceiling: past it
// the host is ended and the open fails as a gone host's; Word is restarted
// and the next document is done.
TEST_F(WordHostJob, AHostHungInOpenIsEndedAtTheCeiling)
{
    GetRegistration().SetWordOpenCeilingSeconds(3);
    const QString a = makeDocument("a.docx", "the cat");
    const QString b = makeDocument("b.docx", "the cat");
    const QString c = makeDocument("c.docx", "the cat");
    hook("hang.Open", "b.docx");
    QPointer<TEmailThread> job = startJob(hostJob({a, b, c}));
    ASSERT_TRUE(runUntilJobEnds(job));

    EXPECT_TRUE(hookTaken("hang.Open"));
    const std::int64_t hung = recorder->hostOf("b.docx");
    EXPECT_EQ(recorder->hostOf("a.docx"), hung);
    EXPECT_NE(recorder->hostOf("c.docx"), hung);
    EXPECT_TRUE(ended(hung));
    const QStringList errors = shownTexts(window->errors);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_EQ(row(window->errors, 0).filename, b);
    EXPECT_TRUE(errors[0].endsWith("-" + serverGone)) << errors[0].toStdString();
    EXPECT_EQ(savedText(c), "the dog\r");
    EXPECT_EQ(window->statusText->text(), "Complete. 2 documents changed (3 processed)");
}

// Unattended, nobody answers the not-responding dialog: every call has a
// ceiling (WordCallCeilingSeconds), past which the host is ended. The stuck
// document fails unchanged, and the next one is done in a new host.
TEST_F(WordHostJob, UnattendedAHostHungInASearchIsEndedAtTheCallCeiling)
{
    GetRegistration().SetWordCallCeilingSeconds(3);
    const QString a = makeDocument("a.docx", "the cat");
    const QString b = makeDocument("b.docx", "the cat");
    const QString c = makeDocument("c.docx", "the cat");
    hook("hang.Execute", "b.docx");
    QPointer<TEmailThread> job = TOfficeThread::startJob<TEmailThread>(hostJob({a, b, c}), window.data(), false);
    ASSERT_TRUE(runUntilJobEnds(job));
    GetRegistration().SetWordCallCeilingSeconds(0);

    EXPECT_TRUE(hookTaken("hang.Execute"));
    const std::int64_t hung = recorder->hostOf("b.docx");
    ASSERT_NE(hung, 0);
    EXPECT_NE(recorder->hostOf("c.docx"), hung);
    EXPECT_TRUE(ended(hung));
    expectGoneHostRows(b, c);
    EXPECT_EQ(savedText(a), "the dog\r");
    EXPECT_EQ(savedText(b), "the cat\r") << "the stuck document was not saved";
    EXPECT_EQ(savedText(c), "the dog\r");
    EXPECT_TRUE(noHostsLeft());
}

// A host that ends while it closes a document it has just saved: the
// document was saved, so it is a changed document, with a note of the
// failure; the next document reconnects (row 10440) in a new host.
TEST_F(WordHostJob, AHostThatEndsInCloseAfterASaveLeavesTheDocumentChanged)
{
    const QString a = makeDocument("a.docx", "the cat");
    const QString b = makeDocument("b.docx", "the cat");
    const QString c = makeDocument("c.docx", "the cat");
    hook("crash.Close", "b.docx");
    QPointer<TEmailThread> job = startJob(hostJob({a, b, c}));
    ASSERT_TRUE(runUntilJobEnds(job));

    EXPECT_TRUE(hookTaken("crash.Close"));
    EXPECT_EQ(shownTexts(window->changed),
              QStringList({a + " - At least 1 change(s) made", b + " - At least 1 change(s) made",
                           c + " - At least 1 change(s) made"}));
    EXPECT_EQ(savedText(b), "the dog\r");
    EXPECT_TRUE(shownTexts(window->infos)
                    .contains(b + ": Word failed while closing the document after saving it (" + serverGone +
                              "); the saved changes are kept"))
        << shownTexts(window->infos).join('\n').toStdString();
    EXPECT_EQ(shownTexts(window->errors), QStringList{"App" + restartedRow});
    EXPECT_NE(recorder->hostOf("c.docx"), recorder->hostOf("b.docx"));
}

// A host lost at its save, before or after the new file is in place (it
// crashes, or it hangs until the call ceiling ends it): the row says what
// the file holds. Not saved: the error row, the file as it was. Saved (the
// save's own file is under the name, as the record the host left says): the
// changed row with its count and a note of the failure.
TEST_F(WordHostJob, AHostLostAtItsSaveGivesTheRowOfWhatIsOnDisk)
{
    const struct {
        const char* hook;
        bool saved;
    } cases[] = {
        {"crash.Save", false},
        {"crashafter.Save", true},
        {"hang.Save", false},
        {"hangafter.Save", true},
    };
    GetRegistration().SetWordCallCeilingSeconds(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hook);
        const QString folder = QString::fromLatin1(c.hook) + QStringLiteral(" \u0436/");
        QDir().mkpath(path(folder));
        const QString a = makeDocument(folder + "a.docx", "the cat");
        const QString b = makeDocument(folder + "b.docx", "the cat");
        const QString d = makeDocument(folder + "d.docx", "the cat");
        hook(QString::fromLatin1(c.hook), folder + "b.docx");
        QPointer<TEmailThread> job = TOfficeThread::startJob<TEmailThread>(hostJob({a, b, d}), window.data(), false);
        ASSERT_TRUE(runUntilJobEnds(job));

        EXPECT_TRUE(hookTaken(QString::fromLatin1(c.hook)));
        const QString changedRow = " - At least 1 change(s) made";
        const QStringList errors = shownTexts(window->errors);
        if (c.saved) {
            EXPECT_EQ(savedText(b), "the dog\r");
            EXPECT_EQ(shownTexts(window->changed), QStringList({a + changedRow, b + changedRow, d + changedRow}));
            EXPECT_TRUE(shownTexts(window->infos)
                            .contains(b + ": Word failed while saving the document after the new file was in place (" +
                                      serverGone + "); the saved changes are kept"))
                << shownTexts(window->infos).join('\n').toStdString();
            EXPECT_EQ(errors, QStringList{"App" + restartedRow});
            EXPECT_EQ(window->statusText->text(), "Complete. 3 documents changed (3 processed)");
        } else {
            EXPECT_EQ(savedText(b), "the cat\r");
            EXPECT_EQ(shownTexts(window->changed), QStringList({a + changedRow, d + changedRow}));
            ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
            EXPECT_EQ(errors[0], "Error saving file-" + serverGone +
                                     "-The document was not saved: the file is as it was opened-" + b);
            EXPECT_EQ(errors[1], "App" + restartedRow);
            EXPECT_EQ(window->statusText->text(), "Complete. 2 documents changed (3 processed)");
        }
        EXPECT_EQ(savedText(d), "the dog\r");
        for (TResultList which : {TResultList::changed, TResultList::notChanged, TResultList::errors, TResultList::infos})
            window->list(which)->clear();
    }
    GetRegistration().SetWordCallCeilingSeconds(0);
    EXPECT_TRUE(noHostsLeft());
}

// A host that crashes in the middle of a document: that document's row
// carries the gone host's text, the next one reconnects (row 10440) and is
// done in a new host.
TEST_F(WordHostJob, AHostThatCrashesCostsOneDocument)
{
    const QString a = makeDocument("a.docx", "the cat");
    const QString b = makeDocument("b.docx", "the cat");
    const QString c = makeDocument("c.docx", "the cat");
    hook("crash.Execute", "b.docx");
    QPointer<TEmailThread> job = startJob(hostJob({a, b, c}));
    ASSERT_TRUE(runUntilJobEnds(job));

    const std::int64_t crashed = recorder->hostOf("b.docx");
    EXPECT_EQ(recorder->hostOf("a.docx"), crashed);
    EXPECT_NE(recorder->hostOf("c.docx"), crashed);
    EXPECT_NE(recorder->hostOf("c.docx"), 0);
    expectGoneHostRows(b, c);
    EXPECT_EQ(savedText(b), "the cat\r");
    EXPECT_EQ(savedText(c), "the dog\r");
    EXPECT_TRUE(ended(crashed));
}

// A host busy when the job connects: the interactive-mode warning, then the
// job stops silently, touching no document.
TEST_F(WordHostJob, ABusyHostAtConnectEndsTheJobWithTheWarning)
{
    const QString a = makeDocument("a.docx", "the cat");
    hook("busy.Version");
    QPointer<TEmailThread> job = startJob(hostJob({a}));
    ASSERT_TRUE(runUntilJobEnds(job));

    EXPECT_TRUE(hookTaken("busy.Version"));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].type, TMsgDlgType::mtWarning);
    EXPECT_EQ(messages->shown()[0].text,
              "The active instance of Word.Application.15 is in interactive mode. Close all dialogs and active "
              "editing and try again.");
    EXPECT_TRUE(recorder->opened().isEmpty());
    EXPECT_EQ(window->errors->topLevelItemCount(), 0) << "a silent abort adds nothing";
    EXPECT_EQ(savedText(a), "the cat\r");
}

// A damaged document is that document's error alone, with none of the
// host's three texts and no restart; a host busy in Open restarts Word and
// the job goes on.
TEST_F(WordHostJob, ADamagedDocumentKeepsTheHostAndABusyOpenRestartsIt)
{
    const QString a = path("a.docx");
    {
        QFile damaged(a);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("PK\x03\x04 not a package");
    }
    const QString b = makeDocument("b.docx", "the cat");
    const QString c = makeDocument("c.docx", "the cat");
    hook("busy.Open", "c.docx");
    const QString d = makeDocument("d.docx", "the cat");
    QPointer<TEmailThread> job = startJob(hostJob({a, b, c, d}));
    ASSERT_TRUE(runUntilJobEnds(job));

    const QStringList errors = shownTexts(window->errors);
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_EQ(row(window->errors, 0).filename, a);
    for (const QString& text : {serverGone, callRejected, unreadable})
        EXPECT_FALSE(errors[0].contains(text)) << errors[0].toStdString();
    EXPECT_EQ(recorder->hostOf("b.docx"), recorder->hostOf("a.docx")) << "no restart for a damaged document";

    EXPECT_EQ(row(window->errors, 1).filename, c);
    EXPECT_TRUE(errors[1].endsWith("-" + callRejected)) << errors[1].toStdString();
    EXPECT_EQ(recorder->hostOf("c.docx"), recorder->hostOf("b.docx"));
    EXPECT_NE(recorder->hostOf("d.docx"), recorder->hostOf("c.docx")) << "Word was restarted";
    EXPECT_EQ(savedText(c), "the cat\r");
    EXPECT_EQ(savedText(d), "the dog\r");
}

// Marking a document saved after opening it travels with the next call; a
// host busy in it still costs that document alone, left as it was, in the
// same host.
TEST_F(WordHostJob, ABusyHostWhileADocumentIsMarkedSavedCostsThatDocument)
{
    const QString a = makeDocument("a.docx", "the cat");
    const QString b = makeDocument("b.docx", "the cat");
    const QString c = makeDocument("c.docx", "the cat");
    hook("busy.Saved", "b.docx");
    QPointer<TEmailThread> job = startJob(hostJob({a, b, c}));
    ASSERT_TRUE(runUntilJobEnds(job));

    EXPECT_TRUE(hookTaken("busy.Saved"));
    const QStringList errors = shownTexts(window->errors);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_EQ(row(window->errors, 0).filename, b);
    EXPECT_EQ(errors[0], callRejected + "-" + b);
    EXPECT_EQ(savedText(a), "the dog\r");
    EXPECT_EQ(savedText(b), "the cat\r");
    EXPECT_EQ(savedText(c), "the dog\r");
    EXPECT_EQ(recorder->hostOf("c.docx"), recorder->hostOf("a.docx"));
}

// RestartDocCount 3 over seven documents: new hosts before documents 2 and
// 5, each one started ahead as a spare; none is started for the restart the
// job does not reach (its seven documents are known long before). At the end
// no host of the job's runs, and each one has been reaped.
TEST_F(WordHostJob, RestartDocCountStartsNewHostsAndLeavesNoneBehind)
{
    const QStringList docs = makeDocuments(7, "the cat");
    auto settings = hostJob(docs);
    settings->SetRestartDocCount(3);
    QPointer<TEmailThread> job = startJob(std::move(settings));
    ASSERT_TRUE(runUntilJobEnds(job));

    const auto opened = recorder->opened();
    ASSERT_EQ(opened.size(), 7);
    QList<int> newHostBefore;
    for (int i = 1; i < opened.size(); ++i)
        if (opened[i].second != opened[i - 1].second)
            newHostBefore << i + 1;
    EXPECT_EQ(newHostBefore, QList<int>({2, 5}));
    const QList<std::int64_t> hosts = recorder->hosts();
    EXPECT_EQ(hosts.size(), 3);
    const QList<std::int64_t> started = recorder->started();
    EXPECT_EQ(started, hosts);
    for (const std::int64_t pid : started)
        EXPECT_TRUE(ended(pid)) << pid;
    for (const QString& doc : docs)
        EXPECT_EQ(savedText(doc), "the dog\r");
}

// A job attaches to the host the user started and leaves it as it was: never
// quit, never ended (not even by the restarts RestartDocCount asks for), its
// own document still open; the job starts no host of its own.
TEST_F(WordHostJob, AnAttachedUserHostOutlivesTheJobWithItsDocuments)
{
    QProcess* user = startUserHost();
    const QString mine = makeDocument("mine.docx", "the user's cat");
    const ole::OleObject word = ole::getActiveOleObject(QStringLiteral("Word.Application"));
    ASSERT_FALSE(word.isNull());
    word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {mine});

    const QStringList docs = makeDocuments(3, "the cat");
    auto settings = newSettings(docs, {{QStringLiteral("cat"), QStringLiteral("dog")}});
    settings->SetRestartDocCount(1);
    QPointer<TEmailThread> job = startJob(std::move(settings));
    ASSERT_TRUE(runUntilJobEnds(job));

    EXPECT_EQ(window->errors->topLevelItemCount(), 0) << shownTexts(window->errors).join('\n').toStdString();
    for (const QString& doc : docs)
        EXPECT_EQ(savedText(doc), "the dog\r");
    EXPECT_TRUE(processAlive(user->processId()));
    EXPECT_EQ(user->state(), QProcess::Running);
    const ole::OleObject documents = word.getObject(QStringLiteral("Documents"));
    ASSERT_EQ(documents.get(QStringLiteral("Count")).toInt(), 1);
    EXPECT_EQ(documents.getObject(QStringLiteral("Item"), {std::int32_t(1)}).get(QStringLiteral("FullName")).toString(),
              mine);
    EXPECT_TRUE(noHostsLeft());
    EXPECT_EQ(savedText(mine), "the user's cat\r");
}

// Word cannot be started, and ExeLocation names the host program: it is
// started directly as a host of the user's, the job attaches to it once it
// has registered, and quits it at the end, as a Word the job started.
TEST_F(WordHostJob, ExeLocationStartsTheHostProgramAsTheUsers)
{
    const QString progId = TEmailThread::ApplicationClassString(RecordedVersion);
    ole::registerProgId(
        progId,
        [](const QString&) -> std::shared_ptr<ole::Dispatch> {
            throw ole::EOleSysError(QStringLiteral("Server execution failed"), static_cast<ole::HResult>(0x80080005));
        },
        ole::ServerContext::LocalServer);
    const QString a = makeDocument("a.docx", "the cat");
    auto settings = hostJob({a});
    settings->SetExeLocation(QStringLiteral(SCRIBANE_WORD_HOST));
    QPointer<TEmailThread> job = startJob(std::move(settings));
    ASSERT_TRUE(runUntilJobEnds(job));

    EXPECT_TRUE(opened.isEmpty()) << "nothing went through the desktop";
    const QStringList errors = shownTexts(window->errors);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("is either not installed")) << errors[0].toStdString();
    EXPECT_EQ(savedText(a), "the dog\r");
    EXPECT_TRUE(QTest::qWaitFor([] { return olehost::userHosts().empty(); }, 20000)) << "quit at the end";
    EXPECT_TRUE(noHostsLeft()) << "not a child of the program's";
}

// Force close ends every Word host of the user's and the program's own, and
// nothing else: the process of the same name survives.
TEST_F(WordHostJob, ForceCloseEndsTheHostsAndNothingElse)
{
    QProcess* user = startUserHost();
    const ole::OleObject own = ole::createOleObject(QStringLiteral("Word.Application"));
    const std::int64_t ownPid = own.dispatch()->serverProcessId();
    ASSERT_TRUE(olehost::isChildHostRunning(ownPid));

    EXPECT_EQ(emailThreadFactory()->killApplication(), 2);

    EXPECT_TRUE(user->waitForFinished(20000)) << "the user's host was ended";
    EXPECT_TRUE(ended(ownPid));
    EXPECT_TRUE(QTest::qWaitFor([&own] { return own.dispatch()->isServerGone(); }, 20000));
    EXPECT_TRUE(olehost::userHosts().empty());
}

} // namespace
} // namespace scribane::testing
