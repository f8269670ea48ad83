#pragma once
// Stand-ins for the Word connection's tests: a fake Word Application that
// records every put and call, registered under a ProgID of the test; a job
// thread host that records rows and answers questions from a script; and
// processes that record what was ended.

#include "engine/job/job_thread_host.h"
#include "engine/connection/office_identity.h"
#include "engine/connection/office_processes.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"
#include "platform/ole/dispatch.h"
#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace scribane::testing {

// A blocking point a fake Word call waits at until the test opens it.
class Latch {
public:
    void open()
    {
        {
            std::lock_guard guard(FLock);
            FOpen = true;
        }
        FChanged.notify_all();
    }
    void wait()
    {
        std::unique_lock guard(FLock);
        FEntered = true;
        FChanged.notify_all();
        FChanged.wait(guard, [this] { return FOpen; });
    }
    // Waits until a call has reached wait().
    void waitUntilEntered()
    {
        std::unique_lock guard(FLock);
        FChanged.wait(guard, [this] { return FEntered; });
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FOpen = false;
    bool FEntered = false;
};

// Word's Application as far as the connection uses it. Properties keep the
// values put; "Version" can be made to raise; "Stall" blocks at a latch.
class FakeWord : public ole::DispatchObject {
public:
    struct AddIn {
        QString name;
        bool installed = false;
    };

    explicit FakeWord(QString version = QStringLiteral("16.0"), std::int64_t processId = 0)
        : FVersion(std::move(version)), FProcessId(processId)
    {
        addProperty(QStringLiteral("Version"), [this](const Arguments&) {
            record(QStringLiteral("get Version"));
            if (FVersionError)
                FVersionError->raise();
            return ole::OleVariant(FVersion);
        });
        for (const char* name : {"Visible", "DisplayAlerts", "ScreenUpdating", "EnableAutoRecover",
                                 "AutomationSecurity", "ApplicationSecurity", "AskToUpdateLinks", "EnableEvents"})
            addOption(QString::fromLatin1(name));
        addMethod(QStringLiteral("Activate"), {}, [this](const Arguments&) {
            record(QStringLiteral("call Activate"));
            return ole::OleVariant();
        });
        addMethod(QStringLiteral("Quit"), {}, [this](const Arguments&) {
            record(QStringLiteral("call Quit"));
            return ole::OleVariant();
        });
        addMethod(QStringLiteral("Stall"), {}, [this](const Arguments&) {
            stall.wait();
            return ole::OleVariant();
        });
        addProperty(QStringLiteral("AddIns"), [this](const Arguments&) { return ole::OleVariant(addInsObject()); });
        // Word's own defaults.
        FOptions = {{QStringLiteral("Visible"), true},
                    {QStringLiteral("DisplayAlerts"), std::int32_t(-1)},
                    {QStringLiteral("ScreenUpdating"), true},
                    {QStringLiteral("EnableAutoRecover"), true},
                    {QStringLiteral("AutomationSecurity"), std::int32_t(1)},
                    {QStringLiteral("ApplicationSecurity"), std::int32_t(1)},
                    {QStringLiteral("AskToUpdateLinks"), true},
                    {QStringLiteral("EnableEvents"), true}};
    }

    std::int64_t serverProcessId() const override { return FProcessId; }
    bool isServerGone() const override { return serverGone; }
    // Set when the Word's process has gone: every caller reads it as cleared.
    std::atomic<bool> serverGone{false};

    // The option's current value (Empty when never put nor preset).
    ole::OleVariant option(const QString& name) const
    {
        std::lock_guard guard(FLock);
        auto it = FOptions.find(name);
        return it == FOptions.end() ? ole::OleVariant() : it->second;
    }
    void presetOption(const QString& name, const ole::OleVariant& value)
    {
        std::lock_guard guard(FLock);
        FOptions[name] = value;
    }
    // Makes the option's get and put raise, as a Word without it does.
    void removeOption(const QString& name)
    {
        std::lock_guard guard(FLock);
        FMissing.insert(name);
    }
    // Makes only the option's get raise.
    void failReading(const QString& name)
    {
        std::lock_guard guard(FLock);
        FUnreadable.insert(name);
    }
    void failVersion(const Exception& error) { FVersionError = error.clone(); }
    void setAddIns(std::vector<AddIn> addIns)
    {
        std::lock_guard guard(FLock);
        FAddIns = std::move(addIns);
    }
    std::vector<AddIn> addIns() const
    {
        std::lock_guard guard(FLock);
        return FAddIns;
    }

