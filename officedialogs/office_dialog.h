#pragma once
// Office built-in dialogs run in a private Office instance: a dialog object
// starts its own hidden application with one blank document when it is
// created, fills the built-in dialog from its argument set, shows it, takes
// back the fields the user changed, and quits the application when its last
// reference goes.

#include "foundation/threads/message_presenter.h"
#include "officedialogs/office_dialog_arguments.h"
#include "platform/ole/ole_object.h"

#include <functional>
#include <typeinfo>
#include <optional>

namespace scribane::officedialogs {

// ShowModal answers with the modal results mrOk, mrCancel and mrClose
// (foundation/threads/message_presenter.h).

class IOfficeDialog {
public:
    virtual ~IOfficeDialog() = default;
    // Shows the built-in dialog; mrOk when confirmed (the changed fields are
    // then in the object's set), else mrCancel or mrClose.
    virtual int ShowModal() = 0;
    virtual TOfficeDialogArgumentsClass ArgumentsClass() const = 0;
    virtual void ExportArguments(TOfficeDialogArguments& aDestination) const = 0;
    virtual void ImportArguments(const TOfficeDialogArguments& aSource) = 0;
};

// The box that reports a failure to start the application, to get the
// dialog or to display it: an error box captioned "Exception!", shown
// through the message presenter.
void ShowOfficeDialogFailureBox(const QString& message);

// The built-in dialog number of a dialog class, declared per class with
// SCRIBANE_OFFICE_DIALOG(Class, number); a class without its own declaration
// has none (a base class's number is not inherited).
template <typename D>
struct DialogAttribute {
    static constexpr std::optional<std::uint32_t> OfficeDialog = std::nullopt;
};
#define SCRIBANE_OFFICE_DIALOG(Class, number)                                                                 \
    template <>                                                                                                \
    struct scribane::officedialogs::DialogAttribute<Class> {                                                  \
        static constexpr std::optional<std::uint32_t> OfficeDialog = number;                                  \
    }

// The logic of every dialog object; the Office-specific start and stop are
// the four abstract operations.
class TOfficeDialogCustomBase : public IOfficeDialog {
public:
    ~TOfficeDialogCustomBase() override;

    int ShowModal() override;
    TOfficeDialogArgumentsClass ArgumentsClass() const override { return FArguments->ClassType(); }
    void ExportArguments(TOfficeDialogArguments& aDestination) const override { aDestination.Assign(*FArguments); }
    void ImportArguments(const TOfficeDialogArguments& aSource) override { FArguments->Assign(aSource); }

    TOfficeDialogArguments& Arguments() const { return *FArguments; }
    // The names of the arguments the last confirmed run changed.
    const QStringList& ArgumentsUpdated() const { return FArgumentsUpdated; }
    std::uint32_t OfficeDialog() const { return FOfficeDialog; }
    bool HasDialog() const { return !FDialog.isEmpty(); }

    // Makes a dialog object of class D: raises when D declares no dialog
    // number; otherwise starts the application and gets the dialog, showing
    // the failure box when either fails (the object is made all the same).
    template <typename D>
    static std::shared_ptr<IOfficeDialog> Create()
    {
        constexpr auto number = DialogAttribute<D>::OfficeDialog;
        if (!number)
            raiseNoDialogAttribute(typeid(D));
        std::shared_ptr<D> object(new D(), [](D* dialog) {
            dialog->StopApplication();
            delete dialog;
        });
        object->initialise(*number);
        return object;
    }

protected:
    explicit TOfficeDialogCustomBase(TOfficeDialogArgumentsClass argumentsClass);

    virtual void CreateApplication(OleVariant& app) = 0;
    virtual void CloseApplication(const OleVariant& app) = 0;
    virtual void CreateDocument(const OleVariant& app, OleVariant& doc) = 0;
    virtual void CloseDocument(const OleVariant& doc) = 0;
    virtual OleVariant GetDialog();
    virtual void ReadArguments(TOfficeDialogArguments& aArguments);
    virtual void WriteArguments(const TOfficeDialogArguments& aArguments);

    bool StartApplication();
    void StopApplication();
    void CompareArguments(const TOfficeDialogArguments& before, const TOfficeDialogArguments& after);

    OleVariant FApp;
    OleVariant FDoc;
    OleVariant FDialog;

private:
    [[noreturn]] static void raiseNoDialogAttribute(const std::type_info& type);
    void initialise(std::uint32_t officeDialog);

    std::unique_ptr<TOfficeDialogArguments> FArguments;
    QStringList FArgumentsUpdated;
    std::uint32_t FOfficeDialog = 0;
};

// The dialog object over argument-set class T.
template <typename T>
class TOfficeDialogCustom : public TOfficeDialogCustomBase {
public:
    T& TypedArguments() const { return static_cast<T&>(Arguments()); }

protected:
    TOfficeDialogCustom() : TOfficeDialogCustomBase(&T::staticMetaObject) {}
};

// Word: creates a private "Word.Application" in this process (never a running
// one, never a host process: its dialogs show here), Documents.Add for
// the blank document, Close(0) and Quit to stop.
class TWordCustomDialogBase {
public:
    static constexpr const char* OfficeApplication = "Word.Application";
    static void CreateWordApplication(OleVariant& app);
    static void CloseWordApplication(const OleVariant& app);
    static void CreateWordDocument(const OleVariant& app, OleVariant& doc);
    static void CloseWordDocument(const OleVariant& doc);
};

template <typename T>
class TWordCustomDialog : public TOfficeDialogCustom<T> {
protected:
    void CreateApplication(OleVariant& app) override { TWordCustomDialogBase::CreateWordApplication(app); }
    void CloseApplication(const OleVariant& app) override { TWordCustomDialogBase::CloseWordApplication(app); }
    void CreateDocument(const OleVariant& app, OleVariant& doc) override { TWordCustomDialogBase::CreateWordDocument(app, doc); }
    void CloseDocument(const OleVariant& doc) override { TWordCustomDialogBase::CloseWordDocument(doc); }
};

} // namespace scribane::officedialogs
