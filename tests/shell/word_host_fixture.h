#pragma once
// Real jobs through real Word host processes: the host program registered
// for "Word.Application" during the test (the in-process stand-in back
// afterwards), a private folder for the user's hosts and one for the hosts'
// test hooks, a layer noting which host opened which document, and a process
// that only shares the host program's name (a copy of sleep), which every way
// the program ends hosts must leave alone.

#include "tests/shell/host_recorder.h"
#include "tests/shell/status_window_job_fixture.h"

#include "platform/olehost/child_hosts.h"
#include "platform/olehost/host_registry.h"
#include "platform/olehost/word_host_program.h"
#include "platform/word/automation/application_object.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>

namespace scribane::testing {

class WordHostJobTest : public StatusWindowJobTest {
protected:
    // The AppVersion code whose ProgID ("Word.Application.15") the layer takes.
    static constexpr int RecordedVersion = 8;

    void SetUp() override
    {
        StatusWindowJobTest::SetUp();
        ASSERT_TRUE(runtime.isValid());
        ASSERT_TRUE(hooks.isValid());
        setEnvironment("SCRIBANE_RUNTIME_DIR", runtime.path());
        setEnvironment("SCRIBANE_WORD_HOST_HOOKS", hooks.path());
        olehost::registerWordHostProgram(QStringLiteral(SCRIBANE_WORD_HOST));
        HostRecorder::registerFor(TEmailThread::ApplicationClassString(RecordedVersion), recorder);
        startDecoy();
    }

    void TearDown() override
    {
        if (decoy.processId() > 0) {
            EXPECT_TRUE(processAlive(decoy.processId())) << "a process we did not start was ended";
            decoy.kill();
            decoy.waitForFinished(10000);
        }
        // Nothing of ours may outlive the test; end what a failed test left.
        noHostsLeft();
        for (const std::int64_t pid : olehost::runningChildHosts()) {
            ADD_FAILURE() << "host " << pid << " still runs";
            olehost::endChildHost(pid, true);
        }
        // A user's host the test made (or had the program start) goes too.
        olehost::endAllHosts();
        for (QProcess* user : userHosts) {
            user->kill();
            user->waitForFinished(10000);
            delete user;
        }
        ole::unregisterProgId(TEmailThread::ApplicationClassString(RecordedVersion), ole::ServerContext::LocalServer);
        olehost::unregisterWordHostProgram();
        word::registerWordStandIn();
        for (auto it = savedEnvironment.rbegin(); it != savedEnvironment.rend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
        StatusWindowJobTest::TearDown();
    }

    // A job through the recording layer over new host processes.
    std::unique_ptr<TSettings> hostJob(const QStringList& files)
    {
        auto settings = newSettings(files, {{QStringLiteral("cat"), QStringLiteral("dog")}});
        settings->SetAppVersion(RecordedVersion);
        return settings;
    }

    // Sets a hook for the next host call of that kind ("hang.Execute"),
    // firing only where `text` is found (the document's path), when given.
    void hook(const QString& name, const QString& text = {})
    {
        QFile file(hooks.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    // A host took the hook (and acts on it).
    bool hookTaken(const QString& name) const { return !QFile::exists(hooks.filePath(name)); }

    // Starts a host as the user would ("--user") and waits until it is
    // registered; it outlives the test's jobs.
    QProcess* startUserHost()
    {
        auto* process = new QProcess;
        userHosts << process;
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        process->start(QStringLiteral(SCRIBANE_WORD_HOST), {QStringLiteral("--user")});
        EXPECT_TRUE(process->waitForStarted(20000));
        const bool registered = QTest::qWaitFor(
            [process] {
                for (const olehost::HostEntry& entry : olehost::userHosts())
                    if (entry.pid == process->processId())
                        return true;
                return false;
            },
            20000);
        EXPECT_TRUE(registered) << "the user's host registered itself";
        return process;
    }

    // The document's body text as saved, read in this process.
    static QString savedText(const QString& file)
    {
        const ole::OleObject word(std::make_shared<word::ApplicationObject>(QStringLiteral("16.0")));
        const ole::OleObject doc =
            word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file, false, true}).toObject();
        const QString text = doc.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString();
        doc.call(QStringLiteral("Close"), {std::int32_t(0)});
        return text;
    }

    // The process runs (it exists and is no zombie).
    static bool processAlive(std::int64_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        return end > 0 && line.size() > end + 2 && line.at(end + 2) != 'Z';
    }
    // Every host this process started has ended (waiting for the last one
    // to go, as a host that was quit ends after its answer).
    static bool noHostsLeft()
    {
        return QTest::qWaitFor([] { return olehost::runningChildHosts().empty(); }, 20000);
    }
    // A host this process started has ended (waiting for it to go, as a
    // host that was quit ends after its answer) and has been reaped: no
    // zombie is left behind.
    static bool ended(std::int64_t pid)
    {
        if (!QTest::qWaitFor([pid] { return !olehost::isChildHostRunning(pid); }, 20000))
            return false;
        return ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) == -1 && errno == ECHILD;
    }

    std::shared_ptr<HostRecorder::Shared> recorder = std::make_shared<HostRecorder::Shared>();
    QTemporaryDir runtime;
    QTemporaryDir hooks;
    QProcess decoy;
    QList<QProcess*> userHosts;

private:
    void setEnvironment(const char* name, const QString& value)
    {
        savedEnvironment.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        qputenv(name, value.toLocal8Bit());
    }

    // A copy of sleep named like the host program, started by the test.
    void startDecoy()
    {
        const QString program = decoyFolder.filePath(QStringLiteral("scribane-word-host"));
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), program));
        ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        // It goes with the test process, whatever becomes of the test.
        decoy.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        decoy.start(program, {QStringLiteral("600")});
        ASSERT_TRUE(decoy.waitForStarted(20000));
    }

    QTemporaryDir decoyFolder;
    std::vector<std::pair<const char*, QByteArray>> savedEnvironment;
};

} // namespace scribane::testing
