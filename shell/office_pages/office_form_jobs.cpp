// The Go page's run area, starting a job from the pages, the jobs this window
// started, the Word monitor, and closing the window during a job.
#include "shell/office_pages/default_office_form.h"

#include "shell/office_pages/page_controls.h"

#include "engine/job/job_host.h"
#include "engine/sharepoint_files/job_sharepoint_files.h"
#include "engine/job/job_status_window.h"
#include "foundation/logging/logging.h"
#include "foundation/threads/main_thread.h"
#include "foundation/windows/guarded_command.h"
#include "foundation/threads/messages.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings_with_list.h"
#include "persistence/object_creation.h"
#include "persistence/settings_class.h"
#include "platform/rtl/exception.h"
#include "shell/office_pages/file_edit.h"
#include "shell/status/backup_copies.h"
#include "shell/status/result_report.h"
#include "shell/status/status_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace scribane {

namespace {

// The placeholder caption; showOfficePanel compares the button's text with it to put in the
// product name only once.
const QString kOfficePanelText = QStringLiteral("MS xx is still running. Click here to close it.");

// "Microsoft Word" -> "Word".
QString shortOfficeName(const QString& msapp)
{
    // Only a leading "Microsoft " is removed; any other name comes back whole.
    const QString prefix = QStringLiteral("Microsoft ");
    return msapp.startsWith(prefix) ? msapp.mid(prefix.size()) : msapp;
}

// "1 of 12 documents failed and 2 were changed with errors" (search only:
// "2 had hits and errors"), the parts whose numbers are not 0.
QString documentErrorsText(const TJobCounts& counts)
{
    QStringList parts;
    if (counts.failed > 0)
        parts << QStringLiteral("%1 of %2 documents failed").arg(counts.failed).arg(counts.processed());
    if (counts.changedWithErrors > 0) {
        const QString kind = counts.searchOnly ? QStringLiteral("had hits and errors") : QStringLiteral("were changed with errors");
        // After a failure part, the second part drops "of N documents": failed 1,
        // changedWithErrors 2, processed 12 gives "1 of 12 documents failed and 2 were changed
        // with errors".
        parts << (counts.failed > 0 ? QStringLiteral("%1 %2").arg(counts.changedWithErrors).arg(kind)
                                    : QStringLiteral("%1 of %2 documents %3").arg(counts.changedWithErrors).arg(counts.processed()).arg(kind));
    }
    // Both counts 0 give an empty string.
    return parts.join(QStringLiteral(" and "));
}

} // namespace

// One job this window started, while its thread exists.
struct TdefaultOfficeForm::TRunningJob {
    // The handle startJob returned; jobFinished and FormClose find this record by comparing it.
    IJobControl* job = nullptr;
    // The window the job reports into (null once it has been freed).
    QPointer<TTstatusForm> status;
    // Outlives the window: the job's stop flag.
    std::shared_ptr<TJobStatusFlags> flags;
    // Started from the pages (not from "/G").
    bool interactive = true;
};

TdefaultOfficeForm::~TdefaultOfficeForm()
{
    // The host is cleared only while it is still this form, so a host set by another object stays
    // registered.
    if (jobHost() == static_cast<IJobHost*>(this))
        setJobHost(nullptr);
}

// ---- the run area ----------------------------------------------------------

