#pragma once
// TTstatusForm, the window of one running job. The job reports into it (the
// status line, the progress bar, one row per document in five result lists,
// SharePoint transfer messages, the end of the job); the window watches the
// job (the elapsed time every second, and a stall watch every ten seconds
// that shows the not-responding dialog when Word has started no search since
// the last tick), lets the user cancel the job, open the listed documents and
// remove or restore the backup copies.
//
// While the cancel question is open the job waits (IJobControl::pauseJob);
// a second Cancel press is ignored and a close of the window waits until the
// question is answered, so the window is never freed under the question.
// The window frees itself after it has been closed.

#include "engine/job/job_status_window.h"
#include "foundation/context/base_form.h"
#include "shell/status/backup_copies.h"
#include "shell/status/result_node.h"
#include "shell/status/result_report.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace scribane {

class IOfficeDialogWindows;
class TcheckOffice;
class TEasySharePoint;
class TFormInfo;
class TQueryReplace;

// The elapsed-time text: hours of the day (whole days dropped), minutes,
// seconds and tenths. Not translated.
QString ElapsedTimeText(bool openingDoc, int scans, qint64 elapsedMs);

class TTstatusForm : public TBaseForm, public IJobStatusWindow {
    Q_OBJECT

public:
    // The faces of cancelButton: Cancel while the job runs, OK after it
    // completed, Close after a confirmed cancel.
    enum class TCancelFace { Cancel, OK, Close };

    explicit TTstatusForm(QWidget* AOwner = nullptr);
    ~TTstatusForm() override;

    // ---- IJobStatusWindow
    std::shared_ptr<TJobStatusFlags> flags() const override { return FFlags; }
    void linkJob(IJobControl* job) override;
    void setOfficeProgram(const QString& msapp, const QString& processName, int autoKillSeconds) override;
    void setJobType(bool justFind, bool backupMode) override;
    void setStatus(const QString& text) override;
    // The bar stays still where nobody sees the window.
    void setTaskProgressPercentage(int percent) override;
    void addChangedFile(int fileNumber, const QString& fileName, const QString& text, int count,
                        const QString& displayName) override;
    void addNotChangedFile(int fileNumber, const QString& fileName, const QString& displayName) override;
    void addErrorFile(int fileNumber, const QString& fileName, const QString& text,
                      const QString& displayName) override;
    void addInfoFile(int fileNumber, const QString& fileName, const QString& text,
                     const QString& displayName) override;
    void addLinkReport(int fileNumber, const QString& fileName, const QString& text,
                       const QString& displayName) override;
    void addChildRow(TResultList list, const QString& term, int count, const QString& text) override;
    void setVersionText(const QString& text) override;
    void setChangesMadeText(const QString& text) override;
    int askReplace(const TReplaceQuestion& question, QString& replacement) override;
    void sharePointStartWork(const QString& message) override;
    void sharePointProgressWork(const QString& message) override;
    void sharePointFinishWork() override;
    void hideNotRespondingDialog() override;
    bool timeoutTimerEnabled() const override;
    void setTimeoutTimerEnabled(bool enabled) override;
    void restartTimeoutTimer() override;
    void setProgressTimerEnabled(bool enabled) override;
    void showWindow() override;
    bool windowVisible() const override;
    void complete() override;
    void release() override;
    QString backupFile(const QString& fileName, const QString& sharePointUrl) override;
    void saveReport(const QString& fileName) override;

    // ---- state
    IJobControl* thread() const { return FThread; }
    TCancelFace cancelFace() const { return FCancelFace; }
    int changedCount() const { return FChangedCount; }
    const TBackupList& backupList() const { return FBackupList; }
    // The job only searches (its two document lists are "with" and
    // "without search text").
    bool searchOnly() const { return FSearchOnly; }
    // The report file the job's end wrote, or why it could not: both empty
    // when the job asked for none.
    QString reportWritten() const { return FReportWritten; }
    QString reportFailure() const { return FReportFailure; }
    // The file of the row under the last context-menu click.
    QString globalFilename;
    // The not-responding dialog; null once the job has completed.
    QPointer<TcheckOffice> checkOffice;
    // The replace prompt of the job: made at the first question, kept for
    // the job, freed at its end (null before and after).
    TQueryReplace* queryReplace() const { return FQueryReplace.get(); }

    QTreeWidget* list(TResultList which) const;
    // The tab that shows `which`.
    int tabIndexOf(TResultList which) const;
    // Replaces the finder of the Office dialog closer (null: the desktop's).
    void setOfficeDialogWindows(IOfficeDialogWindows* windows);

