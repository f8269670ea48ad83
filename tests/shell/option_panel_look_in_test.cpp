// The look-in list of the option panel: its label counts the ticked places,
// places whose bits differ among the selected rows show grey, a user's click
// writes that one bit to every selected row, All and None set every bit.
#include "tests/shell/option_panel_fixture.h"

#include "foundation/context/registration.h"
#include "foundation/threads/messages.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace scribane::testing {
namespace {

// Masks for four look-in places; each li value is a bit index and also the item's row in
// lookInType, as lookIn(bit) shows.
constexpr int Body = 1 << liBody;
constexpr int Headers = 1 << liHeaders;
constexpr int Footers = 1 << liFooters;
constexpr int Shapes = 1 << liShapes;

// Rows 0 and 2 have all four places and row 1 lacks Footers, so over all three rows only Footers
// differs.
class OptionPanelLookIn : public OptionPanelTest {
protected:
    void SetUp() override
    {
        OptionPanelTest::SetUp();
        // Off here, as in the write-back fixture, so messages reach the recording presenter.
        SetServiceModeForced(false);
        addRow([](TSearchLine& l) { l.SetRanges(Body | Headers | Footers | Shapes); });
        addRow([](TSearchLine& l) { l.SetRanges(Body | Headers | Shapes); });
        addRow([](TSearchLine& l) { l.SetRanges(Body | Headers | Footers | Shapes); });
    }

