#pragma once
// Keeping a client thread and its Word host on one processor while they
// hand messages back and forth. One of the two runs at a time: on one
// processor a hand-over is a switch between them, where two processors
// each have to be woken (or kept looking) for every message.
//
// The client binds the thread that waits for an answer to the processor it
// sends from, for that wait (ThreadOnItsProcessor) or, while the thread
// holds it, from one wait to the next (ThreadKeepsItsProcessor), and tells
// the host; the host binds itself to that processor (ProcessorBinding)
// until the client sends from another, so it follows the client thread
// wherever the system moves it between requests. A binding that cannot be
// made is left out: neither side is ever worse placed than unbound. Nothing
// a thread starts is born on the processor it keeps (threadOffKeptProcessor).

#include <sched.h>

#include <thread>
#include <utility>

namespace scribane::olehost {

// The calling thread bound to the processor it runs on, from construction
// until destruction, when the processors it had before come back (unless
// the thread keeps its processor: see ThreadKeepsItsProcessor). Not bound
// (cpu() < 0) when asked not to or when the system refused; a thread that
// has one processor is bound to it already.
class ThreadOnItsProcessor {
public:
    explicit ThreadOnItsProcessor(bool bind);
    ~ThreadOnItsProcessor();
    ThreadOnItsProcessor(const ThreadOnItsProcessor&) = delete;
    ThreadOnItsProcessor& operator=(const ThreadOnItsProcessor&) = delete;

    int cpu() const { return FCpu; }

private:
    cpu_set_t FBefore{};
    int FCpu = -1;
    bool FBound = false;
};

// While one is alive on a thread (they nest), the binding the thread's
// waits make (ThreadOnItsProcessor) is kept from one wait to the next
// instead of being given back after each: the calls of one document follow
// one another closely, and a thread left on its processor between them is
// neither moved by the system nor followed there by its host. When the last
// one goes, the thread gets back the processors it had before its first
// binding. Processors someone else gives the thread meanwhile stand: a
// wait that finds the thread moved binds afresh within them, and they are
// not taken back at the end.
class ThreadKeepsItsProcessor {
public:
    ThreadKeepsItsProcessor();
    ~ThreadKeepsItsProcessor();
    ThreadKeepsItsProcessor(const ThreadKeepsItsProcessor&) = delete;
    ThreadKeepsItsProcessor& operator=(const ThreadKeepsItsProcessor&) = delete;
};

// Gives the calling thread back at once the processors a kept binding took
// (see ThreadKeepsItsProcessor); its next wait binds again.
void giveBackKeptProcessor();

// A thread started by the calling thread once it has its processors back
// (giveBackKeptProcessor): a new thread gets its starter's processors, and
// one born on a kept processor would stay there, with the hosts it starts.
template <typename Body>
std::thread threadOffKeptProcessor(Body&& body)
{
    giveBackKeptProcessor();
    return std::thread(std::forward<Body>(body));
}

// The calling thread's processors, bound on request to one of those it had
// at construction, or back to all of them.
class ProcessorBinding {
public:
    ProcessorBinding();

    // Binds to `cpu` (one the thread had at construction), or, for any other
    // value, back to what it had; the processor bound to after, or -1.
    int follow(int cpu);
    int boundTo() const { return FBound; }

private:
    cpu_set_t FOwn{};
    bool FKnown = false;
    int FBound = -1;
};

} // namespace scribane::olehost
