// bench_glossary_replace [corpus-folder] [--host] [--max N]
//
// A glossary: 1, 10, 100 and 1,000 search lines (words taken from the
// documents themselves, each replaced by its capitals; match case, whole
// word, the body) in one replace job through the engine over 50 corpus
// documents, fresh copies for each size. Beside it, the floor of one pass of
// one alternation regex of the same 1,000 words over the same story texts
// (read once beforehand), replacing each hit by its capitals. Prints each
// size's wall and processor time (this process's and that of the Word
// hosts it waited for), its cost per line and document, and the 1,000 lines against
// two passes: that regex floor, and the program's own single pass over the
// same documents, a job of one line (open, one search of each story, save
// what changed). Beside each size, the stand-in alone making the same calls
// to Word in this process (see replaceWithStandIn): the floor of a job whose
// lines each search every story. A job cannot apply the glossary as one alternation: Perl
// lines search names, addresses, properties and code, never Word's text,
// and Word's own patterns have no alternation. With --host the job reaches
// Word through a host process; --max leaves out the glossaries longer than
// N lines. With --host each size also shows its round trips to the host
// per document, and first the 1,000 lines run through the program itself as
// users run it (a process, the places the lines look in: the body alone,
// then with headers and footers) against the stand-in alone making the same
// calls in a process of its own, both from their start (medians of five
// interleaved rounds on fresh copies, each round on a quiet machine and
// with every core kept busy by the bench's own threads, one per core at
// normal priority; wall and processor time of both sides).

#include "bench/job_support/core_load.h"
#include "bench/job_support/job_support.h"
#include "bench/stand_in_calls.h"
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
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

// The first `size` words of the glossary, each replaced by itself in capitals.
QList<QPair<QString, QString>> glossaryLines(const QStringList& glossary, int size)
{
    QList<QPair<QString, QString>> lines;
    for (int i = 0; i < size; ++i)
        lines.append({glossary[i], glossary[i].toUpper()});
    return lines;
}

using namespace scribane;
using namespace scribane::bench;
using ole::OleObject;

constexpr int Documents = 50;
constexpr int LargestGlossary = 1000;

// The texts of the body stories (main text, notes, comments, text frames).
QStringList storyTexts(const OleObject& word, const QString& file)
{
    QStringList texts;
    const OleObject doc = word.getObject(QStringLiteral("Documents"))
                              .call(QStringLiteral("Open"), {file, false, true})
                              .toObject();
    searchBodyStories(doc, [&texts](const OleObject& story) {
        texts << story.get(QStringLiteral("Text")).toString();
        return 0;
    });
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    return texts;
}

// One pass of one alternation of the words over the texts, each hit
// replaced by its capitals; the hits.
int alternationPass(const QStringList& texts, const QStringList& words)
{
    QStringList escaped;
    for (const QString& word : words)
        escaped << QRegularExpression::escape(word);
    const QRegularExpression pattern(QStringLiteral("\\b(?:") + escaped.join(QLatin1Char('|')) + QStringLiteral(")\\b"));
    int hits = 0;
    for (const QString& text : texts) {
        QString out;
        out.reserve(text.size());
        qsizetype at = 0;
        for (auto it = pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            out += QStringView(text).mid(at, match.capturedStart() - at);
            out += match.captured().toUpper();
            at = match.capturedEnd();
            ++hits;
        }
        out += QStringView(text).mid(at);
    }
    return hits;
}

