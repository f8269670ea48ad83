#include "foundation/files/shell_open.h"

#include "foundation/files/environment.h"
#include "foundation/text/format.h"
#include "foundation/threads/main_thread.h"
#include "foundation/windows/guarded_command.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QUrl>

namespace scribane {

namespace {

ShellOpener& desktopStep()
{
    static ShellOpener opener;
    return opener;
}

ShellOpener& editorStep()
{
    static ShellOpener opener;
    return opener;
}

// How long a worker thread waits for the desktop's opener. It hands the
// target to the program that shows it and ends at once, with a status that
// says whether that worked; one still running after this long runs the
// program itself (the generic opener of a bare desktop does) and has opened
// the target.
constexpr int kOpenerWaitMs = 10000;

// The desktop's opener (xdg-open) on the PATH of the program's environment.
QString desktopOpener()
{
    const QString path = environment()->variable(QStringLiteral("PATH"));
    const QStringList folders = path.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return folders.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-open"))
                             : QStandardPaths::findExecutable(QStringLiteral("xdg-open"), folders);
}

bool succeeded(const QProcess& process)
{
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Starts the desktop's opener on `target`: false when there is none or it
// could not start. In the main thread its answer is not waited for (an
// opener may run as long as the program it started): when it ends with a
// failure, `failedLater` runs then. A worker thread, which has no window to
// keep answering, waits for the answer instead.
bool startDesktopOpener(const QString& target, const std::function<void()>& failedLater)
{
    const QString opener = desktopOpener();
    if (opener.isEmpty())
        return false;
    const QUrl url = target.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(target) : QUrl(target);
    auto* process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }
    if (isMainThread()) {
        // The process object lives until the opener ends, however long
        // that is.
        QObject::connect(process, &QProcess::finished, process, [process, failedLater] {
            const bool opened = succeeded(*process);
            process->deleteLater();
            // Outside the process's own signal: the failure may show a box.
            if (!opened)
                QMetaObject::invokeMethod(qApp, failedLater, Qt::QueuedConnection);
        });
        return true;
    }
    if (!process->waitForFinished(kOpenerWaitMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool opened = succeeded(*process);
    delete process;
    return opened;
}

bool openWithTextEditor(const QString& target)
{
    // A file that is not there would only open an empty new text.
    if (target.startsWith(QLatin1Char('/')) && !QFileInfo::exists(target))
        return false;
    const QStringList command = DesktopTextEditorCommand(target);
    if (command.isEmpty())
        return false;
    return QProcess::startDetached(command.front(), command.mid(1));
}

QString variableOr(const QString& name, const QString& fallback)
{
    const QString value = environment()->variable(name);
    return value.isEmpty() ? fallback : value;
}

// Folders in order of precedence, each without a trailing "/".
QStringList pathList(const QString& first, const QString& rest)
{
    QStringList folders{first};
    for (const QString& folder : rest.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        folders << folder;
    for (QString& folder : folders)
        while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
    return folders;
}

QString homeFolder()
{
    return variableOr(QStringLiteral("HOME"), QDir::homePath());
}

QStringList configFolders()
{
    return pathList(variableOr(QStringLiteral("XDG_CONFIG_HOME"), homeFolder() + QStringLiteral("/.config")),
                    variableOr(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/etc/xdg")));
}

QStringList applicationFolders()
{
    QStringList folders =
        pathList(variableOr(QStringLiteral("XDG_DATA_HOME"), homeFolder() + QStringLiteral("/.local/share")),
                 variableOr(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share")));
    for (QString& folder : folders)
        folder += QStringLiteral("/applications");
    return folders;
}

// The value of `key` in `section` of an ini-like desktop file; null when
// absent.
QString desktopFileValue(const QString& path, const QString& section, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QTextStream in(&file);
    bool inSection = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inSection = line == QLatin1Char('[') + section + QLatin1Char(']');
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// The desktop entries named default for text/plain, in order of precedence.
QStringList defaultTextEntries()
{
    QStringList lists;
    const QString desktops = environment()->variable(QStringLiteral("XDG_CURRENT_DESKTOP"));
    QStringList folders = configFolders();
    folders << applicationFolders();
    for (const QString& folder : std::as_const(folders)) {
        for (const QString& desktop : desktops.split(QLatin1Char(':'), Qt::SkipEmptyParts))
            lists << folder + QLatin1Char('/') + desktop.toLower() + QStringLiteral("-mimeapps.list");
        lists << folder + QStringLiteral("/mimeapps.list");
    }
    QStringList entries;
    for (const QString& list : std::as_const(lists)) {
        const QString value =
            desktopFileValue(list, QStringLiteral("Default Applications"), QStringLiteral("text/plain"));
        for (const QString& entry : value.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            entries << entry.trimmed();
    }
    return entries;
}

// The file of a desktop entry id ("org.gnome.TextEditor.desktop"); a "-" in
// the id may stand for a sub-folder.
QString desktopEntryFile(const QString& id)
{
    for (const QString& folder : applicationFolders()) {
        const QString direct = folder + QLatin1Char('/') + id;
        if (QFile::exists(direct))
            return direct;
        QString nested = id;
        nested.replace(QLatin1Char('-'), QLatin1Char('/'));
        if (QFile::exists(folder + QLatin1Char('/') + nested))
            return folder + QLatin1Char('/') + nested;
    }
    return {};
}

// The Exec line with the target in place of its file or address field code
// (appended when it has none) and the other field codes dropped.
QStringList commandOf(const QString& exec, const QString& target)
{
    const QStringList words = QProcess::splitCommand(exec);
    QStringList command;
    bool placed = false;
    for (const QString& word : words) {
        if (word == QStringLiteral("%f") || word == QStringLiteral("%F") || word == QStringLiteral("%u") ||
            word == QStringLiteral("%U")) {
            if (!placed)
                command << target;
            placed = true;
        } else if (word.size() == 2 && word.startsWith(QLatin1Char('%'))) {
            if (word == QStringLiteral("%%"))
                command << QStringLiteral("%");
        } else {
            command << word;
        }
    }
    if (command.isEmpty())
        return {};
    if (!placed)
        command << target;
    return command;
}

// The clipboard belongs to the main thread; a worker leaves the text there
// without waiting.
void putOnClipboard(const QString& text)
{
    if (!qApp)
        return;
    if (isMainThread()) {
        QGuiApplication::clipboard()->setText(text);
        return;
    }
    QMetaObject::invokeMethod(
        qApp, [text] { QGuiApplication::clipboard()->setText(text); }, Qt::QueuedConnection);
}

// The steps after the desktop: the text editor, else the clipboard and the
// failure.
void openWithEditorOrRaise(const QString& target)
{
    const ShellOpener editor = editorStep() ? editorStep() : ShellOpener(openWithTextEditor);
    if (editor(target))
        return;
    putOnClipboard(target);
    throw Exception(Format(QStringLiteral("Shell command failed. It has been copied to the clipboard.\r\n%s"), {target}));
}

} // namespace

QStringList DesktopTextEditorCommand(const QString& target)
{
    for (const QString& id : defaultTextEntries()) {
        const QString file = desktopEntryFile(id);
        if (file.isEmpty())
            continue;
        const QString section = QStringLiteral("Desktop Entry");
        if (desktopFileValue(file, section, QStringLiteral("Terminal")).compare(QStringLiteral("true"),
                                                                               Qt::CaseInsensitive) == 0)
            continue;
        const QString exec = desktopFileValue(file, section, QStringLiteral("Exec"));
        const QStringList command = commandOf(exec, target);
        if (!command.isEmpty())
            return command;
    }
    return {};
}

bool ShellOpen(const QString& target)
{
    if (const ShellOpener desktop = desktopStep()) {
        if (desktop(target))
            return true;
        openWithEditorOrRaise(target);
        return false;
    }
    const auto failedLater = [target] { RunGuarded([&target] { openWithEditorOrRaise(target); }); };
    if (startDesktopOpener(target, failedLater))
        return true;
    openWithEditorOrRaise(target);
    return false;
}

ShellOpener SetShellOpener(ShellOpener opener)
{
    ShellOpener previous = std::move(desktopStep());
    desktopStep() = std::move(opener);
    return previous;
}

ShellOpener SetTextEditorOpener(ShellOpener opener)
{
    ShellOpener previous = std::move(editorStep());
    editorStep() = std::move(opener);
    return previous;
}

} // namespace scribane