    // "put Visible=False", "get AutomationSecurity", "call Quit",
    // "put AddIns(5).Installed=True", ... in order.
    QStringList log() const
    {
        std::lock_guard guard(FLock);
        return FLog;
    }
    // The entries of the log that begin with `prefix`.
    QStringList logStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& entry : log())
            if (entry.startsWith(prefix))
                found << entry;
        return found;
    }
    // The members the log touches, without the kind and the value.
    std::set<QString> touchedMembers() const
    {
        std::set<QString> members;
        for (const QString& entry : log())
            members.insert(entry.section(QLatin1Char(' '), 1).section(QLatin1Char('='), 0, 0));
        return members;
    }
    void clearLog()
    {
        std::lock_guard guard(FLock);
        FLog.clear();
    }
    int quitCount() const { return static_cast<int>(logStartingWith(QStringLiteral("call Quit")).size()); }

    Latch stall;
    // Called after each option was put (set before the Word is used).
    std::function<void(const QString& name)> onPut;

private:
    static QString text(const ole::OleVariant& value)
    {
        if (value.vt() == ole::VT_BOOL)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return value.toString();
    }

    void record(const QString& entry)
    {
        std::lock_guard guard(FLock);
        FLog << entry;
    }

    void raiseIfMissing(const QString& name) const
    {
        std::lock_guard guard(FLock);
        if (FMissing.count(name))
            throw ole::EOleSysError(ole::DISP_E_MEMBERNOTFOUND);
    }

    void addOption(const QString& name)
    {
        addProperty(
            name,
            [this, name](const Arguments&) {
                raiseIfMissing(name);
                {
                    std::lock_guard guard(FLock);
                    if (FUnreadable.count(name))
                        throw ole::EOleSysError(ole::RPC_E_SERVERFAULT);
                }
                record(QStringLiteral("get ") + name);
                return option(name);
            },
            [this, name](const ole::OleVariant& value, const Arguments&) {
                raiseIfMissing(name);
                record(QStringLiteral("put ") + name + QLatin1Char('=') + text(value));
                presetOption(name, value);
                if (onPut)
                    onPut(name);
            });
    }

    class AddInObject : public ole::DispatchObject {
    public:
        AddInObject(FakeWord* word, int index) : FWord(word), FIndex(index)
        {
            addProperty(QStringLiteral("Name"), [this](const Arguments&) {
                return ole::OleVariant(FWord->addIns().at(static_cast<size_t>(FIndex - 1)).name);
            });
            addProperty(
                QStringLiteral("Installed"),
                [this](const Arguments&) {
                    return ole::OleVariant(FWord->addIns().at(static_cast<size_t>(FIndex - 1)).installed);
                },
                [this](const ole::OleVariant& value, const Arguments&) {
                    FWord->record(QStringLiteral("put AddIns(%1).Installed=%2").arg(FIndex).arg(text(value)));
                    std::lock_guard guard(FWord->FLock);
                    FWord->FAddIns.at(static_cast<size_t>(FIndex - 1)).installed = value.toBool();
                });
        }

    private:
        FakeWord* FWord;
        int FIndex;
    };

    class AddInsObject : public ole::DispatchObject {
    public:
        explicit AddInsObject(FakeWord* word) : FWord(word)
        {
            addProperty(QStringLiteral("Count"), [this](const Arguments&) {
                return ole::OleVariant(std::int32_t(FWord->addIns().size()));
            });
            addProperty(
                QStringLiteral("Item"),
                [this](const Arguments& args) {
                    const int index = args.value(0).toInt();
                    if (index < 1 || index > static_cast<int>(FWord->addIns().size()))
                        throw ole::EOleSysError(ole::DISP_E_BADINDEX);
                    return ole::OleVariant(ole::OleObject(std::make_shared<AddInObject>(FWord, index)));
                },
                {}, {QStringLiteral("Index")});
            setDefaultMember(QStringLiteral("Item"));
        }

    private:
        FakeWord* FWord;
    };

    ole::OleObject addInsObject() { return ole::OleObject(std::make_shared<AddInsObject>(this)); }

    mutable std::mutex FLock;
    QString FVersion;
    std::int64_t FProcessId;
    std::shared_ptr<Exception> FVersionError;
    std::map<QString, ole::OleVariant> FOptions;
    std::set<QString> FMissing;
    std::set<QString> FUnreadable;
    std::vector<AddIn> FAddIns;
    QStringList FLog;
};

