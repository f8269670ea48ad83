// The Word tab sets follow the grid (114 with the keyboard in it, 111 while
// a cell is edited), the galleries offer the codes that fit the edited cell,
// a chosen code goes into the open cell editor as one undoable step, and the
// clipboard commands act on the focused edit, a combo box's included.
#include "tests/shell/main_form_ribbon_fixture.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "shell/main_window/code_galleries.h"
#include "shell/main_window/ribbon_elements.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>

namespace scribane {
namespace {

using testing::MainFormRibbonTest;

// Adds a helper that checks the ribbon context and the selected tab together.
class MainFormEditCommandsTest : public MainFormRibbonTest {
protected:
    void expectContext(int context, int tab)
    {
        // The context changes only once events run, so it is polled for up to 10 s; the tab is
        // compared after that, for the context just waited for.
        EXPECT_TRUE(QTest::qWaitFor([this, context] { return form->RibbonContext() == context; }, 10000))
            << "context " << form->RibbonContext() << " instead of " << context;
        EXPECT_EQ(ribbon->CurrentTabId(), tab);
    }
};

TEST_F(MainFormEditCommandsTest, TheWordTabsFollowTheGridsFocusAndEdits)
{
    setRows({{"abc", "x"}});
    showActive();
    // The option panel shows a line (with none it is disabled).
    grid->setFocusedCell(0, TSearchLineGrid::colFind);
    focus(form->searchType);
    expectContext(0, 10);

    focus(grid);
    // The grid with the focus gives ridContextStyle on tab 113, adding Word Styles as a fourth
    // tab.
    expectContext(ridContextStyle, 113);
    EXPECT_EQ(ribbon->TabLabels(), (QStringList{"Home", "Options", "Help", "Word Styles"}));

    grid->setFocusedCell(0, TSearchLineGrid::colFind);
    // Return on a focused cell opens its editor, which switches to the Find&Replace context and
    // tab 112.
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return grid->isEditing(); }, 10000));
    expectContext(ridContextStyleFindReplace, 112);
    EXPECT_EQ(ribbon->TabLabels(), (QStringList{"Home", "Options", "Help", "Word Styles, Find&Replace"}));
    EXPECT_TRUE(ribbon->GetCommandCollection(galCommon)->Enabled());

    // The editor takes the focus only after events run, so the test waits for the focused line
    // edit before sending Escape to it.
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }, 10000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Escape cancels the edit, and the context goes back to the grid's.
    EXPECT_FALSE(grid->isEditing());
    expectContext(ridContextStyle, 113);

    focus(grid);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([this] { return grid->isEditing(); }, 10000));
    expectContext(ridContextStyleFindReplace, 112);
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&editor] { return (editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())); },
                                10000));
    // End, "d" and Return append to "abc" and commit the cell, which the line then holds as
    // "abcd".
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("d"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor closes once the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !grid->isEditing(); }, 10000));
    EXPECT_EQ(grid->lineAt(0)->Search_Box(), QStringLiteral("abcd"));
    expectContext(ridContextStyle, 113);

    // Leaving the grid removes the Word tab and returns to context 0 and tab 10.
    focus(form->searchType);
    expectContext(0, 10);
    EXPECT_EQ(ribbon->TabLabels(), (QStringList{"Home", "Options", "Help"}));
}

TEST_F(MainFormEditCommandsTest, GalleriesOfferTheCodesOfTheEditedCell)
{
    showActive();
    // The Replace cell of a "Use wildcards" line.
    form->UpdateEditingContext(TSearchLineGrid::colReplace, styWordWildcards);
    EXPECT_EQ(galleryActions(galCommon),
              (QStringList{"acnParagraphmarkp3", "acnClipboardcontentsc1", "acnContentsofFindWhatbox2",
                           "acnabcharactert3", "acnCaretcharacter3", "acnNonbreakingspaces3"}));
    EXPECT_EQ(ribbon->GetCommandCollection(galCommon)->Labels().first(), QStringLiteral("Paragraph mark (^p)"));
    EXPECT_EQ(galleryActions(galChars), (QStringList{"acnASCIIcharnnn3", "acnASCIIcharnnn1"}));
    EXPECT_TRUE(galleryActions(galNotes).isEmpty());
    // An empty gallery disables both its command collection and its button.
    EXPECT_FALSE(ribbon->GetCommandCollection(galNotes)->Enabled());
    EXPECT_FALSE(ribbon->ButtonFor(galNotes)->isEnabled());

    // The Find cell of a normal line.
    form->UpdateEditingContext(TSearchLineGrid::colFind, styNormal);
    // For the Find cell of a normal line the complex gallery is disabled and the notes gallery
    // enabled.
    EXPECT_FALSE(ribbon->GetCommandCollection(galComplex)->Enabled());
    EXPECT_TRUE(ribbon->GetCommandCollection(galNotes)->Enabled());
    EXPECT_EQ(galleryActions(galOther), (QStringList{"acnmnuInlineComment", "acnEmdash3", "acnEndash3",
                                                     "acnNonbreakinghyphen2", "acnOptionalhyphen3"}));

    // Sounds like, Glyphmatch and Perl lines get what a normal line gets.
    for (int column : {int(TSearchLineGrid::colFind), int(TSearchLineGrid::colReplace)}) {
        form->UpdateEditingContext(column, styNormal);
        QList<QStringList> normal;
        QList<bool> enabled;
        // CodeGalleryFillOrder gives the same order on each pass, so index i below names the same
        // gallery that was recorded here.
        for (int gallery : CodeGalleryFillOrder()) {
            normal << galleryActions(gallery);
            enabled << ribbon->GetCommandCollection(gallery)->Enabled();
        }
        for (int type : {int(stySoundsLike), int(styGlyphmatch), int(styPerlRegex)}) {
            form->UpdateEditingContext(column, type);
            for (int i = 0; i < CodeGalleryFillOrder().size(); ++i) {
                const int gallery = CodeGalleryFillOrder().at(i);
                EXPECT_EQ(galleryActions(gallery), normal.at(i)) << "type " << type << " gallery " << gallery;
                EXPECT_EQ(ribbon->GetCommandCollection(gallery)->Enabled(), enabled.at(i));
            }
        }
    }
}

