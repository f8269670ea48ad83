// First cut: replaced by the pages and their settings binding.
#include "shell/default_office_form.h"

#include "jobmodel/settings_with_list.h"
#include "shell/date_time_picker.h"
#include "shell/file_edit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace scribane {

// The pages are built inside the constructor, so every control pointer is filled in before
// settings are loaded or language strings are applied.
TdefaultOfficeForm::TdefaultOfficeForm(QWidget* AOwner) : TdefaultForm(AOwner)
{
    buildPages();
}

// qobject_cast gives null when settings is empty or holds another class. loadSettings dereferences
// the result, so it needs a TSettingsBaseWithList.
TSettingsBaseWithList* TdefaultOfficeForm::officeSettings() const
{
    return qobject_cast<TSettingsBaseWithList*>(settings.get());
}

// The order matters. pnlGridArea, pnlActionsContainer2 and pnlGoArea must exist before the three
// builders at the end fill them.
void TdefaultOfficeForm::buildPages()
{
    sheetFiles = new QWidget;
    // Inserted at index 0, the Files page goes ahead of any tabs the page control already has. The
    // Options, Restart and Go pages are appended after them.
    PageControl->insertTab(0, sheetFiles, QStringLiteral("Step &1. Files to process"));
    auto* files = new QVBoxLayout(sheetFiles);
    search_subdir = new QCheckBox(sheetFiles);
    scanForFiles = new QRadioButton(sheetFiles);
    useTextFile = new QRadioButton(sheetFiles);
    useListOfFiles = new QRadioButton(sheetFiles);
    startFolder = new TFileEdit(TFileEdit::TKind::folder, sheetFiles);
    fileType = new QComboBox(sheetFiles);
    dtStartDate = new TDateTimePicker(TDateTimePicker::TKind::date, sheetFiles);
    dtStartTime = new TDateTimePicker(TDateTimePicker::TKind::time, sheetFiles);
    dtEndDate = new TDateTimePicker(TDateTimePicker::TKind::date, sheetFiles);
    dtEndTime = new TDateTimePicker(TDateTimePicker::TKind::time, sheetFiles);
    listFilename = new TFileEdit(TFileEdit::TKind::file, sheetFiles);
    ListOfFiles = new QPlainTextEdit(sheetFiles);
    // Each pointer is cast to QWidget* so that the braced list deduces a single element type. The
    // column stacks these seven controls in this order.
    for (QWidget* w : {static_cast<QWidget*>(search_subdir), static_cast<QWidget*>(scanForFiles),
                       static_cast<QWidget*>(useTextFile), static_cast<QWidget*>(useListOfFiles),
                       static_cast<QWidget*>(startFolder), static_cast<QWidget*>(listFilename),
                       static_cast<QWidget*>(ListOfFiles)})
        files->addWidget(w);

    // The Actions page is the base's sheetReplacements. The grid's side goes on the left and the
    // scrolling option panel on the right.
    auto* actions = new QHBoxLayout(sheetReplacements);
    pnlGridArea = new QWidget(sheetReplacements);
    sbActionsContainer2 = new QScrollArea(sheetReplacements);
    // The panel is created without a parent; setWidget reparents it, and the scroll area then owns
    // it.
    pnlActionsContainer2 = new QWidget;
    sbActionsContainer2->setWidget(pnlActionsContainer2);
    // With this set, the panel is resized to the scroll area's viewport instead of keeping its own
    // size hint.
    sbActionsContainer2->setWidgetResizable(true);
    actions->addWidget(pnlGridArea);
    actions->addWidget(sbActionsContainer2);

    // The Options and Restart controls are parented to their pages; no layout is made for them
    // here.
    optionsSheet = new QWidget;
    PageControl->addTab(optionsSheet, QStringLiteral("Step &3. Options"));
    backupMode = new QCheckBox(optionsSheet);
    retainFileDates = new QCheckBox(optionsSheet);
    retainLastAccess = new QCheckBox(optionsSheet);
    LongestFirst = new QCheckBox(optionsSheet);
    allowAlerts = new QCheckBox(optionsSheet);
    readOnly = new QCheckBox(optionsSheet);
    keepVisible = new QCheckBox(optionsSheet);
    acceptRevisions = new QCheckBox(optionsSheet);
    disableAddins = new QCheckBox(optionsSheet);
    preventOverlap = new QCheckBox(optionsSheet);
    password = new QLineEdit(optionsSheet);
    unprotectPassword = new QLineEdit(optionsSheet);
    isoName = new QLineEdit(optionsSheet);
    isoIncrement = new QComboBox(optionsSheet);

    tabRestartControl = new QWidget;
    PageControl->addTab(tabRestartControl, QStringLiteral("Step &4. Restart Control"));
    restartFilename = new TFileEdit(TFileEdit::TKind::file, tabRestartControl);
    appVersion = new QComboBox(tabRestartControl);
    RestartDocCount = new QSpinBox(tabRestartControl);
    autoKillSeconds = new QSpinBox(tabRestartControl);
    ExeLocation = new TFileEdit(TFileEdit::TKind::file, tabRestartControl);

    // The Go page holds the report check box above pnlGoArea, which buildGoArea fills.
    goSheet = new QWidget;
    PageControl->addTab(goSheet, QStringLiteral("&Go!"));
    auto* go = new QVBoxLayout(goSheet);
    linkReport = new QCheckBox(goSheet);
    pnlGoArea = new QWidget(goSheet);
    go->addWidget(linkReport);
    go->addWidget(pnlGoArea);

    // These builders run last because each one fills a container created above.
    buildGridArea();
    buildOptionPanel();
    buildGoArea();
}

