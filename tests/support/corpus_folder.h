#pragma once
// Where the shared corpus of real documents lies: beside the source tree, in
// ../shared/corpus/<kind>; $SCRIBANE_CORPUS names another folder of Word
// documents.

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace scribane::testing {

inline QString CorpusFolder(const QString& kind)
{
    if (kind == QLatin1String("docx")) {
        const QString configured = qEnvironmentVariable("SCRIBANE_CORPUS");
        if (!configured.isEmpty())
            return configured;
    }
    // This header lies in <source>/tests/support.
    const QString support = QFileInfo(QStringLiteral(__FILE__)).absolutePath();
    return QDir(support).absoluteFilePath(QStringLiteral("../../../shared/corpus/") + kind);
}

} // namespace scribane::testing
