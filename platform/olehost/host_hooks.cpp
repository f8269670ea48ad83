/*
 * Reads test hooks from a folder and consumes them. take looks for a file named by an action
 * prefix plus the member, checks its optional condition against the call's strings and context,
 * and claims the file by deleting it. watchDiskSteps installs a process-wide listener that passes
 * each disk step through take and crashes or hangs the process on a match.
 */
#include "platform/olehost/host_hooks.h"

#include "platform/system/whole_file.h"

#include <QDir>
#include <QFile>

#include <iterator>
#include <unistd.h>

namespace scribane::olehost {

HostHooks::HostHooks(QString folder) : FFolder(std::move(folder)) {}

std::shared_ptr<HostHooks> HostHooks::fromEnvironment()
{
    const QString folder = qEnvironmentVariable("SCRIBANE_WORD_HOST_HOOKS");
    if (folder.isEmpty())
        return nullptr;
    return std::make_shared<HostHooks>(folder);
}

HookAction HostHooks::take(const QString& member, const QStringList& texts, const QString& context)
{
    // With no folder or no member name, no file can match.
    if (FFolder.isEmpty() || member.isEmpty())
        return HookAction::None;
    struct Kind {
        const char* prefix;
        HookAction action;
    };
    static const Kind kinds[] = {{"crash.", HookAction::Crash},           {"hang.", HookAction::Hang},
                                 {"busy.", HookAction::Busy},             {"crashafter.", HookAction::CrashAfter},
                                 {"hangafter.", HookAction::HangAfter}};
    const QDir dir(FFolder);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden);
    // Kinds are tried in table order, so the first kind whose file matches and is removed wins;
    // crash comes before hang, hang before busy.
    for (const Kind& kind : kinds) {
        const QString wanted = QLatin1String(kind.prefix) + member;
        for (const QString& file : files) {
            if (file.compare(wanted, Qt::CaseInsensitive) != 0)
                continue;
            const QString path = dir.filePath(file);
            QFile hook(path);
            if (!hook.open(QIODevice::ReadOnly))
                continue;
            // Only the first 64 KiB is read and trimmed; an empty file fires on any call.
            const QString condition = QString::fromUtf8(hook.read(64 * 1024)).trimmed();
            hook.close();
            if (!condition.isEmpty()) {
                bool matches = context.contains(condition);
                for (const QString& text : texts)
                    matches = matches || text.contains(condition);
                if (!matches)
                    continue;
            }
            // Only the host that removes the file acts on it.
            if (QFile::remove(path))
                return kind.action;
        }
    }
    return HookAction::None;
}

void hangHost()
{
    for (;;)
        ::pause();
}

void crashHost()
{
    ::_exit(70);
}

void HostHooks::watchDiskSteps()
{
    // The step runs inside a call that holds the Application: the hook
    // context (which asks it) is not consulted.
    platform::setDiskStepListener([self = shared_from_this()](platform::DiskStep step, const QString& path) {
        // Names follow the DiskStep order; a step outside this table is ignored.
        static const char* const names[] = {"DiskFileSynced", "DiskRenamed", "DiskFolderSynced", "DiskNamed"};
        const int index = int(step);
        if (index < 0 || index >= int(std::size(names)))
            return;
        switch (self->take(QLatin1String(names[index]), {path}, QString())) {
        case HookAction::Crash:
        case HookAction::CrashAfter:
            // crashHost and hangHost never return, so these cases do not fall through.
            crashHost();
        case HookAction::Hang:
        case HookAction::HangAfter:
            hangHost();
        case HookAction::None:
        // A busy hook on a disk step is consumed but has no effect.
        case HookAction::Busy:
            break;
        }
    });
}

} // namespace scribane::olehost
