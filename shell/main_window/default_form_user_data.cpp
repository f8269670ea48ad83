// The main window's per-user data: the recent-file list, the interface
// language and the tip strip's state, kept in the program's per-user file
// registry, with the one-time move of the values older versions kept in the
// registry.
#include "shell/main_window/default_form.h"

#include "foundation/files/registry_helpers.h"
#include "foundation/logging/logging.h"
#include "jobmodel/name_table.h"
#include "persistence/file_registry.h"
#include "shell/main_window/default_form_data.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QRegularExpression>

namespace scribane {

namespace {

// The names of the values older versions kept, by their place in the
// settings class's name table.
enum TOldValue { ovKey = 0, ovRecentFiles = 16, ovLanguage = 17, ovShowTips = 19, ovCurrentTip = 20 };

QString oldName(const TClassInfo* settingsClass, TOldValue which)
{
    return NameTableEntry(settingsClass, which);
}

QString fullName(const QString& AFileName)
{
    return QDir::cleanPath(QFileInfo(AFileName).absoluteFilePath());
}

// A menu caption that shows the name as it is ("&" is no accelerator).
QString recentCaption(int index, const QString& name)
{
    QString shown = name;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const QString number = index < 9 ? QStringLiteral("&%1").arg(index + 1) : QStringLiteral("1&0");
    return number + QLatin1Char(' ') + shown;
}

} // namespace

// ---------------------------------------------------------------- the per-user data

const TClassInfo* TdefaultForm::GetFormDataClass() const
{
    return ClassOf<TDefaultFormData>();
}

TDefaultFormData* TdefaultForm::formData() const
{
    return defaultFormData.data();
}

void TdefaultForm::loadRegistry()
{
    RegisterDefaultFormData();
    TFileRegistry* registry = nullptr;
    try {
        registry = GetApplicationRegistry(qvaCurrent, frftUser);
    } catch (const Exception& e) {
        // No per-user folder: the window runs with nothing remembered.
        DefaultLogger()->logError(QStringLiteral("loading the per-user window data"), &e);
        return;
    }
    const TClassInfo* dataClass = GetFormDataClass();
    const bool stored = registry->GetData(dataClass) != nullptr;
    defaultFormData = qobject_cast<TDefaultFormData*>(registry->GetOrCreate(dataClass));
    if (!defaultFormData)
        return;
    if (stored) {
        TBaseForm::SetLanguage(GetLanguage());
        setfRecentFiles(defaultFormData->RecentFiles());
        return;
    }
    // The first start of this version for the user.
    takeOverOldRegistryValues();
    saveUserRegistry();
}

void TdefaultForm::takeOverOldRegistryValues()
{
    FOldRegistryValuesRead = false;
    if (!FSettingsClass)
        return;
    const QString key = oldName(FSettingsClass, ovKey);
    TRegistry registry;
    registry.SetRootKey(platform::RegistryRoot::CurrentUser);
    if (!RegOpenKeyReadOnlyOrAbsent(registry, key))
        return;
    try {
        setfRecentFiles(RegReadStringDef(registry, oldName(FSettingsClass, ovRecentFiles), QString(), false));
        SetLanguage(RegReadStringDef(registry, oldName(FSettingsClass, ovLanguage), QString(), false));
        setShowTips(true);
        setCurrentTip(RegReadIntegerDef(registry, oldName(FSettingsClass, ovCurrentTip), 0, false));
        FOldRegistryValuesRead = true;
    } catch (const platform::ERegistryException& e) {
        LogRegistryFaultOnce(e);
    }
    registry.CloseKey();
}

// Saves the per-user file registry; the old registry values go once the
// values taken from them are saved (a failed save keeps them for the next
// start).
void TdefaultForm::saveUserRegistry()
{
    try {
        SaveApplicationRegistry(qvaCurrent, frftUser);
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("saving the per-user window data"), &e);
        if (FRegistrySaveFailure.isEmpty())
            FRegistrySaveFailure = e.message();
        return;
    }
    if (!FOldRegistryValuesRead || !FSettingsClass)
        return;
    FOldRegistryValuesRead = false;
    const QString key = oldName(FSettingsClass, ovKey);
    TRegistry registry;
    registry.SetRootKey(platform::RegistryRoot::CurrentUser);
    try {
        if (!registry.OpenKey(key, false))
            return;
        for (TOldValue value : {ovRecentFiles, ovLanguage, ovShowTips, ovCurrentTip})
            registry.DeleteValue(oldName(FSettingsClass, value));
        RegCloseAndDeleteIfEmpty(registry, true, key);
    } catch (const platform::ERegistryException& e) {
        LogRegistryFaultOnce(e);
    }
}

