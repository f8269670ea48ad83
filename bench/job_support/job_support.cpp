/*
 * Runs the replace job and a direct sequence of Word calls over copied documents, times both, and
 * prints the comparisons. A run can happen inside this process (runJob, replaceWithStandIn) or as
 * a separate process: runAtOnce starts invocations built by programInvocation or standInInvocation
 * and reads their time from the children's rusage. The separate calls process is this bench
 * started again with a switch; runStandInSideIfAsked serves it by reading the file that
 * standInInvocation wrote. runProgramAgainstStandIn and printThroughput use these pieces on fresh
 * copies and a prepared home for every run. readLocalTimeZoneAsTheProgramDoes must run at start,
 * before any child environment is built.
 */
#include "bench/job_support/job_support.h"

#include "bench/job_support/core_load.h"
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
#include "platform/system/local_time_zone.h"
#include "platform/word/word_registration.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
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
#include <memory>
#include <vector>

namespace scribane::bench {

QString BenchEnvironment::programFilePath() const
{
    // The program is looked for beside the bench's own executable, not in the folder the
    // environment would report.
    return QFileInfo(Environment::programFilePath()).absolutePath() + QStringLiteral("/scribane");
}

int CountingWindow::askReplace(const TReplaceQuestion&, QString&)
{
    // Every replace question gets raCancel.
    return raCancel;
}

QStringList jobDocumentNames(const QString& corpus)
{
    // The file type is a ';'-separated list of masks, each trimmed. For "*.docx; *.doc", a file
    // matching either mask is taken once, because of the break. Names are returned in name order.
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
    // An empty names list means every file in the corpus folder.
    const QStringList chosen = names.isEmpty() ? QDir(corpus).entryList(QDir::Files, QDir::Name) : names;
    QStringList files;
    for (int copy = 0; copy < copies; ++copy) {
        // With one copy, the files go straight into folder. With 3, they go into folder/0,
        // folder/1 and folder/2, so the same names never collide.
        const QString into = copies == 1 ? folder : QDir(folder).filePath(QString::number(copy));
        QDir().mkpath(into);
        for (const QString& name : chosen) {
            const QString target = QDir(into).filePath(name);
            // A copy that fails is skipped without notice, so the list can be shorter than copies
            // times the names.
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
    // Resets the counts, so the window only holds this run's rows.
    window = CountingWindow();
    auto settings = create<TSettings>();
    settings->SearchLines()->SetOwnsObjects(true);
    settings->SetFileMode(2);
    settings->SetBackup(false);
    // restartEvery goes to the restart count unchanged; main passes 1 to restart Word before every
    // document.
    settings->SetRestartDocCount(restartEvery);
    // The job reads its documents from this newline-separated list, not from a folder scan.
    settings->SetListOfFiles(files.join(QLatin1Char('\n')));
    for (const auto& [search, replace] : lines)
        settings->SearchLines()->AddObject(
            QString(), TSearchLine::create1(search, replace, 0, 1, true, true, false, 0, 0, false, false).release());
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    // The window is passed by pointer and must outlive the job thread, which it does because the
    // loop below blocks until the thread object is destroyed.
    TEmailThread* thread = TOfficeThread::startJob<TEmailThread>(std::move(settings), &window, false);
    // The clock stops only when the thread object is destroyed. The time therefore covers the
    // thread's start, all documents and its end.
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
    // bodyOnly limits each line to the range value 1. Otherwise, each line takes the default range
    // value from a new settings object.
    const int ranges = bodyOnly ? 1 : settings->Ranges();
    for (const auto& [search, replace] : lines)
        settings->SearchLines()->AddObject(
            search, TSearchLine::create1(search, replace, 0, ranges, true, true, false, 0, 0, false, false).release());
    SaveToFile(*settings, file, smXML, {});
}

namespace {

// Whether the bench started without TZ (readLocalTimeZoneAsTheProgramDoes).
bool startedWithoutZone = false;

// The environment of a process a bench runs: this one's as the bench was
// given it, without a display.
QProcessEnvironment environmentWithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // A TZ that was absent when the bench started is removed again, so children see the zone as
    // the bench was given it. This relies on readLocalTimeZoneAsTheProgramDoes having run first.
    if (startedWithoutZone)
        environment.remove(QStringLiteral("TZ"));
    return environment;
}

const char* const StandInSideSwitch = "--stand-in-side";

} // namespace

ProgramRun onlyRun(const RunsAtOnce& runs)
{
    // value(0) gives a default run when nothing was started. The timing fields are then replaced
    // by the totals of the whole batch.
    ProgramRun run = runs.runs.value(0);
    run.seconds = runs.seconds;
    run.cpuSeconds = runs.cpuSeconds;
    run.minorFaults = runs.minorFaults;
    run.majorFaults = runs.majorFaults;
    return run;
}

RunsAtOnce runAtOnce(const QList<Invocation>& invocations)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    rusage before{};
    ::getrusage(RUSAGE_CHILDREN, &before);
    QElapsedTimer clock;
    clock.start();
    // Every process is started before any is waited for, so they all run at the same time.
    for (const Invocation& invocation : invocations) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(invocation.environment);
        process->setWorkingDirectory(invocation.folder);
        process->start(invocation.program, invocation.arguments);
        processes.push_back(std::move(process));
    }
    RunsAtOnce runs;
    // Waiting goes in start order. Each run's seconds is the time until its own wait returned, so
    // it is never below an earlier run's.
    for (const auto& process : processes) {
        ProgramRun run;
        if (!process->waitForStarted(30000)) {
            run.ending = QStringLiteral("never started: ") + process->errorString();
        } else if (!process->waitForFinished(3600 * 1000)) {
            run.ending = QStringLiteral("still running after an hour: ") + process->errorString();
            // A hung process is killed and then reaped, so its processor time still enters the
            // totals.
            process->kill();
            process->waitForFinished();
        } else {
            // A crash gives exit code -1, which every caller counts as failure.
            run.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
            if (process->exitStatus() != QProcess::NormalExit)
                run.ending = QStringLiteral("ended by signal %1").arg(process->exitCode());
            run.summary = QString::fromLocal8Bit(process->readAllStandardOutput()).trimmed();
        }
        // Only the last 2000 bytes of standard error are kept.
        run.errors = QString::fromLocal8Bit(process->readAllStandardError().right(2000)).trimmed();
        run.seconds = clock.nsecsElapsed() / 1e9;
        runs.runs << run;
    }
    runs.seconds = clock.nsecsElapsed() / 1e9;
    rusage after{};
    ::getrusage(RUSAGE_CHILDREN, &after);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    // User and system time together, for example 3.0 s user and 0.5 s system give 3.5 s.
    runs.cpuSeconds = seconds(after.ru_utime) - seconds(before.ru_utime) + seconds(after.ru_stime) - seconds(before.ru_stime);
    runs.minorFaults = double(after.ru_minflt - before.ru_minflt);
    runs.majorFaults = double(after.ru_majflt - before.ru_majflt);
    return runs;
}

