/*
 * Restores and stores a window's placement in one XML store per user and program, kept as a
 * TFormInfos whose list maps each window's lower-case name to a TFormInfoData. Load and Save both
 * go through OpenStore, which first moves an older ".dat" store into place and, when opening
 * fails, logs the failure, sets the file aside and creates a fresh store. Load seeds a missing
 * entry from the window's current bounds, overwrites them with any values kept in the registry,
 * then deletes that registry key. runGuarded routes Exception and std::exception to one handler
 * per caller, so these two kinds never leave Load or Save.
 */
#include "foundation/context/form_info.h"

#include "foundation/files/damaged_store.h"
#include "foundation/files/environment.h"
#include "foundation/files/file_version.h"
#include "foundation/files/paths.h"
#include "foundation/files/registry_helpers.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/threads/pushed_messages.h"
#include "persistence/file_registry.h"
#include "persistence/object_creation.h"
#include "persistence/object_saver.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace scribane {

namespace {

QString defaultFormInfoAppName()
{
    return extractFileBaseName(GetModuleFileNameLong());
}

// Runs `step`, turning anything it throws into an Exception.
template <class Step>
void runGuarded(Step&& step, const std::function<void(const Exception&)>& onError)
{
    // Other exception types are not caught here. A std::exception has its what() text decoded with
    // the local 8-bit encoding, so each caller needs only one handler.
    try {
        step();
    } catch (const Exception& e) {
        onError(e);
    } catch (const std::exception& e) {
        onError(Exception(QString::fromLocal8Bit(e.what())));
    }
}

void saveStore(TFormInfos& store)
{
    // Always writes the XML form, which matches the ".xml" name that StoreName gives.
    SaveToFileRegistry(store, smXML, {});
}

// The comma expression registers both classes during static initialization and exists only to give
// the flag a value.
[[maybe_unused]] const bool classesRegistered = (RegisterClass<TFormInfoData>(), RegisterClass<TFormInfos>(), true);

} // namespace

// defaultValues calls this only while AppName is empty, so an AppName set explicitly is never
// replaced.
QString (*FormInfoAppNameHook)() = &defaultFormInfoAppName;

TFormInfo::TFormInfo(QWidget* owner) : QObject(owner)
{
    setObjectName(QStringLiteral("FormInfo1"));
    // A window with no object name yet leaves FormName empty, and defaultValues fills it in later
    // from Window().
    if (owner)
        FormName = owner->objectName();
}

QWidget* TFormInfo::Window() const
{
    // Null when there is no parent or the parent is not a widget, and then Load and Save return
    // without doing anything.
    return qobject_cast<QWidget*>(parent());
}

void TFormInfo::Loaded()
{
    if (AutoLoad)
        Load();
}

void TFormInfo::defaultValues()
{
    // Only empty fields are filled, so values set explicitly, such as the dialog's fixed FormName,
    // are kept. This must run before StoreName is used, because the store's name is built from
    // AppName.
    if (AppName.isEmpty())
        AppName = FormInfoAppNameHook();
    if (FormName.isEmpty() && Window())
        FormName = Window()->objectName();
    if (Company.isEmpty())
        Company = QStringLiteral("Quorvel");
}

QString TFormInfo::StoreName() const
{
    // For example, Company "C" and AppName "P" give "C" + PathDelim + "P/FormInfos.xml".
    return Company + PathDelim + AppName + QStringLiteral("/FormInfos.xml");
}

QString TFormInfo::StorePath() const
{
    return GetRegistryFileName(StoreName(), frftUser);
}

