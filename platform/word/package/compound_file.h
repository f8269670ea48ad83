#pragma once
// What a compound file (OLE2 structured storage) holds, by the names of its
// top-level streams: a legacy Word binary document, an encrypted OOXML
// package, or something else.

#include <QByteArray>

namespace scribane::word {

enum class CompoundKind {
    LegacyWord,       // has a WordDocument stream
    EncryptedPackage, // has EncryptionInfo and EncryptedPackage
    Other,            // another compound file (or an unreadable one)
};

CompoundKind classifyCompoundFile(const QByteArray& bytes);

} // namespace scribane::word