Invocation programInvocation(const QString& job, const QString& folder, const QString& report, const QString& home,
                             const QString& programFile)
{
    QProcessEnvironment environment = environmentWithoutDisplay();
    // HOME and the three XDG folders all point into home, so the program's settings, data, cache
    // and log stay inside that copy.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    QDir().mkpath(home + QStringLiteral("/.local/share"));
    // An empty programFile selects SCRIBANE_PROGRAM. The working folder is home.
    return {programFile.isEmpty() ? QStringLiteral(SCRIBANE_PROGRAM) : programFile,
            {QStringLiteral("/F=") + job, QStringLiteral("/REPORT=") + report, folder, QStringLiteral("/G"),
             QStringLiteral("/Q")},
            environment,
            home};
}

ProgramRun runProgram(const QString& job, const QString& folder, const QString& report, const QString& home,
                      const QString& programFile)
{
    return onlyRun(runAtOnce({programInvocation(job, folder, report, home, programFile)}));
}

Invocation standInInvocation(const QStringList& files, const QList<QPair<QString, QString>>& lines,
                             bool headersAndFooters, const QString& folder)
{
    // The side file is written inside folder, so whoever owns folder must keep it until the
    // process has read it.
    const QString what = QDir(folder).filePath(QStringLiteral("stand-in.side"));
    {
        QFile file(what);
        if (!file.open(QIODevice::WriteOnly))
            throw Exception(QStringLiteral("Cannot write %1").arg(what));
        QDataStream out(&file);
        // This order (headersAndFooters, lines, files) must match the read in
        // runStandInSideIfAsked. The block closes the file before the process starts.
        out << headersAndFooters << lines << files;
    }
    // The memory setting the program gives its Word hosts (see child_hosts).
    QProcessEnvironment environment = environmentWithoutDisplay();
    const QString tunables = environment.value(QStringLiteral("GLIBC_TUNABLES"));
    // The hugetlb setting is appended after any tunables already present, with ':' between, and
    // only if none is set.
    if (!tunables.contains(QLatin1String("glibc.malloc.hugetlb")))
        environment.insert(QStringLiteral("GLIBC_TUNABLES"),
                           tunables + (tunables.isEmpty() ? "" : ":") + QStringLiteral("glibc.malloc.hugetlb=1"));
    // The process is this bench's own executable. runStandInSideIfAsked recognises it by exactly
    // the switch and the side file's path.
    return {QCoreApplication::applicationFilePath(), {QString::fromLatin1(StandInSideSwitch), what}, environment, folder};
}

