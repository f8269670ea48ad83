// bench_job_replace [corpus-folder] [word] [--host]
//
// Over two copies of the corpus (each in its own temporary folder):
//   job:      a replace job of the word (match case, whole word) through the
//             engine: the scan of the list of files, the job thread, the Word
//             stand-in, one row per document into a window that counts them;
//   stand-in: for every document, Documents.Open, the same replace (one
//             Find.Execute with Replace:=wdReplaceAll on every body story, as
//             the engine does), Save when something changed, Close.
// Two rounds on fresh copies; prints documents per second for both (the
// better round of each) and the job's overhead in percent. With --host both
// reach Word through a host process (the program's own set-up) instead of
// the stand-in in this process, and the job runs a third time with Word
// restarted before every document, which gives the cost of one restart.

#include "engine/email_thread.h"
#include "engine/job_host.h"
#include "engine/job_status_window.h"
#include "foundation/files/environment.h"
#include "jobmodel/search_line.h"
#include "jobmodel/settings.h"
#include "persistence/object_creation.h"
#include "platform/ole/progid.h"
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
using ole::OleObject;

// The settings classes know the program by its file name: run as Scribane.
class BenchEnvironment : public Environment {
public:
    QString programFilePath() const override
    {
        return QFileInfo(Environment::programFilePath()).absolutePath() + QStringLiteral("/scribane");
    }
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
    // The bench runs no prompted line.
    int askReplace(const TReplaceQuestion&, QString&) override { return raCancel; }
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

QStringList copyCorpus(const QString& corpus, const QString& folder)
{
    QStringList files;
    for (const QString& name : QDir(corpus).entryList(QDir::Files, QDir::Name)) {
        const QString target = QDir(folder).filePath(name);
        if (QFile::copy(QDir(corpus).filePath(name), target)) {
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            files << target;
        }
    }
    return files;
}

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
int standIn(const QStringList& files, const QString& word, int& failed)
{
    OleObject application = ole::createOleObject(QStringLiteral("Word.Application"));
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
                OleObject story;
                try {
                    story = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
                } catch (const Exception&) {
                    continue;
                }
                try {
                    for (; story; story = story.getObject(QStringLiteral("NextStoryRange")))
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
    const bool throughHost = argc > 3 && qstrcmp(argv[3], "--host") == 0;
    setEnvironment(std::make_shared<BenchEnvironment>());
    RegisterJobModelClasses();
    word::registerWordStandIn();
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
    for (int round = 0; round < 2; ++round) {
        QTemporaryDir jobFolder;
        QTemporaryDir standInFolder;
        jobFiles = copyCorpus(corpus, jobFolder.path());
        const QStringList standInFiles = copyCorpus(corpus, standInFolder.path());
        if (jobFiles.isEmpty()) {
            std::fprintf(stderr, "no documents in %s\n", qPrintable(corpus));
            return 1;
        }
        auto runStandIn = [&] {
            failed = 0;
            clock.restart();
            done = standIn(standInFiles, word, failed);
            standInSeconds = std::min(standInSeconds, clock.nsecsElapsed() / 1e9);
        };
        auto runJob = [&](int restartEvery = 0) {
            window = CountingWindow();
            auto settings = create<TSettings>();
            settings->SearchLines()->SetOwnsObjects(true);
            settings->SetFileMode(2);
            settings->SetBackup(false);
            settings->SetRestartDocCount(restartEvery);
            settings->SetListOfFiles(jobFiles.join(QLatin1Char('\n')));
            settings->SearchLines()->AddObject(
                QString(),
                TSearchLine::create1(word, QStringLiteral("zqx"), 0, 1, true, true, false, 0, 0, false, false).release());
            clock.restart();
            // The main thread runs its event loop as the program does.
            QEventLoop loop;
            TEmailThread* thread = TOfficeThread::startJob<TEmailThread>(std::move(settings), &window, false);
            QObject::connect(thread, &QObject::destroyed, &loop, &QEventLoop::quit);
            loop.exec();
            const double seconds = clock.nsecsElapsed() / 1e9;
            if (restartEvery == 0)
                jobSeconds = std::min(jobSeconds, seconds);
            else
                restartingJobSeconds = std::min(restartingJobSeconds, seconds);
        };
        if (round == 0) {
            runStandIn();
            runJob();
        } else {
            runJob();
            runStandIn();
        }
        // Through a host, the same job once more on fresh copies with Word
        // restarted before every document: what a restart costs.
        if (throughHost) {
            QTemporaryDir restartFolder;
            jobFiles = copyCorpus(corpus, restartFolder.path());
            runJob(1);
        }
    }

    const int documents = int(jobFiles.size());
    std::printf("Word: %s\n", throughHost ? "a host process" : "in this process");
    std::printf("documents: %d (job rows: %d changed, %d not changed, %d errors; stand-in: %d done, %d failed)\n",
                documents, window.changed, window.notChanged, window.errors, done, failed);
    std::printf("job:      %.3f s, %.1f documents/s\n", jobSeconds, documents / jobSeconds);
    std::printf("stand-in: %.3f s, %.1f documents/s\n", standInSeconds, documents / standInSeconds);
    std::printf("job overhead: %.1f %%\n", (jobSeconds - standInSeconds) / standInSeconds * 100.0);
    if (throughHost)
        std::printf("restart:  %.1f ms per restart of Word (%d restarts, one before every document)\n",
                    (restartingJobSeconds - jobSeconds) / documents * 1000.0, documents);
    std::printf("last status: %s\n", qPrintable(window.lastStatus));
    return 0;
}