QString TdefaultForm::saveRegistryAtEnd()
{
    FRegistrySaveFailure.clear();
    saveRegistry();
    FRegistrySavedAtEnd = true;
    return FRegistrySaveFailure;
}

void TdefaultForm::saveRegistry()
{
    fRecentFiles();
    if (defaultFormData)
        saveUserRegistry();
    TRegistration* context = GetRegistrationOrNil();
    if (!context)
        return;
    // A data folder that cannot be written costs the remembered values,
    // never the start-up or the command.
    try {
        context->StdSaveRegistry();
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("saving the application data"), &e);
        if (FRegistrySaveFailure.isEmpty())
            FRegistrySaveFailure = e.message();
    }
}

// ---------------------------------------------------------------- language and tips

QString TdefaultForm::GetLanguage()
{
    QString result = TBaseForm::GetLanguage();
    if (!defaultFormData)
        return result;
    if (result.isEmpty())
        result = defaultFormData->Language();
    else if (result != defaultFormData->Language())
        defaultFormData->SetLanguage(result);
    return result;
}

void TdefaultForm::SetLanguage(const QString& Value)
{
    TBaseForm::SetLanguage(Value);
    if (defaultFormData)
        defaultFormData->SetLanguage(TBaseForm::GetLanguage());
}

bool TdefaultForm::showTips() const
{
    return defaultFormData ? defaultFormData->ShowTips() : true;
}

void TdefaultForm::setShowTips(bool Value)
{
    if (defaultFormData)
        defaultFormData->SetShowTips(Value);
}

int TdefaultForm::currentTip() const
{
    return defaultFormData ? defaultFormData->CurrentTip() : 0;
}

void TdefaultForm::setCurrentTip(int Value)
{
    if (defaultFormData)
        defaultFormData->SetCurrentTip(Value);
}

// ---------------------------------------------------------------- recent files

QString TdefaultForm::fRecentFiles()
{
    const QString text = FRecentList.join(QLatin1Char('\n'));
    if (defaultFormData)
        defaultFormData->SetRecentFiles(text);
    return text;
}

void TdefaultForm::setfRecentFiles(const QString& Value)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    FRecentList.clear();
    for (const QString& line : Value.split(lineBreak, Qt::SkipEmptyParts)) {
        if (FRecentList.size() >= MaxRecentFiles)
            break;
        if (!line.trimmed().isEmpty() && !FRecentList.contains(line))
            FRecentList << line;
    }
    if (defaultFormData)
        defaultFormData->SetRecentFiles(FRecentList.join(QLatin1Char('\n')));
    rebuildRecentMenu();
}

void TdefaultForm::addRecentName(const QString& AFileName)
{
    const QString name = fullName(AFileName);
    FRecentList.removeAll(name);
    FRecentList.prepend(name);
    while (FRecentList.size() > MaxRecentFiles)
        FRecentList.removeLast();
    rebuildRecentMenu();
}

void TdefaultForm::removeRecentName(const QString& AFileName)
{
    if (FRecentList.removeAll(AFileName) == 0)
        FRecentList.removeAll(fullName(AFileName));
    rebuildRecentMenu();
}

void TdefaultForm::rebuildRecentMenu()
{
    if (!Recentfiles1)
        return;
    // The action being triggered may be among the old ones: they go later.
    for (QAction* old : Recentfiles1->actions()) {
        Recentfiles1->removeAction(old);
        old->deleteLater();
    }
    for (int i = 0; i < FRecentList.size(); ++i) {
        const QString name = FRecentList.at(i);
        auto* action = new QAction(recentCaption(i, name), Recentfiles1);
        action->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        action->setToolTip(name);
        action->setStatusTip(name);
        connect(action, &QAction::triggered, this, [this, name] { runGuarded([this, name] { recentFilesClick(name); }); });
        Recentfiles1->addAction(action);
    }
    Recentfiles1->setEnabled(!FRecentList.isEmpty());
}

void TdefaultForm::recentFilesClick(const QString& RecentName)
{
    try {
        openFile(RecentName);
    } catch (...) {
        // A file that cannot be opened any more leaves the list silently.
        DefaultLogger()->logInfo(QStringLiteral("recent file \"%s\" could not be opened; removed from the list"),
                                 {RecentName});
        removeRecentName(RecentName);
        saveRegistry();
    }
}

void TdefaultForm::openRecentFile(const QString& RecentName)
{
    recentFilesClick(RecentName);
}

} // namespace scribane
