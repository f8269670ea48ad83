/*
 * Shows a running document job and its results: a progress page and five result lists (changed,
 * not changed, link report, errors, info), backup buttons, and copy and save commands. The job
 * reports through methods such as setStatus, addChangedFile and addErrorFile, which add
 * TResultNodeItem rows to the lists, and complete() ends the run by unlinking the job, enabling
 * the backup buttons and turning Cancel into OK. Two timers share the job's FFlags: progressTimer
 * redraws the elapsed time every second, and TimeoutTimer compares scan counts every ten seconds
 * to raise the checkOffice dialog when the job stalls. The cancel question and the replace prompt
 * each set a flag while open, and a close or release asked for meanwhile waits for afterQuestion.
 * A job is paused while the cancel question is open and is then terminated or resumed, unless it
 * ended or unlinked itself in the meantime.
 */
#include "shell/status/status_window.h"

#include "engine/replace/query_replace_form.h"
#include "foundation/context/form_info.h"
#include "foundation/context/registration.h"
#include "foundation/files/environment.h"
#include "foundation/files/private_folder.h"
#include "foundation/files/shell_open.h"
#include "foundation/windows/guarded_command.h"
#include "foundation/logging/logger.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/text/secret_text.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/messages.h"
#include "foundation/windows/modal_run.h"
#include "foundation/windows/unseen_windows.h"
#include "platform/rtl/exception.h"
#include "platform/webdav/remote_path.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/sharepoint_path.h"
#include "sharepoint/url_credentials.h"
#include "sharepoint/url_log_on.h"
#include "shell/status/check_office.h"
#include "shell/status/job_summary.h"
#include "shell/office_pages/elided_label.h"
#include "shell/status/office_dialog_closer.h"
#include "shell/status/result_report.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace scribane {

namespace {

// Milliseconds in one day. ElapsedTimeText takes the time modulo this, so the hours shown wrap
// after 24: 25 hours (90000000 ms) show as 1:00:00.0.
constexpr qint64 MsPerDay = 24LL * 60 * 60 * 1000;

// A result row as high as its text wrapped at word boundaries to the
// column's width (the tree view itself sizes rows for one line only).
class TWrappedRowDelegate : public QStyledItemDelegate {
public:
    // The view is kept to read its column widths and indentation. The delegate is parented to the
    // view, so it goes when the view goes.
    explicit TWrappedRowDelegate(QTreeView* view) : QStyledItemDelegate(view), FView(view) {}

    // Takes the default hint and raises its height to that of the text wrapped at the width left
    // for this row's column.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        // Counts the item's ancestors, because each level of nesting moves the text one
        // indentation further right.
        int depth = 0;
        for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
            ++depth;
        // Column width minus one indentation per level minus 8 pixels of margin. Example: a
        // 400-pixel column, a child row (depth 1) and an indentation of 20 give 372.
        const int width = FView->header()->sectionSize(index.column()) - depth * FView->indentation() - 8;
        // A column too narrow for the indented text keeps the one-line hint rather than wrapping
        // at a width of zero or less.
        if (width <= 0)
            return hint;
        // The rectangle is 2^20 pixels high, so the text is never cut off and the height returned
        // is that of all its wrapped lines.
        const QRect bounds = option.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap,
                                                             index.data(Qt::DisplayRole).toString());
        // 4 pixels are added to the wrapped text's height, and a row is never made lower than the
        // default hint.
        hint.setHeight(std::max(hint.height(), bounds.height() + 4));
        return hint;
    }

private:
    QTreeView* FView;
};

} // namespace

// Formats elapsed time as hours, minutes, seconds and tenths. Example: 3723456 ms gives hours 1,
// minutes 62 % 60 = 2, seconds 3723 % 60 = 3 and tenths 456 / 100 = 4, which is "1:02:03.4". While
// a document is opening the scan count is left out.
QString ElapsedTimeText(bool openingDoc, int scans, qint64 elapsedMs)
{
    // A negative elapsed time counts as zero.
    const qint64 ofDay = std::max<qint64>(elapsedMs, 0) % MsPerDay;
    const int hours = static_cast<int>(ofDay / 3600000);
    const int minutes = static_cast<int>(ofDay / 60000 % 60);
    const int seconds = static_cast<int>(ofDay / 1000 % 60);
    const int tenths = static_cast<int>(ofDay % 1000 / 100);
    if (openingDoc)
        return Format(QStringLiteral("Opening document... %d:%.02d:%.02d.%d seconds"), {hours, minutes, seconds, tenths});
    return Format(QStringLiteral("Scanning %d, %d:%.02d:%.02d.%d seconds"), {scans, hours, minutes, seconds, tenths});
}

