/*
 * The real Environment reads the process's own data from /proc and Qt. One shared instance is kept
 * behind a mutex so tests can swap it through setEnvironment.
 */
#include "foundation/files/environment.h"

#include "foundation/files/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <mutex>

namespace scribane {

QString Environment::programFilePath() const
{
    // canonicalFilePath follows the /proc link to the real program file; it is empty where /proc
    // is missing, and Qt's answer is used then.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        return self;
    return QCoreApplication::applicationFilePath();
}

QStringList Environment::parameters() const
{
    QStringList all;
    if (QCoreApplication::instance()) {
        all = QCoreApplication::arguments();
    } else {
        QFile cmdline(QStringLiteral("/proc/self/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = cmdline.readAll();
            // Arguments are NUL-separated with a NUL at the end: "prog\0-v\0" splits into "prog",
            // "-v" and an empty last part, which is dropped.
            for (const QByteArray& part : bytes.split('\0'))
                all << QString::fromLocal8Bit(part);
            if (!all.isEmpty() && all.last().isEmpty())
                all.removeLast();
        }
    }
    if (!all.isEmpty())
        all.removeFirst();
    return all;
}

QString Environment::variable(const QString& name) const
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QDateTime Environment::now() const
{
    return QDateTime::currentDateTime();
}

QString Environment::tempFolder() const
{
    return includeTrailingPathDelimiter(QDir::tempPath());
}

QString Environment::documentsFolder() const
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // An empty location stays empty rather than becoming "/".
    return folder.isEmpty() ? folder : includeTrailingPathDelimiter(folder);
}

namespace {
std::mutex environmentLock;
std::shared_ptr<const Environment>& installed()
{
    static std::shared_ptr<const Environment> current = std::make_shared<Environment>();
    return current;
}
} // namespace

std::shared_ptr<const Environment> environment()
{
    std::lock_guard guard(environmentLock);
    // A copy of the pointer is returned, so a caller keeps its environment alive even if
    // setEnvironment replaces it meanwhile.
    return installed();
}

std::shared_ptr<const Environment> setEnvironment(std::shared_ptr<const Environment> replacement)
{
    std::lock_guard guard(environmentLock);
    auto previous = installed();
    installed() = replacement ? std::move(replacement) : std::make_shared<Environment>();
    return previous;
}

} // namespace scribane
