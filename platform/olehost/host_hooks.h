#pragma once
// Test hooks of a Word host, so tests can make it busy, hang or crash in a
// chosen call. The folder named by SCRIBANE_WORD_HOST_HOOKS holds one file
// per hook, named "<action>.<Member>" (action busy, hang or crash; the member
// name without letter case, e.g. "crash.Execute", "hang.Open", "crashafter.Save",
// "busy.Version"; "Application" for the first request of a connection,
// which asks for the host's Application object). The file may hold a text: the hook then fires only on a
// call whose string arguments, or the host's hook context (the active
// document's path), contain it. A hook fires once: the host that removes its
// file acts on it.
//  - busy: the call is rejected as busy (RPC_E_CALL_REJECTED);
//  - hang: the call never returns;
//  - crash: the host process ends at once, without replying;
//  - crashafter, hangafter: the call runs, then the host ends (or never
//    replies) instead of replying.
// A save's steps on disk are hooked the same way, as members of their own
// once watchDiskSteps is on: "DiskNamed" (the new file has its name beside
// the document), "DiskRenamed" (it was put in place), "DiskFileSynced",
// "DiskFolderSynced"; crash and hang act there, in the middle of the call.
// Their condition is matched against the step's path (the new file's name
// for DiskNamed, the document's for DiskRenamed).

#include <QString>
#include <QStringList>

#include <memory>

namespace scribane::olehost {

enum class HookAction { None, Busy, Hang, Crash, CrashAfter, HangAfter };

// What a hang or crash hook does to the host: it never returns, or the
// process ends at once with exit code 70, replying to nobody.
[[noreturn]] void hangHost();
[[noreturn]] void crashHost();

class HostHooks : public std::enable_shared_from_this<HostHooks> {
public:
    explicit HostHooks(QString folder);
    // The hooks of the environment's folder; null when SCRIBANE_WORD_HOST_HOOKS is unset.
    static std::shared_ptr<HostHooks> fromEnvironment();

    // The hook for a call of `member` with these string arguments, consumed.
    HookAction take(const QString& member, const QStringList& texts, const QString& context);
    // Acts on the hooks of the disk steps of this process from now on.
    void watchDiskSteps();

private:
    QString FFolder;
};

} // namespace scribane::olehost