void TdefaultOfficeForm::buildGoArea()
{
    // Builds, inside pnlGoArea, the red running-application panel (hidden until the monitor sees
    // the application), the search and replace actions, the two buttons that trigger them, and the
    // 5-second monitor timer.
    auto* layout = new QVBoxLayout(pnlGoArea);

    detectOfficePanel = new QWidget(pnlGoArea);
    detectOfficePanel->setObjectName(QStringLiteral("detectOfficePanel"));
    // Without auto-fill the palette's red Window colour would not be painted behind the panel.
    detectOfficePanel->setAutoFillBackground(true);
    QPalette red = detectOfficePanel->palette();
    red.setColor(QPalette::Window, QColor(Qt::red));
    detectOfficePanel->setPalette(red);
    auto* panelLayout = new QHBoxLayout(detectOfficePanel);
    closeOfficeApp = new QPushButton(kOfficePanelText, detectOfficePanel);
    closeOfficeApp->setObjectName(QStringLiteral("closeOfficeApp"));
    closeOfficeApp->setFlat(true);
    closeOfficeApp->setCursor(Qt::PointingHandCursor);
    btnTerminate = new QPushButton(QStringLiteral("Force close"), detectOfficePanel);
    btnTerminate->setObjectName(QStringLiteral("btnTerminate"));
    setHint(btnTerminate, QStringLiteral("Terminate with extreme prejudice"));
    panelLayout->addWidget(closeOfficeApp, 1);
    panelLayout->addWidget(btnTerminate);
    detectOfficePanel->hide();
    layout->addWidget(detectOfficePanel);

    Search = new QAction(QStringLiteral("Start searching"), this);
    Search->setObjectName(QStringLiteral("Search"));
    Search->setShortcut(QKeySequence(Qt::Key_F5));
    Search->setShortcutContext(Qt::WindowShortcut);
    Replace = new QAction(QStringLiteral("Start replacing"), this);
    Replace->setObjectName(QStringLiteral("Replace"));
    Replace->setShortcut(QKeySequence(Qt::Key_F9));
    Replace->setShortcutContext(Qt::WindowShortcut);
    // Added to the form with a window shortcut context, the actions answer F5 and F9 anywhere in
    // the window, even when neither button has focus.
    addAction(Search);
    addAction(Replace);

    buttonFind = new QPushButton(Search->text(), pnlGoArea);
    buttonFind->setObjectName(QStringLiteral("buttonFind"));
    buttonReplace = new QPushButton(Replace->text(), pnlGoArea);
    buttonReplace->setObjectName(QStringLiteral("buttonReplace"));
    layout->addWidget(buttonFind);
    layout->addWidget(buttonReplace);
    layout->addStretch(1);

    // A button carries its action: the same handler, whichever starts it.
    connect(buttonFind, &QPushButton::clicked, Search, &QAction::trigger);
    connect(buttonReplace, &QPushButton::clicked, Replace, &QAction::trigger);
    // A job that cannot start has told why (the silent abort) or ends in
    // the error box.
    const auto start = [this](bool justFind) { RunGuarded([this, justFind] { buttonReplaceClick(justFind); }); };
    // Search runs buttonReplaceClick(true), a find-only job; Replace runs
    // buttonReplaceClick(false).
    connect(Search, &QAction::triggered, this, [start] { start(true); });
    connect(Replace, &QAction::triggered, this, [start] { start(false); });

    MonitorOffice = new QTimer(this);
    MonitorOffice->setObjectName(QStringLiteral("MonitorOffice"));
    // Polls every 5000 ms; setRunButtonsEnabled starts and stops it.
    MonitorOffice->setInterval(5000);
    connect(MonitorOffice, &QTimer::timeout, this, [this] { MonitorOfficeTimer(); });
    connect(closeOfficeApp, &QPushButton::clicked, this, [this] { closeOfficeAppClick(); });
    connect(btnTerminate, &QPushButton::clicked, this, [this] { btnTerminateClick(); });
}

// ---- starting a job --------------------------------------------------------

std::unique_ptr<TSettingsBaseWithList> TdefaultOfficeForm::prepareToRun()
{
    // The form's own settings are refreshed from the pages first; the job then gets a separate
    // instance of the same settings class, filled from the pages the same way.
    TSettingsBaseWithList* own = officeSettings();
    saveSettings(own);

    std::unique_ptr<QObject> object = CreateInstanceOfClass(GetSettingsClass());
    std::unique_ptr<TSettingsBaseWithList> job(qobject_cast<TSettingsBaseWithList*>(object.get()));
    // On this throw the QObject pointer still owns the instance and frees it.
    if (!job)
        throw Exception(QStringLiteral("The settings class keeps no search lines"));
    // Once the cast succeeded both pointers hold the object; releasing the QObject one leaves job
    // as its only owner.
    object.release();

    saveSettings(job.get());
    // saveSettings lent the job the grid's own lines: forget them unfreed,
    // then let the list own the copies it gets.
    TStringList* lines = job->SearchLines();
    lines->SetOwnsObjects(false);
    lines->Clear();
    lines->SetOwnsObjects(true);
    // These values are copied from the form's settings rather than taken from the pages.
    job->reportFilename = own->reportFilename;
    job->SetCurrentFileName(own->CurrentFileName());
    // No control shows it: the job takes it from the settings as loaded.
    job->SetSharePointPassword(own->SharePointPassword());
    if (job->CheckFromFile()) {
        // The list file name in the page's edit, when the edit exists, is used instead of the
        // saved one; a blank or whitespace-only name is refused.
        const QString name = (editFromFilename ? editFromFilename->text() : job->EditFromFileName()).trimmed();
        if (name.isEmpty())
            throw Exception(QStringLiteral("Search/replace list filename is blank"));
        addStringsToList(name, lines);
    } else {
        // Each search line of the form's settings is copied, null entries skipped; the copy is
        // released only after AddObject, so it is freed if adding throws.
        TStringList* source = own->SearchLines();
        for (int i = 0; i < source->Count(); ++i) {
            const TSearchLine* line = own->SearchLine(i);
            if (!line)
                continue;
            std::unique_ptr<TSearchLine> copy = line->copy();
            lines->AddObject(line->Search_Box(), copy.get());
            copy.release();
        }
    }
    return job;
}

