// The main window's ribbon: it takes the place of the tool bar and the menu
// bar, its buttons run the menus' own actions (so each key has one action),
// the help and web buttons carry their Tags, the format buttons do nothing
// without their actions, and the recent files follow the recent-file list.
#include "tests/shell/main_form_ribbon_fixture.h"

#include "jobmodel/settings.h"
#include "shell/main_window/ribbon_elements.h"

#include <QAction>
#include <QFile>
#include <QLayout>
#include <QMenuBar>
#include <QTabBar>
#include <QTemporaryDir>

#include <map>

namespace scribane {
namespace {

using testing::MainFormRibbonTest;

TEST_F(MainFormRibbonTest, TakesThePlaceOfTheToolBarAndTheMenuBar)
{
    EXPECT_TRUE(form->CoolBar1->isHidden());
    EXPECT_TRUE(form->MainMenu1->isHidden());
    EXPECT_EQ(form->layout()->menuBar(), nullptr);
    EXPECT_FALSE(form->RibbonLoaded());
    showActive();
    EXPECT_TRUE(ribbon->isVisible());
    EXPECT_EQ(ribbon->TabLabels(), (QStringList{"Home", "Options", "Help"}));
    EXPECT_EQ(ribbon->ApplicationMenuButton()->text(), QStringLiteral("File"));
    EXPECT_EQ(form->RibbonContext(), 0);
}

TEST_F(MainFormRibbonTest, ButtonsRunTheMenusOwnActions)
{
    const std::pair<int, QAction*> bound[] = {
        {1001, form->Open1},     {1002, form->Save1},        {1003, form->Saveas1},    {12, form->Exit1},
        {15, form->EditCut1},    {16, form->EditCopy1},      {17, form->EditPaste1},   {18, form->EditSelectAll1},
        {20, form->Changelanguage1}, {26, form->Contents1},  {27, form->Index1},       {29, form->About1},
        {38, form->Showclipboardcontents1},
    };
    for (const auto& [id, action] : bound) {
        auto* command = qobject_cast<ribbon::TUICommandAction*>(ribbon->CommandById(id));
        ASSERT_NE(command, nullptr) << id;
        EXPECT_EQ(command->ActionLink(), action) << id;
    }
    // One action per key, none made for the ribbon.
    for (const char* name : {"acnOpen1", "acnCuTAction", "acnPasteMenuItem", "acnContents1"})
        EXPECT_EQ(form->findChild<QAction*>(QLatin1String(name)), nullptr) << name;
}

TEST_F(MainFormRibbonTest, EachKeyReachesExactlyOneAction)
{
    setRows({{"abc", "x"}});
    showActive();
    focus(grid);
    std::map<QAction*, int> runs;
    for (QAction* action : form->findChildren<QAction*>())
        QObject::connect(action, &QAction::triggered, form.get(), [&runs, action] { ++runs[action]; });

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QAction* action;
    } keys[] = {
        {Qt::Key_O, Qt::ControlModifier, form->Open1},      {Qt::Key_S, Qt::ControlModifier, form->Save1},
        {Qt::Key_X, Qt::ControlModifier, form->EditCut1},   {Qt::Key_C, Qt::ControlModifier, form->EditCopy1},
        {Qt::Key_V, Qt::ControlModifier, form->EditPaste1}, {Qt::Key_A, Qt::ControlModifier, form->EditSelectAll1},
    };
    for (const auto& k : keys) {
        runs.clear();
        QTest::keyClick(grid, k.key, k.modifiers);
        int total = 0;
        for (const auto& [action, count] : runs)
            total += count;
        EXPECT_EQ(total, 1) << k.action->objectName().toStdString();
        EXPECT_EQ(runs[k.action], 1) << k.action->objectName().toStdString();
    }
    // F1 opens the focused page's help itself and runs no action.
    runs.clear();
    QTest::keyClick(grid, Qt::Key_F1);
    EXPECT_TRUE(runs.empty());
}

TEST_F(MainFormRibbonTest, HelpAndWebButtonsCarryTheirTags)
{
    const std::pair<int, int> tags[] = {
        {42, 20}, {43, 21}, {44, 24}, {45, 25}, {46, 22}, {47, 23},
        {26, 0},  {27, 9},  {34, 6},  {48, 7},  {36, 8},  {37, 14},
    };
    for (const auto& [id, tag] : tags) {
        auto* command = qobject_cast<ribbon::TUICommandAction*>(ribbon->CommandById(id));
        ASSERT_NE(command, nullptr) << id;
        ASSERT_NE(command->ActionLink(), nullptr) << id;
        EXPECT_EQ(command->ActionLink()->property("Tag").toInt(), tag) << id;
    }
    showActive();
    click(ribbon->ButtonFor(43));
    EXPECT_EQ(spawned, QStringList{QStringLiteral("https://www.quorvel.com/scribane/faq")});
}

TEST_F(MainFormRibbonTest, TheFormatButtonsRunTheWindowsFormatActions)
{
    showActive();
    form->SetRibbonContext(ridContextStyle);
    for (const char* name : {"acnFormatFont", "acnFormatStyle", "acnFormatParagraph", "acnFormatLanguage",
                             "acnFormatFrame", "acnFormatClearAll"}) {
        QAction* action = form->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        int id = 104;
        while (id <= 109 && ribbon->CommandById(id)->Name() != QLatin1String(name))
            ++id;
        ASSERT_LE(id, 109) << name;
        auto* command = qobject_cast<ribbon::TUICommandAction*>(ribbon->CommandById(id));
        ASSERT_NE(command, nullptr) << name;
        EXPECT_EQ(command->ActionLink(), action) << name;
        EXPECT_TRUE(ribbon->ButtonFor(id)->isVisible()) << name;
    }
    EXPECT_EQ(form->RibbonContext(), ridContextStyle);
}

class MainFormRecentItemsTest : public MainFormRibbonTest {
protected:
    QString file(const QString& name)
    {
        const QString path = folder.filePath(name);
        QFile made(path);
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        return path;
    }
    QStringList items() const { return ribbon->RecentItems()->Items(); }

