#pragma once
// elfutils' libdwfl, which reads what a module's debug information says of
// an address, loaded the first time a call stack is turned into text: a
// process that never names a frame (a Word host, a run whose log level
// writes stacks as addresses) never loads it or the libraries it needs.

#include <elfutils/libdwfl.h>

namespace scribane {

struct DebugInfoLibrary {
    decltype(&::dwfl_begin) begin = nullptr;
    decltype(&::dwfl_end) end = nullptr;
    decltype(&::dwfl_report_begin) reportBegin = nullptr;
    decltype(&::dwfl_linux_proc_report) linuxProcReport = nullptr;
    decltype(&::dwfl_report_end) reportEnd = nullptr;
    decltype(&::dwfl_linux_proc_find_elf) linuxProcFindElf = nullptr;
    decltype(&::dwfl_addrmodule) addrModule = nullptr;
    decltype(&::dwfl_module_info) moduleInfo = nullptr;
    decltype(&::dwfl_module_addrname) moduleAddrName = nullptr;
    decltype(&::dwfl_module_getsrc) moduleGetSrc = nullptr;
    decltype(&::dwfl_lineinfo) lineInfo = nullptr;
};

// The library's functions, loaded on the first call; null when it cannot be
// loaded (frames are then named by their module and offset only).
const DebugInfoLibrary* debugInfoLibrary();

} // namespace scribane
