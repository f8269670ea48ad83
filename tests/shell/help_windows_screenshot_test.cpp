// Pictures of the update window, the about box's pages and the main window
// with its help panel and tip strip, for a person to look at: with
// SCRIBANE_SCREENSHOT_DIR set (run under a display, e.g. QT_QPA_PLATFORM=xcb
// xvfb-run -a), they are saved there as PNG files.

#include "tests/foundation/context/context_fixture.h"
#include "tests/shell/office_form_pages_fixture.h"

#include "shell/periphery/about_box.h"
#include "shell/periphery/tip_of_the_day.h"
#include "shell/periphery/update_form.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

QString pictureFolder()
{
    return qEnvironmentVariable("SCRIBANE_SCREENSHOT_DIR");
}

class HelpWindowsPicture : public OfficeFormPagesTest {
protected:
    void SetUp() override
    {
        // Set up in full also when skipped: the tear-down restores what the
        // set-up saved.
        OfficeFormPagesTest::SetUp();
        if (pictureFolder().isEmpty())
            GTEST_SKIP() << "set SCRIBANE_SCREENSHOT_DIR to save the pictures";
        writeFile(installFolder() + QStringLiteral("TIPS.TXT"),
                  "\tYou can drop settings files on the window to open them.\r\n"
                  "\tPress F1 for help on the page you are working on.\r\n");
        writeFile(installFolder() + QStringLiteral("WhatsNew.txt"),
                  "Version 11.0\r\n- The update check goes over https.\r\n- Tips and help panel.\r\n");
        writeFile(installFolder() + QStringLiteral("License.htm"),
                  "<html><body><h3>License Agreement</h3><p>This software is licensed, not sold. "
                  "<b>Read these terms</b> before you use it.</p></body></html>");
        // The strip reads the tips written now.
        if (form->tipOfTheDay) {
            form->tipOfTheDay->FormCreate();
            form->tipOfTheDay->showTip();
        }
    }

    void save(QWidget* widget, const char* name)
    {
        QTest::qWait(300);
        ASSERT_TRUE(widget->grab().save(QDir(pictureFolder()).filePath(QLatin1String(name))));
    }
};

TEST_F(HelpWindowsPicture, SavedForALook)
{
    form->show();
    form->resize(1000, 700);
    QTest::qWait(1500);
    save(form.get(), "main_window_help_panel_tips.png");

    QPointer<TupdateForm> update = TupdateForm::showNew();
    update->StatusBar->showMessage(QStringLiteral("Checking for update...please wait"));
    save(update, "update_window.png");
    update->dontAsk->setChecked(true);
    update->StatusBar->showMessage(QStringLiteral("Error connecting to web site"));
    save(update, "update_window_dont_ask.png");
    delete update.data();

    auto box = createForm<TABox>(form.get());
    box->show();
    save(box.get(), "about_application.png");
    box->PageControl->setCurrentWidget(box->whatsNewTab);
    save(box.get(), "about_release_notes.png");
    box->PageControl->setCurrentWidget(box->licenceTab);
    save(box.get(), "about_licence.png");
}

} // namespace
} // namespace scribane::testing
