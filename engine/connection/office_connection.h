#pragma once
// The job thread's connection to Word: attach to a running Word, else start
// one, else start Word's program file or ask the user; prepare Word for an
// unattended job and put its options back afterwards; switch add-ins off and
// on again; restart Word every so many documents or when it was lost; end a
// stuck Word. Only a Word this job started is ever quit or ended, and only by
// the process it started, never by name: a Word the user runs is attached
// to, prepared and put back, never quit.
//
// Word lives in a host process: a Word whose host has gone (ended, crashed,
// or past a call's ceiling) reads as cleared, so the next Word
// call reconnects. Everything runs in the job thread except
// clearOfficePointer and restartStuckApplication, which the not-responding
// dialog's restart calls in the main thread. The main thread never waits for
// the job thread and never holds it: ending the job's host fails the stuck
// call, and the job thread finds its Word gone at its next call.

#include "engine/connection/office_add_in.h"
#include "engine/connection/office_identity.h"
#include "engine/connection/office_processes.h"
#include "platform/ole/ole_object.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace scribane {

class IJobThreadHost;
class TSpareApplication;

class TOfficeConnection {
public:
    TOfficeConnection(IJobThreadHost& host, TOfficeIdentity identity,
                      std::shared_ptr<IOfficeProcesses> processes = systemOfficeProcesses());
    ~TOfficeConnection();
    TOfficeConnection(const TOfficeConnection&) = delete;
    TOfficeConnection& operator=(const TOfficeConnection&) = delete;

    // A running Word registered under the class name of `appVersion`; false
    // (logged) when there is none or the name is unknown. Any thread.
    static bool getActiveApplication(int appVersion, const TOfficeIdentity& identity, ole::OleObject& application);

    // Starts a Word of the job's class; false (after a hint to the user for
    // the errors that have one) when it cannot be started.
    bool createOfficeApplication();
    // Attaches or starts Word and prepares it; raises when no Word can be had
    // (after the rows and questions), with noOfficeApplication() set when the
    // user cancelled or Word is missing. A Word busy in a dialog ends the job
    // with a warning and a silent abort. A Word started that goes before it
    // answers is started once more; when that one goes too, a row says so,
    // noOfficeApplication() and startedApplicationWent() are set, and it raises.
    void connectOfficeApplication();
    // Word's Application, reconnecting first (with the row "... restarted,
    // reinit commencing") when the connection was cleared or its host has
    // gone.
    ole::OleObject officeApplication();
    // Visibility, alerts, security, add-ins and events for an unattended job;
    // every step on its own, a failing step skipped. The steps use the Word
    // just connected and never reconnect.
    void initOfficeApplication();
    // Puts Word's options back, switches the add-ins on again and quits Word
    // when the job started it; the connection is empty afterwards. At the
    // job's end (not `forceQuit`) a spare Word that was never used is ended.
    // `forceQuit` asks for the quit of a restart; a Word the user started is
    // never quit. A Word whose host has gone is neither put back nor
    // replaced: its options went with it.
    void closeOfficeApplication(bool forceQuit);
    // The installed add-ins off for the job; on again, last first.
    void disableAddIns();
    void restoreAddIns();
    // Before document `documentsProcessed` (already counting it) is opened:
    // every RestartDocCount documents Word is closed, a new one connected and
    // the process of the one before ended (as killApplication does).
    // A few documents before a restart of a Word the job started in a host
    // process of its own, the next one is started in the background (a spare
    // of this connection's alone), so the restart only swaps connections; it
    // is still a new process that has served nothing. No spare is started
    // for a restart the job never reaches: `documentsInJob` is the job's
    // number of documents once it is known (-1 while the scan goes on).
    void checkRestartCount(int documentsProcessed, int documentsInJob = -1);
    // Ends the Word host this job started (through its process handle):
    // asks it to end, kills it when it has not after 200 ms, and waits until
    // it has gone (about a second at most); a Word the job attached to, one
    // started through its program file, or one living in this process, is
    // never ended (and nothing is waited for).
    void killApplication();
    // Forgets the connection; the job reconnects at its next Word call.
    void clearOfficePointer();
    // Main thread: the not-responding dialog's restart. Ends the host the
    // job started: its stuck call fails and the host reads as gone, so the
    // job thread reconnects at its next Word call. A Word without a host of
    // the job's (one in this process, or the user's) has its connection
    // cleared instead. Returns even while the job thread is stuck inside a
    // Word call; the job thread is never held.
    void restartStuckApplication();

