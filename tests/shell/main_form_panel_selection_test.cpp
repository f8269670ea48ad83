// The product's window fills the option panel from the grid: the focused or
// only selected line as it is, several selected lines with grey boxes and
// empty choices where they differ; the search type enables the options that
// fit it.
#include "tests/shell/option_panel_fixture.h"

namespace scribane::testing {
namespace {

// Three lines: row 0 sets every option away from its default, and rows 1 and 2 keep the defaults;
// the tests below read the panel after selecting them.
class MainFormPanelSelection : public OptionPanelTest {
protected:
    void SetUp() override
    {
        OptionPanelTest::SetUp();
        addRow([](TSearchLine& l) {
            l.SetSearchType(styPerlRegex);
            // Ranges is a bit mask with one bit per location index; two bits are set here, which
            // the label shows as "Look in (2)".
            l.SetRanges(1 << liBody | 1 << liShapes);
            l.SetMatch_Case(true);
            l.SetMatchByte(true);
            l.SetHighlight(hlHighlight);
            // 0x00FF00 has zero in both outer bytes, so it reads as QColor(0, 255, 0) whichever
            // byte order the colour uses.
            l.SetReplaceHighlightColor(0x00FF00);
            l.SetInsideFieldCodes(true);
            l.SetFirstOnly(true);
            // Prompt off with skip on makes SkipIfIdentical show checked but disabled.
            l.SetPrompt(false);
            l.SetSkipIfIdentical(true);
        });
        // The tests rely on the defaults being Normal search and looking in Body, headers and
        // footers but not shapes or links, with whole-word, prompt and skip settings equal to row
        // 0's.
        addRow(); // the defaults
        addRow();
    }
};

TEST_F(MainFormPanelSelection, OneLineIsShownAsItIs)
{
    select({0});
    EXPECT_EQ(form->searchType->currentIndex(), styPerlRegex);
    EXPECT_EQ(form->getRanges(), 1 << liBody | 1 << liShapes);
    EXPECT_EQ(form->match_case->checkState(), Qt::Checked);
    EXPECT_EQ(form->whole_word->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->matchByte->checkState(), Qt::Checked);
    EXPECT_EQ(form->highlight->currentIndex(), hlHighlight);
    EXPECT_EQ(form->highlightColor(), QColor(0, 255, 0));
    EXPECT_EQ(form->insideFieldCodes->checkState(), Qt::Checked);
    EXPECT_EQ(form->firstOnly->checkState(), Qt::Checked);
    EXPECT_EQ(form->prompt->checkState(), Qt::Unchecked);
    EXPECT_EQ(form->SkipIfIdentical->checkState(), Qt::Checked);
    EXPECT_FALSE(form->SkipIfIdentical->isEnabled()) << "no prompt";
    EXPECT_EQ(form->LabelLookIn->text(), QStringLiteral("Look in (2)"));
    // Filling the panel must not write back into the lines, and the form's suppressed flag must be
    // clear once the fill is done.
    EXPECT_FALSE(form->hasChanged()) << "filling the panel writes nothing back";
    EXPECT_FALSE(form->suppressed);
}

TEST_F(MainFormPanelSelection, WithoutASelectionTheFocusedLineIsShown)
{
    // Row 1 is selected, then focus moves to row 0 and the selection is cleared; myTreeChange must
    // fall back to the focused row 0.
    select({1});
    form->myTree->setFocusedCell(0, TSearchLineGrid::colFind);
    form->myTree->clearRowSelection();
    form->myTreeChange();
    EXPECT_EQ(form->searchType->currentIndex(), styPerlRegex);
    EXPECT_EQ(form->insideFieldCodes->checkState(), Qt::Checked);
    EXPECT_EQ(form->firstOnly->checkState(), Qt::Checked);
}

TEST_F(MainFormPanelSelection, CopyToPanelOfNoRowLeavesThePanel)
{
    select({0});
    // With three rows, -1 and 99 are outside the grid, and both calls must leave row 0's values in
    // place.
    form->copyToPanel(-1);
    form->copyToPanel(99);
    EXPECT_EQ(form->searchType->currentIndex(), styPerlRegex);
    EXPECT_EQ(form->insideFieldCodes->checkState(), Qt::Checked);
}

TEST_F(MainFormPanelSelection, DifferingLinesShowGreyBoxesAndEmptyChoices)
{
    // Rows 0 and 2 differ in search type and highlight, so neither combo has a current item; the
    // colour has no mixed state and shows the first line's.
    select({0, 2});
    EXPECT_EQ(form->searchType->currentIndex(), -1);
    EXPECT_EQ(form->highlight->currentIndex(), -1);
    EXPECT_EQ(form->highlightColor(), QColor(0, 255, 0)) << "the first line's colour";
    // Boxes whose value differs switch to tristate and go grey.
    for (QCheckBox* box : {form->match_case, form->matchByte, form->insideFieldCodes, form->firstOnly}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
        EXPECT_TRUE(box->isTristate());
    }
    for (QCheckBox* box : {form->whole_word, form->prompt, form->SkipIfIdentical}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_NE(box->checkState(), Qt::PartiallyChecked) << "the lines agree";
        EXPECT_FALSE(box->isTristate());
    }
    // Per location: checked when both lines have the bit, grey when one has it (headers and
    // footers from row 2, shapes from row 0), unchecked when neither has it.
    EXPECT_EQ(form->lookInType->item(liBody)->checkState(), Qt::Checked);
    for (int bit : {liHeaders, liFooters, liShapes})
        EXPECT_EQ(form->lookInType->item(bit)->checkState(), Qt::PartiallyChecked) << bit;
    EXPECT_EQ(form->lookInType->item(liLinks)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(form->hasChanged());
}

TEST_F(MainFormPanelSelection, ANewSingleSelectionEndsTheGreyStates)
{
    select({0, 1});
    // The new single selection of a default row must clear tristate mode as well as the grey
    // state.
    select({1});
    for (QCheckBox* box : {form->match_case, form->insideFieldCodes, form->firstOnly}) {
        EXPECT_EQ(box->checkState(), Qt::Unchecked);
        EXPECT_FALSE(box->isTristate());
    }
    EXPECT_EQ(form->searchType->currentIndex(), styNormal);
    EXPECT_EQ(form->lookInType->item(liShapes)->checkState(), Qt::Unchecked);
}

TEST_F(MainFormPanelSelection, TheGridsSelectionSignalUpdatesThePanel)
{
    form->myTree->clearRowSelection();
    form->myTree->selectRow(0);
    // Emitting the grid's own signal checks its connection, not just the select helper.
    emit form->myTree->selectionChangedByUser();
    EXPECT_EQ(form->searchType->currentIndex(), styPerlRegex);
}

TEST_F(MainFormPanelSelection, TheSearchTypeEnablesTheOptionsThatFitIt)
{
    // Per search type, whether match case, whole word and inside field codes are enabled; -1
    // stands for no chosen type, as with a mixed selection, and enables only inside field codes.
    const struct {
        int type;
        bool matchCase, wholeWord, insideFieldCodes;
    } cases[] = {
        {styNormal, true, true, true},      {styWordWildcards, false, false, true},
        {stySoundsLike, false, false, true}, {styWordForms, false, false, true},
        {styGlyphmatch, true, false, false}, {styPerlRegex, true, false, false},
        {styFindImage, false, false, true},  {-1, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        form->searchType->setCurrentIndex(c.type);
        // searchTypeClick is called directly after the index is set.
        form->searchTypeClick();
        // Each box's own state (the panel itself is off while no line shows).
        EXPECT_EQ(form->match_case->isEnabledTo(form->pnlActionsContainer2), c.matchCase);
        EXPECT_EQ(form->whole_word->isEnabledTo(form->pnlActionsContainer2), c.wholeWord);
        EXPECT_EQ(form->insideFieldCodes->isEnabledTo(form->pnlActionsContainer2), c.insideFieldCodes);
    }
}

TEST_F(MainFormPanelSelection, TheProductBoxesWriteToTheLinesAndTheJob)
{
    select({1, 2});
    // Both lines start unchecked, so one click sets the option on every selected line and in the
    // job settings.
    form->insideFieldCodes->click();
    form->firstOnly->click();
    for (int row : {1, 2}) {
        EXPECT_TRUE(line(row)->InsideFieldCodes());
        EXPECT_TRUE(line(row)->FirstOnly());
    }
    EXPECT_TRUE(settings()->InsideFieldCodes());
    EXPECT_TRUE(settings()->FirstOnly());
}

} // namespace
} // namespace scribane::testing
