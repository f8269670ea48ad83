#include "bench/job_support/job_support.h"

#include "bench/stand_in_calls.h"
#include "engine/job/email_thread.h"
#include "engine/job/job_host.h"
#include "foundation/files/file_mask.h"
#include "engine/replace/replace_answer.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"
#include "persistence/object_saver.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"
#include "platform/word/word_registration.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace scribane::bench {

QString BenchEnvironment::programFilePath() const
{
    return QFileInfo(Environment::programFilePath()).absolutePath() + QStringLiteral("/scribane");
}

int CountingWindow::askReplace(const TReplaceQuestion&, QString&)
{
    return raCancel;
}

QStringList jobDocumentNames(const QString& corpus)
{
    const QString fileType = create<TSettings>()->FileType();
    QStringList names;
    for (const QString& name : QDir(corpus).entryList(QDir::Files, QDir::Name))
        for (const QString& mask : fileType.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (MatchesFileMask(name, mask.trimmed())) {
                names << name;
                break;
            }
    return names;
}

QStringList copyCorpus(const QString& corpus, const QString& folder, int copies, const QStringList& names)
{
    const QStringList chosen = names.isEmpty() ? QDir(corpus).entryList(QDir::Files, QDir::Name) : names;
    QStringList files;
    for (int copy = 0; copy < copies; ++copy) {
        const QString into = copies == 1 ? folder : QDir(folder).filePath(QString::number(copy));
        QDir().mkpath(into);
        for (const QString& name : chosen) {
            const QString target = QDir(into).filePath(name);
            if (QFile::copy(QDir(corpus).filePath(name), target)) {
                QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
                files << target;
            }
        }
    }
    return files;
}

double runJob(const QStringList& files, const QList<QPair<QString, QString>>& lines, CountingWindow& window,
              int restartEvery)
{
    window = CountingWindow();
    auto settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    settings->SetFileMode(2);
    settings->SetBackup(false);
    settings->SetRestartDocCount(restartEvery);
    settings->SetListOfFiles(files.join(QLatin1Char('\n')));
    for (const auto& [search, replace] : lines)
        settings->SearchLines()->AddObject(
            QString(), TSearchLine::create1(search, replace, 0, 1, true, true, false, 0, 0, false, false).release());
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    TEmailThread* thread = TOfficeThread::startJob<TEmailThread>(std::move(settings), &window, false);
    QObject::connect(thread, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    return clock.nsecsElapsed() / 1e9;
}

void writeJobFile(const QString& file, const QList<QPair<QString, QString>>& lines, bool bodyOnly)
{
    auto settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    settings->SetBackup(false);
    settings->SetSearch_Subdir(true);
    const int ranges = bodyOnly ? 1 : settings->Ranges();
    for (const auto& [search, replace] : lines)
        settings->SearchLines()->AddObject(
            search, TSearchLine::create1(search, replace, 0, ranges, true, true, false, 0, 0, false, false).release());
    SaveToFile(*settings, file, smXML, {});
}

namespace {

// The environment of a process a bench runs: this one's without a display.
QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Runs `program` to its end (an hour at most) and times it from its start;
// its processor time and faults are those of the children this process
// waited for meanwhile: it and the processes it waited for.
ProgramRun runProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                      const QString& folder)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    ProgramRun run;
    const bool ended = process.waitForStarted(30000) && process.waitForFinished(3600 * 1000);
    run.seconds = clock.nsecsElapsed() / 1e9;
    if (!ended) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    run.cpuSeconds = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
    run.minorFaults = double(after.ru_minflt - before.ru_minflt);
    run.majorFaults = double(after.ru_majflt - before.ru_majflt);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.summary = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return run;
}

const char* const StandInSideSwitch = "--stand-in-side";

} // namespace

