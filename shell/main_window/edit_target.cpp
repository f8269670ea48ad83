/*
 * Finds the edit widget that has the keyboard focus and runs clipboard commands or inserts text in
 * it. EditTarget looks at the focused widget on each call and sets at most one of the three
 * pointers. RunEditCommand and InsertSnippet each call it afresh and act on whichever pointer is
 * set.
 */
#include "shell/main_window/edit_target.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace scribane {

TEditTarget EditTarget()
{
    TEditTarget target;
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return target;
    // A combo box that is not editable has no line edit, so the target stays empty. For a spin
    // box, its inner line editor is found as a child.
    if (auto* combo = qobject_cast<QComboBox*>(focused))
        target.line = combo->lineEdit();
    else if (qobject_cast<QAbstractSpinBox*>(focused))
        target.line = focused->findChild<QLineEdit*>();
    else if (auto* line = qobject_cast<QLineEdit*>(focused))
        target.line = line;
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focused))
        target.plain = plain;
    else if (auto* text = qobject_cast<QTextEdit*>(focused))
        target.text = text;
    return target;
}

void RunEditCommand(TEditCommand command)
{
    // The generic lambda works because all three editor types have cut, copy, paste and selectAll,
    // so one switch serves each.
    const auto apply = [command](auto* editor) {
        switch (command) {
        case TEditCommand::cut:
            editor->cut();
            break;
        case TEditCommand::copy:
            editor->copy();
            break;
        case TEditCommand::paste:
            editor->paste();
            break;
        case TEditCommand::selectAll:
            editor->selectAll();
            break;
        }
    };
    const TEditTarget target = EditTarget();
    if (target.line)
        apply(target.line);
    else if (target.plain)
        apply(target.plain);
    else if (target.text)
        apply(target.text);
}

bool InsertSnippet(const QString& text)
{
    const TEditTarget target = EditTarget();
    // At most one pointer is set, so a read-only target falls through every check to false.
    if (target.line && !target.line->isReadOnly()) {
        target.line->insert(text);
        return true;
    }
    if (target.plain && !target.plain->isReadOnly()) {
        target.plain->insertPlainText(text);
        return true;
    }
    if (target.text && !target.text->isReadOnly()) {
        target.text->insertPlainText(text);
        return true;
    }
    return false;
}

} // namespace scribane
