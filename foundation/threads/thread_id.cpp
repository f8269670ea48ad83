/*
 * Reads the kernel thread id once per thread and keeps it in thread-local storage.
 */
#include "foundation/threads/thread_id.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace scribane {

std::uint32_t currentThreadId()
{
    thread_local const std::uint32_t id = static_cast<std::uint32_t>(::syscall(SYS_gettid));
    return id;
}

} // namespace scribane
