#pragma once
// The product's window over a fake job factory: a started job is recorded
// (its kind, whether it asks, its own copy of the search lines) and ends by
// itself a little later the way a job thread ends (the count comes down, the
// status window is completed, the host hears of its end), so no Word is
// needed. Message boxes are scripted; the window's end of the program is
// recorded instead of run.

#include "tests/foundation/context/context_fixture.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/test_environment.h"

#include "engine/job/job_host.h"
#include "engine/job/job_status_window.h"
#include "foundation/threads/messages.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings_with_list.h"
#include "platform/rtl/exception.h"
#include "shell/main_window/main_form.h"
#include "shell/grid/search_line_grid.h"
#include "shell/status/status_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace scribane::testing {

class FakeJobFactory;

// One started job: what it was given and how it ends.
class FakeJob : public IJobControl {
public:
    void pauseJob() override { ++pauses; }
    void resumeJob() override { --pauses; }
    void requestTerminate() override { terminateRequested = true; }
    void terminateFilesThread() override {}
    void unlinkStatusWindow() override { status = nullptr; }
    void restartOffice() override {}

    std::unique_ptr<TSettingsBaseWithList> settings;
    IJobStatusWindow* status = nullptr;
    bool interactive = false;
    bool justFind = false;
    int pauses = 0;
    bool terminateRequested = false;
    bool ended = false;
    // The lines the job received, as (find, replace) when it started.
    QList<QPair<QString, QString>> linesAtStart;

    QList<QPair<QString, QString>> linesNow() const
    {
        QList<QPair<QString, QString>> lines;
        for (int i = 0; i < settings->SearchLines()->Count(); ++i)
            if (const TSearchLine* line = settings->SearchLine(i))
                lines << qMakePair(line->Search_Box(), line->Replace_Box());
        return lines;
    }
};

class FakeJobFactory : public IOfficeJobFactory {
public:
    TOfficeIdentity identity() const override
    {
        TOfficeIdentity office;
        office.applicationClassString = [](int) { return QStringLiteral("Word.Application"); };
        office.msapp = QStringLiteral("Microsoft Word");
        office.processName = QStringLiteral("WINWORD.EXE");
        return office;
    }

    IJobControl* startJob(std::unique_ptr<TSettingsBaseWithList> settings, IJobStatusWindow* status,
                          bool interactive) override
    {
        if (failStart)
            throw Exception(QStringLiteral("The job thread cannot be made"));
        auto job = std::make_shared<FakeJob>();
        job->justFind = settings->justfind;
        job->interactive = interactive;
        job->settings = std::move(settings);
        job->linesAtStart = job->linesNow();
        job->status = status;
        status->setOfficeProgram(QStringLiteral("Microsoft Word"), QStringLiteral("WINWORD.EXE"), 30);
        status->linkJob(job.get());
        status->setJobType(job->justFind, false);
        if (IJobHost* host = jobHost())
            host->increaseThreadCount();
        status->showWindow();
        jobs.push_back(job);
        const bool errorRow = addErrorRow;
        std::weak_ptr<FakeJob> weak = job;
        QTimer::singleShot(runMs, qApp, [weak, errorRow] {
            if (auto running = weak.lock())
                end(*running, errorRow);
        });
        return job.get();
    }

    bool getActiveApplication(const TSettingsBaseWithList&, ole::OleObject&) override
    {
        ++lookups;
        if (activeThrows)
            throw Exception(QStringLiteral("automation error"));
        return wordRunning;
    }

    int killApplication() override
    {
        ++kills;
        return 0;
    }

    // The end of a job thread: the count, the window, the host.
    static void end(FakeJob& job, bool errorRow)
    {
        if (job.ended)
            return;
        // A paused job (the cancel question open) goes on once resumed.
        if (job.pauses > 0) {
            QTimer::singleShot(20, qApp, [&job, errorRow] { end(job, errorRow); });
            return;
        }
        if (job.status && errorRow)
            job.status->addErrorFile(1, QStringLiteral("/tmp/damaged.docx"), QStringLiteral("damaged"),
                                     QStringLiteral("damaged.docx"));
        if (IJobHost* host = jobHost())
            host->reduceThreadCount();
        if (job.status) {
            if (job.status->windowVisible())
                job.status->complete();
            else
                job.status->release();
            job.status = nullptr;
        }
        job.ended = true;
        if (IJobHost* host = jobHost())
            host->jobFinished(&job);
    }

    std::vector<std::shared_ptr<FakeJob>> jobs;
    int runMs = 0;
    bool addErrorRow = false;
    bool failStart = false;
    bool wordRunning = false;
    bool activeThrows = false;
    int lookups = 0;
    int kills = 0;
};

class JobStartTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        installContext();
        static const bool registered = [] {
            SetServiceModeForced(false);
            return true;
        }();
        (void)registered;
        env->setParameters(parameters());
        factory = std::make_shared<FakeJobFactory>();
        form = createForm<TForm1>();
        form->setJobFactory(factory);
        form->applicationTerminator = [this](int code) { terminatedWith = code; };
        // The deferred start-up (the pages filled, the command line walked).
        QCoreApplication::processEvents();
        // A new job shows three empty rows; the tests add their own.
        form->myTree->clearRows();
    }

    void TearDown() override
    {
        if (!form) {
            ContextTest::TearDown();
            return;
        }
        runUntil([this] { return !form->jobsAlive(); });
        closeStatusWindows();
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ContextTest::TearDown();
    }

    // The command line the window sees (empty here).
    virtual QStringList parameters() const { return {}; }

    static QList<TTstatusForm*> statusWindows()
    {
        QList<TTstatusForm*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<TTstatusForm*>(widget))
                windows << window;
        return windows;
    }

    static void closeStatusWindows()
    {
        for (TTstatusForm* window : statusWindows())
            delete window;
    }

    // Serves the event loop until `done` or five seconds have passed.
    static bool runUntil(const std::function<bool()>& done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > 5000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QThread::msleep(1);
        }
        return true;
    }

    bool allJobsEnded() const { return !form->jobsAlive(); }

    void addRow(const QString& find, const QString& replace)
    {
        form->myTree->appendRow(TSearchLine::create1(find, replace, 0, 7, false, false, false, 0, 0, false, false));
    }

    QStringList shownTexts()
    {
        QStringList texts;
        for (const MessageRequest& request : messages->shown())
            texts << request.text;
        return texts;
    }

    ScopedMessageScript messages;
    std::shared_ptr<FakeJobFactory> factory;
    std::unique_ptr<TForm1> form;
    std::optional<int> terminatedWith;
};

} // namespace scribane::testing
