#include "platform/rtl/stack_text.h"

#include <boost/stacktrace.hpp>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace scribane {

namespace {

std::string render(const boost::stacktrace::stacktrace& frames)
{
    std::ostringstream out;
    out << frames;
    return out.str();
}

// One thread that renders every stack. It is never stopped: stacks may still
// be logged while the program's statics are destroyed.
class StackRenderer {
public:
    StackRenderer() : FThread([this] { serve(); })
    {
        FThreadId = FThread.get_id();
        FThread.detach();
    }

    std::string run(const std::function<std::string()>& work)
    {
        if (std::this_thread::get_id() == FThreadId)
            return work();
        std::packaged_task<std::string()> task([&work] { return work(); });
        std::future<std::string> result = task.get_future();
        {
            std::lock_guard<std::mutex> hold(FMutex);
            FTasks.push_back(std::move(task));
        }
        FWake.notify_one();
        return result.get();
    }

private:
    void serve()
    {
        for (;;) {
            std::packaged_task<std::string()> task;
            {
                std::unique_lock<std::mutex> hold(FMutex);
                FWake.wait(hold, [this] { return !FTasks.empty(); });
                task = std::move(FTasks.front());
                FTasks.pop_front();
            }
            task();
        }
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::packaged_task<std::string()>> FTasks;
    std::thread FThread;
    std::thread::id FThreadId;
};

StackRenderer& renderer()
{
    static StackRenderer* const instance = new StackRenderer;
    return *instance;
}

} // namespace

std::string onStackThread(const std::function<std::string()>& work)
{
    return renderer().run(work);
}

std::string stackText(const boost::stacktrace::stacktrace& frames)
{
    return onStackThread([&frames] { return render(frames); });
}

} // namespace scribane
