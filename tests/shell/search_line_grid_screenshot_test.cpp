// A picture of the Actions page's grid side for a person to look at: with
// SCRIBANE_SCREENSHOT_DIR set (run under a display, e.g.
// QT_QPA_PLATFORM=xcb xvfb-run -a), the window is shown with a few rows, a
// selection and a search text and saved there as a PNG file.
#include "tests/shell/search_line_grid_form_fixture.h"

#include "shell/office_pages/file_edit.h"

#include <QDir>
#include <QTabWidget>
#include <QTest>

namespace scribane {
namespace {

using SearchLineGridPicture = testing::SearchLineGridFormTest;

TEST_F(SearchLineGridPicture, SavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    setRows({{"colour", "color"}, {"Organisation", "Organization"}, {"behaviour", "behavior"},
             {"catalogue", "catalog"}, {"centre", "center"}, {"licence", "license"}});
    form->PageControl->setCurrentWidget(form->sheetReplacements);
    form->resize(1000, 650);
    form->show();
    QTest::qWait(100);
    grid->headerClick(TSearchLineGrid::colFind);
    grid->selectRow(1);
    grid->selectRow(2);
    grid->setFocusedCell(2, TSearchLineGrid::colReplace);
    QTest::keyClicks(grid, QStringLiteral("cent"));
    QTest::qWait(200);
    ASSERT_TRUE(form->grab().save(QDir(folder).filePath("search_line_grid.png")));

    form->checkFromFileChange(true);
    form->editFromFilename->setText(QStringLiteral("/home/ann/lists/spelling.csv"));
    QTest::qWait(200);
    ASSERT_TRUE(form->grab().save(QDir(folder).filePath("search_line_grid_list_file.png")));
}

} // namespace
} // namespace scribane
