// The main window's settings files: open and save, the title with the
// file's changed state, closing, files dropped on the window and the
// file-open macro.
#include "shell/main_window/default_form.h"

#include "foundation/context/form_info.h"
#include "foundation/logging/logging.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "jobmodel/settings_base.h"
#include "shell/main_window/file_open_server.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace scribane {

namespace {

// Kept in lower case for the dialog's filters and default suffix; defaultExt gives the upper-case
// form that dropped files are compared against.
const QString kExtension = QStringLiteral(".sbj");

QStringList dialogFilters()
{
    return {QStringLiteral("Scribane Files (*.sbj)"), QStringLiteral("All files (*.*)")};
}

// Returns the chosen path, or an empty string when the dialog is cancelled. The save dialog
// accepts a new name, while the open dialog accepts only an existing file.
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
    // The dot is dropped, so a name typed without a suffix, such as "jobs", is saved as
    // "jobs.sbj".
    dialog.setDefaultSuffix(kExtension.mid(1));
    // Qt's own dialog matches the filters in any letter case (".SBJ" as
    // ".sbj"); the platform's may not.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    dialog.setNameFilters(dialogFilters());
    // The dialog opens on the current settings file, when there is one.
    if (!currentName.isEmpty())
        dialog.selectFile(currentName);
    // An accepted dialog with no selected file counts as cancelled too.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString TdefaultForm::defaultExt() const
{
    // ".sbj" becomes ".SBJ".
    QString ext = kExtension.toUpper();
    if (ext.startsWith(QLatin1Char('*')))
        ext.remove(0, 1);
    return ext;
}

// ---------------------------------------------------------------- open and save

void TdefaultForm::openFile(const QString& filename)
{
    // With no settings object there is nothing to load into, so this returns without raising.
    if (!settings)
        return;
    // A settings file is never made anew by opening it: a name that is not
    // there (from the command line, the recent-file list, a file-open
    // macro) is an error, and nothing is asked or changed.
    const QFileInfo file(filename);
    if (filename.isEmpty() || !file.isFile() || !file.isReadable())
        throw ESettingsFileMissing(
            QStringLiteral("Cannot open file \"%1\". No such file or not readable").arg(filename));
    // Any answer other than Yes or No (Cancel, or the box closed) leaves everything as it was. Yes
    // saves the current settings before the new file is read.
    if (fhasChanged) {
        const int answer = MessageDlg(TranslateString(5180, QStringLiteral("Save current settings?")),
                                      TMsgDlgType::mtConfirmation,
                                      {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
        if (answer != mrYes && answer != mrNo)
            return;
        if (answer == mrYes)
            Save1Click();
    }
    // If loading raises, the title, the controls and the recent list stay untouched. setTitle runs
    // here because loadSettings' SethasChanged(false) refreshes the title only when the flag
    // actually changes.
    settings->loadFromFile(filename);
    setTitle();
    loadSettings();
    // A name reaches the recent list only after a load that succeeded.
    AddToRecent(filename);
}

void TdefaultForm::SaveFile(const QString& filename)
{
    if (!settings)
        return;
    // The controls are copied into settings first; otherwise the file would hold stale values. If
    // writing raises, the file is not added to the recent list and the changed flag stays set.
    saveSettings(settings.get());
    settings->saveToFile(filename);
    AddToRecent(filename);
    setTitle();
    SethasChanged(false);
}

void TdefaultForm::Open1Click()
{
    // An empty result means cancelled, and nothing is opened. Tests set chooseOpenFileName in
    // place of the dialog.
    const QString current = settings ? settings->CurrentFileName() : QString();
    const QString chosen = chooseOpenFileName ? chooseOpenFileName(current) : runFileDialog(this, false, current);
    if (!chosen.isEmpty())
        openFile(chosen);
}

void TdefaultForm::Save1Click()
{
    if (!settings)
        return;
    // A settings object that has never been given a file name falls back to Save as, which asks
    // for one.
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
    // The ribbon, when there is one, gets the first name of the list, which recentFileNames keeps
    // most recent first. The per-user data are then saved at once.
    addRecentName(AFileName);
    if (IRibbonAware* ribbon = RibbonAware())
        ribbon->AddRecentFile(recentFileNames().constFirst());
    saveRegistry();
}

// ---------------------------------------------------------------- title and changed state

void TdefaultForm::setTitle()
{
    // For example, a changed "C:/x/jobs.sbj" gives "jobs.sbj (modified) - <program>". With no file
    // name the title reads "Untitled - <program>".
    QString title = settings ? QFileInfo(settings->CurrentFileName()).fileName() : QString();
    if (title.isEmpty())
        title = TranslateString(2030, QStringLiteral("Untitled"));
    if (fhasChanged)
        title += TranslateString(2040, QStringLiteral(" (modified)"));
    title += QStringLiteral(" - ");
    // Before the application context exists, the title ends in " - ".
    if (TRegistration* context = GetRegistrationOrNil())
        title += context->programName;
    setWindowTitle(title);
    SetApplicationTitle(title);
}

void TdefaultForm::SethasChanged(bool Value)
{
    // The early return spares a title refresh when nothing changes. Callers that need a fresh
    // title call setTitle themselves.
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
    // The base only clears the flag; the derived windows copy settings into their controls.
    SethasChanged(false);
}

// ---------------------------------------------------------------- closing

bool TdefaultForm::FormCloseQuery()
{
    // No closes without saving. Cancel or a dismissed box keeps the window open. After Yes, the
    // window closes only if the save cleared the flag, which SaveFile does when it completes.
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
    // A failure to write the default settings file is logged and shown, naming userFolder +
    // "settings.SBJ", and the window still closes. The placement is stored only outside service
    // mode and when a context exists.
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
    // The flag starts false, so a FormCloseQuery that raises (reported by runGuarded) keeps the
    // window open.
    bool canClose = false;
    runGuarded([this, &canClose] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    // An error while closing is shown, but the close is still accepted.
    runGuarded([this] { FormClose(); });
    event->accept();
}

// Goes to QDialog::done directly rather than through TBaseForm::done.
void TdefaultForm::done(int result)
{
    // The placement is stored by FormClose, not on every dialog end.
    QDialog::done(result);
}

void TdefaultForm::reject()
{
    // Escape never closes the main window (an editor with the keys takes
    // it first: a grid cell cancels its edit); the close box and Exit do.
}

// ---------------------------------------------------------------- dropped files and the file-open macro

namespace {

// The local files a drag carries, in order.
QStringList droppedFiles(const QMimeData* data)
{
    // Only local files with a non-empty path are kept; web URLs are skipped. A drag with no data
    // or no URLs gives an empty list.
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
    return files;
}

} // namespace

void TdefaultForm::handleDroppedFiles(const QStringList& files)
{
    for (const QString& dropped : files) {
        // Each name is cut to 2047 characters and made absolute, and its suffix is compared in
        // upper case: "a.Sbj" opens, while "a.docx" and "README" are ignored. Files open in drop
        // order, so the last one opened is the one shown. A file that raises stops the loop, and
        // the files after it are skipped.
        const QString name = QFileInfo(dropped.left(2047)).absoluteFilePath();
        const QString suffix = QFileInfo(name).suffix();
        if (!suffix.isEmpty() && (QLatin1Char('.') + suffix).toUpper() == defaultExt())
            openFile(name);
    }
}

// Whether the window takes the files a drag carries (never in service mode).
static bool takesDroppedFiles(const QDropEvent* event)
{
    return !IsServiceMode() && !droppedFiles(event->mimeData()).isEmpty();
}

void TdefaultForm::dragEnterEvent(QDragEnterEvent* event)
{
    // The enter and move events are both accepted, so the drop is allowed. Drags with nothing to
    // open go to the base class.
    if (takesDroppedFiles(event))
        event->acceptProposedAction();
    else
        TBaseForm::dragEnterEvent(event);
}

void TdefaultForm::dragMoveEvent(QDragMoveEvent* event)
{
    if (takesDroppedFiles(event))
        event->acceptProposedAction();
    else
        TBaseForm::dragMoveEvent(event);
}

void TdefaultForm::dropEvent(QDropEvent* event)
{
    const QStringList files = droppedFiles(event->mimeData());
    // The drop checks service mode and the file list again rather than relying on the earlier drag
    // events.
    if (IsServiceMode() || files.isEmpty()) {
        TBaseForm::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    // An error while opening is shown here and does not escape the event handler. The window is
    // then restored, raised and activated so the loaded settings are in view.
    runGuarded([this, &files] { handleDroppedFiles(files); });
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TdefaultForm::AppDDEExecuteMacro(const QString& macro)
{
    // The prefix must match exactly, letter case included. For example, [FileOpen("C:\a.sbj")]
    // takes up to 255 characters after the prefix and cuts them at the first quote, giving
    // C:\a.sbj. Without a closing quote, the whole remainder up to 255 characters is used.
    static const QString prefix = QStringLiteral("[FileOpen(\"");
    if (!macro.startsWith(prefix, Qt::CaseSensitive)) {
        ShowInformation(TranslateFormat(2190, QStringLiteral("Invalid DDE message %s"), {macro}));
        return;
    }
    QString fileName = macro.mid(prefix.size(), 255);
    const qsizetype quote = fileName.indexOf(QLatin1Char('"'));
    if (quote >= 0)
        fileName.truncate(quote);
    openFile(fileName);
}

bool TdefaultForm::startFileOpenServer(const QString& name)
{
    // The server is created and connected only once; a later call only listens again under the new
    // name. Each macro runs under runGuarded, so a file that cannot be opened is shown rather than
    // thrown out of the signal.
    if (!AppDDE) {
        AppDDE = new TFileOpenServer(this);
        connect(AppDDE, &TFileOpenServer::macroReceived, this,
                [this](const QString& macro) { runGuarded([this, &macro] { AppDDEExecuteMacro(macro); }); });
    }
    return AppDDE->listen(name);
}

void TdefaultForm::copyInstallFiles(TCopyInstallFileMode ACopyMode)
{
    // Copies the "*.xml" files into the user's folder in the mode given, with an empty string as
    // the first argument.
    TRegistration& context = GetRegistration();
    TRegistration::copyInstallFiles(QString(), QStringLiteral("*.xml"), context.userFolder(), ACopyMode);
}

} // namespace scribane
