// Backup copies made by a real replace job: the copies beside the documents,
// the buttons after the job, and Restore putting every document back. With
// SCRIBANE_SCREENSHOT_DIR set (run under a display), the window after the
// job is saved there for a person to look at.

#include "tests/shell/status_window_job_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace scribane::testing {
namespace {

class BackupCopiesJobTest : public StatusWindowJobTest {
protected:
    // report.docx and report.docm share the backup name report.bak.
    void runBackupJob()
    {
        files = {makeDocument("report.docx", "The Landlord signs."), makeDocument("report.docm", "The Tenant pays."),
                 makeDocument("letter.docx", "Dear Landlord.")};
        auto settings = newSettings(files, {{"Landlord", "Lessor"}, {"Tenant", "Lessee"}});
        settings->SetBackup(true);
        window->show();
        QPointer<TEmailThread> job = startJob(std::move(settings));
        ASSERT_TRUE(runUntilJobEnds(job));
    }
    QStringList files;
};

TEST_F(BackupCopiesJobTest, TheJobsCopiesAreOfferedAndRestoreTheDocuments)
{
    runBackupJob();
    EXPECT_TRUE(window->removeBakButton->isVisible());
    EXPECT_TRUE(window->restoreBakButton->isEnabled());
    EXPECT_EQ(bodyText(files[0]).trimmed(), "The Lessor signs.");
    // Whichever report the job saved first has report.bak; the other one's
    // copy is named apart.
    const QList<TBackupEntry> entries = window->backupList().entries();
    ASSERT_EQ(entries.size(), 3);
    QStringList copies;
    for (const TBackupEntry& entry : entries) {
        EXPECT_TRUE(entry.copied) << qPrintable(entry.file);
        copies << QFileInfo(entry.backup).fileName();
        const QString original = entry.file == files[1] ? "The Tenant pays."
                                 : entry.file == files[0] ? "The Landlord signs."
                                                          : "Dear Landlord.";
        EXPECT_EQ(bodyText(entry.backup).trimmed(), original) << qPrintable(entry.backup);
    }
    copies.sort();
    const QString apart = copies.contains("report.docm.bak") ? "report.docm.bak" : "report.docx.bak";
    EXPECT_EQ(copies, (QStringList{"letter.bak", "report.bak", apart}));
    EXPECT_TRUE(shownTexts(window->infos)
                    .contains("Backup copy named " + apart + ": report.bak is the backup copy of another document"))
        << qPrintable(shownTexts(window->infos).join("\n"));

    window->restoreBakButton->click();
    EXPECT_EQ(bodyText(files[0]).trimmed(), "The Landlord signs.");
    EXPECT_EQ(bodyText(files[1]).trimmed(), "The Tenant pays.");
    EXPECT_EQ(bodyText(files[2]).trimmed(), "Dear Landlord.");
    for (const char* copy : {"report.bak", "report.docm.bak", "report.docx.bak", "letter.bak"})
        EXPECT_FALSE(QFile::exists(path(copy))) << copy;
    EXPECT_FALSE(window->removeBakButton->isEnabled());
}

// A copy that cannot be made (a folder holds its name) is the document's
// error: the document is left as it was, and the job goes on with the next.
TEST_F(BackupCopiesJobTest, ADocumentWhoseCopyFailsIsLeftUnchangedWithAnErrorRow)
{
    const QString blocked = makeDocument("report.docx", "The Landlord signs.");
    const QString letter = makeDocument("letter.docx", "Dear Landlord.");
    ASSERT_TRUE(QDir().mkpath(path("report.bak")));
    const QByteArray before = [&] {
        QFile file(blocked);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    auto settings = newSettings({blocked, letter}, {{"Landlord", "Lessor"}});
    settings->SetBackup(true);
    QPointer<TEmailThread> job = startJob(std::move(settings));
    ASSERT_TRUE(runUntilJobEnds(job));

    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "not saved without its copy";
    const QStringList errors = shownTexts(window->errors);
    ASSERT_EQ(errors.size(), 1) << qPrintable(errors.join("\n"));
    EXPECT_TRUE(errors[0].startsWith("The backup copy could not be made, so the document was left unchanged"))
        << qPrintable(errors[0]);
    EXPECT_EQ(row(window->errors, 0).filename, blocked);
    EXPECT_EQ(shownTexts(window->changed), QStringList{letter + " - At least 1 change(s) made"});
    EXPECT_EQ(bodyText(letter).trimmed(), "Dear Lessor.");
}

using BackupCopiesJobPicture = BackupCopiesJobTest;

TEST_F(BackupCopiesJobPicture, SavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    runBackupJob();
    window->resize(760, 420);
    QTest::qWait(200);
    ASSERT_TRUE(window->grab().save(QDir(folder).filePath("status_window_backups.png")));
    window->PageControl1->setCurrentIndex(window->tabIndexOf(TResultList::infos));
    QTest::qWait(200);
    ASSERT_TRUE(window->grab().save(QDir(folder).filePath("status_window_backups_info.png")));
    window->removeBakButton->click();
}

} // namespace
} // namespace scribane::testing
