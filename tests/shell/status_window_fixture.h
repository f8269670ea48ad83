/*
 * Sets up every status-window test with a freshly installed context, a shell opener that appends
 * each target to `opened` and reports success, and a new TTstatusForm. RecordingJob stands in for
 * the job thread: each control call the window makes is logged by a short name, so tests compare
 * exact call orders. The window is held in a QPointer, so a test sees it turn null once the window
 * frees itself and deferred deletes are flushed. TearDown deletes a window that is still alive and
 * resets the opener.
 */
#pragma once
// A status window in a fresh application context, a job that records what
// the window asks of it, scripted message boxes and a recording shell.

#include "tests/foundation/context/context_fixture.h"
#include "tests/support/scripted_messages.h"

#include "engine/job/job_status_window.h"
#include "foundation/files/shell_open.h"
#include "shell/status/check_office.h"
#include "shell/status/status_window.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QPointer>
#include <QTreeWidget>

namespace scribane::testing {

// Each IJobControl call only appends one word to `calls`, so a test can assert both which calls
// were made and in what order.
class RecordingJob : public IJobControl {
public:
    void pauseJob() override { calls << "pause"; }
    void resumeJob() override { calls << "resume"; }
    void requestTerminate() override { calls << "terminate"; }
    void terminateFilesThread() override { calls << "terminateFiles"; }
    void unlinkStatusWindow() override { calls << "unlink"; }
    void restartOffice() override { calls << "restartOffice"; }

    QStringList calls;
};

class StatusWindowTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        installContext();
        SetShellOpener([this](const QString& target) {
            opened << target;
            return true;
        });
        // Ownership is released because the window may free itself; the QPointer becomes null when
        // that happens.
        window = createForm<TTstatusForm>().release();
    }

    void TearDown() override
    {
        // If the window already freed itself, data() is null and the delete does nothing.
        delete window.data();
        SetShellOpener({});
        ContextTest::TearDown();
    }

    // The window as the job thread's constructor leaves it.
    void linkRunningJob(bool justFind = false, bool backupMode = false, int autoKillSeconds = 30)
    {
        window->linkJob(&job);
        window->setOfficeProgram("Microsoft Word", "WINWORD.EXE", autoKillSeconds);
        window->setJobType(justFind, backupMode);
    }

    // Delivers only the pending DeferredDelete events, so a deleteLater takes effect without
    // running the rest of the event loop.
    static void handleDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Assumes the row at `index` exists and carries result data.
    static const TResultNodeData& row(QTreeWidget* list, int index)
    {
        return *TResultNodeItem::dataOf(list->topLevelItem(index));
    }
    static QStringList shownTexts(QTreeWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(0);
        return texts;
    }

    ScopedMessageScript messages;
    RecordingJob job;
    QStringList opened;
    QPointer<TTstatusForm> window;
};

} // namespace scribane::testing
