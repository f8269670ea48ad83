/*
 * Drives an Office built-in dialog through OLE automation. Create makes the object with a deleter
 * that calls StopApplication, then initialise starts a hidden application with one new document
 * and fetches the numbered dialog. Any failure there shows the failure box and leaves the member
 * empty, which HasDialog reports. ShowModal writes the argument set into the dialog, snapshots
 * what the dialog then holds and displays it; on confirmation it copies back only the arguments
 * whose text changed. The Word subclass supplies the four start and stop operations.
 */
#include "officedialogs/office_dialog.h"

#include "officedialogs/office_dialog_arguments_ole.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"

#include <cxxabi.h>

namespace scribane::officedialogs {

namespace {

QString messageOf(const std::exception& error)
{
    // An Exception carries its own message; any other std::exception falls back to what(), read in
    // the local 8-bit encoding.
    if (const auto* exception = dynamic_cast<const Exception*>(&error))
        return exception->message();
    return QString::fromLocal8Bit(error.what());
}

// The class name without namespace ("TWordDialogFormatFont").
QString classNameOf(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // When demangling fails the raw type name is used; free accepts the null that a failed
    // demangle returns.
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    const int colons = name.lastIndexOf(QStringLiteral("::"));
    return colons < 0 ? name : name.mid(colons + 2);
}

} // namespace

void ShowOfficeDialogFailureBox(const QString& message)
{
    MessageRequest request;
    request.type = TMsgDlgType::mtError;
    request.caption = QStringLiteral("Exception!");
    request.text = message;
    request.buttons = {TMsgDlgBtn::mbOK};
    messagePresenter()->present(request);
}

TOfficeDialogCustomBase::TOfficeDialogCustomBase(TOfficeDialogArgumentsClass argumentsClass)
    : FArguments(TOfficeDialogArguments::Create(argumentsClass))
{
}

TOfficeDialogCustomBase::~TOfficeDialogCustomBase() = default;

void TOfficeDialogCustomBase::raiseNoDialogAttribute(const std::type_info& type)
{
    const QString name = classNameOf(type);
    throw Exception(QStringLiteral("Office built-in dialog type is not defined for \"%1\" class!\r\r"
                                   "Define \"Dialog\" custom attribute for \"%1\"!")
                        .arg(name));
}

void TOfficeDialogCustomBase::initialise(std::uint32_t officeDialog)
{
    FOfficeDialog = officeDialog;
    // A failed start has already shown its box, so no dialog is fetched and FDialog stays empty.
    if (!StartApplication())
        return;
    try {
        FDialog = GetDialog();
    } catch (const std::exception& error) {
        FDialog = OleVariant();
        ShowOfficeDialogFailureBox(messageOf(error));
    }
}

bool TOfficeDialogCustomBase::StartApplication()
{
    // An application that is already started is reused. A new one is hidden at once. If the
    // document cannot be made, the application is closed again, its close error ignored, and both
    // members are emptied, so a failure leaves neither half in use.
    if (!FApp.isEmpty())
        return true;
    try {
        CreateApplication(FApp);
        FApp.toObject().put(QStringLiteral("Visible"), OleVariant(std::int32_t(0)));
    } catch (const std::exception& error) {
        ShowOfficeDialogFailureBox(messageOf(error));
        return false;
    }
    try {
        CreateDocument(FApp, FDoc);
    } catch (const std::exception& error) {
        ShowOfficeDialogFailureBox(messageOf(error));
        try {
            CloseApplication(FApp);
        } catch (const std::exception&) {
            // Word is being given up on; the document error is what counts.
        }
        FDoc = OleVariant();
        FApp = OleVariant();
        return false;
    }
    return true;
}

void TOfficeDialogCustomBase::StopApplication()
{
    // Releasing must not fail: a failed close still quits, and both end empty.
    FDialog = OleVariant();
    if (!FDoc.isEmpty()) {
        try {
            CloseDocument(FDoc);
        } catch (const std::exception&) {
        }
        FDoc = OleVariant();
    }
    if (!FApp.isEmpty()) {
        try {
            CloseApplication(FApp);
        } catch (const std::exception&) {
        }
        FApp = OleVariant();
    }
}

OleVariant TOfficeDialogCustomBase::GetDialog()
{
    // The dialog is looked up in the application's Dialogs collection by the number that
    // initialise stored.
    return FApp.toObject().getObject(QStringLiteral("Dialogs")).call(QStringLiteral("Item"), {OleVariant(FOfficeDialog)});
}

void TOfficeDialogCustomBase::ReadArguments(TOfficeDialogArguments& aArguments)
{
    TOfficeDialogArguments_OLE::BindOLEToArguments(FDialog, aArguments);
}

void TOfficeDialogCustomBase::WriteArguments(const TOfficeDialogArguments& aArguments)
{
    TOfficeDialogArguments_OLE::BindArgumentsToOLE(aArguments, FDialog);
}

int TOfficeDialogCustomBase::ShowModal()
{
    if (FDialog.isEmpty())
        return mrCancel;
    WriteArguments(*FArguments);
    auto before = FArguments->CreateSameClass();
    auto after = FArguments->CreateSameClass();
    // The before snapshot is read back from the dialog after the set was written into it, so it
    // records the dialog's state as filled rather than the set itself.
    ReadArguments(*before);
    const ole::OleObject app = FApp.toObject();
    app.put(QStringLiteral("Visible"), OleVariant(std::int32_t(1)));
    app.call(QStringLiteral("Activate"));
    int displayed = 0;
    try {
        displayed = FDialog.toObject().call(QStringLiteral("Display"), {OleVariant::missing()}).toInt();
    } catch (const std::exception& error) {
        ShowOfficeDialogFailureBox(messageOf(error));
        displayed = 0;
    }
    app.put(QStringLiteral("Visible"), OleVariant(std::int32_t(0)));
    // Display's -1 maps to mrOk, -2 to mrClose, and anything else, including the 0 of a failed
    // Display, to mrCancel. The application is hidden again in every case.
    const int result = displayed == -2 ? mrClose : displayed == -1 ? mrOk : mrCancel;
    if (result == mrOk) {
        ReadArguments(*after);
        CompareArguments(*before, *after);
        // Only changed names are copied, so the set keeps its other values. On cancel or close,
        // FArgumentsUpdated still holds the names from the last confirmed run.
        for (const QString& name : FArgumentsUpdated)
            FArguments->SetOfficeValue(name, after->GetOfficeValue(name));
    }
    return result;
}

void TOfficeDialogCustomBase::CompareArguments(const TOfficeDialogArguments& before, const TOfficeDialogArguments& after)
{
    QStringList changed;
    for (const QString& name : after.ArgumentNames()) {
        // Names missing from the before set are skipped. Values count as changed only when their
        // texts differ other than in letter case, so "True" against "true" is no change.
        if (!before.HasArgument(name))
            continue;
        if (VariantToText(before.GetOfficeValue(name)).compare(VariantToText(after.GetOfficeValue(name)),
                                                                Qt::CaseInsensitive) != 0)
            changed << name;
    }
    FArgumentsUpdated = changed;
}

void TWordCustomDialogBase::CreateWordApplication(OleVariant& app)
{
    app = OleVariant(ole::createInProcessOleObject(QString::fromLatin1(OfficeApplication)));
}

void TWordCustomDialogBase::CloseWordApplication(const OleVariant& app)
{
    app.toObject().call(QStringLiteral("Quit"));
}

void TWordCustomDialogBase::CreateWordDocument(const OleVariant& app, OleVariant& doc)
{
    doc = app.toObject().getObject(QStringLiteral("Documents")).call(QStringLiteral("Add"));
}

void TWordCustomDialogBase::CloseWordDocument(const OleVariant& doc)
{
    doc.toObject().call(QStringLiteral("Close"), {OleVariant(std::int32_t(0))});
}

} // namespace scribane::officedialogs
