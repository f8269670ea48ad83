// Pictures of the status window and its not-responding dialog for a person
// to look at: with SCRIBANE_SCREENSHOT_DIR set (run under a display, e.g.
// QT_QPA_PLATFORM=xcb xvfb-run -a), the windows are shown with a few rows and
// saved there as PNG files.

#include "tests/shell/status_window_job_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QPixmap>
#include <QTest>

namespace scribane::testing {
namespace {

using StatusWindowPicture = StatusWindowTest;

TEST_F(StatusWindowPicture, SavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    linkRunningJob(false, true, 30);
    window->show();
    window->setStatus("Processing document 3 of 7");
    window->setTaskProgressPercentage(43);
    window->setChangesMadeText("5 changes made in 2 documents");
    window->setVersionText("Microsoft Word 16.0");
    window->TimeLabel->setText(ElapsedTimeText(false, 42, 75300));
    window->addChangedFile(1, "/home/ann/Documents/contracts/2024/lease.docx", "", 3, "");
    window->addChildRow(TResultList::changed, "Landlord", 2, "Landlord - At least 2 change(s) made");
    window->addChildRow(TResultList::changed, "Tenant", 1, "Tenant - At least 1 change(s) made");
    window->addChangedFile(2, "/home/ann/Documents/contracts/2024/renewal.docx", "", 2, "");
    window->addErrorFile(3, "/home/ann/Documents/broken.docx", "/home/ann/Documents/broken.docx: 800A03EC cannot open", "");
    QTest::qWait(200);
    ASSERT_TRUE(window->grab().save(QDir(folder).filePath("status_window.png")));

    window->PageControl1->setCurrentIndex(window->tabIndexOf(TResultList::changed));
    window->changed->expandAll();
    QTest::qWait(200);
    ASSERT_TRUE(window->grab().save(QDir(folder).filePath("status_window_changed.png")));

    window->TimeoutTimerTimer();
    QTest::qWait(200);
    ASSERT_TRUE(window->checkOffice->grab().save(QDir(folder).filePath("check_office.png")));
    window->hideNotRespondingDialog();

    window->flags()->startTimeMs = QDateTime::currentMSecsSinceEpoch() - 83400;
    window->flags()->openingDoc = false;
    window->flags()->scans = 57;
    window->setStatus("Complete. 2 documents changed (3 processed)");
    window->backupFile("/nonexistent/a.docx", "");
    window->complete();
    window->PageControl1->setCurrentIndex(0);
    QTest::qWait(200);
    ASSERT_TRUE(window->grab().save(QDir(folder).filePath("status_window_complete.png")));
}

using StatusWindowJobPicture = StatusWindowJobTest;

// A real job over twenty documents: the window in the middle of the job and
// at its end.
TEST_F(StatusWindowJobPicture, SavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    QStringList files;
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("chapter %1.docx").arg(i, 2, 10, QLatin1Char('0'));
        if (i == 7) {
            files << path(name);
            word::test::writeFile(files.back(), "not a Word document");
        } else {
            files << makeDocument(name, i % 3 == 0 ? "nothing to see" : "The Landlord and the Tenant agree.");
        }
    }
    QPointer<TEmailThread> job = startJob(newSettings(files, {{"Landlord", "Lessor"}, {"Tenant", "Lessee"}}));
    bool grabbed = false;
    ASSERT_TRUE(runUntilJobEnds(job, [&] {
        if (grabbed || documentRows() < 10)
            return;
        grabbed = true;
        window->progressTimerTimer();
        EXPECT_TRUE(window->grab().save(QDir(folder).filePath("status_window_job.png")));
    }));
    ASSERT_TRUE(grabbed);
    window->changed->expandAll();
    QTest::qWait(200);
    ASSERT_TRUE(window->grab().save(QDir(folder).filePath("status_window_job_done.png")));
}

} // namespace
} // namespace scribane::testing
