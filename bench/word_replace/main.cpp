// bench_word_replace [--per-hit] [corpus-folder] [word] [replacement]
//
// The Word stand-in against the floor of a plain libzip rewrite, document by
// document, interleaved in one run. For every document of the corpus (by
// default ../shared/corpus/docx, "the" replaced by "THE"), two fresh copies:
//   stand-in: Documents.Open, the word replaced (whole word, match case) in
//             every story with the calls the engine makes (one Execute
//             with Replace:=wdReplaceAll per story), Save when something
//             changed, Close (stand_in_side.h); with --per-hit, one Execute
//             per occurrence instead;
//   floor:    libzip alone inflates word/document.xml; for a document the
//             stand-in writes, it also deflates it again at level 6, copies
//             every other entry compressed, writes a temporary file, renames
//             it over the copy and syncs file and folder, the same durable
//             work as the stand-in's safe save (floor_side.h).
// Which documents the stand-in writes is learnt from an untimed run of the
// stand-in on a third copy, in a process of its own: the timed stand-in
// meets each document for the first time, its memory not yet faulted in.
// Each side runs in a child process of its own, so each peak resident memory
// (VmHWM) is its own; which side goes first alternates by document.
// Prints per-document figures, documents per second for both, the ratio of
// total times (and of processor times, steadier on a busy machine), each
// side's minor page faults, the
// median and p90 of the per-document ratios over the documents both sides
// write, and peak memory against the unpacked size of the largest story
// part each document reads, with the document the highest peak came in.

#include "bench/word_replace/changed_parts.h"
#include "bench/word_replace/floor_side.h"
#include "bench/word_replace/side_process.h"
#include "bench/word_replace/stand_in_side.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"
#include "platform/word/word_registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using namespace scribane;
using namespace scribane::bench;

struct Row {
    QString name;
    SideResult standIn;
    SideResult floor;
    bool written = false;
    ChangedParts changed;
    qint64 largestRead = 0;
    double ratio() const { return double(standIn.ns) / double(std::max<qint64>(floor.ns, 1)); }
    long growthKiB() const { return std::max(0L, standIn.peakKiB - standIn.residentKiB); }
};

