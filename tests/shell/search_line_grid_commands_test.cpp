// The grid's row commands and controls in the product's window: delete,
// duplicate, clear, trim, add and insert, the grid-or-list-file choice, the
// button states, the list-file edit, the search label and the lines moving
// between the grid and the settings' list.
#include "tests/shell/search_line_grid_form_fixture.h"

#include "foundation/files/shell_open.h"
#include "shell/office_pages/file_edit.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace scribane {
namespace {

using testing::findTexts;
using testing::makeLine;
using testing::SearchLineGridFormTest;

TEST_F(SearchLineGridFormTest, ControlsCarryTheirNamesTextsAndHints)
{
    struct ButtonCase {
        const char* name;
        const char* caption;
        const char* hint;
    };
    // Each button's name, its caption with the '&' accelerator, and one hint that serves as both
    // tooltip and status tip.
    const ButtonCase buttons[] = {
        {"addNode", "+", "Add a new row at the end of the list"},
        {"btnInsert", "&Insert", "Create a new row below the current row"},
        {"deleteButton", "&Delete", "Remove the selected rows"},
        {"copyButton", "&Copy", "Duplicate the selected rows"},
        {"clearButton", "C&lear All", "Remove all the rows"},
        {"Importsearchreplacelist2", "Import", "Import a file into this list from Excel, CSV or Tab format"},
        {"Exportsearchreplacelist2", "Export", "Export this list to a file in Excel, CSV or Tab format"},
        {"Removeleadingtrailingspaces2", "Trim", "Remove leading and trailing blanks from the text"},
    };
    // The buttons are looked up inside the panel, so each must be one of its children.
    auto* panel = form->findChild<QWidget*>(QStringLiteral("gridButtonsPanel"));
    ASSERT_NE(panel, nullptr);
    for (const ButtonCase& c : buttons) {
        SCOPED_TRACE(c.name);
        auto* button = panel->findChild<QPushButton*>(QLatin1String(c.name));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QLatin1String(c.caption));
        EXPECT_EQ(button->toolTip(), QLatin1String(c.hint));
        EXPECT_EQ(button->statusTip(), QLatin1String(c.hint));
    }
    auto* fromGrid = form->findChild<QRadioButton*>(QStringLiteral("checkFromGrid"));
    auto* fromFile = form->findChild<QRadioButton*>(QStringLiteral("checkFromFile"));
    ASSERT_TRUE(fromGrid && fromFile);
    EXPECT_EQ(fromGrid->text(), QStringLiteral("Using these values"));
    EXPECT_EQ(fromFile->text(), QStringLiteral("Or, use this search/replace list"));

