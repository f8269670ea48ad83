// The option panel writes a change the user makes to every selected row and,
// for the job-level options, to the window's settings; grey boxes become
// definite; nothing is written while the panel is being filled or when no
// row is selected.
#include "tests/shell/option_panel_fixture.h"

#include "foundation/threads/messages.h"

#include <optional>

namespace scribane::testing {
namespace {

// One option check box, found by its object name, with getters for its value in a row and, where
// there is one, in the job settings.
struct BoxCase {
    const char* box;
    std::function<bool(const TSearchLine&)> lineValue;
    // The job-level option the box also sets (none for the prompt boxes).
    std::function<std::optional<bool>(const TSettings&)> jobValue;
};

// "Prompt on replace" comes last: clearing it disables the box below it.
const std::vector<BoxCase>& boxCases()
{
    // Built on the first call and kept for the whole process.
    static const std::vector<BoxCase> cases = {
        {"match_case", [](const TSearchLine& l) { return l.Match_Case(); },
         [](const TSettings& s) { return std::optional<bool>(s.Match_Case()); }},
        {"whole_word", [](const TSearchLine& l) { return l.Whole_Word(); },
         [](const TSettings& s) { return std::optional<bool>(s.Whole_Word()); }},
        {"matchByte", [](const TSearchLine& l) { return l.MatchByte(); },
         [](const TSettings& s) { return std::optional<bool>(s.MatchByte()); }},
        {"insideFieldCodes", [](const TSearchLine& l) { return l.InsideFieldCodes(); },
         [](const TSettings& s) { return std::optional<bool>(s.InsideFieldCodes()); }},
        {"firstOnly", [](const TSearchLine& l) { return l.FirstOnly(); },
         [](const TSettings& s) { return std::optional<bool>(s.FirstOnly()); }},
        {"SkipIfIdentical", [](const TSearchLine& l) { return l.SkipIfIdentical(); },
         [](const TSettings&) { return std::optional<bool>(); }},
        {"prompt", [](const TSearchLine& l) { return l.Prompt(); },
         [](const TSettings&) { return std::optional<bool>(); }},
    };
    return cases;
}

class OptionPanelWriteBack : public OptionPanelTest {
protected:
    void SetUp() override
    {
        OptionPanelTest::SetUp();
        SetServiceModeForced(false); // the boxes reach the recording presenter
        for (int i = 0; i < 4; ++i)
            addRow([](TSearchLine& l) { l.SetPrompt(true); }); // the skip box is enabled
        settings()->SetMatch_Case(false); // a new job matches case: clear, a write shows
    }

