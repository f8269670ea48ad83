#pragma once
// Validation questions answered from a script: every question, error and
// note is recorded; a question the script has no answer for fails the test
// and is answered with Cancel.

#include "jobmodel/validation_questions.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace scribane::testing {

class ScriptedQuestions : public IValidationQuestions {
public:
    struct Question {
        QString text;
        TMsgDlgType type;
        TMsgDlgButtons buttons;
        int helpContext;
    };

    bool canAsk() const override { return present; }
    int ask(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext) override
    {
        asked.push_back({text, type, buttons, helpContext});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return mrCancel;
        }
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showError(const QString& text) override { errors << text; }
    void note(const QString& text) override { notes << text; }

    // False: nobody is there to answer (service mode).
    bool present = true;
    std::deque<int> answers;
    std::vector<Question> asked;
    QStringList errors;
    QStringList notes;
};

// Installs fresh scripted questions for a scope.
class ScopedQuestions {
public:
    ScopedQuestions() : FQuestions(std::make_shared<ScriptedQuestions>())
    {
        FPrevious = setValidationQuestions(FQuestions);
    }
    ~ScopedQuestions() { setValidationQuestions(FPrevious); }
    ScopedQuestions(const ScopedQuestions&) = delete;
    ScopedQuestions& operator=(const ScopedQuestions&) = delete;

    ScriptedQuestions* operator->() { return FQuestions.get(); }
    ScriptedQuestions& get() { return *FQuestions; }

private:
    std::shared_ptr<ScriptedQuestions> FQuestions;
    std::shared_ptr<IValidationQuestions> FPrevious;
};

} // namespace scribane::testing
