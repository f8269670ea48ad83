#include "platform/olehost/child_hosts.h"

#include "platform/olehost/cpu_pairing.h"
#include "platform/olehost/host_channel.h"
#include "platform/olehost/host_wire.h"

#include "platform/rtl/exception.h"

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <exception>
#include <fcntl.h>
#include <future>
#include <map>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <system_error>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// glibc 2.36's header declares these without C linkage.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;

namespace scribane::olehost {

namespace {

// Every child is started by one long-lived thread, so a child's parent-death
// signal fires when this process ends, never when the thread that asked for
// it ends. The same thread waits on the children's pidfds and reaps each one
// as soon as it ends. A child stays in the table, unreaped, until it has
// ended, so its pid cannot be reused while it is listed.
struct SpawnRequest {
    QString program;
    QStringList arguments;
    std::promise<StartedHost> result;
};

class ChildTable {
public:
    static ChildTable& instance()
    {
        // Never destroyed: the watcher thread may run while the process exits.
        static ChildTable* table = new ChildTable;
        return *table;
    }

    StartedHost start(const QString& program, const QStringList& arguments)
    {
        auto request = std::make_shared<SpawnRequest>();
        request->program = program;
        request->arguments = arguments;
        std::future<StartedHost> result = request->result.get_future();
        {
            std::lock_guard lock(FMutex);
            ensureWatcher();
            FRequests.push_back(request);
        }
        wake();
        return result.get();
    }

    bool isRunning(std::int64_t pid)
    {
        std::lock_guard lock(FMutex);
        return runningLocked(pid);
    }

    bool end(std::int64_t pid, bool force)
    {
        std::lock_guard lock(FMutex);
        if (!runningLocked(pid))
            return false;
        return ::pidfd_send_signal(FChildren.at(pid), force ? SIGKILL : SIGTERM, nullptr, 0) == 0;
    }

    void reap(std::int64_t pid)
    {
        std::lock_guard lock(FMutex);
        runningLocked(pid);
    }

    std::vector<std::int64_t> running()
    {
        std::lock_guard lock(FMutex);
        std::vector<std::int64_t> pids;
        for (const auto& child : FChildren)
            pids.push_back(child.first);
        std::vector<std::int64_t> live;
        for (std::int64_t pid : pids)
            if (runningLocked(pid))
                live.push_back(pid);
        return live;
    }

private:
    ChildTable() = default;

    // Under the lock: whether a listed child still runs; one that has ended
    // is reaped and dropped from the table.
    bool runningLocked(std::int64_t pid)
    {
        const auto found = FChildren.find(pid);
        if (found == FChildren.end())
            return false;
        pollfd check{found->second, POLLIN, 0};
        if (::poll(&check, 1, 0) == 0)
            return true;
        reapLocked(found);
        return false;
    }

    void reapLocked(std::map<std::int64_t, int>::iterator child)
    {
        siginfo_t info{};
        if (::waitid(P_PIDFD, static_cast<id_t>(child->second), &info, WEXITED | WNOHANG) == 0 && info.si_pid == 0)
            return; // not ended after all
        // The watcher may be polling this pidfd: it closes it once it wakes.
        FToClose.push_back(child->second);
        FChildren.erase(child);
        wake();
    }

    void wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(FWakeFd, &one, sizeof one);
    }

    void ensureWatcher()
    {
        if (FWakeFd >= 0)
            return;
        FWakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (FWakeFd < 0)
            throw EOSError(QStringLiteral("Cannot start Word hosts: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        try {
            // Hosts get this thread's processors.
            threadOffKeptProcessor([this] { watch(); }).detach();
        } catch (const std::system_error& error) {
            ::close(FWakeFd);
            FWakeFd = -1;
            throw EOSError(QStringLiteral("Cannot start Word hosts: %1").arg(QString::fromLocal8Bit(error.what())));
        }
    }

    void watch()
    {
        for (;;) {
            std::vector<pollfd> fds{{FWakeFd, POLLIN, 0}};
            std::vector<std::int64_t> pids;
            {
                std::lock_guard lock(FMutex);
                for (int fd : FToClose)
                    ::close(fd);
                FToClose.clear();
                for (const auto& child : FChildren) {
                    fds.push_back({child.second, POLLIN, 0});
                    pids.push_back(child.first);
                }
            }
            if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
                continue;
            if (fds[0].revents & POLLIN) {
                std::uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(FWakeFd, &count, sizeof count);
                serveRequests();
            }
            std::lock_guard lock(FMutex);
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const auto found = FChildren.find(pids[i - 1]);
                if (found != FChildren.end() && found->second == fds[i].fd)
                    runningLocked(found->first);
            }
        }
    }

