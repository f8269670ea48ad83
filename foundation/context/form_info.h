#pragma once
// Window placement: a TFormInfo on a window restores its state, size and
// position when it opens and stores them when it closes, per user, in one
// store for the whole program, "Quorvel/<program>/FormInfos.xml" of the
// user's data folder (a TFormInfos in the serializer's XML form, one entry
// per window name in lower case). Placements of older versions are taken
// over from "FormInfos.dat" and from the registry stand-in; a store that
// cannot be read is set aside as "FormInfos_Backup_<n>.xml" and started
// afresh. Load and Save never raise.

#include "persistence/object_lists.h"
#include "persistence/serializable_object.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;

namespace scribane {

// The placement rule of a window when nothing stored applies.
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter,
};

// The default AppName: the program file's base name until the application
// context points it at the program name without blanks.
extern QString (*FormInfoAppNameHook)();

class TFormInfoData : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(bool WindowsState READ WindowsState WRITE SetWindowsState)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)

public:
    Q_INVOKABLE explicit TFormInfoData(QObject* owner = nullptr) : TSerializableObject(owner) {}

    // True when the window was in its normal state (neither maximized nor
    // minimized) when stored.
    bool WindowsState() const { return FWindowsState; }
    void SetWindowsState(bool value) { FWindowsState = value; }
    int Height() const { return FHeight; }
    void SetHeight(int value) { FHeight = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value; }
    int Top() const { return FTop; }
    void SetTop(int value) { FTop = value; }
    int Left() const { return FLeft; }
    void SetLeft(int value) { FLeft = value; }

private:
    bool FWindowsState = false;
    int FHeight = 0;
    int FWidth = 0;
    int FTop = 0;
    int FLeft = 0;
};

class TFormInfos : public TSerializableObject {
    Q_OBJECT
    Q_PROPERTY(TStringList* Forms READ Forms WRITE SetForms)

public:
    Q_INVOKABLE explicit TFormInfos(QObject* owner = nullptr) : TSerializableObject(owner) {}

    // One line per window (its name in lower case) with its TFormInfoData.
    TStringList* Forms() const { return FForms; }
    void SetForms(TStringList* value) { FForms = value; }

private:
    TStringList* FForms = nullptr;
};

class TFormInfo : public QObject {
    Q_OBJECT

public:
    // A component of `owner`, the window it places.
    explicit TFormInfo(QWidget* owner);

    bool AutoLoad = true;
    QString Company = QStringLiteral("Quorvel");
    QString AppName;
    QString FormName;
    bool recordSize = true;
    bool recordPosition = true;
    TPosition DefaultPositionSizeAndPos = poDefault;
    TPosition DefaultPositionNotSizeAndPos = poDefaultSizeOnly;
    TPosition DefaultPositionSizeAndNotPos = poDefaultPosOnly;

    // Once the window is complete: Load when AutoLoad holds.
    void Loaded();
    // Fills an empty AppName, FormName and Company.
    void defaultValues();
    // Restores the window's placement. Errors are logged and shown later as
    // a delayed message.
    void Load();
    // Stores the window's placement. Errors are logged.
    void Save();

    QWidget* Window() const;
    // The placement rule the last Load gave the window.
    TPosition Position() const { return FPosition; }

    // The store's name relative to the user folder:
    // Company/AppName/FormInfos.xml.
    QString StoreName() const;
    // Its full path.
    QString StorePath() const;

private:
    std::unique_ptr<TFormInfos> OpenStore() const;
    void FillFromLegacyRegistry(TFormInfoData& data) const;
    void DeleteLegacyRegistryKey() const;
    void ApplyPosition(TPosition position);

    TPosition FPosition = poDesigned;
};

// Switches AutoLoad on and loads the placement.
void LoadFormInfo(TFormInfo* formInfo);

} // namespace scribane
