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
//   unlink     the removal of a name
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

bool failsOnDescriptor(const char* call, int fd)
{
    if (rule().call != call)
        return false;
    char link[64];
    ::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[4096];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    return failsOn(call, path);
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
