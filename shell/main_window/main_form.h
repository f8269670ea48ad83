#pragma once
// TForm1, the product's main window: the Office window made the Word
// product. It creates the application context with the product's values,
// names the job thread (Word) and the default look-in set, adds the Word-only
// job options (force save, field-code update, read-only recommendation,
// inside field codes, replace first only), binds the option panel to the Word
// search-line fields, and adds the command-line switches that run a job at
// once ("/G", "/GS") or import a list ("/I=").
//
//   main_form.cpp               creation, application context, option panel
//                               <-> lines, help commands
//   main_form_settings.cpp      the product's controls on the Options page,
//                               item lists, loadSettings/saveSettings
//   main_form_command_line.cpp  "/G", "/GS", "/I="
//   main_form_ribbon.cpp        the ribbon: loading, recent files, the
//                               contextual tab sets that follow the grid,
//                               the Word-code galleries, help actions
//   main_form_edit_commands.cpp the Word-code actions and insertWordCode
//   main_form_format.cpp        format commands, the grid's format summary

#include "shell/office_pages/default_office_form.h"
#include "shell/grid/list_file_values.h"

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QPainter;
class QRect;

namespace scribane {

namespace ribbon {
class TActionManager;
class TUIRibbon;
} // namespace ribbon
namespace officedialogs {
class IOfficeDialog;
class TOfficeDialogArguments;
class TOfficeDialogArgumentsList;
} // namespace officedialogs

class TForm1 : public TdefaultOfficeForm, public IRibbonAware {
    Q_OBJECT

public:
    explicit TForm1(QWidget* AOwner = nullptr);
    ~TForm1() override;

    // ---- IRibbonAware
    void AddRecentFile(const QString& AFileName) override;

    // ---- overrides (main_form.cpp unless named)
    void Usermanual1Click(QObject* Sender) override;
    void createRegistration() override;
    void loadSettings() override;                          // main_form_settings.cpp
    void saveSettings(TSettingsBase* asettings) override;  // main_form_settings.cpp
    void eachCommandLineParam(const QString& parameter) override; // main_form_command_line.cpp
    void myTreeChange() override;
    void searchTypeClick() override;
    IOfficeJobFactory& officeThreadClass() override;
    int defaultRanges() const override { return 7; }
    void searchTypeChangeExtra(QObject* Sender, TSearchLine* line) override;
    void copyToPanel(int row) override;
    void doLoadStrings() override;                         // main_form_settings.cpp
    // The file-type entry that names every Word document and template type.
    static inline const QString AllWordTypes = QStringLiteral("*.docx;*.docm;*.dotx;*.dotm");
    void offerAllWordTypes();
    void clearButtonClick() override;

    // ---- search-line list files: tab and CSV files
    // (main_form_list_files.cpp), Excel workbooks (main_form_list_workbook.cpp)
    void addStrings(const QString& filename, TStringList* list) override;
    void saveStrings(TStringList* list, const QString& filename) override;
    // The lines of a list file, read whole: new rows at the end of the grid
    // (list null) or entries of `list`.
    void addImportedLines(const std::vector<TListFileValues>& lines, TStringList* list);

    // ---- the command line's jobs (main_form_command_line.cpp)
    // The base's walk, then: a "/G" that started no job sets exit code 1
    // and, with /Q, ends the program.
    void processCommandLine() override;

    // Replaces the job threads' factory (tests).
    void setJobFactory(std::shared_ptr<IOfficeJobFactory> factory) { FJobFactory = std::move(factory); }

    // ---- the product's controls
    QCheckBox* firstOnly = nullptr;
    QCheckBox* insideFieldCodes = nullptr;
    QCheckBox* forceSave = nullptr;
    QCheckBox* updateFieldCodes = nullptr;
    QLabel* lblReadOnlyRecommend = nullptr;
    QComboBox* readOnlyRecommend = nullptr;

