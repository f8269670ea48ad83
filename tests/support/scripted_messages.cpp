/*
 * Records each request and answers it from a queue of scripted modal results, falling back to the
 * request's default button when the queue is empty. One mutex guards the queue, the record and the
 * callback. ScopedMessageScript installs a fresh presenter and restores the previous one when
 * destroyed.
 */
#include "tests/support/scripted_messages.h"

namespace scribane::testing {

int ScriptedMessagePresenter::present(const MessageRequest& request)
{
    // The callback is copied under the lock and run outside it, so a callback can call answer() or
    // shown() without locking the same mutex twice.
    std::function<void(const MessageRequest&)> callback;
    {
        std::lock_guard guard(FLock);
        FShown.push_back(request);
        callback = FCallback;
    }
    if (callback)
        callback(request);
    std::lock_guard guard(FLock);
    if (FAnswers.empty())
        return modalResultOf(defaultButtonOf(request.buttons));
    const int answer = FAnswers.front();
    FAnswers.pop_front();
    return answer;
}

void ScriptedMessagePresenter::answer(int modalResult)
{
    std::lock_guard guard(FLock);
    FAnswers.push_back(modalResult);
}

void ScriptedMessagePresenter::onPresent(std::function<void(const MessageRequest&)> callback)
{
    std::lock_guard guard(FLock);
    FCallback = std::move(callback);
}

std::vector<MessageRequest> ScriptedMessagePresenter::shown() const
{
    std::lock_guard guard(FLock);
    return FShown;
}

ScopedMessageScript::ScopedMessageScript()
    : FPresenter(std::make_shared<ScriptedMessagePresenter>()), FPrevious(setMessagePresenter(FPresenter))
{
}

ScopedMessageScript::~ScopedMessageScript()
{
    setMessagePresenter(FPrevious);
}

} // namespace scribane::testing
