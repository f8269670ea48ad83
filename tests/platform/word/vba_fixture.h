#pragma once
// VBA projects built in test code: the `dir` stream, module streams (a
// stand-in performance cache, then the compressed source), the PROJECT
// stream and the compound file holding them, written with libgsf; and a
// .docm package holding such a project.

#include "docx_fixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace scribane::word::test {

struct VbaFixtureModule {
    QString name;
    QString source; // the whole source, "Attribute VB_" lines included
    bool procedural = true;
    QByteArray cache = QByteArrayLiteral("\x01\x16\x03\x00 cached p-code stand-in \xAB\xCD");
    // The stream as stored instead of the cache and the compressed source.
    std::optional<QByteArray> stream = std::nullopt;
    bool omitStream = false;
};

struct VbaFixture {
    quint16 codePage = 1252;
    QString projectName = QStringLiteral("Project");
    std::vector<VbaFixtureModule> modules;
    // Lines added to the PROJECT stream (CR LF after each), e.g. GC= and DPB=.
    QByteArray projectLines;
    // The project id, whose bytes' sum keys the obscured values.
    QByteArray projectId = QByteArrayLiteral("{00000000-0000-0000-0000-000000000000}");
    // The code page the dir stream names, when not `codePage`.
    quint16 dirCodePage = 0;
    // The dir stream as stored instead of the compressed one.
    std::optional<QByteArray> dirStream = std::nullopt;
};

// Two modules: a standard module "Module1" and the document module "ThisDocument".
VbaFixture twoModuleProject();
// `fixture` locked for viewing with `password` (its DPB hash salted with
// `salt`), as Word writes a protected project's PROJECT stream.
VbaFixture lockedForViewing(VbaFixture fixture, const QByteArray& password, const QByteArray& salt);
// The `dir` stream, not compressed.
QByteArray vbaDirStream(const VbaFixture& fixture);
// word/vbaProject.bin.
QByteArray vbaProjectBin(const VbaFixture& fixture);
// A .docm package with `bin` as its project and a signature part on it.
DocxBuilder docmWithProject(const QByteArray& bin, const std::string& bodyXml);
// The stream at `path` ("VBA/Module1") of a compound file ("" when missing).
QByteArray compoundStream(const QByteArray& compound, const QString& path);
// The names of the corpus's documents whose inventory row counts a VBA project.
QStringList corpusDocumentsWithProjects();
// Every stream of a compound file, by path.
std::vector<std::pair<QString, QByteArray>> compoundStreams(const QByteArray& compound);

} // namespace scribane::word::test
