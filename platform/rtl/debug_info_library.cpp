/*
 * Loads libdw.so.1 at run time, the first time debugInfoLibrary is called. Each dwfl function is
 * looked up by name into one static DebugInfoLibrary. A pointer to it is returned only when every
 * lookup succeeded; otherwise null is returned. The result is kept in a function-local static, so
 * the loading runs once.
 */
#include "platform/rtl/debug_info_library.h"

#include <dlfcn.h>

namespace scribane {

namespace {

template <typename Function>
bool bind(void* handle, const char* name, Function& function)
{
    // The untyped dlsym result is cast to the exact pointer type of the field it fills.
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

const DebugInfoLibrary* load()
{
    // RTLD_LOCAL keeps the library's symbols out of the lookups of libraries loaded later.
    void* handle = ::dlopen("libdw.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return nullptr;
    static DebugInfoLibrary library;
    // The "&&" chain stops at the first missing symbol; a partly filled struct is never handed
    // out.
    const bool bound = bind(handle, "dwfl_begin", library.begin) && bind(handle, "dwfl_end", library.end) &&
                       bind(handle, "dwfl_report_begin", library.reportBegin) &&
                       bind(handle, "dwfl_linux_proc_report", library.linuxProcReport) &&
                       bind(handle, "dwfl_report_end", library.reportEnd) &&
                       bind(handle, "dwfl_linux_proc_find_elf", library.linuxProcFindElf) &&
                       bind(handle, "dwfl_addrmodule", library.addrModule) &&
                       bind(handle, "dwfl_module_info", library.moduleInfo) &&
                       bind(handle, "dwfl_module_addrname", library.moduleAddrName) &&
                       bind(handle, "dwfl_module_getsrc", library.moduleGetSrc) &&
                       bind(handle, "dwfl_lineinfo", library.lineInfo);
    // The library stays loaded for the process: its functions are kept.
    return bound ? &library : nullptr;
}

} // namespace

const DebugInfoLibrary* debugInfoLibrary()
{
    // A failed load is cached as null and never tried again.
    static const DebugInfoLibrary* const library = load();
    return library;
}

} // namespace scribane
