#pragma once
// One listing of a local folder for the file scan: the entries whose names
// match a file mask (Windows meaning, foundation/files/file_mask.h), each with what
// the scan needs to judge it, or the failure as a Windows error code with the
// system's message. Like a Windows listing, a folder that exists but holds no
// match fails with error 2 (file not found) and a folder that does not exist
// (or is no folder) with error 3 (path not found).
//
// Entries come sorted by name without regard to case (names equal but for case
// by their exact text), the order a Windows folder lists them in, so a scan
// meets names in the same order every time. "." and ".." are never listed.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace scribane {

struct TFolderEntry {
    enum class Kind {
        Folder,       // a folder (not a link to one)
        File,         // a regular file, or a link to one
        LinkToFolder, // a symbolic link to a folder: not walked into, not a document
        Special,      // a pipe, a device or a socket, or a link to one: never read
        Other,        // a broken link
    };
    QString name;
    Kind kind = Kind::Other;
    // A file whose owner may not write it (the link's target for a link).
    bool readOnly = false;
    // The last modification, in local time (the link's target for a link).
    QDateTime lastModified;
    // The name's bytes when they are not valid UTF-8 (`name` then shows the
    // bad bytes as U+FFFD, and no path made from it reaches the file); empty
    // for every other name.
    QByteArray undecodableName;
};

struct TFolderListing {
    // 0 when at least one entry matched.
    std::uint32_t error = 0;
    // The system's message for the failure; empty when error is 0.
    QString errorText;
    std::vector<TFolderEntry> entries;
};

// Lists the entries of `folder` (ending with "/") that match `mask`.
TFolderListing ListFolder(const QString& folder, const QString& mask);

// A file name's bytes as text for a row: valid UTF-8 as it is, every other
// byte as "\xHH".
QString EscapedFileName(const QByteArray& bytes);

} // namespace scribane
