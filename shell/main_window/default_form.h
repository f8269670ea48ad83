#pragma once
// TdefaultForm, the first of the three levels of the main window
// (TdefaultForm -> TdefaultOfficeForm -> TForm1): the menu bar with the File,
// Edit, Options and Help menus, the tool bar, the page control, the status
// bar, the settings object the window edits, the command line, the deferred
// start-up step that runs once the window exists, and the small window
// commands. The derived levels plug in through the virtual operations below.
//
// Made with createForm<TForm1>(): the constructors build the controls, then
// DoCreate runs FormCreate (which may call the overrides) and translates the
// window; FormCreate posts the deferred start-up (afterCreate), which runs
// once the event loop does.

#include "foundation/context/base_form.h"
#include "foundation/context/registration.h"
#include "platform/rtl/exception.h"
#include "shell/periphery/support_email.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;

namespace scribane {

class TClassInfo;
class TDefaultFormData;
class TFileOpenServer;
class TSettingsBase;
class TfTipOfTheDay;
class ThelpPanelForm;

// A settings file to open that is not there or cannot be read: "Cannot open
// file "<name>". No such file or not readable".
SCRIBANE_EXCEPTION_CLASS(ESettingsFileMissing, EFOpenError);

// The interface of a main window that keeps a ribbon recent-file list.
class IRibbonAware {
public:
    virtual ~IRibbonAware() = default;
    virtual void AddRecentFile(const QString& AFileName) = 0;
};

// Whether a command-line parameter is a switch: it begins with "/", "-" or
// "--", names no existing path, and the text before its first "=" holds no
// second "/" (so "/home/u/a.docx" is a path and "/G", "/F=x" are switches).
bool IsCommandLineSwitch(const QString& parameter);
// A switch with its "-" or "--" replaced by "/" ("-debug" -> "/debug");
// anything else unchanged.
QString NormalizedSwitch(const QString& parameter);

class TdefaultForm;
// After the message loop has ended: keeps handling events (deferred deletes
// included, which no running loop handles any more) until the window's job
// threads are gone, so a job still closing Word ends cleanly.
void LetJobThreadsFinish(TdefaultForm& form);

class TdefaultForm : public TBaseForm {
    Q_OBJECT
    Q_PROPERTY(bool IsRibbonAware READ IsRibbonAware)

public:
    explicit TdefaultForm(QWidget* AOwner = nullptr);
    ~TdefaultForm() override;

    // ---- properties
    bool hasChanged() const { return fhasChanged; }
    bool IsRibbonAware() const { return RibbonAware() != nullptr; }
    IRibbonAware* RibbonAware() { return dynamic_cast<IRibbonAware*>(this); }
    const IRibbonAware* RibbonAware() const { return dynamic_cast<const IRibbonAware*>(this); }
    TSettingsBase* GetSettings() const { return settings.get(); }