    // ---- reports (shell/status/status_window_reports.cpp)
    // The five lists as they are now, for a report.
    TReportSnapshot reportSnapshot() const;
    // The report in `format` (1 HTML, 2 CSV, 3 tab-separated, 4 XML); written
    // to `filename` too when that is not empty.
    QString formattedResult(int format, const QString& filename);
    QString GetTabResults(TTabResultType TextType, int index, bool IncludeCaption) const;
    // File names (trtFiles) or log text (trtLog) of one tab, or of every
    // result tab for index 0.
    QString getResults(int index) const;
    QString LogTypeResult(int index) const;
    // Asks for the report file: the chosen name, or empty when cancelled.
    using TReportFileChooser = std::function<QString(QWidget* parent)>;
    // Replaces the save dialog (empty: the real one).
    void setReportFileChooser(TReportFileChooser chooser) { FReportFileChooser = std::move(chooser); }
    void saveButtonClick();
    void copyToClipboardClick();
    void copyFilenamesClick();

    // ---- handlers
    void cancelButtonClick();
    // One tick of the stall watch.
    void TimeoutTimerTimer();
    // One tick of the elapsed time and the Office dialog closer.
    void progressTimerTimer();
    // Double-click in a result list.
    void listDblClick(QTreeWidget* list);
    // The context menu opens over `pos` of `list` (viewport coordinates).
    void PopupMenuPopup(QTreeWidget* list, const QPoint& pos);
    void mnuOpenfileClick();
    void mnuOpencontainingfolderClick();
    void Label1Click();
    void removeBakButtonClick();
    void restoreBakButtonClick();
    // The close query: false keeps the window open.
    bool FormCloseQuery();

    // ---- controls (named as the language files know them)
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QLabel* statusText = nullptr;
    QProgressBar* taskProgress = nullptr;
    QLabel* ChangesMade = nullptr;
    QLabel* lblSharePointStatus = nullptr;
    QLabel* TimeLabel = nullptr;
    QLabel* version = nullptr;
    QPushButton* removeBakButton = nullptr;
    QPushButton* restoreBakButton = nullptr;
    QLabel* lblRestoreProgress = nullptr;
    QLabel* Label1 = nullptr;
    QTreeWidget* changed = nullptr;
    QTreeWidget* notChanged = nullptr;
    QTreeWidget* links = nullptr;
    QTreeWidget* errors = nullptr;
    QTreeWidget* infos = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* copyToClipboard = nullptr;
    QPushButton* copyFilenames = nullptr;
    QPushButton* saveButton = nullptr;
    QMenu* PopupMenu = nullptr;
    QTimer* TimeoutTimer = nullptr;
    QTimer* progressTimer = nullptr;
    TFormInfo* FormInfo1 = nullptr;

protected:
    void FormCreate() override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FSearchOnly = false;
    QString FReportWritten;
    QString FReportFailure;
    QTreeWidget* makeList(const QString& name);
    TResultNodeItem* addRow(QTreeWidget* list, int fileNumber, const QString& fileName, const QString& text,
                            int count, const QString& displayName);
    void showTab(TResultList which);
    void setCancelFace(TCancelFace face);
    void setTimersEnabled(bool enabled);
    // The end of the close: the job is stopped and unlinked.
    void FormClose();
    // Opens a result's file or address with the shell.
    void openResult(const QString& file);
    bool restoreSharePointEntry(const TBackupEntry& entry);
    // The window's own SharePoint object, its work shown in the SharePoint
    // line (made at first use).
    TEasySharePoint& sharePoint();
    // Opens a SharePoint result: a document from a copy of its own, a folder
    // at its address.
    void openSharePointResult(const QString& address);
    void onNotRespondingHidden();

    std::shared_ptr<TJobStatusFlags> FFlags = std::make_shared<TJobStatusFlags>();
    IJobControl* FThread = nullptr;
    TCancelFace FCancelFace = TCancelFace::Cancel;
    int FChangedCount = 0;
    int FPreviousScans = 0;
    // The count of ended waits for the user at the last tick of the watch.
    quint64 FUserWaitsEnded = 0;
    TBackupList FBackupList;
    // The window's own SharePoint access (restoring SharePoint copies),
    // made on first use.
    std::unique_ptr<TEasySharePoint> FSharePoint;
    QString FTroubleshootingPage;
    IOfficeDialogWindows* FDialogWindows = nullptr;
    // The job paused for the open cancel question (null: none open).
    IJobControl* FPausedJob = nullptr;
    bool FQuestionOpen = false;
    bool FCloseAfterQuestion = false;
    bool FReleaseAfterQuestion = false;
    bool FInCloseEvent = false;
    std::unique_ptr<TQueryReplace> FQueryReplace;
    // The replace prompt is showing: closing and freeing the window wait
    // until it is answered.
    bool FPromptOpen = false;
    // After a question (the cancel question or the replace prompt): the
    // close or release that came meanwhile.
    void afterQuestion();
    // ---- reports
    QString tabsText(TTabResultType type, int index, bool includeCaption) const;
    TReportFileChooser FReportFileChooser;
};

} // namespace scribane
