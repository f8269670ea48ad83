// The format commands on the grid's focused cell: Word's dialog for the Find
// or Replace side, the row of double height with the formatting's summary
// under the text, the settings marked as changed and saved with the
// formatting, and the commands that must do nothing.
#include "tests/shell/main_form_format_fixture.h"

#include "foundation/threads/message_presenter.h"
#include "officedialogs/office_dialog.h"
#include "platform/rtl/exception.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

namespace scribane {
namespace {

using officedialogs::IOfficeDialog;
using officedialogs::TOfficeDialogArguments;
using officedialogs::TOfficeDialogArgumentsClass;
using officedialogs::TWordFormatFontArgs;
using officedialogs::TWordStyleArgs;
using testing::MainFormFormatTest;
using word::dialogs::DisplayCancel;
using word::dialogs::DisplayOk;
using word::dialogs::ScopedGuiRunner;

// A dialog that counts how it is used, and may fail while it is shown.
class CountingDialog : public IOfficeDialog {
public:
    // Counts the call before it may throw, so a test can see that the dialog was reached even when
    // showing it fails; otherwise it hands back the preset answer.
    int ShowModal() override
    {
        ++shown;
        if (fail)
            throw Exception(QStringLiteral("the dialog went away"));
        return answer;
    }
    // Reports the Font arguments' class; the counters below record whether the form passed the
    // line's set in and took it back.
    TOfficeDialogArgumentsClass ArgumentsClass() const override { return &TWordFormatFontArgs::staticMetaObject; }
    // The interface makes this method const, so the counter it bumps is mutable.
    void ExportArguments(TOfficeDialogArguments&) const override { ++exported; }
    void ImportArguments(const TOfficeDialogArguments&) override { ++imported; }

