/*
 * Runs a benchmark job in a forked child process and talks to it over two pipes, one line per
 * message. The parent's run writes one file name per line; the child answers each with an "ok"
 * line of time, change count, memory and fault figures, or with an "error" line. On "quit", an
 * empty line or end of input, the child writes "end" with its starting resident size and highest
 * peak, then exits. Memory figures come from the KiB fields of /proc/self/status. finish sends the
 * quit, reads the totals and reaps the child; the destructor does this only when finish was not
 * called.
 */
#include "bench/word_replace/side_process.h"

#include "platform/rtl/exception.h"

#include <QElapsedTimer>
#include <QStringList>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace scribane::bench {

namespace {

// Reads up to a newline or end of input and drops the newline. At end of input it returns an empty
// string, which the child takes as the end of work and run takes as a child that has gone.
std::string readLine(FILE* in)
{
    std::string line;
    for (int c = std::fgetc(in); c != EOF && c != '\n'; c = std::fgetc(in))
        line.push_back(static_cast<char>(c));
    return line;
}

// From here VmHWM counts from the present resident size again.
void resetPeak()
{
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

long minorFaults()
{
    // Zero-initialised so the fault count reads 0 if getrusage fails.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

qint64 processorNs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // For example, 2 s and 5 ns give 2000000005.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

// Returns 0 when the file cannot be opened or the field is missing. The colon test keeps a field
// from matching a longer name that starts with it. strtol skips the spaces after the colon and
// stops before the " kB" unit.
long statusKiB(const char* field)
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    long value = 0;
    char line[256];
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    std::fclose(f);
    return value;
}

SideProcess::SideProcess(const std::function<Job()>& setUp)
{
    int down[2];
    int up[2];
    // down carries lines from parent to child, and up carries them back. Either pipe failing ends
    // the whole program with status 2.
    if (::pipe(down) != 0 || ::pipe(up) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    FChild = ::fork();
    if (FChild < 0) {
        std::perror("fork");
        std::exit(2);
    }
    // serve never returns, so the child never reaches the parent's code below.
    if (FChild == 0) {
        ::close(down[1]);
        ::close(up[0]);
        serve(setUp, ::fdopen(down[0], "r"), ::fdopen(up[1], "w"));
    }
    ::close(down[0]);
    ::close(up[1]);
    FToChild = ::fdopen(down[1], "w");
    FFromChild = ::fdopen(up[0], "r");
}

SideProcess::~SideProcess()
{
    if (FChild > 0)
        finish();
}

void SideProcess::serve(const std::function<Job()>& setUp, FILE* in, FILE* out)
{
    // setUp runs before the baseline is taken, so startKiB and the first peak include whatever the
    // set-up loaded.
    const Job job = setUp();
    const long start = statusKiB("VmRSS");
    long peak = statusKiB("VmHWM");
    for (std::string line = readLine(in); !line.empty() && line != "quit"; line = readLine(in)) {
        // Clearing the peak before each document makes hwm that document's own peak, not the
        // highest since setUp. peak still keeps the highest over the whole run.
        resetPeak();
        const long resident = statusKiB("VmRSS");
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = processorNs();
        const long faultsStart = minorFaults();
        try {
            const int changes = job(QString::fromStdString(line));
            const qint64 ns = timer.nsecsElapsed();
            const qint64 cpuNs = processorNs() - cpuStart;
            const long faults = minorFaults() - faultsStart;
            const long hwm = statusKiB("VmHWM");
            peak = std::max(peak, hwm);
            std::fprintf(out, "ok %lld %d %ld %ld %lld %ld\n", static_cast<long long>(ns), changes, resident, hwm,
                         static_cast<long long>(cpuNs), faults);
        } catch (const Exception& error) {
            peak = std::max(peak, statusKiB("VmHWM"));
            // simplified() folds newlines in the message into spaces, so the error stays on the
            // one line the parent reads.
            std::fprintf(out, "error %s\n", error.message().simplified().toUtf8().constData());
        }
        std::fflush(out);
    }
    std::fprintf(out, "end %ld %ld\n", start, peak);
    std::fflush(out);
    // _Exit ends the child without running exit handlers or flushing other streams copied from the
    // parent by the fork.
    std::_Exit(0);
}

SideResult SideProcess::run(const QString& file)
{
    std::fprintf(FToChild, "%s\n", file.toUtf8().constData());
    std::fflush(FToChild);
    const QString answer = QString::fromStdString(readLine(FFromChild));
    SideResult result;
    if (answer.startsWith(QLatin1String("ok "))) {
        const QStringList fields = answer.split(QLatin1Char(' '));
        // An "ok" line with the wrong number of fields leaves ok false. The fields are still
        // parsed, and missing ones read as 0.
        result.ok = fields.size() == 7;
        result.ns = fields.value(1).toLongLong();
        result.changes = fields.value(2).toInt();
        result.residentKiB = fields.value(3).toLong();
        result.peakKiB = fields.value(4).toLong();
        result.cpuNs = fields.value(5).toLongLong();
        result.pageFaults = fields.value(6).toLong();
    } else {
        // mid(6) drops the "error " prefix. An empty answer means the child closed its pipe.
        result.error = answer.isEmpty() ? QStringLiteral("the side process ended") : answer.mid(6);
    }
    return result;
}

SideTotals SideProcess::finish()
{
    SideTotals totals;
    // Zero totals when no child is running. Setting FChild to -1 at the end makes this the only
    // finish that talks to the child, so the destructor skips it.
    if (FChild <= 0)
        return totals;
    std::fprintf(FToChild, "quit\n");
    std::fflush(FToChild);
    const QStringList fields = QString::fromStdString(readLine(FFromChild)).split(QLatin1Char(' '));
    totals.startKiB = fields.value(1).toLong();
    totals.peakKiB = fields.value(2).toLong();
    std::fclose(FToChild);
    std::fclose(FFromChild);
    ::waitpid(FChild, nullptr, 0);
    FChild = -1;
    return totals;
}

} // namespace scribane::bench
