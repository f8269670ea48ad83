#pragma once
// Keeping a client thread and its Word host on one processor while they
// hand messages back and forth. One of the two runs at a time: on one
// processor a hand-over is a switch between them, where two processors
// each have to be woken (or kept looking) for every message.
//
// The client binds the thread that waits for an answer to the processor it
// sends from, for that wait only (ThreadOnItsProcessor), and tells the
// host; the host binds itself to that processor (ProcessorBinding) until
// the client sends from another, so it follows the client thread wherever
// the system moves it between requests. A binding that cannot be made is
// left out: neither side is ever worse placed than unbound.

#include <sched.h>

namespace scribane::olehost {

// The calling thread bound to the processor it runs on, from construction
// until destruction, when the processors it had before come back. Not
// bound (cpu() < 0) when asked not to or when the system refused; a thread
// that has one processor is bound to it already.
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
