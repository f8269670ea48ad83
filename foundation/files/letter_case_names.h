#pragma once
// Names compared with the letters a to z upper-cased on both sides (other
// letters as they are), the way a job meets the document it resumes after:
// a name typed in another case still names the same document.

#include <QString>

namespace scribane {

bool SameNameButForLetterCase(const QString& a, const QString& b);

// Whether a regular file has `path` as its name but for the letter case of
// a to z in any of its parts.
bool FileExistsButForLetterCase(const QString& path);

// Meets the names a scan offers against the name of the document a stopped
// job was in. Where a file has exactly that name, only that file is the
// document: met under that name, or under a name that differs only in
// letter case on a file system that makes both one file; another file whose
// name differs only in case is another document. Where no file has the
// exact name (a name typed in another case), any name that is the same but
// for the letter case of a to z is. Whether the exact name exists is asked
// once, when the object is made.
class TRestartNameMatch {
public:
    explicit TRestartNameMatch(const QString& restartName);
    bool matches(const QString& fileName) const;

private:
    QString FName;
    bool FExactExists = false;
    unsigned long long FDevice = 0;
    unsigned long long FInode = 0;
};

} // namespace scribane
