#pragma once
// Files written whole: the new content goes to a file of its own in the
// target's folder (unnamed where the file system allows it), every write and
// the close are checked, the data is synced to the disk and only then does
// the new file take the target's name, in one rename. Anything that fails
// leaves the old file as it was and nothing beside it, and says why.
//
// A target that is a symbolic link is replaced where the link points; a file
// replaced keeps its mode (and its owner and group where the process may set
// them); a new file gets the mode the umask gives, or 0600 when it is to be
// the user's alone.

#include <QByteArray>
#include <QString>

#include <functional>

namespace scribane::platform {

enum class NewFileMode { Default, OwnerOnly };

class WholeFile {
public:
    explicit WholeFile(QString fileName, NewFileMode mode = NewFileMode::Default);
    ~WholeFile(); // drops what was written unless committed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Starts the new file. False (errorString says why) when it cannot be made.
    bool open();
    // The descriptor of the new file, for writers that write it themselves
    // (they then report their own failures through fail()); -1 before open.
    int handle() const { return FFd; }
    // Writes all of `bytes`; false on any failure, after which nothing more
    // is written and commit() fails.
    bool write(const char* data, qsizetype size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // Marks the new file failed with `reason` (a writer of the descriptor's).
    void fail(const QString& reason);
    // Syncs, closes and puts the new file in place. False, the old file kept,
    // when anything failed on the way.
    bool commit();
    // Drops the new file.
    void cancel();

    // The target's name once symbolic links are followed.
    QString targetName() const { return FTarget; }
    // Why the last step failed ("No space left on device"...).
    QString errorString() const { return FError; }

private:
    bool setFailure(const QString& reason);
    bool setSystemFailure(int error);

    QString FFileName;
    QString FTarget;
    NewFileMode FMode;
    int FFd = -1;
    QByteArray FTempName; // the named temporary file, when there is one
    bool FReplacing = false;
    bool FFailed = false;
    QString FError;
};

// Writes `bytes` whole to `fileName` (see WholeFile). An empty text when it
// was written; otherwise why not, the old file kept.
QString writeWholeFile(const QString& fileName, const QByteArray& bytes, NewFileMode mode = NewFileMode::Default);

// The file a name ends at once symbolic links are followed (absolute); the
// name itself when it is no link (or links too deep).
QString followLinks(const QString& fileName);

// Syncs the folder holding `fileName` (its target once symbolic links are
// followed), so a rename into it is on the disk. An empty text when it was
// synced; otherwise why not.
QString syncFolderOf(const QString& fileName);

// What reaches the disk, step by step, for a test that checks the order (or
// stops a process at a step): the new file's data synced, the new file named
// beside its target (the path is that name), the rename (or exchange) into
// the target's name, a folder synced. Document saves and backup copies tell
// their steps too.
enum class DiskStep { FileSynced, Renamed, FolderSynced, Named };
using DiskStepListener = std::function<void(DiskStep step, const QString& path)>;
// Installs `listener` (empty: none) for every thread; returns the one before.
DiskStepListener setDiskStepListener(DiskStepListener listener);
// Tells the listener, if any, of a step.
void tellDiskStep(DiskStep step, const QString& path);

} // namespace scribane::platform
