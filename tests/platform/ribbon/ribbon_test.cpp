// The ribbon built from a markup: buttons bound to actions by name, labels as
// shown, tabs and contextual tab sets, galleries and their filling, recent
// items, OnLoaded, and clicks that leave the keyboard focus where it was.
#include "tests/platform/ribbon/ribbon_fixture.h"

#include "platform/ribbon/ribbon_widgets.h"
#include "platform/rtl/exception.h"

#include <QAbstractButton>
#include <QSignalSpy>
#include <QTabBar>

namespace scribane::ribbon {
namespace {

using testing::RibbonTest;
using namespace testing;

TEST_F(RibbonTest, ButtonsRunTheActionsOfTheirNames)
{
    // Load must come before ButtonFor and CommandById return anything.
    ribbon->Load();
    QAbstractButton* paste = ribbon->ButtonFor(idPaste);
    ASSERT_NE(paste, nullptr);
    EXPECT_EQ(paste->text(), QStringLiteral("Paste"));
    // The tooltip comes from the tip title in the markup.
    EXPECT_EQ(paste->toolTip(), QStringLiteral("Paste Ctl+V"));
    EXPECT_TRUE(paste->isEnabled());
    paste->click();
    EXPECT_EQ(runs.value(QStringLiteral("actPaste")), 1);

    // The action's state shows on its button.
    action("actPaste")->setEnabled(false);
    // The action's enabled state follows onto the button; a click on the disabled button runs
    // nothing.
    EXPECT_FALSE(paste->isEnabled());
    paste->click();
    EXPECT_EQ(runs.value(QStringLiteral("actPaste")), 1);
    EXPECT_TRUE(ribbon->ButtonFor(idHidden)->isHidden());
    action("actHidden")->setVisible(true);
    EXPECT_FALSE(ribbon->ButtonFor(idHidden)->isHidden());
}

TEST_F(RibbonTest, ACommandWithoutAnActionIsDisabledAndDoesNothing)
{
    ribbon->Load();
    // No action named "actMissing" exists, so the command has no link, is disabled, and Execute
    // does nothing.
    auto* missing = qobject_cast<TUICommandAction*>(ribbon->CommandById(idMissing));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->ActionLink(), nullptr);
    EXPECT_FALSE(missing->Enabled());
    missing->Execute();