    bool noOfficeApplication() const { return FNoOfficeApplication; }
    // Whether the last Word started went before it answered (crashed, or
    // ended at its ceiling), twice when connecting raised.
    bool startedApplicationWent() const { return FStartedHostWent; }
    bool weCreatedApplication() const { return FWeCreatedApplication; }
    // Word's Version text; empty when reading it failed.
    QString officeApplicationVersion() const { return FOfficeApplicationVersion; }
    // The connected program is PowerPoint (never for Word).
    bool isPowerPoint() const { return FIsPowerPoint; }
    // The process of the Word the job started; 0 when none is known (Word
    // attached to, started through its program file, or living in this
    // process).
    std::int64_t createdProcessId() const { return FCreatedProcessId; }
    // The names of the add-ins switched off, in the order they were.
    std::vector<QString> disabledAddInNames() const;

    // Called by closeOfficeApplication just before Word is quit.
    std::function<void()> beforeQuitOfficeApplication;

private:
    QString applicationClassString() const;
    // Word as connected; Nothing when cleared or its host has gone.
    ole::OleObject currentApplication() const;
    // The connected Word's host has gone (the connection is not cleared).
    bool applicationGone() const;
    void setApplication(const ole::OleObject& application);
    // Takes a running Word found by getActiveApplication; `startedByJob`
    // when the job started it through its program file.
    void adoptRunningApplication(const ole::OleObject& application, bool startedByJob);
    bool isCreatedApplication(const ole::OleObject& application) const;
    void readVersion();
    bool oldVersion() const;
    // Attaches to the Word the host program `program` starts (a host of the
    // user's), waiting up to ten seconds for it; false when none came.
    bool startProgramFile(const QString& program, ole::OleObject& application);
    // Word as connected now, without reconnecting (Nothing when cleared or
    // gone); hides the not-responding dialog, as Word answers again.
    ole::OleObject connectedApplication();
    // Runs `step` on Word in its own guard, through officeApplication when
    // `reconnect`; false when Word could not be had.
    bool guardedStep(const std::function<void(const ole::OleObject&)>& step, bool reconnect);
    // The spare Word: started in the background; taken by the next start of
    // a Word of the same class (Nothing when there is none, it failed to
    // start or its host has gone); ended, and waited for, when unused.
    // Ends the process `pid` of a Word the job started, as killApplication
    // does; nothing for 0.
    void endCreatedProcess(std::int64_t pid);
    void startSpareApplication();
    ole::OleObject takeSpareApplication(const QString& className);
    void discardSpareApplication();

    IJobThreadHost& FHost;
    TOfficeIdentity FIdentity;
    std::shared_ptr<IOfficeProcesses> FProcesses;

    mutable QMutex FLock; // guards FApplication
    ole::OleObject FApplication;

    std::atomic<bool> FNoOfficeApplication{false};
    std::atomic<bool> FStartedHostWent{false};
    QString FStartFailure;
    std::atomic<bool> FWeCreatedApplication{false};
    std::atomic<std::int64_t> FCreatedProcessId{0};
    std::weak_ptr<ole::Dispatch> FCreatedApplication;
    bool FIsPowerPoint = false;
    QString FOfficeApplicationVersion;

    // Word's options before the job; kept while the job reconnects to the
    // same Word, so the user's values (not the job's) are put back.
    ole::OleVariant FOldEnableAutoRecover;
    ole::OleVariant FOldAutomationSecurity;
    ole::OleVariant FOldApplicationSecurity;
    std::optional<bool> FOldEnableEvents;
    std::weak_ptr<ole::Dispatch> FOptionsSavedFrom;
    bool FKeepSavedOptions = false;

    std::vector<std::pair<QString, std::unique_ptr<TAddIn>>> FDisabledAddIns;

    // The next restart's Word, started ahead. Job thread only.
    std::shared_ptr<TSpareApplication> FSpare;
    // When Word was last connected (FProcesses->elapsedMs()).
    std::int64_t FConnectedAtMs = 0;
};

} // namespace scribane
