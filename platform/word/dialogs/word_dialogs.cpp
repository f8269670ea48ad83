#include "platform/word/dialogs/word_dialogs.h"

#include "platform/word/dialogs/built_in_dialog.h"
#include "platform/word/dialogs_object.h"

namespace scribane::word::dialogs {

void registerWordDialogs()
{
    setWordDialogFactory([](int number, const std::shared_ptr<WordHost>& host) -> std::shared_ptr<ole::Dispatch> {
        const DialogSpec* spec = dialogSpec(number);
        if (!spec)
            return nullptr;
        return std::make_shared<BuiltInDialogObject>(host, *spec);
    });
}

} // namespace scribane::word::dialogs
