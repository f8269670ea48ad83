#pragma once
// Word's Dialogs collection. The built-in dialogs themselves are Qt dialogs
// that live in a library of their own (platform/word/dialogs); it installs a
// factory here, so the Word stand-in needs no widgets. Without a factory, or
// for a number the factory does not make, Item raises. The templates dialog
// (87) has no window and is always there (template_dialog.h).

#include "platform/word/automation/word_host.h"

#include <functional>

namespace scribane::word {

// Makes the built-in dialog `number` of the Application `host`, or returns
// null when there is no such dialog.
using WordDialogFactory = std::function<std::shared_ptr<ole::Dispatch>(int number, const std::shared_ptr<WordHost>& host)>;

// Installs (or, with an empty function, removes) the factory of every
// Application's built-in dialogs.
void setWordDialogFactory(WordDialogFactory factory);

class DialogsObject : public WordObject {
public:
    explicit DialogsObject(std::shared_ptr<WordHost> host);
};

} // namespace scribane::word
