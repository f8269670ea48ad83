// The main window's settings files: open and save, the title with the
// file's changed state, closing, and the per-user values.
#include "shell/default_form.h"

#include "foundation/context/form_info.h"
#include "foundation/logging/logging.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "jobmodel/settings_base.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>

namespace scribane {

namespace {

const QString kExtension = QStringLiteral(".sbj");

QStringList dialogFilters()
{
    // The file system is case-sensitive: both spellings of the extension.
    return {QStringLiteral("Scribane Files (*.sbj *.SBJ)"), QStringLiteral("All files (*)")};
}

QString runFileDialog(QWidget* parent, bool save, const QString& currentName)
{
    // Nobody could answer a dialog in service mode.
    if (IsServiceMode())
        return {};
    QFileDialog dialog(parent);
    dialog.setObjectName(save ? QStringLiteral("SaveDialog") : QStringLiteral("OpenDialog"));
    dialog.setWindowTitle(save ? QStringLiteral("Save Scribane settings") : QStringLiteral("Load Scribane settings"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(kExtension.mid(1));
    dialog.setNameFilters(dialogFilters());
    if (!currentName.isEmpty())
        dialog.selectFile(currentName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString TdefaultForm::defaultExt() const
{
    QString ext = kExtension.toUpper();
    if (ext.startsWith(QLatin1Char('*')))
        ext.remove(0, 1);
    return ext;
}

// ---------------------------------------------------------------- open and save

void TdefaultForm::openFile(const QString& filename)
{
    if (!settings)
        return;
    if (fhasChanged) {
        const int answer = MessageDlg(TranslateString(5180, QStringLiteral("Save current settings?")),
                                      TMsgDlgType::mtConfirmation,
                                      {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
        if (answer != mrYes && answer != mrNo)
            return;
        if (answer == mrYes)
            Save1Click();
    }
    settings->loadFromFile(filename);
    setTitle();
    loadSettings();
    AddToRecent(filename);
}

void TdefaultForm::SaveFile(const QString& filename)
{
    if (!settings)
        return;
    saveSettings(settings.get());
    settings->saveToFile(filename);
    AddToRecent(filename);
    setTitle();
    SethasChanged(false);
}

void TdefaultForm::Open1Click()
{
    const QString current = settings ? settings->CurrentFileName() : QString();
    const QString chosen = chooseOpenFileName ? chooseOpenFileName(current) : runFileDialog(this, false, current);
    if (!chosen.isEmpty())
        openFile(chosen);
}

void TdefaultForm::Save1Click()
{
    if (!settings)
        return;
    if (!settings->CurrentFileName().isEmpty())
        SaveFile(settings->CurrentFileName());
    else
        Saveas1Click();
}

void TdefaultForm::Saveas1Click()
{
    if (!settings)
        return;
    const QString current = settings->CurrentFileName();
    const QString chosen = chooseSaveFileName ? chooseSaveFileName(current) : runFileDialog(this, true, current);
    if (!chosen.isEmpty())
        SaveFile(chosen);
}

void TdefaultForm::AddToRecent(const QString& AFileName)
{
    if (IRibbonAware* ribbon = RibbonAware())
        ribbon->AddRecentFile(AFileName);
    saveRegistry();
}

// ---------------------------------------------------------------- title and changed state

void TdefaultForm::setTitle()
{
    QString title = settings ? QFileInfo(settings->CurrentFileName()).fileName() : QString();
    if (title.isEmpty())
        title = TranslateString(2030, QStringLiteral("Untitled"));
    if (fhasChanged)
        title += TranslateString(2040, QStringLiteral(" (modified)"));
    title += QStringLiteral(" - ");
    if (TRegistration* context = GetRegistrationOrNil())
        title += context->programName;
    setWindowTitle(title);
    SetApplicationTitle(title);
}

void TdefaultForm::SethasChanged(bool Value)
{
    if (Value == fhasChanged)
        return;
    fhasChanged = Value;
    setTitle();
}

void TdefaultForm::changeOccured(QObject* Sender)
{
    (void)Sender;
    SethasChanged(true);
}

void TdefaultForm::loadSettings()
{
    SethasChanged(false);
}

// ---------------------------------------------------------------- closing

bool TdefaultForm::FormCloseQuery()
{
    if (!fhasChanged)
        return true;
    const int answer =
        MessageDlg(TranslateString(2050, QStringLiteral("Save current settings?")), TMsgDlgType::mtConfirmation,
                   {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
    if (answer == mrNo)
        return true;
    if (answer != mrYes)
        return false;
    Save1Click();
    // A cancelled save dialog keeps the window open.
    return !fhasChanged;
}

void TdefaultForm::FormClose()
{
    TRegistration* context = GetRegistrationOrNil();
    if (settings && context) {
        try {
            saveSettings(settings.get());
            settings->saveToFile(QString());
        } catch (const Exception& e) {
            DefaultLogger()->logError(QStringLiteral("saving defaults"), &e);
            ShowInformation(QStringLiteral("Unable to save defaults to \r\n") + context->userFolder() +
                            QStringLiteral("settings") + defaultExt() + QStringLiteral("\r\n") +
                            QStringLiteral("Check that you have write access"));
        }
    }
    if (!IsServiceMode() && context)
        FormInfo1->Save();
}

void TdefaultForm::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    runGuarded([this, &canClose] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    runGuarded([this] { FormClose(); });
    event->accept();
}

void TdefaultForm::done(int result)
{
    // The placement is stored by FormClose, not on every dialog end.
    QDialog::done(result);
}

void TdefaultForm::reject()
{
    // Escape closes the window the way its close box does.
    close();
}

// ---------------------------------------------------------------- per-user values

QString TdefaultForm::GetLanguage()
{
    return TBaseForm::GetLanguage();
}

void TdefaultForm::SetLanguage(const QString& Value)
{
    TBaseForm::SetLanguage(Value);
}

// The per-user window data (recent files, language, tips) come with the
// recent-file list; until then only the application context is saved.
void TdefaultForm::loadRegistry() {}

void TdefaultForm::saveRegistry()
{
    TRegistration* context = GetRegistrationOrNil();
    if (!context)
        return;
    // A data folder that cannot be written costs the remembered values,
    // never the start-up or the command.
    try {
        context->StdSaveRegistry();
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("saving the application data"), &e);
    }
}

void TdefaultForm::handleDroppedFiles(const QStringList& files)
{
    (void)files;
}

void TdefaultForm::copyInstallFiles(TCopyInstallFileMode ACopyMode)
{
    TRegistration& context = GetRegistration();
    TRegistration::copyInstallFiles(QString(), QStringLiteral("*.xml"), context.userFolder(), ACopyMode);
}

} // namespace scribane
