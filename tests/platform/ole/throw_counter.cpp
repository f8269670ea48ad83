// Every exception this program raises anew, by a throw or by
// std::rethrow_exception, starts its unwinding in _Unwind_RaiseException:
// defined here, it counts each one and hands it on to the runtime's. (A
// rethrow inside a catch goes on with an exception already counted.)

#include "throw_counter.h"

#include <atomic>
#include <dlfcn.h>
#include <unwind.h>

namespace {

std::atomic<std::uint64_t> thrown{0};
thread_local std::uint64_t thrownHere = 0;

using RaiseFunction = _Unwind_Reason_Code (*)(_Unwind_Exception*);

} // namespace

extern "C" _Unwind_Reason_Code _Unwind_RaiseException(_Unwind_Exception* exception)
{
    ++thrown;
    ++thrownHere;
    static const auto runtimeRaise = reinterpret_cast<RaiseFunction>(dlsym(RTLD_NEXT, "_Unwind_RaiseException"));
    return runtimeRaise(exception);
}

namespace scribane::ole::testing {

std::uint64_t thrownSoFar()
{
    return thrown.load();
}

std::uint64_t thrownOnThisThread()
{
    return thrownHere;
}

} // namespace scribane::ole::testing
