// The help dispatch by Tag, the help panel's links, the about box (product
// line, caption, release notes and licence from the program folder in any
// spelling, the error texts without them, its buttons), and how the main
// window docks the panel and switches the tip strip.

#include "tests/foundation/context/context_fixture.h"
#include "tests/shell/default_form_fixture.h"
#include "tests/support/scripted_messages.h"

#include "foundation/files/shell_open.h"
#include "shell/periphery/about_box.h"
#include "shell/periphery/help_command.h"
#include "shell/periphery/help_panel.h"
#include "shell/periphery/tip_of_the_day.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

// Installs the registration context and swaps the shell opener for one that records each target
// and reports success.
class HelpWindowsTest : public ContextTest {
protected:
    void SetUp() override
    {
        ContextTest::SetUp();
        installContext();
        FPreviousOpener = SetShellOpener([this](const QString& target) {
            shellOpened << target;
            return true;
        });
    }
    void TearDown() override
    {
        // The opener is restored before the base tear-down, so later tests start with the opener
        // they had before.
        SetShellOpener(FPreviousOpener);
        ContextTest::TearDown();
    }

    // Dispatches a control named `name` with `tag`; the spawned targets.
    QStringList dispatch(int tag, const QString& name = QStringLiteral("item"))
    {
        // A bare QObject carries the name and the tag; the launcher passed in records the targets
        // instead of starting them.
        QStringList spawned;
        QObject control;
        control.setObjectName(name);
        SetHelpTag(&control, tag);
        handleHelpCommand(&control, [&spawned](const QString&, const QString& target) { spawned << target; }, {});
        return spawned;
    }

    // Holds the scripted answers to message boxes for the length of each test.
    ScopedMessageScript messages;
    QStringList shellOpened;

private:
    ShellOpener FPreviousOpener;
};

TEST_F(HelpWindowsTest, EachTagHasItsTarget)
{
    // Written in this spelling so tag 1 finds the file whatever its case; the products file is
    // expected as a path though it is never written.
    writeFile(installFolder() + QStringLiteral("whatsnew.TXT"), "notes");
    const TRegistration& context = GetRegistration();
    const QString name = QStringLiteral("item");
    const struct {
        int tag;
        QString target;
    } cases[] = {
        {1, installFolder() + QStringLiteral("whatsnew.TXT")},
        {4, installFolder() + QStringLiteral("Products.Txt")},
        {6, context.productHomePage(name)},
        {7, context.QuorvelHomePage(name)},
        {8, context.supportPage(name)},
        {10, context.eGroupsSubscribeURL()},
        {12, context.chatSupportPage(name)},
        {13, context.languagePage(name)},
        {14, context.tellAFriend()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dispatch(c.tag), QStringList{c.target}) << c.tag;
    // The web pages carry the control's name as their source.
    EXPECT_TRUE(context.supportPage(name).contains(QStringLiteral("source=item")));
}

TEST_F(HelpWindowsTest, Tags0And9OpenTheHelpContentsAndIndex)
{
    writeFile(installFolder() + QStringLiteral("Help/index.html"), "<html/>");
    writeFile(installFolder() + QStringLiteral("Help/keywords.html"), "<html/>");
    // Tags 0 and 9 go through the shell opener, not the launcher, so dispatch returns nothing and
    // shellOpened gets both pages in order.
    EXPECT_TRUE(dispatch(0).isEmpty());
    EXPECT_TRUE(dispatch(9).isEmpty());
    EXPECT_EQ(shellOpened, (QStringList{installFolder() + QStringLiteral("Help/index.html"),
                                        installFolder() + QStringLiteral("Help/keywords.html")}));
    // helpFile still names a .chm file, although the pages opened are HTML.
    EXPECT_EQ(GetRegistration().helpFile, QStringLiteral("scribane.chm"));
}

TEST_F(HelpWindowsTest, AnUnknownTagIsAProgrammingError)
{
    // Tags the dispatch does not know, negatives included, throw an Exception naming the tag, the
    // object name and the class.
    for (int tag : {3, 2, 5, 15, -1}) {
        QPushButton button;
        button.setObjectName(QStringLiteral("webSiteButton"));
        SetHelpTag(&button, tag);
        try {
            handleHelpCommand(&button, {}, {});
            // Reached only when no exception was thrown.
            ADD_FAILURE() << tag;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("for tag %1 of webSiteButton: QPushButton").arg(tag));
        }
    }
}

