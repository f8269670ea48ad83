#include "platform/winui/winui.h"

#include <map>
#include <mutex>

namespace scribane::winui {

namespace {

// A handle: the provider's token in the high half (0 is this process's own
// windows), the provider's window id in the low half.
constexpr int LocalProvider = 0;

HWND makeHandle(int provider, LocalWindowId window)
{
    return window == 0 ? 0 : (HWND(std::uint32_t(provider)) << 32) | window;
}

int providerOf(HWND window)
{
    return int(std::uint32_t(window >> 32));
}

LocalWindowId windowOf(HWND window)
{
    return LocalWindowId(window & 0xFFFFFFFFu);
}

// The providers of other processes by token, in the order they came.
struct Providers {
    std::mutex mutex;
    std::map<int, std::shared_ptr<WindowProvider>> byToken;
    int lastToken = LocalProvider;
};

Providers& providers()
{
    static Providers instance;
    return instance;
}

// The provider a handle names; null when it was removed or never was.
std::shared_ptr<WindowProvider> providerFor(int token)
{
    if (token == LocalProvider)
        return localWindows();
    Providers& all = providers();
    std::lock_guard<std::mutex> lock(all.mutex);
    const auto found = all.byToken.find(token);
    return found == all.byToken.end() ? nullptr : found->second;
}

} // namespace

int registerWindowProvider(std::shared_ptr<WindowProvider> provider)
{
    Providers& all = providers();
    std::lock_guard<std::mutex> lock(all.mutex);
    const int token = ++all.lastToken;
    all.byToken.emplace(token, std::move(provider));
    return token;
}

void unregisterWindowProvider(int token)
{
    Providers& all = providers();
    std::lock_guard<std::mutex> lock(all.mutex);
    all.byToken.erase(token);
}

HWND FindWindow(const QString& className, const QString& title)
{
    if (const LocalWindowId window = localWindows()->findWindow(className, title))
        return makeHandle(LocalProvider, window);
    std::map<int, std::shared_ptr<WindowProvider>> others;
    {
        Providers& all = providers();
        std::lock_guard<std::mutex> lock(all.mutex);
        others = all.byToken;
    }
    // Each provider is asked outside the lock: a host's answer takes a
    // round trip.
    for (const auto& [token, provider] : others)
        if (const LocalWindowId window = provider->findWindow(className, title))
            return makeHandle(token, window);
    return 0;
}

HWND GetDlgItem(HWND dialog, int controlId)
{
    const int token = providerOf(dialog);
    const std::shared_ptr<WindowProvider> provider = dialog == 0 ? nullptr : providerFor(token);
    return provider ? makeHandle(token, provider->dlgItem(windowOf(dialog), controlId)) : 0;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, bool previous)
{
    const int token = providerOf(dialog);
    if (dialog == 0 || control == 0 || providerOf(control) != token)
        return 0;
    const std::shared_ptr<WindowProvider> provider = providerFor(token);
    return provider ? makeHandle(token, provider->nextDlgGroupItem(windowOf(dialog), windowOf(control), previous)) : 0;
}

std::int64_t SendMessage(HWND window, unsigned message, std::int64_t wParam, const QString& text)
{
    const std::shared_ptr<WindowProvider> provider = window == 0 ? nullptr : providerFor(providerOf(window));
    return provider ? provider->sendMessage(windowOf(window), message, wParam, text) : 0;
}

bool SetFocus(HWND window)
{
    const std::shared_ptr<WindowProvider> provider = window == 0 ? nullptr : providerFor(providerOf(window));
    return provider && provider->setFocus(windowOf(window));
}

} // namespace scribane::winui
