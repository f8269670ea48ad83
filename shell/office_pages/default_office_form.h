#pragma once
// TdefaultOfficeForm, the second level of the main window: the five pages
// that lead the user through a job (Files, Actions, Options, Restart, Go),
// the search-line grid with its option panel, the start and watch of a job,
// and the command-line parameters of the Files page. The pages mirror the
// window's settings object: loadSettings fills them, saveSettings reads them
// back.
//
// The class is implemented across several files, one per concern:
//   office_form_pages.cpp    the pages, their controls and the settings
//                            binding, file modes, item lists, installed
//                            files, layout
//   office_form_grid.cpp     the grid's row commands, navigation, the
//                            grid-or-list-file choice
//   office_form_options.cpp  the option panel beside the grid
//   office_form_jobs.cpp     job start, the Word monitor, closing during a
//                            job, the job host, the command line

#include "engine/job/job_host.h"
#include "shell/main_window/default_form.h"
#include "shell/status/job_summary.h"
#include "shell/main_window/office_job_factory.h"

#include <QColor>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QSpinBox;
class QTextEdit;
class QTimer;
class QTreeWidgetItem;

namespace scribane {

class IJobControl;
class TDateTimePicker;
class TFileEdit;
class TSearchLine;
class TSearchLineBase;
class TSearchLineGrid;
class TClassInfo;
class TSettingsBaseWithList;
class TStringList;
class TTstatusForm;

// Whether a file is a settings file of the maker's products (".SBJ", ".TBV",
// ".KVL", any letter case), which the open command loads as the window's
// settings.
bool IsSettingsFileName(const QString& fileName);

class TdefaultOfficeForm : public TdefaultForm, public IJobHost {
    Q_OBJECT

public:
    explicit TdefaultOfficeForm(QWidget* AOwner = nullptr);
    ~TdefaultOfficeForm() override;

    // The window's settings object.
    TSettingsBaseWithList* officeSettings() const;

    // ---- overrides of the base window (office_form_pages.cpp unless named)
    void AfterLanguageLoaded() override;
    void loadSettings() override;
    void saveSettings(TSettingsBase* asettings) override;
    void copyInstallFiles(TCopyInstallFileMode ACopyMode) override;
    void PageControlChange() override;
    void FormResize() override;
    // office_form_jobs.cpp
    void openFile(const QString& filename) override;
    void eachCommandLineParam(const QString& parameter) override;
    void getSupportInfo(QList<TSupportAttachment>& info, QString& appName, QString& appVersion) override;
    void increaseThreadCount() override;
    void reduceThreadCount() override;
    bool jobsAlive() const override;
    void FormClose() override;
    QString unattendedSummary() const override;

    // ---- IJobHost (office_form_jobs.cpp)
    void jobFinished(IJobControl* job) override;

    // ---- operations the product's window supplies
    // Grid selection -> option panel.
    virtual void myTreeChange() = 0;
    // The search type of the selected rows changed (empty here).
    virtual void searchTypeClick() {}
    // The job threads' factory.
    virtual IOfficeJobFactory& officeThreadClass() = 0;
    // The look-in set of a loaded job whose Ranges is 0.
    virtual int defaultRanges() const = 0;
    // A control this window does not know changed for one selected row
    // (empty here).
    virtual void searchTypeChangeExtra(QObject* Sender, TSearchLine* line)
    {
        (void)Sender;
        (void)line;
    }
    // One grid row (null: none) -> option panel.
    virtual void copyToPanel(int row) = 0;
    // The translated item lists of the combo boxes (office_form_pages.cpp).
    virtual void doLoadStrings();

    // ---- pages and settings (office_form_pages.cpp)
    int getFileMode() const;
    void setFileMode(int mode);
    void scanForFilesClick();
    void backupModeClick();
    void Showclipboardcontents1Click();

