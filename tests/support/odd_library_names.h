#pragma once
// A SharePoint library whose folder and documents are named with spaces,
// accented, Cyrillic and CJK letters and "&<>,#%, and what a server's disk
// holds below such a library.

#include <QDir>
#include <QDirIterator>
#include <QString>
#include <QStringList>

namespace scribane::test {

// The library folder, below a server's WebDAV folder.
inline QString OddLibraryFolder()
{
    return QStringLiteral("Biblioth\u00e8que \u00f1 #&%");
}

// Documents below the library, as the server's disk holds them.
inline QStringList OddLibraryDocuments()
{
    return {
        QStringLiteral("R\u00e9 sum\u00e9 \"A&B\" <1>,#2 50%.docx"),
        QStringLiteral("Dossier \u00f1 #&%/R\u00e9 sum\u00e9 \"A&B\" <1>,#2 50%.docx"),
        QStringLiteral("Dossier \u00f1 #&%/\u0414\u043e\u0433\u043e\u0432\u043e\u0440 & \u5951\u7d04 #3 100%.docx"),
        QStringLiteral("Dossier \u00f1 #&%/a,b <c> %20 %23.docx"),
    };
}

// Every file below `folder` on the server's disk, hidden ones too, sorted,
// but for apache's own property store of each folder (".DAV", which
// mod_dav_fs keeps for each file written through it and never lists).
inline QStringList FilesOnDiskBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(folder).relativeFilePath(it.next());
        if (!file.startsWith(QLatin1String(".DAV/")) && !file.contains(QLatin1String("/.DAV/")))
            files << file;
    }
    files.sort();
    return files;
}

} // namespace scribane::test