void TdefaultOfficeForm::addStringsToList(const QString& fileName, TStringList* list)
{
    TListFileReadScope reading(*this);
    addStrings(fileName, list);
}

void TdefaultOfficeForm::buttonReplaceClick(bool justFind)
{
    DefaultLogger()->logDebug(QStringLiteral("Replace or search button clicked"));
    DefaultLogger()->logDebug(QStringLiteral("preparing settings"));
    // Exceptions from preparing or validating propagate to the RunGuarded wrapper set up in
    // buildGoArea.
    std::unique_ptr<TSettingsBaseWithList> job = prepareToRun();
    job->SearchLines()->SetOwnsObjects(true);
    job->justfind = justFind;
    DefaultLogger()->logDebug(QStringLiteral("validating settings"));
    job->validate(true);
    DefaultLogger()->logDebug(QStringLiteral("creating thread"));
    try {
        startJobThread(std::move(job), true);
    } catch (const Exception& e) {
        // The status window went with the failed thread; nobody is told.
        DefaultLogger()->logError(QStringLiteral("the job thread could not be created"), &e);
    }
}

// The unattended start: validate(false), checks on the report file and the SharePoint log-ons
// before any thread exists, and a thread that cannot be created is logged and rethrown to the
// caller.
void TdefaultOfficeForm::startUnattendedJob(bool justFind)
{
    DefaultLogger()->logDebug(QStringLiteral("preparing settings"));
    std::unique_ptr<TSettingsBaseWithList> job = prepareToRun();
    job->SearchLines()->SetOwnsObjects(true);
    job->justfind = justFind;
    DefaultLogger()->logDebug(QStringLiteral("validating settings"));
    job->validate(false);
    // A report that could not be written at the end would leave the run
    // without its record: refused before any document is touched.
    if (!job->reportFilename.isEmpty())
        if (const QString problem = ReportFileProblem(job->reportFilename); !problem.isEmpty())
            throw Exception(problem);
    // Nobody is there to give a SharePoint password: the run ends now.
    CheckUnattendedSharePointLogOns(*job);
    DefaultLogger()->logDebug(QStringLiteral("creating thread"));
    try {
        startJobThread(std::move(job), false);
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("the job thread could not be created"), &e);
        throw;
    }
}

IJobControl* TdefaultOfficeForm::startJobThread(std::unique_ptr<TSettingsBaseWithList> job, bool interactive)
{
    // Called with true only for a job that makes backups and is not find-only.
    StartSharePointBackups(job->Backup() && !job->justfind);
    // Held through a QPointer, so the window's deletion elsewhere shows as null in the record.
    QPointer<TTstatusForm> status = createForm<TTstatusForm>().release();
    auto record = std::make_shared<TRunningJob>();
    record->status = status;
    // The shared flags stay readable in noteJobOutcome after the status window is gone.
    record->flags = status->flags();
    record->interactive = interactive;
    IJobControl* started = nullptr;
    try {
        started = officeThreadClass().startJob(std::move(job), status.data(), interactive);
    } catch (...) {
        // On a failed start the record is dropped, FOfficeThread is cleared, and the status
        // window, if it still exists, is unlinked, hidden and deleted before rethrowing.
        FOfficeThread = nullptr;
        if (status) {
            status->linkJob(nullptr);
            status->hide();
            delete status.data();
        }
        throw;
    }
    record->job = started;
    // Recorded only after a successful start; FOfficeThread then names this job, and FormClose
    // waits on it.
    FJobs.push_back(record);
    FOfficeThread = started;
    return started;
}

// ---- the jobs --------------------------------------------------------------