    // ---- virtual operations of the main-window hierarchy
    QString GetLanguage() override;
    void SetLanguage(const QString& Value) override;
    // The deferred start-up step.
    virtual void afterCreate();
    // Help and web commands by the sender's "Tag" property.
    virtual void Usermanual1Click(QObject* Sender);
    // Reads a settings file into `settings` and shows it (the loadSettings
    // of the derived windows); a file that cannot be read raises and leaves
    // the settings and the pages as they were.
    virtual void openFile(const QString& filename);
    // The window title: "<file> (modified) - <program>".
    virtual void setTitle();
    virtual void SethasChanged(bool Value);
    // The support information (the files to attach, the Office program's
    // name and version).
    virtual void getSupportInfo(QList<TSupportAttachment>& info, QString& appName, QString& appVersion) = 0;
    // Creates and installs the application context.
    virtual void createRegistration() = 0;
    // settings -> controls; the base clears hasChanged.
    virtual void loadSettings();
    // controls -> the given settings object.
    virtual void saveSettings(TSettingsBase* asettings) = 0;
    // One command-line parameter (the base switches here).
    virtual void eachCommandLineParam(const QString& parameter);
    // Walks the command line (with "/Z=" response files).
    virtual void processCommandLine();
    // While the command line is walked: the parameters still to come after
    // the one being handled, response files expanded (up to one that cannot
    // be read). Afterwards: everything the walk expanded.
    QStringList parametersStillToCome() const;
    const QStringList& commandLineWalk() const { return FWalk; }
    // The per-user window data; the base reads and writes the language.
    virtual void loadRegistry();
    virtual void saveRegistry();
    // Saves the per-user data as the program ends (the window saves nothing
    // more as it goes); why a file could not be written, or "" when all were.
    QString saveRegistryAtEnd();
    // Files dropped on the window, in drop order.
    virtual void handleDroppedFiles(const QStringList& files);
    virtual void copyInstallFiles(TCopyInstallFileMode ACopyMode);
    virtual void increaseThreadCount();
    virtual void reduceThreadCount();
    // Whether a job thread this window started still exists (the office
    // window knows; the program may end only after the last one is freed).
    virtual bool jobsAlive() const { return false; }
    // The close query: false keeps the window open ("Save current
    // settings?" 2050 when the settings changed).
    virtual bool FormCloseQuery();
    // Closing: the derived windows stop a running job first, then the base
    // saves the pages into the default settings file.
    virtual void FormClose();
    // Saves the pages into `filename` (SaveFile).
    void SaveFile(const QString& filename);

    // ---- commands and events
    void changeOccured(QObject* Sender = nullptr);
    void spawnApp(const QString& message, const QString& target);
    void onAboutButton(QObject* Sender, int which);
    void Exit1Click();
    void Open1Click();
    void Save1Click();
    void Saveas1Click();
    void Sendto1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void SelectAllClick();
    void Changelanguage1Click();
    void Setapplicaitonloglevel1Click();
    void Checkwebforupdates1Click();
    void About1Click();
    // The tip strip: the menu item switches the tips on and off, any other
    // sender (the start-up) switches them on.
    void ShowTipoftheDay1Click(QObject* Sender = nullptr);
    // The support e-mail (toSupport) or the settings sent to someone.
    void sendEmail(bool toSupport);
    // The application was activated: the update schedule is consulted.
    void ApplicationEvents1Activate();
    void DisplayHint(const QString& hint);
    virtual void PageControlChange();
    virtual void FormResize();

    // ---- state
    std::unique_ptr<TSettingsBase> settings;
    bool fhasChanged = false;
    bool suppressed = false;
    bool warnForMultipleCopies = true;
    bool exitOnCompletion = false;
    int threadCount = 0;
    // The program's exit code when it ends by itself (/Q): 0 all jobs
    // completed without error rows; 2 a job had error rows, was interrupted
    // or failed; 1 a "/G" job never ran. The highest code noted wins.
    int exitCode() const { return FExitCode; }
    // Notes a code; a reason given is kept for the end of the run.
    void noteExitCode(int code, const QString& reason = {});
    // Why the run ends with a code other than 0, one reason a line.
    QStringList exitReasons() const { return FExitReasons; }
    // The run had a "/G" or "/GS": it prints its summary when it ends.
    bool unattendedRun() const { return FUnattendedRun; }
    // One line for the end of an unattended run: documents processed,
    // changed, unchanged and failed, the report and the log.
    virtual QString unattendedSummary() const { return {}; }
    // Ends the program with exitCode(): by default a queued
    // QCoreApplication::exit; tests replace it.
    std::function<void(int)> applicationTerminator;
    // Ends the program (Application.Terminate): through applicationTerminator,
    // once no job thread is left alive (jobsAlive()).
    void terminateApplication();
    // The office window calls it when the last job thread it started has
    // been freed: a termination that waited for it runs now.
    void lastJobFreed();

