#pragma once
// What a save that raised left on disk. Word writes a new file and puts it
// in place of the document in one step, so the name holds either the file
// the job had before the save (not saved) or another one (the save's). The
// identity of the file is taken just before the save and compared with what
// the name holds after it.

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
    bool sameContents(const FileIdentity& other) const
    {
        return size == other.size && modifiedSeconds == other.modifiedSeconds
               && modifiedNanoseconds == other.modifiedNanoseconds;
    }
};

enum class SaveOutcome {
    NotSaved, // the file from before the save is in place, untouched
    Saved,    // another file took its place: the one the save wrote
    Unknown,  // the name holds nothing readable, or the same file changed
};

// What `fileName` holds after a save that raised, `before` being its
// identity just before the save.
SaveOutcome saveOutcome(const std::optional<FileIdentity>& before, const QString& fileName);

} // namespace scribane