void TdefaultOfficeForm::jobFinished(IJobControl* job)
{
    // Called from another thread, the call is reposted to the main thread; the QPointer drops it
    // if the form was deleted meanwhile.
    if (!isMainThread()) {
        // The job's address only identifies it; it is not used again.
        QPointer<TdefaultOfficeForm> self(this);
        QMetaObject::invokeMethod(
            qApp, [self, job] {
                if (self)
                    self->jobFinished(job);
            },
            Qt::QueuedConnection);
        return;
    }
    const auto found = std::find_if(FJobs.begin(), FJobs.end(),
                                    [job](const std::shared_ptr<TRunningJob>& r) { return r->job == job; });
    // Cleared even for a job not in FJobs, so the wait in FormClose ends.
    if (FOfficeThread == job)
        FOfficeThread = nullptr;
    // An unknown job, or a second call for the same job, finds no record and stops here.
    if (found == FJobs.end())
        return;
    // The shared_ptr copy keeps the record alive after it is erased from the list.
    const std::shared_ptr<TRunningJob> record = *found;
    FJobs.erase(found);
    noteJobOutcome(*record);
    // lastJobFreed runs when the last recorded job has ended.
    if (FJobs.empty())
        lastJobFreed();
}

void TdefaultOfficeForm::noteJobOutcome(TRunningJob& job)
{
    // A window freed before its job ended was closed, or went with a job
    // that could not reach Word; a window the job did not complete saw the
    // job fail.
    const bool interrupted = job.flags && job.flags->terminated.load();
    // Completed needs: stop flag not set, status window still present, and its cancel button
    // showing OK.
    const bool completed = !interrupted && job.status && job.status->cancelFace() == TTstatusForm::TCancelFace::OK;
    // Without a status window the counts are zero and both report texts are empty.
    const TJobCounts counts = job.status ? CountDocuments(*job.status) : TJobCounts();
    const QString written = job.status ? job.status->reportWritten() : QString();
    const QString reportFailure = job.status ? job.status->reportFailure() : QString();
    // Only unattended jobs feed the summary: counts add up, and the last job's report name
    // replaces any earlier one.
    if (!job.interactive) {
        FUnattendedCounts += counts;
        FUnattendedReport = written;
        FUnattendedJobEnded = true;
    }
    // The report is named only when it was written.
    const QString told = written.isEmpty() ? QStringLiteral("the log says") : QStringLiteral("the report and the log say");
    const bool errorRows = job.status && job.status->list(TResultList::errors)->topLevelItemCount() > 0;
    QString reason;
    // The reason is chosen in order: not completed, then document errors, then other error rows;
    // otherwise it stays empty. Completed with 1 of 12 failed and a written report gives "1 of 12
    // documents failed; the report and the log say why".
    if (!completed)
        reason = QStringLiteral("The job did not run to its end (it was stopped, or Word could not be started)");
    else if (counts.failed > 0 || counts.changedWithErrors > 0)
        reason = documentErrorsText(counts) + QStringLiteral("; %1 why").arg(told);
    else if (errorRows)
        reason = QStringLiteral("The job reported errors; %1 which").arg(told);
    // Code 0 needs a completed run with no error rows and no report failure; otherwise 2 with the
    // reason chosen above.
    noteExitCode(completed && !errorRows && reportFailure.isEmpty() ? 0 : 2, reason);
    // A report that was not written adds its own code-2 note with the requested file name.
    if (!reportFailure.isEmpty())
        noteExitCode(2, QStringLiteral("The report %1 was not written: %2")
                            .arg(officeSettings() ? officeSettings()->reportFilename : QString(), reportFailure));
}

QString TdefaultOfficeForm::unattendedSummary() const
{
    // A run that started no job has no summary: stderr says why.
    if (!unattendedRun() || !FUnattendedJobEnded)
        return {};
    const TSettingsBaseWithList* own = officeSettings();
    const QString asked = own ? own->reportFilename : QString();
    // The report part is empty when none was requested, "not written" when requested but not
    // written, and otherwise the written name.
    const QString report = asked.isEmpty() ? QString() : FUnattendedReport.isEmpty() ? QStringLiteral("not written") : FUnattendedReport;
    return SummaryLine(FUnattendedCounts, report, DefaultLogger()->LogFileName());
}

bool TdefaultOfficeForm::jobsAlive() const
{
    return !FJobs.empty();
}

void TdefaultOfficeForm::increaseThreadCount()
{
    // Each counted thread start and end also updates the run buttons and the monitor through
    // setRunButtonsEnabled.
    TdefaultForm::increaseThreadCount();
    setRunButtonsEnabled(false);
}

void TdefaultOfficeForm::reduceThreadCount()
{
    TdefaultForm::reduceThreadCount();
    setRunButtonsEnabled(true);
}

// ---- the Word monitor ------------------------------------------------------