TEST_F(HelpWindowsTest, ThePanelsLinksCarryTheirTags)
{
    auto panel = createForm<ThelpPanelForm>();
    QList<int> tags;
    panel->OnClick = [&tags](QObject* sender) { tags << HelpTagOf(sender); };
    panel->resize(190, 400);
    panel->show();
    // Four labels and then the panel's bottom-left corner are clicked; the prompt, the heading and
    // the panel itself give 11, the help label 0 and the online support label 8.
    for (QLabel* label : {panel->prompt, panel->helpLabel, panel->OnlineSupportLabel, panel->heading})
        QTest::mouseClick(label, Qt::LeftButton);
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(2, panel->height() - 2));
    EXPECT_EQ(tags, (QList<int>{11, 0, 8, 11, 11}));
    EXPECT_EQ(panel->heading->text(), QStringLiteral("Need Help?"));
}

TEST_F(HelpWindowsTest, ThePanelsCloseButtonHidesItAndItsHost)
{
    QWidget host;
    // release() hands the panel to the host as its child, so the host deletes it.
    auto* panel = createForm<ThelpPanelForm>(&host).release();
    host.show();
    panel->show();
    panel->bClose->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(host.isVisible());
}

TEST_F(HelpWindowsTest, TheAboutBoxNamesTheProgramAndItsButtonsReachTheContext)
{
    QList<int> buttons;
    QList<QObject*> sources;
    // The hook receives the button clicked and its number: 3 for the web site button, 4 for the
    // other products button.
    GetRegistration().onButton = [&](QObject* source, int which) {
        sources << source;
        buttons << which;
    };
    auto box = createForm<TABox>();
    const TRegistration& context = GetRegistration();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About Scribane"));
    // The product line has two lines: name, version and bitness, then the maker's notice ending
    // with the current year.
    EXPECT_EQ(box->ProductName->text(), QStringLiteral("Scribane ") + context.version + QLatin1Char(' ') +
                                            context.BitNess + QStringLiteral("\n") + MakerNoticeLine());
    EXPECT_TRUE(MakerNoticeLine().endsWith(getYear() + QStringLiteral(" Quorvel. All rights reserved.")));
    EXPECT_EQ(box->PageControl->currentWidget(), box->ApplicationTab);
    box->webSiteButton->click();
    box->otherProductsButton->click();
    EXPECT_EQ(buttons, (QList<int>{3, 4}));
    EXPECT_EQ(sources, (QList<QObject*>{box->webSiteButton, box->otherProductsButton}));
}

TEST_F(HelpWindowsTest, TheAboutBoxPagesShowTheFilesInAnySpelling)
{
    // The byte 0xE9 must show as é, so the notes are decoded as Latin-1 here, and CRLF becomes LF.
    writeFile(installFolder() + QStringLiteral("WhatsNew.TXT"), "Version 11\r\nCaf\xe9\r\n");
    // The licence starts with a UTF-8 byte order mark that must not show; its é is UTF-8.
    writeFile(installFolder() + QStringLiteral("LICENSE.HTM"),
              "\xef\xbb\xbf<html><body><p>Licence <b>terms</b> \xc3\xa9<img src=\"https://evil.example/t.png\">"
              "<img src=\"file:///etc/hostname\"></p></body></html>");
    auto box = createForm<TABox>();
    box->PageControl->setCurrentWidget(box->whatsNewTab);
    EXPECT_EQ(box->whatsnew->toPlainText(), QStringLiteral("Version 11\nCaf\u00e9\n"));
    box->PageControl->setCurrentWidget(box->licenceTab);
    EXPECT_TRUE(box->licence->toPlainText().startsWith(QStringLiteral("Licence terms \u00e9"))) << box->licence->toPlainText().toStdString();
    EXPECT_FALSE(box->licence->toHtml().contains(QStringLiteral("Cannot")));
    // loadResource gives nothing for remote, file or relative images, so the licence page loads no
    // image.
    for (const char* url : {"https://evil.example/t.png", "file:///etc/hostname", "LICENSE.HTM"})
        EXPECT_FALSE(box->licence->loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(url))).isValid())
            << url;
    // Each visit reads the file again.
    writeFile(installFolder() + QStringLiteral("WhatsNew.TXT"), "Version 12\n");
    // Switching back to the page shows the new contents, so the file is read on every visit.
    box->PageControl->setCurrentWidget(box->whatsNewTab);
    EXPECT_EQ(box->whatsnew->toPlainText(), QStringLiteral("Version 12\n"));
}

