#pragma once
// The Qt dialog of one of Word's formatting dialogs: a control per field,
// laid out in the dialog's pages and groups, with OK and Cancel.

#include "platform/word/dialogs/field_editors.h"

#include <QDialog>

#include <vector>

namespace scribane::word::dialogs {

class FormatDialog : public QDialog {
    Q_OBJECT

public:
    FormatDialog(const DialogDescription& description, QWidget* parent = nullptr);
    ~FormatDialog() override;

    // Shows the field values (in description order) and remembers them as shown.
    void load(const QList<ole::OleVariant>& values);
    // The indexes of the fields whose control the user changed since load,
    // with the new values.
    QList<std::pair<int, ole::OleVariant>> changedValues() const;

private:
    const DialogDescription& FDescription;
    std::vector<std::unique_ptr<FieldEditor>> FEditors;
    QList<ole::OleVariant> FShown;
};

} // namespace scribane::word::dialogs