    // ---- grid (office_form_grid.cpp)
    // Rebuilds the grid from the lines (the rows take them over).
    void copyListToTree(TStringList* searchLines);
    // The grid's lines into the list (which does not own them).
    void copyTreeToList(TStringList* searchLines);
    void checkFromFileChange(bool useFile);
    void checkFromFileClick();
    void checkFromGridClick();
    void updateGridButtons();
    void addNodeClick();
    void btnInsertClick();
    void deleteButtonClick();
    void copyButtonClick();
    virtual void clearButtonClick();
    void Removeleadingtrailingspaces1Click();
    void TABExecute();
    void BackTabExecute();
    void MakeTab(int bordColumn, int fColumn, int lastRow, int step);
    void mnuiSearchClick();
    void editFromFilenameChange();
    void editFromFilenameDblClick();
    void lblImportFormatClick();

    // ---- option panel (office_form_options.cpp)
    // The shared change handler of the panel's controls.
    void searchTypeChange(QObject* Sender);
    // Message 10200 when the grid is the source and no row is selected.
    void ErrorIfEmptySelection();
    void updateLookInCount();
    int getRanges() const;
    // Enables or disables a control and its direct children.
    static void setGroupEnabled(QWidget* control, bool enabled);
    void btnAllClick();
    void btnNoneClick();
    void highlightChange();
    void replaceHighlightColorClick();
    // The colour dialog (tests replace it): true with the chosen colour.
    std::function<bool(QColor& color)> chooseColor;
    // The highlight swatch's colour.
    QColor highlightColor() const;
    void setHighlightColor(const QColor& color);

    // ---- option panel helpers (office_form_options.cpp)
    // Replaces the look-in list's items by `names` (item i is look-in bit i),
    // each clear and checkable by the user.
    void setLookInItems(const QStringList& names);
    // Ticks look-in item i exactly when bit i of `ranges` is set.
    void setLookInRanges(int ranges);

    // ---- names from outside (office_form_command_line.cpp)
    // Appends a name as a new line of ListOfFiles: a folder as
    // "<folder>/*.*", anything else as it is.
    void addToListOfFiles(const QString& name);
    // ---- dropped files (office_form_drops.cpp): settings files open, the
    // rest (names cut to 400 characters) join the list of files.
    void handleDroppedFiles(const QStringList& files) override;
    // ---- the Files page's helpers (office_form_files_page.cpp)
    // The documents open in Word into the list of files (closed in Word).
    void importFilesClick();
    // Both SharePoint buttons (the sender tells which).
    void btnAddSharepointURLClick(QObject* Sender);
    // Opens the start folder (a SharePoint address after its log-on).
    void startFolderDblClick();
    // listFilename's and ExeLocation's change and double-click: both act on
    // listFilename.
    void listFilenameChange();
    void listFilenameDblClick();
    void lblSharePointClick();

