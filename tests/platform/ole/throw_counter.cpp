// The program's own throws all go through __cxa_throw: defined here, it
// counts each one and hands it on to the C++ runtime's.

#include "throw_counter.h"

#include <atomic>
#include <dlfcn.h>
#include <typeinfo>

namespace {

std::atomic<std::uint64_t> thrown{0};

using ThrowFunction = void (*)(void*, std::type_info*, void (*)(void*));

} // namespace

extern "C" [[noreturn]] void __cxa_throw(void* exception, std::type_info* type, void (*destroy)(void*))
{
    ++thrown;
    static const auto runtimeThrow = reinterpret_cast<ThrowFunction>(dlsym(RTLD_NEXT, "__cxa_throw"));
    runtimeThrow(exception, type, destroy);
    __builtin_unreachable();
}

namespace scribane::ole::testing {

std::uint64_t thrownSoFar()
{
    return thrown.load();
}

} // namespace scribane::ole::testing
