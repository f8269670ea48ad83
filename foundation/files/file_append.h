#pragma once
// Appending to log files: each call opens the file (creating it), appends,
// and closes it, so the file is complete after every call.

#include <QByteArray>
#include <QString>

namespace scribane {

struct AppendOptions {
    // Refuse to follow a link at the file's place (files in shared folders).
    bool noFollow = false;
    // Mode of a file made by the call: 0600 when private, 0644 otherwise.
    bool privateFile = false;
    // Opening attempts, `retryDelayMs` apart.
    int attempts = 1;
    int retryDelayMs = 20;
    // Hold an exclusive advisory lock while writing (others may still read).
    bool exclusiveLock = false;
};

// Appends `bytes`; raises EFOpenError when the file cannot be opened and
// EWriteError when the bytes cannot be written.
void appendToFile(const QString& path, const QByteArray& bytes, const AppendOptions& options = {});

// Opens the file for reading and writing, creating it when missing, and
// closes it again; raises EFCreateError when that fails.
void touchFile(const QString& path, const AppendOptions& options = {});

} // namespace scribane
