// bench_job_folder_size [corpus-folder] [word] [--rounds N] [--sizes A,B,...] [--program PATH]
//
// Whether what a job costs per document depends on how many documents share
// its folder. The program itself as users run it (`scribane /F=job
// /REPORT=r.xml <folder> /G /Q` as a process with no display, the job's
// defaults: its line looks in the body, headers and footers, Word restarted
// every 100 documents, report and log written) replaces the word (match
// case, whole word) over 1,000 and over 10,000 copies of the corpus's small
// documents (at most 20 KB) in which the stand-in finds it, all in ONE
// folder, so that every document is opened and saved beside thousands of
// others. Each round runs every size on fresh copies (synced to the disk
// before the run), the sizes taking turns at going first; prints each run,
// then the median time per document of each size and its ratio to the
// smallest (at most 1.10 is the goal).
//
// Ten thousand documents take minutes, so `make bench` runs it only when
// asked: `make bench FOLDER_SIZE=1` runs three rounds (about seven minutes);
// the default is five. --sizes runs other sizes (the first is the one
// compared with); --program runs another build of the program (an older
// one, to compare).

#include "bench/job_support/job_support.h"
#include "foundation/files/environment.h"
#include "jobmodel/settings.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace scribane;
using namespace scribane::bench;

namespace {

constexpr qint64 kSmallDocument = 20 * 1024;

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The corpus's small documents of the job's file types that a job of
// `lines` changes, as the stand-in alone finds on copies of them.
QStringList documentsTheJobChanges(const QString& corpus, const QList<QPair<QString, QString>>& lines)
{
    QStringList small;
    const QDir from(corpus);
    for (const QFileInfo& info : from.entryInfoList({QStringLiteral("*.docx"), QStringLiteral("*.docm"), QStringLiteral("*.dotx"),
                                                      QStringLiteral("*.dotm")},
                                                     QDir::Files, QDir::Name))
        if (info.size() <= kSmallDocument)
            small << info.fileName();
    QTemporaryDir trial;
    const QStringList copies = copyCorpus(corpus, trial.path(), 1, small);
    QList<QByteArray> before;
    for (const QString& copy : copies)
        before << contentOf(copy);
    replaceWithStandIn(ole::createInProcessOleObject(QStringLiteral("Word.Application")), copies, lines, true);
    QStringList changed;
    for (int i = 0; i < copies.size(); ++i)
        if (contentOf(copies[i]) != before[i])
            changed << QFileInfo(copies[i]).fileName();
    return changed;
}

// `count` copies of `names`, taken in turn, in the one folder `folder`.
void fillFolder(const QString& corpus, const QStringList& names, int count, const QString& folder)
{
    const QDir from(corpus);
    const QDir into(folder);
    for (int i = 0; i < count; ++i) {
        const QString& name = names[i % names.size()];
        const QString target = into.filePath(QStringLiteral("%1 %2").arg(i, 5, 10, QLatin1Char('0')).arg(name));
        QFile::copy(from.filePath(name), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

int documentsProcessed(const QString& summary)
{
    static const QRegularExpression processed(QStringLiteral("(\\d+) documents processed"));
    const QRegularExpressionMatch match = processed.match(summary);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString corpus = QStringLiteral("../shared/corpus/docx");
    QString word = QStringLiteral("the");
    QString program;
    int rounds = 5;
    QList<int> sizes{1000, 10000};
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--rounds") && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (argument == QLatin1String("--program") && i + 1 < argc) {
            program = QString::fromLocal8Bit(argv[++i]);
        } else if (argument == QLatin1String("--sizes") && i + 1 < argc) {
            sizes.clear();
            for (const QString& size : QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(',')))
                if (size.toInt() > 0)
                    sizes << size.toInt();
        } else if (positional++ == 0) {
            corpus = argument;
        } else {
            word = argument;
        }
    }
    if (sizes.isEmpty()) {
        std::fprintf(stderr, "no folder sizes\n");
        return 1;
    }
    setEnvironment(std::make_shared<BenchEnvironment>());
    RegisterJobModelClasses();
    word::registerWordStandIn();

    const QList<QPair<QString, QString>> lines{{word, QStringLiteral("zqx")}};
    const QStringList names = documentsTheJobChanges(corpus, lines);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no document of at most %lld bytes in %s has \"%s\"\n", kSmallDocument, qPrintable(corpus),
                     qPrintable(word));
        return 1;
    }
    QTemporaryDir work;
    const QString job = work.filePath(QStringLiteral("job.sbj"));
    writeJobFile(job, lines);
    std::printf("the program as a process (default places, report and log, Word restarted every 100 documents) over "
                "copies of %lld small documents that \"%s\" changes, all in one folder; %d rounds\n",
                static_cast<long long>(names.size()), qPrintable(word), rounds);
    if (!program.isEmpty())
        std::printf("program: %s\n", qPrintable(program));
    std::fflush(stdout);

    QList<QList<double>> perDocument(sizes.size());
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < sizes.size(); ++k) {
            // Which size goes first turns with the round.
            const int at = round % 2 == 0 ? k : int(sizes.size()) - 1 - k;
            QTemporaryDir folder;
            fillFolder(corpus, names, sizes[at], folder.path());
            // The copies reach the disk before the run: written back during
            // it, ten times as many would slow the run's own saves.
            ::sync();
            const ProgramRun run = runProgram(job, folder.path(), work.filePath(QStringLiteral("report.xml")),
                                              work.filePath(QStringLiteral("home")), program);
            const int documents = documentsProcessed(run.summary);
            const double milliseconds = documents > 0 ? run.seconds * 1000.0 / documents : 0;
            perDocument[at] << milliseconds;
            std::printf("round %d, %5d documents: %7.2f s, %.2f ms per document, exit code %d; %s\n", round + 1, sizes[at],
                        run.seconds, milliseconds, run.exitCode, qPrintable(run.summary.section(QLatin1Char(';'), 0, 0)));
            std::fflush(stdout);
        }
    }
    const double smallest = median(perDocument[0]);
    for (int at = 0; at < sizes.size(); ++at)
        std::printf("%5d documents in one folder: %.2f ms per document (median); against %d documents: %.2f\n", sizes[at],
                    median(perDocument[at]), sizes[0], median(perDocument[at]) / std::max(smallest, 1e-9));
    return 0;
}
