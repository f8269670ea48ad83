#pragma once
// The Office security-notice watcher: while a job runs, about once a second
// it looks for Office's "Security Notice" window of the program the job
// drives and brings it to the front, so a job never waits unseen on it. The
// window search is the platform's (top_level_window.h), which finds nothing
// on Linux, where no Office program shows such a window.

#include "foundation/files/identity.h"
#include "foundation/threads/gui_synchronizable_thread.h"

namespace scribane {

class TOfficeWatcherThread : public TGUISynchronizableThread {
    Q_OBJECT
public:
    explicit TOfficeWatcherThread(QObject* parent = nullptr);
    // Stops the watcher and waits for it.
    ~TOfficeWatcherThread() override;

    // The Office program of an application: "Word" for this program,
    // "PowerPoint" and "Excel" for the presentation and spreadsheet products;
    // any other raises "Not implemented: ".
    static QString officeApplicationName(TQuorvelApplication application);
    // "Microsoft Office <name> Security Notice".
    static QString securityNoticeTitle(const QString& applicationName);

protected:
    void Execute() override;
};

} // namespace scribane
