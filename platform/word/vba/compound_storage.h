#pragma once
// A compound file (OLE2 structured storage) read whole into memory: its
// storages and streams in the order the file lists them, each stream's bytes
// and each storage's class id, and written back as a new compound file with
// libgsf. Streams and storages that are not changed keep their bytes.

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace scribane::word {

struct CompoundEntry {
    QString name;
    bool storage = false;
    QByteArray bytes;                    // a stream's contents
    std::array<unsigned char, 16> classId{}; // a storage's class id
    std::vector<CompoundEntry> children; // a storage's entries
};

// Raises VbaError when `bytes` is not a readable compound file, or when
// its streams hold more than `bytes.size()` times `maxExpansion` in total.
CompoundEntry readCompoundFile(const QByteArray& bytes);
// The same, read from the open file `file` (which it closes) as needed; its
// streams may hold at most `budget` bytes in total, checked before any is read.
CompoundEntry readCompoundFile(FILE* file, qint64 budget);
// The compound file of `root` (its class id and children).
QByteArray writeCompoundFile(const CompoundEntry& root);

// The child named `name` (ignoring case), or null.
const CompoundEntry* childEntry(const CompoundEntry& storage, const QString& name);
CompoundEntry* childEntry(CompoundEntry& storage, const QString& name);

} // namespace scribane::word
