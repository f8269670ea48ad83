// The search-line grid on its own: cell texts, row ownership, sorting,
// incremental search, cell focus and editing, painting, rows as serialized
// objects.
#include "tests/shell/search_line_grid_fixture.h"

#include "persistence/object_loader.h"

#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace scribane {
namespace {

using testing::fillGrid;
using testing::findTexts;
using testing::makeLine;
using testing::numberTexts;

// Each test gets a fresh, empty grid, with the job model classes registered first so makeLine and
// create work.
class SearchLineGridTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterJobModelClasses(); }
    TSearchLineGrid grid;
};

// A row may hold no line. Numbers are 1-based display positions. lineAt returns nullptr for a row
// without a line and for an index past the end, such as 7 of 3 rows.
TEST_F(SearchLineGridTest, ShowsNumberFindAndReplaceColumns)
{
    EXPECT_EQ(grid.objectName(), QStringLiteral("myTree"));
    ASSERT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.headerItem()->text(0), QStringLiteral("N"));
    EXPECT_EQ(grid.headerItem()->text(1), QStringLiteral("Find what"));
    EXPECT_EQ(grid.headerItem()->text(2), QStringLiteral("Replace with"));
    EXPECT_GE(grid.columnWidth(0), 50);

    fillGrid(grid, {{"find", "replace"}, {"x", ""}});
    grid.appendRow(nullptr);
    // The row appended with nullptr still gets its number, "3".
    EXPECT_EQ(numberTexts(grid), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(grid.row(0)->text(1), QStringLiteral("find"));
    EXPECT_EQ(grid.row(0)->text(2), QStringLiteral("replace"));
    // A row without a line shows nothing but its number.
    EXPECT_EQ(grid.row(2)->text(1), QString());
    EXPECT_EQ(grid.row(2)->text(2), QString());
    EXPECT_EQ(grid.lineAt(2), nullptr);
    EXPECT_EQ(grid.lineAt(7), nullptr);
}

// QPointer turns null when its object is deleted, which shows who owns each line. deleteRow and
// clearRows delete the lines of their rows, and a destroyed grid deletes its lines too. takeLine
// moves ownership out, so that line outlives clearRows.
TEST_F(SearchLineGridTest, RowsOwnTheirLines)
{
    fillGrid(grid, {{"a", ""}, {"b", ""}, {"c", ""}});
    QPointer<TSearchLineBase> first = grid.row(0)->searchLine();
    QPointer<TSearchLineBase> second = grid.row(1)->searchLine();
    QPointer<TSearchLineBase> third = grid.row(2)->searchLine();

    grid.deleteRow(1);
    EXPECT_TRUE(second.isNull());
    EXPECT_FALSE(first.isNull());

    // A line given up by its row survives the row.
    std::unique_ptr<TSearchLineBase> taken = grid.row(0)->takeLine();
    grid.clearRows();
    EXPECT_FALSE(first.isNull());
    EXPECT_TRUE(third.isNull());
    EXPECT_EQ(grid.rowCount(), 0);

    QPointer<TSearchLineBase> lastOne;
    {
        TSearchLineGrid other;
        other.appendRow(makeLine("z"));
        lastOne = other.row(0)->searchLine();
    }
    EXPECT_TRUE(lastOne.isNull());
}