    QTemporaryDir folder;
};

TEST_F(MainFormRecentItemsTest, NoneBeforeTheRibbonLoadsNorForAMissingFile)
{
    const QString a = file(QStringLiteral("a.sbj"));
    const QString b = file(QStringLiteral("b.sbj"));
    const QString missing = folder.filePath(QStringLiteral("gone.sbj"));
    form->setfRecentFiles(a + QLatin1Char('\n') + missing + QLatin1Char('\n') + b);
    form->AddRecentFile(b);
    EXPECT_TRUE(items().isEmpty());

    showActive();
    EXPECT_EQ(items(), (QStringList{a, b}));
    form->AddRecentFile(missing);
    EXPECT_EQ(items(), (QStringList{a, b}));
    form->AddRecentFile(b);
    EXPECT_EQ(items(), (QStringList{b, a}));
}

TEST_F(MainFormRecentItemsTest, AKnownFileInOtherLetterCaseMovesToTheTopInTheNewCase)
{
    const QString lower = file(QStringLiteral("jobs.sbj"));
    const QString upper = file(QStringLiteral("JOBS.SBJ"));
    const QString other = file(QStringLiteral("other.sbj"));
    showActive();
    form->AddRecentFile(lower);
    form->AddRecentFile(other);
    EXPECT_EQ(items(), (QStringList{other, lower}));
    form->AddRecentFile(upper);
    EXPECT_EQ(items(), (QStringList{upper, other}));
}

TEST_F(MainFormRecentItemsTest, AClickedItemOpensThroughTheRecentFileList)
{
    const QString first = folder.filePath(QStringLiteral("first.sbj"));
    const QString second = folder.filePath(QStringLiteral("second.sbj"));
    showActive();
    form->SaveFile(first);
    form->SaveFile(second);
    EXPECT_EQ(items(), (QStringList{second, first}));
    ASSERT_EQ(form->GetSettings()->CurrentFileName(), second);

    const auto clickRecent = [this](int index) {
        click(ribbon->ApplicationMenuButton());
        ASSERT_TRUE(QTest::qWaitFor([this] { return ribbon->ApplicationMenu() && ribbon->ApplicationMenu()->isVisible(); },
                                    10000));
        click(ribbon->ApplicationMenu()->findChild<QAbstractButton*>(QStringLiteral("recent%1").arg(index)));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !ribbon->ApplicationMenu(); }, 10000));
    };
    clickRecent(1);
    EXPECT_EQ(form->GetSettings()->CurrentFileName(), first);
    EXPECT_EQ(items(), (QStringList{first, second}));

    // A file that is gone fails to open and leaves the recent-file list;
    // the ribbon keeps its item until the next start.
    ASSERT_TRUE(QFile::remove(second));
    clickRecent(1);
    EXPECT_EQ(form->GetSettings()->CurrentFileName(), first);
    EXPECT_FALSE(form->recentFileNames().contains(second));
    EXPECT_EQ(items(), (QStringList{first, second}));
}

} // namespace
} // namespace scribane
