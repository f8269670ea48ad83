// The pages' controls: names, order, texts and lists, the file modes'
// enable rules, which edits mark the settings as changed, and the page
// change that switches the Word monitor.

#include "tests/shell/office_form_pages_fixture.h"

#include "shell/office_pages/date_time_picker.h"
#include "foundation/threads/messages.h"
#include "shell/office_pages/file_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

namespace scribane::testing {
namespace {

using OfficeFormControlsTest = OfficeFormPagesTest;

// Each name is looked up with findChildren, which searches the whole object tree and expects
// exactly one match. A missing control and a name used twice both fail, and the failing name is
// streamed into the message.
TEST_F(OfficeFormControlsTest, EveryControlIsFoundByItsComponentName)
{
    const char* names[] = {
        // Files page
        "sheetFiles", "sbFiles", "pnlHelpFilesToProcess", "GroupBox1", "search_subdir", "lblFilesMethod",
        "scanForFiles", "useTextFile", "useListOfFiles", "Label1", "startFolder", "Label5", "fileType",
        "lblStartDate", "lblEndDate", "dtStartDate", "dtStartTime", "dtEndDate", "dtEndTime", "listFilename",
        "ListOfFiles", "importFiles", "btnAddSharepointURL", "btnSelectSharePointURL", "lblSharePoint",
        "lblLoadingSharepointLocation",
        // Actions page
        "sheetReplacements", "sbActions", "pnlHelpActions", "pnlActionsContainer", "pnlGridArea",
        "sbActionsContainer2", "pnlActionsContainer2",
        // Options page, with the product's controls
        "optionsSheet", "sbOptions", "pnlHelpOptions", "backupMode", "retainFileDates", "retainLastAccess",
        "LongestFirst", "allowAlerts", "readOnly", "keepVisible", "acceptRevisions", "disableAddins",
        "preventOverlap", "Label8", "password", "Label2", "unprotectPassword", "isoGroup", "LabelRevision", "isoName",
        "LabelBy", "isoIncrement", "forceSave", "updateFieldCodes", "lblReadOnlyRecommend", "readOnlyRecommend",
        // Restart page
        "tabRestartControl", "sbRestart", "pnlHelpRestart", "grpRestartControl", "grpWordControl", "lblRestart",
        "restartFilename", "Label3", "appVersion", "RestartDocCountLabel", "RestartDocCount", "autoKillLabel",
        "autoKillSeconds", "officeLocation", "ExeLocation",
        // Go page and menu
        "goSheet", "pnlHelpGo", "linkReport", "pnlGoArea", "Showclipboardcontents1"};
    for (const char* name : names) {
        // findChildren<QObject*> matches any QObject, not only widgets, so non-widget entries such
        // as the Showclipboardcontents1 menu item are found as well.
        const QList<QObject*> found = form->findChildren<QObject*>(name);
        EXPECT_EQ(found.size(), 1) << name;
    }
}

// Compares the tab at each index with the row at the same index, so the pages' order is checked as
// well as their texts. It then checks that the form is the registered job host and that destroying
// the form clears that registration.
TEST_F(OfficeFormControlsTest, FivePagesInOrderWithTheirTextsAndHelpTopics)
{
    // Each row holds the page widget, the tab caption with its & mnemonic, and the hint. The hint
    // must appear as the tab tooltip and as the page's own tooltip and status tip. The last field
    // is the number read back from the page's dynamic HelpContext property.
    const struct {
        QWidget* page;
        const char* caption;
        const char* hint;
        int helpContext;
    } pages[] = {
        {form->sheetFiles, "Step &1. Files to process", "This tab is where you specify the files you want to process",
         330},
        {form->sheetReplacements, "Step &2. Actions",
         "This tab is where you specify one or more search and replace actions", 210},
        {form->optionsSheet, "Step &3. Options", "This tab is where you specify extra processing options", 250},
        // The Restart page's own topic: 300 is Glyphmatch's.
        {form->tabRestartControl, "Step &4. Restart Control", "", 350},
        {form->goSheet, "&Go!", "", 340},
    };
    // Stops before the loop if the count differs, because widget(i) past the end returns null and
    // the rows would no longer line up with the tabs.
    ASSERT_EQ(form->PageControl->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(form->PageControl->widget(i), pages[i].page) << i;
        EXPECT_EQ(form->PageControl->tabText(i), pages[i].caption) << i;
        EXPECT_EQ(form->PageControl->tabToolTip(i), pages[i].hint) << i;
        EXPECT_EQ(pages[i].page->toolTip(), pages[i].hint) << i;
        EXPECT_EQ(pages[i].page->statusTip(), pages[i].hint) << i;
        // A page without the HelpContext property gives an invalid QVariant, whose toInt() is 0.
        // Such a page fails this comparison instead of crashing.
        EXPECT_EQ(pages[i].page->property("HelpContext").toInt(), pages[i].helpContext) << i;
    }
    // Right after construction the Files page is the current one.
    EXPECT_EQ(form->PageControl->currentWidget(), form->sheetFiles);
    EXPECT_EQ(jobHost(), static_cast<IJobHost*>(form.get()));
    // reset() destroys the form here, and the next line reads the job host with no form alive.
    form.reset();
    EXPECT_EQ(jobHost(), nullptr);
}

// For each help panel the whole text is split into lines and compared exactly. The panel must also
// be read-only, have no frame, centre its text and use the listed background colour.
TEST_F(OfficeFormControlsTest, HelpTextsAreReadOnlyCentredLinesOnSkyBlue)
{
    const struct {
        QTextEdit* help;
        QStringList lines;
    } texts[] = {
        {form->pnlHelpFilesToProcess,
         {"", "This is where you specify which files you want to process.",
          "Drag & drop files or folders, or specify a starting folder. You can also connect to a SharePoint site.",
          "Remember you can press [F1] for help at any time!", ""}},
        {form->pnlHelpActions,
         {"", "This is where you specify what to search for, and what to replace it with.",
          "Type each phrase into the table, or reference an Excel search/replace list in our special format.",
          "You can also import and export the table to our special format."}},
        {form->pnlHelpOptions, {"", "This is where you can set extra options.", "Create backups, set passwords and more"}},
        {form->pnlHelpRestart,
         {"", "This is where you specify restart options.",
          "Restart is very important for large (200+ files) or long-running jobs (30 minutes+)"}},
        {form->pnlHelpGo,
         {"", "Your job is now ready!", "Now choose if you want to just search, or search and replace", ""}},
    };
    for (const auto& t : texts) {
        // split('\n') keeps empty pieces. For example, "\nA\nB\n" gives {"", "A", "B", ""}, which
        // is why some tables start and end with an empty string.
        EXPECT_EQ(t.help->toPlainText().split('\n'), t.lines) << t.help->objectName().toStdString();
        EXPECT_TRUE(t.help->isReadOnly());
        EXPECT_EQ(t.help->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(t.help->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
        // QPalette::Base is the background role a text edit paints behind its text.
        EXPECT_EQ(t.help->palette().color(QPalette::Base), QColor(166, 202, 240));
    }
}

TEST_F(OfficeFormControlsTest, ListsRangesAndFileDialogs)
{
    // Collects a combo box's entries in index order, so the comparisons below check both the order
    // and the texts.
    auto items = [](QComboBox* combo) {
        QStringList list;
        for (int i = 0; i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    };
    // One entry names every Word document and template type.
    EXPECT_EQ(items(form->fileType), (QStringList{"*.docx;*.docm;*.dotx;*.dotm", "*.doc*;*.dot;*.rtf", "*.html;*.htm",
                                                  "*.txt;*.ans;*.asc", "*.wri;*.wpd;*.wps;*.mcw"}));
    // The file type list is editable, so a pattern not in the list can be typed. The Word version
    // list below is not editable.
    EXPECT_TRUE(form->fileType->isEditable());
    EXPECT_EQ(items(form->appVersion),
              (QStringList{"Automatic", "Word 98", "Word 2000", "Word 2002", "Word XP", "Word 2007"}));
    EXPECT_FALSE(form->appVersion->isEditable());
    EXPECT_EQ(form->Label3->text(),
              "Version of Microsoft Word to invoke (use ONLY with multiple Microsoft Word installations)");
    EXPECT_EQ(items(form->isoIncrement), (QStringList{"1.0", "0.1"}));
    EXPECT_TRUE(form->isoIncrement->isEditable());
    EXPECT_EQ(items(form->readOnlyRecommend), (QStringList{"Do not change", "Turn off", "Turn on"}));
    // Both restart spin boxes share the range 0 to 10000.
    for (QSpinBox* spin : {form->RestartDocCount, form->autoKillSeconds}) {
        EXPECT_EQ(spin->minimum(), 0);
        EXPECT_EQ(spin->maximum(), 10000);
    }
    // Filters are compared as raw strings of description|pattern pairs separated by '|'.
    EXPECT_EQ(form->listFilename->filter(), "Text files (*.txt)|*.txt|All files (*.*)|*.*");
    EXPECT_EQ(form->listFilename->dialogTitle(), "Browse for a list file to load");
    EXPECT_EQ(form->listFilename->defaultExt(), ".txt");
    EXPECT_EQ(form->ExeLocation->filter(), "Executable files (*.exe)|*.exe");
    EXPECT_EQ(form->ExeLocation->dialogTitle(), "Browse for Application");
    EXPECT_EQ(form->ExeLocation->defaultExt(), ".exe");
    // The restart file picker has an empty filter but shares its dialog title with the executable
    // picker.
    EXPECT_EQ(form->restartFilename->filter(), "");
    EXPECT_EQ(form->restartFilename->dialogTitle(), "Browse for Application");
    // Checks only that a completer is attached to the start folder's line edit, not what it
    // completes.
    EXPECT_NE(form->startFolder->lineEdit()->completer(), nullptr);
    // Both password fields mask what is typed.
    for (QLineEdit* edit : {form->password, form->unprotectPassword})
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The product's window shows the unprotect password.
    EXPECT_FALSE(form->unprotectPassword->isHidden());
    EXPECT_FALSE(form->Label2->isHidden());
    // isHidden() reads the widget's own hidden flag rather than whether it is on screen. These
    // checks therefore hold on a form that has never been shown.
    EXPECT_TRUE(form->lblLoadingSharepointLocation->isHidden());
}

// For each named control the caption is read according to its kind: button text, label text or
// group title. Any other kind leaves the caption empty, and both the tooltip and the status tip
// must equal the hint.
TEST_F(OfficeFormControlsTest, TheTextsAndHintsOfTheControls)
{
    const struct {
        const char* name;
        const char* caption;
        const char* hint;
    } controls[] = {
        {"search_subdir", "&Include subfolders", "Search for documents in subfolders of the starting folder"},
        {"useTextFile", "Get filenames from a text file",
         "A text file containing a list of filenames or wildcards, one per line"},
        {"useListOfFiles", "List of files, folders and wildcards", "Specify each file to process in the list below"},
        {"backupMode", "Backup mode", "Keep a copy of the original file"},
        {"LongestFirst", "Process longest 'Find What' strings first",
         "Useful when one \"Find What\" is included in another one."},
        {"acceptRevisions", "Accept revisions",
         "Accept revisions before processing - otherwise they can prevent matches from being found"},
        {"forceSave", "Force Word to save changes",
         "Force Word to save each document, even if Word doesn't think it has changed (Word has bugs in it)"},
        {"updateFieldCodes", "Update field codes before save",
         "Force a field code update to pick up any changes before saving the file"},
        {"linkReport", "Generate a hyperlink report", "Includes before and after values"},
        {"importFiles", "Import currently open files from Microsoft Word", ""},
        {"lblSharePoint", "SharePoint Server", "Click here for details on connecting to SharePoint"},
        {"isoGroup", " ISO-9001 version control ", ""},
        {"grpRestartControl", " Restart Control ", ""},
        {"grpWordControl", " Microsoft Word Control ", ""},
    };
    for (const auto& c : controls) {
        auto* widget = form->findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        QString caption;
        // QAbstractButton covers check boxes, radio buttons and push buttons, so it is tried
        // first.
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            caption = button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            caption = label->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            caption = group->title();
        // Group titles keep their leading and trailing spaces, so the expected texts keep them
        // too.
        EXPECT_EQ(caption, c.caption) << c.name;
        EXPECT_EQ(widget->toolTip(), c.hint) << c.name;
        EXPECT_EQ(widget->statusTip(), c.hint) << c.name;
    }
    const struct {
        TDateTimePicker* picker;
        const char* hint;
    } pickers[] = {{form->dtStartDate, "Check and select start date"},
                   {form->dtStartTime, "Check and select start time"},
                   {form->dtEndDate, "Check and select end date"},
                   {form->dtEndTime, "Check and select end time"}};
    // The date and time pickers are checked through hint() alone.
    for (const auto& p : pickers)
        EXPECT_EQ(p.picker->hint(), p.hint);
}

// Mode numbers index the three lists in step. 0 is scanning a folder, 1 is a list file and 2 is a
// typed list. Each mode must check only its own radio button and enable only its own group. For
// example, after mode 1 only useTextFile is checked and only listFilename is enabled.
TEST_F(OfficeFormControlsTest, EachFileModeEnablesOnlyItsOwnControls)
{
    const QList<QWidget*> scan{form->Label1,     form->startFolder,  form->btnSelectSharePointURL, form->Label5,
                               form->fileType,   form->lblStartDate, form->dtStartDate,            form->dtStartTime,
                               form->lblEndDate, form->dtEndDate,    form->dtEndTime};
    const QList<QWidget*> listFile{form->listFilename};
    const QList<QWidget*> list{form->importFiles, form->ListOfFiles, form->btnAddSharepointURL};
    const QList<QRadioButton*> buttons{form->scanForFiles, form->useTextFile, form->useListOfFiles};
    const QList<QList<QWidget*>> groups{scan, listFile, list};
    // Starts at 2 so the first step changes the state, visits every mode, and ends by leaving mode
    // 1 for 0 again. This way each group is seen both enabled and disabled.
    for (int mode : {2, 0, 1, 0}) {
        form->setFileMode(mode);
        EXPECT_EQ(form->getFileMode(), mode);
        for (int g = 0; g < 3; ++g) {
            EXPECT_EQ(buttons.at(g)->isChecked(), g == mode) << mode;
            for (QWidget* control : groups.at(g))
                EXPECT_EQ(control->isEnabled(), g == mode) << mode << " " << control->objectName().toStdString();
        }
        // The subfolder option stays enabled whatever the mode.
        EXPECT_TRUE(form->search_subdir->isEnabled()) << mode;
    }
}

TEST_F(OfficeFormControlsTest, ClickingAFileModeMarksTheChangeAndSwitchesTheControls)
{
    // A freshly built form starts with no pending change, so the mark seen below can only come
    // from the click.
    ASSERT_FALSE(form->hasChanged());
    // click() goes through the user path, so the radio button's own signals set the mode, mark the
    // change and switch the controls.
    form->useTextFile->click();
    EXPECT_TRUE(form->hasChanged());
    EXPECT_EQ(form->getFileMode(), 1);
    EXPECT_TRUE(form->listFilename->isEnabled());
    EXPECT_FALSE(form->startFolder->isEnabled());
    EXPECT_FALSE(form->ListOfFiles->isEnabled());
}

// The restart file is the one edit that must not mark the settings as changed. Combo edits emit
// textEdited or activated directly, because those signals fire only on user action and a
// programmatic index change would not emit them.
TEST_F(OfficeFormControlsTest, UserEditsMarkTheSettingsAsChangedExceptTheRestartFile)
{
    const struct {
        const char* what;
        std::function<void(TForm1&)> edit;
        bool marks;
    } cases[] = {
        {"restart file", [](TForm1& f) { f.restartFilename->setText("/srv/x.docx"); }, false},
        {"start folder", [](TForm1& f) { f.startFolder->setText("/srv"); }, true},
        {"subfolders", [](TForm1& f) { f.search_subdir->click(); }, true},
        {"file types", [](TForm1& f) { emit f.fileType->lineEdit()->textEdited("*.docx"); }, true},
        {"start date", [](TForm1& f) { f.dtStartDate->checkBox()->click(); }, true},
        {"list file", [](TForm1& f) { f.listFilename->setText("/srv/l.txt"); }, true},
        {"list of files", [](TForm1& f) { f.ListOfFiles->setPlainText("/srv/a.docx"); }, true},
        {"backup", [](TForm1& f) { f.backupMode->click(); }, true},
        {"password", [](TForm1& f) { f.password->setText("x"); }, true},
        {"iso increment", [](TForm1& f) { emit f.isoIncrement->activated(0); }, true},
        {"word version", [](TForm1& f) { emit f.appVersion->activated(2); }, true},
        {"restart count", [](TForm1& f) { f.RestartDocCount->setValue(7); }, true},
        {"word exe", [](TForm1& f) { f.ExeLocation->setText("/opt/w.exe"); }, true},
        {"report", [](TForm1& f) { f.linkReport->click(); }, true},
        {"force save", [](TForm1& f) { f.forceSave->click(); }, true},
        {"update fields", [](TForm1& f) { f.updateFieldCodes->click(); }, true},
        {"read-only recommend", [](TForm1& f) { emit f.readOnlyRecommend->activated(1); }, true},
    };
    for (const auto& c : cases) {
        // Clearing the flag before each case keeps one case's mark from carrying over into the
        // next.
        form->SethasChanged(false);
        c.edit(*form);
        EXPECT_EQ(form->hasChanged(), c.marks) << c.what;
    }
}

TEST_F(OfficeFormControlsTest, TheWordMonitorRunsOnlyOnTheGoPage)
{
    // The monitor pointer can be null, and the test is then skipped instead of failing on a null
    // dereference.
    if (!form->MonitorOffice)
        GTEST_SKIP() << "no Word monitor";
    // Visits the Go page twice with other pages in between, so both starting and stopping the
    // monitor are checked.
    for (QWidget* page : {form->goSheet, form->optionsSheet, form->goSheet, form->sheetFiles}) {
        form->PageControl->setCurrentWidget(page);
        // PageControlChange is called by hand after setCurrentWidget, so the result does not
        // depend on a tab-change signal being connected.
        form->PageControlChange();
        EXPECT_EQ(form->MonitorOffice->isActive(), page == form->goSheet) << page->objectName().toStdString();
    }
}

TEST_F(OfficeFormControlsTest, ShowClipboardContentsIsHiddenAndExplainsItself)
{
    ScopedMessageScript messages;
    const bool serviceMode = IsServiceMode();
    // Service mode is forced off only around the trigger and restored before any ASSERT can return
    // early.
    SetServiceModeForced(false);
    // The action is hidden, yet trigger() below still runs its handler, which must explain itself
    // in exactly one error message.
    EXPECT_FALSE(form->Showclipboardcontents1->isVisible());
    form->Showclipboardcontents1->trigger();
    SetServiceModeForced(serviceMode);
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown().front().type, TMsgDlgType::mtError);
    EXPECT_EQ(messages->shown().front().text, "Clipboard viewing is not supported in Windows Vista+.");
}

// The inner panels have a minimum width of 810 and sit in resizable scroll areas. When the window
// is narrower than that, the panels stop shrinking and their scroll area scrolls instead.
TEST_F(OfficeFormControlsTest, PagesScrollBeforeTheirPanelsGetNarrow)
{
    EXPECT_EQ(form->GroupBox1->minimumWidth(), 810);
    EXPECT_EQ(form->pnlActionsContainer->minimumWidth(), 810);
    for (QScrollArea* box : {form->sbFiles, form->sbActions, form->sbOptions, form->sbRestart, form->sbActionsContainer2})
        EXPECT_TRUE(box->widgetResizable()) << box->objectName().toStdString();
    EXPECT_EQ(form->sbFiles->widget(), form->GroupBox1);
    EXPECT_EQ(form->sbActions->widget(), form->pnlActionsContainer);
    EXPECT_EQ(form->sbActionsContainer2->widget(), form->pnlActionsContainer2);
    // The form's own minimum size is smaller than the panels' minimum width, so the scroll areas
    // take up the difference.
    EXPECT_EQ(form->minimumSize(), QSize(750, 700));
}

} // namespace
} // namespace scribane::testing
