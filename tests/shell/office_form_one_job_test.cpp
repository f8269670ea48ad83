// One job at a time: while a job runs or a list file is read, neither the
// run buttons nor their keys start another, and the run commands come back
// as the window's state then asks, also when a job ends during an import;
// the option panel is disabled while it shows no line.

#include "tests/shell/search_line_grid_form_fixture.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

class OneJobTest : public SearchLineGridFormTest {
protected:
    bool runCommandsOn() const
    {
        const bool on = form->Search->isEnabled();
        EXPECT_EQ(form->Replace->isEnabled(), on);
        EXPECT_EQ(form->buttonFind->isEnabled(), on);
        EXPECT_EQ(form->buttonReplace->isEnabled(), on);
        return on;
    }
};

TEST_F(OneJobTest, WhileAJobRunsNeitherButtonsNorF5AndF9StartAnother)
{
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QSignalSpy searches(form->Search, &QAction::triggered);
    QSignalSpy replaces(form->Replace, &QAction::triggered);

    form->increaseThreadCount();
    EXPECT_FALSE(runCommandsOn());
    QTest::keyClick(form.get(), Qt::Key_F5);
    QTest::keyClick(form.get(), Qt::Key_F9);
    form->buttonFind->click();
    EXPECT_EQ(searches.count(), 0);
    EXPECT_EQ(replaces.count(), 0);

    form->reduceThreadCount();
    EXPECT_TRUE(runCommandsOn());
}

TEST_F(OneJobTest, AJobEndingDuringAnImportLeavesTheRunCommandsOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 50; ++i)
        file.write("find" + QByteArray::number(i) + ",replace\r\n");
    file.close();

    const int rowsBefore = grid->rowCount();
    form->increaseThreadCount();
    ASSERT_FALSE(runCommandsOn());
    // The job ends while the file is read (the reader handles events
    // after each line).
    bool offDuringImport = true;
    QTimer::singleShot(0, form.get(), [&] {
        form->reduceThreadCount();
        offDuringImport = !form->Search->isEnabled() && !form->buttonFind->isEnabled();
    });
    form->chooseImportFileName = [&] { return path; };
    form->Importsearchreplacelist2->click();

    EXPECT_EQ(grid->rowCount(), rowsBefore + 50);
    EXPECT_TRUE(offDuringImport) << "a list file being read still holds the run commands";
    EXPECT_TRUE(runCommandsOn());
}

TEST_F(OneJobTest, TheOptionPanelIsDisabledWhileItShowsNoLine)
{
    setRows({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QStringLiteral("d")}});
    EXPECT_FALSE(form->pnlActionsContainer2->isEnabled());
    grid->setFocusedCell(1, 1);
    EXPECT_TRUE(form->pnlActionsContainer2->isEnabled());
    grid->setFocusedCell(-1, 1);
    grid->clearRowSelection();
    EXPECT_FALSE(form->pnlActionsContainer2->isEnabled());
    // With the lines in a list file the panel holds the job's own options.
    form->checkFromFileChange(true);
    EXPECT_TRUE(form->pnlActionsContainer2->isEnabled());
}

} // namespace
} // namespace scribane::testing
