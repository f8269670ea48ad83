/*
 * Turns a MessageRequest into a modal QMessageBox and the pressed button into a modal result, and
 * holds the presenter every box goes through. present builds the box from a fixed table of
 * buttons, marks the default that defaultButtonOf chooses, runs it, and maps the clicked widget
 * back to its TMsgDlgBtn. The installed presenter is one process-wide shared pointer guarded by a
 * mutex. Callers get their own shared pointer, so a presenter replaced meanwhile stays alive until
 * their box is done.
 */
#include "foundation/threads/message_presenter.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <mutex>
#include <vector>

namespace scribane {

int modalResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::mbYes: return mrYes;
    case TMsgDlgBtn::mbNo: return mrNo;
    case TMsgDlgBtn::mbOK: return mrOk;
    case TMsgDlgBtn::mbCancel: return mrCancel;
    case TMsgDlgBtn::mbAbort: return mrAbort;
    case TMsgDlgBtn::mbRetry: return mrRetry;
    case TMsgDlgBtn::mbIgnore: return mrIgnore;
    case TMsgDlgBtn::mbAll: return mrAll;
    case TMsgDlgBtn::mbNoToAll: return mrNoToAll;
    case TMsgDlgBtn::mbYesToAll: return mrYesToAll;
    case TMsgDlgBtn::mbHelp: return mrHelp;
    case TMsgDlgBtn::mbClose: return mrClose;
    }
    return mrNone;
}

TMsgDlgBtn defaultButtonOf(const TMsgDlgButtons& buttons)
{
    // For {No, Cancel} none of the preferred buttons is present, so the second loop picks No, the
    // lowest enumerator present; an empty set gives OK.
    for (TMsgDlgBtn preferred : {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbYes, TMsgDlgBtn::mbRetry}) {
        if (buttons.contains(preferred))
            return preferred;
    }
    for (int i = 0; i <= static_cast<int>(TMsgDlgBtn::mbClose); ++i) {
        if (buttons.contains(static_cast<TMsgDlgBtn>(i)))
            return static_cast<TMsgDlgBtn>(i);
    }
    return TMsgDlgBtn::mbOK;
}

namespace {

class MessageBoxPresenter : public MessagePresenter {
public:
    int present(const MessageRequest& request) override
    {
        // Indexed by TMsgDlgType, whose order these icons follow; mtCustom gives no icon.
        static const QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                                   QMessageBox::Information, QMessageBox::Question,
                                                   QMessageBox::NoIcon};
        QMessageBox box(icons[static_cast<int>(request.type)], request.caption, request.text);
        // F1 in the box opens the help page of its topic.
        if (request.helpContext > 0)
            box.setProperty("HelpContext", request.helpContext);
        static const std::pair<TMsgDlgBtn, QMessageBox::StandardButton> standard[] = {
            {TMsgDlgBtn::mbYes, QMessageBox::Yes},       {TMsgDlgBtn::mbNo, QMessageBox::No},
            {TMsgDlgBtn::mbOK, QMessageBox::Ok},         {TMsgDlgBtn::mbCancel, QMessageBox::Cancel},
            {TMsgDlgBtn::mbAbort, QMessageBox::Abort},   {TMsgDlgBtn::mbRetry, QMessageBox::Retry},
            {TMsgDlgBtn::mbIgnore, QMessageBox::Ignore}, {TMsgDlgBtn::mbAll, QMessageBox::NoButton},
            {TMsgDlgBtn::mbNoToAll, QMessageBox::NoToAll}, {TMsgDlgBtn::mbYesToAll, QMessageBox::YesToAll},
            {TMsgDlgBtn::mbHelp, QMessageBox::Help},     {TMsgDlgBtn::mbClose, QMessageBox::Close},
        };
        std::vector<std::pair<QAbstractButton*, TMsgDlgBtn>> made;
        // An empty set is treated as a single OK, matching the default that defaultButtonOf gives
        // for it.
        const TMsgDlgButtons buttons = request.buttons.isEmpty() ? TMsgDlgButtons {TMsgDlgBtn::mbOK}
                                                                 : request.buttons;
        const TMsgDlgBtn defaultButton = defaultButtonOf(buttons);
        for (const auto& [button, qtButton] : standard) {
            if (!buttons.contains(button))
                continue;
            // Qt has no standard All button, so mbAll becomes a text button with the accept role;
            // the others are Qt's standard buttons.
            QAbstractButton* made1 = button == TMsgDlgBtn::mbAll
                ? box.addButton(QMessageBox::tr("&All"), QMessageBox::AcceptRole)
                : box.addButton(qtButton);
            made.emplace_back(made1, button);
            if (button == defaultButton)
                box.setDefaultButton(qobject_cast<QPushButton*>(made1));
        }
        box.exec();
        // Buttons are matched by widget rather than by Qt's result code, since the All button has
        // no standard code.
        for (const auto& [widget, button] : made) {
            if (box.clickedButton() == widget)
                return modalResultOf(button);
        }
        // Reached when the box was closed without a click.
        return buttons.contains(TMsgDlgBtn::mbCancel) ? mrCancel : mrClose;
    }
};

std::mutex presenterLock;
std::shared_ptr<MessagePresenter>& installedPresenter()
{
    static std::shared_ptr<MessagePresenter> presenter = makeMessageBoxPresenter();
    return presenter;
}

} // namespace

std::shared_ptr<MessagePresenter> makeMessageBoxPresenter()
{
    return std::make_shared<MessageBoxPresenter>();
}

std::shared_ptr<MessagePresenter> messagePresenter()
{
    std::lock_guard guard(presenterLock);
    return installedPresenter();
}

std::shared_ptr<MessagePresenter> setMessagePresenter(std::shared_ptr<MessagePresenter> presenter)
{
    std::lock_guard guard(presenterLock);
    auto previous = installedPresenter();
    // Installing null puts back a fresh QMessageBox presenter, so a presenter is always in force.
    installedPresenter() = presenter ? std::move(presenter) : makeMessageBoxPresenter();
    return previous;
}

} // namespace scribane