// Builds the widgets and wires the signals only. The job flags, the hidden tabs and the
// checkOffice dialog are set up by FormCreate.
TTstatusForm::TTstatusForm(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("TstatusForm"));
    setWindowTitle(QStringLiteral("Processing documents..."));
    setProperty("HelpContext", 1130);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    // A minimum width of 1 lets the layout make the label narrower than its text, so a long status
    // does not widen the window.
    statusText = new TElidedLabel(QStringLiteral("Processing document 0 of 0"), TabSheet1);
    statusText->setObjectName(QStringLiteral("statusText"));
    statusText->setMinimumWidth(1);
    taskProgress = new QProgressBar(TabSheet1);
    taskProgress->setObjectName(QStringLiteral("taskProgress"));
    taskProgress->setRange(0, 100);
    taskProgress->setValue(0);
    taskProgress->setTextVisible(false);
    ChangesMade = new QLabel(TabSheet1);
    ChangesMade->setObjectName(QStringLiteral("ChangesMade"));
    lblSharePointStatus = new QLabel(TabSheet1);
    lblSharePointStatus->setObjectName(QStringLiteral("lblSharePointStatus"));
    TimeLabel = new QLabel(QStringLiteral("Scans"), TabSheet1);
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
    version = new QLabel(TabSheet1);
    version->setObjectName(QStringLiteral("version"));
    version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* progress = new QVBoxLayout(TabSheet1);
    progress->addWidget(statusText);
    progress->addWidget(taskProgress);
    progress->addWidget(ChangesMade);
    progress->addWidget(lblSharePointStatus);
    progress->addStretch();
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(TimeLabel, 1);
    timeRow->addWidget(version);
    progress->addLayout(timeRow);

    // makeList gives every list the same wrapping, double-click and Ctrl+C behaviour. Each list is
    // then moved onto its tab page by the sheet lambda below.
    changed = makeList(QStringLiteral("changed"));
    notChanged = makeList(QStringLiteral("notChanged"));
    links = makeList(QStringLiteral("links"));
    errors = makeList(QStringLiteral("errors"));
    infos = makeList(QStringLiteral("infos"));
    // Each list fills a tab page of its own, which carries the tab's name.
    const auto sheet = [](QTreeWidget* list, const char* name) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(list);
        return page;
    };
    // Tab positions are not fixed anywhere else: tabIndexOf finds each list's page, so
    // setTabVisible and setTabText keep working when tabs are hidden.
    PageControl1->addTab(TabSheet1, QStringLiteral("Progress"));
    PageControl1->addTab(sheet(changed, "TabSheet2"), QStringLiteral("Files changed"));
    PageControl1->addTab(sheet(notChanged, "TabSheet3"), QStringLiteral("Files not changed"));
    PageControl1->addTab(sheet(links, "linkReportSheet"), QStringLiteral("Link Report"));
    PageControl1->addTab(sheet(errors, "errorsSheet"), QStringLiteral("Errors"));
    PageControl1->addTab(sheet(infos, "infosSheet"), QStringLiteral("Info"));

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    QAction* openFile = PopupMenu->addAction(QStringLiteral("Open file"));
    openFile->setObjectName(QStringLiteral("mnuOpenfile"));
    QAction* openFolder = PopupMenu->addAction(QStringLiteral("Open containing folder"));
    openFolder->setObjectName(QStringLiteral("mnuOpencontainingfolder"));
    connect(openFile, &QAction::triggered, this, [this] { mnuOpenfileClick(); });
    connect(openFolder, &QAction::triggered, this, [this] { mnuOpencontainingfolderClick(); });
    // Only the two file lists get the context menu. PopupMenuPopup stores the file under the
    // pointer in globalFilename before the menu pops up, and both menu actions read it from there.
    for (QTreeWidget* withMenu : {changed, notChanged}) {
        withMenu->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(withMenu, &QWidget::customContextMenuRequested, this, [this, withMenu](const QPoint& pos) {
            PopupMenuPopup(withMenu, pos);
            PopupMenu->popup(withMenu->viewport()->mapToGlobal(pos));
        });
    }

    // autoDefault is off, so a button with focus does not become the default button that Enter
    // presses.
    const auto button = [this](const QString& name, const QString& text) {
        auto* result = new QPushButton(text, this);
        result->setObjectName(name);
        result->setAutoDefault(false);
        return result;
    };
    removeBakButton = button(QStringLiteral("removeBakButton"), QStringLiteral("Remove Backup Files"));
    restoreBakButton = button(QStringLiteral("restoreBakButton"), QStringLiteral("Restore Backup Files"));
    // Both backup buttons stay disabled until complete() finds backup entries.
    removeBakButton->setEnabled(false);
    restoreBakButton->setEnabled(false);
    lblRestoreProgress = new QLabel(QStringLiteral("Restore in progress..."), this);
    lblRestoreProgress->setObjectName(QStringLiteral("lblRestoreProgress"));
    lblRestoreProgress->hide();
    // Label1 is drawn as a link. eventFilter turns a left-button release on it into Label1Click,
    // and its object name is the key of the troubleshooting page it opens.
    Label1 = new QLabel(QStringLiteral("Troubleshooting..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->setStyleSheet(QStringLiteral("QLabel { color: palette(link); text-decoration: underline; }"));
    Label1->installEventFilter(this);
    cancelButton = button(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    copyToClipboard = button(QStringLiteral("copyToClipboard"), QStringLiteral("Copy log to clipboard"));
    copyFilenames = button(QStringLiteral("copyFilenames"), QStringLiteral("Copy filenames to clipboard"));
    saveButton = button(QStringLiteral("saveButton"), QStringLiteral("Save..."));
    saveButton->setToolTip(QStringLiteral("Save report to web page, CSV or Tab format"));

    auto* backupRow = new QHBoxLayout;
    backupRow->addWidget(removeBakButton);
    backupRow->addWidget(restoreBakButton);
    backupRow->addWidget(lblRestoreProgress);
    backupRow->addStretch();
    backupRow->addWidget(Label1);
    auto* commandRow = new QHBoxLayout;
    commandRow->addWidget(copyToClipboard);
    commandRow->addWidget(copyFilenames);
    commandRow->addWidget(saveButton);
    commandRow->addStretch();
    commandRow->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(backupRow);
    layout->addLayout(commandRow);

    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
    connect(removeBakButton, &QPushButton::clicked, this, [this] { removeBakButtonClick(); });
    connect(restoreBakButton, &QPushButton::clicked, this, [this] { restoreBakButtonClick(); });
    // A report that cannot be written ends in the error box.
    connect(saveButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { saveButtonClick(); }); });
    connect(copyToClipboard, &QPushButton::clicked, this, [this] { copyToClipboardClick(); });
    connect(copyFilenames, &QPushButton::clicked, this, [this] { copyFilenamesClick(); });

    // The stall watch ticks every 10 seconds. FUserWaitsEnded takes the current count of ended
    // user waits so that the first tick does not mistake an old wait for a new one. Neither timer
    // starts here; setTimersEnabled starts and stops both.
    TimeoutTimer = new QTimer(this);
    TimeoutTimer->setObjectName(QStringLiteral("TimeoutTimer"));
    TimeoutTimer->setInterval(10000);
    FUserWaitsEnded = UserWaitsEnded();
    progressTimer = new QTimer(this);
    progressTimer->setObjectName(QStringLiteral("progressTimer"));
    progressTimer->setInterval(1000);
    connect(TimeoutTimer, &QTimer::timeout, this, [this] { TimeoutTimerTimer(); });
    connect(progressTimer, &QTimer::timeout, this, [this] { progressTimerTimer(); });

    FormInfo1 = new TFormInfo(this);
    FormInfo1->setObjectName(QStringLiteral("FormInfo1"));
    FormInfo1->FormName = QStringLiteral("TstatusForm");
    FormInfo1->DefaultPositionSizeAndPos = poScreenCenter;
    FormInfo1->DefaultPositionNotSizeAndPos = poScreenCenter;
    FormInfo1->DefaultPositionSizeAndNotPos = poScreenCenter;

    // A first window large enough to read a row's message; the stored
    // placement wins from the second run on.
    setMinimumSize(603, 276);
    resize(900, 520);
}