StandInCounts standInCounts(const ProgramRun& run)
{
    // The summary must be the two numbers that runStandInSideIfAsked prints. For example, "12 0"
    // gives 12 done and 0 failed. Anything else, or a nonzero exit, throws.
    const QStringList counts = run.summary.split(QLatin1Char(' '));
    if (run.exitCode != 0 || counts.size() != 2)
        throw Exception(
            QStringLiteral("The stand-in's process failed (exit code %1): %2").arg(run.exitCode).arg(run.summary));
    return {counts[0].toInt(), counts[1].toInt()};
}

StandInRun runStandInProcess(const QStringList& files, const QList<QPair<QString, QString>>& lines,
                             bool headersAndFooters)
{
    // The work folder holds the side file and is removed only on return, after the process has
    // finished.
    QTemporaryDir work;
    StandInRun result;
    result.run = onlyRun(runAtOnce({standInInvocation(files, lines, headersAndFooters, work.path())}));
    result.counts = standInCounts(result.run);
    return result;
}

void readLocalTimeZoneAsTheProgramDoes()
{
    // Records the state before the zone is read, because environmentWithoutDisplay decides from it
    // whether to remove TZ.
    startedWithoutZone = !qEnvironmentVariableIsSet("TZ");
    platform::readLocalTimeZoneOnce();
}

int runStandInSideIfAsked(int argc, char** argv)
{
    // Returns -1 for every ordinary start, so main goes on as the bench. argc must be exactly 3.
    if (argc != 3 || qstrcmp(argv[1], StandInSideSwitch) != 0)
        return -1;
    QCoreApplication app(argc, argv);
    bool headersAndFooters = false;
    QList<QPair<QString, QString>> lines;
    QStringList files;
    QFile file(QString::fromLocal8Bit(argv[2]));
    // An unreadable or short side file ends the process with 1. standInCounts turns that into an
    // exception in the parent.
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QDataStream in(&file);
    in >> headersAndFooters >> lines >> files;
    if (in.status() != QDataStream::Ok)
        return 1;
    word::registerWordStandIn();
    const StandInCounts counts = replaceWithStandIn(ole::createInProcessOleObject(QStringLiteral("Word.Application")),
                                                    files, lines, headersAndFooters);
    // The only output on standard output, so the parent can parse it as two numbers.
    std::printf("%d %d\n", counts.done, counts.failed);
    return 0;
}

void copyFolderTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    // Hidden and system entries are included, so dot folders such as .config and .local reach the
    // copy.
    QDirIterator entries(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString target = QDir(to).filePath(QDir(from).relativeFilePath(path));
        // Folders are created as they are met. Files follow their parent folders because the
        // iterator lists a folder before its contents.
        if (entries.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(path, target))
            throw Exception(QStringLiteral("Cannot copy %1 to %2").arg(path, target));
    }
}

void prepareInstalledHome(const QString& job, const QString& home)
{
    QTemporaryDir empty;
    const QString report = QDir(home).filePath(QStringLiteral("report.xml"));
    // Runs the program once over an empty folder, so home holds the files that a first run leaves
    // behind.
    const ProgramRun run = runProgram(job, empty.path(), report, home);
    // Over no documents the job ends with its "other errors" code.
    if (run.exitCode != 0 && run.exitCode != 2)
        throw Exception(QStringLiteral("The program's first run ended with exit code %1: %2").arg(run.exitCode).arg(run.summary));
    // The first run's report and logs are removed, so checkProgramRun later only finds files that
    // the timed run wrote.
    QFile::remove(report);
    QDir(QDir(home).filePath(QStringLiteral(".local/share/Quorvel/Scribane/logs"))).removeRecursively();
}

double median(QList<double> values)
{
    // An empty list gives 0.
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // For an even count, the lower middle value is used. For example, {1, 2, 3, 4} gives 2.
    return values[(values.size() - 1) / 2];
}

