/*
 * Exposes one formatting dialog description as an automation object whose properties read and
 * write a list of values, one per field, and whose Display and Show methods open a FormatDialog
 * over those values. The values persist between displays: each run starts from what the list
 * holds, and only an OK result writes the user's changes back. Only a reference to the description
 * is kept, so it must outlive the object.
 */
#include "platform/word/dialogs/built_in_dialog.h"

#include "platform/word/dialogs/format_dialog.h"
#include "platform/word/dialogs/gui_runner.h"

#include <QApplication>

namespace scribane::word::dialogs {

using ole::OleVariant;

BuiltInDialogObject::BuiltInDialogObject(std::shared_ptr<WordHost> host, const DialogDescription& description)
    : WordObject(std::move(host)), FDescription(description)
{
    // FValues gets exactly one entry per field, in field order, so the index i captured by the
    // getter and setter and the indices from changedValues() all name field i; each starts as an
    // empty string.
    for (int i = 0; i < description.fields.size(); ++i) {
        FValues << OleVariant(QString());
        addProperty(
            description.fields[i].name, [this, i](const Arguments&) { return FValues[i]; },
            [this, i](const OleVariant& value, const Arguments&) { FValues[i] = value; });
    }
    addProperty(QStringLiteral("Type"), [this](const Arguments&) { return OleVariant(std::int32_t(FDescription.number)); });
    addMethod(QStringLiteral("Display"), {QStringLiteral("TimeOut")}, [this](const Arguments&) { return display(); });
    addMethod(QStringLiteral("Show"), {QStringLiteral("TimeOut")}, [this](const Arguments&) { return display(); });
    addMethod(QStringLiteral("Execute"), {}, [](const Arguments&) { return OleVariant(); });
    addMethod(QStringLiteral("Update"), {}, [](const Arguments&) { return OleVariant(); });
}

// The dialog interface id is compared without case, so braces and hex digits in either case match;
// any other id goes to the base object.
std::shared_ptr<ole::Dispatch> BuiltInDialogObject::queryInterface(const QString& iid)
{
    if (iid.compare(QLatin1String(WordDialogIid), Qt::CaseInsensitive) == 0)
        return shared_from_this();
    return WordObject::queryInterface(iid);
}

OleVariant BuiltInDialogObject::display()
{
    FormatDialog dialog(FDescription, QApplication::activeWindow());
    dialog.load(FValues);
    const int result = runDialog(dialog);
    // Cancel or Close leaves every stored value as it was, even ones the user edited before
    // dismissing the window.
    if (result == DisplayOk)
        for (const auto& [index, value] : dialog.changedValues())
            FValues[index] = value;
    return OleVariant(std::int32_t(result));
}

} // namespace scribane::word::dialogs
