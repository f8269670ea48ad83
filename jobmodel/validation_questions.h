#pragma once
// What job validation asks of the person starting a job: questions with
// several buttons and a help context, errors it shows before it stops, and
// notes it leaves in the log when nobody can be asked. By default the
// questions and errors are the program's message boxes (messages.h), which in
// service mode log the text instead of showing it; tests install their own.
// Main thread only, like validation itself.

#include "foundation/threads/message_presenter.h"

#include <QString>

#include <memory>

namespace scribane {

class IValidationQuestions {
public:
    virtual ~IValidationQuestions() = default;
    // False when nobody is there to answer (service mode): validation then
    // follows its unattended rules and asks nothing.
    virtual bool canAsk() const = 0;
    // The modal result of the button pressed (mrCancel or mrClose when the
    // box was closed).
    virtual int ask(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext) = 0;
    // Shows an error; validation stops with the silent abort afterwards.
    virtual void showError(const QString& text) = 0;
    // A warning that nobody is asked about, for the log.
    virtual void note(const QString& text) = 0;
};

// The questions in force: the message boxes unless another was installed.
std::shared_ptr<IValidationQuestions> validationQuestions();
// Installs `questions` (null: the message boxes); returns the previous one.
std::shared_ptr<IValidationQuestions> setValidationQuestions(std::shared_ptr<IValidationQuestions> questions);
// The questions answered by the program's message boxes.
std::shared_ptr<IValidationQuestions> makeMessageBoxQuestions();

} // namespace scribane
