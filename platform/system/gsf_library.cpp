/*
 * Routes libgsf's GLib log messages. InitialiseGsf installs passOn for each libgsf domain before
 * gsf_init. passOn hands each message to the sink set by SetLibraryMessageSink, else to the log
 * file the environment names, else to GLib's default handler.
 */
#include "platform/system/gsf_library.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <gsf/gsf-utils.h>

#include <mutex>

namespace scribane::platform {

namespace {

// Every log domain libgsf writes to.
constexpr const char* GsfDomains[] = {"libgsf", "libgsf:msole", "libgsf:open_pkg", "libgsf:tar", "libgsf:zip"};

std::mutex sinkLock;
TLibraryMessageSink& sink()
{
    static TLibraryMessageSink own;
    return own;
}

// False when the environment names no log file that can be written.
bool appendToNamedLog(const QString& message)
{
    const QByteArray path = qgetenv(LibraryLogVariable);
    if (path.isEmpty())
        return false;
    QFile log(QFile::decodeName(path));
    // The file is opened anew for each message, so it follows whatever the variable names at that
    // moment.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // One write per line: the program appends to the same file.
    log.write((QStringLiteral("WARNING [") + QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss:zzz")) +
               QStringLiteral("] :  (ProcessID:%1) ").arg(QCoreApplication::applicationPid()) + message +
               QStringLiteral("\r\n"))
                  .toUtf8());
    return true;
}

void passOn(const gchar* domain, GLogLevelFlags level, const gchar* text, gpointer)
{
    const QString message = QString::fromUtf8(domain) + QStringLiteral(": ") + QString::fromUtf8(text);
    TLibraryMessageSink own;
    {
        std::lock_guard hold(sinkLock);
        // The sink is copied under the lock and called outside it, so a sink that logs or replaces
        // itself does not deadlock.
        own = sink();
    }
    if (own)
        own(message);
    else if (!appendToNamedLog(message))
        g_log_default_handler(domain, level, text, nullptr);
}

} // namespace

void InitialiseGsf()
{
    static std::once_flag initialised;
    std::call_once(initialised, [] {
        for (const char* domain : GsfDomains)
            g_log_set_handler(domain, GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION), passOn,
                              nullptr);
        // The handlers go in before gsf_init so its own messages are routed too.
        gsf_init();
    });
}

void SetLibraryMessageSink(TLibraryMessageSink messageSink)
{
    std::lock_guard hold(sinkLock);
    sink() = std::move(messageSink);
}

} // namespace scribane::platform
