// Dragging rows in the search-line grid: moves and copies before, after or
// at the end, real drop events, and drags from another process refused.
#include "tests/shell/search_line_grid_fixture.h"
#include "tests/support/scripted_messages.h"

#include <QApplication>
#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace scribane {
namespace {

using testing::fillGrid;
using testing::findTexts;
using Attach = TSearchLineGrid::TAttachMode;

// Each test starts from five rows with Find texts "a" to "e" and Replace texts "1" to "5".
// originals keeps each row's line pointer in grid order, so a test can check later whether a
// dropped row still holds the same object. RegisterJobModelClasses runs before fillGrid, which
// builds its lines through create<TSearchLine>().
class SearchLineGridDropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterJobModelClasses();
        fillGrid(grid, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
        for (int i = 0; i < grid.rowCount(); ++i)
            originals.append(grid.row(i)->searchLine());
        // The fixed size keeps the points the tests use, 80 pixels right of a row's left edge,
        // inside the row.
        grid.resize(600, 400);
    }

    // Sends a drop of the selected rows to the viewport point.
    void dropAt(const QPoint& pos, Qt::KeyboardModifiers modifiers, const QMimeData* data)
    {
        // An enter event comes before the drop, as in a real drag. Its acceptance is recorded
        // because refused data shows up there. Both events offer copy and move, so the modifiers
        // decide which one happens: Ctrl copies.
        QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(grid.viewport(), &enter);
        lastEnterAccepted = enter.isAccepted();
        QDropEvent drop(QPointF(pos), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(grid.viewport(), &drop);
    }

    std::unique_ptr<QMimeData> selectionMime()
    {
        // rowsMimeData returns a raw pointer that the test then owns; the unique_ptr deletes it.
        return std::unique_ptr<QMimeData>(grid.rowsMimeData(grid.selectedRows()));
    }

    TSearchLineGrid grid;
    QList<TSearchLineBase*> originals;
    bool lastEnterAccepted = false;
};

// One call of dropRows. rows are source indexes in the order given, target is a row index or -1
// with noWhere, expected lists the Find texts afterwards, and changed is the expected return
// value.
struct DropCase {
    const char* name;
    QList<int> rows;
    int target;
    Attach mode;
    bool copy;
    QStringList expected;
    bool changed;
};

// Dropped rows land in grid order, whatever order they are listed in. For "move before", a and c
// leave, leaving b and d, and are then inserted before e, giving b d a c e. "move after" lists {2,
// 0} yet still yields a before c. A target that is itself being moved, or a row's own place,
// changes nothing and returns false. "copy after" puts copies of b and d after a, giving 7 rows.
TEST_F(SearchLineGridDropTest, DropRowsMovesOrCopiesInGridOrder)
{
    const std::vector<DropCase> cases = {
        {"move before", {0, 2}, 4, Attach::before, false, {"b", "d", "a", "c", "e"}, true},
        {"move after", {2, 0}, 4, Attach::after, false, {"b", "d", "e", "a", "c"}, true},
        {"move to the top", {3, 4}, 0, Attach::before, false, {"d", "e", "a", "b", "c"}, true},
        {"move nowhere goes to the end", {1}, -1, Attach::noWhere, false, {"a", "c", "d", "e", "b"}, true},
        {"move onto a moved row", {1, 2}, 2, Attach::before, false, {"a", "b", "c", "d", "e"}, false},
        {"move to where it is", {0}, 1, Attach::before, false, {"a", "b", "c", "d", "e"}, false},
        {"copy after", {1, 3}, 0, Attach::after, true, {"a", "b", "d", "b", "c", "d", "e"}, true},
        {"copy to the end", {4}, -1, Attach::noWhere, true, {"a", "b", "c", "d", "e", "e"}, true},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the same five rows, so results never depend on an earlier
        // case.
        grid.clearRows();
        fillGrid(grid, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}});
        QList<TSearchLineBase*> before;
        for (int i = 0; i < grid.rowCount(); ++i)
            before.append(grid.row(i)->searchLine());
        EXPECT_EQ(grid.dropRows(c.rows, c.target, c.mode, c.copy), c.changed);
        EXPECT_EQ(findTexts(grid), c.expected);
        // Every row has its own line; moved rows keep theirs.
        QSet<TSearchLineBase*> seen;
        for (int i = 0; i < grid.rowCount(); ++i) {
            TSearchLineBase* line = grid.row(i)->searchLine();
            ASSERT_NE(line, nullptr);
            EXPECT_FALSE(seen.contains(line));
            seen.insert(line);
        }
        // All five original lines must still be present. A move keeps the row's object, and a copy
        // adds new lines rather than reusing the source's.
        int kept = 0;
        for (TSearchLineBase* line : before)
            kept += seen.contains(line) ? 1 : 0;
        EXPECT_EQ(kept, 5);
        // The dropped rows are selected afterwards.
        if (c.changed) {
            // Only the count is checked. For a copy it equals the number of source rows, not the
            // grid's new size.
            EXPECT_EQ(grid.selectedRows().size(), c.rows.size());
        }
    }
}

