/*
 * Small string and path helpers: raising a formatted error, trimming a character, searching a
 * list, picking a free backup name, and finding the shared all-users and public documents folders.
 * The folder lookups read their variables through environment(), so an installed test environment
 * steers them. GetAllUsersFolder is the base that both the write hint and the documents folder
 * build on.
 */
#include "foundation/files/common_utils.h"

#include "foundation/files/environment.h"
#include "foundation/files/file_dates.h"
#include "foundation/files/paths.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace scribane {

void RaiseFmt(const QString& format, const FormatArgs& args)
{
    throw Exception(Format(format, args));
}

QString StripChar(const QString& text, QChar character)
{
    QString result = text;
    // Each end loses at most one character: with ', "''a''" gives "'a'", and a lone "'" gives ""
    // because the end check then sees an empty string.
    if (result.startsWith(character))
        result.remove(0, 1);
    if (result.endsWith(character))
        result.chop(1);
    return result;
}

int IndexOfText(const QStringList& list, const QString& text, bool caseSensitive)
{
    const Qt::CaseSensitivity sensitivity = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int i = 0; i < list.size(); ++i) {
        // A match is containment, not equality, so "src" finds "old_src_dir".
        if (list[i].contains(text, sensitivity))
            return i;
    }
    return -1;
}

QString GetBackupFileName(const QString& file, const QString& folder)
{
    QString target = folder.isEmpty() ? extractFilePath(file) : includeTrailingPathDelimiter(folder);
    // Only a given folder is created; the file's own folder is left as it is.
    if (!folder.isEmpty())
        ForceFolder(target);
    const QString base = target + extractFileName(file);
    QString candidate = base + QStringLiteral(".old");
    // The first free name wins: for file "a", with "a.old" and "a.1.old" present, the result is
    // "a.2.old".
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = base + QLatin1Char('.') + QString::number(n) + QStringLiteral(".old");
    return candidate;
}

QString GetAllUsersFolder()
{
    const auto env = environment();
    QString folder = env->variable(QStringLiteral("ALLUSERSPROFILE"));
    if (folder.isEmpty()) {
        // Unset or empty (cron, ssh and service runs), the XDG default applies.
        QString dataDirs = env->variable(QStringLiteral("XDG_DATA_DIRS"));
        if (dataDirs.isEmpty())
            dataDirs = QStringLiteral("/usr/local/share:/usr/share");
        const QStringList dirs = dataDirs.split(u':', Qt::SkipEmptyParts);
        for (const QString& dir : dirs)
            if (dir.startsWith(u'/')) {
                folder = dir;
                break;
            }
    }
    if (folder.isEmpty())
        throw Exception(QStringLiteral("ALLUSERSPROFILE environment variable not set."));
    return includeTrailingPathDelimiter(folder);
}

QString AllUsersFolderWriteHint(const QString& fileName)
{
    QString folder;
    try {
        folder = GetAllUsersFolder();
    } catch (const Exception&) {
        return {};
    }
    // A plain string-prefix test decides whether the file lies in the folder. The hint is returned
    // only then, and only when access() denies writing to the folder.
    if (!fileName.startsWith(folder) || ::access(QFile::encodeName(folder).constData(), W_OK) == 0)
        return {};
    return QStringLiteral(" The all-users folder \"%1\" is not writable by this user; "
                          "set ALLUSERSPROFILE to a folder that is.")
        .arg(folder);
}

QString GetCommonDocumentsFolder()
{
    const QString publicFolder = environment()->variable(QStringLiteral("PUBLIC"));
    const QString base = publicFolder.isEmpty() ? GetAllUsersFolder() : includeTrailingPathDelimiter(publicFolder);
    return base + QStringLiteral("Documents/");
}

} // namespace scribane
