/*
 * Registers a factory through which Word's dialog collection produces built-in dialog objects by
 * number.
 */
#include "platform/word/dialogs/word_dialogs.h"

#include "platform/word/automation/dialogs_object.h"
#include "platform/word/dialogs/built_in_dialog.h"

namespace scribane::word::dialogs {

void registerWordDialogs()
{
    setWordDialogFactory([](int number, const std::shared_ptr<WordHost>& host) -> std::shared_ptr<ole::Dispatch> {
        // Numbers without a description give nullptr; otherwise each call creates a new dialog
        // object bound to the host.
        const DialogDescription* description = dialogSpec(number);
        if (!description)
            return nullptr;
        return std::make_shared<BuiltInDialogObject>(host, *description);
    });
}

} // namespace scribane::word::dialogs