    auto* edit = form->findChild<TFileEdit*>(QStringLiteral("editFromFilename"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->hint(), QStringLiteral("Select a filename to use"));
    EXPECT_EQ(edit->defaultExt(), QStringLiteral(".csv"));
    EXPECT_EQ(edit->dialogTitle(), QStringLiteral("Browse for a search/replace list"));
    // The filter is a list of description|patterns pairs, all joined by '|'.
    EXPECT_EQ(edit->filter(),
              QStringLiteral("Import files (*.xl*;*.csv;*.tab)|*.xl*;*.csv;*.tab|Excel files (*.xl*)|*.xl*|"
                             "CSV files (*.csv)|*.csv|Tab files (*.tab)|*.tab|All files (*.*)|*.*"));
    EXPECT_TRUE(edit->parentWidget() == form->findChild<QWidget*>(QStringLiteral("pnlUseFile")));

    auto* search = form->findChild<QLabel*>(QStringLiteral("lblIncrementalSearch"));
    ASSERT_NE(search, nullptr);
    // The label's text colour must be exactly this RGB value.
    EXPECT_EQ(search->palette().color(QPalette::WindowText), QColor(255, 0, 255));
    auto* format = form->findChild<QLabel*>(QStringLiteral("lblImportFormat"));
    ASSERT_NE(format, nullptr);
    EXPECT_FALSE(format->text().isEmpty());

    auto* menu = form->findChild<QMenu*>(QStringLiteral("pmnuMyTree"));
    ASSERT_NE(menu, nullptr);
    auto* item = menu->findChild<QAction*>(QStringLiteral("mnuiSearch"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("&Search"));

    // Tab and Shift+Tab are no window-wide shortcuts.
    for (const char* name : {"TAB", "BackTab"}) {
        auto* action = form->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_TRUE(action->associatedObjects().isEmpty()) << name;
    }
}

TEST_F(SearchLineGridFormTest, RowsTakeOverTheListsLinesAndGiveThemBack)
{
    TStringList list;
    QList<QPointer<TSearchLineBase>> lines;
    for (const char* text : {"one", "two", "three"}) {
        auto line = makeLine(QLatin1String(text), QStringLiteral("r"));
        lines.append(line.get());
        // The list holds raw pointers after release(). The QPointers in lines become null once a
        // line is deleted, which the checks below rely on.
        list.AddObject(QString(), line.release());
    }
    // Even a list that owned its lines gives them up to the rows.
    list.SetOwnsObjects(true);
    // An owning list, and a line that is a child of the list: copyListToTree must undo both.
    // Otherwise destroying the list would delete lines the rows now use.
    lines.at(0)->setParent(&list);
    form->copyListToTree(&list);
    EXPECT_FALSE(list.OwnsObjects());
    ASSERT_EQ(grid->rowCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(grid->row(i)->searchLine(), lines.at(i).data());
    EXPECT_EQ(lines.at(0)->parent(), nullptr);

    // The same list again: the lines change hands, nothing is freed.
    form->copyListToTree(&list);
    ASSERT_EQ(grid->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(lines.at(i).isNull());
        EXPECT_EQ(grid->row(i)->searchLine(), lines.at(i).data());
    }

    auto saved = std::make_unique<TStringList>();
    // The list gets each row's search text and line, without owning them, so resetting it below
    // leaves the lines alive.
    form->copyTreeToList(saved.get());
    ASSERT_EQ(saved->Count(), 3);
    EXPECT_EQ(saved->Strings(1), QStringLiteral("two"));
    EXPECT_EQ(saved->Objects(2), lines.at(2).data());
    EXPECT_FALSE(saved->OwnsObjects());
    saved.reset();
    EXPECT_FALSE(lines.at(2).isNull());

    // An empty list clears the grid, freeing the rows' lines.
    TStringList empty;
    // An empty list leaves the grid without rows, and each row's line is deleted, so every
    // QPointer becomes null.
    form->copyListToTree(&empty);
    EXPECT_EQ(grid->rowCount(), 0);
    for (const auto& line : lines)
        EXPECT_TRUE(line.isNull());
}

TEST_F(SearchLineGridFormTest, SameLineTwiceInTheListGetsTwoLines)
{
    auto line = makeLine("twice");
    TSearchLineBase* raw = line.get();
    TStringList list;
    list.AddObject(QString(), line.release());
    // The same pointer twice: the second row must get its own copy, with the same search text, so
    // no line belongs to two rows.
    list.AddObject(QString(), raw);
    form->copyListToTree(&list);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_NE(grid->row(0)->searchLine(), grid->row(1)->searchLine());
    EXPECT_EQ(grid->row(1)->searchLine()->Search_Box(), QStringLiteral("twice"));
}

TEST_F(SearchLineGridFormTest, CopyTreeToListFreesOnlyTheListsOwnLines)
{
    setRows({{"a", ""}, {"b", ""}});
    TStringList list;
    QPointer<TSearchLineBase> foreign = makeLine("own").release();
    list.AddObject(QString(), foreign.data());
    list.AddObject(QString(), grid->row(0)->searchLine());
    list.SetOwnsObjects(true);
    // "own" belongs only to the list and is deleted. The grid's line is kept. Afterwards the list
    // holds the rows' lines and no longer owns them.
    form->copyTreeToList(&list);
    EXPECT_TRUE(foreign.isNull());
    EXPECT_FALSE(list.OwnsObjects());
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Objects(0), grid->row(0)->searchLine());
}

// selected are row positions to select; focused is the focused row, or -1 for none. remaining are
// the Find texts left; focusAfter is the row that must be focused afterwards, or -1 when none is
// left.
struct DeleteCase {
    const char* name;
    QList<int> selected;
    int focused;
    QStringList remaining;
    int focusAfter;
};

TEST_F(SearchLineGridFormTest, DeleteFocusesTheRowAfterElseTheRowBefore)
{
    // Worked cases: deleting 3 and 4 leaves no row after them, so "c" at index 2 takes the focus.
    // Deleting 1 and 2 moves "d" to index 1. Deleting 0 and 2 also moves "d", the row after the
    // last deleted, to index 1. With no selection the focused row 0 is deleted and "b" moves to 0.
    const std::vector<DeleteCase> cases = {
        {"last rows", {3, 4}, -1, {"a", "b", "c"}, 2},
        {"middle rows", {1, 2}, -1, {"a", "d", "e"}, 1},
        {"scattered rows", {0, 2}, -1, {"b", "d", "e"}, 1},
        {"focused row only", {}, 0, {"b", "c", "d", "e"}, 0},
        {"every row", {0, 1, 2, 3, 4}, -1, {}, -1},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        setRows({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}});
        for (int position : c.selected)
            grid->selectRow(position);
        // Column 2 is a cell of the row, used only to place the focus.
        if (c.focused >= 0)
            grid->setFocusedCell(c.focused, 2);
        form->deleteButtonClick();
        EXPECT_EQ(findTexts(*grid), c.remaining);
        EXPECT_EQ(grid->focusedRow(), c.focusAfter);
        // After the delete the selection is the focused row alone, or nothing when the grid is
        // empty.
        EXPECT_EQ(grid->selectedRows(), c.focusAfter >= 0 ? QList<int>{c.focusAfter} : QList<int>{});
        if (c.focusAfter >= 0) {
            EXPECT_EQ(grid->focusedColumn(), TSearchLineGrid::colFind);
        }
        EXPECT_TRUE(form->hasChanged());
    }
}

TEST_F(SearchLineGridFormTest, DeleteInAnEmptyGridDoesNothing)
{
    setRows({});
    form->deleteButtonClick();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(grid->focusedRow(), -1);
    EXPECT_FALSE(form->hasChanged());
}

TEST_F(SearchLineGridFormTest, DeleteKeyDeletes)
{
    setRows({{"a", ""}, {"b", ""}});
    grid->selectRow(0);
    // The Delete key runs the same command as the button.
    QTest::keyClick(grid, Qt::Key_Delete);
    EXPECT_EQ(findTexts(*grid), QStringList{"b"});
}

TEST_F(SearchLineGridFormTest, CopyAppendsIndependentDuplicatesOfTheSelectedRowsInOrder)
{
    setRows({{"r1", "x1"}, {"r2", "x2"}, {"r3", "x3"}, {"r4", "x4"}});
    grid->row(3)->line()->SetMatch_Case(true);
    // Row 3 is selected before row 1, yet the duplicates are appended in row order, r2 then r4,
    // with focus kept on row 3.
    grid->selectRow(3);
    grid->selectRow(1);
    grid->setFocusedCell(3, 1);
    form->copyButtonClick();
    EXPECT_EQ(findTexts(*grid), (QStringList{"r1", "r2", "r3", "r4", "r2", "r4"}));
    EXPECT_EQ(replaceTexts(), (QStringList{"x1", "x2", "x3", "x4", "x2", "x4"}));
    EXPECT_NE(grid->row(4)->searchLine(), grid->row(1)->searchLine());
    EXPECT_NE(grid->row(5)->searchLine(), grid->row(3)->searchLine());
    EXPECT_TRUE(grid->row(5)->line()->Match_Case());
    // Equals compares the lines' settings, so the duplicate carries Match_Case and both texts
    // over.
    EXPECT_TRUE(grid->row(5)->searchLine()->Equals(grid->row(3)->searchLine()));
    // The duplicate is a line of its own.
    grid->row(4)->searchLine()->SetSearch_Box(QStringLiteral("changed"));
    EXPECT_EQ(grid->row(1)->searchLine()->Search_Box(), QStringLiteral("r2"));
    // Selection and focus stay.
    EXPECT_EQ(grid->selectedRows(), (QList<int>{1, 3}));
    EXPECT_EQ(grid->focusedRow(), 3);
    EXPECT_TRUE(form->hasChanged());
}

struct TrimCase {
    const char* name;
    std::vector<std::pair<QString, QString>> rows;
    int changed;
    QStringList finds;
    QStringList replaces;
};

TEST_F(SearchLineGridFormTest, TrimCountsTheTextsItChanged)
{
    const std::vector<TrimCase> cases = {
        {"padded find only", {{"  x  ", "y"}}, 1, {"x"}, {"y"}},
        {"both padded", {{" a ", "\tb\r\n"}}, 2, {"a"}, {"b"}},
        {"nothing to trim", {{"a b", "c"}, {"", ""}}, 0, {"a b", ""}, {"c", ""}},
        {"several rows", {{"\x01q", "ok"}, {"ok", "z "}}, 2, {"q", "ok"}, {"ok", "z"}},
        {"blanks only", {{"   ", "x"}}, 1, {""}, {"x"}},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.name);
        setRows(c.rows);
        testing::ScopedMessageScript script;
        form->Removeleadingtrailingspaces1Click();
        EXPECT_EQ(findTexts(*grid), c.finds);
        EXPECT_EQ(replaceTexts(), c.replaces);
        // ScopedMessageScript records message boxes instead of showing them. Trim must show
        // exactly one, with the count, and must not mark the settings changed.
        ASSERT_EQ(script->shown().size(), 1u);
        EXPECT_EQ(script->shown().at(0).text, QStringLiteral("%1 item(s) changed").arg(c.changed));
        EXPECT_FALSE(form->hasChanged());
    }
}

