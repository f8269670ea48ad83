// bench_job_replace [corpus-folder] [word] [--host] [--copies N]
//
// Over two copies of the corpus (each in its own temporary folder; with
// --copies, each document N times, so the job's own start is spread):
//   job:      a replace job of the word (match case, whole word) through the
//             engine: the scan of the list of files, the job thread, the Word
//             stand-in, one row per document into a window that counts them;
//   stand-in: the same calls to Word made directly (replaceWithStandIn):
//             for every document Documents.Open, protection taken off as the
//             engine does, one Find.Execute with Replace:=wdReplaceAll on
//             every body story, Save when something changed, Close.
// Two rounds on fresh copies; prints documents per second and processor
// time (this process's, and its Word hosts') for both (the better round of
// each) and the job's overhead in percent. With --host the
// job reaches Word through a host process, as the program runs it, and the
// stand-in stays in this process; the round trips to the host are counted.
// Last, the start of an empty job (no documents): with --host, the host's
// start is in it. With --host the job also runs once more with Word
// restarted before every document, which gives the cost of one restart.
//
// With --host, first the program itself as users run it: `scribane /F=job
// /REPORT=r.xml <folder> /G /Q` as a process with no display, in a copy of
// a home where it has run once before (as a user's nightly job runs), the job's
// defaults (its lines look in the body, headers and footers; Word restarted
// every 100 documents; report and log written), beside the stand-in alone
// making the same calls (every body story, header and footer) in a process
// of its own started for the round, as the program's is; each on fresh
// copies of the same documents (those the job's file type takes); five
// rounds, each on a quiet machine and with every core kept busy by the
// bench's own threads (one per core at normal priority), the sides
// interleaved (which goes first alternates), the medians of wall and
// processor time (each process with those it waited for: the program's Word
// hosts) compared, and each round's own ratios beside them (the machine's
// speed moves between rounds). Then the throughput of 1, 2, 4 and 8 runs at once of the
// program, and of the stand-in's process, each over a copy of its own.

#include "bench/job_support/core_load.h"
#include "bench/job_support/job_support.h"
#include "foundation/files/environment.h"
#include "jobmodel/settings.h"
#include "platform/ole/progid.h"
#include "platform/olehost/host_connection.h"
#include "platform/olehost/word_host_program.h"
#include "platform/word/word_registration.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <thread>

using namespace scribane;
using namespace scribane::bench;

