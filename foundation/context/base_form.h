#pragma once
// TBaseForm: the base of the program's windows. Once a window is complete
// and its creation handler (FormCreate) has run, it is translated through the
// global string loader and told that its language is loaded. The main window
// (FManageLanguage on) also resolves the configured language to a language
// file and installs the string loader for the whole process. The base form
// keeps previous component and class names for older language files and
// opens the language and log-level dialogs.
//
// Windows are made by createForm<T>(...), which runs DoCreate after the
// most-derived constructor:
//
//   auto form = createForm<TMyForm>(owner);

#include "foundation/logging/logger.h"
#include "foundation/text/previous_names.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QComboBox;

namespace scribane {

class TFormInfo;

// A notification callback with its sender (the dialog's link, whose "Tag"
// property tells what it stands for).
using TNotifyHandler = std::function<void(QObject* sender)>;

class TBaseForm : public QDialog, public TPreviousNames {
    Q_OBJECT

public:
    explicit TBaseForm(QWidget* AOwner = nullptr);
    ~TBaseForm() override;

    // The creation sequence: placement components load, the creation
    // handler runs, the main window resolves and installs the language, then
    // the window is translated and AfterLanguageLoaded follows.
    void DoCreate();

    // The window's language; when empty, the main window's.
    virtual QString GetLanguage();
    virtual void SetLanguage(const QString& Value);
    // Called once the window is translated; empty here.
    virtual void AfterLanguageLoaded() {}
    // Translates the window through the global loader (and its combo boxes
    // with FLoadCombos).
    virtual void updateFormLanguage();

    QString GetPreviousName(const QString& ACurrentName) const override;
    // Registers `Value` as the previous name of `Name`; an empty Value
    // removes the entry.
    void SetPreviousName(const QString& Name, const QString& Value);

    // Runs the language dialog; a language other than the current one is
    // stored for the next start and the user is told (message 4440).
    void ChooseLanguage(TNotifyHandler AOnlineClick);
    // Runs the log-level dialog: the chosen level, or ALevel when cancelled.
    TLogLevel ChooseLogLevel(TLogLevel ALevel);

protected:
    // The window's creation handler.
    virtual void FormCreate() {}
    // Stores the placement of the window's placement components.
    void SaveFormInfos();
    void done(int result) override;
    void closeEvent(QCloseEvent* event) override;

    bool FManageLanguage = false;
    bool FLoadCombos = false;
    QList<QComboBox*> FCombos;

private:
    QList<QPair<QString, QString>> FPreviousNames;
    QString FLanguage;
    bool FCreated = false;
};

// The application's main window, which windows without a language of their
// own ask for it. The main window installs itself.
QWidget* ApplicationMainForm();
void SetApplicationMainForm(QWidget* form);

// Outside the main thread: logs "ERROR: Thread %d which is not the VCL thread
// (%d) is creating form %s" with the call stack and raises it. Windows belong
// to the main thread; the check runs before any widget is made.
void RefuseFormOffMainThread(const char* className);

// Constructs a T (a TBaseForm) and runs its creation sequence.
template <class T, class... Args>
std::unique_ptr<T> createForm(Args&&... args)
{
    RefuseFormOffMainThread(T::staticMetaObject.className());
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    form->DoCreate();
    return form;
}

} // namespace scribane