    // Without an action manager no command has an action.
    TUIRibbon bare;
    bare.SetResourceName(QStringLiteral("Ribbon_Test"));
    bare.Load();
    // Without an action manager, names cannot resolve, so commands stay disabled and a gallery
    // fills with no items.
    EXPECT_FALSE(bare.CommandById(idPaste)->Enabled());
    bare.FillGallery(idCodes, {QStringLiteral("code1")}, true);
    EXPECT_EQ(bare.GetCommandCollection(idCodes)->Count(), 0);
}

TEST_F(RibbonTest, LabelsShowWithoutKeyTipMarksAndLongOnesOnTwoLines)
{
    ribbon->Load();
    EXPECT_EQ(RibbonDisplayText(QStringLiteral("&Open")), QStringLiteral("Open"));
    EXPECT_EQ(RibbonDisplayText(QStringLiteral("Styles, Find&&Replace")), QStringLiteral("Styles, Find&Replace"));
    // Worked case: "a", then "&&" as a literal "&", then "&b" as a marked b, and the trailing lone
    // "&" is dropped, giving "a&b".
    EXPECT_EQ(RibbonDisplayText(QStringLiteral("a&&&b&")), QStringLiteral("a&b"));

    const QString longLabel = ribbon->ButtonFor(idLong)->text();
    // The long label is expected to wrap onto exactly two lines, joined at one space.
    EXPECT_EQ(longLabel.count(QLatin1Char('\n')), 1) << longLabel.toStdString();
    EXPECT_EQ(QString(longLabel).replace(QLatin1Char('\n'), QLatin1Char(' ')),
              QStringLiteral("Video: How to use Tabrivo"));
    EXPECT_EQ(ribbon->TabLabels(), (QStringList{QStringLiteral("Home"), QStringLiteral("Options")}));

    ribbon->ActivateContextTab(idWordSet);
    EXPECT_EQ(ribbon->TabLabels().last(), QStringLiteral("Styles, Find&Replace"));
    // The tab bar reads "&" as a mnemonic: it is doubled there.
    EXPECT_EQ(ribbon->TabBar()->tabText(ribbon->TabBar()->count() - 1), QStringLiteral("Styles, Find&&Replace"));
}

TEST_F(RibbonTest, LoadingAnUnknownMarkupRaises)
{
    ribbon->SetResourceName(QStringLiteral("Ribbon_Nothing"));
    // Loading a markup name that was never registered raises and leaves the ribbon unloaded.
    EXPECT_THROW(ribbon->Load(), Exception);
    EXPECT_FALSE(ribbon->IsLoaded());
}

TEST_F(RibbonTest, ReportsLoadedWhenFirstShown)
{
    QSignalSpy loaded(ribbon, &TUIRibbon::loaded);
    ribbon->Load();
    // Loading while hidden emits no loaded; the first show does, later shows do not.
    EXPECT_EQ(loaded.count(), 0);
    window->show();
    EXPECT_EQ(loaded.count(), 1);
    window->hide();
    window->show();
    EXPECT_EQ(loaded.count(), 1);
    // Loading again while shown reports at once.
    ribbon->Load();
    // Loading again while already shown emits loaded at once.
    EXPECT_EQ(loaded.count(), 2);
}

TEST_F(RibbonTest, ContextualSetsShowOneAtATimeAndGiveWayToTheLastTab)
{
    ribbon->Load();
    // Makes Options current so the tests can see where the selection goes once the contextual tabs
    // leave.
    ribbon->TabBar()->setCurrentIndex(1);
    EXPECT_EQ(ribbon->CurrentTabId(), idOptions);

    ribbon->HideAllContextTabs(idStyleSet);
    ribbon->ActivateContextTab(idStyleSet);
    // Activating a set appends its tab after the fixed ones and makes it current.
    EXPECT_EQ(ribbon->TabLabels(), (QStringList{"Home", "Options", "Styles"}));
    EXPECT_EQ(ribbon->CurrentTabId(), idStyleTab);

    ribbon->HideAllContextTabs(idWordSet);
    ribbon->ActivateContextTab(idWordSet);
    // Activating another set replaces the previous set's tab.
    EXPECT_EQ(ribbon->TabLabels(), (QStringList{"Home", "Options", "Styles, Find&Replace"}));
    EXPECT_EQ(ribbon->CurrentTabId(), idWordTab);
    // The same command shows in both sets.
    EXPECT_EQ(ribbon->ButtonFor(idBold)->text(), QStringLiteral("Bold"));

    ribbon->HideAllContextTabs(0);
    // With id 0 no set shows, and the current tab returns to idOptions.
    ribbon->ActivateContextTab(0);
    EXPECT_EQ(ribbon->TabLabels(), (QStringList{"Home", "Options"}));
    EXPECT_EQ(ribbon->CurrentTabId(), idOptions);
}

TEST_F(RibbonTest, FillGalleryTakesTheNamedActionsWithTheirCaptions)
{
    ribbon->Load();
    TUICommandCollection* codes = ribbon->GetCommandCollection(idCodes);
    ASSERT_NE(codes, nullptr);
    // Names match regardless of case; the empty and unknown names are skipped; labels are the
    // actions' captions.
    ribbon->FillGallery(idCodes, {"code2", "", "nothing", "CODE1"}, true);
    EXPECT_EQ(codes->Labels(), (QStringList{"Caption of code2", "Caption of code1"}));
    EXPECT_EQ(codes->SelectedItem(), 0);
    // With false the new item is appended (2 plus 1 gives 3); with true the list is replaced.
    ribbon->FillGallery(idCodes, {"code3"}, false);
    EXPECT_EQ(codes->Count(), 3);
    ribbon->FillGallery(idCodes, {"code3"}, true);
    EXPECT_EQ(codes->Labels(), QStringList{"Caption of code3"});
    // An action already shown by a button keeps its command.
    ribbon->FillGallery(idMore, {"actBold"}, true);
    // The gallery item reuses the command object of the Bold button instead of making a new one.
    EXPECT_EQ(ribbon->GetCommandCollection(idMore)->Item(0).Command.data(), ribbon->CommandById(idBold));

    ribbon->UpdateCollectionEnabled(idCodes);
    EXPECT_TRUE(codes->Enabled());
    ribbon->FillGallery(idCodes, {"nothing"}, true);
    ribbon->UpdateCollectionEnabled(idCodes);
    // A gallery left with no items is disabled, and so is its button.
    EXPECT_FALSE(codes->Enabled());
    EXPECT_FALSE(ribbon->ButtonFor(idCodes)->isEnabled());

    // An id that is no gallery is left alone.
    EXPECT_EQ(ribbon->GetCommandCollection(idPaste), nullptr);
    ribbon->FillGallery(idPaste, {"code1"}, true);
    ribbon->UpdateCollectionEnabled(idPaste);
    // The Paste command stays enabled because neither call touches an id that is not a gallery.
    EXPECT_TRUE(ribbon->CommandById(idPaste)->Enabled());
}

TEST_F(RibbonTest, TheDefaultSelectHandlerRunsTheItemOnlyOnExecute)
{
    ribbon->Load();
    ribbon->FillGallery(idCodes, {"code1", "code2"}, true);
    TUICommandCollection* codes = ribbon->GetCommandCollection(idCodes);
    codes->Select(1, TUICommandVerb::cvPreview);
    codes->Select(1, TUICommandVerb::cvCancelPreview);
    // Preview and cancel-preview run nothing; only the default verb executes the item.
    EXPECT_EQ(runs.value(QStringLiteral("code2")), 0);
    codes->Select(1);
    EXPECT_EQ(runs.value(QStringLiteral("code2")), 1);
    EXPECT_EQ(codes->SelectedItem(), 1);

    // A handler of the program's own stays through later fillings.
    int handled = 0;
    ribbon->FillGallery(idCodes, {"code1"}, true,
                        [&handled](TUICommandCollection&, TUICommandVerb, int) { ++handled; });
    ribbon->FillGallery(idCodes, {"code1"}, true);
    codes->Select(0);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(runs.value(QStringLiteral("code1")), 0);
}

TEST_F(RibbonTest, ClicksOnTheRibbonLeaveTheFocusInTheEditor)
{
    ribbon->Load();
    showWithEditFocused();
    edit->setText(QStringLiteral("abc"));
    // Selects the single character "b", which must survive every click below.
    edit->setSelection(1, 1);

    // A button.
    click(ribbon->ButtonFor(idPaste));
    EXPECT_EQ(runs.value(QStringLiteral("actPaste")), 1);
    EXPECT_EQ(QApplication::focusWidget(), edit);

    // A tab.
    QTabBar* tabs = ribbon->TabBar();
    click(tabs, tabs->tabRect(1).center());
    EXPECT_EQ(ribbon->CurrentTabId(), idOptions);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    click(tabs, tabs->tabRect(0).center());

    // A gallery item.
    ribbon->FillGallery(idCodes, {"code1", "code2"}, true);
    click(ribbon->ButtonFor(idCodes));
    ASSERT_TRUE(QTest::qWaitFor([this] { return ribbon->GalleryPopup() && ribbon->GalleryPopup()->isVisible(); }, 10000));
    // Gallery popup items are named "item" plus their index, so item1 is code2.
    click(ribbon->GalleryPopup()->findChild<QAbstractButton*>(QStringLiteral("item1")));
    EXPECT_EQ(runs.value(QStringLiteral("code2")), 1);
    // The popup closes after the choice, and the ribbon then drops its pointer.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ribbon->GalleryPopup(); }, 10000));
    EXPECT_EQ(QApplication::focusWidget(), edit);

    // A recent item.
    TUICommandRecentItems* recent = ribbon->RecentItems();
    ASSERT_NE(recent, nullptr);
    recent->Add(QStringLiteral("/data/one.sbj"));
    recent->Add(QStringLiteral("/data/two.sbj"));
    click(ribbon->ApplicationMenuButton());
    ASSERT_TRUE(QTest::qWaitFor([this] { return ribbon->ApplicationMenu() && ribbon->ApplicationMenu()->isVisible(); }, 10000));
    // recent1 is the second item added, two.sbj.
    click(ribbon->ApplicationMenu()->findChild<QAbstractButton*>(QStringLiteral("recent1")));
    EXPECT_EQ(runs.value(QStringLiteral("cmdRecent")), 1);
    EXPECT_EQ(recent->SelectedLabel(), QStringLiteral("/data/two.sbj"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ribbon->ApplicationMenu(); }, 10000));

    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("b"));
}

