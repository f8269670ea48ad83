// The open and save dialogs of the settings-file commands: titles, filters
// and extensions matched in any letter case.
#include "tests/shell/default_form_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>

namespace scribane::testing {
namespace {

using SettingsFileDialogs = DefaultFormTest;

// What the canceller saw of one dialog; caseSensitive starts true, so it reads false only when a
// caught dialog's filter lacks QDir::CaseSensitive.
struct SeenDialog {
    QString objectName;
    QString title;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool caseSensitive = true;
};

// Cancels the next modal file dialog and tells what it was like.
void cancelNextDialog(SeenDialog& seen)
{
    // Queued before the click, because the modal dialog's own event loop is what runs this timer;
    // `seen` is captured by reference and outlives it since the click blocks until the dialog
    // closes.
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            // No file dialog is modal yet: re-arm for the next event-loop turn and keep waiting.
            cancelNextDialog(seen);
            return;
        }
        seen.objectName = dialog->objectName();
        seen.title = dialog->windowTitle();
        seen.filters = dialog->nameFilters();
        seen.mode = dialog->acceptMode();
        seen.caseSensitive = dialog->filter().testFlag(QDir::CaseSensitive);
        // Rejecting ends the dialog as cancelled, which lets the click return.
        dialog->reject();
    });
}

TEST_F(SettingsFileDialogs, TitlesAndFilters)
{
    TTestMainWindow& form = start();
    // Both hooks are cleared; the checks rely on a real QFileDialog becoming the active modal
    // widget.
    form.chooseOpenFileName = nullptr;
    form.chooseSaveFileName = nullptr;
    const QStringList filters{QStringLiteral("Scribane Files (*.sbj)"), QStringLiteral("All files (*.*)")};

    SeenDialog open;
    cancelNextDialog(open);
    form.Open1Click();
    EXPECT_EQ(open.objectName, QStringLiteral("OpenDialog"));
    EXPECT_EQ(open.title, QStringLiteral("Load Scribane settings"));
    EXPECT_EQ(open.filters, filters);
    EXPECT_EQ(open.mode, QFileDialog::AcceptOpen);
    EXPECT_FALSE(open.caseSensitive);
    // A cancelled open loads nothing.
    EXPECT_TRUE(form.opened.isEmpty());

    SeenDialog save;
    cancelNextDialog(save);
    form.Saveas1Click();
    EXPECT_EQ(save.objectName, QStringLiteral("SaveDialog"));
    EXPECT_EQ(save.title, QStringLiteral("Save Scribane settings"));
    EXPECT_EQ(save.filters, filters);
    EXPECT_EQ(save.mode, QFileDialog::AcceptSave);
    EXPECT_FALSE(save.caseSensitive);
}

} // namespace
} // namespace scribane::testing