// The ProgID "Test.Word" for one test: `make` gives each new Word (none:
// Word's class is known but starting it fails with "Server execution
// failed"); running Words are registered and revoked with the test.
class FakeWordRegistration {
public:
    static QString progId() { return QStringLiteral("Test.Word"); }

    explicit FakeWordRegistration(std::function<std::shared_ptr<FakeWord>()> make = {})
    {
        if (make)
            registerFactory(std::move(make));
        else
            registerFailing(ole::EOleSysError(QStringLiteral("Server execution failed"), ole::E_FAIL_));
    }
    // Word's class is not known at all.
    void unregisterClass() { ole::unregisterProgId(progId()); }
    ~FakeWordRegistration()
    {
        ole::unregisterProgId(progId());
        ole::revokeActiveObject(progId());
    }
    FakeWordRegistration(const FakeWordRegistration&) = delete;
    FakeWordRegistration& operator=(const FakeWordRegistration&) = delete;

    void registerFactory(std::function<std::shared_ptr<FakeWord>()> make)
    {
        ole::registerProgId(progId(), [this, make](const QString&) -> std::shared_ptr<ole::Dispatch> {
            auto word = make();
            std::lock_guard guard(FLock);
            FCreated.push_back(word);
            return word;
        });
    }
    // Word's class is registered but starting it fails with `error`.
    void registerFailing(const Exception& error)
    {
        std::shared_ptr<Exception> kept = error.clone();
        ole::registerProgId(progId(), [kept](const QString&) -> std::shared_ptr<ole::Dispatch> {
            kept->raise();
            return nullptr;
        });
    }
    // A Word the user runs (or one that registered itself as running).
    static void run(const std::shared_ptr<FakeWord>& word)
    {
        ole::registerActiveObject(progId(), ole::OleObject(word));
    }
    std::vector<std::shared_ptr<FakeWord>> created() const
    {
        std::lock_guard guard(FLock);
        return FCreated;
    }

private:
    mutable std::mutex FLock;
    std::vector<std::shared_ptr<FakeWord>> FCreated;
};

inline TOfficeIdentity fakeWordIdentity()
{
    TOfficeIdentity identity;
    identity.applicationClassString = [](int) { return FakeWordRegistration::progId(); };
    identity.msapp = QStringLiteral("Microsoft Word");
    identity.processName = QStringLiteral("WINWORD.EXE");
    identity.websitefolder = QStringLiteral("scribane");
    return identity;
}

struct Question {
    QString text;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
};

// The job thread as the connection sees it: rows, questions answered from a
// script (OK when it is empty, or a callback), the stall watch and the
// not-responding dialog as recorded events.
class FakeJobThreadHost : public IJobThreadHost {
public:
    FakeJobThreadHost() : FSettings(create<TSettings>()) {}

    TSettingsBaseWithList& jobSettings() override { return *FSettings; }
    TSettings& settings() { return *FSettings; }
    bool jobIsInteractive() const override { return true; }

    void addErrorRow(const QString& text) override
    {
        std::lock_guard guard(FLock);
        FRows << text;
    }
    void addWarningRow(const QString& text) override { addErrorRow(text); }
    void addErrorRowFor(int, const QString&, const QString& text, const QString&) override { addErrorRow(text); }
    void showOfficeVersion(const QString&) override {}
    int askUser(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons) override
    {
        std::function<void(const Question&)> callback;
        {
            std::lock_guard guard(FLock);
            FQuestions.push_back({text, type, buttons});
            callback = FOnQuestion;
        }
        if (callback)
            callback({text, type, buttons});
        std::lock_guard guard(FLock);
        if (FAnswers.empty())
            return mrOk;
        const int answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    }

