#pragma once
// A WordprocessingML package on disk: opened read-only through one file
// descriptor, its parts inflated and parsed only when first asked for, and
// saved through a temporary file beside the target that replaces it only when
// complete. Unchanged entries are copied compressed, byte for byte.

#include "platform/system/made_file_record.h"
#include "platform/word/package/file_hold.h"
#include "platform/word/package/relationships.h"
#include "platform/word/package/xml_part.h"
#include "platform/zip/deflate.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct zip;
struct zip_stat;

namespace scribane::word {

struct PackageSealing;

class Package {
public:
    // Bounds on what reading a package may inflate, against compression
    // bombs. Each is checked from the central directory before an entry is
    // inflated, and no entry is inflated past its recorded size.
    struct InflationLimits {
        // The inflated size of all the entries one document reads (each
        // entry counted once). Memory use is a small multiple of it, about
        // 2 GiB at the bound; real documents hold a few MiB of XML, rarely
        // more than 100 MiB.
        quint64 totalBytes = quint64(512) << 20;
        // One entry's inflated size against its compressed size, for
        // entries larger than `ratioFloor`. Real parts deflate at up to
        // about 40 to 1, long runs of identical empty paragraphs or table
        // rows at up to about 350 to 1; deflate cannot pass about 1030 to 1,
        // where bombs sit.
        quint64 ratio = 500;
        quint64 ratioFloor = quint64(1) << 20;
    };
    static InflationLimits inflationLimits();
    // Applies to packages opened afterwards.
    static void setInflationLimits(const InflationLimits& limits);

    // Opens `path`; raises (EOleException) "Unable to read file" when the
    // system cannot read it, and a message naming the document otherwise. A
    // package with a password to open is decrypted in memory with
    // `password`; a wrong or empty one raises "The password is incorrect.".
    static std::unique_ptr<Package> open(const QString& path, const QString& password = QString());
    // A new blank document that has no file yet.
    static std::unique_ptr<Package> createBlank();
    ~Package();
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // The full path ("" for a blank document never saved).
    const QString& path() const { return FPath; }
    const QString& mainPartName() const { return FMainPart; }
    QString mainContentType() const { return contentType(FMainPart); }

    // Entry names in package order.
    QStringList entryNames() const;
    bool hasPart(const QString& name) const { return findEntry(name) >= 0; }
    // The content type of a part ("" when none applies).
    QString contentType(const QString& partName) const;
    // The part parsed (on first use); null when the package lacks it. A part
    // that is not well-formed raises.
    XmlPart* part(const QString& name);
    // The stored bytes of a part, inflated; raises when unreadable.
    QByteArray partBytes(const QString& name);
    // The relationships of a part ("" for the package's own).
    const Relationships& relationships(const QString& partName);
    // The part a relationship of `sourcePart` points to, or "" (external,
    // missing, or not in the package).
    QString relatedPart(const QString& sourcePart, const Relationship& relationship) const;
    // The first part related to `sourcePart` by type name ("settings", ...).
    QString relatedPartOfType(const QString& sourcePart, const QString& typeName);

    // Replaces the bytes of a part that is not parsed (or adds a new part,
    // which is written last).
    void setPartBytes(const QString& name, const QByteArray& bytes);

    // Drops a part (and its relationships part) from the package, with the
    // relationships of `sourcePart` that point to it and its content-type override.
    void removePart(const QString& name, const QString& sourcePart);
    // Gives a part a content-type override.
    void setContentType(const QString& partName, const QString& contentType);

    // How many parts have been parsed so far.
    int parsedPartCount() const { return FParsedCount; }
    // Whether any part was changed since open or the last save.
    bool isChanged() const;

    // Whether the package has a password to open. Such a package is saved
    // encrypted again, with the same password and kind of encryption; its
    // decrypted bytes stay in memory (the new package is written to an
    // anonymous memory file, never to the folder or a temporary folder).
    bool isEncrypted() const { return FSealing != nullptr; }
    // Gives the package the password to open `password` from its next save
    // on (agile encryption: AES-256, SHA-512, 100,000 spins).
    void encryptWith(const QString& password);

    // Writes the package to `path` (its own path when empty). An unchanged
    // package is not written to its own path. Raises naming the document on
    // failure, leaving the target untouched and the package changed: also
    // when another program changed the file since it was opened, when another
    // session holds the target for editing, and when the new file cannot get
    // the owner, group, mode and extended attributes of the one it replaces.
    // `then` Close: the package is about to be discarded (a Close that
    // saves first), so it is not read again from the new file.
    enum class AfterSave { ReadAgain, Close };
    void save(const QString& path = QString(), AfterSave then = AfterSave::ReadAgain);
    // The new file the last save made, from the moment it was made (before
    // it had a name): what stands under the document's name after a save
    // that raised is the save's own file only when it is this one. None
    // before a save made a file.
    std::optional<platform::FileKey> lastSaveFile() const { return FLastSaveFile; }

