// One side of the bench in a process of its own, so that the peak resident
// memory it reports is its own. The parent sends one file name at a time;
// the child runs its job on it and answers with the time and memory taken.
#pragma once

#include <QString>

#include <sys/types.h>

#include <cstdio>
#include <functional>

namespace scribane::bench {

struct SideResult {
    bool ok = false;
    QString error;
    qint64 ns = 0;         // the job's time on this document
    qint64 cpuNs = 0;      // the processor time the child spent on it
    int changes = 0;       // what the job returned
    long residentKiB = 0;  // VmRSS before the document
    long peakKiB = 0;      // VmHWM during the document
    long pageFaults = 0;   // minor page faults the child took on it
};

struct SideTotals {
    long startKiB = 0; // VmRSS once set up, before the first document
    long peakKiB = 0;  // the highest VmHWM of the whole run
};

class SideProcess {
public:
    // The job runs one document: it returns a count or raises. `setUp` runs
    // in the child, before the first document, and gives the job.
    using Job = std::function<int(const QString& file)>;

    // Forks the child. Call before any thread exists (before Qt starts).
    explicit SideProcess(const std::function<Job()>& setUp);
    ~SideProcess();
    SideProcess(const SideProcess&) = delete;
    SideProcess& operator=(const SideProcess&) = delete;

    SideResult run(const QString& file);
    // Ends the child and gives its totals.
    SideTotals finish();

private:
    [[noreturn]] static void serve(const std::function<Job()>& setUp, FILE* in, FILE* out);
    pid_t FChild = -1;
    FILE* FToChild = nullptr;
    FILE* FFromChild = nullptr;
};

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long statusKiB(const char* field);

} // namespace scribane::bench
