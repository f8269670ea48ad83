// A stopped job resumed from its restart document: the documents before it
// in the order the job takes them, and the restart document itself, are
// skipped whatever order the scan meets them in; every later one is done,
// and the run ends with 0 when they go well.
#include "tests/app/unattended_run_fixture.h"

namespace {

using namespace scribane::testing;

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

TEST_F(UnattendedResume, TheDocumentsAfterTheRestartDocumentAreDoneWhateverOrderTheyAreNamedIn)
{
    const QString report = root.filePath(QStringLiteral("report.xml"));
    // Named last first: the scan meets them in the reverse of the job's order.
    EXPECT_EQ(run({"/F=" + resumingJob(documents[1]), "/REPORT=" + report, documents[2], documents[1], documents[0], "/G"}),
              0)
        << printed();
    EXPECT_TRUE(unchanged(0));
    EXPECT_TRUE(unchanged(1));
    EXPECT_FALSE(unchanged(2)) << "the document after the restart document was skipped";
    EXPECT_TRUE(output.startsWith("Scribane: 1 documents processed: 1 changed, 0 unchanged, 0 failed; ")) << printed();
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << printed();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(documents[1] + QStringLiteral(": Note: 1 files skipped, as was the document being processed "
                                                             "when the job stopped: check it")))
        << text.toStdString();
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