// Sorting compares text by character code, so "B" (66) comes before "a" (97) and "b" (98). The
// numbers stay 1 to 3 because they count positions. Clicking the same header again reverses the
// order. Another column starts ascending again: by Replace, 1, 2, 3 gives B b a.
TEST_F(SearchLineGridTest, SortsByCodeOrderThenReversesAndNumberHeaderStops)
{
    fillGrid(grid, {{"a", "3"}, {"B", "1"}, {"b", "2"}});
    grid.headerClick(TSearchLineGrid::colFind);
    EXPECT_EQ(findTexts(grid), (QStringList{"B", "a", "b"}));
    EXPECT_EQ(numberTexts(grid), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(grid.sortColumn(), TSearchLineGrid::colFind);
    EXPECT_EQ(grid.sortDirection(), Qt::AscendingOrder);

    grid.headerClick(TSearchLineGrid::colFind);
    EXPECT_EQ(findTexts(grid), (QStringList{"b", "a", "B"}));
    EXPECT_EQ(grid.sortDirection(), Qt::DescendingOrder);

    grid.headerClick(TSearchLineGrid::colReplace);
    EXPECT_EQ(findTexts(grid), (QStringList{"B", "b", "a"}));
    EXPECT_EQ(grid.sortDirection(), Qt::AscendingOrder);

    // "N" removes the sort column and keeps the present order, also when a
    // line changes afterwards.
    grid.headerClick(TSearchLineGrid::colNumber);
    EXPECT_EQ(grid.sortColumn(), -1);
    EXPECT_EQ(findTexts(grid), (QStringList{"B", "b", "a"}));
    grid.row(0)->searchLine()->SetSearch_Box(QStringLiteral("zzz"));
    grid.appendRow(makeLine("A"));
    EXPECT_EQ(findTexts(grid), (QStringList{"zzz", "b", "a", "A"}));
}

// Sorted by Find, a row without a line comes first. Selection and focus follow the row object:
// "m", selected at index 0, ends at index 2, and the focused column is kept.
TEST_F(SearchLineGridTest, RowWithoutLineSortsFirstAndSelectionFollowsRows)
{
    fillGrid(grid, {{"m", ""}, {"c", ""}});
    grid.appendRow(nullptr);
    grid.selectRow(0);
    grid.setFocusedCell(0, TSearchLineGrid::colReplace);
    grid.headerClick(TSearchLineGrid::colFind);
    EXPECT_EQ(findTexts(grid), (QStringList{"<none>", "c", "m"}));
    EXPECT_EQ(grid.selectedRows(), QList<int>{2});
    EXPECT_EQ(grid.focusedRow(), 2);
    EXPECT_EQ(grid.focusedColumn(), TSearchLineGrid::colReplace);
}

// The same as headerClick, done with real mouse clicks in the header viewport.
TEST_F(SearchLineGridTest, HeaderClicksWithTheMouseSort)
{
    fillGrid(grid, {{"a", ""}, {"B", ""}, {"b", ""}});
    grid.resize(600, 300);
    grid.show();
    QHeaderView* head = grid.header();
    auto clickSection = [&](int section) {
        const int x = head->sectionViewportPosition(section) + head->sectionSize(section) / 2;
        QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, head->height() / 2));
    };
    clickSection(TSearchLineGrid::colFind);
    EXPECT_EQ(findTexts(grid), (QStringList{"B", "a", "b"}));
    clickSection(TSearchLineGrid::colFind);
    EXPECT_EQ(findTexts(grid), (QStringList{"b", "a", "B"}));
    clickSection(TSearchLineGrid::colNumber);
    EXPECT_EQ(grid.sortColumn(), -1);
    EXPECT_EQ(findTexts(grid), (QStringList{"b", "a", "B"}));

    clickSection(TSearchLineGrid::colFind);
    ASSERT_EQ(grid.sortColumn(), TSearchLineGrid::colFind);
    // Outside every column (narrower columns leave room on the right).
    grid.setColumnWidth(TSearchLineGrid::colFind, 100);
    grid.setColumnWidth(TSearchLineGrid::colReplace, 100);
    const int end = head->sectionViewportPosition(2) + head->sectionSize(2);
    ASSERT_LT(end + 5, head->viewport()->width());
    QTest::mouseClick(head->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(end + 5, head->height() / 2));
    EXPECT_EQ(grid.sortColumn(), -1);
}

