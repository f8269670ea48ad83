// The Import and Export dialogs themselves: the list files they offer, in
// any letter case, and what they hand to the import and export; and a
// picture of the Actions page after an import for a person to look at (with
// SCRIBANE_SCREENSHOT_DIR set, under a display, e.g.
// QT_QPA_PLATFORM=xcb xvfb-run -a).
#include "tests/shell/list_files_fixture.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

namespace scribane::testing {
namespace {

// The Import and Export clicks open a modal file dialog and block until it closes. These helpers
// therefore act on the dialog from a timer that runs inside the dialog's own event loop.
class ListFilesDialogs : public ListFilesTest {
protected:
    // Runs `action` on the file dialog once it is open (the caller then
    // starts what opens it).
    void whenDialogOpens(std::function<void(QFileDialog&)> action)
    {
        // The timer belongs to the form, so it goes when the form does even if no dialog ever
        // opens. It checks every 20 ms.
        auto* timer = new QTimer(form.get());
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, action = std::move(action)] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // The timer is stopped and scheduled for deletion before the action runs, so the
            // action runs once even if it keeps the event loop turning.
            timer->stop();
            timer->deleteLater();
            action(*dialog);
        });
        timer->start();
    }

    // Types the name into the dialog's file name box and presses OK; a
    // dialog that stays open then is cancelled, so no test waits on it.
    static void typeAndAccept(QFileDialog& dialog, const QString& name)
    {
        // The box is found by its object name. If it is missing, the failure is recorded and
        // accept still runs, so the dialog cannot hang the test.
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        EXPECT_NE(edit, nullptr);
        if (edit)
            edit->setText(name);
        static_cast<QDialog&>(dialog).accept();
        if (dialog.isVisible()) {
            ADD_FAILURE() << "the dialog did not take " << name.toStdString();
            dialog.reject();
        }
    }

    // The names the dialog lists in `folder`, once its model has read them.
    static QStringList listedNames(QFileDialog& dialog, const QString& folder, int expected)
    {
        // The file system model reads a folder in the background. Events are processed for up to
        // five seconds until at least `expected` rows appear. After that, whatever was seen is
        // returned, and the caller's comparison reports a short list. The names are sorted so
        // their order does not depend on the reading order.
        dialog.setDirectory(folder);
        auto* model = dialog.findChild<QFileSystemModel*>();
        if (!model)
            return {};
        QStringList names;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QModelIndex parent = model->index(folder);
            names.clear();
            for (int i = 0; i < model->rowCount(parent); ++i)
                names << model->index(i, 0, parent).data().toString();
            if (names.size() >= expected)
                break;
        }
        names.sort();
        return names;
    }
};

TEST_F(ListFilesDialogs, ImportOffersListFilesInAnyLetterCase)
{
    const QString folder = root + QStringLiteral("lists");
    QDir().mkpath(folder);
    // Six files in mixed letter case. Only the four list kinds (csv, tab, xlsx, xls) should be
    // offered; txt and docx should not.
    for (const char* name : {"a.CSV", "b.Tab", "c.XlSx", "d.xls", "e.txt", "f.docx"}) {
        QFile file(folder + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("from,dialog\r\n");
    }
    form->checkFromFileChange(false);

    QString title;
    QStringList listed;
    whenDialogOpens([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        EXPECT_EQ(dialog.objectName(), QStringLiteral("importDialog"));
        listed = listedNames(dialog, folder, 4);
        typeAndAccept(dialog, QStringLiteral("a.CSV"));
    });
    form->Importsearchreplacelist2Click();

    EXPECT_EQ(title, QStringLiteral("Import search/replace list"));
    EXPECT_EQ(listed, (QStringList{"a.CSV", "b.Tab", "c.XlSx", "d.xls"}));
    // The file's only line, "from,dialog", arrives in the grid as one line whose find text is
    // "from".
    EXPECT_EQ(gridFinds(), QStringList{QStringLiteral("from")});
}

// The dialog is rejected as soon as it has been inspected. The empty message list shows that
// cancelling an export is silent.
TEST_F(ListFilesDialogs, ExportOffersTheWorkbookFirstAndTheTextKinds)
{
    QStringList filters;
    QString suffix;
    whenDialogOpens([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.objectName(), QStringLiteral("exportDialog"));
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        filters = dialog.nameFilters();
        suffix = dialog.defaultSuffix();
        dialog.reject();
    });
    form->Exportsearchreplacelist2Click();
    EXPECT_EQ(filters, (QStringList{"Excel files (*.xlsx)", "CSV files (*.csv)", "Tab files (*.tab)"}));
    EXPECT_EQ(suffix, QStringLiteral("xlsx"));
    EXPECT_TRUE(messages->shown().empty());
}

// The typed name's .tab extension decides the format. The written file starts with the tab-joined
// header.
TEST_F(ListFilesDialogs, ExportToATypedNameOfAChosenTextKind)
{
    form->myTree->appendRow(texts(QStringLiteral("a"), QStringLiteral("b")).makeLine());
    whenDialogOpens([&](QFileDialog& dialog) {
        dialog.setDirectory(root);
        typeAndAccept(dialog, QStringLiteral("typed.tab"));
    });
    form->Exportsearchreplacelist2Click();
    EXPECT_TRUE(readFile(root + QStringLiteral("typed.tab")).startsWith("Find what\tReplace with\t"));
}

TEST_F(ListFilesDialogs, NoDialogWithoutADisplay)
{
    SetServiceModeForced(true);
    form->Importsearchreplacelist2Click();
    form->Exportsearchreplacelist2Click();
    SetServiceModeForced(false);
    // With no display, neither click opens a dialog, so nothing reaches the grid.
    EXPECT_EQ(form->myTree->rowCount(), 0);
}

using ListFilesPicture = ListFilesTest;

// Skipped unless SCRIBANE_SCREENSHOT_DIR is set. The list mixes short lines with lines that carry
// the extra columns, plus one field with doubled quotes, so the picture shows each case.
TEST_F(ListFilesPicture, SavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    const QString path = writeFile(
        QStringLiteral("spelling.csv"),
        (headerLine(QStringLiteral(",")) + QStringLiteral("\r\n"
                                                          "\"colour\",\"color\"\r\n"
                                                          "\"organise\",\"organize\",\"0\",\"7\",\"true\"\r\n"
                                                          "\"behaviour\",\"behavior\"\r\n"
                                                          "\"catalogue\",\"catalog\",\"5\",\"1\"\r\n"
                                                          "\"centre\",\"center\"\r\n"
                                                          "\"say \"\"hi\"\"\",\"say \"\"hello\"\"\"\r\n"))
            .toUtf8());
    form->checkFromFileChange(true);
    // Replacing the chooser with a function that returns the written path lets the import run
    // without a file dialog.
    form->chooseImportFileName = [&] { return path; };
    form->PageControl->setCurrentWidget(form->sheetReplacements);
    form->resize(1000, 650);
    form->show();
    // The waits give the shown window time to paint before the import, and again before it is
    // grabbed.
    QTest::qWait(100);
    form->Importsearchreplacelist2Click();
    form->myTree->selectRow(0);
    QTest::qWait(200);
    ASSERT_TRUE(form->grab().save(QDir(folder).filePath("list_files_imported.png")));
}

} // namespace
} // namespace scribane::testing