// The callback is cleared first, so the dialog cannot call onNotRespondingHidden on a window that
// is being destroyed.
TTstatusForm::~TTstatusForm()
{
    if (checkOffice)
        checkOffice->OnHidden = nullptr;
}

QTreeWidget* TTstatusForm::makeList(const QString& name)
{
    auto* result = new QTreeWidget;
    result->setObjectName(name);
    result->setColumnCount(1);
    result->setHeaderHidden(true);
    result->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Every row is read whole: a long message wraps onto further lines
    // instead of being cut, the row's tooltip holds its whole text, and
    // Ctrl+C copies it.
    result->setUniformRowHeights(false);
    result->setWordWrap(true);
    result->setTextElideMode(Qt::ElideNone);
    result->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The delegate makes each row as high as its wrapped text. It needs uniform row heights
    // switched off, as done above.
    result->setItemDelegate(new TWrappedRowDelegate(result));
    result->header()->setStretchLastSection(true);
    // A wider or narrower column wraps the rows anew.
    connect(result->header(), &QHeaderView::sectionResized, result, [result] { result->doItemsLayout(); });
    connect(result, &QTreeWidget::itemDoubleClicked, this, [this, result] { listDblClick(result); });
    // Ctrl+C copies the selected rows' texts.
    auto* copy = new QAction(QStringLiteral("Copy"), result);
    copy->setObjectName(name + QStringLiteral("Copy"));
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works only while focus is inside this list, so the five lists' Ctrl+C actions
    // do not clash and each copies its own selection.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    result->addAction(copy);
    connect(copy, &QAction::triggered, this, [result] { QGuiApplication::clipboard()->setText(SelectedRowsText(result)); });
    return result;
}

// Resets the shared job flags and counters for a new run and restores the stored placement. It
// hides the error, info and link tabs, which showTab brings back once their first row arrives, and
// creates the not-responding dialog only if none exists.
void TTstatusForm::FormCreate()
{
    FFlags->terminated = false;
    FFlags->openingDoc = true;
    FChangedCount = 0;
    PageControl1->setCurrentIndex(0);
    LoadFormInfo(FormInfo1);
    for (TResultList hidden : {TResultList::errors, TResultList::infos, TResultList::links})
        PageControl1->setTabVisible(tabIndexOf(hidden), false);
    if (!checkOffice) {
        auto dialog = createForm<TcheckOffice>(this);
        checkOffice = dialog.release();
        // When the dialog hides, onNotRespondingHidden lets it be shown again and restarts the
        // stall watch.
        checkOffice->OnHidden = [this] { onNotRespondingHidden(); };
    }
    FFlags->scans = 0;
    FPreviousScans = 0;
    FFlags->messageShown = false;
}

// Maps each TResultList value to its tree. nullptr is returned only for a value outside the enum.
QTreeWidget* TTstatusForm::list(TResultList which) const
{
    switch (which) {
    case TResultList::changed:
        return changed;
    case TResultList::notChanged:
        return notChanged;
    case TResultList::links:
        return links;
    case TResultList::errors:
        return errors;
    case TResultList::infos:
        return infos;
    }
    return nullptr;
}

int TTstatusForm::tabIndexOf(TResultList which) const
{
    // Each list sits alone on the page made for it in the constructor, so its parent widget is the
    // tab page whose index is looked up.
    return PageControl1->indexOf(list(which)->parentWidget());
}

void TTstatusForm::setOfficeDialogWindows(IOfficeDialogWindows* windows)
{
    FDialogWindows = windows;
}

// ---- linking and the job's kind

void TTstatusForm::linkJob(IJobControl* job)
{
    // cancelButtonClick later checks FPausedJob against the job it paused. Linking another job, or
    // nullptr, clears it, so that a job which has gone is neither resumed nor terminated by that
    // click. Relinking the same job keeps the pause.
    if (job != FThread)
        FPausedJob = nullptr; // the job unlinked itself: it no longer waits for us
    FThread = job;
    // The not-responding dialog follows the linked job, and becomes nullptr together with it.
    if (checkOffice)
        checkOffice->thread = job;
}

void TTstatusForm::setOfficeProgram(const QString& msapp, const QString& processName, int autoKillSeconds)
{
    // After complete() has deleted the dialog, the Office program settings are dropped.
    if (!checkOffice)
        return;
    checkOffice->msapp = msapp;
    checkOffice->processName = processName;
    checkOffice->AutoKillSeconds = autoKillSeconds;
}

// For a search-only job the two file tabs get search captions and the backup buttons are hidden.
// Otherwise the backup buttons are shown only in backup mode.
void TTstatusForm::setJobType(bool justFind, bool backupMode)
{
    FSearchOnly = justFind;
    if (justFind) {
        PageControl1->setTabText(tabIndexOf(TResultList::changed),
                                 TranslateString(5200, QStringLiteral("&2 Files with search text")));
        PageControl1->setTabText(tabIndexOf(TResultList::notChanged),
                                 TranslateString(5210, QStringLiteral("&3 Files without search text")));
        removeBakButton->setVisible(false);
        restoreBakButton->setVisible(false);
    } else {
        removeBakButton->setVisible(backupMode);
        restoreBakButton->setVisible(backupMode);
    }
}

