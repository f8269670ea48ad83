/*
 * Compares names ignoring only the case of a to z, and finds files on disk under such names by
 * walking a path one part at a time. It also matches scanned names against a restart name, using
 * the device and inode to tell whether two spellings reach one file.
 */
#include "foundation/files/letter_case_names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace scribane {

namespace {

QChar upperAToZ(QChar c)
{
    // Only ASCII letters are folded, so "é" and "É" stay different.
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c;
}

// The entry of `folder` named `name` but for letter case; the exact name
// first, empty when none.
// The device and inode of the regular file a name leads to (through
// symbolic links); false when there is none.
bool regularFileIdentity(const QString& path, unsigned long long& device, unsigned long long& inode)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    device = status.st_dev;
    inode = status.st_ino;
    return true;
}

QString entryButForLetterCase(const QString& folder, const QString& name)
{
    // The exact spelling is tried before the folder is listed, so a folder holding both "A" and
    // "a" yields the one asked for.
    if (QFileInfo::exists(QDir(folder).filePath(name)))
        return name;
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (SameNameButForLetterCase(entry, name))
            return entry;
    return QString();
}

} // namespace

bool SameNameButForLetterCase(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (upperAToZ(a[i]) != upperAToZ(b[i]))
            return false;
    return true;
}

bool FileExistsButForLetterCase(const QString& path)
{
    if (QFileInfo(path).isFile())
        return true;
    // A relative path that is not a file as written is not searched any further.
    if (!QDir::isAbsolutePath(path))
        return false;
    // cleanPath resolves ".." in the text before the walk, and each part is looked up within the
    // folder found so far, from the root: "/TMP/x.TXT" can resolve to "/tmp/x.txt".
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString found = QStringLiteral("/");
    for (const QString& part : parts) {
        const QString entry = entryButForLetterCase(found, part);
        if (entry.isEmpty())
            return false;
        found = QDir(found).filePath(entry);
    }
    return QFileInfo(found).isFile();
}

TRestartNameMatch::TRestartNameMatch(const QString& restartName)
    : FName(restartName)
{
    // The exact file's identity is captured once, so a file made later under the exact name is not
    // noticed by matches.
    FExactExists = !restartName.isEmpty() && regularFileIdentity(restartName, FDevice, FInode);
}

bool TRestartNameMatch::matches(const QString& fileName) const
{
    if (!SameNameButForLetterCase(fileName, FName))
        return false;
    // With no exact file, any case variant matches; otherwise another spelling must reach the same
    // device and inode.
    if (!FExactExists || fileName == FName)
        return true;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    return regularFileIdentity(fileName, device, inode) && device == FDevice && inode == FInode;
}

} // namespace scribane