// The value at fraction `q` of a sorted list (nearest rank).
double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(q * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

bool freshCopy(const QString& from, const QString& to)
{
    QFile::remove(to);
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

QString mib(long kib)
{
    return QString::number(double(kib) / 1024.0, 'f', 1) + QStringLiteral(" MiB");
}

} // namespace

int main(int argc, char** argv)
{
    // "--per-hit": one Execute per occurrence instead of the engine's one per story.
    const bool perHit = argc > 1 && qstrcmp(argv[1], "--per-hit") == 0;
    if (perHit) {
        --argc;
        ++argv;
    }
    const QString text = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("the");
    const QString with = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("THE");

    // The children are forked before Qt starts a thread.
    static int childArgc = 1;
    static char* childArgv[] = {argv[0], nullptr};
    const auto standInSetUp = [&]() -> SideProcess::Job {
        static QCoreApplication app(childArgc, childArgv);
        word::registerWordStandIn();
        auto word = std::make_shared<ole::OleObject>(ole::createOleObject(QStringLiteral("Word.Application")));
        return [word, text, with, perHit](const QString& file) { return replaceInDocument(*word, file, text, with, perHit); };
    };
    SideProcess standInSide(standInSetUp);
    SideProcess learningSide(standInSetUp);
    // The floor's job is "w:<file>" for a document the stand-in writes,
    // "r:<file>" for one it only reads.
    SideProcess floorSide([]() -> SideProcess::Job {
        return [](const QString& job) {
            const QString file = job.mid(2);
            if (job.startsWith(QLatin1String("r:"))) {
                if (!readWithLibzip(file))
                    throw Exception(QStringLiteral("libzip could not read the package"));
                return 0;
            }
            if (!rewriteWithLibzip(file))
                throw Exception(QStringLiteral("libzip could not rewrite the package"));
            syncFileAndFolder(file);
            return 1;
        };
    });

    QCoreApplication app(argc, argv);
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("../shared/corpus/docx");
    const QStringList names = QDir(corpus).entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no documents in %s\n", qPrintable(corpus));
        return 1;
    }
    QTemporaryDir work;
    QDir(work.path()).mkdir(QStringLiteral("standin"));
    QDir(work.path()).mkdir(QStringLiteral("floor"));
    QDir(work.path()).mkdir(QStringLiteral("first"));

    std::vector<Row> rows;
    QStringList skipped;
    for (const QString& name : names) {
        const QString original = QDir(corpus).filePath(name);
        const QString standInCopy = work.filePath(QStringLiteral("standin/") + name);
        const QString floorCopy = work.filePath(QStringLiteral("floor/") + name);
        const QString firstCopy = work.filePath(QStringLiteral("first/") + name);
        if (!freshCopy(original, standInCopy) || !freshCopy(original, floorCopy) || !freshCopy(original, firstCopy)) {
            skipped << name + QStringLiteral(": could not be copied");
            continue;
        }
        Row row;
        row.name = name;
        const SideResult first = learningSide.run(firstCopy);
        row.written = first.ok && first.changes > 0;
        QFile::remove(firstCopy);
        const QString floorJob = (row.written ? QStringLiteral("w:") : QStringLiteral("r:")) + floorCopy;
        if (rows.size() % 2 == 0) {
            row.standIn = standInSide.run(standInCopy);
            row.floor = floorSide.run(floorJob);
        } else {
            row.floor = floorSide.run(floorJob);
            row.standIn = standInSide.run(standInCopy);
        }
        if (!row.standIn.ok || !row.floor.ok) {
            skipped << name + QStringLiteral(": ") + (row.standIn.ok ? QStringLiteral("floor: ") + row.floor.error : row.standIn.error);
            continue;
        }
        row.changed = changedParts(original, standInCopy);
        row.largestRead = largestStoryPart(original);
        rows.push_back(row);
        QFile::remove(standInCopy);
        QFile::remove(floorCopy);
    }
    const SideTotals standInTotals = standInSide.finish();
    const SideTotals floorTotals = floorSide.finish();
    learningSide.finish();
    if (rows.empty()) {
        std::fprintf(stderr, "no document could be processed\n");
        return 1;
    }

    std::printf("%-50s %9s %9s %6s %6s %9s %9s %7s %8s %8s\n", "document", "stand-in", "floor", "ratio", "hits", "read",
                "growth", "growth/", "faults", "faults");
    std::printf("%-50s %9s %9s %6s %6s %9s %9s %7s %8s %8s\n", "", "ms", "ms", "", "", "KiB", "KiB", "read", "stand-in",
                "floor");
    qint64 standInNs = 0;
    qint64 floorNs = 0;
    qint64 standInCpuNs = 0;
    qint64 floorCpuNs = 0;
    long standInFaults = 0;
    long floorFaults = 0;
    int changedDocuments = 0;
    std::vector<double> ratios;
    std::vector<double> memoryRatios;
    const Row* largest = nullptr;
    const Row* highest = nullptr; // the document during which the stand-in's peak was highest
    for (const Row& row : rows) {
        if (!highest || row.standIn.peakKiB > highest->standIn.peakKiB)
            highest = &row;
        standInNs += row.standIn.ns;
        floorNs += row.floor.ns;
        standInCpuNs += row.standIn.cpuNs;
        floorCpuNs += row.floor.cpuNs;
        standInFaults += row.standIn.pageFaults;
        floorFaults += row.floor.pageFaults;
        if (row.written)
            ratios.push_back(row.ratio());
        if (row.changed.unpackedBytes > 0)
            ++changedDocuments;
        QString memoryRatio = QStringLiteral("-");
        if (row.largestRead > 0) {
            const double r = double(row.growthKiB()) * 1024.0 / double(row.largestRead);
            memoryRatios.push_back(r);
            memoryRatio = QString::number(r, 'f', 1);
            if (!largest || row.largestRead > largest->largestRead)
                largest = &row;
        }
        std::printf("%-50s %9.2f %9.2f %6.2f %6d %9.0f %9ld %7s %8ld %8ld\n", qPrintable(row.name.left(50)),
                    row.standIn.ns / 1e6, row.floor.ns / 1e6, row.ratio(), row.standIn.changes, double(row.largestRead) / 1024.0,
                    row.growthKiB(), qPrintable(memoryRatio), row.standIn.pageFaults, row.floor.pageFaults);
    }
    for (const QString& line : skipped)
        std::printf("skipped %s\n", qPrintable(line));

    const double n = double(rows.size());
    std::printf("\n\"%s\" -> \"%s\", whole word, match case, %s: %zu documents (%d changed, %lld skipped)\n", qPrintable(text),
                qPrintable(with), perHit ? "one Execute per hit (--per-hit)" : "one Execute per story, as the engine does", rows.size(),
                changedDocuments, static_cast<long long>(skipped.size()));
    std::printf("stand-in: %8.1f documents/s (%.1f ms in all)\n", n / (double(standInNs) / 1e9), double(standInNs) / 1e6);
    std::printf("floor:    %8.1f documents/s (%.1f ms in all)\n", n / (double(floorNs) / 1e9), double(floorNs) / 1e6);
    std::printf("ratio of total times stand-in/floor (the same durable saves): %.2f\n", double(standInNs) / double(floorNs));
    std::printf("processor time: stand-in %.1f ms, floor %.1f ms, ratio %.2f\n", double(standInCpuNs) / 1e6,
                double(floorCpuNs) / 1e6, double(standInCpuNs) / double(std::max<qint64>(floorCpuNs, 1)));
    std::printf("minor page faults: stand-in %ld, floor %ld (ratio %.2f)\n", standInFaults, floorFaults,
                double(standInFaults) / double(std::max(floorFaults, 1L)));
    std::printf("per-document ratio over the %zu documents both sides write: median %.2f, p90 %.2f\n", ratios.size(),
                quantile(ratios, 0.5), quantile(ratios, 0.9));
    std::printf("peak resident memory (VmHWM): stand-in %s (%s after start-up), floor %s (%s after start-up)\n",
                qPrintable(mib(standInTotals.peakKiB)), qPrintable(mib(standInTotals.startKiB)), qPrintable(mib(floorTotals.peakKiB)),
                qPrintable(mib(floorTotals.startKiB)));
    if (largest) {
        std::printf("per document, the stand-in's peak over its resident size before the document, to the unpacked size of the "
                    "largest story part it reads: median %.1f, p90 %.1f, max %.1f\n",
                    quantile(memoryRatios, 0.5), quantile(memoryRatios, 0.9), quantile(memoryRatios, 1.0));
        const double readKiB = double(largest->largestRead) / 1024.0;
        std::printf("  largest part read (%s, %.0f KiB): peak %s, growth %ld KiB, ratio %.1f\n", qPrintable(largest->name), readKiB,
                    qPrintable(mib(largest->standIn.peakKiB)), largest->growthKiB(), double(largest->growthKiB()) / readKiB);
        std::printf("  highest peak of a timed document (%s, largest part read %.0f KiB): %s\n", qPrintable(highest->name),
                    double(highest->largestRead) / 1024.0, qPrintable(mib(highest->standIn.peakKiB)));
        std::printf("peak memory to the largest part read: %s / %.1f MiB = %.1f (%.1f over the resident size after start-up)\n",
                    qPrintable(mib(standInTotals.peakKiB)), readKiB / 1024.0, double(standInTotals.peakKiB) / readKiB,
                    double(standInTotals.peakKiB - standInTotals.startKiB) / readKiB);
    }
    return 0;
}
