/*
 * Keeps the pseudo windows this process shows in one locked table and answers the window calls of
 * winui.h for them as the local provider. showPseudoWindow fills the table from a description,
 * giving the window and each of its controls a handle from one counter, so a handle names either a
 * window or a single control. Later calls find a window or control by handle, title or control id
 * under the table's mutex and read or change its title, text, focus or edit selection. A button's
 * click is copied out and run only once the mutex is let go. The free functions and localWindows()
 * all reach the same table instance.
 */
#include "platform/winui/pseudo_windows.h"

#include "platform/winui/winui.h"

#include <algorithm>
#include <mutex>

namespace scribane::winui {

namespace {

// One shown control: its handle comes from the same counter as window handles, and `description`
// is the table's own copy, whose text later messages change.
struct Control {
    LocalWindowId handle = 0;
    PseudoControl description;
    // An edit's selection, reduced to two states: the whole text (as when
    // the edit was shown or its text set) or the caret after the text (once
    // typed into).
    bool wholeTextSelected = true;
};

struct Window {
    LocalWindowId handle = 0;
    QString title;
    QString className;
    std::vector<Control> controls;
    // Index into `controls`; it stays 0 for a window without controls, which focusedControl checks
    // before reading it.
    std::size_t focus = 0;
};

// The table behind localWindows(): every call takes the one lock, and a
// button's click runs after it is let go.
class PseudoWindowTable : public WindowProvider {
public:
    // The window takes its handle first, then each control in order, all from nextHandle; every
    // control starts with its whole text selected.
    LocalWindowId show(const PseudoWindowDescription& description)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        Window window;
        window.handle = nextHandle();
        window.title = description.title;
        window.className = description.className;
        for (const PseudoControl& control : description.controls) {
            // A focusControlId of 0, or one no control has, leaves the focus on the first control;
            // with duplicate ids the last matching control wins.
            if (control.id == description.focusControlId && description.focusControlId != 0)
                window.focus = window.controls.size();
            window.controls.push_back(Control{nextHandle(), control, true});
        }
        // Appended, so FWindows stays in show order, which is what makes findWindow and titles go
        // oldest first.
        FWindows.push_back(std::move(window));
        return FWindows.back().handle;
    }

    // Matches window handles only: a control's handle, 0 or an already closed window's handle
    // removes nothing.
    void close(LocalWindowId handle)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        std::erase_if(FWindows, [handle](const Window& window) { return window.handle == handle; });
    }

    bool isOpen(LocalWindowId handle)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return topLevel(handle) != nullptr;
    }

    QString controlText(LocalWindowId handle, int controlId)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        const Window* window = topLevel(handle);
        const Control* control = window ? controlById(*window, controlId) : nullptr;
        return control ? control->description.text : QString();
    }

    int focusedControl(LocalWindowId handle)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        const Window* window = topLevel(handle);
        if (!window || window->controls.empty())
            return 0;
        return window->controls[window->focus].description.id;
    }

    std::vector<QString> titles()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        std::vector<QString> result;
        for (const Window& window : FWindows)
            result.push_back(window.title);
        return result;
    }

    // Oldest match first; an empty className matches any class, while the title must be equal
    // exactly, case included.
    LocalWindowId findWindow(const QString& className, const QString& title) override
    {
        std::lock_guard<std::mutex> lock(FMutex);
        for (const Window& window : FWindows)
            if (window.title == title && (className.isEmpty() || window.className == className))
                return window.handle;
        return 0;
    }

    // The first control with that id in tab order; 0 when `dialog` is unknown or names a control
    // rather than a window.
    LocalWindowId dlgItem(LocalWindowId dialog, int controlId) override
    {
        std::lock_guard<std::mutex> lock(FMutex);
        const Window* window = topLevel(dialog);
        const Control* control = window ? controlById(*window, controlId) : nullptr;
        return control ? control->handle : 0;
    }

    // `control` is looked for among `dialog`'s own controls alone, so a control of another window
    // gives 0.
    LocalWindowId nextDlgGroupItem(LocalWindowId dialog, LocalWindowId control, bool previous) override
    {
        std::lock_guard<std::mutex> lock(FMutex);
        const Window* window = topLevel(dialog);
        if (!window)
            return 0;
        const auto& controls = window->controls;
        const auto at = std::find_if(controls.begin(), controls.end(), [control](const Control& c) { return c.handle == control; });
        if (at == controls.end())
            return 0;
        // The group runs from the control that starts it to the next start.
        const std::size_t index = std::size_t(at - controls.begin());
        // Walks back to a control with groupStart, stopping at the first control whatever its
        // flag, so the first control always starts a group; the control itself counts when it
        // starts one.
        std::size_t first = index;
        while (first > 0 && !controls[first].description.groupStart)
            --first;
        std::size_t end = index + 1;
        while (end < controls.size() && !controls[end].description.groupStart)
            ++end;
        const std::size_t size = end - first;
        const std::size_t offset = index - first;
        // Example: groupStart flags yes, no, no, yes, no and the control at index 2 give first 0,
        // end 3, size 3, offset 2; forward is (2+1)%3 = 0, the group's first control, and previous
        // is (2+3-1)%3 = 1. A one-control group answers that control itself.
        const std::size_t next = previous ? (offset + size - 1) % size : (offset + 1) % size;
        return controls[first + next].handle;
    }

    // `handle` may name a window (its title) or a control (its text); every message not handled
    // below answers 0.
    std::int64_t sendMessage(LocalWindowId handle, unsigned message, std::int64_t wParam, const QString& text) override
    {
        Q_UNUSED(wParam);
        // Set only for BM_CLICK, the one case that leaves the locked block without returning.
        std::function<void(LocalWindowId)> click;
        LocalWindowId clickedWindow = 0;
        {
            std::lock_guard<std::mutex> lock(FMutex);
            Window* window = nullptr;
            Control* control = find(handle, window);
            if (!window)
                return 0;
            if (!control) {
                if (message == WM_SETTEXT) {
                    window->title = text;
                    return 1;
                }
                return message == WM_GETTEXTLENGTH ? window->title.size() : 0;
            }
            PseudoControl& description = control->description;
            switch (message) {
            case WM_SETTEXT:
                description.text = text;
                // Setting the text selects it all again, so the next EM_REPLACESEL replaces it
                // instead of appending.
                control->wholeTextSelected = true;
                return 1;
            case WM_GETTEXTLENGTH:
                return description.text.size();
            case EM_REPLACESEL:
                if (description.kind != ControlKind::Edit)
                    return 0;
                // Example: an edit whose text was set to "abc" becomes "x" on replacing with "x",
                // then "xy" on "y"; a non-edit answers 0 and keeps its text.
                description.text = control->wholeTextSelected ? text : description.text + text;
                control->wholeTextSelected = false;
                return 0;
            case BM_CLICK:
                if (description.kind != ControlKind::Button || !description.onClick)
                    return 0;
                // The function and the window handle are copied out because the Window and Control
                // pointers are valid only under the lock, and the click may close its window or
                // show others.
                click = description.onClick;
                clickedWindow = window->handle;
                break;
            default:
                return 0;
            }
        }
        // A window procedure's failure does not reach the sender.
        try {
            click(clickedWindow);
        } catch (...) {
        }
        return 0;
    }

    bool setFocus(LocalWindowId handle) override
    {
        std::lock_guard<std::mutex> lock(FMutex);
        Window* window = nullptr;
        Control* control = find(handle, window);
        if (!window)
            return false;
        // A window's own handle is accepted and leaves the focus as it was; a control's handle
        // moves the focus to its index, taken from its place in the vector.
        if (control)
            window->focus = std::size_t(control - window->controls.data());
        return true;
    }

