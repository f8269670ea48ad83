/*
 * Writes a crash report file when the process dies of an uncaught exception or a fatal signal.
 * InstallCrashReport first puts the report path, the log path and the program and version text
 * into static buffers and warms the stack unwinder, then installs a terminate handler and the
 * signal handlers. The signal path uses only those buffers, raw file descriptors and a safe stack
 * dump, while the terminate path may resolve function names. A shared flag lets only the first
 * event write, and both paths end the process.
 */
#include "foundation/logging/crash_report.h"

#include "foundation/files/file_version.h"
#include "foundation/logging/logging.h"
#include "platform/rtl/stack_text.h"

#include <boost/stacktrace.hpp>

#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>
#include <string>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane {

namespace {

// Prepared at installation: the signal path reads these and allocates nothing.
constexpr std::size_t PathCapacity = 4096;
// These cap the program text, the log bytes copied into the report and the frames dumped from a
// signal.
constexpr std::size_t TextCapacity = 1024;
constexpr std::size_t LogTailBytes = 4096;
constexpr std::size_t MaxFrames = 128;

char reportPath[PathCapacity];
char logPath[PathCapacity];
char programText[TextCapacity];
// Set by whichever of the terminate and signal paths runs first; cleared again at each
// installation.
std::atomic<bool> reportWritten{false};

constexpr int FatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Room for the handler when the fault is a stack overflow.
alignas(16) char alternateStack[64 * 1024];

void copyText(char* target, std::size_t capacity, const QByteArray& text)
{
    // Text longer than the buffer is cut: 5000 bytes in a 4096-byte buffer keep 4095 plus the
    // terminator, and empty text leaves an empty string.
    const std::size_t length = std::min(static_cast<std::size_t>(text.size()), capacity - 1);
    std::memcpy(target, text.constData(), length);
    target[length] = '\0';
}

void writeText(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        // A failed or zero-length write ends the output here, and whatever follows is dropped.
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeText(int fd, const char* text)
{
    writeText(fd, text, std::strlen(text));
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGABRT:
        return "SIGABRT (abort)";
    case SIGSEGV:
        return "SIGSEGV (invalid memory access)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic error)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    default:
        return "fatal signal";
    }
}

// The last lines of the default log: its final bytes from the first line
// break on.
void writeLogTail(int fd)
{
    writeText(fd, "\nLast log lines:\n");
    const int log = ::open(logPath, O_RDONLY | O_CLOEXEC);
    if (log < 0) {
        writeText(fd, "(no log)\n");
        return;
    }
    struct stat info {};
    off_t start = 0;
    // For a 10000-byte log the read starts at 5904 and takes the last 4096 bytes; a 3000-byte log
    // is read whole from 0.
    if (::fstat(log, &info) == 0 && info.st_size > static_cast<off_t>(LogTailBytes))
        start = info.st_size - static_cast<off_t>(LogTailBytes);
    char tail[LogTailBytes];
    ssize_t length = ::pread(log, tail, sizeof tail, start);
    ::close(log);
    if (length <= 0)
        return;
    const char* from = tail;
    // Only a read that starts mid-file can begin inside a line, so its text before the first line
    // break is skipped.
    if (start > 0) {
        const void* lineBreak = std::memchr(tail, '\n', static_cast<std::size_t>(length));
        if (lineBreak)
            from = static_cast<const char*>(lineBreak) + 1;
    }
    writeText(fd, from, static_cast<std::size_t>(tail + length - from));
    writeText(fd, "\n");
}

int openReport()
{
    // O_TRUNC replaces any older report, and mode 0600 leaves it readable by the owner only.
    return ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

void writeHeader(int fd, const char* cause)
{
    writeText(fd, "Crash report\n");
    writeText(fd, programText);
    writeText(fd, "Cause: ");
    writeText(fd, cause);
    writeText(fd, "\n\nCall stack:\n");
}

// Async-signal-safe: raw frames through the stack library's safe dump, each
// written as module, offset and address.
void writeSignalReport(int signal)
{
    const int fd = openReport();
    if (fd < 0)
        return;
    writeHeader(fd, signalName(signal));
    writeText(fd, "(module(+offset)[address], innermost first; \"addr2line -f -C -e <module> <offset>\" names a frame)\n");
    void* frames[MaxFrames] = {};
    // The count includes the null entry that ends the dump.
    const std::size_t stored = boost::stacktrace::safe_dump_to(0, frames, sizeof frames);
    // An empty dump gives 0 frames rather than -1.
    const int count = stored > 0 ? static_cast<int>(stored - 1) : 0;
    ::backtrace_symbols_fd(frames, count, fd);
    writeLogTail(fd);
    ::close(fd);
}

void onFatalSignal(int signal)
{
    // exchange returns the earlier value, so a second fault, or the SIGABRT from onTerminate's
    // abort, writes nothing more and only re-raises.
    if (!reportWritten.exchange(true))
        writeSignalReport(signal);
    // The handler was reset on entry: the signal's default action ends the
    // process once this handler returns.
    ::raise(signal);
}

std::string uncaughtExceptionText()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return "std::terminate was called without an exception";
    // Rethrowing is how the active exception's type is learnt; the project Exception is caught
    // first so that its class name and message are used.
    try {
        std::rethrow_exception(current);
    } catch (const Exception& e) {
        return "uncaught exception " + e.className().toStdString() + ": " + e.message().toStdString();
    } catch (const std::exception& e) {
        return std::string("uncaught exception: ") + e.what();
    } catch (...) {
        return "uncaught exception of an unknown type";
    }
}

// Outside a signal: the stack with function names and source lines.
void onTerminate()
{
    if (!reportWritten.exchange(true)) {
        const std::string cause = uncaughtExceptionText();
        std::string stack;
        // Resolving names may throw; outside a signal that is allowed, and a failure still leaves
        // a report with the other parts.
        try {
            stack = stackText(boost::stacktrace::stacktrace());
        } catch (...) {
            stack = "(not available)";
        }
        const int fd = openReport();
        if (fd >= 0) {
            writeHeader(fd, cause.c_str());
            writeText(fd, stack.c_str());
            writeText(fd, "\n");
            writeLogTail(fd);
            ::close(fd);
        }
    }
    std::abort();
}

void installSignalHandlers()
{
    // sigaltstack applies to the calling thread, so the alternate stack serves faults in the
    // thread that installs the report.
    stack_t alternate{};
    alternate.ss_sp = alternateStack;
    alternate.ss_size = sizeof alternateStack;
    ::sigaltstack(&alternate, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_ONSTACK runs the handler on alternateStack, which it needs when the fault is a stack
    // overflow.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (const int signal : FatalSignals)
        ::sigaction(signal, &action, nullptr);
}

} // namespace

void InstallCrashReport()
{
    InstallCrashReport(CrashReportFileName());
}

void InstallCrashReport(const QString& reportFile)
{
    copyText(reportPath, PathCapacity, reportFile.toLocal8Bit());
    // The log file name is fixed here and is not looked up again when the report is written.
    copyText(logPath, PathCapacity, DefaultLogger()->LogFileName().toLocal8Bit());
    const QString program = GetModuleFileNameLong();
    const QString version = GetFileVersionText(program, nullptr, nullptr, nullptr, nullptr, true);
    copyText(programText, TextCapacity,
             QStringLiteral("Program: %1\nVersion: %2\n").arg(program, version).toLocal8Bit());
    reportWritten = false;

    // The first stack walk loads the unwinder; it must not happen in a handler.
    void* warmUp[4];
    boost::stacktrace::safe_dump_to(warmUp, sizeof warmUp);
    ::backtrace(warmUp, 4);

    // onTerminate ends in abort, so its SIGABRT also reaches onFatalSignal, which finds the flag
    // already set.
    std::set_terminate(onTerminate);
    installSignalHandlers();
}

} // namespace scribane
