// What the Office window does with names from outside the Files page: the
// command line's report file and documents, files given to the open command
// that are no settings files, and the support information.
#include "shell/office_pages/default_office_form.h"

#include "foundation/context/registration.h"
#include "foundation/logging/logging.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/messages.h"
#include "jobmodel/settings_with_list.h"
#include "persistence/object_creation.h"
#include "persistence/settings_class.h"
#include "platform/ole/progid.h"
#include "sharepoint/easy_sharepoint.h"
#include "sharepoint/sharepoint_path.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace scribane {

bool IsSettingsFileName(const QString& fileName)
{
    const QString extension = QFileInfo(fileName).suffix().toUpper();
    return extension == QLatin1String("SBJ") || extension == QLatin1String("TBV") ||
           extension == QLatin1String("KVL");
}

namespace {

// A folder becomes "<folder>/", which the job searches for its file types;
// anything else stays as it is.
QString listEntry(const QString& name)
{
    if (!QFileInfo(name).isDir())
        return name;
    QString folder = name;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Why a document or folder named on the command line cannot be processed:
// it is not there. Wildcards and SharePoint addresses are the scan's to
// resolve. Empty when there is nothing to say.
QString missingName(const QString& name)
{
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?')) || IsSharePointPath(name))
        return {};
    if (QFileInfo::exists(name))
        return {};
    return QStringLiteral("The folder or document \"%1\" does not exist").arg(name);
}

void appendLine(QPlainTextEdit* edit, const QString& line)
{
    QString text = edit->toPlainText();
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    edit->setPlainText(text.isEmpty() ? line : text + QLatin1Char('\n') + line);
}

} // namespace

void TdefaultOfficeForm::addToListOfFiles(const QString& name)
{
    appendLine(ListOfFiles, listEntry(name));
}

void TdefaultOfficeForm::eachCommandLineParam(const QString& parameter)
{
    if (IsCommandLineSwitch(parameter)) {
        const QString normalized = NormalizedSwitch(parameter);
        const QString prefix = QStringLiteral("/REPORT=");
        if (normalized.toUpper().startsWith(prefix)) {
            const QString report = normalized.mid(prefix.size());
            if (!refusedForLength(normalized, report))
                officeSettings()->reportFilename = report;
            return;
        }
        TdefaultForm::eachCommandLineParam(normalized);
        return;
    }
    // A document, a wildcard or a folder. One that is not there runs no job:
    // the job would otherwise end with "No files matched" and name nothing.
    if (const QString missing = missingName(parameter); !missing.isEmpty()) {
        noteFailedParameter(parameter, missing);
        DefaultLogger()->logError(missing);
    }
    addToListOfFiles(parameter);
    useListOfFiles->setChecked(true);
    scanForFilesClick();
    PageControl->setCurrentWidget(sheetReplacements);
}

void TdefaultOfficeForm::openFile(const QString& filename)
{
    if (IsSettingsFileName(filename)) {
        TdefaultForm::openFile(filename);
        return;
    }
    PageControl->setCurrentWidget(sheetFiles);
    useListOfFiles->setChecked(true);
    addToListOfFiles(filename);
    const QString program = GetProgramName();
    MessageDlg(TranslateFormat(5070,
                               QStringLiteral("The Open command is ONLY to open %s settings files (%s)\r\nUse the "
                                              "Files To Process tab to tell %s where your %s files are."),
                               {program, settings->defaultExt(), program, officeThreadClass().identity().msapp}),
               TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, 220);
}

void TdefaultOfficeForm::getSupportInfo(QList<TSupportAttachment>& info, QString& appName, QString& appVersion)
{
    // The pages as they are now, in a file of their own that carries no
    // password (deleted after the mail): the document passwords are blanked,
    // and a settings file stores no address's password. A settings file as
    // saved may hold the document passwords, so it is never sent itself.
    const std::unique_ptr<QObject> copy = CreateInstanceOfClass(GetSettingsClass());
    auto* temporary = qobject_cast<TSettingsBaseWithList*>(copy.get());
    saveSettings(temporary);
    temporary->SetPassword(QString());
    temporary->SetUnprotectPassword(QString());
    const QString file =
        QDir(GetRegistration().userDataFolder()).filePath(QStringLiteral("send_to_settings") + settings->defaultExt());
    temporary->saveToFile(file);
    info.append({file, true});
    // A list file that is an address is no file to attach (and would carry
    // its password to the mail client's command line).
    if (temporary->CheckFromFile() && !IsSharePointPath(temporary->EditFromFileName()))
        info.append({temporary->EditFromFileName(), false});

    const TOfficeIdentity office = officeThreadClass().identity();
    appName = office.msapp;
    const QString className = office.applicationClassString(0);
    try {
        appVersion = ole::createOleObject(className).get(QStringLiteral("Version")).toString();
    } catch (...) {
        appVersion = QStringLiteral("(Unknown - couldn't create ") + className + QStringLiteral(" object)");
    }
}

} // namespace scribane