// ---- reports of the job

void TTstatusForm::setStatus(const QString& text)
{
    // The label shows MaskedText of the status, while the debug log receives the text as passed.
    // repaint() paints the label at once instead of waiting for the event loop.
    statusText->setText(MaskedText(text));
    statusText->repaint();
    DefaultLogger()->logDebug(text);
}

void TTstatusForm::setTaskProgressPercentage(int percent)
{
    // The bar is only ever looked at: where nobody sees the window it stays
    // as it is.
    if (WindowsUnseen())
        return;
    // Out-of-range values are clamped: 130 shows as 100 and -5 as 0.
    taskProgress->setValue(std::clamp(percent, 0, 100));
    taskProgress->repaint();
}

// Appends one top-level row, using fileName as its shown name when displayName is empty. Painting
// is paused around the insertion. Because rows always go at the end, addChildRow attaches to the
// row added last.
TResultNodeItem* TTstatusForm::addRow(QTreeWidget* list, int fileNumber, const QString& fileName,
                                      const QString& text, int count, const QString& displayName)
{
    TResultNodeData data;
    data.fileNumber = fileNumber;
    data.filename = fileName;
    data.text = text;
    data.count = count;
    data.displayName = displayName.isEmpty() ? fileName : displayName;
    list->setUpdatesEnabled(false);
    auto* item = new TResultNodeItem(data);
    list->addTopLevelItem(item);
    list->setUpdatesEnabled(true);
    return item;
}

void TTstatusForm::showTab(TResultList which)
{
    PageControl1->setTabVisible(tabIndexOf(which), true);
}

void TTstatusForm::addChangedFile(int fileNumber, const QString& fileName, const QString& text, int count,
                                  const QString& displayName)
{
    // Counts changed rows. complete() adds the troubleshooting row only when this is still 0.
    ++FChangedCount;
    addRow(changed, fileNumber, fileName, text, count, displayName);
}

void TTstatusForm::addNotChangedFile(int fileNumber, const QString& fileName, const QString& displayName)
{
    // Rows of every list except the changed one are added with a count of -1.
    addRow(notChanged, fileNumber, fileName, QString(), -1, displayName);
}

void TTstatusForm::addErrorFile(int fileNumber, const QString& fileName, const QString& text,
                                const QString& displayName)
{
    DefaultLogger()->logError(QStringLiteral("TTstatusForm.addErrorFile: %d %s - %s"), {fileNumber, fileName, text});
    addRow(errors, fileNumber, fileName, text, -1, displayName);
    // An error text holding that code gets a second row of advice, with the same file number, name
    // and shown name.
    if (text.contains(QStringLiteral("800A03EC")))
        addRow(errors, fileNumber, fileName,
               QStringLiteral("May be corrupted - try opening manually. Ensure Microsoft is closed before start"), -1,
               displayName);
    showTab(TResultList::errors);
}

void TTstatusForm::addInfoFile(int fileNumber, const QString& fileName, const QString& text,
                               const QString& displayName)
{
    DefaultLogger()->logInfo(QStringLiteral("TTstatusForm.addInfoFile: %d %s - %s"), {fileNumber, fileName, text});
    addRow(infos, fileNumber, fileName, text, -1, displayName);
    showTab(TResultList::infos);
}

void TTstatusForm::addLinkReport(int fileNumber, const QString& fileName, const QString& text,
                                 const QString& displayName)
{
    // The tab is shown before the row is added. The row's text is the file name, a colon and the
    // message: "a.docx" and "broken" give "a.docx:broken".
    showTab(TResultList::links);
    addRow(links, fileNumber, fileName, fileName + QStringLiteral(":") + text, -1, displayName);
}

// Adds a child row under the last top-level row of the list, so the job must report a file's child
// rows right after the file itself. With no top-level row yet, the child row is only logged.
void TTstatusForm::addChildRow(TResultList which, const QString& term, int count, const QString& text)
{
    QTreeWidget* target = list(which);
    const int top = target->topLevelItemCount();
    if (top == 0) {
        DefaultLogger()->logDebug(QStringLiteral("child row without a parent dropped: ") + text);
        return;
    }
    TResultNodeData data;
    data.term = term;
    data.count = count;
    data.text = text;
    target->topLevelItem(top - 1)->addChild(new TResultNodeItem(data));
}

void TTstatusForm::setVersionText(const QString& text)
{
    version->setText(text);
}

void TTstatusForm::setChangesMadeText(const QString& text)
{
    ChangesMade->setText(text);
}