    // ---- settings files, title, closing (default_form_files.cpp)
    // The settings-file extension: ".SBJ".
    QString defaultExt() const;
    // A settings file just opened or saved: the ribbon's recent list (when
    // the window keeps one), then the per-user data are saved.
    void AddToRecent(const QString& AFileName);
    // The open and save dialogs: the chosen file, empty when cancelled. In
    // service mode nobody can answer a dialog, so they count as cancelled.
    // Tests replace them.
    std::function<QString(const QString& currentName)> chooseOpenFileName;
    std::function<QString(const QString& currentName)> chooseSaveFileName;
    // True once the program was asked to end (terminateApplication).
    bool terminationRequested() const { return FTerminatePending || FTerminated; }

    // ---- per-user window data, recent files, dropped files and the
    //      file-open channel (default_form_user_data.cpp,
    //      default_form_files.cpp)
    // The class of the per-user window data (TDefaultFormData).
    virtual const TClassInfo* GetFormDataClass() const;
    // The per-user window data (null before loadRegistry).
    TDefaultFormData* formData() const;
    // The tip strip at start-up and the next tip, kept in the per-user data.
    bool showTips() const;
    void setShowTips(bool Value);
    int currentTip() const;
    void setCurrentTip(int Value);
    // The recent-file list as text, one full name a line, most recent
    // first; reading it also copies it into the per-user data.
    QString fRecentFiles();
    void setfRecentFiles(const QString& Value);
    // The recent-file list's names, most recent first.
    QStringList recentFileNames() const { return FRecentList; }
    static constexpr int MaxRecentFiles = 10;
    // Opens a name of the recent-file list; a name that fails to open
    // leaves the list without a word.
    void recentFilesClick(const QString& RecentName);
    void openRecentFile(const QString& RecentName);
    // A file-open macro: [FileOpen("<file name>")] opens the file; any
    // other text is refused with message 2190.
    void AppDDEExecuteMacro(const QString& macro);
    // Serves the file-open channel under `name` (FormCreate does when the
    // program named one, SetFileOpenServerName); false when it cannot.
    bool startFileOpenServer(const QString& name);
    TFileOpenServer* AppDDE = nullptr;

    // ---- controls (named as the language files know them)
    QWidget* sbMainContainer = nullptr;
    QWidget* pnlMainContainer = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QToolButton* ToolButton2 = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QToolButton* ToolButton5 = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* sheetReplacements = nullptr;
    QWidget* helpPanelLocation = nullptr;
    QWidget* helpPanelSplitter = nullptr;
    QWidget* tipsPanel = nullptr;
    QStatusBar* StatusBar = nullptr;
    // The help panel in helpPanelLocation (from the deferred start-up on;
    // none where nobody sees the window) and the tip strip in tipsPanel (once
    // the tips were switched on).
    ThelpPanelForm* helpPanel = nullptr;
    TfTipOfTheDay* tipOfTheDay = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QMenu* Recentfiles1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Saveas1 = nullptr;
    QAction* Sendto1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* EditCut1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditPaste1 = nullptr;
    QAction* EditSelectAll1 = nullptr;
    QMenu* Options1 = nullptr;
    QAction* Changelanguage1 = nullptr;
    QAction* Setapplicaitonloglevel1 = nullptr;
    QMenu* Help1 = nullptr;
    QAction* Contents1 = nullptr;
    QAction* Index1 = nullptr;
    QAction* ShowTipoftheDay1 = nullptr;
    QAction* On_the_web = nullptr;
    QAction* ScribaneHomePage1 = nullptr;
    QAction* QuorvelontheWeb1 = nullptr;
    QAction* SubscribetoScribaneupdatelist1 = nullptr;
    QAction* Technicalsupport1 = nullptr;
    QAction* TellAFriend = nullptr;
    QAction* Checkwebforupdates1 = nullptr;
    QAction* About1 = nullptr;
    TFormInfo* FormInfo1 = nullptr;
    // The tool bar's band, the Edit menu's items on the four edit actions,
    // and the menus' separators.
    QWidget* CoolBar1 = nullptr;
    QAction* CutMenuItem = nullptr;
    QAction* CopyMenuItem = nullptr;
    QAction* PasteMenuItem = nullptr;
    QAction* SelectAllMenuItem = nullptr;
    QAction* N1 = nullptr;
    QAction* N2 = nullptr;

