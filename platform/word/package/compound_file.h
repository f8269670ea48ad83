#pragma once
// What a compound file (OLE2 structured storage) holds, by the names of its
// top-level streams: a legacy Word binary document, an encrypted OOXML
// package, or something else. Read from the file, only as far as needed.

#include <QtGlobal>

#include <cstdio>

namespace scribane::word {

enum class CompoundKind {
    LegacyWord,       // has a WordDocument stream
    EncryptedPackage, // has EncryptionInfo and EncryptedPackage
    Other,            // another compound file (or an unreadable one)
};

struct CompoundSummary {
    CompoundKind kind = CompoundKind::Other;
    qint64 encryptedSize = 0; // the EncryptedPackage stream's size, as the file states it
};

// Classifies the compound file open as `file`, which it closes.
CompoundSummary classifyCompoundFile(FILE* file);

} // namespace scribane::word
