#pragma once
// The edit that the editing commands act on (Cut, Copy, Paste, Select All and
// the Word codes): the widget with the keyboard focus when it is a line or
// text editor, or the line editor inside a focused editable combo box or spin
// box. Found afresh for every command; with no such edit a command does
// nothing.

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QTextEdit;

namespace scribane {

struct TEditTarget {
    QLineEdit* line = nullptr;
    QPlainTextEdit* plain = nullptr;
    QTextEdit* text = nullptr;
    bool isValid() const { return line || plain || text; }
};

TEditTarget EditTarget();

enum class TEditCommand { cut, copy, paste, selectAll };
void RunEditCommand(TEditCommand command);

// Replaces the target's selection with `text`, or inserts it at the caret
// when nothing is selected, as one step of the editor's own undo. A
// read-only editor is left as it is. False when nothing was inserted.
bool InsertSnippet(const QString& text);

} // namespace scribane
