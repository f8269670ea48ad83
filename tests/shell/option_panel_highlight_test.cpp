// The highlight choice of the option panel: the colour swatch shows only
// for "Yes"; the colour chosen in the colour dialog goes to every selected
// row, a cancelled dialog changes nothing.
#include "shell/office_pages/page_controls.h"
#include "tests/shell/option_panel_fixture.h"

#include <QFrame>
#include <QTabWidget>
#include <optional>
#include <QTest>

namespace scribane::testing {
namespace {

// Each test starts with three rows whose highlight is hlHighlight, with the replacements page
// current and the window shown and exposed, so mouse clicks reach real widgets.
class OptionPanelHighlight : public OptionPanelTest {
protected:
    void SetUp() override
    {
        OptionPanelTest::SetUp();
        for (int i = 0; i < 3; ++i)
            addRow([](TSearchLine& l) { l.SetHighlight(hlHighlight); });
        form->PageControl->setCurrentWidget(form->sheetReplacements);
        form->show();
        // ASSERT stops the test here if the window never appears, since a later QTest::mouseClick
        // on the swatch needs the widget on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    // setCurrentIndex alone does not send activated, which Qt sends only for a user's pick, so it
    // is emitted by hand to run the form's handler as a user's choice would.
    void choose(int item)
    {
        form->highlight->setCurrentIndex(item);
        emit form->highlight->activated(item);
    }

    // The colour dialog answers `answer` (none: cancelled) and notes what it
    // was started with.
    void scriptColorDialog(std::optional<QColor> answer)
    {
        form->chooseColor = [this, answer](QColor& color) {
            dialogStartedWith = color;
            // An empty optional leaves the colour as it was passed in and answers false, as a
            // cancelled dialog does.
            if (!answer)
                return false;
            color = *answer;
            return true;
        };
    }

    // The colour passed to the last scripted dialog, compared against the first selected row's
    // colour.
    QColor dialogStartedWith;
};

TEST_F(OptionPanelHighlight, TheSwatchShowsOnlyForYes)
{
    select({0});
    // hlHighlight comes twice, so the swatch must show again after hlRemove has hidden it.
    const struct {
        int item;
        bool swatch;
    } cases[] = {{hlNone, false}, {hlHighlight, true}, {hlRemove, false}, {hlHighlight, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        choose(c.item);
        // isHidden looks only at the swatch's own hidden flag, not at whether its parents are
        // shown.
        EXPECT_EQ(!form->replaceHighlightColor->isHidden(), c.swatch);
        // The combo's item index must equal the line's highlight value, because the same number is
        // used for both.
        EXPECT_EQ(line(0)->Highlight(), c.item);
    }
}

TEST_F(OptionPanelHighlight, AConfirmedColourGoesToEverySelectedRowAndTheJob)
{
    // Only row 0 gets green and row 2 keeps DefaultReplaceHighlightColor, so the swatch must take
    // the first selected row's colour.
    line(0)->SetReplaceHighlightColor(colorRefFromColor(QColor(0, 255, 0)));
    select({0, 2});
    EXPECT_EQ(form->highlightColor(), QColor(0, 255, 0)) << "the first selected row's colour";
    scriptColorDialog(QColor(0x12, 0x34, 0x56));

    // A real click runs the form's click handler, which calls chooseColor.
    QTest::mouseClick(form->replaceHighlightColor, Qt::LeftButton);
    EXPECT_EQ(dialogStartedWith, QColor(0, 255, 0));
    EXPECT_EQ(form->highlightColor(), QColor(0x12, 0x34, 0x56));
    // Worked: red 0x12 goes to the low byte, green 0x34 to the middle byte and blue 0x56 above
    // them, giving 0x563412.
    EXPECT_EQ(line(0)->ReplaceHighlightColor(), 0x563412);
    EXPECT_EQ(line(2)->ReplaceHighlightColor(), 0x563412);
    EXPECT_EQ(line(1)->ReplaceHighlightColor(), DefaultReplaceHighlightColor);
    // The job's settings take the confirmed colour as well as the rows.
    EXPECT_EQ(settings()->ReplaceHighlightColor(), 0x563412);
}

TEST_F(OptionPanelHighlight, ACancelledColourDialogChangesNothing)
{
    select({0, 1});
    const QColor before = form->highlightColor();
    scriptColorDialog(std::nullopt);
    form->replaceHighlightColorClick();
    EXPECT_EQ(form->highlightColor(), before);
    EXPECT_EQ(line(0)->ReplaceHighlightColor(), DefaultReplaceHighlightColor);
    // SetUp cleared the changed flag, so a cancel must leave it clear.
    EXPECT_FALSE(form->hasChanged());
}

TEST(OptionPanelColourCodes, RedIsTheLowByte)
{
    EXPECT_EQ(colorFromColorRef(DefaultReplaceHighlightColor), QColor(255, 255, 0)) << "yellow";
    EXPECT_EQ(colorRefFromColor(QColor(0x12, 0x34, 0x56)), 0x563412);
    EXPECT_EQ(colorFromColorRef(0x563412), QColor(0x12, 0x34, 0x56));
}

} // namespace
} // namespace scribane::testing
