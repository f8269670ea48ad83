#pragma once
// Small persisted objects kept in files of the serializer's own format, in
// per-user or all-users folders, and TFileRegistry: one file holding several
// records of different classes, found by class. The process keeps one
// TFileRegistry per application and folder kind in "application.info".
//
// Folders on Linux (every value comes through environment(), so tests can
// place them):
//   frftUser             LOCALAPPDATA, else APPDATA, else the XDG data home
//   frftAdmin            GetAllUsersFolder: ALLUSERSPROFILE, else the first
//                        folder of XDG_DATA_DIRS (by default /usr/local/share);
//                        a failed save there says when the user cannot write it
//   frftUserData         the frftUser folder, then company and product name
//   frftHidden,
//   frftPublicDocuments  GetCommonDocumentsFolder: PUBLIC + "Documents/", else
//                        the frftAdmin folder + "Documents/"; it must exist

#include "persistence/object_creation.h"
#include "persistence/object_loader.h"
#include "persistence/serializable_object.h"

#include "foundation/files/identity.h"

#include <QRecursiveMutex>

#include <memory>

namespace scribane {

// The folder of a kind, ending with "/". Raises "Neither LOCALAPPDATA nor
// APPDATA environment variables are set.", "ALLUSERSPROFILE environment
// variable not set." or "Cannot get public documents folder.".
QString GetFileRegistryFolder(TFileRegistryFolderType AFolderType);
// The folder of the kind followed by the relative file name.
QString GetRegistryFileName(const QString& AFileName, TFileRegistryFolderType AFolderType);

// A new object of the class that knows its registry file and has loaded it
// when it exists (a damaged file makes the creation fail).
std::unique_ptr<TSerializableObject> CreateFromFileRegistry(const TClassInfo* AClass, const QString& AFileName,
                                                            TFileRegistryFolderType AFolderType);
template <class T>
std::unique_ptr<T> CreateFromFileRegistry(const QString& AFileName, TFileRegistryFolderType AFolderType)
{
    return ownedAs<T>(CreateFromFileRegistry(ClassOf<T>(), AFileName, AFolderType));
}
// The same for a location of the system registry that older versions used
// (RegistryPathToFileName gives the folder kind and the relative name).
std::unique_ptr<TSerializableObject> CreateFromFileRegistry(const TClassInfo* AClass, const QString& AFileName,
                                                            TRegistryRootKey ARegKey, const QString& ARegPath);

// An anonymous object standing for the class AActualClassName, made and
// loaded from its registry file as CreateFromFileRegistry does: the stored
// values become dynamic records.
std::unique_ptr<TSerializableObject> CreateAnonymousFromFileRegistry(const QString& AActualClassName,
                                                                     const QString& AFileName,
                                                                     TFileRegistryFolderType AFolderType);
std::unique_ptr<TSerializableObject> CreateAnonymousFromFileRegistry(const QString& AActualClassName,
                                                                     const QString& AFileName,
                                                                     TRegistryRootKey ARegKey,
                                                                     const QString& ARegPath);

class TFileRegistry : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(TObjectList* Data READ Data WRITE SetData)

public:
    Q_INVOKABLE explicit TFileRegistry(QObject* AOwner = nullptr) : TSerializableObject(AOwner) {}
    int ClassVersion() const override { return 1; }

    TObjectList* Data() const { return FData; }
    void SetData(TObjectList* AData) { FData = AData; }

    // Appends a record; the registry owns it from then on.
    void AddData(TSerializableObject* ARegistryData);
    // The first record of the class or a descendant; null when none.
    TSerializableObject* GetData(const TClassInfo* ARegistryDataClass) const;
    // The first record whose class name or ActualClassName is the name exactly.
    TSerializableObject* GetData(const QString& ARegistryDataClassName) const;
    // GetData, or a new record of the class added to the registry.
    TSerializableObject* GetOrCreate(const TClassInfo* ARegistryDataClass);
    template <class T>
    T* GetOrCreate()
    {
        return qobject_cast<T*>(GetOrCreate(ClassOf<T>()));
    }
    // GetData, or a new record of the class of that name (an anonymous
    // record for a name no class bears) added to the registry.
    TSerializableObject* GetOrCreate(const QString& ARegistryDataClassName);

private:
    TObjectList* FData = nullptr;
    mutable QRecursiveMutex cs;
};

// True when the application keeps its data in file registries (rows 1 to 11
// of the applications, this program among them). qvaCurrent is resolved
// through the registered settings class.
bool UsesFileRegistry(TQuorvelApplication AApplicationID);
// The process-wide registry of an application and folder kind, loaded from
// its application.info at the first request; an in-memory one for
// applications that do not use file registries.
TFileRegistry* GetApplicationRegistry(TQuorvelApplication AApplicationID, TFileRegistryFolderType AFolderType);
// Saves that registry (XML, no flags) when the application uses file
// registries and it was asked for; returns UsesFileRegistry.
bool SaveApplicationRegistry(TQuorvelApplication AApplicationID, TFileRegistryFolderType AFolderType);
// Frees every registry of the table.
void FreeApplicationRegistries();

} // namespace scribane
