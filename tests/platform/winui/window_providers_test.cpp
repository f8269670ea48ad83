// Window calls reaching the windows of other processes through providers:
// the order windows are found in, handles that name their provider, and a
// provider removed (its host gone) while handles to it are still about.

#include "platform/winui/winui.h"

#include "pseudo_window_fixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace scribane::winui {
namespace {

// A host's windows as a provider answers them: one window (id 7) titled as
// given, with controls 70 (id 1) and 71 (id 2) in one group. Records what
// reached it.
class FakeProvider : public WindowProvider {
public:
    explicit FakeProvider(QString title) : FTitle(std::move(title)) {}

    LocalWindowId findWindow(const QString& className, const QString& title) override
    {
        record(QStringLiteral("find %1|%2").arg(className, title));
        return title == FTitle ? 7 : 0;
    }
    LocalWindowId dlgItem(LocalWindowId dialog, int controlId) override
    {
        record(QStringLiteral("item %1 %2").arg(dialog).arg(controlId));
        return dialog == 7 && (controlId == 1 || controlId == 2) ? 69 + LocalWindowId(controlId) : 0;
    }
    LocalWindowId nextDlgGroupItem(LocalWindowId dialog, LocalWindowId control, bool previous) override
    {
        record(QStringLiteral("next %1 %2 %3").arg(dialog).arg(control).arg(previous));
        return control == 70 ? 71 : control == 71 ? 70 : 0;
    }
    std::int64_t sendMessage(LocalWindowId window, unsigned message, std::int64_t wParam, const QString& text) override
    {
        record(QStringLiteral("send %1 %2 %3 %4").arg(window).arg(message, 0, 16).arg(wParam).arg(text));
        return 5;
    }
    bool setFocus(LocalWindowId window) override
    {
        record(QStringLiteral("focus %1").arg(window));
        return true;
    }

    std::vector<QString> calls()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FCalls;
    }

private:
    void record(const QString& call)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FCalls.push_back(call);
    }

    QString FTitle;
    std::mutex FMutex;
    std::vector<QString> FCalls;
};

// Registers a provider for the length of a test.
struct Registration {
    explicit Registration(std::shared_ptr<WindowProvider> provider) : token(registerWindowProvider(std::move(provider))) {}
    ~Registration() { unregisterWindowProvider(token); }
    int token;
};

TEST(WindowProviders, CallsOnAHostsWindowReachThatHostWithItsOwnIds)
{
    auto host = std::make_shared<FakeProvider>(QStringLiteral("Remote Password"));
    Registration registration(host);

    const HWND window = FindWindow(QStringLiteral("#32770"), QStringLiteral("Remote Password"));
    ASSERT_NE(window, 0u);
    const HWND ok = GetDlgItem(window, 1);
    ASSERT_NE(ok, 0u);
    const HWND cancel = GetNextDlgGroupItem(window, ok, false);
    EXPECT_EQ(GetDlgItem(window, 2), cancel);
    EXPECT_EQ(GetNextDlgGroupItem(window, cancel, true), ok);
    EXPECT_EQ(SendMessage(cancel, EM_REPLACESEL, 1, QStringLiteral("pw")), 5);
    EXPECT_TRUE(SetFocus(ok));
    EXPECT_EQ(SendMessage(ok, BM_CLICK), 5);
    EXPECT_EQ(GetDlgItem(window, 3), 0u);

    const std::vector<QString> expected = {
        QStringLiteral("find #32770|Remote Password"),
        QStringLiteral("item 7 1"),
        QStringLiteral("next 7 70 0"),
        QStringLiteral("item 7 2"),
        QStringLiteral("next 7 71 1"),
        QStringLiteral("send 71 c2 1 pw"),
        QStringLiteral("focus 70"),
        QStringLiteral("send 70 f5 0 "),
        QStringLiteral("item 7 3"),
    };
    EXPECT_EQ(host->calls(), expected);
}

TEST(WindowProviders, ThisProcessIsAskedFirstThenEachHostInTheOrderTheyCame)
{
    auto first = std::make_shared<FakeProvider>(QStringLiteral("Shared Password"));
    auto second = std::make_shared<FakeProvider>(QStringLiteral("Shared Password"));
    Registration one(first);
    Registration two(second);

    const HWND fromHost = FindWindow(QString(), QStringLiteral("Shared Password"));
    ASSERT_NE(fromHost, 0u);
    EXPECT_EQ(first->calls().size(), 1u);
    EXPECT_TRUE(second->calls().empty());
    {
        test::DialogFixture local(QStringLiteral("Shared Password"));
        const HWND mine = FindWindow(QString(), QStringLiteral("Shared Password"));
        EXPECT_NE(mine, fromHost);
        EXPECT_EQ(first->calls().size(), 1u); // this process answered
        // Handles of the same ids in two places are not mixed up.
        SendMessage(GetDlgItem(mine, 10), EM_REPLACESEL, 1, QStringLiteral("local"));
        EXPECT_EQ(pseudoControlText(local.window, 10), QStringLiteral("local"));
        EXPECT_EQ(first->calls().size(), 1u);
        // A control of one provider is in no group of another's window.
        EXPECT_EQ(GetNextDlgGroupItem(fromHost, GetDlgItem(mine, 1), false), 0u);
    }
    // With the first host's window gone, the second one's is found.
    auto gone = std::make_shared<FakeProvider>(QStringLiteral("Other"));
    Registration three(gone);
    unregisterWindowProvider(one.token);
    const HWND fromSecond = FindWindow(QString(), QStringLiteral("Shared Password"));
    EXPECT_NE(fromSecond, 0u);
    EXPECT_NE(fromSecond, fromHost);
    EXPECT_EQ(second->calls().size(), 1u);
    EXPECT_TRUE(gone->calls().empty()); // the second answered before it
}

TEST(WindowProviders, HandlesOfARemovedProviderAnswerNothingAndReachNoOne)
{
    auto host = std::make_shared<FakeProvider>(QStringLiteral("Stale Password"));
    const int token = registerWindowProvider(host);
    const HWND window = FindWindow(QString(), QStringLiteral("Stale Password"));
    const HWND ok = GetDlgItem(window, 1);
    ASSERT_NE(ok, 0u);
    const std::size_t before = host->calls().size();
    unregisterWindowProvider(token);

    // A later provider gets a token of its own, never the removed one's.
    auto later = std::make_shared<FakeProvider>(QStringLiteral("Stale Password"));
    Registration registration(later);
    EXPECT_EQ(GetDlgItem(window, 1), 0u);
    EXPECT_EQ(GetNextDlgGroupItem(window, ok, false), 0u);
    EXPECT_EQ(SendMessage(ok, BM_CLICK), 0);
    EXPECT_FALSE(SetFocus(ok));
    EXPECT_EQ(host->calls().size(), before);
    EXPECT_TRUE(later->calls().empty());
    EXPECT_NE(FindWindow(QString(), QStringLiteral("Stale Password")), window);
    unregisterWindowProvider(token); // twice does nothing
}

} // namespace
} // namespace scribane::winui
