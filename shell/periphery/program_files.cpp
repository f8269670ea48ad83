/*
 * Finds text files in the program folder and reads them. ProgramFolderFile tolerates letter-case
 * differences in file names. ReadProgramText enforces a size limit before it decodes the bytes.
 */
#include "shell/periphery/program_files.h"

#include "foundation/context/registration.h"
#include "foundation/text/ansi_text_file.h"
#include "foundation/text/format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace scribane {

QString ProgramFolderFile(const QString& name)
{
    const QString folder = TRegistration::GetApplicationFolder();
    const QString exact = folder + name;
    // An exact match is returned first, so the folder is listed only when the spelling differs.
    if (QFileInfo(exact).isFile())
        return exact;
    // Hidden files count too, and the list is sorted by name, so the first case-insensitive match
    // wins.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& candidate : names)
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return folder + candidate;
    // Returning the path that does not exist lets callers report the name they asked for.
    return exact;
}

QString ReadProgramText(const QString& fileName, qint64 maxSize)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(Format(QStringLiteral("Cannot open file \"%s\". %s"), {fileName, file.errorString()}));
    if (file.size() > maxSize)
        throw EReadError(Format(QStringLiteral("The file \"%s\" is too large"), {fileName}));
    // Reading one byte past the limit catches a file that grew after the size check at the line
    // above.
    const QByteArray bytes = file.read(maxSize + 1);
    if (file.error() != QFileDevice::NoError)
        throw EReadError(Format(QStringLiteral("Cannot read file \"%s\". %s"), {fileName, file.errorString()}));
    if (bytes.size() > maxSize)
        throw EReadError(Format(QStringLiteral("The file \"%s\" is too large"), {fileName}));
    return DecodeAnsiText(bytes);
}

} // namespace scribane
