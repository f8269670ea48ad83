#pragma once
// The `dir` stream of a VBA project, decompressed: the project's code page
// and name and, for each module, its name, the name of its stream in the VBA
// storage, where its source starts in that stream, and its kind.

#include <QByteArray>
#include <QString>

#include <vector>

namespace scribane::word {

struct VbaModuleEntry {
    QString name;        // MODULENAMEUNICODE, else MODULENAME in the code page
    QString streamName;  // the stream's name (its Unicode form when given)
    quint32 textOffset = 0;
    bool procedural = true; // a standard module (else a document or class module)
};

struct VbaDir {
    quint16 codePage = 1252;
    QString projectName;
    std::vector<VbaModuleEntry> modules;
};

// Reads a decompressed `dir` stream. Raises VbaError when a record runs past
// the end, a required record is missing, or the code page is unknown.
VbaDir readVbaDir(const QByteArray& dir);

} // namespace scribane::word
