#pragma once
// The program's message boxes and questions. Every box goes through these
// functions and from them through the installed presenter
// (message_presenter.h). In service mode ("/svc", "-svc" or "--svc" on the command
// line) nothing is shown: the text becomes a log entry and the box answers
// by itself. Boxes carry the application title, a blank and the version
// caption (GetAppTitleVersion) in their caption, and the application title
// carries the same while a box is open. Main thread only; workers use the
// dlg...FromThread functions of TGUISynchronizableThread.

#include "foundation/text/format.h"
#include "foundation/threads/message_presenter.h"

#include <QString>

namespace scribane {

// True when the command line holds "svc" after "/", "-" or "--" (any case),
// asked afresh at every call, or when the program forced it (it runs without
// a display, where no box could be answered).
bool IsServiceMode();
void SetServiceModeForced(bool forced);

// "%s - v%s : %s" with the program's file name, its file version and "x64".
QString GetAppTitleVersion();

// The application title (the program's own, not Qt's display name); the program sets it
// to the product name when it starts.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// A box with the text and an OK button, no icon; an Info entry in service mode.
void ShowInfo(const QString& text);
// Boxes with an icon and an OK button; in service mode a Warning, Error or
// Info entry and the result 0. The result is the modal result (1 for OK).
// With `doAbort` set the silent abort follows, in service mode too.
int ShowWarning(const QString& text, bool doAbort = false);
int ShowWarningFmt(const QString& format, const FormatArgs& args, bool doAbort = false);
int ShowError(const QString& text, bool doAbort = false);
int ShowInformation(const QString& text, bool doAbort = false);

// A question with the given buttons; the modal result of the answer. In
// service mode the text is logged and the default button answers (OK, else
// Yes, else Retry, else the first).
int MessageDlg(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext = 0);
// A box owned by no window, with the given icon and buttons, captioned with
// the application title, a blank and the version caption; the answer is the
// modal result of the button pressed. In service mode the text is logged and
// the default button answers, as in MessageDlg.
int AppMessageBox(const QString& text, TMsgDlgType type = TMsgDlgType::mtCustom,
                  const TMsgDlgButtons& buttons = {TMsgDlgBtn::mbOK});
// AppMessageBox as a plain OK box.
void AppShowMessage(const QString& text);

// "Operation aborted", the silent abort's text.
QString AbortedText();
// Raises the silent abort with "Operation aborted" + " " + text.
[[noreturn]] void AbortWithMessage(const QString& text);
// Raises the silent abort with "Operation aborted".
[[noreturn]] void AbortOperation();

} // namespace scribane
