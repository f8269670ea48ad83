// The commands that open something (the about box's buttons, help, the web
// commands, the update's page) with the desktop's opener missing, failing or
// never ending: the program goes on, a failure is the shell's message in an
// error box, and no command waits for the opener.

#include "tests/shell/default_form_fixture.h"
#include "tests/support/stand_in_opener.h"

#include "shell/periphery/about_box.h"
#include "shell/periphery/update_form.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace scribane::testing {
namespace {

using Kind = StandInOpener::Kind;

class OpeningCommandsTest : public DefaultFormTest {
protected:
    void SetUp() override
    {
        DefaultFormTest::SetUp();
        ASSERT_TRUE(install.isValid());
        QDir().mkpath(install.filePath(QStringLiteral("Help")));
        QFile page(install.filePath(QStringLiteral("Help/index.html")));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.close();
        env->setProgramFilePath(install.filePath(QStringLiteral("scribane")));
        // The desktop's own opener, and no text editor to fall back on.
        SetShellOpener({});
        FPreviousEditor = SetTextEditorOpener([](const QString&) { return false; });
    }
    void TearDown() override
    {
        SetTextEditorOpener(FPreviousEditor);
        DefaultFormTest::TearDown();
    }

    // Opens the about box from the Help menu, presses one of its buttons in
    // the box's own loop and closes it.
    static void pressInAboutBox(TTestMainWindow& form, QPushButton* TABox::* button)
    {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &poll, [&poll, button] {
            auto* box = qobject_cast<TABox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            poll.stop();
            (box->*button)->click();
            box->close();
        });
        poll.start(10);
        form.About1->trigger();
    }

public:
    // The update window's question answered Yes for a newer release.
    void updateAnsweredYes()
    {
        auto update = createForm<TupdateForm>();
        messages->answer(mrYes);
        update->dateFound(QStringLiteral("scribane,99999,,11.0"));
    }

protected:
    // How many boxes told that nothing opened a target.
    int failures()
    {
        int count = 0;
        for (const MessageRequest& request : messages->shown())
            count += request.text.contains(QStringLiteral("Shell command failed. It has been copied to the clipboard.\r\n"));
        return count;
    }

    QTemporaryDir install;

private:
    ShellOpener FPreviousEditor;
};

struct Command {
    const char* name;
    std::function<void(OpeningCommandsTest&, TTestMainWindow&)> press;
    QString target; // what the opened target starts with ("" for the install folder)
};

TEST_F(OpeningCommandsTest, AFailingMissingOrEndlessOpenerNeverEndsOrBlocksTheProgram)
{
    TTestMainWindow& form = start();
    GetRegistration().onButton = [&form](QObject* source, int which) { form.onAboutButton(source, which); };
    const Command commands[] = {
        {"about box: Web site",
         [](OpeningCommandsTest&, TTestMainWindow& w) { pressInAboutBox(w, &TABox::webSiteButton); },
         "https://www.quorvel.com"},
        {"about box: Other products",
         [](OpeningCommandsTest&, TTestMainWindow& w) { pressInAboutBox(w, &TABox::otherProductsButton); },
         "/Products.Txt"},
        {"F1", [](OpeningCommandsTest&, TTestMainWindow& w) { w.Contents1->trigger(); }, "/Help/index.html"},
        {"Quorvel on the Web", [](OpeningCommandsTest&, TTestMainWindow& w) { w.QuorvelontheWeb1->trigger(); },
         "https://www.quorvel.com"},
        {"update available: Yes", [](OpeningCommandsTest& t, TTestMainWindow&) { t.updateAnsweredYes(); },
         "http"},
    };
    for (const Kind kind : {Kind::missing, Kind::fails, Kind::keepsRunning}) {
        for (const Command& command : commands) {
            SCOPED_TRACE(std::string(command.name) + ", opener " + KindName(kind));
            const int before = failures();
            StandInOpener opener(env, kind);
            command.press(*this, form);
            if (kind == Kind::missing) {
                // Nothing took the target: the failure is shown at once.
                EXPECT_EQ(failures(), before + 1);
                continue;
            }
            ASSERT_TRUE(opener.waitForTargets(1));
            const QString target = opener.targets().front();
            EXPECT_TRUE(target.startsWith(command.target) || target.endsWith(command.target)) << target.toStdString();
            if (kind == Kind::keepsRunning) {
                EXPECT_EQ(opener.running(), 1) << "the command returned while the opener runs";
                EXPECT_EQ(failures(), before);
            } else {
                // The failure is shown once the opener has answered.
                EXPECT_TRUE(QTest::qWaitFor([&] { return failures() == before + 1; }, 10000));
            }
        }
    }
}

} // namespace
} // namespace scribane::testing
