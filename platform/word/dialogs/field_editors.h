#pragma once
// The control of one dialog field. Its widget carries the field's name as
// object name. A control shows "not set" (an indeterminate check box, a blank
// box or list) for a field that holds "" or nothing, and gives back "" while
// it stays so.

#include "platform/ole/ole_variant.h"
#include "platform/word/dialogs/dialog_fields.h"

#include <QWidget>

#include <memory>

namespace scribane::word::dialogs {

class FieldEditor {
public:
    virtual ~FieldEditor() = default;
    virtual QWidget* widget() const = 0;
    // Shows `value`; a value the control cannot show is shown as not set.
    virtual void load(const ole::OleVariant& value) = 0;
    // The control's value in Word's type for the field, "" when not set.
    virtual ole::OleVariant value() const = 0;
};

std::unique_ptr<FieldEditor> makeFieldEditor(const FieldDescription& description, QWidget* parent);

// True when a field value stands for "not set" (EMPTY or "").
bool isUnsetValue(const ole::OleVariant& value);

} // namespace scribane::word::dialogs