// Typed keys accumulate into a search text that is matched, ignoring case, as a substring. With
// the grid unsorted, Find texts are searched: "gamma" fails, "alphabeta" at row 1 is the first
// match, and the Replace text "alphabeta" in row 0 is ignored.
TEST_F(SearchLineGridTest, IncrementalSearchFindsFirstContainingRowIgnoringCase)
{
    fillGrid(grid, {{"gamma", "alphabeta"}, {"alphabeta", "x"}, {"BETAMAX", "y"}});
    QSignalSpy texts(&grid, &TSearchLineGrid::searchTextChanged);
    QTest::keyClicks(&grid, QStringLiteral("BETA"));
    EXPECT_EQ(grid.searchText(), QStringLiteral("BETA"));
    EXPECT_EQ(grid.focusedRow(), 1);
    EXPECT_EQ(grid.selectedRows(), QList<int>{1});
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last().at(0).toString(), QStringLiteral("BETA"));

    // A key that is no text ends the search.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.searchText(), QString());
    EXPECT_EQ(texts.last().at(0).toString(), QString());

    // Sorted by "Replace with", the Replace texts are searched.
    grid.headerClick(TSearchLineGrid::colReplace);
    // Ascending by Replace ("alphabeta", "x", "y"), the order stays the same, and row 0 now
    // matches through its Replace text.
    ASSERT_EQ(findTexts(grid), (QStringList{"gamma", "alphabeta", "BETAMAX"}));
    QTest::keyClicks(&grid, QStringLiteral("BETA"));
    EXPECT_EQ(grid.focusedRow(), 0);

    // A search with no match returns false and leaves focus where it was.
    EXPECT_FALSE(grid.incrementalSearch(QStringLiteral("nowhere")));
    EXPECT_EQ(grid.focusedRow(), 0);
}

// The number column can never hold focus. Making it current moves focus to Find, Left from Find
// stays there, and editCell on it starts no editor.
TEST_F(SearchLineGridTest, NumberColumnTakesNoFocus)
{
    fillGrid(grid, {{"a", "1"}, {"b", "2"}});
    grid.setCurrentItem(grid.row(1), TSearchLineGrid::colNumber);
    EXPECT_EQ(grid.focusedRow(), 1);
    EXPECT_EQ(grid.focusedColumn(), TSearchLineGrid::colFind);
    QTest::keyClick(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.focusedColumn(), TSearchLineGrid::colFind);
    grid.editCell(1, TSearchLineGrid::colNumber);
    EXPECT_FALSE(grid.isEditing());
}

TEST_F(SearchLineGridTest, EditedTextGoesToTheLine)
{
    fillGrid(grid, {{"a", "1"}, {"b", "2"}});
    grid.resize(600, 300);
    grid.show();
    QSignalSpy edited(&grid, &TSearchLineGrid::cellEdited);

    // Return opens a QLineEdit holding the cell's text, and endEditing writes the new text into
    // the line. cellEdited carries the row and column, here 1 and colReplace.
    grid.setFocusedCell(1, TSearchLineGrid::colReplace);
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_TRUE(grid.isEditing());
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("2"));
    editor->setText(QStringLiteral("two"));
    grid.endEditing();
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.row(1)->searchLine()->Replace_Box(), QStringLiteral("two"));
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(0).toInt(), 1);
    EXPECT_EQ(edited.at(0).at(1).toInt(), TSearchLineGrid::colReplace);

    // Unchanged text is no edit.
    grid.editCell(0, TSearchLineGrid::colFind);
    ASSERT_TRUE(grid.isEditing());
    grid.endEditing();
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(grid.row(0)->searchLine()->Search_Box(), QStringLiteral("a"));
}

// tabPressed is emitted for Tab both in the grid and in an open editor. Its argument is false for
// Tab and true for Shift+Backtab.
TEST_F(SearchLineGridTest, TabInGridAndEditorIsReported)
{
    fillGrid(grid, {{"a", "1"}});
    grid.resize(600, 300);
    grid.show();
    QSignalSpy tabs(&grid, &TSearchLineGrid::tabPressed);
    grid.setFocusedCell(0, TSearchLineGrid::colFind);
    QTest::keyClick(&grid, Qt::Key_Tab);
    QTest::keyClick(&grid, Qt::Key_Backtab, Qt::ShiftModifier);
    grid.editCell(0, TSearchLineGrid::colFind);
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Tab);
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_FALSE(tabs.at(0).at(0).toBool());
    EXPECT_TRUE(tabs.at(1).at(0).toBool());
    EXPECT_FALSE(tabs.at(2).at(0).toBool());
}

