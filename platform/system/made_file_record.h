#pragma once
// A record, kept in the program's own data folder, of each file the program
// makes beside a user's file before it puts it in place (a save's new
// document, a backup copy): the name the file has or will have, which file it
// is (device and inode, taken once it is made) and which file of the user's a
// name exchange puts under that name. It is written before the file gets its
// name, so a process killed at any step leaves a record of what it may have
// left, on any file system, extended attributes or not; the next run removes
// a file under a recorded name only while it is still the file recorded.
//
// A record belongs to the process that holds its lock (flock): while that
// process lives the record is left alone. The records live in
// "<data folder>/Quorvel/Scribane/Made files", the data folder being
// LOCALAPPDATA, APPDATA, XDG_DATA_HOME or ~/.local/share, as the program's
// other data.

#include <QString>

#include <optional>

#include <sys/stat.h>
#include <sys/types.h>

namespace scribane::platform {

// Which file: the device and inode a name leads to.
struct FileKey {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileKey& other) const = default;
    static FileKey of(const struct stat& status) { return FileKey{status.st_dev, status.st_ino}; }
    // The file `fd` is open on; none when fstat fails.
    static std::optional<FileKey> ofDescriptor(int fd);
    // The file `path` leads to (symbolic links followed); none when there is none.
    static std::optional<FileKey> ofPath(const QString& path);
    // "<device>:<inode>", and back (none for any other text).
    QString text() const;
    static std::optional<FileKey> fromText(const QString& text);
};

class MadeFileRecord {
public:
    MadeFileRecord() = default;
    // The record goes with the object (end()).
    ~MadeFileRecord();
    MadeFileRecord(const MadeFileRecord&) = delete;
    MadeFileRecord& operator=(const MadeFileRecord&) = delete;

    // Starts the record of a file made to be put in place of `target` (its
    // absolute name), forgetting what an earlier start noted. False when the
    // record cannot be written (the data folder cannot be made or written):
    // the other notes then do nothing.
    bool begin(const QString& target);
    // Each note is written before the step it tells of, or right after a
    // step that gives what it holds.
    void noteName(const QString& path);   // the name the file is about to get
    void noteMade(int fd);                // the file, once made
    void noteReplaced(const struct stat& replaced); // the user's file an exchange will put under the name
    // The file made, once noted.
    std::optional<FileKey> made() const { return FMade; }
    bool isKept() const { return FFd >= 0; }
    // Removes the record: the file it tells of is in place or gone.
    void end();

private:
    void write();

    int FFd = -1;
    QString FPath; // the record file
    QString FTarget;
    QString FName;
    std::optional<FileKey> FMade;
    std::optional<FileKey> FReplaced;
};

// The folder of the records ("" when no data folder is known).
QString madeFileRecordFolder();
// Places the records elsewhere ("" gives back the data folder's), for tests.
void setMadeFileRecordFolder(const QString& folder);

// The name a file put in place of `path` takes: symbolic links resolved (a
// dangling one to where it points), the folder made absolute. Records name
// their targets so.
QString resolvedTargetName(const QString& path);

// The file last made to be put in place of `target` (its absolute name, as
// begin was given it), by any process's record; none when no record names
// `target`.
std::optional<FileKey> recordedMadeFile(const QString& target);

// Removes, for each record no live process holds, the file under its name
// when that file is still the one recorded (the file made, or the user's file
// an exchange put there), and then the record. Returns how many files went.
int removeRecordedLeftovers();

} // namespace scribane::platform
