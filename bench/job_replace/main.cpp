// bench_job_replace [corpus-folder] [word] [--host] [--copies N]
//
// Over two copies of the corpus (each in its own temporary folder; with
// --copies, each document N times, so the job's own start is spread):
//   job:      a replace job of the word (match case, whole word) through the
//             engine: the scan of the list of files, the job thread, the Word
//             stand-in, one row per document into a window that counts them;
//   stand-in: for every document, Documents.Open, the same replace (one
//             Find.Execute with Replace:=wdReplaceAll on every body story, as
//             the engine does), Save when something changed, Close.
// Two rounds on fresh copies; prints documents per second for both (the
// better round of each) and the job's overhead in percent. With --host the
// job reaches Word through a host process, as the program runs it, and the
// stand-in stays in this process; the round trips to the host are counted.
// Last, the start of an empty job (no documents): with --host, the host's
// start is in it. With --host the job also runs once more with Word
// restarted before every document, which gives the cost of one restart.

#include "bench/job_support/job_support.h"
#include "foundation/files/environment.h"
#include "jobmodel/settings.h"
#include "platform/ole/progid.h"
#include "platform/olehost/host_connection.h"
#include "platform/olehost/word_host_program.h"
#include "platform/rtl/exception.h"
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

namespace {

using namespace scribane;
using namespace scribane::bench;
using ole::OleObject;

int replaceInStory(const OleObject& story, const QString& word)
{
    const OleObject find = story.getObject(QStringLiteral("Find"));
    find.call(QStringLiteral("ClearFormatting"));
    find.getObject(QStringLiteral("Replacement")).call(QStringLiteral("ClearFormatting"));
    const QList<ole::NamedArgument> arguments = {
        {QStringLiteral("FindText"), word},         {QStringLiteral("MatchCase"), true},
        {QStringLiteral("MatchWholeWord"), true},  {QStringLiteral("MatchWildcards"), false},
        {QStringLiteral("MatchSoundsLike"), false}, {QStringLiteral("MatchAllWordForms"), false},
        {QStringLiteral("Forward"), true},          {QStringLiteral("Wrap"), std::int32_t(1)},
        {QStringLiteral("Format"), false},          {QStringLiteral("ReplaceWith"), QStringLiteral("zqx")},
        {QStringLiteral("Replace"), std::int32_t(2)},
    };
    return find.call(QStringLiteral("Execute"), {}, arguments).toBool() ? 1 : 0;
}

// The stand-in alone; returns the documents it could process.
int standIn(OleObject application, const QStringList& files, const QString& word, int& failed)
{
    int done = 0;
    for (const QString& file : files) {
        try {
            OleObject doc = application.getObject(QStringLiteral("Documents"))
                                .call(QStringLiteral("Open"), {file, false, false, false, QStringLiteral("zorph"), QString(),
                                                               false, QStringLiteral("zorph"), QString(), std::int32_t(0)})
                                .toObject();
            const int protection = doc.get(QStringLiteral("ProtectionType")).toInt();
            if (protection != -1)
                doc.call(QStringLiteral("Unprotect"), {QStringLiteral("zorph")});
            int changes = 0;
            OleObject stories = doc.getObject(QStringLiteral("StoryRanges"));
            for (int type = 1; type <= 5; ++type) {
                // A story type the document lacks is an answer, as the engine asks.
                const ole::OleAnswer item = stories.tryCall(QStringLiteral("Item"), {std::int32_t(type)});
                if (item.failed())
                    continue;
                try {
                    for (OleObject story = item.value.toObject(); story; story = story.getObject(QStringLiteral("NextStoryRange")))
                        changes += replaceInStory(story, word);
                } catch (const Exception&) {
                }
            }
            if (changes > 0) {
                if (protection != -1)
                    doc.call(QStringLiteral("Protect"), {}, {{QStringLiteral("Type"), std::int32_t(protection)}});
                doc.call(QStringLiteral("Save"));
            }
            doc.call(QStringLiteral("Close"), {std::int32_t(0)});
            ++done;
        } catch (const Exception&) {
            ++failed;
        }
    }
    application.call(QStringLiteral("Quit"));
    return done;
}

} // namespace

int main(int argc, char** argv)
{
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
    if (throughHost)
        olehost::registerWordHostProgram(QStringLiteral(SCRIBANE_WORD_HOST));

    // Two rounds on fresh copies, the stand-in first in the first round and
    // the job first in the second; the better time of each counts.
    double jobSeconds = 1e9;
    double restartingJobSeconds = 1e9;
    double standInSeconds = 1e9;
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
            failed = 0;
            clock.restart();
            done = standIn(inProcessWord(), standInFiles, word, failed);
            standInSeconds = std::min(standInSeconds, clock.nsecsElapsed() / 1e9);
        };
        auto timeJob = [&] {
            const std::uint64_t before = olehost::roundTripsOfAllConnections();
            jobSeconds = std::min(jobSeconds, runJob(jobFiles, {{word, QStringLiteral("zqx")}}, window));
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
    std::printf("job:      %.3f s, %.1f documents/s\n", jobSeconds, documents / jobSeconds);
    std::printf("stand-in: %.3f s, %.1f documents/s\n", standInSeconds, documents / standInSeconds);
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
