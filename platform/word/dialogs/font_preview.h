#pragma once
// The Font dialog's preview: a sample text drawn with the font, size, style,
// effects and colour the dialog's controls show, updated as they change.

#include <QWidget>

namespace scribane::word::dialogs {

// A preview box over the controls of `dialog` (found by field name).
QWidget* makeFontPreview(QWidget& dialog);

} // namespace scribane::word::dialogs