    // ---- search-line list files (office_form_list_files.cpp)
    // Reads a list file: with `list` null each line becomes a new row at the
    // end of the grid, otherwise each line is appended to `list` (text: the
    // find text, object: the line; the list's owner owns the lines).
    virtual void addStrings(const QString& filename, TStringList* list) = 0;
    // Writes the grid's lines to a list file; `list` is refilled from the
    // grid first.
    virtual void saveStrings(TStringList* list, const QString& filename) = 0;
    // addStrings(filename, nullptr) inside the grid's update bracket.
    void addStringsToTree(const QString& filename);
    // The header row's thirteen texts: the grid's "Find what" and "Replace
    // with" captions as shown, then the fixed texts.
    QStringList listFileHeaders() const;
    // The text parser: splits one text line into fields; a quoted field
    // that goes on past the line sets incompleteRecord, and the next call
    // continues the record.
    void parseCSVintoBuffer2(const QString& s, const QString& EOL, const QString& delimiter,
                             bool& incompleteRecord, QStringList& buffer);
    // Field cleaners; notLastField tells whether a delimiter was removed.
    static QString retrieveTab(const QString& s, bool& notLastField);
    static QString retrieveCSV(const QString& s, bool& notLastField);
    // "TRUE", "YES", "1", "-1" / "FALSE", "NO", "0" (trimmed, any case);
    // anything else gives `def`.
    static bool StrtoBool(const QString& str, bool def);
    static QString BooltoStr(bool bval);
    // The trimmed text's integer value, 0 when empty; text that is no
    // integer gives 0 after an error box (OK/Cancel) naming line i + 1;
    // Cancel raises the conversion error.
    int MyStrToInt(const QString& S, int i);
    // The Import and Export buttons.
    void Importsearchreplacelist2Click();
    void Exportsearchreplacelist2Click();
    // The import and export dialogs: the chosen file, empty when cancelled
    // (tests replace them).
    std::function<QString()> chooseImportFileName;
    std::function<QString()> chooseExportFileName;
    // The parser's state between text lines: 0 outside quotes, 1 inside
    // quotes, 2 just after a quote that may close the field.
    QString continuedFieldData;
    int linestate = 0;
    QChar textdelimiter;
    // List files being read now (TListFileReadScope).
    int FListFileReads = 0;
    // While a list file is read (the reader handles pending events after
    // each line) Import, the run buttons and their keys, Exit and closing the
    // window are off; the scope's end gives Import and Exit back as they were
    // and the run commands as the window's state then asks.
    class TListFileReadScope {
    public:
        explicit TListFileReadScope(TdefaultOfficeForm& form);
        ~TListFileReadScope();
        TListFileReadScope(const TListFileReadScope&) = delete;
        TListFileReadScope& operator=(const TListFileReadScope&) = delete;

    private:
        QPointer<TdefaultOfficeForm> FForm;
        std::vector<std::pair<QPointer<QWidget>, bool>> FWidgets;
        std::vector<std::pair<QPointer<QAction>, bool>> FActions;
        std::unique_ptr<QObject> FCloseBlocker;
    };

    // ---- job start and monitoring (office_form_jobs.cpp)
    // The pages as a new settings object for one job; the caller owns it.
    std::unique_ptr<TSettingsBaseWithList> prepareToRun();
    // Starts a search-only (justFind) or replace job from the window.
    void buttonReplaceClick(bool justFind);
    // The search-line list file into a job's list (the list-file reader).
    void addStringsToList(const QString& fileName, TStringList* list);
    void setRunButtonsEnabled(bool Enabled);
    void MonitorOfficeTimer();
    void closeOfficeAppClick();
    void btnTerminateClick();
    // Starts a command-line job ("/G"): validated without asking, run without
    // interaction. Raises when it cannot start.
    void startUnattendedJob(bool justFind);
    // The job thread this window started last, while it runs.
    IJobControl* FOfficeThread = nullptr;

    // ---- controls: Files page
    QWidget* sheetFiles = nullptr;
    QScrollArea* sbFiles = nullptr;
    QTextEdit* pnlHelpFilesToProcess = nullptr;
    QWidget* GroupBox1 = nullptr;
    QCheckBox* search_subdir = nullptr;
    QLabel* lblFilesMethod = nullptr;
    QRadioButton* scanForFiles = nullptr;
    QRadioButton* useTextFile = nullptr;
    QRadioButton* useListOfFiles = nullptr;
    QLabel* Label1 = nullptr;
    TFileEdit* startFolder = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* fileType = nullptr;
    QLabel* lblStartDate = nullptr;
    QLabel* lblEndDate = nullptr;
    TDateTimePicker* dtStartDate = nullptr;
    TDateTimePicker* dtStartTime = nullptr;
    TDateTimePicker* dtEndDate = nullptr;
    TDateTimePicker* dtEndTime = nullptr;
    TFileEdit* listFilename = nullptr;
    QPlainTextEdit* ListOfFiles = nullptr;
    QPushButton* importFiles = nullptr;
    QPushButton* btnAddSharepointURL = nullptr;
    QPushButton* btnSelectSharePointURL = nullptr;
    QLabel* lblSharePoint = nullptr;
    QLabel* lblLoadingSharepointLocation = nullptr;

