// The ribbon's pictures and keys: every command shows an icon (the theme's,
// else a tile of our own), every tab and command has a key tip unique where it
// shows, and Alt leads to any command from the keyboard without the focused
// control seeing the keys.
#include "tests/shell/main_form_ribbon_fixture.h"

#include "shell/main_window/ribbon_elements.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>

#include <set>

namespace scribane {
namespace {

using testing::MainFormRibbonTest;

TEST_F(MainFormRibbonTest, EveryCommandHasAnIconAndAKeyTipUniqueOnItsTab)
{
    showActive();
    // The tabs and the application menu button.
    std::set<QString> top{ribbon->KeyTipOf(49)};
    for (int i = 0; i < ribbon->TabBar()->count(); ++i)
        EXPECT_TRUE(top.insert(ribbon->KeyTipOf(ribbon->TabBar()->tabData(i).toInt())).second) << i;
    EXPECT_FALSE(top.count(QString()));

    // Every button of every tab, the contextual ones included.
    QWidget* pages = ribbon->findChild<QWidget*>(QStringLiteral("ribbonPages"));
    ASSERT_NE(pages, nullptr);
    const auto tabPages = pages->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    int buttons = 0;
    for (QWidget* page : tabPages) {
        std::set<QString> tips;
        for (auto* button : page->findChildren<ribbon::TRibbonButton*>()) {
            ++buttons;
            EXPECT_FALSE(button->icon().isNull()) << button->objectName().toStdString();
            const QString tip = ribbon->KeyTipOf(button->property("ribbonCommandId").toInt());
            EXPECT_FALSE(tip.isEmpty()) << button->objectName().toStdString();
            EXPECT_TRUE(tips.insert(tip).second) << page->objectName().toStdString() << ": " << tip.toStdString();
        }
    }
    EXPECT_GE(buttons, 30);
}

TEST_F(MainFormRibbonTest, AltShowsKeyTipsAndTheirLettersRunCommands)
{
    setRows({{"abc", "x"}});
    showActive();
    focus(grid);
    QSignalSpy copies(form->EditCopy1, &QAction::triggered);

    // With the grid focused the Word tab set shows, with its key tip.
    const QStringList top{"F", "H", "O", "E", "W"};
    QTest::keyClick(grid, Qt::Key_Alt);
    ASSERT_TRUE(ribbon->KeyTipsShown());
    EXPECT_EQ(ribbon->ShownKeyTips(), top);

    // A tab's key tip selects it and shows its commands' key tips.
    QTest::keyClick(grid, Qt::Key_E);
    EXPECT_EQ(ribbon->CurrentTabId(), 300);
    EXPECT_TRUE(ribbon->ShownKeyTips().contains(QStringLiteral("A")));
    // Escape goes back one level, and another tab is chosen.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_EQ(ribbon->ShownKeyTips(), top);
    QTest::keyClick(grid, Qt::Key_H);
    EXPECT_EQ(ribbon->CurrentTabId(), 10);

    // A command's key tip runs it and ends the key tips; the grid saw none
    // of the keys (no incremental search began).
    QTest::keyClick(grid, Qt::Key_C);
    EXPECT_FALSE(ribbon->KeyTipsShown());
    EXPECT_EQ(copies.count(), 1);
    EXPECT_TRUE(form->lblIncrementalSearch->text().isEmpty()) << form->lblIncrementalSearch->text().toStdString();
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // Alt twice shows and hides them; a letter that leads nowhere does nothing.
    QTest::keyClick(grid, Qt::Key_Alt);
    QTest::keyClick(grid, Qt::Key_Q);
    EXPECT_TRUE(ribbon->KeyTipsShown());
    QTest::keyClick(grid, Qt::Key_Alt);
    EXPECT_FALSE(ribbon->KeyTipsShown());
}

TEST_F(MainFormRibbonTest, TheApplicationMenuKeyTipOpensItsItemsKeyTips)
{
    showActive();
    focus(grid);
    QTest::keyClick(grid, Qt::Key_Alt);
    QTest::keyClick(grid, Qt::Key_F);
    ASSERT_TRUE(QTest::qWaitFor([this] { return ribbon->ApplicationMenu() != nullptr; }, 10000));
    EXPECT_TRUE(ribbon->ShownKeyTips().contains(QStringLiteral("O")));
    EXPECT_TRUE(ribbon->ShownKeyTips().contains(QStringLiteral("X")));
    QTest::keyClick(grid, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return ribbon->ApplicationMenu() == nullptr; }, 10000));
    EXPECT_EQ(ribbon->ShownKeyTips(), (QStringList{"F", "H", "O", "E", "W"}));
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(ribbon->KeyTipsShown());
}

} // namespace
} // namespace scribane