void TdefaultOfficeForm::setRunButtonsEnabled(bool Enabled)
{
    // One job at a time: while a job runs or a list file is read, neither the
    // buttons nor their keys (F5, F9) start another.
    const bool canRun = Enabled && threadCount == 0 && FListFileReads == 0;
    buttonReplace->setEnabled(canRun);
    buttonFind->setEnabled(canRun);
    Search->setEnabled(canRun);
    Replace->setEnabled(canRun);
    // The monitor runs only when enabled with no thread counted; a list file read alone does not
    // stop it.
    if (Enabled && threadCount == 0)
        MonitorOffice->start();
    else
        MonitorOffice->stop();
}

void TdefaultOfficeForm::showOfficePanel(bool shown)
{
    // The caption is replaced only while it is still the placeholder, so the product name is
    // looked up once.
    if (shown && closeOfficeApp->text() == kOfficePanelText) {
        // The product's form of the untranslated caption.
        closeOfficeApp->setText(QStringLiteral("MS %1 is still running. Click here to close it.")
                                    .arg(shortOfficeName(officeThreadClass().identity().msapp)));
    }
    detectOfficePanel->setVisible(shown);
}

void TdefaultOfficeForm::MonitorOfficeTimer()
{
    // Any failure while asking for the running application hides the panel.
    try {
        ole::OleObject application;
        const bool running = officeThreadClass().getActiveApplication(*officeSettings(), application);
        showOfficePanel(running);
    } catch (...) {
        showOfficePanel(false);
    }
}

void TdefaultOfficeForm::closeOfficeAppClick()
{
    try {
        ole::OleObject application;
        if (!officeThreadClass().getActiveApplication(*officeSettings(), application))
            return;
        ole::OleObject documents = application.getObject(QStringLiteral("Documents"));
        const int count = documents.get(QStringLiteral("Count")).toInt();
        int unsaved = 0;
        // The collection is indexed from 1 to Count; a document that fails to answer is skipped
        // and not counted.
        for (int i = count; i >= 1; --i) {
            try {
                ole::OleObject document = documents.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
                if (!document.get(QStringLiteral("Saved")).toBool())
                    ++unsaved;
            } catch (...) {
            }
        }
        // With no unsaved documents nothing is asked; a No answer closes nothing.
        if (unsaved > 0 &&
            MessageDlg(QStringLiteral("%1 has %2 documents with unsaved changes. Close them without saving?")
                           .arg(officeThreadClass().identity().msapp)
                           .arg(unsaved),
                       TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
            return;
        // Only unsaved documents are closed, with argument 0 so nothing is saved; going backwards,
        // a close shifts only indexes already visited.
        for (int i = count; i >= 1; --i) {
            try {
                ole::OleObject document = documents.call(QStringLiteral("Item"), {std::int32_t(i)}).toObject();
                if (!document.get(QStringLiteral("Saved")).toBool())
                    document.call(QStringLiteral("Close"), {std::int32_t(0)});
            } catch (...) {
            }
        }
    } catch (...) {
        // Word went away meanwhile, or refused: nothing to close.
    }
}

void TdefaultOfficeForm::btnTerminateClick()
{
    const TOfficeIdentity office = officeThreadClass().identity();
    if (MessageDlg(QStringLiteral("End every %1 of yours now? Documents with unsaved changes lose them.")
                       .arg(office.msapp),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes)
        return;
    // The number of ended processes is only logged.
    const int ended = officeThreadClass().killApplication();
    DefaultLogger()->logDebug(QStringLiteral("ended %d hosts of %s"), {ended, office.msapp});
}

// ---- closing ---------------------------------------------------------------

void TdefaultOfficeForm::FormClose()
{
    // The current job is asked to stop through its status window's cancel button, but only when
    // that window still belongs to the job's thread.
    if (FOfficeThread) {
        const auto running = std::find_if(FJobs.begin(), FJobs.end(), [this](const std::shared_ptr<TRunningJob>& r) {
            return r->job == FOfficeThread;
        });
        if (running != FJobs.end() && (*running)->status && (*running)->status->thread() == FOfficeThread)
            (*running)->status->cancelButtonClick();
        // The job's calls into this thread are served while it ends.
        while (FOfficeThread) {
            try {
                // Each pass runs a 50 ms local event loop and then handles pending deferred
                // deletes, until jobFinished clears FOfficeThread; exceptions from these events
                // are swallowed so the wait goes on.
                QEventLoop wait;
                QTimer::singleShot(50, &wait, &QEventLoop::quit);
                wait.exec();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } catch (...) {
            }
        }
        FOfficeThread = nullptr;
    }
    // The base close runs only after any current job has ended.
    TdefaultForm::FormClose();
}

} // namespace scribane
