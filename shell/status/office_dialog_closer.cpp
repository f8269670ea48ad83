/*
 * Answers a fixed list of Office dialogs that can block Word. In each pass, each title is looked
 * up through the given IOfficeDialogWindows, and the button listed for that title is pressed; a
 * window that lacks that button is asked to close instead.
 */
#include "shell/status/office_dialog_closer.h"

#include "foundation/logging/logging.h"

#include <exception>

namespace scribane {

namespace {

struct KnownDialog {
    const char* title;
    int controlId;
};

// 1 is the dialogs' OK button, 2 their Cancel button.
constexpr KnownDialog KnownDialogs[] = {
    {"Show Repairs", 1},
    {"Microsoft Office PowerPoint Compatibility Checker", 1},
    {"Microsoft Office PowerPoint", 2},
};

class NoOfficeDialogWindows : public IOfficeDialogWindows {
public:
    Handle findWindow(const QString&) override { return 0; }
    bool pressButton(Handle, int) override { return false; }
    void closeWindow(Handle) override {}
};

} // namespace

void CloseOfficeDialogs(IOfficeDialogWindows& windows)
{
    for (const KnownDialog& dialog : KnownDialogs) {
        try {
            const IOfficeDialogWindows::Handle window = windows.findWindow(QString::fromLatin1(dialog.title));
            if (!window)
                continue;
            // Closing is the fallback, so a dialog whose listed control is missing still gets out
            // of Word's way.
            if (!windows.pressButton(window, dialog.controlId))
                windows.closeWindow(window);
        } catch (const std::exception& e) {
            LogText(QStringLiteral("closing Office dialog ") + QString::fromLatin1(dialog.title) +
                        QStringLiteral(" failed: ") + QString::fromUtf8(e.what()),
                    lvDebug);
        }
    }
}

IOfficeDialogWindows& DesktopOfficeDialogWindows()
{
    // One instance for the whole program run; its methods find, press and close nothing, so a pass
    // over it does nothing.
    static NoOfficeDialogWindows windows;
    return windows;
}

} // namespace scribane
