// A stopped job resumed from its restart document: the documents before it
// in the order the job takes them (the order its scan meets them in), and
// the restart document itself, are skipped; every later one is done, and the
// run ends with 0 when they go well.
#include "tests/app/unattended_run_fixture.h"
#include "tests/support/failing_writes.h"

#include <QDeadlineTimer>
#include <QThread>

#include <signal.h>

#include <vector>

namespace {

using namespace scribane::testing;

// A power cut, as far as a test can make one: the program stopped first, so
// that it starts nothing more, then its processes killed, its own last.
void killWithItsChildren(qint64 program)
{
    ::kill(pid_t(program), SIGSTOP);
    QList<pid_t> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isProcess = false;
        const pid_t pid = pid_t(entry.toInt(&isProcess));
        if (!isProcess)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces.
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == program)
            children << pid;
    }
    for (const pid_t child : children)
        ::kill(child, SIGKILL);
    ::kill(pid_t(program), SIGKILL);
}

class UnattendedResume : public UnattendedRun {
protected:
    void SetUp() override
    {
        UnattendedRun::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folder = root.filePath(QStringLiteral("resumed"));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* name : {"a-first.docx", "m-middle.docx", "zz-last.docx"}) {
            const QString file = folder + QLatin1Char('/') + QLatin1String(name);
            ASSERT_TRUE(QFile::copy(copies + QStringLiteral("/Garden club newsletter.docx"), file));
            documents << file;
        }
        before = fingerprints(folder);
    }

    // The demo job resumed at `restart`.
    QString resumingJob(const QString& restart)
    {
        return writeJob(QStringLiteral("resumed.SBJ"),
                        {{"<RestartFileName/>", "<RestartFileName>" + restart.toUtf8() + "</RestartFileName>"}});
    }

    bool unchanged(int document) const
    {
        const QString name = QFileInfo(documents[document]).fileName();
        return fingerprints(folder).value(name) == before.value(name);
    }

    QString folder;
    QStringList documents;
    QMap<QString, QByteArray> before;
};

TEST_F(UnattendedResume, TheDocumentsNamedAfterTheRestartDocumentAreDone)
{
    const QString report = root.filePath(QStringLiteral("report.xml"));
    // Named last first: the job takes them in the order they are named.
    EXPECT_EQ(run({"/F=" + resumingJob(documents[1]), "/REPORT=" + report, documents[2], documents[1], documents[0], "/G"}),
              0)
        << printed();
    EXPECT_FALSE(unchanged(0)) << "the document named after the restart document was skipped";
    EXPECT_TRUE(unchanged(1));
    EXPECT_TRUE(unchanged(2));
    EXPECT_TRUE(output.startsWith("Scribane: 1 documents processed: 1 changed, 0 unchanged, 0 failed; ")) << printed();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << printed();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(documents[1] + QStringLiteral(": Note: 1 files skipped, as was the document being processed "
                                                             "when the job stopped: check it")))
        << text.toStdString();
}

