#pragma once
// The Word-code actions of the main window: each inserts one of Word's
// special find and replace codes ("^p", "[!x-z]", ...) into the edit that has
// the keyboard focus. An action's code is what its English caption shows
// between the first "(" and the closing bracket at its end; the action keeps
// it, so a translated caption still inserts the right code.

#include <QList>
#include <QString>

namespace scribane {

struct TWordCodeAction {
    const char* name;
    const char* caption;
};

// The 36 Word-code actions, names and English captions (the galleries'
// actions, in the order of their galleries).
const QList<TWordCodeAction>& WordCodeActions();

// The code a caption shows: the text after its first "(" up to, not
// including, its last character; "" when the caption has no "(" (or nothing
// between it and the last character).
QString WordCodeOfCaption(const QString& caption);

// The English caption of a Word-code action ("" for another name).
QString WordCodeCaption(const QString& actionName);

} // namespace scribane
