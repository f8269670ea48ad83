#pragma once
// Word's templates dialog, Dialogs.Item(87): no window, only its Template
// field, which reads the active document's attached template as a path
// until a value is put; Execute attaches the template put. Display and
// Show show nothing and return 0, as a dialog the user cancelled.

#include "platform/word/automation/word_host.h"

namespace scribane::word {

inline constexpr int kTemplatesDialog = 87;

class TemplateDialogObject : public WordObject {
public:
    explicit TemplateDialogObject(std::shared_ptr<WordHost> host);

private:
    // The active document; raises when none is open.
    DocumentState& document() const;

    ole::OleVariant FTemplate; // what was put; EMPTY when nothing was
};

} // namespace scribane::word
