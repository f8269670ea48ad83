// A host's pseudo windows reached through its connection: found, typed into
// and clicked by the window calls, as a locked project's password window is.

#include "wire_test_fixture.h"

#include "platform/winui/pseudo_windows.h"
#include "platform/winui/winui.h"

#include <sys/wait.h>

using namespace scribane;
using namespace scribane::ole;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;

namespace {

// A host in a child process showing a password window whose OK puts the
// typed text in the root's Name.
pid_t startWindowHost(const std::shared_ptr<HostServer>& server, const std::shared_ptr<FixtureObject>& fixture, int& fd)
{
    // The socket pair is the connection: the parent keeps fds[0] and the child serves fds[1]; on
    // failure -1 is returned and fd is left untouched, which the callers' ASSERT_GT catches.
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return -1;
    const pid_t child = ::fork();
    // The child closes the parent's end, shows the window and then serves the socket; _exit(0)
    // keeps it from returning into the test body and gives the parent's waitpid a zero exit status
    // to check.
    if (child == 0) {
        ::close(fds[0]);
        winui::PseudoWindowDescription window;
        window.title = QStringLiteral("Project Password");
        // Button 1 is the one the test fetches with GetDlgItem; its click reads control 2's text
        // into the root's Name and closes the window, so both results can be checked from the
        // parent.
        window.controls.push_back({1, winui::ControlKind::Button, QStringLiteral("OK"), true,
                                   [fixture](winui::LocalWindowId id) {
                                       OleObject(fixture).put(QStringLiteral("Name"), winui::pseudoControlText(id, 2));
                                       winui::closePseudoWindow(id);
                                   }});
        // Id 2 is the edit that the OK handler reads, so typing into it is what ends up in Name.
        window.controls.push_back({2, winui::ControlKind::Edit, QString(), false, {}});
        window.controls.push_back({3, winui::ControlKind::Button, QStringLiteral("Cancel"), true, {}});
        winui::showPseudoWindow(window);
        server->serve(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent keeps only its own end; the returned pid is handed to HostConnection::open with
    // it.
    fd = fds[0];
    return child;
}

TEST(HostWindows, APasswordWindowInTheHostIsTypedIntoAndClicked)
{
    const auto fixture = std::make_shared<FixtureObject>();
    const auto server = std::make_shared<HostServer>(fixture);
    int fd = -1;
    const pid_t child = startWindowHost(server, fixture, fd);
    ASSERT_GT(child, 0);
    {
        const auto connection = HostConnection::open(fd, child, false);
        const OleObject root = connection->root();
        const winui::HWND dialog = winui::FindWindow(QString(), QStringLiteral("Project Password"));
        ASSERT_NE(dialog, 0u);
        // A title that is only a prefix of the window's title is not found.
        EXPECT_EQ(winui::FindWindow(QString(), QStringLiteral("Project")), 0u);
        const winui::HWND ok = winui::GetDlgItem(dialog, 1);
        ASSERT_NE(ok, 0u);
        EXPECT_EQ(winui::GetDlgItem(dialog, 99), 0u);
        const winui::HWND edit = winui::GetNextDlgGroupItem(dialog, ok, false);
        ASSERT_NE(edit, 0u);
        EXPECT_EQ(winui::GetNextDlgGroupItem(dialog, edit, false), ok); // the group goes round
        // The typed text carries a non-ASCII letter so that Name shows whether the text arrives
        // through the connection unchanged.
        winui::SendMessage(edit, winui::EM_REPLACESEL, 1, QStringLiteral("s\u00e9cret"));
        EXPECT_TRUE(winui::SetFocus(ok));
        // The click runs the host's OK handler, so afterwards Name holds the typed text and the
        // window's title is no longer found.
        winui::SendMessage(ok, winui::BM_CLICK);
        EXPECT_EQ(root.get(QStringLiteral("Name")).toString(), QStringLiteral("s\u00e9cret"));
        EXPECT_EQ(winui::FindWindow(QString(), QStringLiteral("Project Password")), 0u);
    }
    // The connection is gone, and its windows with it.
    int status = 0;
    // The test expects the host's serve to return once the connection above is released at the end
    // of its block, letting the child exit with status 0.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(HostWindows, AClosedConnectionsWindowsAreNoLongerFound)
{
    const auto fixture = std::make_shared<FixtureObject>();
    const auto server = std::make_shared<HostServer>(fixture);
    int fd = -1;
    const pid_t child = startWindowHost(server, fixture, fd);
    ASSERT_GT(child, 0);
    const auto connection = HostConnection::open(fd, child, false);
    const OleObject root = connection->root();
    const winui::HWND dialog = winui::FindWindow(QString(), QStringLiteral("Project Password"));
    ASSERT_NE(dialog, 0u);
    // Closing explicitly while root is still held removes the window: neither its title nor the
    // old handle's items resolve any more.
    connection->close();
    EXPECT_EQ(winui::FindWindow(QString(), QStringLiteral("Project Password")), 0u);
    EXPECT_EQ(winui::GetDlgItem(dialog, 1), 0u);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

} // namespace
