#pragma once
// What the job thread's helpers (the Word connection, the per-document file
// handling and the Word checks) need of the job thread itself: the job's
// settings, its rows and questions, which the job thread hands to the main
// thread, and its stop check. TOfficeThread implements it; tests use a
// recording host.

#include "foundation/threads/message_presenter.h"

#include <QString>

namespace scribane {

class TSettingsBaseWithList;

class IJobThreadHost {
public:
    virtual ~IJobThreadHost() = default;

    virtual TSettingsBaseWithList& jobSettings() = 0;
    // Whether the job was started by a user in the window.
    virtual bool jobIsInteractive() const = 0;

    // An error row for the current document (or "App: " before the first):
    // the status text is `text`; the row is added through the main thread.
    virtual void addErrorRow(const QString& text) = 0;
    // A warning row for the current document: something around it did not
    // work out, and the document itself did (it counts by its other rows).
    virtual void addWarningRow(const QString& text) = 0;
    // An error row about the job's Word rather than a document ("App: "
    // and the text): no document fails by it.
    virtual void addJobErrorRow(const QString& text) { addErrorRow(text); }
    // The error row of a queued document that failed before it could be
    // opened (a SharePoint document that could not be downloaded): it
    // counts as a document of the job, and a failed one.
    virtual void addFailedDocumentRow(const QString& text) { addErrorRow(text); }
    // An error row with its own file number, file and display name.
    virtual void addErrorRowFor(int fileNumber, const QString& fileName, const QString& text,
                                const QString& displayName) = 0;
    // The status window's Office version caption.
    virtual void showOfficeVersion(const QString& text) = 0;
    // A question in the main thread; the pressed button's modal result
    // (1 OK, 2 Cancel, 6 Yes, 7 No). The stall watch is off while it is open.
    virtual int askUser(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons) = 0;

    // The not-responding dialog is showing (read without a hand-off).
    virtual bool notRespondingShown() const = 0;
    // Hides it through the main thread: Word answers again.
    virtual void hideNotRespondingDialog() = 0;
    // The status window's stall watch on or off, through the main thread.
    virtual void setTimeoutTimerEnabled(bool enabled) = 0;
    // The job is connected to Word: the not-responding dialog may restart it.
    virtual void officeConnected() = 0;

    // True when the job must stop.
    virtual bool checkTerminated() = 0;
};

} // namespace scribane
