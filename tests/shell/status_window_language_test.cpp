// The status window and its not-responding dialog in another language: the
// controls are translated by name, and the countdown uses the translated text.

#include "tests/shell/status_window_fixture.h"

#include "foundation/text/string_loader.h"

#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace scribane::testing {
namespace {

// Writes a language file into a temporary folder and installs a string loader over it before the
// base SetUp runs, so the window these tests find already ready is made while the translations are
// in place. TearDown undoes this in the opposite order.
class StatusWindowLanguageTest : public StatusWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        const QString file = folder.path() + "/Deutsch.ini";
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("\xEF\xBB\xBF"
                  "[global]\r\n"
                  "4000=&Fertig\r\n"
                  "[TTstatusForm]\r\n"
                  "TabSheet2.Caption=Geänderte Dateien\r\n"
                  "cancelButton.Caption=Abbrechen\r\n"
                  "mnuOpenfile.Caption=Datei öffnen\r\n"
                  "[TcheckOffice]\r\n"
                  "restartLabel.Caption=%s startet in %d Sekunden neu\r\n"
                  "info.Caption=%s wartet. %s auch.\r\n");
        ini.close();
        // The loader has to be in place before StatusWindowTest::SetUp. Installing it afterwards
        // would leave the window's captions in the built-in language.
        SetStringLoader(std::make_unique<TStringLoader>(file));
        StatusWindowTest::SetUp();
    }
    void TearDown() override
    {
        StatusWindowTest::TearDown();
        // The loader is cleared only after the base TearDown, so the window keeps its translations
        // until it goes, and later tests get none.
        SetStringLoader(nullptr);
    }
    QTemporaryDir folder;
};

TEST_F(StatusWindowLanguageTest, ControlsAreTranslatedByName)
{
    EXPECT_EQ(window->PageControl1->tabText(window->tabIndexOf(TResultList::changed)), QString::fromUtf8("Geänderte Dateien"));
    EXPECT_EQ(window->cancelButton->text(), "Abbrechen");
    EXPECT_EQ(window->PopupMenu->actions().front()->text(), QString::fromUtf8("Datei öffnen"));
    // complete() replaces the cancel caption with the [global] 4000 entry, so "&Fertig" stands in
    // for "&OK".
    window->complete();
    EXPECT_EQ(window->cancelButton->text(), "&Fertig");
}

TEST_F(StatusWindowLanguageTest, TheCountdownUsesTheTranslatedText)
{
    linkRunningJob(false, false, 20);
    window->TimeoutTimerTimer();
    // The 20 passed to linkRunningJob fills the %d of the translated restartLabel pattern, and the
    // program's name fills its %s.
    EXPECT_EQ(window->checkOffice->restartLabel->text(), "Microsoft Word startet in 20 Sekunden neu");
    // Both %s in the translated info pattern take the same name.
    EXPECT_EQ(window->checkOffice->info->text(), "Scribane wartet. Scribane auch.");
}

TEST_F(StatusWindowLanguageTest, TheTroubleshootingLabelOpensOnAClick)
{
    window->show();
    QTest::mouseClick(window->Label1, Qt::LeftButton);
    // A click opens the troubleshooting page keyed by the label's object name.
    EXPECT_EQ(opened, QStringList({GetRegistration().troubleshootingPage("Label1")}));
}

} // namespace
} // namespace scribane::testing