std::unique_ptr<TFormInfos> TFormInfo::OpenStore() const
{
    const QString path = StorePath();
    const auto create = [&] {
        auto store = CreateFromFileRegistry<TFormInfos>(StoreName(), frftUser);
        if (!store)
            throw Exception(QStringLiteral("The window placements cannot be created."));
        // The list owns its TFormInfoData entries, so they are deleted together with the store.
        store->Forms()->SetOwnsObjects(true);
        return store;
    };
    std::unique_ptr<TFormInfos> store;
    runGuarded(
        [&] {
            const QString legacy = GetRegistryFileName(Company + PathDelim + AppName + QStringLiteral("/FormInfos.dat"), frftUser);
            if (QFileInfo::exists(legacy)) {
                // The ".dat" file is copied only when no XML store exists yet, and is then removed
                // in either case. A failed copy throws before the removal, so the old file stays
                // in place for the next attempt.
                if (!QFileInfo::exists(path) && !QFile::copy(legacy, path))
                    throw Exception(Format(QStringLiteral("Cannot copy \"%s\" to \"%s\""), {legacy, path}));
                QFile::remove(legacy);
            }
            store = create();
        },
        [&](const Exception& e) {
            DefaultLogger()->logError(
                Format(QStringLiteral("Error loading forminfo from file registry %s. Assuming corrupt and deleting."), {path}),
                &e);
            SetDamagedStoreAside(path, QStringLiteral("forminfo"));
            // This second create is not guarded here, so anything it throws goes on to the
            // runGuarded of Load or Save.
            store = create();
        });
    return store;
}

void TFormInfo::FillFromLegacyRegistry(TFormInfoData& data) const
{
    TRegistry registry;
    registry.SetRootKey(platform::RegistryRoot::CurrentUser);
    // For example, Company "C", AppName "P" and FormName "F" give the key "Software\C\P\F".
    const QString key = QStringLiteral("Software\\") + Company + u'\\' + AppName + u'\\' + FormName;
    if (!RegOpenKeyReadOnlyOrAbsent(registry, key))
        return;
    // The values in their stored order; the first missing one ends the walk.
    const auto read = [&](const char* name, auto apply) {
        if (registry.GetDataType(QLatin1String(name)) != platform::TRegDataType::rdInteger)
            return false;
        apply(registry.ReadInteger(QLatin1String(name)));
        return true;
    };
    // The && chain stops at the first value that is missing or not an integer. For example,
    // without "Height" only the state and the width are overwritten, and Left and Top keep the
    // window's own values.
    read("WindowState", [&](int v) { data.SetWindowsState(v != 0); }) &&
        read("Width", [&](int v) { data.SetWidth(v); }) && read("Height", [&](int v) { data.SetHeight(v); }) &&
        read("Left", [&](int v) { data.SetLeft(v); }) && read("Top", [&](int v) { data.SetTop(v); });
}

void TFormInfo::DeleteLegacyRegistryKey() const
{
    TRegistry registry;
    registry.SetRootKey(platform::RegistryRoot::CurrentUser);
    const QString appKey = QStringLiteral("Software\\") + Company + u'\\' + AppName;
    // A store that cannot be read is left as it is.
    try {
        // Removes the window's subkey first, then removes the program's key only when it has
        // become empty.
        registry.DeleteKey(appKey + u'\\' + FormName);
        if (registry.OpenKey(appKey, false))
            RegCloseAndDeleteIfEmpty(registry, true, appKey);
    } catch (const platform::ERegistryException& e) {
        LogRegistryFaultOnce(e);
    }
}

void TFormInfo::ApplyPosition(TPosition position)
{
    FPosition = position;
    QWidget* window = Window();
    // Only the two centring rules move the window: it keeps its size and is centred on the primary
    // screen's available area. Every other rule is only recorded.
    if (position == poScreenCenter || position == poDesktopCenter) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = window->geometry();
            frame.moveCenter(screen->availableGeometry().center());
            window->move(frame.topLeft());
        }
    }
}

