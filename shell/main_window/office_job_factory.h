#pragma once
// What the main window needs of the product's job thread: starting a job
// (the thread takes over the settings and reports into the status window),
// finding a running Office program for the Go page's warning panel, and
// ending every Word host of the user's (Force close). The program uses the
// Word job thread (TEmailThread); tests install a fake.

#include "engine/connection/office_identity.h"
#include "platform/ole/ole_object.h"

#include <QString>

#include <memory>

namespace scribane {

class IJobControl;
class IJobStatusWindow;
class TSettingsBaseWithList;

class IOfficeJobFactory {
public:
    virtual ~IOfficeJobFactory() = default;

    // The Office program the job threads drive ("Microsoft Word",
    // "WINWORD.EXE", ...).
    virtual TOfficeIdentity identity() const = 0;
    // Builds and starts a job thread for `settings` (taken over) reporting
    // into `status`. Main thread. Raises when the thread cannot be made; the
    // settings are freed then.
    virtual IJobControl* startJob(std::unique_ptr<TSettingsBaseWithList> settings, IJobStatusWindow* status,
                                  bool interactive) = 0;
    // A running Office program of the class the settings choose; false when
    // none runs.
    virtual bool getActiveApplication(const TSettingsBaseWithList& settings, ole::OleObject& application) = 0;
    // Ends every Word host of this user: the hosts the user started (each
    // checked by its process's start time and owner) and the hosts this
    // process started; never a process merely of the same name, never this
    // process. Returns how many were ended.
    virtual int killApplication() = 0;
};

// The product's: Word through TEmailThread.
std::shared_ptr<IOfficeJobFactory> emailThreadFactory();

} // namespace scribane
