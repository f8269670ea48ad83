// Which entries a save changed: the bench's measure of the work a document
// needed, for the memory ratio.
#pragma once

#include <QString>

namespace scribane::bench {

struct ChangedParts {
    int count = 0;
    qint64 unpackedBytes = 0; // uncompressed size of the changed entries, as written
};

// Entries of `after` that `before` lacks or holds with another CRC or size.
ChangedParts changedParts(const QString& before, const QString& after);

// The unpacked size of the largest story part of `file` (the main text,
// headers, footers, notes, comments): the largest part a replace reads.
qint64 largestStoryPart(const QString& file);

} // namespace scribane::bench