    // The status bar's one text.
    QString statusText() const;
    void setStatusText(const QString& text);

protected:
    // The creation steps of the base (FSettingsClass, the application
    // context, the pre-scan of the command line, per-user values, installed
    // files, the settings object, the deferred start-up message). The
    // derived windows call it from their own FormCreate.
    void FormCreate() override;
    // FormCloseQuery, then FormClose.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    // The window's "Tag": -1 until the deferred start-up has run.
    int windowTag() const { return FTag; }

    // ---- main-window base: closing and start-up details
    // The window closes only through closeEvent, and it stores its
    // placement itself (FormClose).
    void done(int result) override;
    // Escape: nothing (it never closes the main window).
    void reject() override;
    // Whether another copy of the program held the instance lock when this
    // one started (tests replace it).
    virtual bool anotherCopyWasRunning() const;
    // The warning that another copy was running: a box, or in a run nobody
    // watches a line on stderr and in the log.
    void warnAnotherCopyRunning(const QString& text);
    // Runs a command; an error is shown (the silent abort is not).
    void runGuarded(const std::function<void()>& command);

    // ---- the command line's failures
    // A parameter that failed (a settings, list or response file that could
    // not be read, a switch the program does not know): the first one, with
    // its reason, keeps a later "/G" from running.
    void noteFailedParameter(const QString& parameter, const QString& reason);
    // A path given with `parameter` ("/F=", "/I=", "/REPORT=") that the
    // system would refuse for its length: noted as the failed parameter and
    // shown; true then.
    bool refusedForLength(const QString& parameter, const QString& path);
    QString failedParameter() const { return FFailedParameter; }
    QString failedParameterReason() const { return FFailedReason; }
    void clearFailedParameter();
    // Marks the run as unattended (a "/G" or "/GS" was met).
    void setUnattendedRun() { FUnattendedRun = true; }

    // ---- per-user window data and dropped files
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    QPointer<TDefaultFormData> defaultFormData;

private:
    void buildMenus();
    void buildToolBar();
    void buildEditActions();
    // Docks the help panel into helpPanelLocation (not where nobody sees the
    // window).
    void createHelpPanel();
    // The pre-scan of the command line in FormCreate; false when the
    // program ends at once (/UNINSTALL).
    bool preScanCommandLine();
    void runAfterCreate();
    // The posted event that runs the deferred start-up.
    static int afterCreateEventType();
    // ---- per-user window data and recent files
    // The values older versions kept in the registry, moved into the
    // per-user data (the first start of this version for the user).
    void takeOverOldRegistryValues();
    void saveUserRegistry();
    void addRecentName(const QString& AFileName);
    void removeRecentName(const QString& AFileName);
    void rebuildRecentMenu();
    QStringList FRecentList;
    // The old registry values read by takeOverOldRegistryValues, deleted
    // once the per-user data holding them was saved.
    bool FOldRegistryValuesRead = false;

    bool FUserManualClick = false;
    int FTag = -1;
    int FExitCode = 0;
    QStringList FExitReasons;
    bool FUnattendedRun = false;
    QString FFailedParameter;
    QString FFailedReason;
    bool FTerminatePending = false;
    bool FTerminated = false;
    // Why the last save of the per-user data failed; set by saveRegistry.
    QString FRegistrySaveFailure;
    bool FRegistrySavedAtEnd = false;
    bool FStartMinimized = false;
    const TClassInfo* FSettingsClass = nullptr;
    // The parameter as written on the command line while processCommandLine
    // passes its normalized form on (message 2020 names what the user wrote).
    QString FOriginalParameter;
    // The command line with its response files expanded, and the position
    // of the parameter being handled.
    QStringList FWalk;
    int FWalkIndex = -1;
};

// The first open main window (null when none); the job thread's end reaches
// it through the job host.
TdefaultForm* FirstDefaultForm();

} // namespace scribane
