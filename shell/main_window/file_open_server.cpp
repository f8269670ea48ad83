#include "shell/main_window/file_open_server.h"

#include "foundation/files/environment.h"
#include "foundation/logging/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace scribane {

namespace {

QString& configuredName()
{
    static QString name;
    return name;
}

void logInfo(const QString& text)
{
    DefaultLogger()->logInfo(QStringLiteral("file-open channel: ") + text);
}

// Whether the peer of a connected local socket runs as this user.
bool peerIsThisUser(QLocalSocket* socket)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    const auto fd = static_cast<int>(socket->socketDescriptor());
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// The macro in what a connection sent so far, once it is complete: up to a
// line break or a NUL, or everything when the peer closed its side.
bool completeMacro(const QByteArray& received, bool peerClosed, QByteArray& macro)
{
    for (qsizetype i = 0; i < received.size(); ++i) {
        const char c = received.at(i);
        if (c == '\0' || c == '\n' || c == '\r') {
            macro = received.left(i);
            return true;
        }
    }
    if (!peerClosed)
        return false;
    macro = received;
    return true;
}

// Where the socket of a name lives: the name itself when it is a path,
// else in the temporary folder.
QString socketPath(const QString& name)
{
    if (QDir::isAbsolutePath(name))
        return name;
    return QDir(QDir::tempPath()).filePath(name);
}

// Whether a running program answers on the name.
bool isServed(const QString& name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(1000))
        return false;
    probe.disconnectFromServer();
    return true;
}

} // namespace

TFileOpenServer::TFileOpenServer(QObject* AParent) : QObject(AParent)
{
    setObjectName(QStringLiteral("AppDDE"));
}

TFileOpenServer::~TFileOpenServer() = default;

bool TFileOpenServer::listen(const QString& name)
{
    close();
    // The socket is made aside and moved into place, which would take the
    // name from a running copy: a socket already there is looked at first.
    const QString path = socketPath(name);
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        if (isServed(name)) {
            logInfo(QStringLiteral("\"%1\" is served by another copy of the program").arg(name));
            return false;
        }
        // Left behind by a copy that ended.
        QLocalServer::removeServer(name);
    }
    FServer = new QLocalServer(this);
    FServer->setObjectName(QStringLiteral("AppDDEServer"));
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TFileOpenServer::acceptConnections);
    if (FServer->listen(name))
        return true;
    logInfo(QStringLiteral("cannot listen on \"%1\": %2").arg(name, FServer->errorString()));
    close();
    return false;
}

bool TFileOpenServer::isListening() const
{
    return FServer && FServer->isListening();
}

QString TFileOpenServer::fullServerName() const
{
    return isListening() ? FServer->fullServerName() : QString();
}

void TFileOpenServer::close()
{
    if (!FServer)
        return;
    FServer->close();
    delete FServer;
    FServer = nullptr;
}

void TFileOpenServer::acceptConnections()
{
    while (FServer && FServer->hasPendingConnections())
        if (QLocalSocket* socket = FServer->nextPendingConnection())
            serve(socket);
}

void TFileOpenServer::serve(QLocalSocket* socket)
{
    // The socket is the owner's only; a peer of another user is refused all
    // the same.
    if (!peerIsThisUser(socket)) {
        logInfo(QStringLiteral("a connection of another user was refused"));
        socket->abort();
        socket->deleteLater();
        return;
    }
    struct Connection {
        QByteArray received;
        bool done = false;
    };
    auto state = std::make_shared<Connection>();
    QPointer<QLocalSocket> guarded(socket);
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);

    const auto finish = [this, guarded, state](bool peerClosed) {
        if (state->done || !guarded)
            return;
        if (guarded->bytesAvailable() > 0)
            state->received += guarded->readAll();
        QByteArray macro;
        const bool tooLong = state->received.size() > MaxMacroBytes;
        if (!tooLong && !completeMacro(state->received, peerClosed, macro))
            return;
        state->done = true;
        guarded->abort();
        guarded->deleteLater();
        if (tooLong || macro.size() > MaxMacroBytes) {
            logInfo(QStringLiteral("a macro longer than %1 bytes was dropped").arg(MaxMacroBytes));
            return;
        }
        if (macro.isEmpty())
            return;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(macro);
        if (decoder.hasError()) {
            logInfo(QStringLiteral("a macro that is no UTF-8 text was dropped"));
            return;
        }
        // Handed on once this connection is done with: what it starts may
        // ask the user and run a nested event loop.
        QMetaObject::invokeMethod(this, [this, text] { emit macroReceived(text); }, Qt::QueuedConnection);
    };

    connect(socket, &QLocalSocket::readyRead, this, [finish] { finish(false); });
    connect(socket, &QLocalSocket::disconnected, this, [finish] { finish(true); });
    connect(timer, &QTimer::timeout, this, [this, guarded, state] {
        if (state->done || !guarded)
            return;
        state->done = true;
        logInfo(QStringLiteral("a connection that sent no complete macro in time was dropped"));
        guarded->abort();
        guarded->deleteLater();
    });
    timer->start(TimeoutMs);
    // Data that came with the connection.
    if (socket->bytesAvailable() > 0)
        finish(false);
    if (!state->done && socket->state() != QLocalSocket::ConnectedState)
        finish(true);
}

QString DefaultFileOpenServerName()
{
    const QString runtime = environment()->variable(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("scribane-AppDDE"));
    return QStringLiteral("scribane-%1-AppDDE").arg(::getuid());
}

QString FileOpenServerName()
{
    return configuredName();
}

void SetFileOpenServerName(const QString& name)
{
    configuredName() = name;
}

} // namespace scribane
