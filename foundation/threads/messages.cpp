/*
 * Sends every box through the installed presenter or, in service mode, writes its text to the
 * message log and answers with the default button. Boxes are captioned with the application title
 * and the cached version caption. MessageDlg, ShowWarning, ShowError and ShowInformation also set
 * the application title to that caption while the box is open, and a scoped restore puts the old
 * title back. Before a box is shown, its text is masked and a TUserWait is held around it. doAbort
 * and the Abort functions end in EAbort, the silent abort.
 */
#include "foundation/threads/messages.h"

#include "foundation/files/environment.h"
#include "foundation/files/file_version.h"
#include "foundation/files/paths.h"
#include "foundation/logging/message_log.h"
#include "foundation/text/secret_text.h"
#include "foundation/windows/modal_run.h"


#include <atomic>
#include <mutex>

namespace scribane {

namespace {
std::atomic<bool>& serviceModeForced()
{
    // Atomic, since any thread may call IsServiceMode.
    static std::atomic<bool> forced{false};
    return forced;
}
} // namespace

void SetServiceModeForced(bool forced)
{
    serviceModeForced() = forced;
}

bool IsServiceMode()
{
    if (serviceModeForced())
        return true;
    for (const QString& parameter : environment()->parameters()) {
        // "/svc", "-svc" or "--svc".
        const int prefix = parameter.startsWith(QLatin1String("--")) ? 2
                           : (parameter.startsWith(QLatin1Char('/')) || parameter.startsWith(QLatin1Char('-'))) ? 1
                                                                                                               : 0;
        if (prefix > 0 && parameter.mid(prefix).compare(QLatin1String("svc"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString GetAppTitleVersion()
{
    // Kept per program file, so a replaced environment gets its own caption.
    static std::mutex cacheLock;
    static QString cachedFor, cached;
    const QString program = GetModuleFileNameLong();
    std::lock_guard guard(cacheLock);
    // The lock is held while the version is read, so concurrent first calls compute the caption
    // once; a changed program path computes it anew.
    if (cached.isEmpty() || cachedFor != program) {
        const QString version = GetFileVersionText(program, nullptr, nullptr, nullptr, nullptr, true);
        // For a program file named app.exe with version 1.0, this gives "app.exe - v1.0 : x64".
        cached = Format(QStringLiteral("%s - v%s : %s"), {extractFileName(program), version, QStringLiteral("x64")});
        cachedFor = program;
    }
    return cached;
}

namespace {

// The application title is the program's own: it is not Qt's display name,
// which Qt would append to every window's title ("a.sbj - Scribane — a.sbj
// (modified) - Scribane").
std::mutex titleLock;
QString& applicationTitle()
{
    static QString title = QStringLiteral("Scribane");
    return title;
}

} // namespace

QString ApplicationTitle()
{
    std::lock_guard guard(titleLock);
    return applicationTitle();
}

void SetApplicationTitle(const QString& title)
{
    std::lock_guard guard(titleLock);
    applicationTitle() = title;
}

namespace {

QString boxCaption()
{
    return ApplicationTitle() + QLatin1Char(' ') + GetAppTitleVersion();
}

// Shows `request`; the password of an address in its text shows as "***".
int present(MessageRequest request)
{
    // The request is taken by value, so masking leaves the caller's text unchanged.
    request.text = MaskedText(request.text);
    const TUserWait wait;
    return messagePresenter()->present(request);
}

// Shows `request` with the application title carrying the version caption,
// and puts the title back afterwards, also when showing fails.
int presentWithVersionTitle(MessageRequest request)
{
    const QString remembered = ApplicationTitle();
    request.caption = boxCaption();
    SetApplicationTitle(request.caption);
    struct Restore {
        QString title;
        ~Restore() { SetApplicationTitle(title); }
    } restore {remembered};
    return present(request);
}

MessageLogLevel logLevelOf(TMsgDlgType type)
{
    return type == TMsgDlgType::mtError ? MessageLogLevel::Error
        : type == TMsgDlgType::mtWarning ? MessageLogLevel::Warning
                                         : MessageLogLevel::Info;
}

int showBox(TMsgDlgType type, MessageLogLevel level, const QString& text, bool doAbort)
{
    int result = 0;
    // In service mode the result stays 0 rather than the modal result of OK.
    if (IsServiceMode())
        writeMessageLog(level, text);
    else
        result = presentWithVersionTitle({type, QString(), text, {TMsgDlgBtn::mbOK}, 0});
    // The abort follows the box or log entry, so the text has been shown or logged before the
    // operation ends.
    if (doAbort)
        AbortWithMessage(text);
    return result;
}

} // namespace

void ShowInfo(const QString& text)
{
    if (IsServiceMode()) {
        writeMessageLog(MessageLogLevel::Info, text);
        return;
    }
    // Unlike showBox, this leaves the application title unchanged; only the box carries the
    // version caption.
    present({TMsgDlgType::mtCustom, boxCaption(), text, {TMsgDlgBtn::mbOK}, 0});
}

int ShowWarning(const QString& text, bool doAbort)
{
    return showBox(TMsgDlgType::mtWarning, MessageLogLevel::Warning, text, doAbort);
}

int ShowWarningFmt(const QString& format, const FormatArgs& args, bool doAbort)
{
    return ShowWarning(Format(format, args), doAbort);
}

int ShowError(const QString& text, bool doAbort)
{
    return showBox(TMsgDlgType::mtError, MessageLogLevel::Error, text, doAbort);
}

int ShowInformation(const QString& text, bool doAbort)
{
    return showBox(TMsgDlgType::mtInformation, MessageLogLevel::Info, text, doAbort);
}

int MessageDlg(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext)
{
    if (IsServiceMode()) {
        writeMessageLog(logLevelOf(type), text);
        // Answers as the box would with its default button: {Yes, No} gives mrYes, 6.
        return modalResultOf(defaultButtonOf(buttons));
    }
    return presentWithVersionTitle({type, QString(), text, buttons, helpContext});
}

int AppMessageBox(const QString& text, TMsgDlgType type, const TMsgDlgButtons& buttons)
{
    if (IsServiceMode()) {
        writeMessageLog(logLevelOf(type), text);
        return modalResultOf(defaultButtonOf(buttons));
    }
    // Captioned directly, without changing the application title as MessageDlg does.
    return present({type, boxCaption(), text, buttons, 0});
}

void AppShowMessage(const QString& text)
{
    AppMessageBox(text);
}

QString AbortedText()
{
    return QStringLiteral("Operation aborted");
}

void AbortWithMessage(const QString& text)
{
    // The text follows "Operation aborted" after a blank: "Disk full" gives "Operation aborted
    // Disk full".
    throw EAbort(AbortedText() + QLatin1Char(' ') + text);
}

void AbortOperation()
{
    throw EAbort(AbortedText());
}

} // namespace scribane
