#pragma once
// Named instance locks: a lock file per name in the user's private runtime
// folder, held with flock for as long as the program runs. Every running copy
// holds a shared lock; a copy that cannot take the lock exclusively for a
// moment at start knows that another copy is running. The files have mode
// 0600 in a folder only the user can write, so no other user can take or
// hold a lock of ours.

#include <QString>

#include <memory>

namespace scribane::platform {

// The user's private runtime folder, ending with "/": `xdgRuntimeDir` when it
// is an existing folder owned by the user and closed to others, else
// `tempFolder` + "scribane-<uid>/", created with mode 0700 when missing and
// used only when it is owned by the user and closed to others. Empty when
// neither is safe.
QString userRuntimeFolder(const QString& xdgRuntimeDir, const QString& tempFolder);

class InstanceLock {
public:
    // Opens the lock `name` (a file "<name>.lock" in `folder`) and holds it.
    // `heldByAnother` tells whether another process held it already. Null
    // when the lock file cannot be opened safely.
    static std::unique_ptr<InstanceLock> acquire(const QString& folder, const QString& name,
                                                 bool* heldByAnother);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    const QString& fileName() const { return FFileName; }

private:
    InstanceLock(int fd, QString fileName) : FFd(fd), FFileName(std::move(fileName)) {}
    int FFd;
    QString FFileName;
};

} // namespace scribane::platform
