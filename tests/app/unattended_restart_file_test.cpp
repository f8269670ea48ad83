// The restart file as users meet it: the program run as a process, its job in
// a folder whose name is neither Latin nor without spaces, the documents'
// names neither. After the job the file names the document started last and
// nothing of its writing is left beside it; a disk that fails at any step of
// the writing changes no document's outcome, and the failure is one row of
// the report (or, for a spare that cannot be removed, a line of the log),
// never a torn or misleading restart file; the spare a killed job left goes
// with the next run of the job.
#include "tests/app/unattended_run_fixture.h"
#include "tests/support/folder_files.h"

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

using namespace scribane::testing;

class UnattendedRestartFile : public UnattendedRun {
protected:
    // A job folder and a folder of three documents of its own, under `place`.
    void prepare(const QString& place)
    {
        jobFolder = root.filePath(place + QStringLiteral("/Aufträge – Отчёты 2026"));
        documentFolder = root.filePath(place + QStringLiteral("/Dokumente über Farben"));
        ASSERT_TRUE(QDir().mkpath(jobFolder));
        ASSERT_TRUE(QDir().mkpath(documentFolder));
        job = jobFolder + QStringLiteral("/Farben job.SBJ");
        restartFile = job + QStringLiteral(".restart");
        ASSERT_TRUE(QFile::copy(demoJob, job));
        documents.clear();
        for (const QString& name : {QStringLiteral("a Bericht über Farben.docx"), QStringLiteral("b Отчёт о цвете.docx"),
                                    QStringLiteral("c 報告 colour notes.docx")}) {
            documents << documentFolder + QLatin1Char('/') + name;
            ASSERT_TRUE(QFile::copy(copies + QStringLiteral("/Garden club newsletter.docx"), documents.last()));
        }
    }

    // The run of the job over the documents; `failing` is the shim's rule
    // (none when empty).
    int runJob(const QString& failing = QString())
    {
        QMap<QString, QString> variables;
        if (!failing.isEmpty())
            variables = {{QStringLiteral("LD_PRELOAD"), QStringLiteral(SCRIBANE_FAILING_CALLS_SHIM)},
                         {QStringLiteral("SCRIBANE_TEST_FAIL_CALL"), failing}};
        return run({"/F=" + job, "/REPORT=" + report(), documentFolder, "/G", "/Q"}, variables);
    }

    QString report() const { return jobFolder + QStringLiteral("/report.xml"); }

    QByteArray lineNaming(const QString& document) const { return "\xEF\xBB\xBF" + document.toUtf8() + "\r\n"; }

    // The job's own files beside it, the report aside.
    QStringList leftBesideTheJob() const
    {
        QStringList left = entriesOf(jobFolder);
        left.removeAll(QStringLiteral("report.xml"));
        left.removeAll(QStringLiteral("Farben job.SBJ"));
        return left;
    }

    void expectEveryDocumentChanged()
    {
        for (const QString& document : documents)
            EXPECT_FALSE(partText(document, QStringLiteral("word/document.xml")).contains("colour")) << document.toStdString();
    }

    QString jobFolder;
    QString documentFolder;
    QString job;
    QString restartFile;
    QStringList documents;
};

TEST_F(UnattendedRestartFile, NamesTheDocumentStartedLastAndLeavesNothingBesideIt)
{
    prepare(QStringLiteral("plain"));
    EXPECT_EQ(runJob(), 0) << printed();
    expectEveryDocumentChanged();
    EXPECT_EQ(contentOf(restartFile), lineNaming(documents.last()));
    EXPECT_EQ(leftBesideTheJob(), QStringList{QStringLiteral("Farben job.SBJ.restart")});
}

// A disk that fails one step of the writing of every line: the job still
// does every document; a line that cannot be written is one row of the
// report naming the file and why, and the file from before (which names an
// earlier document) goes with it; where the file system cannot exchange two
// names, the line is renamed over the file instead.
TEST_F(UnattendedRestartFile, AStepThatFailsIsARowAndLeavesNoMisleadingFile)
{
    const QString spare = QStringLiteral(".Farben job.SBJ.restart.");
    const QString any = QStringLiteral("Farben job.SBJ.restart");
    struct Case {
        const char* name;
        const char* call;
        int error;
        bool spareOnly; // the rule names the spare alone
        // The row's ending after the reason; null: no row.
        const char* row;
        bool restartNamesLast;
    };
    const char* const noName = ", so it does not name the document the job is in";
    const std::vector<Case> cases = {
        {"the spare cannot be made", "create", EIO, true, noName, false},
        {"the line cannot be written", "pwrite", EIO, false, noName, false},
        {"the line cannot be synced", "fdatasync", EIO, false, noName, false},
        // The first line makes the file by a rename; the second cannot be
        // exchanged with it, so the file goes; the third makes it again.
        {"the names cannot be exchanged", "renameat2", EIO, false,
         ", so it does not name the document the job is in; the restart file from before was removed", true},
        {"the file system cannot exchange names", "renameat2", EINVAL, false, nullptr, true},
        {"the line cannot take the file's name", "rename", EIO, false, noName, false},
    };
    int place = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prepare(QStringLiteral("case %1").arg(++place));
        const QString rule = QString::fromLatin1(c.call) + QLatin1Char('\t') + QString::number(c.error) + QLatin1Char('\t') +
                             (c.spareOnly ? spare : any);
        const int exitCode = runJob(rule);
        expectEveryDocumentChanged();
        const QString text = QString::fromUtf8(contentOf(report()));
        const QString row = restartFile + QStringLiteral("-The restart file could not be written (") +
                            QString::fromLocal8Bit(std::strerror(c.error)) + QLatin1Char(')');
        if (c.row) {
            EXPECT_EQ(exitCode, 2) << printed();
            EXPECT_TRUE(output.contains(" 0 failed, 1 other errors")) << printed();
            EXPECT_TRUE(text.contains(row + QString::fromUtf8(c.row) + QLatin1Char('"'))) << text.toStdString();
        } else {
            EXPECT_EQ(exitCode, 0) << printed();
            EXPECT_FALSE(text.contains(QStringLiteral("The restart file could not be written"))) << text.toStdString();
        }
        if (c.restartNamesLast) {
            EXPECT_EQ(contentOf(restartFile), lineNaming(documents.last()));
            EXPECT_EQ(leftBesideTheJob(), QStringList{QStringLiteral("Farben job.SBJ.restart")});
        } else {
            EXPECT_TRUE(leftBesideTheJob().isEmpty()) << leftBesideTheJob().join(u' ').toStdString();
        }
    }
}

