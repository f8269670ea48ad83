// TForm1's Word-code actions: each inserts the code its English caption shows
// into the focused edit (in practice the grid's cell editor), through the
// editor's own undo. The clipboard commands are the base window's.
#include "shell/main_window/main_form.h"

#include "shell/main_window/edit_target.h"
#include "shell/main_window/word_codes.h"

#include <QAction>

namespace scribane {

void TForm1::buildWordCodeActions()
{
    for (const TWordCodeAction& code : WordCodeActions()) {
        const QString caption = QString::fromUtf8(code.caption);
        auto* action = new QAction(caption, this);
        action->setObjectName(QLatin1String(code.name));
        action->setProperty("Category", QStringLiteral("Word codes"));
        // The code stays what the English caption shows, whatever the
        // caption becomes in another language.
        action->setData(WordCodeOfCaption(caption));
        connect(action, &QAction::triggered, this, [this, action] { runGuarded([this, action] { insertWordCode(action); }); });
    }
}

void TForm1::insertWordCode(QObject* Sender)
{
    QString code;
    if (auto* action = qobject_cast<QAction*>(Sender)) {
        code = action->data().toString();
        if (code.isEmpty())
            code = WordCodeOfCaption(action->text());
    } else if (Sender) {
        code = WordCodeOfCaption(Sender->property("text").toString());
    }
    if (!code.isEmpty())
        InsertSnippet(code);
}

} // namespace scribane
