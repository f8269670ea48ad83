// Pictures of the main window's pages for a person to look at: with
// SCRIBANE_SCREENSHOT_DIR set (run under a display, e.g.
// QT_QPA_PLATFORM=xcb xvfb-run -a), each page is shown with a job loaded and
// saved there as a PNG file.

#include "tests/shell/office_form_pages_fixture.h"

#include <QDir>
#include <QPixmap>
#include <QTabWidget>
#include <QTest>

namespace scribane::testing {
namespace {

using OfficeFormPagesPicture = OfficeFormPagesTest;

TEST_F(OfficeFormPagesPicture, EachPageSavedForALook)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    auto job = create<TSettings>();
    job->SetStartFolder("/home/ann/Documents/contracts");
    job->SetHasStartDate(true);
    job->SetStartDate(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    job->SetRestartDocCount(100);
    job->SetAutoKillSeconds(60);
    loadIntoWindow(*job);
    form->resize(900, 720);
    form->show();
    const struct {
        QWidget* page;
        const char* file;
    } pages[] = {{form->sheetFiles, "page_files.png"},
                 {form->sheetReplacements, "page_actions.png"},
                 {form->optionsSheet, "page_options.png"},
                 {form->tabRestartControl, "page_restart.png"},
                 {form->goSheet, "page_go.png"}};
    for (const auto& p : pages) {
        form->PageControl->setCurrentWidget(p.page);
        QTest::qWait(200);
        ASSERT_TRUE(form->grab().save(QDir(folder).filePath(p.file))) << p.file;
    }
}

} // namespace
} // namespace scribane::testing
