#pragma once
// What a save left on disk, and so what the job reports of the document. Word
// writes a new file and puts it in place of the document in one step, so the
// name holds the file the job opened (nothing was written), the save's own
// new file (saved), or something else: another program's file renamed in,
// the opened file written over in place, or nothing at all. Only the save's
// own file makes a saved document; the job knows it by the identity Word
// gives of the file it made (the document's LastSaveFile, or the record the
// save left in the program's data folder when Word ended during the call).

#include "platform/system/made_file_record.h"

#include <QString>

#include <optional>
#include <sys/types.h>

namespace scribane {

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t modifiedSeconds = 0;
    long modifiedNanoseconds = 0;
    // The names the file has (hard links), this one among them.
    nlink_t links = 1;

    // The file a name leads to (through symbolic links); none when it cannot be read.
    static std::optional<FileIdentity> of(const QString& fileName);
    bool sameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    bool isFile(const platform::FileKey& key) const { return device == key.device && inode == key.inode; }
    bool sameContents(const FileIdentity& other) const
    {
        return size == other.size && modifiedSeconds == other.modifiedSeconds
               && modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

// How the call to Save ended.
enum class SaveEnding {
    Returned, // Word said it saved
    Raised,   // Word raised, with a message of its own
    HostLost, // Word's process ended or stopped answering during the call
};

enum class SaveOutcome {
    Saved,      // the save's own file is under the name
    NotWritten, // the opened file is under the name, untouched
    Unknown,    // anything else: another file, the opened one changed, none
};

// Which file a save made, as Word (or the record the save left) tells it.
struct SaveFile {
    bool told = false; // Word tells which file its saves make
    std::optional<platform::FileKey> file; // none: the save made no file
};

// What `fileName` holds after a save that ended as `ending`: `opened` is the
// identity of the file the job had before the save, `saveFile` the file the
// save made. Only a Word that returned and cannot tell which file it made is
// taken at its word when another file than the opened one stands there.
SaveOutcome saveOutcome(SaveEnding ending, const std::optional<FileIdentity>& opened, const SaveFile& saveFile,
                        const QString& fileName);

} // namespace scribane
