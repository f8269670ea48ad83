/*
 * Provides the dialog base every program window derives from, together with the program-wide
 * pointer to the main window. A form may only be built on the main thread; the check runs before
 * the `QDialog` base is constructed. `DoCreate`, run once, loads the form infos, calls
 * `FormCreate`, settles the language file and translates the form. `GetLanguage` falls back to the
 * main form's language. Form infos are saved when the dialog ends or its close is accepted.
 */
#include "foundation/context/base_form.h"

#include "foundation/context/form_info.h"
#include "foundation/context/language_dialog.h"
#include "foundation/context/registration.h"
#include "foundation/logging/logging.h"
#include "foundation/text/cultures.h"
#include "foundation/text/format.h"
#include "foundation/text/language_files.h"
#include "foundation/text/string_loader.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/messages.h"
#include "foundation/threads/pushed_messages.h"
#include "foundation/threads/thread_id.h"
#include "foundation/windows/log_level_dialog.h"
#include "foundation/windows/modal_run.h"
#include "platform/rtl/exception.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QPointer>

#include <unistd.h>

namespace scribane {

namespace {
// A function-local static avoids static initialisation order issues. `QPointer` turns null when
// the main window is destroyed, so callers never get a dangling pointer.
QPointer<QWidget>& mainForm()
{
    static QPointer<QWidget> form;
    return form;
}
} // namespace

QWidget* ApplicationMainForm()
{
    return mainForm().data();
}

void SetApplicationMainForm(QWidget* form)
{
    mainForm() = form;
}

void RefuseFormOffMainThread(const char* className)
{
    if (isMainThread())
        return;
    const QString format = QStringLiteral("ERROR: Thread %d which is not the VCL thread (%d) is creating form %s");
    // Keeps only the part after the last "::", so "scribane::TBaseForm" is reported as
    // "TBaseForm".
    const QString name = QString::fromLatin1(className).section(QLatin1String("::"), -1);
    const FormatArgs args{static_cast<int>(currentThreadId()), static_cast<int>(::getpid()), name};
    // The error is logged before it is thrown, so it is recorded even if the exception is
    // swallowed higher up.
    LogTextFmt(format, args, lvError, true);
    throw Exception(Format(format, args));
}

namespace {
// Runs before QDialog's constructor, so no widget is made off the main thread.
QWidget* ownerInMainThread(QWidget* owner)
{
    RefuseFormOffMainThread("TBaseForm");
    return owner;
}
} // namespace

TBaseForm::TBaseForm(QWidget* AOwner) : QDialog(ownerInMainThread(AOwner)) {}

TBaseForm::~TBaseForm() = default;

void TBaseForm::DoCreate()
{
    // `DoCreate` works once per form; further calls return at once.
    if (FCreated)
        return;
    FCreated = true;
    // Saved form state is restored before `FormCreate` runs, so that hook sees the loaded values.
    for (TFormInfo* info : findChildren<TFormInfo*>(Qt::FindDirectChildrenOnly))
        info->Loaded();
    FormCreate();

    if (FManageLanguage) {
        // An unset language becomes the system's language name before the file lookup.
        if (GetLanguage().isEmpty())
            SetLanguage(GetWindowsLanguageName());
        const QString language = GetLanguage();
        QString foundName;
        const QString file = LanguageNameToFile(language, foundName, false);
        SetStringLoader(std::make_unique<TStringLoader>(file));
        // A found name that begins with the configured one, case ignored, counts as a match (e.g.
        // "Deutsch" finding "Deutsch (Schweiz)"). Only other mismatches push a message, and the
        // found language then replaces the setting.
        if (language != foundName && !foundName.startsWith(language, Qt::CaseInsensitive)) {
            PushMessage(TranslateFormat(-1,
                                        QStringLiteral("Configured language name \"%s\" does not have an existing "
                                                       "corresponding language file. Using language \"%s\" instead."),
                                        {language, foundName}),
                        3000);
            SetLanguage(foundName);
        }
    }

    updateFormLanguage();
    AfterLanguageLoaded();
}

QString TBaseForm::GetLanguage()
{
    if (!FLanguage.isEmpty())
        return FLanguage;
    // Logged on every call while the form has no language of its own.
    DefaultLogger()->logInfo(QStringLiteral("language not set for %s.%s. Defaulting to mainForm if possible"),
                             {QString::fromLatin1(metaObject()->className()), objectName()});
    auto* main = qobject_cast<TBaseForm*>(ApplicationMainForm());
    // The `main != this` test keeps the main window from asking itself forever.
    if (main && main != this)
        return main->GetLanguage();
    return {};
}

void TBaseForm::SetLanguage(const QString& Value)
{
    FLanguage = Value;
}

void TBaseForm::updateFormLanguage()
{
    TStringLoader* loader = GetStringLoader();
    if (!loader)
        return;
    loader->LoadForm(this);
    if (!FLoadCombos)
        return;
    // With no combos registered, every combo of the form is translated; otherwise only the
    // registered ones.
    if (FCombos.isEmpty()) {
        loader->loadCombos(this);
    } else {
        for (QComboBox* combo : std::as_const(FCombos))
            loader->LoadCombo(combo);
    }
}

QString TBaseForm::GetPreviousName(const QString& ACurrentName) const
{
    // Names compare without case. An unknown name maps to itself.
    for (const auto& pair : FPreviousNames)
        if (pair.first.compare(ACurrentName, Qt::CaseInsensitive) == 0)
            return pair.second;
    return ACurrentName;
}

void TBaseForm::SetPreviousName(const QString& Name, const QString& Value)
{
    for (qsizetype i = 0; i < FPreviousNames.size(); ++i) {
        if (FPreviousNames[i].first.compare(Name, Qt::CaseInsensitive) == 0) {
            // An empty value removes the entry instead of storing it, and only the first matching
            // name is touched.
            if (Value.isEmpty())
                FPreviousNames.removeAt(i);
            else
                FPreviousNames[i].second = Value;
            return;
        }
    }
    if (!Value.isEmpty())
        FPreviousNames.append({Name, Value});
}

void TBaseForm::ChooseLanguage(TNotifyHandler AOnlineClick)
{
    auto dialog = createForm<TTLangForm>(this);
    dialog->event = std::move(AOnlineClick);
    // The language the window runs in, also when it came from where the
    // main window keeps it rather than from SetLanguage.
    const QString current = GetLanguage();
    dialog->setLanguage(current);
    // Any result other than 1 leaves the language as it was.
    if (RunModal(*dialog) != 1)
        return;
    const QString chosen = dialog->getLanguage();
    // The restart notice appears only when a language was already set and the choice differs from
    // it, case ignored. The new choice is stored in every accepted case.
    if (!current.isEmpty() && current.toUpper() != chosen.toUpper()) {
        ShowInfo(TranslateFormat(4440, QStringLiteral("You must exit %s before the new language will take effect"),
                                 {GetRegistration().programName}));
    }
    SetLanguage(chosen);
}

TLogLevel TBaseForm::ChooseLogLevel(TLogLevel ALevel)
{
    return scribane::ChooseLogLevel(ALevel);
}

void TBaseForm::SaveFormInfos()
{
    for (TFormInfo* info : findChildren<TFormInfo*>(Qt::FindDirectChildrenOnly))
        info->Save();
}

void TBaseForm::done(int result)
{
    // Form infos are saved before the base class hides the dialog, so they capture its state as it
    // ends.
    SaveFormInfos();
    QDialog::done(result);
}

void TBaseForm::closeEvent(QCloseEvent* event)
{
    // Saves only when the base handling leaves the close accepted, so a refused close keeps
    // nothing.
    QDialog::closeEvent(event);
    if (event->isAccepted())
        SaveFormInfos();
}

} // namespace scribane