    // ---- controls: Actions page (the page is the base's sheetReplacements)
    QScrollArea* sbActions = nullptr;
    QTextEdit* pnlHelpActions = nullptr;
    QWidget* pnlActionsContainer = nullptr;
    // The grid's side (office_form_grid.cpp builds into it).
    QWidget* pnlGridArea = nullptr;
    TSearchLineGrid* myTree = nullptr;
    QRadioButton* checkFromGrid = nullptr;
    QRadioButton* checkFromFile = nullptr;
    TFileEdit* editFromFilename = nullptr;
    QLabel* lblImportFormat = nullptr;
    QLabel* lblIncrementalSearch = nullptr;
    QWidget* gridButtonsPanel = nullptr;
    QWidget* pnlUseFile = nullptr;
    QMenu* pmnuMyTree = nullptr;
    QAction* mnuiSearch = nullptr;
    QPushButton* addNode = nullptr;
    QPushButton* btnInsert = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* Importsearchreplacelist2 = nullptr;
    QPushButton* Exportsearchreplacelist2 = nullptr;
    QPushButton* Removeleadingtrailingspaces2 = nullptr;
    QAction* TAB = nullptr;
    QAction* BackTab = nullptr;
    // The option panel's side (office_form_options.cpp builds into it).
    QScrollArea* sbActionsContainer2 = nullptr;
    QWidget* pnlActionsContainer2 = nullptr;
    QLabel* Label7 = nullptr;
    QComboBox* searchType = nullptr;
    QLabel* LabelLookIn = nullptr;
    QListWidget* lookInType = nullptr;
    QPushButton* btnAll = nullptr;
    QPushButton* btnNone = nullptr;
    QCheckBox* match_case = nullptr;
    QCheckBox* whole_word = nullptr;
    QCheckBox* prompt = nullptr;
    QCheckBox* SkipIfIdentical = nullptr;
    QLabel* highlightLabel = nullptr;
    QComboBox* highlight = nullptr;
    QFrame* replaceHighlightColor = nullptr;
    QCheckBox* matchByte = nullptr;

    // ---- controls: Options page
    QWidget* optionsSheet = nullptr;
    QScrollArea* sbOptions = nullptr;
    QTextEdit* pnlHelpOptions = nullptr;
    QCheckBox* backupMode = nullptr;
    QCheckBox* retainFileDates = nullptr;
    QCheckBox* retainLastAccess = nullptr;
    QCheckBox* LongestFirst = nullptr;
    QCheckBox* allowAlerts = nullptr;
    QCheckBox* readOnly = nullptr;
    QCheckBox* keepVisible = nullptr;
    QCheckBox* acceptRevisions = nullptr;
    QCheckBox* disableAddins = nullptr;
    QCheckBox* preventOverlap = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* password = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* unprotectPassword = nullptr;
    QGroupBox* isoGroup = nullptr;
    QLabel* LabelRevision = nullptr;
    QLineEdit* isoName = nullptr;
    QLabel* LabelBy = nullptr;
    QComboBox* isoIncrement = nullptr;

    // ---- controls: Restart page
    QWidget* tabRestartControl = nullptr;
    QScrollArea* sbRestart = nullptr;
    QTextEdit* pnlHelpRestart = nullptr;
    QGroupBox* grpRestartControl = nullptr;
    QGroupBox* grpWordControl = nullptr;
    QLabel* lblRestart = nullptr;
    TFileEdit* restartFilename = nullptr;
    QLabel* Label3 = nullptr;
    QComboBox* appVersion = nullptr;
    QLabel* RestartDocCountLabel = nullptr;
    QSpinBox* RestartDocCount = nullptr;
    QLabel* autoKillLabel = nullptr;
    QSpinBox* autoKillSeconds = nullptr;
    QLabel* officeLocation = nullptr;
    TFileEdit* ExeLocation = nullptr;

