/*
 * Keeps the process-wide IValidationQuestions behind a mutex and creates the message-box
 * implementation on first use, so validationQuestions never returns null.
 */
#include "jobmodel/validation_questions.h"

#include "foundation/logging/logging.h"
#include "foundation/threads/messages.h"

#include <mutex>

namespace scribane {

namespace {

class MessageBoxQuestions : public IValidationQuestions {
public:
    // Nobody can be asked only in service mode.
    bool canAsk() const override { return !IsServiceMode(); }
    int ask(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext) override
    {
        return MessageDlg(text, type, buttons, helpContext);
    }
    void showError(const QString& text) override { ShowError(text, false); }
    void note(const QString& text) override { DefaultLogger()->logWarning(text); }
};

std::mutex& questionsLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<IValidationQuestions>& installedQuestions()
{
    static std::shared_ptr<IValidationQuestions> questions;
    return questions;
}

} // namespace

std::shared_ptr<IValidationQuestions> makeMessageBoxQuestions()
{
    return std::make_shared<MessageBoxQuestions>();
}

std::shared_ptr<IValidationQuestions> validationQuestions()
{
    std::lock_guard guard(questionsLock());
    std::shared_ptr<IValidationQuestions>& questions = installedQuestions();
    if (!questions)
        questions = makeMessageBoxQuestions();
    return questions;
}

std::shared_ptr<IValidationQuestions> setValidationQuestions(std::shared_ptr<IValidationQuestions> questions)
{
    std::lock_guard guard(questionsLock());
    // The previous value is null when nothing was installed and validationQuestions was never
    // called, since only those two fill the slot. Passing null installs fresh message boxes rather
    // than leaving the slot empty.
    std::shared_ptr<IValidationQuestions> previous = std::move(installedQuestions());
    installedQuestions() = questions ? std::move(questions) : makeMessageBoxQuestions();
    return previous;
}

} // namespace scribane