ProgramRun runProgram(const QString& job, const QString& folder, const QString& report, const QString& home,
                      const QString& programFile)
{
    QProcessEnvironment environment = environmentWithoutDisplay();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    QDir().mkpath(home + QStringLiteral("/.local/share"));
    return runProcess(programFile.isEmpty() ? QStringLiteral(SCRIBANE_PROGRAM) : programFile,
                      {QStringLiteral("/F=") + job, QStringLiteral("/REPORT=") + report, folder, QStringLiteral("/G"),
                       QStringLiteral("/Q")},
                      environment, home);
}

StandInRun runStandInProcess(const QStringList& files, const QList<QPair<QString, QString>>& lines,
                             bool headersAndFooters)
{
    QTemporaryDir work;
    const QString what = work.filePath(QStringLiteral("stand-in.side"));
    {
        QFile file(what);
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot write %1").arg(what));
        QDataStream out(&file);
        out << headersAndFooters << lines << files;
    }
    // The memory setting the program gives its Word hosts (see child_hosts).
    QProcessEnvironment environment = environmentWithoutDisplay();
    const QString tunables = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    if (!tunables.contains(QLatin1String("glibc.malloc.hugetlb")))
        environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                           tunables + (tunables.isEmpty() ? "" : ":") + QStringLiteral("glibc.malloc.hugetlb=1"));
    StandInRun result;
    result.run = runProcess(QCoreApplication::applicationFilePath(), {QString::fromLatin1(StandInSideSwitch), what},
                            environment, work.path());
    const QStringList counts = result.run.summary.split(QLatin1Char(' '));
    if (result.run.exitCode != 0 || counts.size() != 2)
        throw Exception(QStringLiteral("The stand-in's process failed (exit code %1): %2")
                            .arg(result.run.exitCode)
                            .arg(result.run.summary));
    result.counts.done = counts[0].toInt();
    result.counts.failed = counts[1].toInt();
    return result;
}