// One glossary through the program and through the stand-in alone: the
// medians of five interleaved rounds on fresh copies, on a quiet and on a
// busy machine.
void programAgainstStandIn(const QString& corpus, const QStringList& names, const QList<QPair<QString, QString>>& lines,
                           bool bodyOnly)
{
    constexpr int Rounds = 5;
    const QuietAndBusy runs = runProgramAgainstStandIn(corpus, names, 1, lines, bodyOnly, Rounds);
    printComparisonRows(QStringLiteral("%1 lines, %2").arg(lines.size()).arg(bodyOnly ? QStringLiteral("body")
                                                                                      : QStringLiteral("default places")),
                        runs);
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
    QString corpus = QStringLiteral("../shared/corpus/docx");
    bool throughHost = false;
    int most = LargestGlossary;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--host") == 0)
            throughHost = true;
        else if (qstrcmp(argv[i], "--max") == 0 && i + 1 < argc)
            most = std::atoi(argv[++i]);
        else
            corpus = QString::fromLocal8Bit(argv[i]);
    }
    setEnvironment(std::make_shared<BenchEnvironment>());
    RegisterJobModelClasses();
    word::registerWordStandIn();

    // The first 50 documents a job takes that open, their story texts, and the words.
    const OleObject word = ole::createInProcessOleObject(QStringLiteral("Word.Application"));
    QStringList names;
    QStringList texts;
    for (const QString& name : jobDocumentNames(corpus)) {
        if (names.size() == Documents)
            break;
        try {
            texts << storyTexts(word, QDir(corpus).filePath(name));
            names << name;
        } catch (const Exception&) {
        }
    }
    if (names.isEmpty()) {
        std::fprintf(stderr, "no documents in %s\n", qPrintable(corpus));
        return 1;
    }
    QStringList glossary;
    QSet<QString> seen;
    const QRegularExpression wordPattern(QStringLiteral("\\b[A-Za-z]{4,}\\b"));
    for (const QString& text : texts) {
        for (auto it = wordPattern.globalMatch(text); it.hasNext() && glossary.size() < LargestGlossary;) {
            const QString found = it.next().captured();
            if (!seen.contains(found) && found != found.toUpper()) {
                seen.insert(found);
                glossary << found;
            }
        }
    }

    double passSeconds = 1e9;
    int passHits = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer clock;
        clock.start();
        passHits = alternationPass(texts, glossary);
        passSeconds = std::min(passSeconds, clock.nsecsElapsed() / 1e9);
    }

    if (throughHost) {
        std::printf("the program as a process on an account where it has run before against the stand-in alone making the same calls in a process of its own; "
                    "%lld documents, medians of 5, each round on a quiet machine and with every core busy (%u threads "
                    "of the bench's own), the sides interleaved; processor time: the process and those it waited for "
                    "(the program's Word hosts)\n",
                    static_cast<long long>(names.size()), std::max(1u, std::thread::hardware_concurrency()));
        printComparisonHeader("glossary");
        for (const int size : {1, 10, 100, 1000}) {
            if (size > glossary.size() || size > most)
                break;
            const QList<QPair<QString, QString>> lines = glossaryLines(glossary, size);
            programAgainstStandIn(corpus, names, lines, false);
            if (size == LargestGlossary || size == most)
                programAgainstStandIn(corpus, names, lines, true);
        }
        std::printf("\n");
        olehost::registerWordHostProgram(QStringLiteral(SCRIBANE_WORD_HOST));
    }
    std::printf("Word: %s; %lld documents, %lld story texts, %lld words\n",
                throughHost ? "a host process" : "in this process", static_cast<long long>(names.size()),
                static_cast<long long>(texts.size()), static_cast<long long>(glossary.size()));
    std::printf("one pass of one alternation of %lld words: %.3f s (%d hits)\n", static_cast<long long>(glossary.size()),
                passSeconds, passHits);
    std::printf("%7s %10s %10s %14s %8s %8s %8s %10s %11s %11s %9s %9s\n", "lines", "job s", "job proc", "ms/line/doc",
                "changed", "same", "errors", "trips/doc", "stand-in s", "s-in proc", "job/s-in", "proc");
    double largestSeconds = 0;
    double largestStandInSeconds = 0;
    double oneLineSeconds = 0;
    for (const int size : {1, 10, 100, 1000}) {
        if (size > glossary.size() || size > most)
            break;
        const QList<QPair<QString, QString>> lines = glossaryLines(glossary, size);
        // The one-line pass is the floor the glossary is set against: its
        // best of three (the first job of a process also pays its start).
        double seconds = 1e9;
        double cpuSeconds = 1e9;
        CountingWindow window;
        QStringList files;
        std::uint64_t trips = 0;
        for (int round = 0; round < (size == 1 ? 3 : 1); ++round) {
            QTemporaryDir folder;
            files = copyCorpus(corpus, folder.path(), 1, names);
            const std::uint64_t tripsBefore = olehost::roundTripsOfAllConnections();
            const ProcessorTime cpuBefore = processorTimeNow();
            seconds = std::min(seconds, runJob(files, lines, window));
            cpuSeconds = std::min(cpuSeconds, processorSeconds(cpuBefore, processorTimeNow()));
            trips = olehost::roundTripsOfAllConnections() - tripsBefore;
        }
        // The stand-in alone over fresh copies: the better of two rounds.
        double standInSeconds = 1e9;
        double standInCpu = 1e9;
        for (int round = 0; round < 2; ++round) {
            QTemporaryDir folder;
            const QStringList standInFiles = copyCorpus(corpus, folder.path(), 1, names);
            const ProcessorTime cpuBefore = processorTimeNow();
            QElapsedTimer clock;
            clock.start();
            replaceWithStandIn(ole::createInProcessOleObject(QStringLiteral("Word.Application")), standInFiles, lines);
            standInSeconds = std::min(standInSeconds, clock.nsecsElapsed() / 1e9);
            standInCpu = std::min(standInCpu, processorSeconds(cpuBefore, processorTimeNow()));
        }
        largestSeconds = seconds;
        largestStandInSeconds = standInSeconds;
        if (size == 1)
            oneLineSeconds = seconds;
        std::printf("%7d %10.3f %10.3f %14.3f %8d %8d %8d %10.1f %11.3f %11.3f %9.2f %9.2f\n", size, seconds, cpuSeconds,
                    seconds * 1000.0 / size / double(files.size()), window.changed, window.notChanged, window.errors,
                    double(trips) / double(files.size()), standInSeconds, standInCpu, seconds / standInSeconds,
                    cpuSeconds / std::max(standInCpu, 1e-9));
    }
    std::printf("the largest glossary run against the one regex pass: %.1f\n", largestSeconds / passSeconds);
    std::printf("the stand-in alone, the largest glossary, against the one regex pass: %.1f\n",
                largestStandInSeconds / passSeconds);
    if (oneLineSeconds > 0)
        std::printf("the largest glossary run against the program's one-line pass: %.1f\n",
                    largestSeconds / oneLineSeconds);
    return 0;
}
