// A picture of the Go page with the red Word panel for a person to look at:
// with SCRIBANE_SCREENSHOT_DIR set (run under a display, e.g.
// QT_QPA_PLATFORM=xcb xvfb-run -a), the page is saved there as a PNG file.
#include "tests/shell/job_start_fixture.h"

#include <QDir>
#include <QTabWidget>
#include <QTest>

namespace scribane::testing {
namespace {

using JobStartPicture = JobStartTest;

TEST_F(JobStartPicture, GoPageWithTheWordPanel)
{
    const QString folder = qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
    form->resize(900, 650);
    form->show();
    form->PageControl->setCurrentWidget(form->goSheet);
    factory->wordRunning = true;
    form->MonitorOfficeTimer();
    QTest::qWait(200);
    ASSERT_TRUE(form->grab().save(QDir(folder).filePath("go_page_word_panel.png")));
}

} // namespace
} // namespace scribane::testing