TEST_F(SearchLineGridFormTest, ClearAllAsksFirst)
{
    setRows({{"a", ""}, {"b", ""}});
    QPointer<TSearchLineBase> line = grid->row(0)->searchLine();
    {
        testing::ScopedMessageScript script;
        // Cancel leaves rows, lines and the changed flag untouched. Only OK clears the grid,
        // deletes its lines and marks the settings changed.
        script->answer(mrCancel);
        form->clearButtonClick();
        ASSERT_EQ(script->shown().size(), 1u);
        EXPECT_EQ(script->shown().at(0).text, QStringLiteral("Clear all rows - are you sure?"));
        EXPECT_TRUE(script->shown().at(0).buttons.contains(TMsgDlgBtn::mbOK));
        EXPECT_TRUE(script->shown().at(0).buttons.contains(TMsgDlgBtn::mbCancel));
    }
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_FALSE(form->hasChanged());
    {
        testing::ScopedMessageScript script;
        script->answer(mrOk);
        form->clearButtonClick();
    }
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_TRUE(line.isNull());
    EXPECT_TRUE(form->hasChanged());
    EXPECT_FALSE(form->deleteButton->isEnabled());
}

TEST_F(SearchLineGridFormTest, AddAndInsertStartEditingTheNewFindCell)
{
    setRows({{"a", ""}, {"b", ""}});
    // Starting from list-file mode with a clean flag shows that Add switches back to the grid and
    // marks the settings changed.
    form->checkFromFileChange(true);
    form->SethasChanged(false);
    form->addNodeClick();
    EXPECT_TRUE(form->checkFromGrid->isChecked());
    EXPECT_TRUE(grid->isEnabled());
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_NE(grid->lineAt(2), nullptr);
    EXPECT_EQ(grid->focusedRow(), 2);
    EXPECT_EQ(grid->focusedColumn(), TSearchLineGrid::colFind);
    EXPECT_EQ(grid->selectedRows(), QList<int>{2});
    EXPECT_TRUE(grid->isEditing());
    EXPECT_TRUE(form->hasChanged());

    grid->endEditing();
    grid->setFocusedCell(0, 2);
    // Insert puts the new empty row below the focused row 0, at index 1, and starts editing its
    // Find cell.
    form->btnInsertClick();
    EXPECT_EQ(findTexts(*grid), (QStringList{"a", "", "b", ""}));
    EXPECT_EQ(grid->focusedRow(), 1);
    EXPECT_EQ(grid->focusedColumn(), TSearchLineGrid::colFind);
    EXPECT_TRUE(grid->isEditing());
}