TEST_F(SearchLineGridTest, OddRowsArePaintedLightBlue)
{
    EXPECT_EQ(TSearchLineGrid::oddRowColor(), QColor(238, 238, 255));
    fillGrid(grid, {{"", ""}, {"", ""}, {"", ""}});
    grid.resize(600, 300);
    grid.show();
    // The viewport is grabbed as an image and sampled 100 pixels into each row, at its vertical
    // center. Only position 1, the odd one counting from 0, has the light colour.
    const QImage image = grid.viewport()->grab().toImage();
    auto colorOfRow = [&](int position) {
        const QRect rect = grid.visualItemRect(grid.row(position));
        return QColor(image.pixel(rect.left() + 100, rect.center().y()));
    };
    EXPECT_NE(colorOfRow(0), TSearchLineGrid::oddRowColor());
    EXPECT_EQ(colorOfRow(1), TSearchLineGrid::oddRowColor());
    EXPECT_NE(colorOfRow(2), TSearchLineGrid::oddRowColor());
}

TEST_F(SearchLineGridTest, TextColumnsShareTheWidthAndKeepNumbersInView)
{
    // With a width of 630, (630 - 30) / 2 = 300, so each text column must be between 280 and 300
    // pixels, both the same, and all three columns must fit the viewport.
    grid.resize(630, 300);
    grid.show();
    const int find = grid.columnWidth(TSearchLineGrid::colFind);
    EXPECT_EQ(grid.columnWidth(TSearchLineGrid::colReplace), find);
    EXPECT_LE(find, (630 - 30) / 2);
    EXPECT_GE(find, (630 - 30) / 2 - 20);
    EXPECT_LE(grid.columnWidth(0) + 2 * find, grid.viewport()->width());

    // Rows enough for a vertical scroll bar: the columns still fit.
    for (int i = 0; i < 40; ++i)
        grid.appendRow(makeLine(QStringLiteral("row")));
    // processEvents lets the grid lay out again once 40 rows bring a vertical scroll bar; the
    // columns must still fit the narrower viewport.
    QCoreApplication::processEvents();
    EXPECT_LE(grid.columnWidth(0) + 2 * grid.columnWidth(TSearchLineGrid::colFind), grid.viewport()->width());
}

// Quotes, CR LF and a non-ASCII character must all survive saveRow and loadRow. The loaded object
// is a new TSearchLine, equal in every field that is set here.
TEST_F(SearchLineGridTest, RowRoundTripsThroughTheSerializer)
{
    auto line = create<TSearchLine>();
    line->SetSearch_Box(QStringLiteral("find \"me\"\r\n"));
    line->SetReplace_Box(QStringLiteral("ersatz \u00e9"));
    line->SetMatch_Case(true);
    line->SetSearchType(3);
    line->SetRanges(5);
    TGridRow row(std::move(line));
    const QByteArray bytes = TSearchLineGrid::saveRow(row);
    ASSERT_FALSE(bytes.isEmpty());

    std::unique_ptr<TSearchLineBase> loaded = TSearchLineGrid::loadRow(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded.get(), row.searchLine());
    EXPECT_NE(qobject_cast<TSearchLine*>(loaded.get()), nullptr);
    EXPECT_TRUE(loaded->Equals(row.searchLine()));
    EXPECT_EQ(loaded->Search_Box(), QStringLiteral("find \"me\"\r\n"));
    EXPECT_EQ(loaded->Replace_Box(), QStringLiteral("ersatz \u00e9"));
    EXPECT_TRUE(loaded->Match_Case());
    EXPECT_EQ(loaded->SearchType(), 3);
    EXPECT_EQ(loaded->Ranges(), 5);

    // A row without a line is no bytes, and back.
    TGridRow empty(nullptr);
    EXPECT_TRUE(TSearchLineGrid::saveRow(empty).isEmpty());
    EXPECT_EQ(TSearchLineGrid::loadRow(QByteArray()), nullptr);
}

TEST_F(SearchLineGridTest, DamagedRowBytesFailWithTheSerializersError)
{
    // Half-length bytes make loadRow throw instead of returning nullptr, whereas a drop of such
    // bytes ends in an error message.
    TGridRow row(makeLine("x", "y"));
    QByteArray bytes = TSearchLineGrid::saveRow(row);
    bytes.truncate(bytes.size() / 2);
    EXPECT_ANY_THROW(TSearchLineGrid::loadRow(bytes));
}

} // namespace
} // namespace scribane