TEST_F(RibbonTest, TheApplicationMenuRunsItsCommandsAndListsRecentItemsInOrder)
{
    ribbon->Load();
    showWithEditFocused();
    TUICommandRecentItems* recent = ribbon->RecentItems();
    recent->Add(QStringLiteral("/b.sbj"));
    recent->Insert(0, QStringLiteral("/a.sbj"));
    recent->Add(QStringLiteral("/c.sbj"));
    recent->Delete(2);
    // Add b, insert a at 0, add c, delete index 2 (c): a, b remain.
    EXPECT_EQ(recent->Items(), (QStringList{"/a.sbj", "/b.sbj"}));

    ribbon->ShowApplicationMenu();
    QWidget* menu = ribbon->ApplicationMenu();
    ASSERT_NE(menu, nullptr);
    auto* first = qobject_cast<TRibbonButton*>(menu->findChild<QAbstractButton*>(QStringLiteral("recent0")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->label(), QStringLiteral("/a.sbj"));
    // Only the two remaining items get buttons, recent0 and recent1.
    EXPECT_EQ(menu->findChild<QAbstractButton*>(QStringLiteral("recent2")), nullptr);
    // Menu buttons are named after their elements; Missing has no action and is disabled.
    EXPECT_FALSE(menu->findChild<QAbstractButton*>(QStringLiteral("actMissing"))->isEnabled());

    click(menu->findChild<QAbstractButton*>(QStringLiteral("actOpen")));
    EXPECT_EQ(runs.value(QStringLiteral("actOpen")), 1);
    // Running a menu command closes the menu and returns focus to the edit.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !ribbon->ApplicationMenu(); }, 10000));
    EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST(RibbonLabels, WrapAtTheSpaceThatGivesTheNarrowerLines)
{
    const QFontMetrics metrics(QApplication::font());
    // "Cut" fits in 84 pixels and is left alone.
    EXPECT_EQ(WrapRibbonLabel(QStringLiteral("Cut"), metrics, 84), QStringLiteral("Cut"));
    // A single word wider than 20 has no space to break at, so it stays whole.
    EXPECT_EQ(WrapRibbonLabel(QStringLiteral("Glyphmatchwildcardsandmore"), metrics, 20),
              QStringLiteral("Glyphmatchwildcardsandmore"));
    // Of the two breaks, "Show clipboard" over "contents" has a narrower widest line than "Show"
    // over "clipboard contents", so it is chosen.
    EXPECT_EQ(WrapRibbonLabel(QStringLiteral("Show clipboard contents"), metrics, 20),
              QStringLiteral("Show clipboard\ncontents"));
    EXPECT_EQ(EscapeMnemonics(QStringLiteral("Find&Replace")), QStringLiteral("Find&&Replace"));
}

} // namespace
} // namespace scribane::ribbon
