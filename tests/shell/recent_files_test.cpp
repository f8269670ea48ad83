// The recent-file list: most recent first, at most ten names, a name opened
// again moves to the top, a name that cannot be opened leaves the list
// silently, and the list is remembered for the user.
#include "tests/shell/default_form_fixture.h"

#include "persistence/file_registry.h"
#include "shell/main_window/default_form_data.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

namespace scribane::testing {
namespace {

// Writes real job files into the test's documents folder and opens them through the window.
class RecentFiles : public DefaultFormTest {
protected:
    QString writeJob(const QString& name)
    {
        const QString path = documents.path() + QLatin1Char('/') + name;
        // A default TSettings saved to disk gives a job file the window can open.
        auto job = create<TSettings>();
        job->saveToFile(path);
        return path;
    }
    TTestMainWindow& startOpening()
    {
        TTestMainWindow& form = start();
        // Set on the started window before any file is opened; TextSetsTheListInItsOrder uses
        // start() alone because it only sets the list from text.
        form.openForReal = true;
        return form;
    }
    static QStringList menuCaptions(const TTestMainWindow& form)
    {
        QStringList captions;
        // Captions come in menu order, so index 0 is the newest entry.
        for (QAction* action : form.Recentfiles1->actions())
            captions << action->text();
        return captions;
    }
};

TEST_F(RecentFiles, MostRecentFirstAtMostTenWithoutDuplicates)
{
    TTestMainWindow& form = startOpening();
    // No file has been opened yet, so the menu starts disabled.
    EXPECT_FALSE(form.Recentfiles1->isEnabled());
    QStringList jobs;
    for (int i = 1; i <= 12; ++i)
        jobs << writeJob(QStringLiteral("job%1.sbj").arg(i));
    for (const QString& job : jobs)
        form.openFile(job);
    // Worked: after twelve opens only the last ten stay, newest first, from jobs[11] (job12) down
    // to jobs[2] (job3); job1 and job2 fall off.
    QStringList expected;
    for (int i = 11; i >= 2; --i)
        expected << jobs.at(i);
    EXPECT_EQ(form.recentFileNames(), expected);
    EXPECT_TRUE(form.Recentfiles1->isEnabled());

    // Opened again, by another spelling of the same path: to the top, once.
    ASSERT_TRUE(QDir().mkpath(documents.path() + QStringLiteral("/sub")));
    // The path names job5 through "./" and "sub/..", and sub exists so the path resolves; the
    // entry must match jobs.at(4) in its plain spelling.
    form.openFile(documents.path() + QStringLiteral("/./sub/../job5.sbj"));
    // Still ten entries: job5 moved to the top and nothing was added.
    EXPECT_EQ(form.recentFileNames().size(), 10);
    EXPECT_EQ(form.recentFileNames().constFirst(), jobs.at(4));
    EXPECT_EQ(form.recentFileNames().count(jobs.at(4)), 1);
    // Saving under a name counts as well.
    const QString saved = documents.path() + QStringLiteral("/saved.sbj");
    form.SaveFile(saved);
    EXPECT_EQ(form.recentFileNames().constFirst(), saved);

    const QStringList captions = menuCaptions(form);
    ASSERT_EQ(captions.size(), 10);
    // The & before the digit marks the menu mnemonic; the tenth entry gets "1&0", so its mnemonic
    // is 0.
    EXPECT_EQ(captions.at(0), QStringLiteral("&1 ") + saved);
    EXPECT_EQ(captions.at(9), QStringLiteral("1&0 ") + form.recentFileNames().at(9));
}

TEST_F(RecentFiles, ChoosingAnEntryOpensIt)
{
    TTestMainWindow& form = startOpening();
    const QString first = writeJob(QStringLiteral("first.sbj"));
    const QString second = writeJob(QStringLiteral("second.sbj"));
    form.openFile(first);
    form.openFile(second);
    // Entries are named RecentFile plus their place from 1; after first and then second were
    // opened, entry 2 is first.sbj.
    QAction* entry = form.Recentfiles1->findChild<QAction*>(QStringLiteral("RecentFile2"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(form.GetSettings()->CurrentFileName(), first);
    // Opening first again moves it to the top: first, then second.
    EXPECT_EQ(form.recentFileNames(), QStringList({first, second}));
    EXPECT_TRUE(messages->shown().empty());
}

TEST_F(RecentFiles, EntryThatCannotBeOpenedLeavesSilently)
{
    TTestMainWindow& form = startOpening();
    const QString gone = writeJob(QStringLiteral("gone.sbj"));
    const QString broken = writeJob(QStringLiteral("broken.sbj"));
    const QString kept = writeJob(QStringLiteral("kept.sbj"));
    // Opened in this order, so the list reads kept, broken, gone.
    for (const QString& job : {gone, broken, kept})
        form.openFile(job);
    ASSERT_TRUE(QFile::remove(gone));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // broken.sbj is overwritten with cut-off content so that loading it fails.
        file.write("<settings UseRTTI=\"True\"><Version>x");
    }
    // Both ways in, recentFilesClick and openRecentFile, drop a failing name without a message.
    form.recentFilesClick(gone);
    form.openRecentFile(broken);
    EXPECT_EQ(form.recentFileNames(), QStringList({kept}));
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_FALSE(QFile::exists(gone)); // not made anew by the attempt
    // The window keeps kept.sbj, the last job that opened.
    EXPECT_EQ(form.GetSettings()->CurrentFileName(), kept);

    ASSERT_TRUE(QFile::remove(kept));
    form.recentFilesClick(kept);
    // When the last entry fails, the list is empty and the menu is disabled.
    EXPECT_TRUE(form.recentFileNames().isEmpty());
    EXPECT_FALSE(form.Recentfiles1->isEnabled());
}

TEST_F(RecentFiles, ListIsRememberedForTheNextStart)
{
    TTestMainWindow& form = startOpening();
    const QString a = writeJob(QStringLiteral("a.sbj"));
    const QString b = writeJob(QStringLiteral("b.sbj"));
    form.openFile(a);
    form.openFile(b);
    // Names are joined with '\n', newest first; formData holds the same text, which is what is
    // remembered.
    EXPECT_EQ(form.fRecentFiles(), b + QLatin1Char('\n') + a);
    EXPECT_EQ(form.formData()->RecentFiles(), b + QLatin1Char('\n') + a);

    // The window, the registries and the registration are all dropped, so the next start must read
    // the list back from what was remembered rather than from memory.
    window.reset();
    FreeApplicationRegistries();
    SetRegistration(nullptr);
    TTestMainWindow& next = start();
    EXPECT_EQ(next.recentFileNames(), QStringList({b, a}));
    EXPECT_TRUE(next.Recentfiles1->isEnabled());
}

TEST_F(RecentFiles, TextSetsTheListInItsOrder)
{
    TTestMainWindow& form = start();
    // Worked: "\r\n" and '\n' both split the text, the blank line is dropped and the repeated
    // /j/one.sbj stays once, in its first place, giving one then two.
    form.setfRecentFiles(QStringLiteral("/j/one.sbj\r\n\r\n/j/two.sbj\n/j/one.sbj\n"));
    EXPECT_EQ(form.recentFileNames(), QStringList({"/j/one.sbj", "/j/two.sbj"}));
    EXPECT_EQ(menuCaptions(form), QStringList({"&1 /j/one.sbj", "&2 /j/two.sbj"}));
    // Empty text empties the list and disables the menu.
    form.setfRecentFiles(QString());
    EXPECT_FALSE(form.Recentfiles1->isEnabled());
}

// With SCRIBANE_SCREENSHOT_DIR set (best under a real X server such as
// Xvfb) the File menu's recent-file list is saved there as a PNG file.
TEST_F(RecentFiles, SavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    TTestMainWindow& form = startOpening();
    // "R&D terms.sbj" is included so the picture shows how a name with & appears in a caption.
    for (const char* name : {"monthly letters.sbj", "R&D terms.sbj", "jobs.sbj"})
        form.openFile(writeJob(QString::fromLatin1(name)));
    form.show();
    QTest::qWait(200);
    // The File menu pops up first and the submenu opens at its top-right, with waits so each is
    // painted before it is grabbed.
    form.File1->popup(form.mapToGlobal(QPoint(20, 20)));
    QTest::qWait(200);
    form.Recentfiles1->popup(form.File1->geometry().topRight());
    QTest::qWait(200);
    ASSERT_TRUE(form.Recentfiles1->grab().save(QDir(folder).filePath(QStringLiteral("menu_recent_files.png"))));
    ASSERT_TRUE(form.File1->grab().save(QDir(folder).filePath(QStringLiteral("menu_file_with_recent.png"))));
    // Both menus are hidden again so they do not stay open after the test.
    form.Recentfiles1->hide();
    form.File1->hide();
}

} // namespace
} // namespace scribane::testing
