// The folder and file edits: the dialog filter's conversion, the browse
// command through a replaceable chooser, completion of folders and the
// double click.

#include "shell/office_pages/file_edit.h"

#include <QCompleter>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace scribane {
namespace {

// Pipe-separated description|pattern pairs become Qt filters joined by ";;". Semicolon-separated
// patterns become one parenthesised, space-separated list after the description: "Word
// documents|*.docx;*.docm" gives "Word documents (*.docx *.docm)". The list is added even when the
// description already has parentheses and the pair has two patterns. It is not added for a single
// pattern that the description already shows. Text without a bar passes through unchanged, and
// empty stays empty.
TEST(QtFileFilterTest, PairsBecomeQtFilters)
{
    const struct {
        const char* filter;
        const char* expected;
    } cases[] = {
        {"Text files (*.txt)|*.txt|All files (*.*)|*.*", "Text files (*.txt);;All files (*.*)"},
        {"Executable files (*.exe)|*.exe", "Executable files (*.exe)"},
        {"Word documents|*.docx;*.docm", "Word documents (*.docx *.docm)"},
        {"Lists (*.txt)|*.txt;*.csv", "Lists (*.txt) (*.txt *.csv)"},
        {"", ""},
        {"Everything", "Everything"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtFileFilter(c.filter), c.expected) << c.filter;
}

// The chooser replaces the dialog and answers from a list: first a new path, then "" for a cancel.
// The click must take the new path, pass the dialog title through, and emit textChanged once. The
// cancelled browse() must keep the text and emit nothing. takeFirst() on an empty list is
// undefined, so exactly two browses may happen.
TEST(FileEditTest, BrowseTakesTheChosenNameAndACancelKeepsTheText)
{
    TFileEdit edit(TFileEdit::TKind::file);
    edit.setText("/srv/old.txt");
    QSignalSpy changed(&edit, &TFileEdit::textChanged);
    QStringList answers{"/srv/new.txt", ""};
    QString seenTitle;
    edit.setDialogTitle("Browse for a list file to load");
    edit.chooser = [&](const TFileEdit& asked) {
        seenTitle = asked.dialogTitle();
        return answers.takeFirst();
    };
    edit.browseButton()->click();
    EXPECT_EQ(edit.text(), "/srv/new.txt");
    EXPECT_EQ(seenTitle, "Browse for a list file to load");
    EXPECT_EQ(changed.count(), 1);
    edit.browse();
    EXPECT_EQ(edit.text(), "/srv/new.txt") << "cancelled";
    EXPECT_EQ(changed.count(), 1);
}

// Only a folder edit gets a completer. Its model is a QFileSystemModel whose filter includes
// directories and excludes files.
TEST(FileEditTest, AFolderEditCompletesFoldersOnly)
{
    TFileEdit folder(TFileEdit::TKind::folder);
    QCompleter* completer = folder.lineEdit()->completer();
    ASSERT_NE(completer, nullptr);
    auto* model = qobject_cast<QFileSystemModel*>(completer->model());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->filter() & QDir::AllDirs);
    EXPECT_FALSE(model->filter() & QDir::Files);

    TFileEdit file(TFileEdit::TKind::file);
    EXPECT_EQ(file.lineEdit()->completer(), nullptr);
}

// A double click on the inner line edit must come out as one doubleClicked signal of the whole
// edit.
TEST(FileEditTest, ADoubleClickInTheBoxIsReported)
{
    TFileEdit edit(TFileEdit::TKind::file);
    QSignalSpy clicked(&edit, &TFileEdit::doubleClicked);
    QTest::mouseDClick(edit.lineEdit(), Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

// One hint text is written to the tool tip, the status tip and a dynamic "Hint" property.
TEST(FileEditTest, TheHintIsToolTipAndStatusText)
{
    TFileEdit edit(TFileEdit::TKind::folder);
    edit.setHint("Choose the folder");
    EXPECT_EQ(edit.hint(), "Choose the folder");
    EXPECT_EQ(edit.toolTip(), "Choose the folder");
    EXPECT_EQ(edit.statusTip(), "Choose the folder");
    EXPECT_EQ(edit.property("Hint").toString(), "Choose the folder");
}

} // namespace
} // namespace scribane