    void serveRequests()
    {
        for (;;) {
            std::shared_ptr<SpawnRequest> request;
            {
                std::lock_guard lock(FMutex);
                if (FRequests.empty())
                    return;
                request = FRequests.front();
                FRequests.pop_front();
            }
            try {
                request->result.set_value(spawn(request->program, request->arguments));
            } catch (...) {
                request->result.set_exception(std::current_exception());
            }
        }
    }

    static QString errorText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

    // This process's environment, with malloc asked to keep its memory on
    // huge pages: a host's documents take many fresh pages, each of which
    // costs a fault when it is first touched. A tunable the user set for
    // malloc's huge pages is kept.
    static std::vector<std::string> hostEnvironment()
    {
        static const std::string name = "GLIBC_TUNABLES=";
        static const std::string hugePages = "glibc.malloc.hugetlb=1";
        std::vector<std::string> variables;
        bool tunables = false;
        for (char** variable = environ; *variable; ++variable) {
            std::string text = *variable;
            if (text.rfind(name, 0) == 0) {
                tunables = true;
                if (text.find("glibc.malloc.hugetlb") == std::string::npos)
                    text += (text.size() > name.size() ? ":" : "") + hugePages;
            }
            variables.push_back(std::move(text));
        }
        if (!tunables)
            variables.push_back(name + hugePages);
        return variables;
    }

    StartedHost spawn(const QString& program, const QStringList& arguments)
    {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
            throw EOSError(QStringLiteral("Cannot start %1: %2").arg(program, errorText(errno)));
        // The child's end must not already be descriptor 3: a dup2 onto itself
        // would keep its close-on-exec flag.
        if (pair[1] == 3) {
            const int moved = ::fcntl(pair[1], F_DUPFD_CLOEXEC, 4);
            ::close(pair[1]);
            pair[1] = moved;
            if (moved < 0) {
                ::close(pair[0]);
                throw EOSError(QStringLiteral("Cannot start %1: %2").arg(program, errorText(errno)));
            }
        }

        // Messages go through shared memory where it can be made; the socket
        // alone serves otherwise.
        std::shared_ptr<HostChannel> channel;
        int memory = -1;
        try {
            channel = HostChannel::shared(pair[0], memory);
        } catch (const EHostWireError&) {
            channel.reset();
        }
        // Neither descriptor handed over may already be 3 or 4, where the
        // other would land on it.
        if (memory >= 0 && memory <= 4) {
            const int moved = ::fcntl(memory, F_DUPFD_CLOEXEC, 5);
            ::close(memory);
            memory = moved;
            if (moved < 0)
                channel.reset();
        }

        std::vector<std::string> texts;
        texts.push_back(program.toStdString());
        for (const QString& argument : arguments)
            texts.push_back(argument.toStdString());
        texts.emplace_back("--fd");
        texts.emplace_back("3");
        if (channel) {
            texts.emplace_back("--shared");
            texts.emplace_back("4");
        }
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 3);
        if (channel)
            posix_spawn_file_actions_adddup2(&actions, memory, 4);
        // Nothing else this process holds open reaches the host.
        posix_spawn_file_actions_addclosefrom_np(&actions, channel ? 5 : 4);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            sigaddset(&defaults, signal);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        std::vector<std::string> variables = hostEnvironment();
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        pid_t pid = 0;
        const int failed = ::posix_spawn(&pid, texts.front().c_str(), &actions, &attributes, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(pair[1]);
        if (memory >= 0)
            ::close(memory);
        if (failed != 0) {
            ::close(pair[0]);
            throw EOSError(QStringLiteral("Cannot start %1: %2").arg(program, errorText(failed)));
        }
        // The child is not reaped yet, so its pid still names it.
        const int pidfd = ::pidfd_open(pid, 0);
        if (pidfd < 0) {
            const int code = errno;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ::close(pair[0]);
            throw EOSError(QStringLiteral("Cannot start %1: %2").arg(program, errorText(code)));
        }
        ::fcntl(pidfd, F_SETFD, FD_CLOEXEC);
        {
            std::lock_guard lock(FMutex);
            FChildren[pid] = pidfd;
        }
        return StartedHost{pid, pair[0], std::move(channel)};
    }

    std::mutex FMutex;
    std::map<std::int64_t, int> FChildren; // pid → pidfd of an unreaped child
    std::vector<int> FToClose;
    std::deque<std::shared_ptr<SpawnRequest>> FRequests;
    int FWakeFd = -1;
};

} // namespace

StartedHost startChildHost(const QString& program, const QStringList& arguments)
{
    return ChildTable::instance().start(program, arguments);
}

bool isChildHostRunning(std::int64_t pid)
{
    return ChildTable::instance().isRunning(pid);
}

bool endChildHost(std::int64_t pid, bool force)
{
    return ChildTable::instance().end(pid, force);
}

void reapChildHost(std::int64_t pid)
{
    ChildTable::instance().reap(pid);
}

std::vector<std::int64_t> runningChildHosts()
{
    return ChildTable::instance().running();
}

} // namespace scribane::olehost