private:
    // Windows and controls share this counter; on wrap-around 0 is skipped, since 0 means no
    // window.
    LocalWindowId nextHandle()
    {
        if (++FLastHandle == 0)
            ++FLastHandle;
        return FLastHandle;
    }

    // Matches window handles only, so a control's handle gives null here.
    Window* topLevel(LocalWindowId handle)
    {
        if (handle == 0)
            return nullptr;
        for (Window& window : FWindows)
            if (window.handle == handle)
                return &window;
        return nullptr;
    }

    static const Control* controlById(const Window& window, int controlId)
    {
        for (const Control& control : window.controls)
            if (control.description.id == controlId)
                return &control;
        return nullptr;
    }

    // The window `handle` names or whose control it names; the control or null.
    Control* find(LocalWindowId handle, Window*& window)
    {
        // `window` is cleared first, so callers test it to tell an unknown handle apart from a
        // window's own handle, for which the result is also null.
        window = nullptr;
        if (handle == 0)
            return nullptr;
        for (Window& candidate : FWindows) {
            if (candidate.handle == handle) {
                window = &candidate;
                return nullptr;
            }
            for (Control& control : candidate.controls)
                if (control.handle == handle) {
                    window = &candidate;
                    return &control;
                }
        }
        return nullptr;
    }

    // FMutex guards FWindows and FLastHandle; pointers into FWindows are used only while it is
    // held, as show and close move the windows in the vector.
    std::mutex FMutex;
    std::vector<Window> FWindows;
    LocalWindowId FLastHandle = 0;
};

// A function-local static, made once on first use from any thread; localWindows() and every free
// function below share this one table, so the windows shown here are the ones winui.h reaches
// through provider 0.
std::shared_ptr<PseudoWindowTable> table()
{
    static const std::shared_ptr<PseudoWindowTable> instance = std::make_shared<PseudoWindowTable>();
    return instance;
}

} // namespace

std::shared_ptr<WindowProvider> localWindows()
{
    return table();
}

LocalWindowId showPseudoWindow(const PseudoWindowDescription& description)
{
    return table()->show(description);
}

void closePseudoWindow(LocalWindowId window)
{
    table()->close(window);
}

bool isPseudoWindowOpen(LocalWindowId window)
{
    return table()->isOpen(window);
}

QString pseudoControlText(LocalWindowId window, int controlId)
{
    return table()->controlText(window, controlId);
}

int pseudoFocusedControl(LocalWindowId window)
{
    return table()->focusedControl(window);
}

std::vector<QString> openPseudoWindowTitles()
{
    return table()->titles();
}

} // namespace scribane::winui
