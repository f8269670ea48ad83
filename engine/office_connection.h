#pragma once
// The job thread's connection to Word: attach to a running Word, else start
// one, else start Word's program file or ask the user; prepare Word for an
// unattended job and put its options back afterwards; switch add-ins off and
// on again; restart Word every so many documents or when it was lost; end a
// stuck Word. Only a Word this job started is ever quit or ended, and only by
// the process it started, never by name.
//
// Everything runs in the job thread except clearOfficePointer, which the
// not-responding dialog's restart calls in the main thread.

#include "engine/office_identity.h"
#include "platform/ole/ole_object.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

namespace scribane {

class IJobThreadHost;
class TSettingsBaseWithList;

class TOfficeConnection {
public:
    TOfficeConnection(IJobThreadHost& host, TOfficeIdentity identity);
    ~TOfficeConnection();
    TOfficeConnection(const TOfficeConnection&) = delete;
    TOfficeConnection& operator=(const TOfficeConnection&) = delete;

    // A running Word registered under the class name of `appVersion`; false
    // (logged) when there is none or the name is unknown.
    static bool getActiveApplication(int appVersion, const TOfficeIdentity& identity, ole::OleObject& application);

    bool createOfficeApplication();
    // Attaches or starts Word and prepares it; raises when no Word can be had
    // (after the rows and questions), with noOfficeApplication() set when the
    // user cancelled or Word is missing.
    void connectOfficeApplication();
    // Word's Application, reconnecting first when the connection was lost.
    ole::OleObject officeApplication();
    void initOfficeApplication();
    void closeOfficeApplication(bool forceQuit);
    // Before document `documentsProcessed` (already counting it) is opened.
    void checkRestartCount(int documentsProcessed);
    // Ends the Word this job started (by its process), ten attempts over about
    // a second; a Word the job attached to is never ended.
    void killApplication();
    // Main thread: forget the connection (the job reconnects at its next
    // Word call); waits until the job thread is between Word calls.
    void clearOfficePointer();

    bool noOfficeApplication() const { return FNoOfficeApplication; }
    bool weCreatedApplication() const { return FWeCreatedApplication; }
    // Word's Version text; empty when reading it failed.
    QString officeApplicationVersion() const { return FOfficeApplicationVersion; }
    // Called by closeOfficeApplication just before Word is quit.
    std::function<void()> beforeQuitOfficeApplication;

private:
    IJobThreadHost& FHost;
    TOfficeIdentity FIdentity;
    mutable QMutex FLock;
    ole::OleObject FApplication;
    std::atomic<bool> FNoOfficeApplication{false};
    bool FWeCreatedApplication = false;
    QString FOfficeApplicationVersion;
};

} // namespace scribane