TEST_F(SearchLineGridFormTest, ListFileOrGridEnablesOneSide)
{
    setRows({{"a", ""}});
    // A call from code switches the enabled side but is no change of the settings. Only the clicks
    // further down set hasChanged.
    form->checkFromFileChange(true);
    EXPECT_TRUE(form->checkFromFile->isChecked());
    EXPECT_FALSE(form->checkFromGrid->isChecked());
    EXPECT_FALSE(grid->isEnabled());
    EXPECT_FALSE(form->addNode->isEnabled());
    EXPECT_FALSE(form->deleteButton->isEnabled());
    EXPECT_TRUE(form->editFromFilename->isEnabled());
    // Focus goes to the first row's Find cell when none had it.
    EXPECT_EQ(grid->focusedRow(), 0);
    EXPECT_EQ(grid->focusedColumn(), TSearchLineGrid::colFind);
    // Changing the source here is no change of the settings.
    EXPECT_FALSE(form->hasChanged());

    form->checkFromFileChange(false);
    EXPECT_TRUE(form->checkFromGrid->isChecked());
    EXPECT_TRUE(grid->isEnabled());
    EXPECT_TRUE(form->addNode->isEnabled());
    EXPECT_TRUE(form->deleteButton->isEnabled());
    EXPECT_FALSE(form->editFromFilename->isEnabled());
    EXPECT_FALSE(form->hasChanged());

    // The user's click changes the settings.
    form->checkFromFile->click();
    EXPECT_TRUE(form->hasChanged());
    EXPECT_FALSE(grid->isEnabled());
    form->SethasChanged(false);
    form->checkFromGrid->click();
    EXPECT_TRUE(form->hasChanged());
    EXPECT_TRUE(grid->isEnabled());
}