int runStandInSideIfAsked(int argc, char** argv)
{
    if (argc != 3 || qstrcmp(argv[1], StandInSideSwitch) != 0)
        return -1;
    QCoreApplication app(argc, argv);
    bool headersAndFooters = false;
    QList<QPair<QString, QString>> lines;
    QStringList files;
    QFile file(QString::fromLocal8Bit(argv[2]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QDataStream in(&file);
    in >> headersAndFooters >> lines >> files;
    if (in.status() != QDataStream::Ok)
        return 1;
    word::registerWordStandIn();
    const StandInCounts counts = replaceWithStandIn(ole::createInProcessOleObject(QStringLiteral("Word.Application")),
                                                    files, lines, headersAndFooters);
    std::printf("%d %d\n", counts.done, counts.failed);
    return 0;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

namespace {

// One line through a story's Find; whether it found.
bool replaceLine(const ole::OleObject& find, const QString& text, const QString& replacement)
{
    find.call(QStringLiteral("ClearFormatting"));
    find.getObject(QStringLiteral("Replacement")).call(QStringLiteral("ClearFormatting"));
    // Wrap:=wdFindContinue, Replace:=wdReplaceAll
    return find.call(QStringLiteral("Execute"), {}, findArguments(text, replacement, 1, 2)).toBool();
}

// Every line over one story; the lines that found.
int replaceInStory(const ole::OleObject& story, const QList<QPair<QString, QString>>& lines)
{
    int found = 0;
    ole::OleObject find;
    for (const auto& [text, replacement] : lines) {
        if (!find)
            find = story.getObject(QStringLiteral("Duplicate")).getObject(QStringLiteral("Find"));
        if (replaceLine(find, text, replacement)) {
            ++found;
            find = ole::OleObject(); // Word moved the copy onto what it found
        }
    }
    return found;
}

// Every line over every header, then every footer, of the document's own;
// the lines that found.
int replaceInHeadersAndFooters(const ole::OleObject& document, const QList<QPair<QString, QString>>& lines)
{
    int found = 0;
    const ole::OleObject sections = document.getObject(QStringLiteral("Sections"));
    const int count = sections.get(QStringLiteral("Count")).toInt();
    for (const QString& collection : {QStringLiteral("Headers"), QStringLiteral("Footers")}) {
        for (int s = 1; s <= count; ++s) {
            const ole::OleObject items =
                sections.call(QStringLiteral("Item"), {std::int32_t(s)}).toObject().getObject(collection);
            const int parts = items.get(QStringLiteral("Count")).toInt();
            for (int k = 1; k <= parts; ++k) {
                const ole::OleObject part = items.call(QStringLiteral("Item"), {std::int32_t(k)}).toObject();
                if (part.get(QStringLiteral("LinkToPrevious")).toBool())
                    continue;
                try {
                    found += replaceInStory(part.getObject(QStringLiteral("Range")), lines);
                } catch (const Exception&) {
                }
            }
        }
    }
    return found;
}

} // namespace

StandInCounts replaceWithStandIn(ole::OleObject application, const QStringList& files,
                                 const QList<QPair<QString, QString>>& lines, bool headersAndFooters)
{
    StandInCounts counts;
    for (const QString& file : files) {
        try {
            const ole::OleObject doc = openDocument(application, file);
            const int protection = doc.get(QStringLiteral("ProtectionType")).toInt();
            if (protection != -1) {
                // As the engine asks: without a password first, then with the job's.
                const ole::OleAnswer unprotected = doc.tryCall(QStringLiteral("Unprotect"), {QString()});
                if (unprotected.failed())
                    doc.call(QStringLiteral("Unprotect"), {PlaceholderPassword});
            }
            // A story whose search raises counts as nothing found.
            int changes = searchBodyStories(doc, [&lines](const ole::OleObject& story) {
                try {
                    return replaceInStory(story, lines);
                } catch (const Exception&) {
                    return 0;
                }
            });
            if (headersAndFooters)
                changes += replaceInHeadersAndFooters(doc, lines);
            if (changes > 0) {
                if (protection != -1)
                    doc.call(QStringLiteral("Protect"), {}, {{QStringLiteral("Type"), std::int32_t(protection)}});
                doc.call(QStringLiteral("Save"));
            }
            doc.call(QStringLiteral("Close"), {std::int32_t(0)});
            ++counts.done;
        } catch (const Exception&) {
            ++counts.failed;
        }
    }
    application.call(QStringLiteral("Quit"));
    return counts;
}

ProgramAgainstStandIn runProgramAgainstStandIn(const QString& corpus, const QStringList& names, int copies,
                                               const QList<QPair<QString, QString>>& lines, bool bodyOnly, int rounds)
{
    QTemporaryDir work;
    const QString job = work.filePath(QStringLiteral("job.sbj"));
    writeJobFile(job, lines, bodyOnly);
    ProgramAgainstStandIn result;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir programFolder;
        QTemporaryDir standInFolder;
        result.documents = int(copyCorpus(corpus, programFolder.path(), copies, names).size());
        const QStringList standInFiles = copyCorpus(corpus, standInFolder.path(), copies, names);
        const auto runTheProgram = [&] {
            result.last = runProgram(job, programFolder.path(), work.filePath(QStringLiteral("report.xml")),
                                     work.filePath(QStringLiteral("home")));
            result.program.seconds << result.last.seconds;
            result.program.cpuSeconds << result.last.cpuSeconds;
            result.program.minorFaults << result.last.minorFaults;
            result.program.majorFaults << result.last.majorFaults;
        };
        const auto runTheStandIn = [&] {
            const StandInRun standIn = runStandInProcess(standInFiles, lines, !bodyOnly);
            result.counts = standIn.counts;
            result.standIn.seconds << standIn.run.seconds;
            result.standIn.cpuSeconds << standIn.run.cpuSeconds;
            result.standIn.minorFaults << standIn.run.minorFaults;
            result.standIn.majorFaults << standIn.run.majorFaults;
        };
        runInterleaved(round, runTheProgram, runTheStandIn);
    }
    return result;
}

} // namespace scribane::bench