    // Whether the file had its owner-write bit when opened (a blank package: true).
    bool ownerMayWrite() const { return !FHold.isAttached() || FHold.ownerMayWrite(); }
    // Marks the file open for editing, so that other sessions open it
    // read-only. False when another session holds the file already.
    bool holdForEditing();
    // Whether `path` names this package's own file.
    bool isOwnFile(const QString& path) const;

private:
    struct Entry;
    Package();
    void openZip(int fd, bool fromMemory);
    // The package the compound file open as `fd` (of `fileSize` bytes) holds
    // encrypted in a stream of `encryptedSize` bytes, decrypted.
    static std::unique_ptr<Package> openEncrypted(int fd, const QString& path, qint64 encryptedSize, quint64 fileSize,
                                                  const QString& password);
    // Writes the new package encrypted to `fd`; `plain` receives it decrypted.
    void writeSealedArchive(int fd, const std::vector<std::optional<zip::Deflated>>& fresh, QByteArray* plain);
    void readIndex();
    void readMainPart();
    qsizetype findEntry(const QString& name) const;
    QByteArray readEntry(qsizetype entry);
    // Raises when inflating the entry would pass a bound of FLimits.
    void checkInflation(const Entry& entry, const struct zip_stat& status) const;
    [[noreturn]] void raiseDamaged(const QString& cause) const;
    // Every changed entry deflated (by entry, none for those that stay as
    // stored); `anyChange` tells whether any entry differs from the stored one.
    std::vector<std::optional<zip::Deflated>> deflateChangedEntries(bool* anyChange);
    // Writes the new package to the empty file `fd`: the entries in `fresh`
    // as given, every other one copied as it is stored.
    void writeArchive(int fd, const std::vector<std::optional<zip::Deflated>>& fresh);
    void restoreDataDescriptorsInFile(int fd, const QSet<QByteArray>& described);
    // False when the stored entry's recorded size or CRC shows that `bytes`
    // differ from it; true when only a byte comparison can tell.
    bool mayEqualStored(const Entry& entry, const QByteArray& bytes);
    // The archive the stored entries are read from: after a save, the new
    // file, read when first needed. Raises when it cannot be read.
    struct zip* storedArchive();
    // Reads the package again from the new file `fd` (locked), saved to
    // `path`, which it is known by as `shownPath`.
    // An encrypted package is read again from `plain`, its new bytes decrypted.
    void reopen(int fd, const QString& path, const QString& shownPath, QByteArray plain = QByteArray());
    // Raises when another program wrote the opened file since it was opened.
    void checkUnchangedElsewhere() const;
    // The message ("" for none) why saving to `target`, known as `shownName`,
    // would lose another program's or session's version.
    QString changedSinceOpen(const QString& target, bool ownFile, const QString& shownName) const;

    QString FPath;
    QString FMainPart;
    struct zip* FZip = nullptr; // null after a save until storedArchive() reads the new file
    QString FSavedPath; // the file saved to, while FZip waits to be read from it
    FileHold FHold; // the opened file; held locked while open for editing
    std::optional<platform::FileKey> FLastSaveFile;
    // The record of the last save's new file, kept while the package lives:
    // a process that ends during or right after a save leaves it, for the
    // caller to tell its save's file and for the next run to clean up.
    platform::MadeFileRecord FSaveRecord;
    QByteArray FMemory; // the bytes of a package opened from memory (or decrypted)
    std::unique_ptr<PackageSealing> FSealing; // how an encrypted package is encrypted again
    bool FSealingChanged = false; // a password given since the last save
    std::vector<std::unique_ptr<Entry>> FEntries;
    QHash<QString, qsizetype> FIndex; // lower-case name -> entry
    QHash<QString, QString> FDefaults;  // extension (lower case) -> content type
    QHash<QString, QString> FOverrides; // lower-case part name -> content type
    // The relationships read of each part, with the edits count of its
    // relationships part when read from the parsed form (0: as stored).
    struct KnownRelationships {
        std::shared_ptr<Relationships> items;
        qsizetype entry = -1; // the relationships part (-1: none)
        quint64 edits = 0;
    };
    QHash<QString, KnownRelationships> FRelationships;
    std::vector<std::shared_ptr<Relationships>> FOutdatedRelationships; // still referred to, maybe
    QHash<std::pair<QString, QString>, QString> FRelatedOfType; // (source part, type name) -> part
    // Drops what was read of the relationships parts after one changed.
    void forgetRelationships();
    int FParsedCount = 0;
    // Encrypted entries stored with a data descriptor (unknown for
    // archives whose central directory the package does not read itself).
    // For a package read from a file, read from it when a save first meets
    // an encrypted entry.
    std::optional<QSet<QByteArray>> FDescriptorEntries = QSet<QByteArray>();
    bool FDescriptorEntriesRead = true;
    InflationLimits FLimits;
    quint64 FInflated = 0; // inflated size of the entries read so far
};

} // namespace scribane::word