    // mrOk unless a test sets another answer, so a dialog that is shown and does not fail counts
    // as confirmed: the second call in ADialogFailingWhileShownStillEndsTheGridUpdate exports once
    // and marks the settings as changed.
    int answer = mrOk;
    bool fail = false;
    int shown = 0;
    mutable int exported = 0;
    int imported = 0;
};

// Dark pixels (text) in a part of the grid's picture.
int darkPixels(const QImage& image, const QRect& area)
{
    // Walks every pixel of the rectangle, bounds included (QRect's right() and bottom() are its
    // last column and row), and counts those whose grey value is under 128, the darker half of the
    // range.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
    return count;
}

class MainFormFormat : public MainFormFormatTest {};

// Ticking Bold in Word's Font dialog for row 0's Replace cell puts one argument set on that side
// only, doubles that row alone, marks the settings as changed and is written to the settings file.
TEST_F(MainFormFormat, BoldOnTheReplaceCellDoublesTheRowAndIsSaved)
{
    setRows({{"colour", "color"}, {"centre", "center"}});
    showActions();
    // Row 1 is never formatted, so its height is the single-height reference for both the
    // untouched and the doubled row.
    const int single = rowHeight(1);
    ASSERT_EQ(rowHeight(0), single);
    grid->setFocusedCell(0, TSearchLineGrid::colReplace);

    int shown = 0;
    // The runner handles each dialog the command opens; it counts them, ticks Bold and confirms.
    ScopedGuiRunner runner([&](QDialog& dialog) {
        ++shown;
        // The grid is not drawn while Word's dialog is open.
        EXPECT_FALSE(grid->updatesEnabled());
        tickBold(dialog);
        return DisplayOk;
    });
    form->acnFormatFont->trigger();

    EXPECT_EQ(shown, 1);
    // Updates must be back on once the dialog has closed, even though the runner found them off
    // while it was open.
    EXPECT_TRUE(grid->updatesEnabled());
    EXPECT_TRUE(messages->shown().empty());
    TSearchLine* line = grid->lineAt(0);
    EXPECT_TRUE(line->HasFormatChanges());
    EXPECT_EQ(line->ReplaceOfficeDlgAttr()->Count(), 1);
    EXPECT_TRUE(line->SearchOfficeDlgAttrSerialized().isEmpty()) << "the Find side is untouched";
    EXPECT_EQ(rowHeight(0), 2 * single);
    EXPECT_EQ(rowHeight(1), single);
    EXPECT_EQ(form->cellFormatSummary(0, TSearchLineGrid::colReplace), "Bold;");
    EXPECT_EQ(form->cellFormatSummary(0, TSearchLineGrid::colFind), "");
    EXPECT_TRUE(form->hasChanged());

    // The summary is drawn in the lower half of the Replace cell only.
    grid->setFocusedCell(-1, TSearchLineGrid::colFind);
    grid->clearRowSelection();
    QCoreApplication::processEvents();
    const QImage picture = grid->viewport()->grab().toImage();
    const QRect rowRect = grid->visualItemRect(grid->row(0));
    // Inset part of a column's lower half: 8 pixels in from the section's left edge, one below the
    // row's midline, 12 narrower and 3 shorter than the half, so borders and grid lines stay out.
    // For a 40-pixel row at y 0 it spans y 21 to 37.
    const auto lowerHalf = [&](int column) {
        const int left = grid->header()->sectionViewportPosition(column);
        const int width = grid->header()->sectionSize(column);
        return QRect(left + 8, rowRect.top() + rowRect.height() / 2 + 1, width - 12, rowRect.height() / 2 - 3);
    };
    // Only the Replace cell has a summary ("Bold;"), so only its lower half holds text.
    EXPECT_GT(darkPixels(picture, lowerHalf(TSearchLineGrid::colReplace)), 0);
    EXPECT_EQ(darkPixels(picture, lowerHalf(TSearchLineGrid::colFind)), 0);

    // The settings file carries the formatting.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("bold.sbj"));
    // The file-name chooser is replaced so that Save1Click writes into the temporary folder
    // without asking.
    form->chooseSaveFileName = [&](const QString&) { return path; };
    form->Save1Click();
    EXPECT_FALSE(form->hasChanged());
    // A fresh settings object reads the file back, so the checks below see what was written, not
    // the window's objects.
    auto saved = create<TSettings>();
    saved->loadFromFile(path);
    ASSERT_EQ(saved->SearchLines()->Count(), 2);
    auto* savedLine = qobject_cast<TSearchLine*>(saved->SearchLines()->Objects(0));
    ASSERT_NE(savedLine, nullptr);
    EXPECT_EQ(savedLine->ReplaceOfficeDlgAttrSerialized(), line->ReplaceOfficeDlgAttrSerialized());
    EXPECT_TRUE(savedLine->ReplaceOfficeDlgAttrSerialized().contains(QStringLiteral("Bold")));
    EXPECT_TRUE(savedLine->HasFormatChanges());
    // The unformatted second line must come back without format changes.
    EXPECT_FALSE(qobject_cast<TSearchLine*>(saved->SearchLines()->Objects(1))->HasFormatChanges());
}

TEST_F(MainFormFormat, CancelledStyleKeepsTheRowSingle)
{
    setRows({{"colour", "color"}, {"centre", "center"}});
    showActions();
    const int single = rowHeight(1);
    grid->setFocusedCell(0, TSearchLineGrid::colFind);
    int shown = 0;
    // Picks another entry in the style list and then cancels, so nothing of the pick may reach the
    // line.
    ScopedGuiRunner runner([&](QDialog& dialog) {
        ++shown;
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("Name"));
        EXPECT_NE(list, nullptr);
        if (list)
            list->setCurrentRow(1);
        return DisplayCancel;
    });
    form->acnFormatStyle->trigger();