TEST_F(HelpWindowsTest, TheAboutBoxPagesTellWhenTheFilesAreMissing)
{
    auto box = createForm<TABox>();
    box->PageControl->setCurrentWidget(box->whatsNewTab);
    // The missing-file texts name the files in lower case in the program folder.
    EXPECT_EQ(box->whatsnew->toPlainText(), QStringLiteral("Cannot find file: ") + installFolder() + QStringLiteral("whatsnew.txt"));
    box->PageControl->setCurrentWidget(box->licenceTab);
    EXPECT_EQ(box->licence->toPlainText(), QStringLiteral("Cannot find file: ") + installFolder() + QStringLiteral("license.htm"));
}

// ---- the main window

using HelpMainWindowTest = DefaultFormTest;

TEST_F(HelpMainWindowTest, TheHelpItemsWork)
{
    TTestMainWindow& w = start();
    // The four help menu items are enabled once the window has started.
    for (QAction* item : {w.Sendto1, w.ShowTipoftheDay1, w.Checkwebforupdates1, w.About1})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
}

TEST_F(HelpMainWindowTest, TheHelpPanelDocksAndItsLinksDispatch)
{
    TTestMainWindow& w = start();
    ASSERT_NE(w.helpPanel, nullptr);
    // The panel is placed inside its location widget, which is shown.
    EXPECT_EQ(w.helpPanel->parentWidget(), w.helpPanelLocation);
    EXPECT_FALSE(w.helpPanelLocation->isHidden());
    EXPECT_EQ(w.helpPanel->prompt->text(),
              QStringLiteral("Click here to email your questions and Scribane settings directly to Quorvel Support"));
    w.show();
    QTest::mouseClick(w.helpPanel->OnlineSupportLabel, Qt::LeftButton);
    // The support label spawns the support page, with the label's name as its source.
    EXPECT_EQ(spawned, QStringList{GetRegistration().supportPage(QStringLiteral("OnlineSupportLabel"))});
}

TEST_F(HelpMainWindowTest, TheAboutButtonsBecomeHelpCommands7And4)
{
    TTestMainWindow& w = start();
    QPushButton web;
    web.setObjectName(QStringLiteral("webSiteButton"));
    // The about box's numbers are mapped to help tags: 3 opens the home page, as tag 7 does, and 4
    // opens the products file, as tag 4 does.
    w.onAboutButton(&web, 3);
    QPushButton products;
    products.setObjectName(QStringLiteral("otherProductsButton"));
    w.onAboutButton(&products, 4);
    ASSERT_EQ(spawned.size(), 2);
    EXPECT_EQ(spawned[0], GetRegistration().QuorvelHomePage(QStringLiteral("webSiteButton")));
    EXPECT_TRUE(spawned[1].endsWith(QStringLiteral("Products.Txt")));
}

TEST_F(HelpMainWindowTest, TheMenuItemSwitchesTheTipStripOffAndOn)
{
    QTemporaryDir install;
    ASSERT_TRUE(install.isValid());
    QFile tips(install.filePath(QStringLiteral("TIPS.TXT")));
    ASSERT_TRUE(tips.open(QIODevice::WriteOnly));
    tips.write("#a\n#b\n#c\n");
    tips.close();
    // Points the program at a folder holding three tips, so the strip reads them from there.
    env->setProgramFilePath(install.filePath(QStringLiteral("scribane")));
    TTestMainWindow& w = start();
    // Tips are on for a new user; an earlier test of this process may have
    // switched them off.
    if (!w.tipOfTheDay)
        w.ShowTipoftheDay1Click();
    ASSERT_NE(w.tipOfTheDay, nullptr);
    TfTipOfTheDay* strip = w.tipOfTheDay;
    EXPECT_FALSE(strip->isHidden());
    EXPECT_TRUE(w.ShowTipoftheDay1->isChecked());
    // The tip in the strip when the window starts, compared after the strip is switched off and
    // on.
    const int next = w.currentTip();

    // Switching off hides both the strip and the panel that holds it and clears the check mark,
    // without deleting the strip.
    w.ShowTipoftheDay1->trigger();
    EXPECT_FALSE(w.showTips());
    EXPECT_TRUE(strip->isHidden());
    EXPECT_TRUE(w.tipsPanel->isHidden());
    EXPECT_FALSE(w.ShowTipoftheDay1->isChecked());

    w.ShowTipoftheDay1->trigger();
    EXPECT_TRUE(w.showTips());
    EXPECT_EQ(w.tipOfTheDay, strip) << "nothing is made again";
    EXPECT_FALSE(strip->isHidden());
    EXPECT_FALSE(w.tipsPanel->isHidden());
    // Tips run from 1 to 3 and wrap, so if next is 3 the strip shows tip 1.
    EXPECT_EQ(w.currentTip(), next % 3 + 1) << "the next tip";
}

} // namespace
} // namespace scribane::testing
