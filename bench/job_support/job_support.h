#pragma once
// What the job benchmarks share: the program's identity, a status window
// that counts rows, fresh copies of the corpus, and a replace job run as the
// program runs it.

#include "engine/job/job_status_window.h"
#include "foundation/files/environment.h"
#include "platform/ole/ole_object.h"

#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace scribane::bench {

// The settings classes know the program by its file name: run as Scribane.
class BenchEnvironment : public Environment {
public:
    QString programFilePath() const override;
};

class CountingWindow : public IJobStatusWindow {
public:
    std::shared_ptr<TJobStatusFlags> flags() const override { return FFlags; }
    void linkJob(IJobControl*) override {}
    void setOfficeProgram(const QString&, const QString&, int) override {}
    void setJobType(bool, bool) override {}
    void setStatus(const QString& text) override { lastStatus = text; }
    void setTaskProgressPercentage(int) override {}
    void addChangedFile(int, const QString&, const QString&, int, const QString&) override { ++changed; }
    void addNotChangedFile(int, const QString&, const QString&) override { ++notChanged; }
    void addErrorFile(int, const QString&, const QString&, const QString&) override { ++errors; }
    void addInfoFile(int, const QString&, const QString&, const QString&) override {}
    void addLinkReport(int, const QString&, const QString&, const QString&) override {}
    void addChildRow(TResultList, const QString&, int, const QString&) override {}
    void setVersionText(const QString&) override {}
    void setChangesMadeText(const QString&) override {}
    // The benches run no prompted line.
    int askReplace(const TReplaceQuestion&, QString&) override;
    void sharePointStartWork(const QString&) override {}
    void sharePointProgressWork(const QString&) override {}
    void sharePointFinishWork() override {}
    void hideNotRespondingDialog() override {}
    bool timeoutTimerEnabled() const override { return false; }
    void setTimeoutTimerEnabled(bool) override {}
    void restartTimeoutTimer() override {}
    void setProgressTimerEnabled(bool) override {}
    void showWindow() override {}
    bool windowVisible() const override { return false; }
    void complete() override {}
    void release() override {}
    QString backupFile(const QString&, const QString&) override { return QString(); }
    void saveReport(const QString&) override {}

    int changed = 0;
    int notChanged = 0;
    int errors = 0;
    QString lastStatus;

private:
    std::shared_ptr<TJobStatusFlags> FFlags = std::make_shared<TJobStatusFlags>();
};

// The names of the documents in `corpus` that a new job takes (its file
// type, matched as the job's scan matches it), sorted by name: what both
// sides of a bench process.
QStringList jobDocumentNames(const QString& corpus);

// Copies the documents of `corpus` into `folder`, `copies` times (each copy
// in a sub-folder of its own when more than one), writable; the copies' paths.
QStringList copyCorpus(const QString& corpus, const QString& folder, int copies = 1, const QStringList& names = {});

// A replace job over `files` with one line (match case, whole word, the body)
// per pair of search text and replacement, through the engine as the program
// runs it (its main thread in its event loop), Word restarted after every
// `restartEvery` documents (0: never); its time in seconds.
double runJob(const QStringList& files, const QList<QPair<QString, QString>>& lines, CountingWindow& window,
              int restartEvery = 0);

// A job settings file as the program saves one: a new job's defaults (the
// places a new line looks in: the body, headers and footers; Word restarted
// every 100 documents) with one line per pair of search text and
// replacement (match case, whole word), looking in the body alone when
// `bodyOnly`; no backup copies, sub-folders searched.
void writeJobFile(const QString& file, const QList<QPair<QString, QString>>& lines, bool bodyOnly = false);

// One run of the program itself.
struct ProgramRun {
    double seconds = 0;    // wall time, start to end of the process
    double cpuSeconds = 0; // user and system time of it and of the processes it waited for (its Word hosts)
    double minorFaults = 0; // the minor page faults of it and of the processes it waited for
    double majorFaults = 0; // the same for major page faults (pages read from disk)
    int exitCode = -1;
    QString summary;       // the line it printed at the end
    QString ending;        // how it ended when it did not exit: never started, a signal, past the hour
    QString errors;        // the end of what it wrote to its standard error
};

// A process a bench runs: its program, arguments, environment and folder.
struct Invocation {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    QString folder;
};

// Processes run at once, each to its end (an hour at most).
struct RunsAtOnce {
    QList<ProgramRun> runs; // each one's exit code (-1 when it did not end), summary and end (seconds)
    double seconds = 0;     // wall time from the first start to the last end
    double cpuSeconds = 0;  // processor time of them all and of the processes they waited for
    double minorFaults = 0;
    double majorFaults = 0;
};
RunsAtOnce runAtOnce(const QList<Invocation>& invocations);
// The one run of `runs`, with the times and faults of them all.
ProgramRun onlyRun(const RunsAtOnce& runs);

// The program as a user runs it unattended: `scribane /F=<job>
// /REPORT=<report> <folder> /G /Q` with no display and `home` as its home
// (its log is written there); -1 as the exit code when it did not end within
// an hour. `program` names another build of it than this one's.
Invocation programInvocation(const QString& job, const QString& folder, const QString& report, const QString& home,
                             const QString& program = QString());
ProgramRun runProgram(const QString& job, const QString& folder, const QString& report, const QString& home,
                      const QString& program = QString());