namespace {

// The program against the stand-in alone over `copies` copies of the corpus,
// on a quiet and on a busy machine; then 1, 2, 4 and 8 runs at once.
void programAgainstStandIn(const QString& corpus, const QString& word, int copies)
{
    constexpr int Rounds = 5;
    const QList<QPair<QString, QString>> lines{{word, QStringLiteral("zqx")}};
    const QStringList names = jobDocumentNames(corpus);
    const QuietAndBusy runs = runProgramAgainstStandIn(corpus, names, copies, lines, false, Rounds);
    std::printf("the program as a process on an account where it has run before (default places, report and log, Word "
                "restarted every 100 documents) against "
                "the stand-in alone making the same calls in a process of its own; the corpus %d time(s), %d documents, "
                "medians of %d, each round on a quiet machine and with every core busy (%u threads of the bench's "
                "own), the sides interleaved; processor time: the process and those it waited for (the program's Word "
                "hosts)\n",
                copies, runs.quiet.documents, Rounds, std::max(1u, std::thread::hardware_concurrency()));
    printComparisonHeader("job");
    printComparisonRows(QStringLiteral("one line"), runs);
    printRoundRatios(runs);
    std::printf("the program's exit code %d; the stand-in: %d done, %d failed\n\n", runs.quiet.last.exitCode,
                runs.quiet.counts.done, runs.quiet.counts.failed);
    std::printf("jobs at once, each the program (or the stand-in's process) over a copy of its own of the corpus %d "
                "time(s), on a quiet machine\n",
                copies);
    printThroughput(corpus, names, copies, lines, false);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    scribane::bench::readLocalTimeZoneAsTheProgramDoes();
    if (const int standInSide = runStandInSideIfAsked(argc, argv); standInSide >= 0)
        return standInSide;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../shared/corpus/docx");
    const QString word = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("which");
    bool throughHost = false;
    int copies = 1;
    for (int i = 3; i < argc; ++i) {
        if (qstrcmp(argv[i], "--host") == 0)
            throughHost = true;
        else if (qstrcmp(argv[i], "--copies") == 0 && i + 1 < argc)
            copies = std::max(1, std::atoi(argv[++i]));
    }
    setEnvironment(std::make_shared<BenchEnvironment>());
    RegisterJobModelClasses();
    word::registerWordStandIn();
    // The stand-in alone always runs in this process; the job finds Word
    // through the host program when it is registered (as the program does).
    const auto inProcessWord = [] { return ole::createInProcessOleObject(QStringLiteral("Word.Application")); };
    if (throughHost) {
        programAgainstStandIn(corpus, word, copies);
        std::fflush(stdout);
        olehost::registerWordHostProgram(QStringLiteral(SCRIBANE_WORD_HOST));
    }

    // Two rounds on fresh copies, the stand-in first in the first round and
    // the job first in the second; the better time of each counts.
    double jobSeconds = 1e9;
    double restartingJobSeconds = 1e9;
    double standInSeconds = 1e9;
    double jobCpu = 1e9;
    double standInCpu = 1e9;
    CountingWindow window;
    int done = 0;
    int failed = 0;
    QElapsedTimer clock;
    QStringList jobFiles;
    std::uint64_t roundTrips = 0;
    for (int round = 0; round < 2; ++round) {
        QTemporaryDir jobFolder;
        QTemporaryDir standInFolder;
        jobFiles = copyCorpus(corpus, jobFolder.path(), copies);
        const QStringList standInFiles = copyCorpus(corpus, standInFolder.path(), copies);
        if (jobFiles.isEmpty()) {
            std::fprintf(stderr, "no documents in %s\n", qPrintable(corpus));
            return 1;
        }
        auto runStandIn = [&] {
            const ProcessorTime cpuBefore = processorTimeNow();
            clock.restart();
            const StandInCounts counts = replaceWithStandIn(inProcessWord(), standInFiles, {{word, QStringLiteral("zqx")}});
            done = counts.done;
            failed = counts.failed;
            standInSeconds = std::min(standInSeconds, clock.nsecsElapsed() / 1e9);
            standInCpu = std::min(standInCpu, processorSeconds(cpuBefore, processorTimeNow()));
        };
        auto timeJob = [&] {
            const std::uint64_t before = olehost::roundTripsOfAllConnections();
            const ProcessorTime cpuBefore = processorTimeNow();
            jobSeconds = std::min(jobSeconds, runJob(jobFiles, {{word, QStringLiteral("zqx")}}, window));
            jobCpu = std::min(jobCpu, processorSeconds(cpuBefore, processorTimeNow()));
            roundTrips = olehost::roundTripsOfAllConnections() - before;
        };
        if (round == 0) {
            runStandIn();
            timeJob();
        } else {
            timeJob();
            runStandIn();
        }
        // Through a host, the same job once more on fresh copies with Word
        // restarted before every document: what a restart costs (one round).
        if (throughHost && round == 0) {
            QTemporaryDir restartFolder;
            const QStringList restartFiles = copyCorpus(corpus, restartFolder.path(), copies);
            CountingWindow restartWindow;
            restartingJobSeconds =
                std::min(restartingJobSeconds, runJob(restartFiles, {{word, QStringLiteral("zqx")}}, restartWindow, 1));
        }
    }
    CountingWindow emptyWindow;
    double emptySeconds = 1e9;
    for (int round = 0; round < 3; ++round)
        emptySeconds = std::min(emptySeconds, runJob({}, {{word, QStringLiteral("zqx")}}, emptyWindow));

    const int documents = int(jobFiles.size());
    std::printf("Word: the job's %s, the stand-in's in this process; the corpus %d time(s)\n",
                throughHost ? "in a host process" : "in this process", copies);
    std::printf("documents: %d (job rows: %d changed, %d not changed, %d errors; stand-in: %d done, %d failed)\n",
                documents, window.changed, window.notChanged, window.errors, done, failed);
    std::printf("job:      %.3f s, %.1f documents/s, processor %.3f s%s\n", jobSeconds, documents / jobSeconds, jobCpu,
                throughHost ? " (this process and the Word hosts it waited for)" : "");
    std::printf("stand-in: %.3f s, %.1f documents/s, processor %.3f s\n", standInSeconds, documents / standInSeconds,
                standInCpu);
    std::printf("job overhead: %.1f %% (job / stand-in: %.2f)\n", (jobSeconds - standInSeconds) / standInSeconds * 100.0,
                jobSeconds / standInSeconds);
    if (throughHost) {
        std::printf("round trips to the host: %llu, %.1f per document\n", static_cast<unsigned long long>(roundTrips),
                    double(roundTrips) / std::max(documents, 1));
        std::printf("restart:  %.1f ms per restart of Word (%d restarts, one before every document)\n",
                    (restartingJobSeconds - jobSeconds) / documents * 1000.0, documents);
    }
    std::printf("an empty job's start: %.3f s\n", emptySeconds);
    std::printf("last status: %s\n", qPrintable(window.lastStatus));
    return 0;
}
