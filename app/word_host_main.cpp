// The Word host: the Word stand-in served over a Unix socket, so a job's
// Word runs in a process of its own. "--fd N" serves the socket a job handed
// over as descriptor N and ends when it closes (or when the job's process
// ends), its messages through the memory handed over as descriptor M with
// "--shared M" (host_channel.h); "--user" is a host the user started: it
// listens in the user's host folder, registers itself there so jobs can
// attach to it, and serves every connection of this user until
// Application.Quit. "--prog-id" names the ProgID it was asked for, which
// gives Word's version.

#include "platform/olehost/host_hooks.h"
#include "platform/olehost/host_registry.h"
#include "platform/olehost/host_server.h"
#include "platform/olehost/host_socket.h"
#include "platform/rtl/exception.h"
#include "platform/system/local_time_zone.h"
#include "platform/word/word_registration.h"

#include <QCoreApplication>
#include <QDir>

#include <QFile>

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

using namespace scribane;
using namespace scribane::olehost;

namespace {

struct Options {
    int fd = -1;
    int memoryFd = -1;
    bool user = false;
    QString progId = QStringLiteral("Word.Application");
};

bool parse(const QStringList& arguments, Options& options)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--user")) {
            options.user = true;
        } else if (argument == QLatin1String("--fd") && i + 1 < arguments.size()) {
            bool ok = false;
            options.fd = arguments.at(++i).toInt(&ok);
            if (!ok || options.fd < 0)
                return false;
        } else if (argument == QLatin1String("--shared") && i + 1 < arguments.size()) {
            bool ok = false;
            options.memoryFd = arguments.at(++i).toInt(&ok);
            if (!ok || options.memoryFd < 0)
                return false;
        } else if (argument == QLatin1String("--prog-id") && i + 1 < arguments.size()) {
            options.progId = arguments.at(++i);
        } else {
            return false;
        }
    }
    return options.user != (options.fd >= 0) && (options.memoryFd < 0 || options.fd >= 0);
}

// A job's own host: it lives as long as the job's socket and process.
int serveJob(HostServer& server, int fd, int memoryFd)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 1; // the job ended before the signal was set
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    if (memoryFd >= 0)
        ::fcntl(memoryFd, F_SETFD, FD_CLOEXEC);
    server.setQuitHandler([] { std::_Exit(0); });
    server.serve(fd, memoryFd);
    return 0;
}

QString socketPath;

void removeRegistration()
{
    try {
        removeThisHost();
    } catch (const Exception&) {
    }
    if (!socketPath.isEmpty())
        ::unlink(QFile::encodeName(socketPath).constData());
}

// A user's host: serves every connection of this user until Quit or a
// signal to end, then leaves the registry.
int serveUser(HostServer& server, const QString& progId)
{
    // Ending signals are taken by one thread, which leaves the registry.
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ending, signal);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::thread([ending] {
        int signal = 0;
        sigwait(&ending, &signal);
        removeRegistration();
        std::_Exit(0);
    }).detach();

    socketPath = QDir(hostFolder()).filePath(QStringLiteral("word-%1.sock").arg(::getpid()));
    const int listener = listenOnHostSocket(socketPath);
    registerThisHost(socketPath, progId);
    server.setQuitHandler([] {
        removeRegistration();
        std::_Exit(0);
    });
    for (;;) {
        const int fd = acceptHostConnection(listener);
        if (fd < 0)
            break;
        std::thread([&server, fd] { server.serve(fd); }).detach();
    }
    removeRegistration();
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    scribane::platform::readLocalTimeZoneOnce();
    // Writing to a client that went away fails the write, nothing more.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    // Numbers as text use "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    Options options;
    if (!parse(QCoreApplication::arguments(), options)) {
        std::fprintf(stderr, "usage: scribane-word-host (--fd N [--shared M] | --user) [--prog-id Word.Application[.N]]\n");
        return 2;
    }
    try {
        const word::ServedWordApplication word = word::newServedWordApplication(options.progId);
        HostServer server(word.application);
        const std::shared_ptr<HostHooks> hooks = HostHooks::fromEnvironment();
        if (hooks)
            hooks->watchDiskSteps();
        server.setHooks(hooks);
        server.setHookContext(word.activeDocumentPath);
        return options.user ? serveUser(server, options.progId) : serveJob(server, options.fd, options.memoryFd);
    } catch (const Exception& e) {
        std::fprintf(stderr, "scribane-word-host: %s\n", qPrintable(e.message()));
        removeRegistration();
        return 1;
    }
}