TEST_F(SearchLineGridDropTest, DropEventMovesAndCtrlCopies)
{
    QSignalSpy dropped(&grid, &TSearchLineGrid::rowsDropped);
    grid.selectRow(0);
    grid.selectRow(1);
    auto data = selectionMime();
    ASSERT_TRUE(data->hasFormat(TSearchLineGrid::rowsMimeType()));

    // On the upper part of "e": before it.
    const QRect e = grid.visualItemRect(grid.row(4));
    // Two pixels below the row top falls in the upper part of "e", so a and b go before it: c d a
    // b e. Row 2 then holds a's original object, which shows the rows were moved and not copied.
    dropAt(QPoint(e.left() + 80, e.top() + 2), Qt::NoModifier, data.get());
    EXPECT_TRUE(lastEnterAccepted);
    EXPECT_EQ(findTexts(grid), (QStringList{"c", "d", "a", "b", "e"}));
    EXPECT_EQ(grid.row(2)->searchLine(), originals.at(0));
    // rowsDropped fires once per accepted drop.
    EXPECT_EQ(dropped.count(), 1);

    // With Ctrl, copies of "a" and "b" land below "e" (its lower quarter).
    grid.clearRowSelection();
    grid.selectRow(2);
    grid.selectRow(3);
    data = selectionMime();
    const QRect last = grid.visualItemRect(grid.row(4));
    // One pixel above the row bottom falls in the lower quarter of "e", so the rows go after it,
    // and Ctrl turns the move into a copy.
    dropAt(QPoint(last.left() + 80, last.bottom() - 1), Qt::ControlModifier, data.get());
    EXPECT_EQ(findTexts(grid), (QStringList{"c", "d", "a", "b", "e", "a", "b"}));
    // The copy is a new object that carries the same Replace text, "1".
    EXPECT_NE(grid.row(5)->searchLine(), originals.at(0));
    EXPECT_EQ(grid.row(5)->searchLine()->Replace_Box(), QStringLiteral("1"));
    EXPECT_EQ(dropped.count(), 2);
}

// The rows payload begins with a qint64 process id. Writing pid + 1 there makes a valid payload
// look foreign, and the grid refuses it already at enter, with no change and no signal.
TEST_F(SearchLineGridDropTest, DropFromAnotherProcessIsRefused)
{
    grid.selectRow(0);
    auto genuine = selectionMime();
    // The same rows, said to come from another process.
    QByteArray payload = genuine->data(TSearchLineGrid::rowsMimeType());
    {
        QDataStream in(payload);
        qint64 pid = 0;
        in >> pid;
        QByteArray forged;
        QDataStream out(&forged, QIODevice::WriteOnly);
        out << qint64(pid + 1);
        // Only the bytes that the qint64 occupies are overwritten; the rest of the payload stays
        // as rowsMimeData wrote it.
        payload.replace(0, forged.size(), forged);
    }
    QMimeData foreign;
    foreign.setData(TSearchLineGrid::rowsMimeType(), payload);
    QSignalSpy dropped(&grid, &TSearchLineGrid::rowsDropped);
    const QRect e = grid.visualItemRect(grid.row(4));
    dropAt(QPoint(e.left() + 80, e.top() + 2), Qt::NoModifier, &foreign);
    EXPECT_FALSE(lastEnterAccepted);
    EXPECT_EQ(findTexts(grid), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(dropped.count(), 0);

    // Plain text is no row either.
    QMimeData text;
    // Data without the rows format is refused at enter as well.
    text.setText(QStringLiteral("a"));
    dropAt(QPoint(e.left() + 80, e.top() + 2), Qt::NoModifier, &text);
    EXPECT_FALSE(lastEnterAccepted);
    EXPECT_EQ(grid.rowCount(), 5);
}

TEST_F(SearchLineGridDropTest, UnreadableRowFailsTheDropWithAMessage)
{
    // Rows of another grid whose line bytes are damaged.
    QByteArray payload;
    {
        TGridRow row(testing::makeLine("x", "y"));
        QByteArray bytes = TSearchLineGrid::saveRow(row);
        bytes.truncate(bytes.size() / 2);
        QDataStream out(&payload, QIODevice::WriteOnly);
        // The current process id lets the payload pass the process check, so the failure comes
        // only from the half-length row bytes that follow.
        out << qint64(QCoreApplication::applicationPid()) << quint64(1) << qint32(1) << qint32(0) << bytes;
    }
    QMimeData damaged;
    damaged.setData(TSearchLineGrid::rowsMimeType(), payload);
    // The script records message boxes instead of showing them. Exactly one error is expected, and
    // the grid and the signal stay untouched.
    testing::ScopedMessageScript script;
    QSignalSpy dropped(&grid, &TSearchLineGrid::rowsDropped);
    const QRect b = grid.visualItemRect(grid.row(1));
    dropAt(QPoint(b.left() + 80, b.top() + 2), Qt::NoModifier, &damaged);
    EXPECT_EQ(findTexts(grid), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(dropped.count(), 0);
    ASSERT_EQ(script->shown().size(), 1u);
    EXPECT_EQ(script->shown().at(0).type, TMsgDlgType::mtError);
}

// A drop from a different grid inserts new lines even without Ctrl. Here x lands before "b" and
// stays in other, and the two rows hold distinct line objects.
TEST_F(SearchLineGridDropTest, RowsFromAnotherGridAreCopied)
{
    TSearchLineGrid other;
    fillGrid(other, {{"x", "9"}});
    other.selectRow(0);
    std::unique_ptr<QMimeData> data(other.rowsMimeData({0}));
    const QRect b = grid.visualItemRect(grid.row(1));
    dropAt(QPoint(b.left() + 80, b.top() + 2), Qt::NoModifier, data.get());
    EXPECT_EQ(findTexts(grid), (QStringList{"a", "x", "b", "c", "d", "e"}));
    EXPECT_EQ(findTexts(other), QStringList{"x"});
    EXPECT_NE(grid.row(1)->searchLine(), other.row(0)->searchLine());
}

} // namespace
} // namespace scribane
