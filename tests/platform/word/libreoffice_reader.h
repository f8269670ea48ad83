#pragma once
// Headless LibreOffice as an independent reader of saved documents: the text
// it converts a document to. Tests skip where LibreOffice is not installed.

#include "docx_fixture.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace scribane::word::test {

// The soffice program, or "" when LibreOffice is not installed.
inline QString libreOfficeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

// The document's text as LibreOffice reads it ("" when the conversion failed).
inline QString libreOfficeText(const QString& soffice, const QString& file, const QTemporaryDir& work)
{
    QProcess process;
    process.start(soffice, {QStringLiteral("--headless"),
                            QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                            QStringLiteral("--convert-to"), QStringLiteral("txt:Text"), QStringLiteral("--outdir"),
                            work.filePath(QStringLiteral("out")), file});
    if (!process.waitForFinished(120000))
        return QString();
    const QString name = QFileInfo(file).completeBaseName() + QStringLiteral(".txt");
    return QString::fromUtf8(readFile(work.filePath(QStringLiteral("out/") + name)));
}

} // namespace scribane::word::test