// The prompt is created on the first question and reused for later ones; complete() drops it
// unless it is open. FPromptOpen defers close and release requests until afterQuestion runs.
int TTstatusForm::askReplace(const TReplaceQuestion& question, QString& replacement)
{
    if (!FQueryReplace)
        FQueryReplace = createForm<TQueryReplace>();
    TQueryReplace* prompt = FQueryReplace.get();

    // Asked from a Word range: the prompt shrinks to its buttons and the
    // program's windows step aside, so that the occurrence selected in Word
    // can be seen. Only the windows that were showing come back.
    // The prompt's own size comes back after, for later questions and for
    // the placement it records.
    QPointer<QWidget> mainWindow = ApplicationMainForm();
    // The prompt's geometry is taken before sizeToButtonPanel shrinks it, so that showAgain can
    // put it back.
    const QRect promptGeometry = prompt->geometry();
    bool mainWasVisible = false;
    bool selfWasVisible = false;
    if (question.fromRange) {
        prompt->sizeToButtonPanel();
        mainWasVisible = mainWindow && mainWindow->isVisible();
        selfWasVisible = isVisible();
        if (mainWasVisible)
            mainWindow->hide();
        if (selfWasVisible)
            hide();
    }
    // Undoes only what was done above: the two visibility flags can be true only for a question
    // from a range.
    const auto showAgain = [&] {
        if (question.fromRange && prompt)
            prompt->setGeometry(promptGeometry);
        if (mainWasVisible && mainWindow)
            mainWindow->show();
        if (selfWasVisible)
            show();
    };

    // The window may be deleted while the prompt runs its own event loop. self becomes null then,
    // and no member is touched.
    QPointer<TTstatusForm> self(this);
    FPromptOpen = true;
    int answer = raCancel;
    try {
        answer = prompt->showReplaceWindow(QString(), question.found, QString(), replacement, question.lastResponse,
                                           question.extra, question.fileName);
    } catch (...) {
        // When the prompt throws, the window is restored and any deferred close or release runs
        // before the exception passes on.
        if (self) {
            FPromptOpen = false;
            showAgain();
            afterQuestion();
        }
        throw;
    }
    // If the window was deleted during the prompt, the answer is returned without touching any
    // member.
    if (!self)
        return answer;
    FPromptOpen = false;
    showAgain();
    afterQuestion();
    return answer;
}

void TTstatusForm::sharePointStartWork(const QString& message)
{
    // Start and progress messages both show masked after the "SharePoint: " prefix, and
    // sharePointFinishWork clears the label.
    lblSharePointStatus->setText(QStringLiteral("SharePoint: ") + MaskedText(message));
}

void TTstatusForm::sharePointProgressWork(const QString& message)
{
    lblSharePointStatus->setText(QStringLiteral("SharePoint: ") + MaskedText(message));
}

void TTstatusForm::sharePointFinishWork()
{
    lblSharePointStatus->clear();
}

// ---- the watch

void TTstatusForm::hideNotRespondingDialog()
{
    // Nothing is hidden once complete() has deleted the dialog.
    if (checkOffice)
        checkOffice->hideForm();
}

// Called when the not-responding dialog hides. It allows the dialog to be shown again, and
// restarts the stall watch only while a job is still linked.
void TTstatusForm::onNotRespondingHidden()
{
    FFlags->messageShown = false;
    if (FThread)
        TimeoutTimer->start();
}

bool TTstatusForm::timeoutTimerEnabled() const
{
    return TimeoutTimer->isActive();
}

void TTstatusForm::setTimeoutTimerEnabled(bool enabled)
{
    if (enabled)
        TimeoutTimer->start();
    else
        TimeoutTimer->stop();
}

void TTstatusForm::restartTimeoutTimer()
{
    // Stopping first makes the next tick come a full 10 seconds from now.
    TimeoutTimer->stop();
    TimeoutTimer->start();
}

void TTstatusForm::setProgressTimerEnabled(bool enabled)
{
    if (enabled)
        progressTimer->start();
    else
        progressTimer->stop();
}

void TTstatusForm::setTimersEnabled(bool enabled)
{
    setTimeoutTimerEnabled(enabled);
    setProgressTimerEnabled(enabled);
}

// A tick is a stall when the scan count has not changed since the last tick. Example: 5 scans at
// the previous tick and 5 now, with no user wait, stops the timer and shows the dialog once. The
// watch resumes only after the dialog hides, through onNotRespondingHidden.
void TTstatusForm::TimeoutTimerTimer()
{
    const int scans = FFlags->scans;
    // Time the job spends waiting for the user (the SharePoint log-in, a
    // prompt, any question) is no stall: a wait open now or ended since the
    // last tick starts a fresh period.
    const quint64 waitsEnded = UserWaitsEnded();
    // A wait open now, or one that ended since the last tick, makes this tick the new starting
    // point, so the next comparison covers a full period of the job's own work.
    if (WaitingForUser() || waitsEnded != FUserWaitsEnded) {
        FUserWaitsEnded = waitsEnded;
        FPreviousScans = scans;
        return;
    }
    // messageShown keeps the dialog from being raised again while it is already up. Without a
    // linked job or a dialog, the timer still stops but nothing is shown.
    if (!FFlags->messageShown && scans == FPreviousScans) {
        TimeoutTimer->stop();
        if (FThread && checkOffice) {
            FFlags->messageShown = true;
            checkOffice->startDisplay();
        }
    }
    // The count is kept for the next tick's comparison.
    FPreviousScans = scans;
}

void TTstatusForm::progressTimerTimer()
{
    const qint64 start = FFlags->startTimeMs;
    // A start time of 0 means the job has not started yet, and the display shows zero.
    const qint64 elapsed = start == 0 ? 0 : environment()->now().toMSecsSinceEpoch() - start;
    TimeLabel->setText(ElapsedTimeText(FFlags->openingDoc, FFlags->scans, elapsed));
    // Each tick also closes Office dialogs, through the windows given to setOfficeDialogWindows
    // or, without them, the desktop's.
    CloseOfficeDialogs(FDialogWindows ? *FDialogWindows : DesktopOfficeDialogWindows());
}

// ---- the window itself

void TTstatusForm::showWindow()
{
    ShowWindow(this, true);
}

bool TTstatusForm::windowVisible() const
{
    return WindowShown(this);
}

// The face decides what the button does: only Cancel asks about stopping the job; OK and Close
// close the window. listDblClick opens files only under OK.
void TTstatusForm::setCancelFace(TCancelFace face)
{
    FCancelFace = face;
    switch (face) {
    case TCancelFace::Cancel:
        cancelButton->setText(QStringLiteral("Cancel"));
        break;
    case TCancelFace::OK:
        cancelButton->setText(TranslateString(4000, QStringLiteral("&OK")));
        break;
    case TCancelFace::Close:
        cancelButton->setText(QStringLiteral("&Close"));
        break;
    }
}