    bool notRespondingShown() const override { return FShown; }
    void hideNotRespondingDialog() override
    {
        FShown = false;
        event(QStringLiteral("hide dialog"));
    }
    void setTimeoutTimerEnabled(bool enabled) override
    {
        event(enabled ? QStringLiteral("timer on") : QStringLiteral("timer off"));
    }
    void officeConnected() override { event(QStringLiteral("connected")); }
    bool checkTerminated() override { return false; }

    void answer(int modalResult)
    {
        std::lock_guard guard(FLock);
        FAnswers.push_back(modalResult);
    }
    void onQuestion(std::function<void(const Question&)> callback)
    {
        std::lock_guard guard(FLock);
        FOnQuestion = std::move(callback);
    }
    void showNotResponding() { FShown = true; }

    QStringList rows() const
    {
        std::lock_guard guard(FLock);
        return FRows;
    }
    std::vector<Question> questions() const
    {
        std::lock_guard guard(FLock);
        return FQuestions;
    }
    QStringList events() const
    {
        std::lock_guard guard(FLock);
        return FEvents;
    }

private:
    void event(const QString& text)
    {
        std::lock_guard guard(FLock);
        FEvents << text;
    }

    std::unique_ptr<TSettings> FSettings;
    mutable std::mutex FLock;
    QStringList FRows;
    std::vector<Question> FQuestions;
    std::deque<int> FAnswers;
    std::function<void(const Question&)> FOnQuestion;
    QStringList FEvents;
    std::atomic<bool> FShown{false};
};

// Processes by id: the running ones are the test's; an end with SIGTERM is
// ignored when the test says so, SIGKILL always works; `onEnded` hears of a
// process that stopped. Programs started are recorded and start what
// `onStart` makes them start. Pauses are counted, not waited.
class FakeProcesses : public IOfficeProcesses {
public:
    std::function<void(std::int64_t pid)> onEnded;
    std::function<bool(const QString& program)> onStart;
    // Hears of each pause with the count of pauses so far.
    std::function<void(size_t pauses)> onSleep;

    std::int64_t processIdOf(const ole::OleObject& application) override
    {
        return application.isNull() ? 0 : application.dispatch()->serverProcessId();
    }
    bool isRunning(std::int64_t pid) override
    {
        std::lock_guard guard(FLock);
        return FRunning.count(pid) != 0;
    }
    void end(std::int64_t pid, bool force) override
    {
        bool stopped = false;
        {
            std::lock_guard guard(FLock);
            FEnded.push_back({pid, force});
            if (force || !FIgnoresTerm)
                stopped = FRunning.erase(pid) != 0;
        }
        if (stopped && onEnded)
            onEnded(pid);
    }
    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        {
            std::lock_guard guard(FLock);
            FStarted << (QStringList{program} + arguments).join(QLatin1Char(' '));
        }
        return onStart ? onStart(program) : true;
    }
    // The clock stands still unless the test moves it (a job whose
    // documents take no time at all).
    std::int64_t elapsedMs() override { return nowMs; }
    std::atomic<std::int64_t> nowMs{0};
    void sleep(int milliseconds) override
    {
        size_t pauses = 0;
        {
            std::lock_guard guard(FLock);
            FSleeps.push_back(milliseconds);
            pauses = FSleeps.size();
        }
        if (onSleep)
            onSleep(pauses);
    }

    void start(std::int64_t pid)
    {
        std::lock_guard guard(FLock);
        FRunning.insert(pid);
    }
    void ignoreTerm() { FIgnoresTerm = true; }
    // Each program started, with its arguments.
    QStringList started() const
    {
        std::lock_guard guard(FLock);
        return FStarted;
    }
    std::vector<std::pair<std::int64_t, bool>> ended() const
    {
        std::lock_guard guard(FLock);
        return FEnded;
    }
    std::vector<int> sleeps() const
    {
        std::lock_guard guard(FLock);
        return FSleeps;
    }
    void clear()
    {
        std::lock_guard guard(FLock);
        FEnded.clear();
        FSleeps.clear();
    }

private:
    mutable std::mutex FLock;
    std::set<std::int64_t> FRunning;
    std::vector<std::pair<std::int64_t, bool>> FEnded;
    std::vector<int> FSleeps;
    QStringList FStarted;
    bool FIgnoresTerm = false;
};

} // namespace scribane::testing