void TFormInfo::Load()
{
    QWidget* window = Window();
    if (!window)
        return;
    runGuarded(
        [&] {
            defaultValues();
            auto store = OpenStore();
            // Lower-casing makes "LangForm" and "langform" the same entry.
            const QString key = FormName.toLower();
            TStringList* forms = store->Forms();
            TFormInfoData* data = nullptr;
            if (store->LoadedFromFileRegistry()) {
                bool removed = false;
                // Entries with empty names are removed from a store read from file. The loop walks
                // backwards so that deleting an entry does not shift the entries still to be
                // visited. When no entry is found, the new-entry branch saves the store anyway.
                for (int i = forms->Count() - 1; i >= 0; --i) {
                    if (forms->Strings(i).isEmpty()) {
                        forms->Delete(i);
                        removed = true;
                    }
                }
                const int index = forms->IndexOf(key);
                if (index >= 0)
                    data = qobject_cast<TFormInfoData*>(forms->Objects(index));
                if (data && removed)
                    saveStore(*store);
            }
            if (!data) {
                auto created = create<TFormInfoData>();
                data = created.get();
                forms->AddObject(key, created.release());
                data->LinkUnder(store.get());
                // The window's own placement, replaced by what an older
                // version kept in the registry, as far as it kept it.
                const QRect bounds = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
                data->SetWindowsState(!(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)));
                data->SetWidth(bounds.width());
                data->SetHeight(bounds.height());
                data->SetLeft(bounds.x());
                data->SetTop(bounds.y());
                FillFromLegacyRegistry(*data);
                // The store is saved before the registry key is deleted, so the values taken over
                // from the registry are on disk before their only other copy is removed.
                saveStore(*store);
                DeleteLegacyRegistryKey();
            }

            // When neither flag is set, no rule is applied and FPosition keeps its previous value.
            // The language dialog, with size on and position off, takes
            // DefaultPositionSizeAndNotPos, which it sets to screen centre.
            if (recordSize && recordPosition)
                ApplyPosition(DefaultPositionSizeAndPos);
            else if (recordPosition)
                ApplyPosition(DefaultPositionNotSizeAndPos);
            else if (recordSize)
                ApplyPosition(DefaultPositionSizeAndNotPos);

            // The stored bounds are the window's normal bounds, also under a
            // maximized window: leaving the maximized state returns to them.
            QRect bounds = window->geometry();
            // Starts from the current geometry, so any part that is not recorded keeps its value.
            // With only the size recorded, the stored width and height are used with the current
            // top-left corner.
            if (recordSize)
                bounds.setSize(QSize(data->Width(), data->Height()));
            if (recordPosition)
                bounds.moveTo(data->Left(), data->Top());
            // Bounds that would not lie on the primary screen (a monitor
            // that is gone) are not applied.
            const QScreen* screen = QGuiApplication::primaryScreen();
            // The whole rectangle must fit inside the screen. On a 1920x1080 primary screen at
            // 0,0, a stored Left of 2000 fails this test and the geometry is left as it is. The
            // window state below is applied in either case.
            if (screen && screen->geometry().contains(bounds))
                window->setGeometry(bounds);
            window->setWindowState(data->WindowsState() ? Qt::WindowNoState : Qt::WindowMaximized);
        },
        [&](const Exception& e) {
            DefaultLogger()->logError(QStringLiteral("Error loading formInfos: "), &e);
            PushMessage(Format(QStringLiteral("Error loading formInfos for %s.%s: %s. Error logged to file."),
                               {QString::fromLatin1(window->metaObject()->className()), window->objectName(), e.message()}),
                        3000);
        });
}

void TFormInfo::Save()
{
    QWidget* window = Window();
    if (!window)
        return;
    runGuarded(
        [&] {
            defaultValues();
            auto store = OpenStore();
            const QString key = FormName.toLower();
            TStringList* forms = store->Forms();
            const int index = forms->IndexOf(key);
            auto* data = index >= 0 ? qobject_cast<TFormInfoData*>(forms->Objects(index)) : nullptr;
            if (!data) {
                auto created = create<TFormInfoData>();
                data = created.get();
                forms->AddObject(key, created.release());
                data->LinkUnder(store.get());
            }
            // Bounds are written only in the normal state, so a maximized window keeps its last
            // normal bounds, which Load then restores beneath the maximized state. A minimized
            // window is stored as not normal, so Load brings it back maximized.
            const bool normal = !(window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
            data->SetWindowsState(normal);
            if (normal) {
                const QRect bounds = window->geometry();
                data->SetWidth(bounds.width());
                data->SetHeight(bounds.height());
                data->SetLeft(bounds.x());
                data->SetTop(bounds.y());
            }
            saveStore(*store);
        },
        [&](const Exception& e) { DefaultLogger()->logError(QStringLiteral("Error saving formInfos: "), &e); });
}

void LoadFormInfo(TFormInfo* formInfo)
{
    // AutoLoad stays switched on afterwards, so any later Loaded() call loads the placement again.
    formInfo->AutoLoad = true;
    formInfo->Load();
}

} // namespace scribane