// Names that differ only in letter case are two documents: a resume from
// "a notes.docx" beside "A notes.docx" (met first) changes only the
// documents after "a notes.docx"; where no file has the exact name, a name
// typed in another case still meets the one it names.
TEST_F(UnattendedResume, AResumeMeetsTheExactNameBesideOneInAnotherCase)
{
    struct Case {
        const char* folder;
        QStringList files;
        const char* restart;
        QStringList changed;
    };
    const std::vector<Case> cases = {
        {"Lettres d'été", {"A notes.docx", "a notes.docx", "b notes.docx"}, "a notes.docx", {"b notes.docx"}},
        {"Lettres d'été 2", {"A notes.docx", "a notes.docx", "b notes.docx"}, "A notes.docx", {"a notes.docx", "b notes.docx"}},
        {"Письма", {"A notes.docx", "b notes.docx"}, "a NOTES.docx", {"b notes.docx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString cased = root.filePath(QString::fromUtf8(c.folder));
        ASSERT_TRUE(QDir().mkpath(cased));
        for (const QString& name : c.files)
            ASSERT_TRUE(QFile::copy(copies + QStringLiteral("/Garden club newsletter.docx"), cased + QLatin1Char('/') + name));
        const QMap<QString, QByteArray> casedBefore = fingerprints(cased);
        EXPECT_EQ(run({"/F=" + resumingJob(cased + QLatin1Char('/') + QString::fromUtf8(c.restart)), cased, "/G"}), 0)
            << printed();
        EXPECT_TRUE(output.startsWith(QStringLiteral("Scribane: %1 documents processed: %1 changed, 0 unchanged, 0 failed; ")
                                          .arg(c.changed.size())
                                          .toUtf8()))
            << printed();
        const QMap<QString, QByteArray> after = fingerprints(cased);
        for (const QString& name : c.files)
            EXPECT_EQ(after.value(name) != casedBefore.value(name), c.changed.contains(name)) << name.toStdString();
    }
}

// A restart file that cannot be written (its folder read-only) is a row
// naming it, the run's other errors count it and the run ends with 2; the
// restart file of an earlier run, which names another document, stays
// there, and the row says it must not be used.
TEST_F(UnattendedResume, ARestartFileThatCannotBeWrittenEndsWithTwoAndARowNamingIt)
{
    scribane::testing::ReadOnlyFolder jobs;
    if (!jobs.available())
        GTEST_SKIP() << "needs root to mount a file system";
    const QString job = jobs.filePath(QStringLiteral("colour job.SBJ"));
    ASSERT_TRUE(QFile::copy(resumingJob(QString()), job));
    const QString restartFile = job + QStringLiteral(".restart");
    const QByteArray earlier = "\xEF\xBB\xBF" + documents[2].toUtf8() + "\r\n";
    {
        QFile stale(restartFile);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(earlier);
    }
    ASSERT_TRUE(jobs.makeReadOnly());
    const QString report = root.filePath(QStringLiteral("report.xml"));
    EXPECT_EQ(run({"/F=" + job, "/REPORT=" + report, documents[0], "/G"}), 2) << printed();
    EXPECT_FALSE(unchanged(0));
    EXPECT_TRUE(output.startsWith("Scribane: 1 documents processed: 1 changed, 0 unchanged, 0 failed, 1 other errors; "))
        << printed();
    QFile written(report);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << printed();
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains(restartFile + QStringLiteral("-The restart file could not be written (Read-only file system)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("stale, naming an earlier document, and must not be used to resume")))
        << text.toStdString();
    QFile left(restartFile);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), earlier);
}

// A power cut: the program and its Word host killed while the restart file
// names a document of the first thousand of 1,100 documents and a
// subfolder's two, which the scan has not reached yet; the job resumed from
// that name changes every document exactly once, and
// the folder holds nothing of the program's afterwards.
TEST_F(UnattendedResume, AJobKilledWithItsHostAndResumedChangesEveryDocumentOnce)
{
    const QString many = root.filePath(QStringLiteral("many"));
    ASSERT_TRUE(QDir().mkpath(many + QStringLiteral("/a")));
    QStringList all;
    for (int i = 0; i < 1100; ++i)
        all << many + QStringLiteral("/m%1.docx").arg(i, 4, 10, QLatin1Char('0'));
    all << many + QStringLiteral("/a/a1.docx") << many + QStringLiteral("/a/a2.docx");
    for (const QString& document : all)
        ASSERT_TRUE(QFile::copy(copies + QStringLiteral("/Garden club newsletter.docx"), document));
    // Changed twice, a document would say "colourss".
    auto job = [&](const QString& name, const QString& restart) {
        return writeJob(name, {{"<StartFolder/>", "<StartFolder>" + many.toUtf8() + "</StartFolder>"},
                               {"<FileMode>2</FileMode>", "<FileMode>0</FileMode>"},
                               {"<RestartFileName/>", "<RestartFileName>" + restart.toUtf8() + "</RestartFileName>"},
                               {"<ReplaceWith>color</ReplaceWith>", "<ReplaceWith>colours</ReplaceWith>"}});
    };
    const QString jobName = QStringLiteral("Aufträge über Farben – Отчёты.SBJ");
    const QString stopped = job(jobName, QString());
    const qsizetype stopAt = all.indexOf(many + QStringLiteral("/m0300.docx"));
    auto restartName = [&] {
        QFile file(stopped + QStringLiteral(".restart"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll().mid(3)).trimmed() : QString();
    };
    // The job goes on between a look at the file and the kill: the cut comes
    // at m0300 or a little after it, and the resume starts from whatever the
    // file names then.
    run({"/F=" + stopped, "/G"}, {}, [&] {
        QDeadlineTimer deadline(120000);
        while (all.indexOf(restartName()) < stopAt && !deadline.hasExpired())
            QThread::usleep(200);
        killWithItsChildren(runningProgram);
    });
    const QString stoppedIn = restartName();
    const qsizetype cut = all.indexOf(stoppedIn);
    ASSERT_GE(cut, stopAt) << printed();
    ASSERT_LT(cut, all.size() - 2) << "the job reached the subfolder before it was stopped";
    // The killed job's writer may have left its spare: under a hidden name
    // of its own, never the restart file's, which holds a whole line.
    const auto sparesLeft = [&] {
        return QDir(root.path()).entryList({QLatin1Char('.') + jobName + QStringLiteral(".restart.*")},
                                           QDir::AllEntries | QDir::Hidden | QDir::System);
    };
    const QStringList spares = sparesLeft();
    EXPECT_LE(spares.size(), 1) << spares.join(u' ').toStdString();
    for (const QString& spare : spares)
        EXPECT_TRUE(spare.endsWith(QLatin1String(".new"))) << spare.toStdString();

    // The job resumed from the name, as its user does: the same job, told
    // where to resume. Its run removes the spare the killed one left.
    const QString resumed = job(jobName, stoppedIn);
    EXPECT_EQ(run({"/F=" + resumed, "/G"}), 0) << printed();
    EXPECT_TRUE(sparesLeft().isEmpty()) << sparesLeft().join(u' ').toStdString();
    const int rest = int(all.size() - cut - 1);
    EXPECT_TRUE(output.startsWith(QStringLiteral("Scribane: %1 documents processed: %1 changed, 0 unchanged, 0 failed; ")
                                      .arg(rest)
                                      .toUtf8()))
        << printed();
    for (const QString& document : all) {
        const QByteArray text = partText(document, QStringLiteral("word/document.xml"));
        EXPECT_FALSE(text.contains("colourss")) << document.toStdString();
        // The document the power cut came in may be left as it was.
        if (document != stoppedIn) {
            EXPECT_EQ(text.count("colours"), 1) << document.toStdString();
        }
    }
    QDirIterator left(many, {QStringLiteral(".~*"), QStringLiteral(".scribane-copy-*")}, QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext()) << left.next().toStdString();
}

TEST_F(UnattendedResume, AResumeFromTheLastDocumentHasNothingLeftAndEndsWithZero)
{
    const QString report = root.filePath(QStringLiteral("report.xml"));
    EXPECT_EQ(run({"/F=" + resumingJob(documents[2]), "/REPORT=" + report, folder, "/G"}), 0) << printed();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(unchanged(i)) << i;
    EXPECT_TRUE(output.startsWith("Scribane: 0 documents processed: ")) << printed();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << printed();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("No files matched"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Note: 2 files skipped"))) << text.toStdString();
}

} // namespace
