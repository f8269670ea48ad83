// bench_search_line_memory [lines]
//
// What a search line costs in memory: 100,000 lines (or the count given),
// each with its own search text and replacement, made into a job's list as
// a pasted glossary makes them, then the settings cloned whole. Prints the resident memory each step adds, per line, beside the
// bytes the line's two texts hold.

#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace scribane;

// VmRSS of this process in KiB.
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    RegisterJobModelClasses();

    const long start = residentKiB();
    qint64 textBytes = 0;
    auto settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    for (int i = 0; i < count; ++i) {
        const QString search = QStringLiteral("term%1").arg(i);
        const QString replace = QStringLiteral("TERM%1").arg(i);
        textBytes += (search.size() + replace.size()) * qint64(sizeof(QChar));
        settings->SearchLines()->AddObject(
            QString(), TSearchLine::create1(search, replace, 0, 1, true, true, false, 0, 0, false, false).release());
    }
    const long made = residentKiB();
    const auto copy = settings->Clone(false);
    const long copied = residentKiB();

    std::printf("%d lines, their texts %.1f bytes a line\n", count, double(textBytes) / count);
    std::printf("made:   %.2f MiB, %.0f bytes a line\n", (made - start) / 1024.0, (made - start) * 1024.0 / count);
    std::printf("copied: %.2f MiB, %.0f bytes a line\n", (copied - made) / 1024.0, (copied - made) * 1024.0 / count);
    return 0;
}