void TTstatusForm::complete()
{
    // A job paused by the cancel question is resumed, so that it is not left waiting for an answer
    // that no longer matters.
    if (FPausedJob) {
        // The job ended while the cancel question was open.
        FPausedJob->resumeJob();
        FPausedJob = nullptr;
    }
    // Unlinking also sets the dialog's job to nullptr.
    linkJob(nullptr);
    // An open replace prompt is kept, because askReplace still uses it until it returns.
    if (!FPromptOpen)
        FQueryReplace.reset();
    setTimersEnabled(false);
    // Once the timers stop, one last tick draws the final elapsed time.
    progressTimerTimer();
    if (!FBackupList.isEmpty()) {
        removeBakButton->setEnabled(true);
        restoreBakButton->setEnabled(true);
    }
    PageControl1->setCurrentIndex(tabIndexOf(TResultList::changed));
    setCancelFace(TCancelFace::OK);
    // The job's own end text counts the changed documents; the title tells
    // how many of them have errors, and the failures, with it.
    setWindowTitle(statusText->text() + EndingCounts(CountDocuments(*this)));
    // The dialog's callback is cleared before it is deleted, so deleting it cannot restart the
    // stopped watch.
    if (checkOffice) {
        checkOffice->stopCountdown();
        checkOffice->OnHidden = nullptr;
        delete checkOffice.data();
        checkOffice = nullptr;
    }
    FFlags->messageShown = false;
    // With nothing changed, the changed list gets a row whose file is the troubleshooting page.
    // openResult recognises that name through FTroubleshootingPage and opens it as it is.
    if (FChangedCount == 0) {
        FTroubleshootingPage = GetRegistration().troubleshootingPage(QStringLiteral("nochanges"));
        addRow(changed, 0, FTroubleshootingPage, QStringLiteral("** Click here for our Troubleshooting Guide..."), 0,
               QString());
    }
}

void TTstatusForm::release()
{
    // While a question or prompt is open the window is not deleted. afterQuestion deletes it once
    // the answer is in.
    if (FQuestionOpen || FPromptOpen) {
        FReleaseAfterQuestion = true;
        return;
    }
    deleteLater();
}

QString TTstatusForm::backupFile(const QString& fileName, const QString& sharePointUrl)
{
    // A backup copy given a name apart from the usual one is reported as an info row. The backup
    // path is returned only when a copy was actually made, otherwise an empty string.
    const TBackupEntry entry = FBackupList.backupFile(fileName, sharePointUrl);
    if (entry.namedApart) {
        const QString text =
            Format(QStringLiteral("Backup copy named %s: %s is the backup copy of another document"),
                   {QFileInfo(entry.backup).fileName(), BackupFileName(QFileInfo(fileName).fileName())});
        // The job hands this call to the main thread (as every report).
        addInfoFile(0, fileName, text, QString());
    }
    return entry.copied ? entry.backup : QString();
}

void TTstatusForm::saveReport(const QString& fileName)
{
    // Both fields are cleared first, so that after the call FReportWritten holds the file name on
    // success and FReportFailure holds the message of an Exception, which is rethrown. Any other
    // exception leaves both empty.
    FReportWritten.clear();
    FReportFailure.clear();
    try {
        formattedResult(4, fileName);
    } catch (const Exception& e) {
        FReportFailure = e.message();
        throw;
    }
    FReportWritten = fileName;
}

// ---- cancel and close