namespace {

// One line through a story's Find; whether it found.
bool replaceLine(const ole::OleObject& find, const QString& text, const QString& replacement)
{
    // Formatting left from an earlier search on this Find would otherwise narrow the match.
    find.call(QStringLiteral("ClearFormatting"));
    find.getObject(QStringLiteral("Replacement")).call(QStringLiteral("ClearFormatting"));
    // Wrap:=wdFindContinue, Replace:=wdReplaceAll
    return find.call(QStringLiteral("Execute"), {}, findArguments(text, replacement, 1, 2)).toBool();
}

// Every line over one story; the lines that found.
int replaceInStory(const ole::OleObject& story, const QList<QPair<QString, QString>>& lines)
{
    // Counts lines that found something, not the number of replacements.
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
    // Sections, headers and footers are indexed from 1.
    const int count = sections.get(QStringLiteral("Count")).toInt();
    for (const QString& collection : {QStringLiteral("Headers"), QStringLiteral("Footers")}) {
        for (int s = 1; s <= count; ++s) {
            const ole::OleObject items =
                sections.call(QStringLiteral("Item"), {std::int32_t(s)}).toObject().getObject(collection);
            const int parts = items.get(QStringLiteral("Count")).toInt();
            for (int k = 1; k <= parts; ++k) {
                const ole::OleObject part = items.call(QStringLiteral("Item"), {std::int32_t(k)}).toObject();
                // A part linked to the previous section is skipped.
                if (part.get(QStringLiteral("LinkToPrevious")).toBool())
                    continue;
                try {
                    // A part whose search throws adds nothing, and the other parts go on.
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
            // -1 means the document has no protection. It is then neither unprotected nor
            // protected again.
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
            // Headers and footers are searched only when asked. runProgramAgainstStandIn asks for
            // them unless bodyOnly.
            if (headersAndFooters)
                changes += replaceInHeadersAndFooters(doc, lines);
            // A document where no line found is closed without saving or protecting again.
            if (changes > 0) {
                if (protection != -1)
                    doc.call(QStringLiteral("Protect"), {}, {{QStringLiteral("Type"), std::int32_t(protection)}});
                doc.call(QStringLiteral("Save"));
            }
            // Closes without saving. This is the only save path for a changed document, the
            // explicit Save above.
            doc.call(QStringLiteral("Close"), {std::int32_t(0)});
            ++counts.done;
        } catch (const Exception&) {
            ++counts.failed;
        }
    }
    // Word is quit once after all files, so the application object is used up by this call.
    application.call(QStringLiteral("Quit"));
    return counts;
}

namespace {

// A run that did not end as a job does, or left no report or log, times
// nothing a user runs.
void checkProgramRun(const ProgramRun& run, const QString& home)
{
    const QString report = QDir(home).filePath(QStringLiteral("report.xml"));
    const QString log = QDir(home).filePath(QStringLiteral(".local/share/Quorvel/Scribane/logs/quorvel.log"));
    // Exit code 2 is accepted like 0, as in prepareInstalledHome. An empty report or a missing log
    // fails the run.
    if ((run.exitCode != 0 && run.exitCode != 2) || QFileInfo(report).size() == 0 || !QFileInfo::exists(log))
        throw Exception(QStringLiteral("The program's run ended with exit code %1%2 (report %3, log %4): %5%6")
                            .arg(run.exitCode)
                            .arg(run.ending.isEmpty() ? QString() : QStringLiteral(", ") + run.ending,
                                 QFileInfo::exists(report) ? QStringLiteral("written") : QStringLiteral("missing"),
                                 QFileInfo::exists(log) ? QStringLiteral("written") : QStringLiteral("missing"),
                                 run.summary,
                                 run.errors.isEmpty() ? QString() : QStringLiteral("\nits standard error:\n") + run.errors));
}

void recordRun(SideRuns& side, const ProgramRun& run, double cpuSeconds)
{
    side.seconds << run.seconds;
    // The processor time comes from the caller, so each side can choose where its figure comes
    // from.
    side.cpuSeconds << cpuSeconds;
    side.minorFaults << run.minorFaults;
    side.majorFaults << run.majorFaults;
}

// Runs `side` on the machine as it is, or with every core busy.
template <typename Side>
void onMachine(bool busy, Side&& side)
{
    if (!busy) {
        side();
        return;
    }
    // The load lives only for the call: its destructor stops and joins the threads before the time
    // is recorded.
    const CoreLoad load;
    side();
}

} // namespace

QuietAndBusy runProgramAgainstStandIn(const QString& corpus, const QStringList& names, int copies,
                                      const QList<QPair<QString, QString>>& lines, bool bodyOnly, int rounds)
{
    QTemporaryDir work;
    const QString job = work.filePath(QStringLiteral("job.sbj"));
    writeJobFile(job, lines, bodyOnly);
    const QString installed = work.filePath(QStringLiteral("installed home"));
    // The home is prepared once; every pass works on a copy of it.
    prepareInstalledHome(job, installed);
    QuietAndBusy result;
    for (int round = 0; round < rounds; ++round) {
        // Even rounds run quiet then busy, odd rounds busy then quiet. For example, round 0 is
        // quiet first and round 1 is busy first.
        for (const bool busy : {round % 2 == 1, round % 2 == 0}) {
            ProgramAgainstStandIn& machine = busy ? result.busy : result.quiet;
            QTemporaryDir programFolder;
            // A home and a report of the run's own: no run finds the log or
            // the report an earlier one left, or its per-user data.
            QTemporaryDir programHome;
            copyFolderTree(installed, programHome.path());
            QTemporaryDir standInFolder;
            QTemporaryDir standInWork;
            // Set again on every pass. Both sides copy the same names, so the counts match.
            machine.documents = int(copyCorpus(corpus, programFolder.path(), copies, names).size());
            const QStringList standInFiles = copyCorpus(corpus, standInFolder.path(), copies, names);
            const auto runTheProgram = [&] {
                onMachine(busy, [&] {
                    machine.last = runProgram(job, programFolder.path(), programHome.filePath(QStringLiteral("report.xml")),
                                              programHome.path());
                });
                // Checked outside the load, so the check's own work is not timed.
                checkProgramRun(machine.last, programHome.path());
                recordRun(machine.program, machine.last, machine.last.cpuSeconds);
            };
            const auto runTheStandIn = [&] {
                ProgramRun run;
                onMachine(busy, [&] {
                    // The processor time comes from runAtOnce's children reading, taken only for
                    // the process started here.
                    run = onlyRun(runAtOnce({standInInvocation(standInFiles, lines, !bodyOnly, standInWork.path())}));
                });
                machine.counts = standInCounts(run);
                recordRun(machine.standIn, run, run.cpuSeconds);
            };
            runInterleaved(round, runTheProgram, runTheStandIn);
        }
    }
    return result;
}

void printComparisonHeader(const char* labelTitle)
{
    std::printf("%-24s %-6s %9s %9s %9s %9s %7s %7s %10s %10s %8s %8s  %s\n", labelTitle, "cores", "program", "proc",
                "stand-in", "proc", "wall", "proc", "faults", "faults", "major", "major", "the program's summary");
    std::printf("%-24s %-6s %9s %9s %9s %9s %7s %7s %10s %10s %8s %8s\n", "", "", "s", "s", "s", "s", "p/s-in",
                "p/s-in", "program", "stand-in", "program", "stand-in");
}

void printComparisonRows(const QString& label, const QuietAndBusy& runs)
{
    for (const bool busy : {false, true}) {
        const ProgramAgainstStandIn& side = busy ? runs.busy : runs.quiet;
        // Medians over the rounds. The ratios below guard against a zero time with 1e-9.
        const double program = median(side.program.seconds);
        const double standIn = median(side.standIn.seconds);
        const double programCpu = median(side.program.cpuSeconds);
        const double standInCpu = median(side.standIn.cpuSeconds);
        std::printf("%-24s %-6s %9.3f %9.3f %9.3f %9.3f %7.2f %7.2f %10.0f %10.0f %8.0f %8.0f  %s\n",
                    qPrintable(label), busy ? "busy" : "quiet", program, programCpu, standIn, standInCpu,
                    program / std::max(standIn, 1e-9), programCpu / std::max(standInCpu, 1e-9),
                    median(side.program.minorFaults), median(side.standIn.minorFaults), median(side.program.majorFaults),
                    median(side.standIn.majorFaults), qPrintable(side.last.summary.section(QStringLiteral(";"), 0, 0)));
    }
    std::fflush(stdout);
}

void printRoundRatios(const QuietAndBusy& runs)
{
    std::printf("each round's own ratios, the program against the stand-in run beside it (wall / processor time):\n");
    for (const bool busy : {false, true}) {
        const ProgramAgainstStandIn& side = busy ? runs.busy : runs.quiet;
        // Rounds are paired by index, up to the shorter list.
        const qsizetype rounds = std::min(side.program.seconds.size(), side.standIn.seconds.size());
        QList<double> wall;
        QList<double> cpu;
        std::printf("  %-6s", busy ? "busy" : "quiet");
        for (qsizetype i = 0; i < rounds; ++i) {
            wall << side.program.seconds[i] / std::max(side.standIn.seconds[i], 1e-9);
            cpu << side.program.cpuSeconds[i] / std::max(side.standIn.cpuSeconds[i], 1e-9);
            std::printf(" %5.2f/%4.2f", wall.back(), cpu.back());
        }
        if (rounds > 0)
            std::printf("   median %.2f/%.2f", median(wall), median(cpu));
        std::printf("\n");
    }
    std::fflush(stdout);
}

namespace {

// `jobs` runs at once of the program (or of the stand-in's process), each
// over fresh copies of its own.
Throughput runsAtOnce(const QString& corpus, const QStringList& names, int copies,
                      const QList<QPair<QString, QString>>& lines, bool bodyOnly, int jobs, bool program)
{
    QTemporaryDir work;
    const QString job = work.filePath(QStringLiteral("job.sbj"));
    const QString installed = work.filePath(QStringLiteral("installed home"));
    // Only the program needs a job file and a prepared home. The calls process takes its lines
    // from its side file.
    if (program) {
        writeJobFile(job, lines, bodyOnly);
        prepareInstalledHome(job, installed);
    }
    QList<Invocation> invocations;
    Throughput result;
    result.jobs = jobs;
    for (int i = 0; i < jobs; ++i) {
        const QString own = work.filePath(QString::number(i));
        // Each run gets its own numbered folder with documents, and for the program also a home
        // and a report, so no runs share files.
        const QStringList files = copyCorpus(corpus, own + QStringLiteral("/documents"), copies, names);
        result.documents += int(files.size());
        if (program)
            copyFolderTree(installed, own + QStringLiteral("/home"));
        invocations << (program ? programInvocation(job, own + QStringLiteral("/documents"),
                                                    own + QStringLiteral("/report.xml"), own + QStringLiteral("/home"))
                                : standInInvocation(files, lines, !bodyOnly, own));
    }
    const RunsAtOnce runs = runAtOnce(invocations);
    result.seconds = runs.seconds;
    result.cpuSeconds = runs.cpuSeconds;
    for (const ProgramRun& run : runs.runs)
        if (program ? run.exitCode != 0 && run.exitCode != 2 : run.exitCode != 0)
            ++result.failedRuns;
    return result;
}

} // namespace

void printThroughput(const QString& corpus, const QStringList& names, int copies,
                     const QList<QPair<QString, QString>>& lines, bool bodyOnly)
{
    std::printf("%5s %12s %10s %10s %12s %10s %10s\n", "jobs", "program", "against 1", "proc/doc", "stand-in",
                "against 1", "proc/doc");
    std::printf("%5s %12s %10s %10s %12s %10s %10s\n", "", "docs/s", "", "ms", "docs/s", "", "ms");
    double programOne = 0;
    double standInOne = 0;
    int round = 0;
    // The first pass is 1 job, so programOne and standInOne are set before any later ratio uses
    // them.
    for (const int jobs : {1, 2, 4, 8}) {
        Throughput program;
        Throughput standIn;
        runInterleaved(
            round++, [&] { program = runsAtOnce(corpus, names, copies, lines, bodyOnly, jobs, true); },
            [&] { standIn = runsAtOnce(corpus, names, copies, lines, bodyOnly, jobs, false); });
        const double programRate = program.documents / std::max(program.seconds, 1e-9);
        const double standInRate = standIn.documents / std::max(standIn.seconds, 1e-9);
        if (jobs == 1) {
            programOne = programRate;
            standInOne = standInRate;
        }
        // The "against 1" column is relative to the single run's rate. For example, 10 docs/s for
        // 1 job and 32 docs/s for 4 jobs give 3.20. proc/doc is processor milliseconds per
        // document.
        std::printf("%5d %12.1f %10.2f %10.2f %12.1f %10.2f %10.2f", jobs, programRate, programRate / programOne,
                    program.cpuSeconds * 1000.0 / std::max(program.documents, 1), standInRate, standInRate / standInOne,
                    standIn.cpuSeconds * 1000.0 / std::max(standIn.documents, 1));
        if (program.failedRuns + standIn.failedRuns > 0)
            std::printf("  (%d program and %d stand-in runs failed)", program.failedRuns, standIn.failedRuns);
        std::printf("\n");
        std::fflush(stdout);
    }
}

} // namespace scribane::bench