    // findChild gives nullptr when no child has that object name, which the test asserts against.
    QCheckBox* box(const char* name) const { return form->findChild<QCheckBox*>(QLatin1String(name)); }
};

TEST_F(OptionPanelWriteBack, TickingABoxSetsEverySelectedRowAndTheJobOption)
{
    for (const BoxCase& c : boxCases()) {
        SCOPED_TRACE(c.box);
        // Selecting again on each pass makes myTreeChange refill the panel from the rows after the
        // previous box's change.
        select({0, 1, 3});
        QCheckBox* b = box(c.box);
        ASSERT_NE(b, nullptr);
        // Whatever state a box starts in, the click must flip it, so no per-box start value is
        // needed.
        const bool before = b->isChecked();
        b->click();
        EXPECT_NE(b->isChecked(), before);
        for (int row : {0, 1, 3})
            EXPECT_EQ(c.lineValue(*line(row)), b->isChecked()) << "row " << row;
        // Row 2 is outside the selection on every pass.
        EXPECT_EQ(c.lineValue(*line(2)), before) << "an unselected row keeps its value";
        // Only boxes with a job-level option are compared with the settings; SkipIfIdentical and
        // prompt give an empty optional.
        if (const std::optional<bool> job = c.jobValue(*settings())) {
            EXPECT_EQ(*job, b->isChecked());
        }
        EXPECT_TRUE(form->hasChanged());
    }
    // SetUp gave every row Prompt true, yet the job's Prompt stays false.
    EXPECT_FALSE(settings()->Prompt()) << "the prompt options are the lines' own";
}

TEST_F(OptionPanelWriteBack, MatchCaseOverThreeRowsSetsAllThreeAndTheJobOption)
{
    select({0, 1, 2});
    form->match_case->click();
    for (int row : {0, 1, 2})
        EXPECT_TRUE(line(row)->Match_Case());
    EXPECT_TRUE(settings()->Match_Case());
}

TEST_F(OptionPanelWriteBack, AGreyBoxBecomesTickedForAllSelectedRowsAndNeverGreyAgain)
{
    // Only row 1 matches case, so over rows 0 to 2 the box starts grey.
    line(1)->SetMatch_Case(true);
    select({0, 1, 2});
    ASSERT_EQ(form->match_case->checkState(), Qt::PartiallyChecked);

    form->match_case->click();
    EXPECT_EQ(form->match_case->checkState(), Qt::Checked);
    // The first click takes away the box's third state, so later clicks only go between ticked and
    // clear.
    EXPECT_FALSE(form->match_case->isTristate());
    for (int row : {0, 1, 2})
        EXPECT_TRUE(line(row)->Match_Case());

    form->match_case->click();
    EXPECT_EQ(form->match_case->checkState(), Qt::Unchecked);
    form->match_case->click();
    EXPECT_EQ(form->match_case->checkState(), Qt::Checked);
}

TEST_F(OptionPanelWriteBack, ClearingPromptDisablesSkipPromptIfIdentical)
{
    select({0, 1});
    // SetUp's Prompt true on every row is what enables the skip box.
    ASSERT_TRUE(form->SkipIfIdentical->isEnabled());
    form->prompt->click();
    EXPECT_FALSE(form->prompt->isChecked());
    EXPECT_FALSE(form->SkipIfIdentical->isEnabled());
    EXPECT_FALSE(line(0)->Prompt());
    form->prompt->click();
    EXPECT_TRUE(form->SkipIfIdentical->isEnabled());
}

TEST_F(OptionPanelWriteBack, NothingIsWrittenWhileThePanelIsBeingFilled)
{
    select({0, 1});
    // While suppressed is set, a click changes the box itself but no row, no setting and not the
    // changed flag.
    form->suppressed = true;
    form->match_case->click();
    form->suppressed = false;
    EXPECT_FALSE(line(0)->Match_Case());
    EXPECT_FALSE(settings()->Match_Case());
    EXPECT_FALSE(form->hasChanged());
}

TEST_F(OptionPanelWriteBack, NoSelectedRowWithTheGridAsSourceShowsMessage10200AndChangesNothing)
{
    // A focused row that is not selected: the panel shows it, but no row
    // takes the option.
    form->myTree->setFocusedCell(0, 1);
    // The focused cell stays while the selection is emptied, so the panel is still enabled but has
    // no row to write to.
    form->myTree->clearRowSelection();
    ASSERT_TRUE(form->pnlActionsContainer2->isEnabled());
    form->match_case->click();
    const auto shown = messages->shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(shown[0].text, QStringLiteral("Select one or more rows above before choosing options"));
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(line(row)->Match_Case());
    EXPECT_FALSE(settings()->Match_Case());
    EXPECT_TRUE(form->hasChanged()) << "marked as changed all the same";
}

TEST_F(OptionPanelWriteBack, NoSelectedRowWithAListFileAsSourceShowsNoMessage)
{
    // With a list file as the source, the same empty selection writes nothing and shows no error.
    form->checkFromFileChange(true);
    form->myTree->clearRowSelection();
    form->match_case->click();
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_FALSE(line(0)->Match_Case());
}

TEST_F(OptionPanelWriteBack, ChoosingASearchTypeSetsTheRowsAndItsOptions)
{
    select({0, 1});
    form->searchType->setCurrentIndex(styWordWildcards);
    // setCurrentIndex does not send activated, so it is emitted by hand to run the form's handler.
    emit form->searchType->activated(styWordWildcards);
    EXPECT_EQ(line(0)->SearchType(), styWordWildcards);
    EXPECT_EQ(line(1)->SearchType(), styWordWildcards);
    // Row 2 was not selected and keeps styNormal, the search type a created line has.
    EXPECT_EQ(line(2)->SearchType(), styNormal);
    // With styWordWildcards chosen, the match case box is disabled.
    EXPECT_FALSE(form->match_case->isEnabled());
}

TEST_F(OptionPanelWriteBack, WithAListFileTheOptionsStillFollowTheSearchTypeAndThePrompt)
{
    select({0});
    // Row 0 was selected before the switch to a list file; after the selection is cleared, the
    // boxes still react to the search type and the prompt.
    form->checkFromFileChange(true);
    form->myTree->clearRowSelection();
    form->searchType->setCurrentIndex(styWordWildcards);
    emit form->searchType->activated(styWordWildcards);
    EXPECT_FALSE(form->match_case->isEnabled());
    EXPECT_FALSE(form->whole_word->isEnabled());
    form->prompt->click();
    EXPECT_FALSE(form->SkipIfIdentical->isEnabled());
    // Row 0 keeps the values SetUp gave it: styNormal and Prompt true.
    EXPECT_EQ(line(0)->SearchType(), styNormal);
    EXPECT_TRUE(line(0)->Prompt());
}

TEST_F(OptionPanelWriteBack, ChoosingAHighlightSetsTheRowsAndTheJobOption)
{
    select({2, 3});
    form->highlight->setCurrentIndex(hlRemove);
    emit form->highlight->activated(hlRemove);
    EXPECT_EQ(line(2)->Highlight(), hlRemove);
    EXPECT_EQ(line(3)->Highlight(), hlRemove);
    // Rows 0 and 1 were not selected and keep hlNone, which SetUp never changed.
    EXPECT_EQ(line(0)->Highlight(), hlNone);
    EXPECT_EQ(settings()->Highlight(), hlRemove);
}

} // namespace
} // namespace scribane::testing
