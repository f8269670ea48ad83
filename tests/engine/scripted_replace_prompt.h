#pragma once
// The replace prompt in engine tests: the answers to give in order (raCancel
// once none is left), each optionally with the replacement the user leaves,
// and the questions asked with the replacements offered.

#include "engine/replace/replace_answer.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace scribane::testing {

struct ScriptedReplacePrompt {
    struct ScriptedAnswer {
        int answer;
        std::optional<QString> replacement;
    };
    std::vector<ScriptedAnswer> answers;
    std::vector<TReplaceQuestion> questions;
    std::vector<QString> replacementsOffered;
    // Called with each question before it is answered (what the user does
    // elsewhere meanwhile).
    std::function<void(const TReplaceQuestion&)> onAsk;

    // Records the question and gives the next answer.
    int ask(const TReplaceQuestion& question, QString& replacement)
    {
        questions.push_back(question);
        replacementsOffered.push_back(replacement);
        if (onAsk)
            onAsk(question);
        if (questions.size() > answers.size())
            return raCancel;
        const ScriptedAnswer& next = answers[questions.size() - 1];
        if (next.replacement)
            replacement = *next.replacement;
        return next.answer;
    }
};

} // namespace scribane::testing
