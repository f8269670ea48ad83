// A disk that fails one kind of call on some files, for the program's runs as
// a process: loaded with LD_PRELOAD, it makes every call of the kind named in
// SCRIBANE_TEST_FAIL_CALL, "<call>\t<errno>\t<part of a path>", fail with
// that error when a path it is given (or, for a call on a descriptor, the
// path the descriptor was opened by) holds the part. The calls:
//   create     open() that makes a file (O_CREAT)
//   pwrite     a write at an offset
//   fdatasync  a sync of a file's data
//   renameat2  a rename with flags (an exchange of two names)
//   rename     a plain rename
//   unlink     the removal of a name (unlink() or unlinkat())
//   lease      the taking of a lease (fcntl() F_SETLEASE but to give one back)
// Every other call, and every call on other paths, goes through.

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

struct Rule {
    std::string call;
    int error = 0;
    std::string part;
};

const Rule& rule()
{
    static const Rule read = [] {
        Rule made;
        const char* text = ::getenv("SCRIBANE_TEST_FAIL_CALL");
        if (!text)
            return made;
        const std::string all = text;
        const std::size_t first = all.find('\t');
        const std::size_t second = first == std::string::npos ? first : all.find('\t', first + 1);
        if (second == std::string::npos)
            return made;
        made.call = all.substr(0, first);
        made.error = ::atoi(all.substr(first + 1, second - first - 1).c_str());
        made.part = all.substr(second + 1);
        return made;
    }();
    return read;
}

bool failsOn(const char* call, const char* path)
{
    const Rule& failing = rule();
    return path && !failing.part.empty() && failing.call == call && std::string(path).find(failing.part) != std::string::npos;
}

// The path `fd` was opened by; empty when it cannot be read.
std::string pathOf(int fd)
{
    char link[64];
    ::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    return length <= 0 ? std::string() : std::string(path, std::size_t(length));
}

bool failsOnDescriptor(const char* call, int fd)
{
    if (rule().call != call)
        return false;
    const std::string path = pathOf(fd);
    return !path.empty() && failsOn(call, path.c_str());
}

int failWith()
{
    errno = rule().error;
    return -1;
}

template <class Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using OpenFunction = int (*)(const char*, int, ...);

int openFile(const char* name, const char* path, int flags, va_list arguments)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) == O_CREAT || (flags & O_TMPFILE) == O_TMPFILE)
        mode = static_cast<mode_t>(va_arg(arguments, int));
    if ((flags & O_CREAT) == O_CREAT && failsOn("create", path))
        return failWith();
    static const OpenFunction open = next<OpenFunction>("open");
    static const OpenFunction open64 = next<OpenFunction>("open64");
    return (name[4] == '6' ? open64 : open)(path, flags, mode);
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openFile("open", path, flags, arguments);
    va_end(arguments);
    return fd;
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const int fd = openFile("open64", path, flags, arguments);
    va_end(arguments);
    return fd;
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    if (failsOnDescriptor("pwrite", fd))
        return failWith();
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return real(fd, data, size, offset);
}

extern "C" int fdatasync(int fd)
{
    if (failsOnDescriptor("fdatasync", fd))
        return failWith();
    static const auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    if (failsOn("renameat2", from) || failsOn("renameat2", to))
        return failWith();
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return real(fromFolder, from, toFolder, to, flags);
}

extern "C" int rename(const char* from, const char* to)
{
    if (failsOn("rename", from) || failsOn("rename", to))
        return failWith();
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

extern "C" int unlink(const char* path)
{
    if (failsOn("unlink", path))
        return failWith();
    static const auto real = next<int (*)(const char*)>("unlink");
    return real(path);
}

extern "C" int unlinkat(int folder, const char* path, int flags)
{
    if (rule().call == "unlink") {
        const std::string full = path[0] == '/' || folder == AT_FDCWD ? std::string(path) : pathOf(folder) + '/' + path;
        if (failsOn("unlink", full.c_str()))
            return failWith();
    }
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    return real(folder, path, flags);
}

namespace {

// fcntl()'s third argument is an int or a pointer: passed on as it came.
int control(const char* name, int fd, int command, unsigned long argument)
{
    if (command == F_SETLEASE && argument != F_UNLCK && failsOnDescriptor("lease", fd))
        return failWith();
    using ControlFunction = int (*)(int, int, ...);
    static const ControlFunction fcntl = next<ControlFunction>("fcntl");
    static const ControlFunction fcntl64 = next<ControlFunction>("fcntl64");
    return (name[5] == '6' ? fcntl64 : fcntl)(fd, command, argument);
}

} // namespace

extern "C" int fcntl(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    const unsigned long argument = va_arg(arguments, unsigned long);
    va_end(arguments);
    return control("fcntl", fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...)
{
    va_list arguments;
    va_start(arguments, command);
    const unsigned long argument = va_arg(arguments, unsigned long);
    va_end(arguments);
    return control("fcntl64", fd, command, argument);
}
