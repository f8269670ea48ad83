#include "platform/rtl/stack_text.h"

#include "platform/rtl/debug_info_library.h"

#include <boost/core/demangle.hpp>
#include <boost/stacktrace.hpp>
#include <dlfcn.h>
#include <unistd.h>

#include <cinttypes>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace scribane {

namespace {

// The modules of this process and their debug information, read through
// their address ranges: a lookup reads only the compilation unit that holds
// the address, where reading every unit up front took over a second and
// 80 MB for this program. Used on the stack thread only.
class ProcessSymbols {
public:
    ~ProcessSymbols()
    {
        if (FDwfl)
            FLibrary->end(FDwfl);
    }

    // What is known of each address looked up: the same frames come back
    // in every error of one path, and each is read from the debug
    // information once.
    FramePlace place(std::uintptr_t address)
    {
        const auto known = FPlaces.find(address);
        if (known != FPlaces.end())
            return known->second;
        FramePlace found = lookUp(address);
        // An address in no module yet may lie in a library loaded later.
        if (!found.module.empty())
            FPlaces.emplace(address, found);
        return found;
    }

private:
    FramePlace lookUp(std::uintptr_t address)
    {
        FramePlace place;
        if (address == 0)
            return place;
        // A return address: its call is the byte before it.
        const Dwarf_Addr lookup = address - 1;
        Dwfl_Module* module = moduleAt(lookup);
        if (!module)
            return place;
        // A module of a process is named by its file.
        if (const char* name = FLibrary->moduleInfo(module, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
            place.module = name;
        if (const char* symbol = FLibrary->moduleAddrName(module, lookup))
            place.function = boost::core::demangle(symbol);
        if (Dwfl_Line* line = FLibrary->moduleGetSrc(module, lookup)) {
            int number = 0;
            if (const char* file = FLibrary->lineInfo(line, nullptr, &number, nullptr, nullptr, nullptr); file && number > 0) {
                place.file = file;
                place.line = number;
            }
        }
        return place;
    }

    // The module at an address; the process's modules are listed again once
    // when the address lies in none (a library loaded since).
    Dwfl_Module* moduleAt(Dwarf_Addr address)
    {
        if (!FDwfl && !report())
            return nullptr;
        Dwfl_Module* module = FLibrary->addrModule(FDwfl, address);
        if (!module && report())
            module = FLibrary->addrModule(FDwfl, address);
        return module;
    }

    // No separate debug files: a module's own sections and symbols serve.
    // The standard lookup may also ask a debuginfod server over the network
    // (DEBUGINFOD_URLS), which a logged error must never wait for.
    static int noSeparateDebugInfo(Dwfl_Module*, void**, const char*, Dwarf_Addr, const char*, const char*, GElf_Word,
                                   char** debugInfoFile)
    {
        *debugInfoFile = nullptr;
        return -1;
    }

    bool report()
    {
        if (!FLibrary)
            return false;
        static const Dwfl_Callbacks callbacks = {
            FLibrary->linuxProcFindElf, noSeparateDebugInfo, nullptr, nullptr,
        };
        if (!FDwfl)
            FDwfl = FLibrary->begin(&callbacks);
        if (!FDwfl)
            return false;
        FLibrary->reportBegin(FDwfl);
        const bool listed = FLibrary->linuxProcReport(FDwfl, getpid()) == 0;
        FLibrary->reportEnd(FDwfl, nullptr, nullptr);
        return listed;
    }

    const DebugInfoLibrary* const FLibrary = debugInfoLibrary();
    Dwfl* FDwfl = nullptr;
    std::unordered_map<std::uintptr_t, FramePlace> FPlaces;
};

ProcessSymbols& processSymbols()
{
    static ProcessSymbols* const symbols = new ProcessSymbols;
    return *symbols;
}

std::string hexText(std::uintptr_t value)
{
    char hex[2 + 2 * sizeof value + 1];
    std::snprintf(hex, sizeof hex, "0x%" PRIxPTR, value);
    return hex;
}

std::string frameIndex(std::size_t i)
{
    const std::string index = std::to_string(i);
    return std::string(index.size() < 2 ? 2 - index.size() : 0, ' ') + index + "# ";
}

// "0x<address> in <module>+0x<offset>": what the loader says of an address,
// read without any debug information; the address alone outside every module.
std::string addressText(std::uintptr_t address)
{
    std::string out = hexText(address);
    Dl_info info{};
    if (address != 0 && ::dladdr(reinterpret_cast<const void*>(address), &info) != 0 && info.dli_fname &&
        *info.dli_fname)
        out += std::string(" in ") + info.dli_fname + '+' +
               hexText(address - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
    return out;
}

// One frame a line, innermost first: " 3# function at file:line", or
// " in module" where the source is not known.
std::string render(const boost::stacktrace::stacktrace& frames)
{
    std::string out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i].address());
        const FramePlace place = processSymbols().place(address);
        out += frameIndex(i);
        if (place.module.empty()) {
            out += addressText(address) + '\n';
            continue;
        }
        out += place.function.empty() ? hexText(address) : place.function;
        if (!place.file.empty())
            out += " at " + place.file + ':' + std::to_string(place.line);
        else
            out += " in " + place.module;
        out += '\n';
    }
    return out;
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

// Runs `work`, which reads debug information, on the thread that renders
// stacks, and returns its result.
std::string onStackThread(const std::function<std::string()>& work)
{
    return renderer().run(work);
}

} // namespace

std::string stackText(const boost::stacktrace::stacktrace& frames)
{
    return onStackThread([&frames] { return render(frames); });
}

std::string stackAddressText(const boost::stacktrace::stacktrace& frames)
{
    std::string out;
    for (std::size_t i = 0; i < frames.size(); ++i)
        out += frameIndex(i) + addressText(reinterpret_cast<std::uintptr_t>(frames[i].address())) + '\n';
    return out;
}

FramePlace framePlace(const boost::stacktrace::frame& frame)
{
    FramePlace place;
    onStackThread([&frame, &place] {
        place = processSymbols().place(reinterpret_cast<std::uintptr_t>(frame.address()));
        return std::string();
    });
    return place;
}

} // namespace scribane