    // ---- the ribbon (main_form_ribbon.cpp)
    ribbon::TUIRibbon* rbMain = nullptr;
    ribbon::TActionManager* ActionManager = nullptr;
    // The recent items' action, and the product's help and web actions
    // (their Tags are the help commands of Usermanual1Click).
    QAction* cmdRecent = nullptr;
    QAction* acnVideoHowtouseProduct1 = nullptr;
    QAction* acnProductFAQ1 = nullptr;
    QAction* acnGlyphmatchwildcards1 = nullptr;
    QAction* acnPerlregexwildcards1 = nullptr;
    QAction* acnProductForums1 = nullptr;
    QAction* acnExcelnativewildcards1 = nullptr;
    // ---- format commands and the grid's format summary (main_form_format.cpp)
    QAction* acnFormatFont = nullptr;
    QAction* acnFormatParagraph = nullptr;
    QAction* acnFormatStyle = nullptr;
    QAction* acnFormatLanguage = nullptr;
    QAction* acnFormatFrame = nullptr;
    QAction* acnFormatClearAll = nullptr;
    void acnFormatFontExecute();
    void acnFormatParagraphExecute();
    void acnFormatStyleExecute();
    void acnFormatLanguageExecute();
    void acnFormatFrameExecute();
    void acnFormatClearAllExecute();
    // Runs `dialog` for the focused Find or Replace cell (none: clears
    // that side's formatting); EditCellFormat for a given cell. A cell of
    // "N", a row without a line or no row: nothing happens.
    void EditFocusedCellFormat(const std::shared_ptr<officedialogs::IOfficeDialog>& dialog);
    void EditCellFormat(int row, int column, const std::shared_ptr<officedialogs::IOfficeDialog>& dialog);
    // Shows the dialog over `arguments`; true (and the choice stored in
    // `arguments`) when the user confirmed.
    static bool ShowOfficeDialog(officedialogs::IOfficeDialog& dialog, officedialogs::TOfficeDialogArguments* arguments);
    // Restores, raises and activates the window; whether it is active now.
    static bool ForceForegroundWindow(QWidget* window);
    // The summary the grid draws under a cell's text ("" when none).
    QString cellFormatSummary(int row, int column) const;
    void myTreeNewText(int position, int column, const QString& text);

    bool RibbonLoaded() const { return fRibbonLoaded; }
    // The contextual tab set on show: 0 none, 111 while a grid cell is
    // edited, 114 while the grid has the keyboard.
    int RibbonContext() const { return fRibbonContext; }
    void SetRibbonContext(int value);
    // Loads the ribbon in place of the tool bar and the menu bar (whose
    // actions, and their keys, stay).
    void LoadRibbon();
    // The ribbon's OnLoaded: the recent items from the recent-file list.
    void rbMainLoaded();
    void FillRecentItems();
    // Puts an existing file at the top (or the end) of the ribbon's recent
    // items, once, whatever its letter case; nothing before the ribbon has
    // loaded.
    void AddRecentItem(const QString& AFileName, bool AtTop);
    // Opens the chosen recent item.
    void cmdRecentExecute();
    // A cell edit starts on `column` (-1: the edit ended) of a line of
    // `searchType`.
    void UpdateEditingContext(int column, int searchType);
    // Fills the six Word-code galleries for the column being edited.
    void UpdateCodeGalleries(bool wildcards, bool replaceColumn);
    // The grid's focus and edit events.
    void myTreeEnter();
    void myTreeExit();
    void myTreeEditing(int row, int column);
    void myTreeEdited();
    void myTreeEditCancelled();

    // ---- editing commands (main_form_edit_commands.cpp)
    // Inserts the code of a Word-code action (or of a caption "... (code)")
    // into the focused edit.
    void insertWordCode(QObject* Sender);

protected:
    void FormCreate() override;

private:
    // main_form_settings.cpp: the product's controls and item lists.
    void buildProductControls();
    // main_form.cpp: the product's two boxes in the option panel.
    void buildProductPanelControls();
    // main_form_ribbon.cpp: the ribbon, its action manager and the actions
    // only the ribbon offers; main_form_edit_commands.cpp: the Word codes.
    void buildRibbon();
    void buildWordCodeActions();
    // main_form_format.cpp: the format actions and the grid's settings.
    void buildFormatCommands();
    template <typename D>
    void formatFocusedCell();
    officedialogs::TOfficeDialogArgumentsList* cellFormatList(int row, int column) const;
    int myTreeMeasureItem(int position, int defaultHeight) const;
    void myTreeBeforeCellPaint(int position, int column, QRect& contentRect) const;
    void myTreeAfterCellPaint(QPainter& painter, int position, int column, const QRect& cellRect) const;

    std::shared_ptr<IOfficeJobFactory> FJobFactory;

    // ---- main_form_list_files.cpp, main_form_list_workbook.cpp
    void addStringsFromText(const QString& filename, TStringList* list, TListFileKind kind);
    void saveStringsToText(TStringList* list, const QString& filename, TListFileKind kind);
    void addStringsFromWorkbook(const QString& filename, TStringList* list);
    void saveStringsToWorkbook(TStringList* list, const QString& filename);

    // ---- main_form_command_line.cpp
    // "/G" and "/GS": starts the job unless it is refused.
    void runSwitch(const QString& parameter, const QStringList& following);
    // "/I=".
    void importSwitch(const QString& parameter);
    // "/F=" through the base, noting a settings file that did not load.
    void settingsFileSwitch(const QString& parameter);
    void refuseRun(const QString& parameter, const QString& reason);
    void finishCommandLine();
    bool FRunSwitchSeen = false;
    bool FUnattendedJobStarted = false;
    bool fRibbonLoaded = false;
    int fRibbonContext = 0;
};

} // namespace scribane
