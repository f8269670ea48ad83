// Another program that renames its own version of a document over it the
// moment a save of the document starts, for the program's runs with the
// Word host: loaded into the host with LD_PRELOAD, it watches the opens of
// files and, when a save's new file is made in a document's folder (an
// unnamed file there, or a file under a save's temporary name), renames the
// other version over the document first. The pairs come from
// SCRIBANE_TEST_RENAME_OVER, one "<other version>\t<document>" a line; each is
// renamed once.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

struct Pair {
    std::string other;
    std::string document;
    bool done = false;
};

std::mutex pairsMutex;

std::vector<Pair>& pairs()
{
    static std::vector<Pair> all = [] {
        std::vector<Pair> read;
        const char* text = ::getenv("SCRIBANE_TEST_RENAME_OVER");
        std::string rest = text ? text : "";
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string line = rest.substr(0, end);
            rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
            const std::size_t tab = line.find('\t');
            if (tab != std::string::npos)
                read.push_back(Pair{line.substr(0, tab), line.substr(tab + 1)});
        }
        return read;
    }();
    return all;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The folder a save's new file is being made in by this open, or "".
std::string saveFolder(const char* path, int flags)
{
    if (!path)
        return std::string();
    if ((flags & O_TMPFILE) == O_TMPFILE)
        return path;
    const std::string name = path;
    const std::size_t slash = name.rfind('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) && last.rfind(".~", 0) == 0)
        return folderOf(name);
    return std::string();
}

void renameOverIn(const std::string& folder)
{
    if (folder.empty())
        return;
    const std::lock_guard<std::mutex> guard(pairsMutex);
    for (Pair& pair : pairs())
        if (!pair.done && folderOf(pair.document) == folder) {
            pair.done = true;
            ::rename(pair.other.c_str(), pair.document.c_str());
        }
}

using OpenFunction = int (*)(const char*, int, ...);

int forward(const char* name, const char* path, int flags, mode_t mode)
{
    renameOverIn(saveFolder(path, flags));
    static OpenFunction open = reinterpret_cast<OpenFunction>(::dlsym(RTLD_NEXT, "open"));
    static OpenFunction open64 = reinterpret_cast<OpenFunction>(::dlsym(RTLD_NEXT, "open64"));
    const OpenFunction real = name[4] == '6' ? open64 : open;
    return real(path, flags, mode);
}

mode_t modeArgument(int flags, va_list arguments)
{
    if ((flags & O_CREAT) == O_CREAT || (flags & O_TMPFILE) == O_TMPFILE)
        return static_cast<mode_t>(va_arg(arguments, int));
    return 0;
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return forward("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeArgument(flags, arguments);
    va_end(arguments);
    return forward("open64", path, flags, mode);
}