TEST_F(MainFormEditCommandsTest, AChosenCodeReplacesTheSelectionInTheOpenEditorAndUndoes)
{
    setRows({{"abc", "x"}});
    showActive();
    focus(grid);
    QLineEdit* editor = openEditor(0, TSearchLineGrid::colFind);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->text(), QStringLiteral("abc"));
    // Selecting one character from position 1 selects "b", which the code replaces.
    editor->setSelection(1, 1);

    chooseFromGallery(galCommon, QStringLiteral("Paragraph mark (^p)"));
    // The chosen code replaces the selection, and the editor keeps both the edit and the focus.
    EXPECT_EQ(editor->text(), QStringLiteral("a^pc"));
    EXPECT_TRUE(grid->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(form->RibbonContext(), ridContextStyleFindReplace);

    // Ctrl+Z undoes the whole insertion in one step, back to "abc".
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(editor->text(), QStringLiteral("abc"));

    // A translated caption still inserts the code.
    QAction* paragraph = form->findChild<QAction*>(QStringLiteral("acnParagraphmarkp3"));
    // With the caption changed the action still inserts ^p, so the code does not come from its
    // caption.
    paragraph->setText(QStringLiteral("Marque de paragraphe"));
    // The cursor stands at the end with nothing selected, so the code is appended.
    editor->setCursorPosition(3);
    paragraph->trigger();
    EXPECT_EQ(editor->text(), QStringLiteral("abc^p"));
}

TEST_F(MainFormEditCommandsTest, TheRangeCodeInsertsItsFiveCharacters)
{
    setRows({{"", "x"}});
    // A wildcards line makes the complex gallery offer the range code for the Find cell.
    grid->lineAt(0)->SetSearchType(styWordWildcards);
    showActive();
    focus(grid);
    QLineEdit* editor = openEditor(0, TSearchLineGrid::colFind);
    ASSERT_NE(editor, nullptr);
    chooseFromGallery(galComplex, QStringLiteral("n to m occurrences of the previous expression ({n,m})"));
    // The five characters {n,m} go into the empty cell, and the cell stays in edit.
    EXPECT_EQ(editor->text(), QStringLiteral("{n,m}"));
    EXPECT_TRUE(grid->isEditing());
}

TEST_F(MainFormEditCommandsTest, PasteReachesTheEditOfAComboBox)
{
    showActive();
    form->PageControl->setCurrentWidget(form->sheetFiles);
    QGuiApplication::clipboard()->setText(QStringLiteral("*.docx"));
    // The combo box must be editable to have a line edit that the paste can reach.
    ASSERT_TRUE(form->fileType->isEditable());
    focus(form->fileType);

    form->fileType->lineEdit()->clear();
    QTest::keyClick(form->fileType, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->fileType->currentText(), QStringLiteral("*.docx"));

    form->fileType->lineEdit()->clear();
    ASSERT_EQ(ribbon->CurrentTabId(), 10);
    // On tab 10, ribbon button 17 pastes into the combo box's edit and leaves the focus there.
    click(ribbon->ButtonFor(17));
    EXPECT_EQ(form->fileType->currentText(), QStringLiteral("*.docx"));
    EXPECT_EQ(QApplication::focusWidget(), form->fileType);

    // Ribbon button 18 leaves the whole of the combo box's text selected.
    click(ribbon->ButtonFor(18));
    EXPECT_EQ(form->fileType->lineEdit()->selectedText(), QStringLiteral("*.docx"));
}

TEST_F(MainFormEditCommandsTest, WithoutAFocusedEditNothingHappens)
{
    setRows({{"abc", "x"}});
    showActive();
    focus(grid);
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    // With the grid focused but no cell editor open, the gallery code, Paste and Cut change
    // neither the line's texts nor hasChanged.
    form->findChild<QAction*>(QStringLiteral("acnParagraphmarkp3"))->trigger();
    form->EditPaste1->trigger();
    form->EditCut1->trigger();
    EXPECT_EQ(grid->lineAt(0)->Search_Box(), QStringLiteral("abc"));
    EXPECT_EQ(grid->lineAt(0)->Replace_Box(), QStringLiteral("x"));
    EXPECT_FALSE(form->hasChanged());
}

} // namespace
} // namespace scribane
