// ShellOpen: the desktop, then the text editor, then the clipboard; and the
// desktop's text editor found through the XDG mime-application lists.

#include "foundation/files/shell_open.h"

#include "platform/rtl/exception.h"
#include "tests/support/scripted_messages.h"
#include "tests/support/stand_in_opener.h"
#include "tests/support/test_environment.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace scribane::testing {
namespace {

class ShellOpenTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetShellOpener({});
        SetTextEditorOpener({});
    }
    static ShellOpener recording(QStringList& log, const QString& name, bool result)
    {
        return [&log, name, result](const QString& target) {
            log << name + " " + target;
            return result;
        };
    }
    QStringList steps;
};

TEST_F(ShellOpenTest, TheDesktopOpensFirst)
{
    SetShellOpener(recording(steps, "desktop", true));
    SetTextEditorOpener(recording(steps, "editor", true));
    EXPECT_TRUE(ShellOpen("/docs/a.docx"));
    EXPECT_EQ(steps, QStringList({"desktop /docs/a.docx"}));
}

TEST_F(ShellOpenTest, TheTextEditorIsTheFallback)
{
    SetShellOpener(recording(steps, "desktop", false));
    SetTextEditorOpener(recording(steps, "editor", true));
    EXPECT_FALSE(ShellOpen("/docs/a.log"));
    EXPECT_EQ(steps, QStringList({"desktop /docs/a.log", "editor /docs/a.log"}));
}

TEST_F(ShellOpenTest, WhenNothingOpensTheTargetGoesToTheClipboard)
{
    SetShellOpener(recording(steps, "desktop", false));
    SetTextEditorOpener(recording(steps, "editor", false));
    QString message;
    try {
        ShellOpen("https://www.example.invalid/page");
    } catch (const Exception& e) {
        message = e.message();
    }
    EXPECT_EQ(message, "Shell command failed. It has been copied to the clipboard.\r\nhttps://www.example.invalid/page");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://www.example.invalid/page");
    EXPECT_EQ(steps.size(), 2);
}

// The desktop's own opener (a stand-in xdg-open on PATH) is not waited for:
// ShellOpen returns once it runs, an opener that keeps running (its browser
// stays its child) leaves the caller free, and one that fails ends in the
// message, shown when it fails, never in silence.
class DesktopOpenerTest : public ShellOpenTest {
protected:
    void SetUp() override
    {
        SetShellOpener({});
        SetTextEditorOpener(recording(steps, "editor", false));
    }
    std::vector<QString> shown()
    {
        std::vector<QString> texts;
        for (const MessageRequest& request : messages->shown())
            texts.push_back(request.text);
        return texts;
    }
    ScopedEnvironment env;
    ScopedMessageScript messages;
};

TEST_F(DesktopOpenerTest, AnOpenerThatSucceedsOpensTheTarget)
{
    QTemporaryDir folder;
    const QString target = folder.path() + "/Отчёт и письмо.docx";
    QFile(target).open(QIODevice::WriteOnly);
    StandInOpener opener(env, StandInOpener::Kind::opens);
    EXPECT_TRUE(ShellOpen(target));
    ASSERT_TRUE(opener.waitForTargets(1));
    EXPECT_EQ(opener.targets(), QStringList{target});
    QTest::qWait(50);
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(shown().empty());
}

TEST_F(DesktopOpenerTest, AnOpenerThatKeepsRunningIsNotWaitedFor)
{
    const QString target = "https://www.example.invalid/products";
    StandInOpener opener(env, StandInOpener::Kind::keepsRunning);
    EXPECT_TRUE(ShellOpen(target));
    ASSERT_TRUE(opener.waitForTargets(1));
    EXPECT_EQ(opener.targets(), QStringList{target});
    EXPECT_EQ(opener.running(), 1) << "ShellOpen returned while the opener runs";
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(shown().empty());
    // Its answer still counts when it comes: a failure is shown then.
    opener.release(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown().empty(); }, 10000));
    EXPECT_EQ(shown(), std::vector<QString>{"Shell command failed. It has been copied to the clipboard.\r\n" + target});
    EXPECT_EQ(steps, QStringList({"editor " + target}));
}