// A home where the program has run once (a job over an empty folder): the
// per-user files its first run on an account makes (samples, settings,
// folders) are there, its log and report are not. A user's nightly job runs
// on such an account; the first run's setup is paid once, not by every job.
void prepareInstalledHome(const QString& job, const QString& home);
// Copies the files and folders under `from` (hidden ones too) into `to`.
void copyFolderTree(const QString& from, const QString& to);

// The median of `values` (the lower of the middle two).
double median(QList<double> values);

// Runs both sides of one round, the first one first in even rounds, so
// neither side always finds the machine as the other left it.
template <typename First, typename Second>
void runInterleaved(int round, First&& first, Second&& second)
{
    if (round % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

// What the stand-in alone did over a list of documents.
struct StandInCounts {
    int done = 0;
    int failed = 0;
};

// The stand-in alone, as the engine calls Word for the same job: for every
// document Documents.Open; a protected one unprotected (without a password
// first, then with the job's); for each line on
// every body story, one Find.Execute with Replace:=wdReplaceAll (match case,
// whole word) on a copy of the story's range, fetched again after a line
// that found; with `headersAndFooters` the same on every header, then every
// footer, of its own (not linked to the previous section's); Save when
// something changed (protected again first); Close. Word quits at the end.
StandInCounts replaceWithStandIn(ole::OleObject application, const QStringList& files,
                                 const QList<QPair<QString, QString>>& lines, bool headersAndFooters = false);

// What one side of a program-against-stand-in bench took, a value a round.
struct SideRuns {
    QList<double> seconds;
    QList<double> cpuSeconds;
    QList<double> minorFaults;
    QList<double> majorFaults;
};

// The stand-in alone in a process of its own: this bench program started
// again as its stand-in side (see runStandInSideIfAsked), which makes the
// calls of replaceWithStandIn over `files` from its start, nothing read or
// warmed before in it. Timed as runProgram times the program, from the
// process's start to its end; malloc set as the program sets it for its Word
// hosts. Raises when the process fails.
struct StandInRun {
    ProgramRun run;
    StandInCounts counts;
};
StandInRun runStandInProcess(const QStringList& files, const QList<QPair<QString, QString>>& lines,
                             bool headersAndFooters);
// The stand-in side's process as runStandInProcess starts it, what it is
// to do written into `folder`; and the counts it printed (raises when it
// failed).
Invocation standInInvocation(const QStringList& files, const QList<QPair<QString, QString>>& lines,
                             bool headersAndFooters, const QString& folder);
StandInCounts standInCounts(const ProgramRun& run);

// First thing in a bench's main: the bench reads the local time zone as the
// program and its Word hosts do (platform::readLocalTimeZoneOnce), for its own
// Word stand-in; the programs it runs get the zone as the user left it, and
// set it themselves.
void readLocalTimeZoneAsTheProgramDoes();

// First thing in the main of a bench that calls runStandInProcess: in the
// process it starts, runs the stand-in side and gives its exit code; -1 in
// any other process.
int runStandInSideIfAsked(int argc, char** argv);

struct ProgramAgainstStandIn {
    SideRuns program;      // with its Word hosts
    SideRuns standIn;
    ProgramRun last;       // the program's last run
    StandInCounts counts;  // the stand-in's last run
    int documents = 0;
};

// A comparison on a quiet machine and on one whose every core is busy with
// the bench's own load (CoreLoad, started before a side's run and stopped
// after it).
struct QuietAndBusy {
    ProgramAgainstStandIn quiet;
    ProgramAgainstStandIn busy;
};

// The program as users run it (a job of `lines` as writeJobFile writes one,
// see runProgram; each run in a copy of an installed home of its own, see
// prepareInstalledHome) against the stand-in alone making the same calls in a
// process of its own (runStandInProcess; headers and footers too unless
// `bodyOnly`), each on fresh copies of the documents `names` of `corpus`
// (`copies` times), for `rounds` rounds, each round on the quiet and on the
// busy machine (which comes first alternates), the sides interleaved.
QuietAndBusy runProgramAgainstStandIn(const QString& corpus, const QStringList& names, int copies,
                                      const QList<QPair<QString, QString>>& lines, bool bodyOnly, int rounds);

// A header and one row a machine of the comparison: wall and processor time
// of both sides (medians), their ratios, page faults, and the start of the
// program's summary; each row begins with `label`.
void printComparisonHeader(const char* labelTitle);
void printComparisonRows(const QString& label, const QuietAndBusy& runs);
// Each round's own ratios, the program against the stand-in run beside it
// (wall and processor time), and their medians: how far the machine moved
// between rounds, which the medians of each side above do not show.
void printRoundRatios(const QuietAndBusy& runs);

// `jobs` runs at once of one side, each over fresh copies of its own.
struct Throughput {
    int jobs = 0;
    int documents = 0;     // of all the runs together
    double seconds = 0;    // the first start to the last end
    double cpuSeconds = 0; // all the runs' processes (the program's with its hosts)
    int failedRuns = 0;    // runs that did not end with exit code 0 (the program: 0 or 2)
};

// The program run 1, 2, 4 and 8 times at once (each in a copy of an
// installed home of its own), and the stand-in's process
// the same, interleaved, on a quiet machine; prints each count's documents
// per second and its throughput against one run at once.
void printThroughput(const QString& corpus, const QStringList& names, int copies,
                     const QList<QPair<QString, QString>>& lines, bool bodyOnly);

} // namespace scribane::bench