// A spare that cannot be removed when the job ends (as one a killed job
// leaves) holds an earlier line under its own hidden name and is said in
// the log; the job's outcome is as without it. The next run of the job
// removes it before its first line; where it cannot, it says so once and
// does as ever, and a run after that removes it.
TEST_F(UnattendedRestartFile, AStaleSpareIsSaidNeverTakenForTheRestartFileAndRemovedByTheNextRun)
{
    prepare(QStringLiteral("stale"));
    const QString rule = QStringLiteral("unlink\t%1\t.Farben job.SBJ.restart.").arg(EIO);
    EXPECT_EQ(runJob(rule), 0) << printed();
    expectEveryDocumentChanged();
    EXPECT_EQ(contentOf(restartFile), lineNaming(documents.last()));
    const QStringList left = leftBesideTheJob();
    ASSERT_EQ(left.size(), 2) << left.join(u' ').toStdString();
    const QString stale = left.first();
    EXPECT_TRUE(stale.startsWith(QLatin1String(".Farben job.SBJ.restart.")) && stale.endsWith(QLatin1String(".new")))
        << stale.toStdString();
    const QByteArray staleLine = contentOf(jobFolder + QLatin1Char('/') + stale);
    EXPECT_TRUE(staleLine == lineNaming(documents[0]) || staleLine == lineNaming(documents[1])) << staleLine.toStdString();
    const QByteArray said = "Cannot remove the restart file's spare " + QFile::encodeName(jobFolder) + '/' + stale.toUtf8() +
                            ": Input/output error";
    EXPECT_EQ(logged().count(said), 1) << logged().toStdString();

    auto documentsAfresh = [&] {
        for (const QString& document : documents) {
            ASSERT_TRUE(QFile::remove(document));
            ASSERT_TRUE(QFile::copy(copies + QStringLiteral("/Garden club newsletter.docx"), document));
        }
    };
    // The job again, where the stale spare alone cannot be removed.
    documentsAfresh();
    EXPECT_EQ(runJob(QStringLiteral("unlink\t%1\t").arg(EIO) + stale), 0) << printed();
    expectEveryDocumentChanged();
    EXPECT_EQ(contentOf(restartFile), lineNaming(documents.last()));
    EXPECT_EQ(leftBesideTheJob(), QStringList({stale, QStringLiteral("Farben job.SBJ.restart")}));
    EXPECT_EQ(contentOf(jobFolder + QLatin1Char('/') + stale), staleLine);
    EXPECT_EQ(logged().count(said), 2) << logged().toStdString();

    // And on a sound disk.
    documentsAfresh();
    EXPECT_EQ(runJob(), 0) << printed();
    expectEveryDocumentChanged();
    EXPECT_EQ(contentOf(restartFile), lineNaming(documents.last()));
    EXPECT_EQ(leftBesideTheJob(), QStringList{QStringLiteral("Farben job.SBJ.restart")});
    EXPECT_EQ(logged().count(said), 2) << logged().toStdString();
}

// Where no lease can be taken, nothing tells whether a spare is in use: a
// stale one is left as it is, and the job does as ever.
TEST_F(UnattendedRestartFile, WhereNoLeaseCanBeTakenAStaleSpareIsLeftAlone)
{
    prepare(QStringLiteral("no leases"));
    const QString stale = QStringLiteral(".Farben job.SBJ.restart.9e3779b97f4a7c15.new");
    put(jobFolder + QLatin1Char('/') + stale, lineNaming(documents[0]));
    EXPECT_EQ(runJob(QStringLiteral("lease\t%1\t.Farben job.SBJ.restart.").arg(EINVAL)), 0) << printed();
    expectEveryDocumentChanged();
    EXPECT_EQ(contentOf(restartFile), lineNaming(documents.last()));
    EXPECT_EQ(leftBesideTheJob(), QStringList({stale, QStringLiteral("Farben job.SBJ.restart")}));
    EXPECT_EQ(contentOf(jobFolder + QLatin1Char('/') + stale), lineNaming(documents[0]));
    EXPECT_FALSE(logged().contains("Cannot remove the restart file's spare")) << logged().toStdString();
}

} // namespace