TEST_F(DesktopOpenerTest, AnOpenerThatFailsEndsInTheMessageWhenItFails)
{
    for (const QString& target : {QStringLiteral("https://www.example.invalid/products"),
                                  QStringLiteral("/nowhere/Products.Txt")}) {
        SCOPED_TRACE(target.toStdString());
        steps.clear();
        const size_t before = shown().size();
        StandInOpener opener(env, StandInOpener::Kind::fails);
        EXPECT_TRUE(ShellOpen(target)) << "the opener's answer comes later";
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown().size() > before; }, 10000));
        EXPECT_EQ(opener.targets(), QStringList{target});
        EXPECT_EQ(steps, QStringList({"editor " + target}));
        EXPECT_EQ(shown().back(), "Shell command failed. It has been copied to the clipboard.\r\n" + target);
        EXPECT_EQ(messages->shown().back().type, TMsgDlgType::mtError);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), target);
    }
}

TEST_F(DesktopOpenerTest, WithoutAnOpenerTheTextEditorIsTriedAtOnce)
{
    StandInOpener opener(env, StandInOpener::Kind::missing);
    SetTextEditorOpener(recording(steps, "editor", true));
    EXPECT_FALSE(ShellOpen("/docs/a.log"));
    EXPECT_EQ(steps, QStringList({"editor /docs/a.log"}));
}

class TextEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        env->setVariable("HOME", root.path());
        env->setVariable("XDG_CONFIG_HOME", root.path() + "/config");
        env->setVariable("XDG_CONFIG_DIRS", root.path() + "/etc");
        env->setVariable("XDG_DATA_HOME", root.path() + "/data");
        env->setVariable("XDG_DATA_DIRS", root.path() + "/share");
        env->setVariable("XDG_CURRENT_DESKTOP", "");
    }
    void write(const QString& relative, const QByteArray& content)
    {
        const QString path = root.path() + "/" + relative;
        QDir().mkpath(path.left(path.lastIndexOf('/')));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QTemporaryDir root;
    ScopedEnvironment env;
};

TEST_F(TextEditorTest, TheDefaultForPlainTextFromItsDesktopEntry)
{
    write("config/mimeapps.list", "[Added Associations]\ntext/plain=other.desktop\n"
                                  "[Default Applications]\ntext/html=browser.desktop\ntext/plain=editor.desktop;\n");
    write("share/applications/editor.desktop",
          "[Desktop Entry]\nName=Editor\nExec=text-editor --new-window %U\n[Desktop Action new]\nExec=wrong\n");
    EXPECT_EQ(DesktopTextEditorCommand("/docs/a b.txt"),
              QStringList({"text-editor", "--new-window", "/docs/a b.txt"}));
}

TEST_F(TextEditorTest, UserListsWinAndTerminalEditorsAreSkipped)
{
    write("config/mimeapps.list", "[Default Applications]\ntext/plain=vim.desktop;kwrite.desktop\n");
    write("etc/mimeapps.list", "[Default Applications]\ntext/plain=gedit.desktop\n");
    write("data/applications/vim.desktop", "[Desktop Entry]\nExec=vim %F\nTerminal=true\n");
    write("share/applications/kwrite.desktop", "[Desktop Entry]\nExec=kwrite\n");
    write("share/applications/gedit.desktop", "[Desktop Entry]\nExec=gedit %U\n");
    EXPECT_EQ(DesktopTextEditorCommand("/x.txt"), QStringList({"kwrite", "/x.txt"})) << "the target is appended";
}

TEST_F(TextEditorTest, NoneConfiguredGivesNoCommand)
{
    EXPECT_TRUE(DesktopTextEditorCommand("/x.txt").isEmpty());
    write("config/mimeapps.list", "[Default Applications]\ntext/plain=gone.desktop\n");
    EXPECT_TRUE(DesktopTextEditorCommand("/x.txt").isEmpty()) << "an entry without a desktop file";
}

} // namespace
} // namespace scribane::testing
