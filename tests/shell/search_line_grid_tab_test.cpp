// Tab and Shift+Tab in the grid: Find -> Replace -> next row's Find, a new
// row after the last Replace cell, a stop at the first Find cell, and the
// usual focus move outside the grid.
#include "tests/shell/search_line_grid_form_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace scribane {
namespace {

using testing::findTexts;
using testing::SearchLineGridFormTest;

class SearchLineGridTabTest : public SearchLineGridFormTest {
protected:
    void showActions()
    {
        form->PageControl->setCurrentWidget(form->sheetReplacements);
        form->resize(900, 700);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Tab (or Shift+Tab) where the keyboard is now: the open editor or the grid.
    void pressTab(bool backwards = false)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        if (backwards)
            QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(target, Qt::Key_Tab);
    }

    void expectEditing(int row, int column)
    {
        EXPECT_EQ(grid->focusedRow(), row);
        EXPECT_EQ(grid->focusedColumn(), column);
        EXPECT_TRUE(grid->isEditing());
        EXPECT_EQ(grid->selectedRows(), QList<int>{row});
    }
};

TEST_F(SearchLineGridTabTest, TabWalksTheCellsAndAddsARowAfterTheLastReplace)
{
    setRows({{"a", "1"}, {"b", "2"}});
    showActions();
    grid->setFocus();
    grid->setFocusedCell(0, TSearchLineGrid::colFind);
    grid->selectRow(0);

    pressTab();
    expectEditing(0, TSearchLineGrid::colReplace);
    // What is typed is taken when Tab leaves the cell.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("one"));
    pressTab();
    EXPECT_EQ(grid->row(0)->searchLine()->Replace_Box(), QStringLiteral("one"));
    EXPECT_TRUE(form->hasChanged());
    expectEditing(1, TSearchLineGrid::colFind);
    pressTab();
    expectEditing(1, TSearchLineGrid::colReplace);
    EXPECT_EQ(grid->rowCount(), 2);

    pressTab();
    ASSERT_EQ(grid->rowCount(), 3);
    expectEditing(2, TSearchLineGrid::colFind);
    EXPECT_EQ(findTexts(*grid), (QStringList{"a", "b", ""}));
}

TEST_F(SearchLineGridTabTest, ShiftTabWalksBackAndStopsAtTheFirstFind)
{
    setRows({{"a", "1"}, {"b", "2"}});
    showActions();
    grid->setFocus();
    grid->setFocusedCell(1, TSearchLineGrid::colReplace);
    grid->selectRow(1);

    pressTab(true);
    expectEditing(1, TSearchLineGrid::colFind);
    pressTab(true);
    expectEditing(0, TSearchLineGrid::colReplace);
    pressTab(true);
    expectEditing(0, TSearchLineGrid::colFind);
    pressTab(true);
    expectEditing(0, TSearchLineGrid::colFind);
    EXPECT_EQ(grid->rowCount(), 2);
}

TEST_F(SearchLineGridTabTest, TabInAnEmptyGridAddsARow)
{
    setRows({});
    showActions();
    grid->setFocus();
    pressTab();
    ASSERT_EQ(grid->rowCount(), 1);
    expectEditing(0, TSearchLineGrid::colFind);
}

TEST_F(SearchLineGridTabTest, TabOutsideTheGridMovesTheFocus)
{
    setRows({{"a", "1"}});
    showActions();
    form->checkFromFile->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), form->checkFromFile);
    pressTab();
    EXPECT_NE(QApplication::focusWidget(), form->checkFromFile);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_FALSE(grid->isEditing());

    // The actions mean the same away from the grid.
    form->checkFromFile->setFocus();
    form->TAB->trigger();
    EXPECT_NE(QApplication::focusWidget(), form->checkFromFile);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_FALSE(grid->isEditing());
}

} // namespace
} // namespace scribane