    EXPECT_EQ(shown, 1);
    TSearchLine* line = grid->lineAt(0);
    // An unchanged style set stays on the Find side: no format change.
    ASSERT_EQ(line->SearchOfficeDlgAttr()->Count(), 1);
    // The one set kept on the Find side is the style set.
    EXPECT_NE(line->SearchOfficeDlgAttr()->Find(&TWordStyleArgs::staticMetaObject), nullptr);
    EXPECT_FALSE(line->HasFormatChanges());
    EXPECT_EQ(rowHeight(0), single);
    EXPECT_FALSE(form->hasChanged());
    EXPECT_TRUE(grid->updatesEnabled());
}

TEST_F(MainFormFormat, ClearRemovesOneSideAndTheRowReturnsToSingleHeight)
{
    setRows({{"colour", "color"}, {"centre", "center"}});
    TSearchLine* line = grid->lineAt(0);
    // Both sides get Bold directly; the repaint lets the row take its double height before the
    // window is shown.
    setBold(line->SearchOfficeDlgAttr());
    setBold(line->ReplaceOfficeDlgAttr());
    grid->row(0)->repaint();
    showActions();
    const int single = rowHeight(1);
    ASSERT_EQ(rowHeight(0), 2 * single);
    EXPECT_EQ(form->cellFormatSummary(0, TSearchLineGrid::colFind), "Bold;");

    grid->setFocusedCell(0, TSearchLineGrid::colFind);
    // Clearing acts only on the focused side: the Find set goes, the Replace set stays and keeps
    // the row doubled.
    form->acnFormatClearAll->trigger();
    EXPECT_EQ(line->SearchOfficeDlgAttr()->Count(), 0);
    EXPECT_EQ(line->ReplaceOfficeDlgAttr()->Count(), 1);
    EXPECT_EQ(rowHeight(0), 2 * single) << "the Replace side still has its formatting";
    EXPECT_EQ(form->cellFormatSummary(0, TSearchLineGrid::colFind), "");
    EXPECT_TRUE(form->hasChanged());

    // The changed mark is reset so that the second Clear, with nothing left on the Find side, can
    // be seen to change nothing.
    form->SethasChanged(false);
    form->acnFormatClearAll->trigger();
    EXPECT_FALSE(form->hasChanged()) << "nothing left to clear on the Find side";

    // Clearing the Replace side too leaves the line with no formatting, so the row returns to
    // single height.
    grid->setFocusedCell(0, TSearchLineGrid::colReplace);
    form->acnFormatClearAll->trigger();
    EXPECT_FALSE(line->HasFormatChanges());
    EXPECT_EQ(rowHeight(0), single);
    EXPECT_TRUE(form->hasChanged());
    EXPECT_TRUE(grid->updatesEnabled());
}

// No focused row, a row without a line, the "N" column: no dialog, no change.
TEST_F(MainFormFormat, CommandsWithoutAFormattableCellDoNothing)
{
    // The runner counts every dialog any command might open; it must stay at zero throughout.
    int shown = 0;
    ScopedGuiRunner runner([&](QDialog&) {
        ++shown;
        return DisplayOk;
    });
    setRows({{"colour", "color"}});
    // The Replace side holds Bold so that the checks also prove Clear did not remove it.
    setBold(grid->lineAt(0)->ReplaceOfficeDlgAttr());
    showActions();
    const QString before = grid->lineAt(0)->ReplaceOfficeDlgAttrSerialized();
    const auto unchanged = [&](const char* what) {
        EXPECT_EQ(shown, 0) << what;
        EXPECT_FALSE(form->hasChanged()) << what;
        EXPECT_TRUE(grid->lineAt(0)->SearchOfficeDlgAttrSerialized().isEmpty()) << what;
        EXPECT_EQ(grid->lineAt(0)->ReplaceOfficeDlgAttrSerialized(), before) << what;
        EXPECT_TRUE(messages->shown().empty()) << what;
    };

    // No focused row.
    ASSERT_EQ(grid->focusedRow(), -1);
    // With no focused row all six commands, Clear included, are triggered and none may act.
    for (QAction* action : {form->acnFormatFont, form->acnFormatParagraph, form->acnFormatStyle,
                            form->acnFormatLanguage, form->acnFormatFrame, form->acnFormatClearAll})
        action->trigger();
    unchanged("no focused row");

    // A row without a line.
    grid->appendRow(nullptr);
    grid->setFocusedCell(1, TSearchLineGrid::colReplace);
    form->acnFormatFont->trigger();
    form->acnFormatClearAll->trigger();
    unchanged("row without a line");

    // The "N" column (the grid itself never focuses it).
    auto dialog = std::make_shared<CountingDialog>();
    // EditCellFormat is called directly for the number column, once with a dialog and once with
    // none.
    form->EditCellFormat(0, TSearchLineGrid::colNumber, dialog);
    form->EditCellFormat(0, TSearchLineGrid::colNumber, nullptr);
    // All three counters at zero: the dialog was neither given the set, shown, nor asked for it
    // back.
    EXPECT_EQ(dialog->shown + dialog->imported + dialog->exported, 0);
    unchanged("column N");
}

TEST_F(MainFormFormat, ADialogThatCannotStartShowsTheRunnersBoxAndChangesNothing)
{
    setRows({{"colour", "color"}});
    showActions();
    const int single = rowHeight(0);
    word::setWordDialogFactory({}); // Word has no such dialog now
    grid->setFocusedCell(0, TSearchLineGrid::colReplace);
    // With no dialog available, the error is shown in a box captioned "Exception!" and the line,
    // the row height and the changed mark stay as they were.
    form->acnFormatFont->trigger();

    const auto boxes = messages->shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Exception!");
    EXPECT_FALSE(grid->lineAt(0)->HasFormatChanges());
    EXPECT_EQ(rowHeight(0), single);
    EXPECT_FALSE(form->hasChanged());
    EXPECT_TRUE(grid->updatesEnabled());
}

TEST_F(MainFormFormat, ADialogFailingWhileShownStillEndsTheGridUpdate)
{
    setRows({{"colour", "color"}});
    showActions();
    grid->setFocusedCell(0, TSearchLineGrid::colFind);
    auto dialog = std::make_shared<CountingDialog>();
    dialog->fail = true;
    // The exception leaves EditFocusedCellFormat; the counts show the set was imported and the
    // dialog shown, but nothing was exported, and updates are on again.
    EXPECT_THROW(form->EditFocusedCellFormat(dialog), Exception);
    EXPECT_EQ(dialog->shown, 1);
    EXPECT_EQ(dialog->imported, 1);
    EXPECT_EQ(dialog->exported, 0);
    EXPECT_TRUE(grid->updatesEnabled());
    EXPECT_FALSE(form->hasChanged());

    // Confirmed: the set is imported, shown and exported back.
    dialog->fail = false;
    // The same dialog, now confirming, exports the set back once and marks the settings as
    // changed.
    form->EditFocusedCellFormat(dialog);
    EXPECT_EQ(dialog->exported, 1);
    EXPECT_TRUE(form->hasChanged());
}

TEST_F(MainFormFormat, EditingAFormattedCellKeepsTheSummaryBelowAndTheEditorAbove)
{
    setRows({{"colour", "color"}, {"centre", "center"}});
    setBold(grid->lineAt(0)->ReplaceOfficeDlgAttr());
    grid->row(0)->repaint();
    showActions();
    const int single = rowHeight(1);

    // Editing a formatted cell: the editor's bottom must lie at or above the row's midline,
    // leaving the lower half to the summary.
    grid->editCell(0, TSearchLineGrid::colReplace);
    ASSERT_TRUE(grid->isEditing());
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    const QRect rowRect = grid->visualItemRect(grid->row(0));
    EXPECT_LE(editor->geometry().bottom(), rowRect.top() + rowRect.height() / 2);
    editor->setText(QStringLiteral("colored"));
    // Ending the edit stores the text while the row keeps its double height and its summary.
    grid->endEditing();

    EXPECT_EQ(grid->lineAt(0)->Replace_Box(), "colored");
    EXPECT_EQ(rowHeight(0), 2 * single);
    EXPECT_EQ(form->cellFormatSummary(0, TSearchLineGrid::colReplace), "Bold;");
    EXPECT_TRUE(form->hasChanged());
}

TEST_F(MainFormFormat, ActionsAndGridSettings)
{
    struct Expected {
        const char* name;
        const char* caption;
        const char* hint;
    };
    // Each format action with its caption, status hint and category; Frame has no hint.
    const Expected actions[] = {
        {"acnFormatFont", "Font", "Find/replace font format"},
        {"acnFormatStyle", "Style", "Find/replace style by name"},
        {"acnFormatParagraph", "Paragraph", "Find/replace paragraph format"},
        {"acnFormatLanguage", "Language", "Find/replace language"},
        {"acnFormatFrame", "Frame", ""},
        {"acnFormatClearAll", "Clear formatting", "Clear formatting"},
    };
    for (const Expected& expected : actions) {
        // Only the form's direct children are searched, so each action must belong to the form
        // itself.
        auto* action = form->findChild<QAction*>(QLatin1String(expected.name), Qt::FindDirectChildrenOnly);
        ASSERT_NE(action, nullptr) << expected.name;
        EXPECT_EQ(action->text(), QLatin1String(expected.caption)) << expected.name;
        EXPECT_EQ(action->statusTip(), QLatin1String(expected.hint)) << expected.name;
        EXPECT_EQ(action->property("Category").toString(), "Format") << expected.name;
    }
    // Qt's uniform row heights would give every row one height, so it must be off for one row to
    // double.
    EXPECT_FALSE(grid->uniformRowHeights());
    EXPECT_FALSE(grid->fullRowSelect());
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(grid->header()->height(), 20);
    EXPECT_EQ(grid->palette().color(QPalette::Base), QColor(Qt::white));
    // An alpha below 255 means the selection colour is blended with what lies under it.
    EXPECT_LT(grid->palette().color(QPalette::Highlight).alpha(), 255) << "the selection is blended";
}

} // namespace
} // namespace scribane
