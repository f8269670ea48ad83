#pragma once
// ThelpPanelForm: the help panel docked at the right of the main window. Its
// links carry help commands in their "Tag" (11 the support e-mail, 0 the help
// contents, 8 the support page); a click on any of them, or on the panel
// itself, reaches the panel's click event with the clicked control.

#include "foundation/context/base_form.h"

#include <functional>

class QLabel;
class QToolButton;

namespace scribane {

class ThelpPanelForm : public TBaseForm {
    Q_OBJECT

public:
    explicit ThelpPanelForm(QWidget* AOwner = nullptr);
    ~ThelpPanelForm() override;

    // The panel's click event (the main window's Usermanual1Click).
    std::function<void(QObject* Sender)> OnClick;

    // Forwards a click to OnClick with the clicked control.
    void mainClick(QObject* Sender);
    // Hides the panel and its host.
    void bCloseClick();
    // The links' captions begin with a line break (a gap above them): shown
    // as a gap, not as an underlined empty line.
    void AfterLanguageLoaded() override;

    QLabel* Image = nullptr;
    QLabel* heading = nullptr;
    QLabel* prompt = nullptr;
    QLabel* helpLabel = nullptr;
    QLabel* OnlineSupportLabel = nullptr;
    QToolButton* bClose = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace scribane
