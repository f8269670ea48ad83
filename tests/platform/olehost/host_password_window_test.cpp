// The password window of a locked VBA project shown by a Word host: found by
// its title from this process, typed into and clicked through the host's
// connection, as a job unlocks a project.
#include "host_test_support.h"
#include "vba_fixture.h"

#include "platform/ole/progid.h"
#include "platform/winui/winui.h"

#include <gtest/gtest.h>

using namespace scribane;
using namespace scribane::olehost::testing;
using namespace scribane::word::test;
using ole::OleObject;

namespace {

// Each test gets a fresh host folder, a hooks folder and the registered host program from
// WordHostTest. This fixture adds a folder for the locked document and the two steps a job takes
// to unlock a VBA project.
class HostPasswordWindow : public WordHostTest {
protected:
    OleObject openLocked(const OleObject& word)
    {
        // The document lives in FDocuments, so each test writes its own copy and the folder is
        // removed with the fixture.
        const QString path = FDocuments.filePath(QStringLiteral("locked.docm"));
        // The two-module project is locked for viewing with the password "secret" first and packed
        // into the binary stream after that, so the lock is in the bytes the document carries.
        const QByteArray bin = vbaProjectBin(lockedForViewing(twoModuleProject(), "secret", QByteArray::fromHex("0A0B0C0D")));
        writeFile(path, docmWithProject(bin, "<w:p><w:r><w:t>body</w:t></w:r></w:p>").bytes());
        // The document object comes back so that callers can reach its VBProject.
        return word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {path}).toObject();
    }

    // The project's password command, as the job gives it.
    static void askForPassword(const OleObject& word, const OleObject& project)
    {
        const OleObject vbe = word.getObject(QStringLiteral("VBE"));
        // The project is made active before the command runs, so that the command acts on this
        // project rather than on whichever project the VBE had active.
        vbe.put(QStringLiteral("ActiveVBProject"), project);
        vbe.getObject(QStringLiteral("CommandBars"))
            .call(QStringLiteral("FindControl"), {}, {{QStringLiteral("Id"), std::int32_t(2578)}})
            .toObject()
            .call(QStringLiteral("Execute"));
    }

    // The job's steps: the password command, then the window's controls
    // from OK round its group, typed into, and OK clicked.
    static bool typePassword(const OleObject& word, const OleObject& project, const QString& password)
    {
        askForPassword(word, project);
        // The window is found by its title alone, which is the project's Name followed by "
        // Password". When no such window is open, typePassword returns false and types nothing.
        const winui::HWND window =
            winui::FindWindow(QString(), project.get(QStringLiteral("Name")).toString() + QStringLiteral(" Password"));
        if (window == 0)
            return false;
        const winui::HWND ok = winui::GetDlgItem(window, 1);
        // The loop walks the dialog's group backward, starting from OK. It stops on a null handle
        // or on coming round to OK again, so each other control of the group gets the password as
        // a replaced selection.
        for (winui::HWND control = winui::GetNextDlgGroupItem(window, ok, false); control != 0 && control != ok;
             control = winui::GetNextDlgGroupItem(window, control, false))
            winui::SendMessage(control, winui::EM_REPLACESEL, 1, password);
        // OK gets the focus before the click message is sent to it.
        winui::SetFocus(ok);
        winui::SendMessage(ok, winui::BM_CLICK);
        return true;
    }

    QTemporaryDir FDocuments;
};

} // namespace

TEST_F(HostPasswordWindow, TheRightPasswordOpensTheProjectInTheHost)
{
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    const OleObject project = openLocked(word).getObject(QStringLiteral("VBProject"));
    // Protection 1 shows the project is locked before any password is typed.
    ASSERT_EQ(project.get(QStringLiteral("Protection")).toInt(), 1);

    ASSERT_TRUE(typePassword(word, project, QStringLiteral("wrong")));
    // After the wrong password the components stay out of reach: reading them throws
    // EOleException.
    EXPECT_THROW(project.get(QStringLiteral("VBComponents")), ole::EOleException);
    EXPECT_EQ(winui::FindWindow(QString(), QStringLiteral("Project Password")), 0u) << "no window is left open";

    // The same command is asked again, so a second password window opens for the right password.
    ASSERT_TRUE(typePassword(word, project, QStringLiteral("secret")));
    const OleObject components = project.getObject(QStringLiteral("VBComponents"));
    EXPECT_EQ(components.get(QStringLiteral("Count")).toInt(), 2);
    word.call(QStringLiteral("Quit"));
}

TEST_F(HostPasswordWindow, AHostsWindowsGoWithItsConnection)
{
    // The handle is declared outside the block, so it outlives the Word object and its connection.
    winui::HWND window = 0;
    {
        const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        askForPassword(word, openLocked(word).getObject(QStringLiteral("VBProject")));
        window = winui::FindWindow(QString(), QStringLiteral("Project Password"));
        ASSERT_NE(window, 0u);
        word.call(QStringLiteral("Quit"));
    }
    // After Quit and the end of the connection's scope, the kept handle no longer answers. It has
    // no OK item, takes no focus, and no window with that title is found.
    EXPECT_EQ(winui::GetDlgItem(window, 1), 0u);
    EXPECT_FALSE(winui::SetFocus(window));
    EXPECT_EQ(winui::FindWindow(QString(), QStringLiteral("Project Password")), 0u);
}
