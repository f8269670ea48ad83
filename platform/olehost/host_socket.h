#pragma once
// The Unix sockets user hosts listen on: made with mode 0600 in the host
// folder, and connected to by path.

#include <QString>

namespace scribane::olehost {

// A socket listening at `path` (an old socket file there is replaced), only
// this user may connect; raises EOSError when it cannot be made.
int listenOnHostSocket(const QString& path);
// A socket connected to the one listening at `path`; -1 when none listens.
int connectToHostSocket(const QString& path);
// The next connection on `listener` whose peer is this user (others are
// closed at once); -1 when the listener fails or is shut down.
int acceptHostConnection(int listener);

} // namespace scribane::olehost