TEST_F(SearchLineGridFormTest, RowButtonsNeedAFocusedOrSelectedRow)
{
    setRows({{"a", ""}, {"b", ""}});
    // With no row selected or focused, only Add and Import are enabled. Clear and Export also need
    // a selected or focused row.
    form->updateGridButtons();
    for (QPushButton* button : {form->deleteButton, form->copyButton, form->clearButton,
                                form->Exportsearchreplacelist2, form->Removeleadingtrailingspaces2})
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    EXPECT_TRUE(form->addNode->isEnabled());
    EXPECT_TRUE(form->Importsearchreplacelist2->isEnabled());

    grid->selectRow(1);
    for (QPushButton* button : {form->deleteButton, form->copyButton, form->clearButton,
                                form->Exportsearchreplacelist2, form->Removeleadingtrailingspaces2})
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    grid->clearRowSelection();
    // With no selection, a focused cell alone is enough to enable Delete.
    grid->setFocusedCell(0, 1);
    EXPECT_TRUE(form->deleteButton->isEnabled());
}

TEST_F(SearchLineGridFormTest, ListFileNameLosesSurroundingQuotes)
{
    form->SethasChanged(false);
    // Quotes around the whole name are removed when the text is set, and the edit counts as a
    // change.
    form->editFromFilename->setText(QStringLiteral("\"/tmp/my list.csv\""));
    EXPECT_EQ(form->editFromFilename->text(), QStringLiteral("/tmp/my list.csv"));
    EXPECT_TRUE(form->hasChanged());
    form->editFromFilename->setText(QStringLiteral("plain.csv"));
    EXPECT_EQ(form->editFromFilename->text(), QStringLiteral("plain.csv"));
}

TEST_F(SearchLineGridFormTest, DoubleClickOpensTheListFile)
{
    QStringList opened;
    // The recorder replaces the shell opener and returns true. The previous opener is restored
    // before the check so the tests after this one get it back.
    ShellOpener previous = SetShellOpener([&](const QString& target) {
        opened.append(target);
        return true;
    });
    form->editFromFilename->setText(QStringLiteral("/tmp/list.csv"));
    emit form->editFromFilename->doubleClicked();
    form->editFromFilename->setText(QString());
    // With an empty name a double-click opens nothing, so only the first name is recorded.
    emit form->editFromFilename->doubleClicked();
    SetShellOpener(previous);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp/list.csv")});
}

TEST_F(SearchLineGridFormTest, SearchLabelShowsTheTypedText)
{
    setRows({{"gamma", ""}, {"alphabeta", ""}});
    // "BETA" finds "alphabeta", so the search ignores case and matches inside the text. The label
    // shows the typed text, and Escape clears it.
    QTest::keyClicks(grid, QStringLiteral("BETA"));
    EXPECT_EQ(form->lblIncrementalSearch->text(), QStringLiteral("Search: BETA"));
    EXPECT_EQ(grid->focusedRow(), 1);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(form->lblIncrementalSearch->text(), QString());
}

TEST_F(SearchLineGridFormTest, SearchMenuExplainsTheSearch)
{
    // The fixture's message collector must have caught exactly one message: the explanation of the
    // search.
    form->mnuiSearch->trigger();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown().at(0).text.startsWith(
        QStringLiteral("Searching in the grid is done by clicking in the grid (without editing)")));
}

TEST_F(SearchLineGridFormTest, EditsAndDropsMarkTheSettingsChanged)
{
    setRows({{"a", ""}, {"b", ""}});
    grid->editCell(0, 1);
    ASSERT_TRUE(grid->isEditing());
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("new"));
    grid->endEditing();
    EXPECT_TRUE(form->hasChanged());

    form->SethasChanged(false);
    // A drop of rows counts as a change, just as a committed cell edit does.
    emit grid->rowsDropped();
    EXPECT_TRUE(form->hasChanged());
}

TEST_F(SearchLineGridFormTest, EscapeInACellCancelsTheEditAndNeverClosesTheWindow)
{
    setRows({{"a", ""}, {"b", ""}});
    form->show();
    grid->editCell(0, 1);
    ASSERT_TRUE(grid->isEditing());
    auto* editor = grid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    // Escape in the editor throws the typed text away, keeps "a" and leaves the settings
    // unchanged.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(grid->row(0)->searchLine()->Search_Box(), QStringLiteral("a")) << "the edit is thrown away";
    EXPECT_FALSE(form->hasChanged());
    // A second Escape, now in the grid, does nothing either.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(messages->shown().empty()) << "no question about saving";
}

} // namespace
} // namespace scribane