void TTstatusForm::cancelButtonClick()
{
    // A second click, or Escape through reject(), while the cancel question is open does nothing.
    if (FQuestionOpen)
        return;
    switch (FCancelFace) {
    case TCancelFace::Cancel:
        break;
    case TCancelFace::OK:
    case TCancelFace::Close:
        close();
        return;
    }
    // With no job linked, Cancel simply stops the timers and closes the window.
    if (!FThread) {
        setTimersEnabled(false);
        close();
        return;
    }

    // The job is paused before the question and the timers are stopped, so the question's wait
    // counts neither as a stall nor in the clock. FPausedJob records which job this click paused.
    IJobControl* job = FThread;
    job->pauseJob();
    FPausedJob = job;
    setTimersEnabled(false);
    DefaultLogger()->logDebug(QStringLiteral("displaying message box to confirm cancelling job."));
    QPointer<TTstatusForm> self(this);
    FQuestionOpen = true;
    int answer = mrCancel;
    try {
        answer = MessageDlg(TranslateString(10400, QStringLiteral("Cancel job - are you sure?")),
                            TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
    } catch (...) {
        // A question that throws counts as Cancel, so the job is resumed.
        answer = mrCancel;
    }
    // If the window was deleted during the question, nothing of it is touched.
    if (!self)
        return;
    FQuestionOpen = false;

    // Only a job still paused by this click is acted on. If complete() or linkJob cleared
    // FPausedJob meanwhile, neither branch runs, but afterQuestion still does.
    if (FPausedJob == job) {
        FPausedJob = nullptr;
        if (answer == mrYes) {
            DefaultLogger()->logDebug(QStringLiteral("  dialog confirmed yes"));
            // The termination requests are made while the job is paused, and only then is it
            // unlinked.
            FFlags->terminated = true;
            job->requestTerminate();
            job->terminateFilesThread();
            job->unlinkStatusWindow();
            linkJob(nullptr);
            // A job stuck in Word sees the stop only once Word answers: the
            // not-responding dialog can still restart Word for it.
            if (checkOffice) {
                // linkJob(nullptr) has just cleared the dialog's job, so it is set back here.
                checkOffice->thread = job;
                checkOffice->keepThreadWhileAlive();
            }
            // The job is resumed so that it can run on to see the terminate request.
            job->resumeJob();
            setCancelFace(TCancelFace::Close);
        } else {
            DefaultLogger()->logDebug(QStringLiteral("  dialog confirmed no/cancle"));
            // After No or Cancel the watch and the clock restart and the job goes on.
            setTimersEnabled(true);
            job->resumeJob();
        }
    }
    // Else the job ended or unlinked itself while the question was open.

    afterQuestion();
}

void TTstatusForm::afterQuestion()
{
    // A deferred release wins over a deferred close. Its flag is not cleared, because the window
    // is then deleted.
    if (FReleaseAfterQuestion) {
        deleteLater();
    } else if (FCloseAfterQuestion) {
        FCloseAfterQuestion = false;
        close();
    }
}

bool TTstatusForm::FormCloseQuery()
{
    // The question is asked only when the remove button is shown, enabled and backups remain. In
    // every other case the window closes at once.
    if (removeBakButton->isHidden() || !removeBakButton->isEnabled() || FBackupList.isEmpty())
        return true;
    // The progress tab comes to the front before the question about the backups.
    PageControl1->setCurrentIndex(0);
    if (MessageDlg(TranslateString(10410, QStringLiteral("Backup files have not been dealt with - close anyway?")),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
        return false;
    // The copies stay where they are; SharePoint documents' copies outlive
    // the program's temporary folder.
    for (const TBackupEntry& entry : FBackupList.entries()) {
        if (entry.copied && !entry.sharePointUrl.isEmpty())
            DefaultLogger()->logInfo(QStringLiteral("The backup copy of %s is kept as %s"),
                                     {entry.sharePointUrl, entry.backup});
    }
    return true;
}

// Stops a linked job in the same order as a confirmed cancel, but without a pause or resume and
// without handing the job to the not-responding dialog.
void TTstatusForm::FormClose()
{
    setTimersEnabled(false);
    FFlags->terminated = true;
    if (IJobControl* job = FThread) {
        job->requestTerminate();
        job->terminateFilesThread();
        job->unlinkStatusWindow();
        linkJob(nullptr);
    }
}

void TTstatusForm::closeEvent(QCloseEvent* event)
{
    // With a question or prompt open, the close is ignored now and performed by afterQuestion.
    if (FQuestionOpen || FPromptOpen) {
        // Closed once the question is answered.
        FCloseAfterQuestion = true;
        event->ignore();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    // FInCloseEvent lets a reject() that happens during the base close go straight to the base
    // class instead of asking the cancel question.
    FInCloseEvent = true;
    TBaseForm::closeEvent(event);
    FInCloseEvent = false;
}

void TTstatusForm::reject()
{
    // Escape does what the Cancel button does: a running job stops only
    // after the question.
    if (FInCloseEvent)
        TBaseForm::reject();
    else
        cancelButtonClick();
}

// ---- opening results

void TTstatusForm::openResult(const QString& file)
{
    // The troubleshooting page opens as it is, even when it looks like a SharePoint path. Other
    // SharePoint paths go through openSharePointResult, and everything else goes to the shell.
    // Errors end in the error box through RunGuarded.
    RunGuarded([this, &file] {
        if (!FTroubleshootingPage.isEmpty() && file == FTroubleshootingPage) {
            ShellOpen(file);
            return;
        }
        if (IsSharePointPath(file)) {
            openSharePointResult(file);
            return;
        }
        ShellOpen(file);
    });
}

void TTstatusForm::listDblClick(QTreeWidget* list)
{
    // Files open only after complete() has turned Cancel into OK. Under Cancel or Close a message
    // asks the user to wait.
    if (FCancelFace != TCancelFace::OK) {
        ShowInfo(TranslateFormat(7001,
                                 QStringLiteral("Please wait until %s has finished processing before opening these files."),
                                 {GetProgramName()}));
        return;
    }
    // Only the first selected row in tree order is opened, however many are selected.
    QTreeWidgetItem* first = nullptr;
    for (QTreeWidgetItemIterator it(list, QTreeWidgetItemIterator::Selected); *it; ++it) {
        first = *it;
        break;
    }
    if (!first)
        return;
    const QString file = TResultNodeItem::fileOf(first);
    // Rows that give no file name open nothing.
    if (!file.isEmpty())
        openResult(file);
}

void TTstatusForm::PopupMenuPopup(QTreeWidget* list, const QPoint& pos)
{
    // Stores the file of the row under the pointer, for the menu's two actions.
    globalFilename = TResultNodeItem::fileOf(list->itemAt(pos));
}

void TTstatusForm::mnuOpenfileClick()
{
    if (!globalFilename.isEmpty())
        openResult(globalFilename);
}

void TTstatusForm::mnuOpencontainingfolderClick()
{
    if (globalFilename.isEmpty())
        return;
    // Cuts the name after its last '/': "C:/docs/a.docx" becomes "C:/docs/". A name without '/'
    // gives an empty string, so nothing opens. The stored name is overwritten either way.
    globalFilename = globalFilename.left(globalFilename.lastIndexOf(QLatin1Char('/')) + 1);
    if (!globalFilename.isEmpty())
        openResult(globalFilename);
}

void TTstatusForm::Label1Click()
{
    // The label's object name is the key of the troubleshooting page to open.
    RunGuarded([this] { ShellOpen(GetRegistration().troubleshootingPage(Label1->objectName())); });
}

bool TTstatusForm::eventFilter(QObject* watched, QEvent* event)
{
    // Only a left-button release on Label1 counts as a click, and it is consumed there.
    if (watched == Label1 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label1Click();
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

// ---- backups

void TTstatusForm::removeBakButtonClick()
{
    // After the copies are removed, both buttons are disabled for good.
    FBackupList.removeAll();
    removeBakButton->setEnabled(false);
    restoreBakButton->setEnabled(false);
}

TEasySharePoint& TTstatusForm::sharePoint()
{
    // Created once, on first use. Errors are shown to the user, and its work messages go to the
    // SharePoint status label.
    if (!FSharePoint) {
        TEasySharePointOptions options;
        options.errorBehavior = TErrorBehavior::ebShowMessage;
        FSharePoint = SharePointFactory().createSharePoint(options);
        FSharePoint->OnStartWork = [this](TEasySharePoint&, const QString& work) { sharePointStartWork(work); };
        FSharePoint->OnProgressWork = [this](TEasySharePoint&, const QString& work) { sharePointProgressWork(work); };
        FSharePoint->OnFinishWork = [this](TEasySharePoint&) { sharePointFinishWork(); };
    }
    return *FSharePoint;
}

void TTstatusForm::openSharePointResult(const QString& address)
{
    // A row names the document without its user: the log-on of this run
    // that holds the library gives it.
    QString userName;
    QString password;
    // UrlNoCredentials returns the address without a user and password and passes out any it held.
    // Only when it held no user is a log-on of this run looked up.
    const QString bare = UrlNoCredentials(address, &userName, &password);
    if (userName.isEmpty()) {
        if (const TUrlLogOn logOn = FindUrlLogOn(bare); logOn.found()) {
            userName = logOn.userName;
            password = logOn.password;
        }
    }
    TEasySharePoint& library = sharePoint();
    library.SetWorkingUrl(UrlWithCredentials(bare, userName, password), true, TErrorBehavior::ebShowMessage);
    // A failed log-on is only logged (ebDefault).
    if (!library.Auth(TErrorBehavior::ebDefault, false))
        return;
    // An address ending in '/' is a folder, and it is opened by the shell without credentials.
    if (bare.endsWith(QLatin1Char('/'))) {
        ShellOpen(bare);
        return;
    }
    // The document opens from a copy of its own: the server's file is no
    // local file a program could open.
    const QString parent = TRegistration::GetProcessTempFolder() + QStringLiteral("Opened/");
    EnsurePrivateFolder(parent);
    QString folder;
    // The empty start forces at least one pass, which picks the first numbered folder that does
    // not exist yet: with Opened/1/ and Opened/2/ present, the copy goes to Opened/3/. Each opened
    // document thus gets a folder of its own, so equal file names do not collide.
    for (int n = 1; folder.isEmpty() || QFileInfo::exists(folder); ++n)
        folder = parent + QString::number(n) + QLatin1Char('/');
    EnsurePrivateFolder(folder);
    const QString copy = folder + platform::RemotePath::fromUrl(bare).fileName();
    if (!library.Download(copy, false, true, TErrorBehavior::ebDefault))
        return;
    ShellOpen(copy);
}

bool TTstatusForm::restoreSharePointEntry(const TBackupEntry& entry)
{
    // Called for its side effect: it makes sure FSharePoint exists before it is used through the
    // pointer below.
    sharePoint();
    // Shows the current step in the restore label and paints it at once.
    const auto progress = [this](const char* step) {
        lblRestoreProgress->setText(Format(QStringLiteral("SharePoint restore in progress with: %s. Please wait..."),
                                           {QString::fromLatin1(step)}));
        lblRestoreProgress->repaint();
    };
    FSharePoint->SetWorkingUrl(entry.sharePointUrl, true, TErrorBehavior::ebShowMessage);
    // Auth is tried only when no password is set; with a password already present the upload goes
    // ahead directly. Returning false leaves the entry, and its copy, in the backup list.
    if (FSharePoint->Password().isEmpty() && !FSharePoint->Auth(TErrorBehavior::ebDefault, false)) {
        // No log-on of this run holds the library any more: the user is asked.
        const std::unique_ptr<TEasySharePointUI> login = SharePointFactory().createSharePointUI(
            {entry.sharePointUrl, true, TErrorBehavior::ebIgnore, false, false});
        if (!login || !login->ShowUIAuth()) {
            addErrorFile(0, entry.sharePointUrl,
                         entry.sharePointUrl + QStringLiteral(" - not restored: no log-on for SharePoint; the backup "
                                                              "copy is kept as ") +
                             entry.backup,
                         QString());
            return false;
        }
        FSharePoint->SetWorkingUrl(
            UrlWithCredentials(UrlNoCredentials(entry.sharePointUrl), login->UserName(), login->Password()), true,
            TErrorBehavior::ebShowMessage);
    }
    // The copy replaces the remote document in one upload, so a failure
    // never leaves the library without it; the copy is removed afterwards.
    progress("Uploading");
    if (!FSharePoint->Upload(entry.backup, false, TErrorBehavior::ebDefault)) {
        addErrorFile(0, entry.sharePointUrl,
                     entry.sharePointUrl + QStringLiteral(" - ") + FSharePoint->GetErrors() +
                         QStringLiteral(" - the backup copy is kept as ") + entry.backup,
                     QString());
        return false;
    }
    // A library that needs checkout gets the uploaded file checked in with overwrite.
    if (FSharePoint->RequiresCheckout())
        FSharePoint->CheckInFile(TSharePointCheckingType::spctOverwriteCheckin, TErrorBehavior::ebShowMessage);
    return true;
}

void TTstatusForm::restoreBakButtonClick()
{
    // The label's own text is kept so that done() can put it back after the SharePoint steps have
    // replaced it.
    const QString caption = lblRestoreProgress->text();
    lblRestoreProgress->show();
    lblRestoreProgress->repaint();
    const auto done = [this, caption] {
        lblRestoreProgress->hide();
        lblRestoreProgress->setText(caption);
    };
    try {
        // SharePoint entries are restored through restoreSharePointEntry, and each reason
        // restoreAll reports becomes an info row naming the SharePoint address or, without one,
        // the local file.
        FBackupList.restoreAll([this](const TBackupEntry& entry) { return restoreSharePointEntry(entry); },
                               [this](const TBackupEntry& entry, const QString& reason) {
                                   addInfoFile(0, entry.sharePointUrl.isEmpty() ? entry.file : entry.sharePointUrl,
                                               reason, QString());
                               });
    } catch (const Exception& e) {
        // On an Exception the label is reset and the message shown, and both buttons are left as
        // they were.
        done();
        ShowError(e.message());
        return;
    }
    done();
    // Documents that could not be put back keep their copies for another try.
    removeBakButton->setEnabled(!FBackupList.isEmpty());
    restoreBakButton->setEnabled(!FBackupList.isEmpty());
}

} // namespace scribane
