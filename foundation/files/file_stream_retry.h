#pragma once
// Opening a file that another process may be holding for a moment: the file
// is opened and locked (flock: exclusive for a mode that writes, shared for
// reading). While another process holds a conflicting lock the open is tried
// again after a short, growing pause; other failures are raised at once.

#include <QFile>
#include <QString>

#include <functional>
#include <memory>

namespace scribane {

// Opens `fileName` in `mode` and locks it for the life of the returned file.
// A lock held by another process is waited for: before the n-th retry it
// sleeps stepMs × n milliseconds, at most `retries` times. Failures raise the
// usual file errors: "Cannot create file "%s". <reason>" (EFCreateError) for
// a mode that writes, "Cannot open file "%s". <reason>" (EFOpenError) else.
std::unique_ptr<QFile> OpenFileStreamRetry(const QString& fileName, QIODevice::OpenMode mode, int retries,
                                           int stepMs);
// The same with the pause made by `sleep` (milliseconds); for tests.
std::unique_ptr<QFile> OpenFileStreamRetry(const QString& fileName, QIODevice::OpenMode mode, int retries,
                                           int stepMs, const std::function<void(int)>& sleep);

} // namespace scribane
