// The Office window's creation, the binding of its pages to the settings
// object in both directions, the file modes of the Files page, the
// translated item lists, the installed files it copies for the user, and
// its layout rules.
#include "shell/office_pages/default_office_form.h"

#include "engine/job/job_host.h"
#include "foundation/context/registration.h"
#include "foundation/files/environment.h"
#include "foundation/logging/logging.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "jobmodel/search_line_base.h"
#include "jobmodel/settings_with_list.h"
#include "persistence/class_registry.h"
#include "persistence/object_creation.h"
#include "persistence/settings_class.h"
#include "shell/office_pages/date_time_picker.h"
#include "shell/office_pages/file_edit.h"
#include "shell/office_pages/page_controls.h"
#include "shell/grid/search_line_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

namespace scribane {

namespace {

// The smallest the Office window may be made.
constexpr int MinimumWindowWidth = 750;
constexpr int MinimumWindowHeight = 700;

// The date part of a picked date-time (midnight of its day) and its time
// part (that time on day 0), as the settings store them.
QDateTime datePart(const QDateTime& value)
{
    return QDateTime(value.date(), QTime(0, 0));
}

QDateTime timePart(const QDateTime& value)
{
    return QDateTime(TOfficeBase::ZeroDateTime().date(), value.time());
}

// The list of files as the settings keep it: lines ending with CR LF
// between them; the editor works with LF.
QString storedLines(const QString& edited)
{
    QString text = edited;
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString editedLines(const QString& stored)
{
    QString text = stored;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

TSettingsBaseWithList& withList(TSettingsBase* settings)
{
    auto* result = qobject_cast<TSettingsBaseWithList*>(settings);
    if (!result)
        throw Exception(QStringLiteral("Invalid class typecast"));
    return *result;
}

} // namespace

TdefaultOfficeForm::TdefaultOfficeForm(QWidget* AOwner) : TdefaultForm(AOwner)
{
    buildPages();
    // Room for the grid beside its option panel when the window first opens
    // (a saved placement wins afterwards).
    resize(1120, 780);
}

TSettingsBaseWithList* TdefaultOfficeForm::officeSettings() const
{
    return qobject_cast<TSettingsBaseWithList*>(settings.get());
}

void TdefaultOfficeForm::FormCreate()
{
    if (lblIncrementalSearch)
        lblIncrementalSearch->clear();
    FSearchLineClass = FindClass(QStringLiteral("TSearchLine"));
    FSettingsClass = FindClass(QStringLiteral("TSettings"));
    const QDateTime now = environment()->now();
    dtStartDate->setDateTime(now);
    dtEndDate->setDateTime(now);
    if (LabelLookIn)
        saveLookInTranslation = LabelLookIn->text();

    TdefaultForm::FormCreate();

    setMinimumSize(MinimumWindowWidth, MinimumWindowHeight);
    PageControl->setCurrentWidget(sheetFiles);
    FOfficeThread = nullptr;
    setJobHost(this);
    // Never left installed once the window is gone.
    IJobHost* const host = this;
    connect(this, &QObject::destroyed, [host] {
        if (jobHost() == host)
            setJobHost(nullptr);
    });
    // There is no clipboard viewer to open (Showclipboardcontents1Click).
    if (Showclipboardcontents1)
        Showclipboardcontents1->setVisible(false);
}

void TdefaultOfficeForm::AfterLanguageLoaded()
{
    TdefaultForm::AfterLanguageLoaded();
    doLoadStrings();
    DefaultLogger()->logDebug(QStringLiteral("Processed AfterLanguageLoaded"));
}

void TdefaultOfficeForm::doLoadStrings()
{
    DefaultLogger()->logInfo(QStringLiteral("Loading strings for language ") + GetLanguage());
    try {
        TStringLoader* loader = GetStringLoader();
        // The typed file types stay as they are when the list is translated.
        const QString typedFileTypes = fileType->currentText();
        if (searchType)
            loader->LoadCombo(searchType);
        if (lookInType)
            loader->LoadCheckListBox(lookInType);
        loader->LoadCombo(fileType);
        fileType->setEditText(typedFileTypes);
        loader->LoadCombo(appVersion);
        if (highlight)
            loader->LoadCombo(highlight);
        DefaultLogger()->logInfo(QStringLiteral("  done loading."));
    } catch (const std::exception&) {
        const auto error = Exception::current();
        DefaultLogger()->logError(QStringLiteral("Error while loading strings:"), error.get());
        throw;
    }
}

std::unique_ptr<TSearchLineBase> TdefaultOfficeForm::newSearchLine() const
{
    const TClassInfo* lineClass = FSearchLineClass ? FSearchLineClass : FindClass(QStringLiteral("TSearchLine"));
    std::unique_ptr<TSearchLineBase> line = ownedAs<TSearchLineBase>(CreateInstanceOfClass(lineClass));
    if (!line)
        throw Exception(QStringLiteral("Class TSearchLine not found"));
    return line;
}

void TdefaultOfficeForm::loadSettings()
{
    TSettingsBaseWithList& s = withList(settings.get());

    // 1. The Files page's values and the passwords.
    startFolder->setText(s.StartFolder());
    search_subdir->setChecked(s.Search_Subdir());
    fileType->setEditText(s.FileType());
    retainFileDates->setChecked(s.RetainFileDates());
    allowAlerts->setChecked(s.AllowAlerts());
    dtStartDate->setDateTime(s.StartDate());
    dtStartDate->setChecked(s.HasStartDate());
    dtStartTime->setDateTime(s.StartTime());
    dtStartTime->setChecked(s.HasStartTime());
    dtEndDate->setDateTime(s.EndDate());
    dtEndDate->setChecked(s.HasEndDate());
    dtEndTime->setDateTime(s.EndTime());
    dtEndTime->setChecked(s.HasEndTime());
    password->setText(s.Password());
    unprotectPassword->setText(s.UnprotectPassword());

    // 2. Grid or list file.
    checkFromFileChange(s.CheckFromFile());

    // 3.
    linkReport->setChecked(s.LinkReport());
    keepVisible->setChecked(s.KeepVisible());
    if (editFromFilename)
        editFromFilename->setText(s.EditFromFileName());
    listFilename->setText(s.ListFileName());
    setFileMode(s.FileMode());
    acceptRevisions->setChecked(s.AcceptRevisions());
    disableAddins->setChecked(s.DisableAddins());
    preventOverlap->setChecked(s.PreventOverlap());
    retainLastAccess->setChecked(s.RetainLastAccess());

    // 4. A new job that uses the grid starts with three empty rows.
    TStringList* lines = s.SearchLines();
    if (!s.CheckFromFile() && lines->Count() == 0) {
        for (int i = 0; i < 3; ++i) {
            std::unique_ptr<TSearchLineBase> line = newSearchLine();
            lines->AddObject(QString(), line.get());
            line.release(); // the grid's row takes it over below
        }
    }

    // 5.
    copyListToTree(lines);
    updateOptionPanelEnabled();

    // 6.
    backupMode->setChecked(s.Backup());

    // 7. Options and Restart pages.
    setItemIndex(appVersion, s.AppVersion());
    isoName->setText(s.ISOName());
    isoIncrement->setEditText(s.ISOIncrement());
    RestartDocCount->setValue(s.RestartDocCount());
    autoKillSeconds->setValue(s.AutoKillSeconds());
    ExeLocation->setText(s.ExeLocation());
    ListOfFiles->setPlainText(editedLines(s.ListOfFiles()));
    LongestFirst->setChecked(s.LongestFirst());
    readOnly->setChecked(s.ReadOnly());
    restartFilename->setText(s.RestartFileName().trimmed());

    // 8. An unset search type is a normal search.
    if (s.SearchType() == -1)
        s.SetSearchType(0);
    if (searchType)
        setItemIndex(searchType, s.SearchType());

    // 9. The option panel: the focused row, or the job's own values when the
    // lines come from a list file or there are none.
    if (!s.CheckFromFile() && lines->Count() > 0) {
        copyToPanel(myTree ? myTree->focusedRow() : -1);
    } else {
        try {
            if (s.Ranges() == 0)
                s.SetRanges(defaultRanges());
            if (lookInType) {
                for (int i = 0; i < lookInType->count(); ++i)
                    lookInType->item(i)->setCheckState((s.Ranges() >> i) & 1 ? Qt::Checked : Qt::Unchecked);
            }
            updateLookInCount();
            if (match_case)
                match_case->setChecked(s.Match_Case());
            if (whole_word)
                whole_word->setChecked(s.Whole_Word());
            if (matchByte)
                matchByte->setChecked(s.MatchByte());
            if (highlight)
                setItemIndex(highlight, s.Highlight());
            setHighlightColor(colorFromColorRef(s.ReplaceHighlightColor()));
        } catch (...) {
            // The panel keeps what it showed before.
        }
    }

    // 10. Nothing is changed yet.
    TdefaultForm::loadSettings();
}

void TdefaultOfficeForm::saveSettings(TSettingsBase* asettings)
{
    TSettingsBaseWithList& a = withList(asettings);
    a.SetStartFolder(startFolder->text());
    a.SetSearch_Subdir(search_subdir->isChecked());
    a.SetFileType(fileType->currentText());
    a.SetRetainFileDates(retainFileDates->isChecked());
    a.SetRetainLastAccess(retainLastAccess->isChecked());
    a.SetStartDate(datePart(dtStartDate->dateTime()));
    a.SetHasStartDate(dtStartDate->checked());
    a.SetStartTime(timePart(dtStartTime->dateTime()));
    a.SetHasStartTime(dtStartTime->checked());
    a.SetEndDate(datePart(dtEndDate->dateTime()));
    a.SetHasEndDate(dtEndDate->checked());
    a.SetEndTime(timePart(dtEndTime->dateTime()));
    a.SetHasEndTime(dtEndTime->checked());
    copyTreeToList(a.SearchLines());
    a.SetPassword(password->text());
    a.SetUnprotectPassword(unprotectPassword->text());
    a.SetCheckFromFile(checkFromFile && checkFromFile->isChecked());
    a.SetLinkReport(linkReport->isChecked());
    a.SetKeepVisible(keepVisible->isChecked());
    a.SetAcceptRevisions(acceptRevisions->isChecked());
    a.SetDisableAddins(disableAddins->isChecked());
    a.SetPreventOverlap(preventOverlap->isChecked());
    if (editFromFilename)
        a.SetEditFromFileName(editFromFilename->text());
    a.SetListFileName(listFilename->text());
    a.SetFileMode(getFileMode());
    a.SetBackup(backupMode->isChecked());
    a.SetAppVersion(appVersion->currentIndex());
    a.SetISOName(isoName->text());
    a.SetISOIncrement(isoIncrement->currentText());
    a.SetRestartDocCount(RestartDocCount->value());
    a.SetAutoKillSeconds(autoKillSeconds->value());
    a.SetExeLocation(ExeLocation->text());
    a.SetListOfFiles(storedLines(ListOfFiles->toPlainText()));
    a.SetRanges(getRanges());
    a.SetMatch_Case(ticked(match_case));
    a.SetWhole_Word(ticked(whole_word));
    a.SetLongestFirst(LongestFirst->isChecked());
    a.SetAllowAlerts(allowAlerts->isChecked());
    if (searchType)
        a.SetSearchType(searchType->currentIndex());
    a.SetMatchByte(ticked(matchByte));
    a.SetReadOnly(readOnly->isChecked());
    if (highlight)
        a.SetHighlight(highlight->currentIndex());
    a.SetReplaceHighlightColor(colorRefFromColor(highlightColor()));
    a.SetRestartFileName(restartFilename->text().trimmed());
}

int TdefaultOfficeForm::getFileMode() const
{
    if (scanForFiles->isChecked())
        return 0;
    if (useTextFile->isChecked())
        return 1;
    return 2;
}

void TdefaultOfficeForm::setFileMode(int mode)
{
    scanForFiles->setChecked(mode == 0);
    useTextFile->setChecked(mode == 1);
    useListOfFiles->setChecked(mode == 2);
    // Only the controls of the chosen way to find documents can be used;
    // "Include subfolders" applies to all of them.
    const QList<QWidget*> scanControls{Label1,     startFolder,  btnSelectSharePointURL, Label5,
                                       fileType,   lblStartDate, dtStartDate,            dtStartTime,
                                       lblEndDate, dtEndDate,    dtEndTime};
    for (QWidget* control : scanControls)
        control->setEnabled(mode == 0);
    listFilename->setEnabled(mode == 1);
    for (QWidget* control : {static_cast<QWidget*>(importFiles), static_cast<QWidget*>(ListOfFiles),
                             static_cast<QWidget*>(btnAddSharepointURL)})
        control->setEnabled(mode == 2);
}

void TdefaultOfficeForm::scanForFilesClick()
{
    changeOccured();
    setFileMode(getFileMode());
}

void TdefaultOfficeForm::backupModeClick()
{
    changeOccured(backupMode);
}

void TdefaultOfficeForm::Showclipboardcontents1Click()
{
    ShowError(QStringLiteral("Clipboard viewing is not supported in Windows Vista+."));
}

QString TdefaultOfficeForm::settingsFileExtension() const
{
    if (settings)
        return settings->defaultExt().toUpper();
    // Before the settings object exists: the extension the class gives its
    // objects.
    const TClassInfo* settingsClass = FSettingsClass ? FSettingsClass : GetSettingsClass();
    const std::unique_ptr<TSettingsBase> probe = ownedAs<TSettingsBase>(CreateInstanceOfClass(settingsClass));
    return probe ? probe->defaultExt().toUpper() : QString();
}

void TdefaultOfficeForm::copyInstallFiles(TCopyInstallFileMode ACopyMode)
{
    const QString userFolder = GetRegistration().userFolder();
    TRegistration::copyInstallFiles(QString(), QLatin1Char('*') + settingsFileExtension(), userFolder, ACopyMode);
    TRegistration::copyInstallFiles(QStringLiteral("Test files"), QStringLiteral("*.*"),
                                    userFolder + QStringLiteral("Test files"), ACopyMode);
    TRegistration::copyInstallFiles(QStringLiteral("Samples"), QStringLiteral("*.*"), userFolder, ACopyMode);
    // Language files follow every upgrade; the user's own files stay.
    TRegistration::copyInstallFiles(QStringLiteral("Languages"), QStringLiteral("*.*"),
                                    userFolder + QStringLiteral("Languages"),
                                    ACopyMode == cifmFirstRun ? cifmFirstRun : cifmUpgradeOverwrite);
    TdefaultForm::copyInstallFiles(ACopyMode);
}

void TdefaultOfficeForm::PageControlChange()
{
    TdefaultForm::PageControlChange();
    // Word is watched only while the Go page shows.
    if (MonitorOffice) {
        if (PageControl->currentWidget() == goSheet)
            MonitorOffice->start();
        else
            MonitorOffice->stop();
    }
}

void TdefaultOfficeForm::FormResize()
{
    TdefaultForm::FormResize();
    // The Find and Replace columns share the grid's width.
    if (myTree) {
        const int width = (myTree->width() - 30) / 2;
        myTree->setColumnWidth(TSearchLineGrid::colFind, width);
        myTree->setColumnWidth(TSearchLineGrid::colReplace, width);
    }
}

} // namespace scribane