    // Clicks the check indicator of a look-in item, as the user does.
    void clickCheckIndicator(int bit)
    {
        QListWidget* list = form->lookInType;
        // Scrolls first so visualItemRect gives on-screen coordinates even for an item lower in
        // the list.
        list->scrollToItem(lookIn(bit));
        const QRect rect = list->visualItemRect(lookIn(bit));
        // The indicator sits at the item's left edge; going half the row height in from the left
        // hits its centre, if the box is taken as a square as tall as the row.
        const QPoint indicator(rect.left() + rect.height() / 2, rect.center().y());
        // The click goes to the viewport, which receives a QListWidget's mouse events.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, indicator);
    }
};

TEST_F(OptionPanelLookIn, PlacesThatDifferOnlyInFootersShowFootersGrey)
{
    select({0, 1, 2});
    for (int bit = 0; bit < form->lookInType->count(); ++bit) {
        SCOPED_TRACE(bit);
        // Footers is grey because only row 1 lacks it; for every other bit row 0 stands for all
        // three rows, since they agree.
        const Qt::CheckState expected = bit == liFooters                               ? Qt::PartiallyChecked
                                        : (line(0)->Ranges() & (1 << bit)) != 0 ? Qt::Checked
                                                                                  : Qt::Unchecked;
        EXPECT_EQ(lookIn(bit)->checkState(), expected);
    }
    // Worked: the grey Footers bit is dropped, leaving Body|Headers|Shapes.
    EXPECT_EQ(form->getRanges(), Body | Headers | Shapes) << "a grey place counts as not ticked";
    // Three places are ticked: Body, Headers and Shapes.
    EXPECT_EQ(form->LabelLookIn->text(), QStringLiteral("Look in (3)"));
}

TEST_F(OptionPanelLookIn, ClickingAGreyPlaceTicksItAndSetsThatBitInEverySelectedRow)
{
    form->PageControl->setCurrentWidget(form->sheetReplacements);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    // Row 0 now lacks Footers like row 1 and alone has liLinks, so both places are grey; the click
    // must change only the Footers bit.
    line(0)->SetRanges(Body | Headers | Shapes | (1 << liLinks));
    select({0, 1, 2});
    ASSERT_EQ(lookIn(liFooters)->checkState(), Qt::PartiallyChecked);

    clickCheckIndicator(liFooters);
    EXPECT_EQ(lookIn(liFooters)->checkState(), Qt::Checked);
    EXPECT_EQ(line(0)->Ranges(), Body | Headers | Footers | Shapes | (1 << liLinks));
    EXPECT_EQ(line(1)->Ranges(), Body | Headers | Footers | Shapes);
    EXPECT_EQ(line(2)->Ranges(), Body | Headers | Footers | Shapes);
    // The job's ranges equal row 2's, Body|Headers|Footers|Shapes, without the Links bit that only
    // row 0 has.
    EXPECT_EQ(settings()->Ranges(), line(2)->Ranges());
    // Four counted: Body, Headers, Footers and Shapes; the grey Links place is not counted.
    EXPECT_EQ(form->LabelLookIn->text(), QStringLiteral("Look in (4)"));

    clickCheckIndicator(liFooters);
    EXPECT_EQ(lookIn(liFooters)->checkState(), Qt::Unchecked) << "ticked, then clear, never grey again";
    for (int row : {0, 1, 2})
        EXPECT_EQ(line(row)->Ranges() & Footers, 0);
    // The second click clears only Footers, and row 0 keeps the Links bit it alone had.
    EXPECT_EQ(line(0)->Ranges() & (1 << liLinks), 1 << liLinks);
}

TEST_F(OptionPanelLookIn, TheSpaceKeyTogglesTheCurrentPlaceForTheSelectedRows)
{
    // No row has liCustomProperties, so Space must tick it, and only for rows 0 and 2.
    select({0, 2});
    form->lookInType->setCurrentRow(liCustomProperties);
    QTest::keyClick(form->lookInType, Qt::Key_Space);
    EXPECT_EQ(lookIn(liCustomProperties)->checkState(), Qt::Checked);
    EXPECT_NE(line(0)->Ranges() & (1 << liCustomProperties), 0);
    EXPECT_NE(line(2)->Ranges() & (1 << liCustomProperties), 0);
    EXPECT_EQ(line(1)->Ranges() & (1 << liCustomProperties), 0) << "not selected";
}

TEST_F(OptionPanelLookIn, ChangingAPlaceFromCodeWritesNothingBack)
{
    select({0, 1});
    form->lookInType->setCurrentRow(liBookmarkNames);
    // The check state is set from code, not by a click or key, so no row and no changed flag may
    // follow.
    lookIn(liBookmarkNames)->setCheckState(Qt::Checked);
    EXPECT_EQ(line(0)->Ranges() & (1 << liBookmarkNames), 0);
    EXPECT_FALSE(form->hasChanged());
}

TEST_F(OptionPanelLookIn, AllWarnsFirstThenSetsEveryPlaceInEverySelectedRow)
{
    select({0, 1, 2});
    int rangesWhenWarned = -1;
    // The hook runs while the warning is presented and records row 1's ranges at that moment,
    // which proves the order.
    messages->onPresent([&](const MessageRequest&) { rangesWhenWarned = line(1)->Ranges(); });
    form->btnAll->click();

    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, QStringLiteral("Checking all Search Locations will make ") + GetProgramName()
                                 + QStringLiteral(" much slower"));
    EXPECT_TRUE(shown[0].buttons.contains(TMsgDlgBtn::mbOK));
    EXPECT_EQ(rangesWhenWarned, Body | Headers | Shapes) << "the warning comes before the change";
    for (int row : {0, 1, 2})
        EXPECT_EQ(line(row)->Ranges(), 16383);
    EXPECT_EQ(settings()->Ranges(), 16383);
    EXPECT_EQ(form->getRanges(), 16383);
    EXPECT_EQ(form->LabelLookIn->text(), QStringLiteral("Look in (14)"));
}

TEST_F(OptionPanelLookIn, NoneClearsEveryPlaceInEverySelectedRow)
{
    // Row 0 is left out to show that None touches only the selected rows; unlike All, it shows no
    // warning.
    select({1, 2});
    form->btnNone->click();
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_EQ(line(1)->Ranges(), 0);
    EXPECT_EQ(line(2)->Ranges(), 0);
    EXPECT_EQ(line(0)->Ranges(), Body | Headers | Footers | Shapes);
    EXPECT_EQ(settings()->Ranges(), 0);
    EXPECT_EQ(form->LabelLookIn->text(), QStringLiteral("Look in (0)"));
}

TEST_F(OptionPanelLookIn, TheCountFollowsATranslatedCaption)
{
    select({1});
    form->LabelLookIn->setText(QStringLiteral("Suchen in")); // as a language file puts it
    // updateLookInCount must build on the caption as it now reads, not on a fixed English one.
    form->updateLookInCount();
    // Row 1 has Body, Headers and Shapes, so the count is three.
    EXPECT_EQ(form->LabelLookIn->text(), QStringLiteral("Suchen in (3)"));
    form->btnNone->click();
    EXPECT_EQ(form->LabelLookIn->text(), QStringLiteral("Suchen in (0)"));
}

} // namespace
} // namespace scribane::testing
