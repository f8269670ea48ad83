#pragma once
// One of Word's built-in formatting dialogs as an automation object
// (Dialogs.Item(n)): a property per field by argument name, each returning
// exactly what was put until the user changes its control ("" means not
// set), and Display, which shows the dialog through the GUI runner and
// returns -1 (OK), 0 (Cancel) or -2 (Close). It answers Word's Dialog
// interface {000209B8-0000-0000-C000-000000000046}.

#include "platform/word/automation/word_host.h"
#include "platform/word/dialogs/dialog_fields.h"

namespace scribane::word::dialogs {

inline constexpr const char* WordDialogIid = "{000209B8-0000-0000-C000-000000000046}";

class BuiltInDialogObject : public WordObject {
public:
    BuiltInDialogObject(std::shared_ptr<WordHost> host, const DialogDescription& description);

    std::shared_ptr<ole::Dispatch> queryInterface(const QString& iid) override;

private:
    ole::OleVariant display();

    const DialogDescription& FDescription;
    QList<ole::OleVariant> FValues;
};

} // namespace scribane::word::dialogs
