#pragma once
// Message boxes in tests: a presenter that records every box and answers from
// a script (the default button when the script is empty), so no test ever
// waits on a box. The test main installs one; a ScopedMessageScript installs
// a fresh one for a test and gives it back afterwards.

#include "foundation/threads/message_presenter.h"

#include <QString>

#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace scribane::testing {

class ScriptedMessagePresenter : public MessagePresenter {
public:
    int present(const MessageRequest& request) override;

    // The next answers, in order.
    void answer(int modalResult);
    // Called with each request before it is answered (in the showing thread).
    void onPresent(std::function<void(const MessageRequest&)> callback);
    std::vector<MessageRequest> shown() const;

private:
    mutable std::mutex FLock;
    std::deque<int> FAnswers;
    std::vector<MessageRequest> FShown;
    std::function<void(const MessageRequest&)> FCallback;
};

class ScopedMessageScript {
public:
    ScopedMessageScript();
    ~ScopedMessageScript();
    ScopedMessageScript(const ScopedMessageScript&) = delete;
    ScopedMessageScript& operator=(const ScopedMessageScript&) = delete;

    ScriptedMessagePresenter* operator->() { return FPresenter.get(); }

private:
    std::shared_ptr<ScriptedMessagePresenter> FPresenter;
    std::shared_ptr<MessagePresenter> FPrevious;
};

} // namespace scribane::testing
