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
//   floor:    libzip alone inflates word/document.xml, deflates it again at
//             level 6, copies every other entry compressed, writes a
//             temporary file and renames it over the copy (floor_side.h).
// Each side runs in a child process of its own, so each peak resident memory
// (VmHWM) is its own; which side goes first alternates by document.
// Prints per-document figures, documents per second for both, the ratio of
// total times (and of processor times, steadier on a busy machine), the
// median and p90 of the per-document ratios, and peak
// memory against the unpacked size of the parts the stand-in changed.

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
    qint64 floorSyncNs = 0;
    ChangedParts changed;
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

    // Both children are forked before Qt starts a thread.
    static int childArgc = 1;
    static char* childArgv[] = {argv[0], nullptr};
    SideProcess standInSide([&]() -> SideProcess::Job {
        static QCoreApplication app(childArgc, childArgv);
        word::registerWordStandIn();
        auto word = std::make_shared<ole::OleObject>(ole::createOleObject(QStringLiteral("Word.Application")));
        return [word, text, with, perHit](const QString& file) { return replaceInDocument(*word, file, text, with, perHit); };
    });
    SideProcess floorSide([]() -> SideProcess::Job {
        return [](const QString& file) {
            if (!rewriteWithLibzip(file))
                throw Exception(QStringLiteral("libzip could not rewrite the package"));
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

    std::vector<Row> rows;
    QStringList skipped;
    for (const QString& name : names) {
        const QString original = QDir(corpus).filePath(name);
        const QString standInCopy = work.filePath(QStringLiteral("standin/") + name);
        const QString floorCopy = work.filePath(QStringLiteral("floor/") + name);
        if (!freshCopy(original, standInCopy) || !freshCopy(original, floorCopy)) {
            skipped << name + QStringLiteral(": could not be copied");
            continue;
        }
        Row row;
        row.name = name;
        if (rows.size() % 2 == 0) {
            row.standIn = standInSide.run(standInCopy);
            row.floor = floorSide.run(floorCopy);
        } else {
            row.floor = floorSide.run(floorCopy);
            row.standIn = standInSide.run(standInCopy);
        }
        if (!row.standIn.ok || !row.floor.ok) {
            skipped << name + QStringLiteral(": ") + (row.standIn.ok ? QStringLiteral("floor: ") + row.floor.error : row.standIn.error);
            continue;
        }
        QElapsedTimer sync;
        sync.start();
        syncFileAndFolder(floorCopy);
        row.floorSyncNs = sync.nsecsElapsed();
        row.changed = changedParts(original, standInCopy);
        rows.push_back(row);
        QFile::remove(standInCopy);
        QFile::remove(floorCopy);
    }
    const SideTotals standInTotals = standInSide.finish();
    const SideTotals floorTotals = floorSide.finish();
    if (rows.empty()) {
        std::fprintf(stderr, "no document could be processed\n");
        return 1;
    }

    std::printf("%-50s %9s %9s %6s %6s %9s %9s %7s\n", "document", "stand-in", "floor", "ratio", "hits", "changed", "growth",
                "growth/");
    std::printf("%-50s %9s %9s %6s %6s %9s %9s %7s\n", "", "ms", "ms", "", "", "KiB", "KiB", "changed");
    qint64 standInNs = 0;
    qint64 floorNs = 0;
    qint64 floorSyncNs = 0;
    qint64 standInCpuNs = 0;
    qint64 floorCpuNs = 0;
    int changedDocuments = 0;
    std::vector<double> ratios;
    std::vector<double> memoryRatios;
    const Row* largest = nullptr;
    for (const Row& row : rows) {
        standInNs += row.standIn.ns;
        floorNs += row.floor.ns;
        floorSyncNs += row.floorSyncNs;
        standInCpuNs += row.standIn.cpuNs;
        floorCpuNs += row.floor.cpuNs;
        ratios.push_back(row.ratio());
        QString memoryRatio = QStringLiteral("-");
        if (row.changed.unpackedBytes > 0) {
            ++changedDocuments;
            const double r = double(row.growthKiB()) * 1024.0 / double(row.changed.unpackedBytes);
            memoryRatios.push_back(r);
            memoryRatio = QString::number(r, 'f', 1);
            if (!largest || row.changed.unpackedBytes > largest->changed.unpackedBytes)
                largest = &row;
        }
        std::printf("%-50s %9.2f %9.2f %6.2f %6d %9.0f %9ld %7s\n", qPrintable(row.name.left(50)), row.standIn.ns / 1e6,
                    row.floor.ns / 1e6, row.ratio(), row.standIn.changes, double(row.changed.unpackedBytes) / 1024.0, row.growthKiB(),
                    qPrintable(memoryRatio));
    }
    for (const QString& line : skipped)
        std::printf("skipped %s\n", qPrintable(line));

    const double n = double(rows.size());
    std::printf("\n\"%s\" -> \"%s\", whole word, match case, %s: %zu documents (%d changed, %lld skipped)\n", qPrintable(text),
                qPrintable(with), perHit ? "one Execute per hit (--per-hit)" : "one Execute per story, as the engine does", rows.size(),
                changedDocuments, static_cast<long long>(skipped.size()));
    std::printf("stand-in: %8.1f documents/s (%.1f ms in all)\n", n / (double(standInNs) / 1e9), double(standInNs) / 1e6);
    std::printf("floor:    %8.1f documents/s (%.1f ms in all)\n", n / (double(floorNs) / 1e9), double(floorNs) / 1e6);
    std::printf("ratio of total times stand-in/floor: %.2f\n", double(standInNs) / double(floorNs));
    std::printf("processor time: stand-in %.1f ms, floor %.1f ms, ratio %.2f\n", double(standInCpuNs) / 1e6,
                double(floorCpuNs) / 1e6, double(standInCpuNs) / double(std::max<qint64>(floorCpuNs, 1)));
    std::printf("per-document ratio: median %.2f, p90 %.2f\n", quantile(ratios, 0.5), quantile(ratios, 0.9));
    std::printf("(the floor does not sync; with the safe save's fsync of file and folder: %.1f ms in all, ratio %.2f)\n",
                double(floorNs + floorSyncNs) / 1e6, double(standInNs) / double(floorNs + floorSyncNs));
    std::printf("peak resident memory (VmHWM): stand-in %s (%s after start-up), floor %s (%s after start-up)\n",
                qPrintable(mib(standInTotals.peakKiB)), qPrintable(mib(standInTotals.startKiB)), qPrintable(mib(floorTotals.peakKiB)),
                qPrintable(mib(floorTotals.startKiB)));
    if (largest) {
        std::printf("per document, the stand-in's peak over its resident size before the document, to the unpacked size of the parts it "
                    "changed: median %.1f, p90 %.1f, max %.1f\n",
                    quantile(memoryRatios, 0.5), quantile(memoryRatios, 0.9), quantile(memoryRatios, 1.0));
        std::printf("  largest change (%s, %.0f KiB in %d parts): peak %s, growth %ld KiB, ratio %.1f\n", qPrintable(largest->name),
                    double(largest->changed.unpackedBytes) / 1024.0, largest->changed.count, qPrintable(mib(largest->standIn.peakKiB)),
                    largest->growthKiB(), double(largest->growthKiB()) * 1024.0 / double(largest->changed.unpackedBytes));
        const double changedKiB = double(largest->changed.unpackedBytes) / 1024.0;
        std::printf("peak memory to the unpacked size of the largest change: %s / %.1f MiB = %.1f (%.1f over the resident size "
                    "after start-up)\n",
                    qPrintable(mib(standInTotals.peakKiB)), changedKiB / 1024.0, double(standInTotals.peakKiB) / changedKiB,
                    double(standInTotals.peakKiB - standInTotals.startKiB) / changedKiB);
    }
    return 0;
}
