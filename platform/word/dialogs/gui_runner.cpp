/*
 * Holds the process-wide dialog runner behind a mutex and routes runDialog through it. Without an
 * installed runner, the dialog runs with a modal exec in the GUI thread.
 */
#include "platform/word/dialogs/gui_runner.h"

#include "platform/word/word_error.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace scribane::word::dialogs {

namespace {

std::mutex& runnerMutex()
{
    static std::mutex mutex;
    return mutex;
}

GuiRunner& installedRunner()
{
    static GuiRunner runner;
    return runner;
}

int execInGuiThread(QDialog& dialog)
{
    // A modal exec needs a QCoreApplication and its thread; any other case raises a Word error
    // instead.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        raiseWordError(QStringLiteral("A dialog can be displayed only from the program's main thread."));
    // Any result other than Accepted maps to Cancel.
    return dialog.exec() == QDialog::Accepted ? DisplayOk : DisplayCancel;
}

} // namespace

GuiRunner setGuiRunner(GuiRunner runner)
{
    std::lock_guard lock(runnerMutex());
    GuiRunner previous = std::move(installedRunner());
    installedRunner() = std::move(runner);
    return previous;
}

int runDialog(QDialog& dialog)
{
    // The runner is copied under the lock and called outside it, so the lock is not held while a
    // dialog runs and a runner may call setGuiRunner.
    GuiRunner runner;
    {
        std::lock_guard lock(runnerMutex());
        runner = installedRunner();
    }
    return runner ? runner(dialog) : execInGuiThread(dialog);
}

} // namespace scribane::word::dialogs
