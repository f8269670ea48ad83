/*
 * Locates registry files by folder kind, builds persisted objects that load themselves from those
 * files, and manages TFileRegistry records. Each creation sets the object's file name and clears
 * its load state before AfterConstruction, which does the loading. TFileRegistry guards its record
 * list with a recursive mutex, so lookup and creation nest under one lock. A lazily filled table
 * keeps one TFileRegistry per folder kind and application; a damaged file is set aside and
 * replaced, and only FreeApplicationRegistries frees the table.
 */
#include "persistence/file_registry.h"

#include "persistence/object_saver.h"
#include "persistence/settings_class.h"

#include "foundation/files/common_utils.h"
#include "foundation/files/damaged_store.h"
#include "foundation/files/environment.h"
#include "foundation/files/paths.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <array>

namespace scribane {

namespace {

QString userFolder()
{
    const auto env = environment();
    QString folder = env->variable(QStringLiteral("LOCALAPPDATA"));
    if (folder.isEmpty())
        folder = env->variable(QStringLiteral("APPDATA"));
    // Reached only when neither Windows-style variable is set; XDG_DATA_HOME counts only when
    // absolute, otherwise HOME=/home/u gives /home/u/.local/share/ once the delimiter below is
    // added.
    if (folder.isEmpty()) {
        const QString xdg = env->variable(QStringLiteral("XDG_DATA_HOME"));
        const QString home = env->variable(QStringLiteral("HOME"));
        if (xdg.startsWith(u'/'))
            folder = xdg;
        else if (home.startsWith(u'/'))
            folder = includeTrailingPathDelimiter(home) + QStringLiteral(".local/share");
    }
    if (folder.isEmpty())
        throw Exception(QStringLiteral("Neither LOCALAPPDATA nor APPDATA environment variables are set."));
    return includeTrailingPathDelimiter(folder);
}

QString publicDocumentsFolder()
{
    const QString folder = GetCommonDocumentsFolder();
    if (!QFileInfo(folder).isDir())
        throw Exception(QStringLiteral("Cannot get public documents folder."));
    return folder;
}

} // namespace

QString GetFileRegistryFolder(TFileRegistryFolderType AFolderType)
{
    switch (AFolderType) {
    case frftUser: return userFolder();
    case frftUserData: return userFolder() + GetCompanyName() + u'/' + GetProductName() + u'/';
    case frftAdmin: return GetAllUsersFolder();
    case frftHidden:
    case frftPublicDocuments: return publicDocumentsFolder();
    }
    throw ENotImplemented(QStringLiteral("Not implemented: ") + QString::number(static_cast<int>(AFolderType)));
}

QString GetRegistryFileName(const QString& AFileName, TFileRegistryFolderType AFolderType)
{
    // Plain concatenation, relying on every folder kind ending with a delimiter.
    return GetFileRegistryFolder(AFolderType) + AFileName;
}

namespace {

// Gives a new object its registry file and completes its construction, which
// loads the file when it exists.
std::unique_ptr<TSerializableObject> constructFromFileRegistry(std::unique_ptr<TSerializableObject> object,
                                                               const QString& fileName)
{
    object->SetRegistryFileName(fileName);
    // The file name has to be in place and the load state cleared before AfterConstruction,
    // because that step loads the file and records what it loaded.
    object->SetLoadedFromFileRegistry(false);
    object->SetLoadedVersion(0);
    object->SetLoadedFlags({});
    object->SetLoadedMode(smBinary);
    object->AfterConstruction();
    return object;
}

} // namespace

std::unique_ptr<TSerializableObject> CreateFromFileRegistry(const TClassInfo* AClass, const QString& AFileName,
                                                            TFileRegistryFolderType AFolderType)
{
    // The file name is built first, so a missing or unset folder raises before the class checks
    // do.
    const QString fileName = GetRegistryFileName(AFileName, AFolderType);
    // Rejects a null reference, a class without a parameterless constructor and any class outside
    // TSerializableObject; the message names the class, or is left blank for null.
    if (!AClass || !AClass->Construct || !AClass->InheritsFrom(&TSerializableObject::staticMetaObject))
        throw Exception(QStringLiteral("PROGRAMMING ERROR: %1 cannot be created from a file registry")
                            .arg(AClass ? AClass->ClassName() : QString()));
    return constructFromFileRegistry(
        std::unique_ptr<TSerializableObject>(qobject_cast<TSerializableObject*>(AClass->Construct())), fileName);
}

std::unique_ptr<TSerializableObject> CreateFromFileRegistry(const TClassInfo* AClass, const QString& AFileName,
                                                            TRegistryRootKey ARegKey, const QString& ARegPath)
{
    // Maps the older system-registry location to a folder kind and relative name, then creates as
    // above.
    const TRegistryPlace place = RegistryPathToFileName(AFileName, ARegKey, ARegPath);
    return CreateFromFileRegistry(AClass, place.FileName, place.FolderType);
}

std::unique_ptr<TSerializableObject> CreateAnonymousFromFileRegistry(const QString& AActualClassName,
                                                                     const QString& AFileName,
                                                                     TFileRegistryFolderType AFolderType)
{
    const QString fileName = GetRegistryFileName(AFileName, AFolderType);
    // Makes TSerializableObject known to the class registry before its instance is built; the
    // returned reference is not needed.
    ClassOf<TSerializableObject>();
    auto object = std::make_unique<TSerializableObject>();
    // Set before construction completes, so the load already sees the class name AActualClassName.
    object->MakeAnonymousFor(AActualClassName);
    return constructFromFileRegistry(std::move(object), fileName);
}

std::unique_ptr<TSerializableObject> CreateAnonymousFromFileRegistry(const QString& AActualClassName,
                                                                     const QString& AFileName,
                                                                     TRegistryRootKey ARegKey,
                                                                     const QString& ARegPath)
{
    const TRegistryPlace place = RegistryPathToFileName(AFileName, ARegKey, ARegPath);
    return CreateAnonymousFromFileRegistry(AActualClassName, place.FileName, place.FolderType);
}

// ---------------------------------------------------------------------------
// TFileRegistry

void TFileRegistry::AddData(TSerializableObject* ARegistryData)
{
    // cs is recursive, so GetOrCreate can call this while it already holds the lock.
    QMutexLocker lock(&cs);
    FData->Add(ARegistryData);
}

TSerializableObject* TFileRegistry::GetData(const TClassInfo* ARegistryDataClass) const
{
    QMutexLocker lock(&cs);
    // Searches in list order and skips null items; the first record of the class or of any
    // descendant wins.
    for (int i = 0; i < FData->Count(); ++i) {
        QObject* item = FData->Items(i);
        if (item && InheritsFrom(item->metaObject(), ARegistryDataClass->MetaObject))
            return qobject_cast<TSerializableObject*>(item);
    }
    return nullptr;
}

TSerializableObject* TFileRegistry::GetData(const QString& ARegistryDataClassName) const
{
    QMutexLocker lock(&cs);
    for (int i = 0; i < FData->Count(); ++i) {
        auto* item = qobject_cast<TSerializableObject*>(FData->Items(i));
        // Case-sensitive, unlike GetClass: "tsettings" does not match a record of class TSettings.
        if (item && (ShortClassName(item) == ARegistryDataClassName || item->ActualClassName() == ARegistryDataClassName))
            return item;
    }
    return nullptr;
}

TSerializableObject* TFileRegistry::GetOrCreate(const TClassInfo* ARegistryDataClass)
{
    // Lookup and addition form one critical section, so two threads asking for the same class end
    // up with a single record.
    QMutexLocker lock(&cs);
    if (TSerializableObject* found = GetData(ARegistryDataClass))
        return found;
    auto record = ownedAs<TSerializableObject>(CreateInstanceOfClass(ARegistryDataClass));
    // When the created instance cannot be held as a TSerializableObject, the request fails with a
    // programming-error message.
    if (!record)
        throw Exception(QStringLiteral("PROGRAMMING ERROR: %1 cannot be a file registry record")
                            .arg(ARegistryDataClass->ClassName()));
    AddData(record.get());
    // The registry owns the record once it is added, so the unique_ptr gives it up.
    return record.release();
}

TSerializableObject* TFileRegistry::GetOrCreate(const QString& ARegistryDataClassName)
{
    QMutexLocker lock(&cs);
    if (TSerializableObject* found = GetData(ARegistryDataClassName))
        return found;
    // Lookup order: an existing record, then a registered class, then any known class of that
    // short name, and last an anonymous versioned record.
    const TClassInfo* known = GetClass(ARegistryDataClassName);
    if (!known)
        known = FindClassByName(ARegistryDataClassName);
    std::unique_ptr<TSerializableObject> record;
    if (known)
        record = ownedAs<TSerializableObject>(CreateInstanceOfClass(known));
    if (!record) {
        // For a name no class bears, such as "TOldSettings", this record carries that name and the
        // current serialization version.
        auto anonymous = std::make_unique<TVersionedSerializableObject>();
        anonymous->OverrideVersion = GetSerializationVersion();
        anonymous->MakeAnonymousFor(ARegistryDataClassName);
        anonymous->AfterConstruction();
        record = std::move(anonymous);
    }
    // A versioned record that has loaded nothing (version 0) is stamped with the current
    // serialization version.
    if (auto* versioned = qobject_cast<TVersionedSerializableObject*>(record.get()); versioned && record->LoadedVersion() == 0)
        versioned->OverrideVersion = GetSerializationVersion();
    AddData(record.get());
    return record.release();
}

// ---------------------------------------------------------------------------
// The application registries

namespace {

// One row for each folder-kind value from 0 through frftPublicDocuments, indexed directly by the
// kind.
constexpr int kFolderKinds = frftPublicDocuments + 1;
using RegistryTable = std::array<std::array<std::unique_ptr<TFileRegistry>, QuorvelApplicationCount>, kFolderKinds>;

RegistryTable& registryTable()
{
    static RegistryTable table;
    return table;
}

TQuorvelApplication resolve(TQuorvelApplication AApplicationID)
{
    // Turns qvaCurrent into a concrete application through the registered settings class.
    return ActualApplicationID(GetSettingsClass(), AApplicationID);
}

bool usesFileRegistry(TQuorvelApplication AResolved)
{
    // Inclusive range; any application outside it gets an in-memory registry with no file.
    return AResolved >= qvaRunelast && AResolved <= qvaSibling11;
}

} // namespace

bool UsesFileRegistry(TQuorvelApplication AApplicationID)
{
    return usesFileRegistry(resolve(AApplicationID));
}

TFileRegistry* GetApplicationRegistry(TQuorvelApplication AApplicationID, TFileRegistryFolderType AFolderType)
{
    const TQuorvelApplication application = resolve(AApplicationID);
    std::unique_ptr<TFileRegistry>& entry = registryTable()[AFolderType][application];
    // Built once per folder kind and application; later calls return the cached registry.
    if (!entry) {
        if (usesFileRegistry(application)) {
            // The relative name is company/product/application.info, resolved under the folder of
            // the given kind.
            const QString relativeName =
                GetCompanyName() + u'/' + ApplicationProductName(application) + QStringLiteral("/application.info");
            const QString fileName = GetRegistryFileName(relativeName, AFolderType);
            try {
                entry = CreateFromFileRegistry<TFileRegistry>(relativeName, AFolderType);
            } catch (const Exception& e) {
                // A damaged file must not fail every lookup: it is kept under a
                // backup name and the registry starts afresh.
                DefaultLogger()->logError(
                    Format(QStringLiteral("Error loading file registry from %s. Assuming corrupt and creating it anew."),
                           {fileName}),
                    &e);
                SetDamagedStoreAside(fileName, QStringLiteral("file registry"));
                // This second attempt is not caught, so if it also fails, its exception reaches
                // the caller.
                entry = CreateFromFileRegistry<TFileRegistry>(relativeName, AFolderType);
            }
        } else {
            // Applications outside the file-registry range get a registry that is never loaded
            // from a file here.
            entry = create<TFileRegistry>();
        }
    }
    return entry.get();
}

bool SaveApplicationRegistry(TQuorvelApplication AApplicationID, TFileRegistryFolderType AFolderType)
{
    const TQuorvelApplication application = resolve(AApplicationID);
    if (!usesFileRegistry(application))
        return false;
    // A registry that was never requested is not created just to be saved, yet true is still
    // returned.
    if (TFileRegistry* registry = registryTable()[AFolderType][application].get())
        SaveToFileRegistry(*registry, smXML, {});
    return true;
}

void FreeApplicationRegistries()
{
    // Registry pointers handed out earlier no longer point to live registries; the next
    // GetApplicationRegistry call builds them again.
    for (auto& row : registryTable())
        for (auto& entry : row)
            entry.reset();
}

} // namespace scribane
