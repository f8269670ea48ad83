// The per-application data of the application context: the distribution
// tag, the update schedule, the proxy settings and Word's open ceiling, kept
// in "application.data" of the user's data folder (the serializer's XML
// form, no flags). When the file does not exist yet, the values of older
// versions are taken over from the registry stand-in once; they leave the
// registry only after the new file has been saved, so a failing save loses
// nothing.

#include "foundation/files/damaged_store.h"
#include "foundation/context/registration.h"

#include "foundation/files/environment.h"
#include "foundation/files/registry_helpers.h"
#include "foundation/logging/logging.h"
#include "persistence/file_registry.h"
#include "persistence/object_loader.h"
#include "persistence/object_saver.h"
#include "persistence/type_info.h"

#include <QFileInfo>

namespace scribane {

namespace {

const QString DataFileName = QStringLiteral("application.data");

QDateTime dayFromToday(int days)
{
    return QDateTime(environment()->now().date().addDays(days), QTime(0, 0));
}

bool isCheckOff(const QDateTime& date)
{
    return !date.isValid() || DateTimeToDays(date) == 0;
}

// The values older versions kept under the program's registry key.
const char* const RegistryValueNames[] = {"Installer", "rootDir",  "updateDate", "isFirstDay",
                                          "proxy",     "proxyPort", "proxyUser", "proxyPassword"};

} // namespace

QString TRegistration::ApplicationDataFileName()
{
    return GetRegistryFileName(DataFileName, frftUserData);
}

void TRegistration::ResetApplicationData()
{
    SetInstaller({});
    FDateForUpdateCheck = dayFromToday(5);
    FIsFirstDay = true;
    FInternetProxy.clear();
    FInternetProxyPort = 0;
    FInternetProxyUser.clear();
    FWordOpenCeilingSeconds = DefaultWordOpenCeilingSeconds;
    FSharePointCertificateAuthority.clear();
    FWordCallCeilingSeconds = DefaultWordCallCeilingSeconds;
    FSharePointBackupDays = DefaultSharePointBackupDays;
}

void TRegistration::LoadApplicationData()
{
    const QString fileName = ApplicationDataFileName();
    const QFileInfo file(fileName);
    if (file.exists() && file.size() > 0) {
        try {
            LoadFromFile(*this, fileName);
            return;
        } catch (const Exception& e) {
            // A damaged file must not stop the program: it is kept under a
            // backup name and the data starts afresh.
            DefaultLogger()->logError(
                Format(QStringLiteral("Error loading application data from %s. Assuming corrupt and creating it anew."),
                       {fileName}),
                &e);
            SetDamagedStoreAside(fileName, QStringLiteral("application data"));
            ResetApplicationData();
        }
    }
    TakeOverRegistryValues();
}

void TRegistration::TakeOverRegistryValues()
{
    TRegistry registry;
    registry.SetRootKey(platform::RegistryRoot::CurrentUser);
    const bool keyFound = !importKey.isEmpty() && RegOpenKeyReadOnlyOrAbsent(registry, importKey);
    if (keyFound) {
        SetInstaller(RegReadStringDef(registry, QStringLiteral("Installer"), QString(), false));
        const int today5 = static_cast<int>(DateTimeToDays(dayFromToday(5)));
        FDateForUpdateCheck = DaysToDateTime(RegReadIntegerDef(registry, QStringLiteral("updateDate"), today5, false));
        FIsFirstDay = RegReadBoolDef(registry, QStringLiteral("isFirstDay"), true, false);
        FInternetProxy = RegReadStringDef(registry, QStringLiteral("proxy"), QString(), false);
        FInternetProxyPort = RegReadIntegerDef(registry, QStringLiteral("proxyPort"), 8080, false);
        FInternetProxyUser = RegReadStringDef(registry, QStringLiteral("proxyUser"), QString(), false);
        // "rootDir" is not needed and the proxy password is never kept: both
        // only leave the registry below.
        registry.CloseKey();
    } else {
        FDateForUpdateCheck = dayFromToday(5);
        FIsFirstDay = true;
    }

    try {
        SaveToFileRegistry(*this, DataFileName, frftUserData, smXML, {});
    } catch (const Exception& e) {
        DefaultLogger()->logError(QStringLiteral("Cannot save the application data; the registry values are kept: "),
                                  &e);
        return;
    }

    if (keyFound && registry.OpenKey(importKey, false)) {
        for (const char* name : RegistryValueNames)
            registry.DeleteValue(QLatin1String(name));
        RegCloseAndDeleteIfEmpty(registry, true, importKey);
    }
}

void TRegistration::StdSaveRegistry()
{
    FIsFirstDay = false;
    SaveToFileRegistry(*this, DataFileName, frftUserData, smXML, {});
}

bool TRegistration::updateRequired()
{
    if (isCheckOff(FDateForUpdateCheck) || !environment()->parameters().isEmpty())
        return false;
    if (environment()->now().date() < FDateForUpdateCheck.date())
        return false;
    FDateForUpdateCheck = dayFromToday(7);
    return true;
}

} // namespace scribane