    // ---- controls: Go page
    QWidget* goSheet = nullptr;
    QTextEdit* pnlHelpGo = nullptr;
    QCheckBox* linkReport = nullptr;
    // The run area (office_form_jobs.cpp builds into it).
    QWidget* pnlGoArea = nullptr;
    QPushButton* buttonFind = nullptr;
    QPushButton* buttonReplace = nullptr;
    QAction* Search = nullptr;
    QAction* Replace = nullptr;
    QTimer* MonitorOffice = nullptr;
    QWidget* detectOfficePanel = nullptr;
    QPushButton* closeOfficeApp = nullptr;
    QPushButton* btnTerminate = nullptr;

    // ---- menu
    QAction* Showclipboardcontents1 = nullptr;

protected:
    // The creation steps of the office window, then the base's.
    void FormCreate() override;

    // Builders, called once by the constructor in this order: the pages
    // (office_form_pages.cpp), which call the grid's, the panel's and the Go
    // page's run area builders.
    void buildPages();
    void buildGridArea();    // office_form_grid.cpp, into pnlGridArea
    void buildOptionPanel(); // office_form_options.cpp, into pnlActionsContainer2
    // Enables the option panel when it shows a line (or the list file's
    // job-level options), disables it otherwise.
    void updateOptionPanelEnabled();
    void buildGoArea();      // office_form_jobs.cpp, into pnlGoArea

    // The caption of the look-in label without its count.
    QString saveLookInTranslation;

    // ---- option panel (office_form_options.cpp)
    // Wires a check box of the panel: a click ends its grey state and runs
    // searchTypeChange with the box as the sender.
    void wirePanelCheckBox(QCheckBox* box);

private:
    // The look-in label's text as updateLookInCount last wrote it; any other
    // text there is a caption the language file put in since.
    QString FLookInLabelShown;
    // The swatch shows exactly while "Yes" is chosen.
    void updateHighlightSwatch();

private:
    // office_form_jobs.cpp: the jobs this window started that still exist,
    // with the status windows they report into.
    struct TRunningJob;
    std::vector<std::shared_ptr<TRunningJob>> FJobs;
    void noteJobOutcome(TRunningJob& job);
    // The documents of the unattended jobs that have ended.
    TJobCounts FUnattendedCounts;
    // An unattended job ran and ended: the run has a summary line.
    bool FUnattendedJobEnded = false;
    // The report the unattended job wrote (empty when it wrote none).
    QString FUnattendedReport;

    // ---- grid (office_form_grid.cpp)
    // checkFromFile's "Tag" 60: set while checkFromFileChange runs, so that
    // the radio buttons' click handlers do not recurse.
    bool FCheckFromFileChanging = false;
    // A row just added or inserted: focused, alone selected, its Find cell
    // edited; the settings changed.
    void editNewRow(int position);
    // ---- office_form_pages.cpp, office_form_pages_build.cpp
    // The classes registered as "TSearchLine" and "TSettings", looked up at
    // creation (new lines and new settings objects are made through them).
    const TClassInfo* FSearchLineClass = nullptr;
    const TClassInfo* FSettingsClass = nullptr;
    // One page each, then the change events of their controls.
    void buildFilesPage();
    void buildActionsPage();
    void buildOptionsPage();
    void buildRestartPage();
    void buildGoPage();
    void connectPageEvents();
    // A new, empty search line of the class registered as "TSearchLine".
    std::unique_ptr<TSearchLineBase> newSearchLine() const;
    // The extension of the settings files (".SBJ").
    QString settingsFileExtension() const;
    // ---- office_form_jobs.cpp
    // Opens a status window and starts the job into it (the job is recorded
    // and becomes FOfficeThread); a failure frees the window and raises.
    IJobControl* startJobThread(std::unique_ptr<TSettingsBaseWithList> job, bool interactive);
    // Shows or hides the red Word panel (the product's caption on first show).
    void showOfficePanel(bool shown);

    // ---- the Files page's helpers (office_form_files_page.cpp)
    // Set while listFilenameChange takes the quotes off the list file's name.
    bool FListFilenameUnquoting = false;
};

} // namespace scribane
