/*
 * Binds the Word progIDs to a factory. The factory starts the host program as a child process with
 * "--prog-id <progId>", opens a connection to it and returns the connection's root dispatch
 * object. A running-object lookup serves the same progIDs by attaching to hosts the user started.
 * Unregistering removes both progIDs and clears the lookup.
 */
#include "platform/olehost/word_host_program.h"

#include "platform/ole/progid.h"
#include "platform/olehost/child_hosts.h"
#include "platform/olehost/host_connection.h"
#include "platform/olehost/host_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace scribane::olehost {

void registerWordHostProgram(const QString& hostProgram)
{
    const ole::OleFactory factory = [hostProgram](const QString& progId) -> std::shared_ptr<ole::Dispatch> {
        const StartedHost started = startChildHost(hostProgram, {QStringLiteral("--prog-id"), progId});
        std::shared_ptr<HostConnection> connection;
        try {
            connection = HostConnection::open(started.fd, started.pid, true, started.channel);
        } catch (...) {
            endChildHost(started.pid, true);
            throw;
        }
        return connection->root().dispatch();
    };
    ole::registerProgId(QStringLiteral("Word.Application"), factory, ole::ServerContext::LocalServer);
    ole::registerProgId(QStringLiteral("Word.Application.*"), factory, ole::ServerContext::LocalServer);
    ole::setRunningObjectLookup([](const QString& progId) {
        const QString word = QStringLiteral("Word.Application");
        // Accepts "Word.Application" itself, or any name beginning "Word.Application.", in any
        // case; every other name gets an empty object.
        if (progId.compare(word, Qt::CaseInsensitive) != 0 && !progId.startsWith(word + QLatin1Char('.'), Qt::CaseInsensitive))
            return ole::OleObject();
        const std::shared_ptr<HostConnection> connection = attachUserHost(progId);
        return connection ? connection->root() : ole::OleObject();
    });
}

void unregisterWordHostProgram()
{
    ole::unregisterProgId(QStringLiteral("Word.Application"), ole::ServerContext::LocalServer);
    ole::unregisterProgId(QStringLiteral("Word.Application.*"), ole::ServerContext::LocalServer);
    ole::setRunningObjectLookup({});
}

QString installedWordHostProgram()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).dir().filePath(QStringLiteral("scribane-word-host"));
}

} // namespace scribane::olehost