void TdefaultOfficeForm::FormCreate()
{
    TdefaultForm::FormCreate();
}

// The base loads the language first, then doLoadStrings refills the combo boxes' item lists in
// that language.
void TdefaultOfficeForm::AfterLanguageLoaded()
{
    TdefaultForm::AfterLanguageLoaded();
    doLoadStrings();
}

void TdefaultOfficeForm::loadSettings()
{
    // The grid is rebuilt from the settings' search lines before the base's load runs.
    copyListToTree(officeSettings()->SearchLines());
    TdefaultForm::loadSettings();
}

void TdefaultOfficeForm::saveSettings(TSettingsBase* asettings)
{
    // asettings must be a TSettingsBaseWithList, because a is dereferenced without a null check.
    // Only the grid's lines are copied; the base's saveSettings is not called.
    auto* a = qobject_cast<TSettingsBaseWithList*>(asettings);
    copyTreeToList(a->SearchLines());
}

void TdefaultOfficeForm::copyInstallFiles(TCopyInstallFileMode ACopyMode) { TdefaultForm::copyInstallFiles(ACopyMode); }
void TdefaultOfficeForm::PageControlChange() { TdefaultForm::PageControlChange(); }
void TdefaultOfficeForm::FormResize() { TdefaultForm::FormResize(); }
void TdefaultOfficeForm::doLoadStrings() {}
int TdefaultOfficeForm::getFileMode() const
{
    // 0 means scan folders, 1 means a text file, and anything else gives 2. For example, with
    // neither of the first two buttons checked the mode is 2.
    return scanForFiles->isChecked() ? 0 : useTextFile->isChecked() ? 1 : 2;
}
void TdefaultOfficeForm::setFileMode(int mode)
{
    // Each button is checked exactly when the mode equals its number.
    scanForFiles->setChecked(mode == 0);
    useTextFile->setChecked(mode == 1);
    useListOfFiles->setChecked(mode == 2);
}
void TdefaultOfficeForm::scanForFilesClick()
{
    changeOccured();
    // The buttons are rewritten from their own current state. For example, with scanForFiles
    // checked the mode is 0 and only that button is set.
    setFileMode(getFileMode());
}
void TdefaultOfficeForm::backupModeClick() { changeOccured(); }
void TdefaultOfficeForm::Showclipboardcontents1Click() {}

} // namespace scribane
