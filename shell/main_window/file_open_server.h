#pragma once
// The program's file-open channel: a per-user local socket on which another
// process (the desktop's "open with", a second start of the program) sends
// one file-open macro per connection, e.g. [FileOpen("/home/u/jobs.sbj")].
// The server only reads the text and hands it on (macroReceived, in the
// thread the server lives in); the window decides what to do with it and
// never does more than open a file.
//
// The socket is made for its owner only; a peer of another user is refused.
// A connection sends at most MaxMacroBytes of UTF-8 and ends the macro by
// closing its side, with a line break or with a NUL; one that sends more,
// sends text that is no UTF-8, or takes longer than TimeoutMs is dropped
// without a macro; so is one that sends nothing (another copy looking
// whether the name is served).

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace scribane {

class TFileOpenServer : public QObject {
    Q_OBJECT

public:
    static constexpr int MaxMacroBytes = 4096;
    static constexpr int TimeoutMs = 5000;

    explicit TFileOpenServer(QObject* AParent = nullptr);
    ~TFileOpenServer() override;

    // Starts listening under `name` (a plain name or an absolute socket
    // path). A socket left behind by a copy that ended is replaced; false
    // (logged) when another running copy serves the name or the socket
    // cannot be made.
    bool listen(const QString& name);
    bool isListening() const;
    // The full path of the socket while listening.
    QString fullServerName() const;
    void close();

signals:
    void macroReceived(const QString& macro);

private:
    void acceptConnections();
    void serve(QLocalSocket* socket);

    QLocalServer* FServer = nullptr;
};

// The name the program serves: "<XDG_RUNTIME_DIR>/scribane-AppDDE" when the
// user has a runtime folder, else "scribane-<uid>-AppDDE".
QString DefaultFileOpenServerName();
// The name the main window listens under when it is created; empty (the
// default, and what tests keep) starts no server. The program entry sets it.
QString FileOpenServerName();
void SetFileOpenServerName(const QString& name);

} // namespace scribane
