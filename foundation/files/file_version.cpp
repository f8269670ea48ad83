/*
 * Reports a file's version as text and as four numbers. Only the running program's own file has a
 * version, the build-time constant; any other path gives an error code or empty text.
 */
#include "foundation/files/file_version.h"

#include "foundation/files/environment.h"
#include "foundation/logging/message_log.h"
#include "foundation/text/format.h"

#include <QFileInfo>
#include <QStringList>

namespace scribane {

QString GetModuleFileNameLong()
{
    return environment()->programFilePath();
}

QString GetFileVersionText(const QString& fileName, int* major, int* minor, int* release, int* build,
                           bool errorCodes)
{
    // With errorCodes every number starts at 255, and a success overwrites only the parts the
    // version text has: "1.2.3" leaves build at 255.
    int numbers[4] = {0, 0, 0, 0};
    if (errorCodes)
        numbers[0] = numbers[1] = numbers[2] = numbers[3] = 255;
    QString text;
    // Writes each number to its out pointer when that pointer is not null, then returns the text;
    // every exit goes through it.
    const auto deliver = [&] {
        if (major) *major = numbers[0];
        if (minor) *minor = numbers[1];
        if (release) *release = numbers[2];
        if (build) *build = numbers[3];
        return text;
    };
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists()) {
        writeMessageLog(MessageLogLevel::Error, Format(QStringLiteral("File \"%s\" not found"), {fileName}));
        if (errorCodes)
            text = QStringLiteral("-2.1");
        return deliver();
    }
    // Canonical paths resolve links and "..", so another name for the program file still matches
    // it.
    if (info.canonicalFilePath() != QFileInfo(GetModuleFileNameLong()).canonicalFilePath()) {
        writeMessageLog(MessageLogLevel::Error,
                        QStringLiteral("GetFileVersionInfoSizeW failed: %1 has no version information").arg(fileName));
        if (errorCodes)
            text = QStringLiteral("-2.4");
        return deliver();
    }
    text = QStringLiteral(SCRIBANE_FILE_VERSION);
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < 4 && i < parts.size(); ++i)
        numbers[i] = parts[i].toInt();
    return deliver();
}

} // namespace scribane
