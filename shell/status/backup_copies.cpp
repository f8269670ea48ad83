/*
 * Makes, lists, removes and restores the backup copies of the documents one job saves. backupFile
 * picks a name for the copy: beside the document, named apart by backupNameFor when another
 * document of the job already holds that name, or in a fresh folder for a SharePoint document. It
 * copies through CopyFileReplacing and indexes the entry. removeAll and restoreAll walk the
 * entries and then clear or rebuild the two look-ups under FLock. CopyFileReplacing writes a
 * temporary file in the destination's folder, syncs it, names it and renames it over the
 * destination, and keeps a record of it throughout.
 */
#include "shell/status/backup_copies.h"

#include "foundation/context/registration.h"
#include "foundation/files/environment.h"
#include "foundation/files/private_folder.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "platform/rtl/exception.h"
#include "platform/system/made_file_record.h"
#include "platform/system/own_temporary_files.h"
#include "platform/system/whole_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane {

namespace {

QString absolutePath(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

// A document's key among the first entries: its path and SharePoint address.
QString entryKey(const QString& absoluteFile, const QString& sharePointUrl)
{
    // A NUL cannot occur in a path, so two different path and address pairs never join into the
    // same key.
    return absoluteFile + QChar(u'\0') + sharePointUrl;
}

bool renameReplacing(const QString& from, const QString& to)
{
    // std::rename replaces an existing destination in one step on POSIX, where QFile::rename would
    // refuse to overwrite.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

QString BackupFileName(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last slash counts. "/a/report.docx" gives "/a/report.bak", and
    // "/a.b/readme" (dot at 2, slash at 4) gives "/a.b/readme.bak".
    const QString stem = dot > slash ? fileName.left(dot) : fileName;
    return stem + QStringLiteral(".bak");
}

QString SharePointBackupFolder()
{
    if (const TRegistration* context = GetRegistrationOrNil())
        return context->userDataFolder() + QStringLiteral("SharePoint backups/");
    return PrivateTempFolder() + QStringLiteral("SharePoint backups/");
}

namespace {

// A new folder of its own below the SharePoint backup folder; empty when
// none can be made.
QString newSharePointBackupFolder()
{
    try {
        const QString parent = SharePointBackupFolder();
        EnsurePrivateFolder(parent);
        // Folder names are the UTC second plus a counter (stamp-1, stamp-2, ...). The exists check
        // and mkdir's failure on an existing name keep two backups made in the same second apart.
        const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (int n = 1; n < 100000; ++n) {
            const QString folder = parent + stamp + QLatin1Char('-') + QString::number(n);
            // Owner-only permissions, the same as 0700.
            if (!QFileInfo::exists(folder) && QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
                return folder + QLatin1Char('/');
        }
    } catch (const Exception& e) {
        // Exceptions from making the parent folder are logged and end in an empty result, on which
        // backupFile falls back to a name beside the working copy.
        DefaultLogger()->logError(QStringLiteral("no folder for the backup copy of a SharePoint document"), &e);
    }
    return QString();
}

} // namespace

namespace {

QString randomCopyName(const QString& folder)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = folder + QLatin1Char('/') + QLatin1String(platform::CopyNamePrefix);
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return name;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        // write may write fewer bytes than asked, so the loop advances by what was written. EINTR
        // retries, and a zero write counts as failure so the loop cannot spin.
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

int RemoveOldBackupFolders(const QString& folder, int days, const QDateTime& now)
{
    // Zero or negative days keeps every folder.
    if (days <= 0)
        return 0;
    const QDateTime limit = now.addDays(-days);
    int removed = 0;
    // Hidden is included so that dot-named folders are pruned too; QDir::Dirs leaves plain files
    // out.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // Links are skipped so that the removal never reaches into what a link points to. With
        // days 30, a folder last modified 31 days before now goes and one modified 29 days before
        // stays.
        if (entry.isSymLink() || entry.lastModified() >= limit)
            continue;
        if (QDir(entry.absoluteFilePath()).removeRecursively())
            ++removed;
        else
            DefaultLogger()->logWarning(QStringLiteral("The old backup copies in %s cannot be removed"),
                                        {entry.absoluteFilePath()});
    }
    return removed;
}

void StartSharePointBackups(bool backupsMade)
{
    const QString folder = SharePointBackupFolder();
    const TRegistration* context = GetRegistrationOrNil();
    // Without a registration the default period applies.
    const int days = context ? context->SharePointBackupDays() : TRegistration::DefaultSharePointBackupDays;
    // Pruning runs on every call; backupsMade only decides the log line that names the folder.
    if (const int removed = RemoveOldBackupFolders(folder, days, environment()->now()); removed > 0)
        DefaultLogger()->logInfo(QStringLiteral("Removed %d backup copies of SharePoint documents older than %d days "
                                                "from %s"),
                                 {removed, days, folder});
    if (!backupsMade)
        return;
    if (days > 0)
        DefaultLogger()->logInfo(QStringLiteral("Backup copies of SharePoint documents are kept in %s and removed "
                                                "after %d days (SharePointBackupDays in application.data)"),
                                 {folder, days});
    else
        DefaultLogger()->logInfo(QStringLiteral("Backup copies of SharePoint documents are kept in %s for good "
                                                "(SharePointBackupDays in application.data is 0)"),
                                 {folder});
}

bool CopyFileReplacing(const QString& source, const QString& destination)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The copy has no name until it is whole, where the filesystem allows: a
    // copy cut short (the program killed) leaves nothing. Elsewhere its name
    // is marked as ours, and the leftovers of copies cut short go first. Once
    // named it is marked as ours until it is in place, so that a copy cut
    // short at any step leaves nothing that is not known for ours.
    // The record of the copy, in the program's data folder, names it from
    // before it has a name, on file systems without extended attributes too;
    // it goes when the copy is in place or gone.
    const QString folder = QFileInfo(destination).absolutePath();
    platform::MadeFileRecord record;
    // The record starts before any file exists, under the destination's resolved name, so a run
    // cut short at any later step can still be traced.
    record.begin(platform::resolvedTargetName(destination));
    QString named;
    int fd = platform::openUnnamedFile(folder, 0600);
    // A negative descriptor means the filesystem gave no unnamed file; marked records that the
    // named, marked route was taken.
    const bool marked = fd < 0;
    if (marked) {
        platform::removeStaleOwnFiles(folder);
        // Up to 16 random names. A name already taken (EEXIST) tries another, and any other error
        // gives up at once.
        for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
            named = randomCopyName(folder);
            record.noteName(named);
            fd = platform::createMarkedFile(named, 0600);
            if (fd < 0 && errno != EEXIST)
                return false;
        }
        if (fd < 0)
            return false;
    }
    record.noteMade(fd);
    // Removes the named temporary, if there is one, closes the descriptor and gives false, so
    // every failure exit after this point leaves no file behind under a name.
    const auto abandon = [&] {
        if (!named.isEmpty())
            ::unlink(QFile::encodeName(named).constData());
        ::close(fd);
        return false;
    };
    char buffer[65536];
    for (;;) {
        const qint64 read = in.read(buffer, sizeof buffer);
        if (read < 0)
            return abandon();
        if (read == 0)
            break;
        if (!writeAll(fd, buffer, read))
            return abandon();
    }
    struct stat status {};
    // The source's permission bits (the 0777 mask drops setuid, setgid and sticky) replace the
    // 0600 the copy was made with. If fstat fails the copy stays 0600.
    if (::fstat(in.handle(), &status) == 0)
        ::fchmod(fd, status.st_mode & 0777);
    // The copy reaches the disk before it takes the backup's name: after a
    // power cut that name holds a whole copy or the one before.
    if (::fsync(fd) != 0)
        return abandon();
    platform::tellDiskStep(platform::DiskStep::FileSynced, destination);
    // Unnamed route: the mark comes before the link, so the file is marked from the moment it has
    // a name. The link then retries on EEXIST up to 16 times, as above.
    if (named.isEmpty()) {
        platform::markFile(fd);
        for (int attempt = 0; attempt < 16 && named.isEmpty(); ++attempt) {
            const QString candidate = randomCopyName(folder);
            record.noteName(candidate);
            if (platform::linkUnnamedFile(fd, candidate))
                named = candidate;
            else if (errno != EEXIST)
                return abandon();
        }
        if (named.isEmpty())
            return abandon();
    }
    platform::tellDiskStep(platform::DiskStep::Named, named);
    // Under the backup's name the copy carries no mark of ours.
    platform::unmarkFile(fd);
    // If the rename fails, abandon unlinks the temporary, which by then carries no mark.
    if (!renameReplacing(named, destination))
        return abandon();
    platform::tellDiskStep(platform::DiskStep::Renamed, destination);
    if (marked)
        platform::noteOwnFolderChange(folder);
    ::close(fd);
    // The data was synced before the rename; syncing the folder makes the rename itself durable.
    platform::syncFolderOf(destination);
    return true;
}

QString TBackupList::backupNameFor(const QString& fileName) const
{
    const QString document = absolutePath(fileName);
    // A name is taken when it is the document itself, or when the index lists it as the copy of
    // another document. For example, "x.bak" would back up onto itself, so it gets "x.bak.bak".
    const auto taken = [&](const QString& name) {
        const QString copy = absolutePath(name);
        if (copy == document)
            return true;
        const auto listed = FDocumentsOfCopy.constFind(copy);
        if (listed == FDocumentsOfCopy.constEnd())
            return false;
        for (const QString& other : *listed)
            if (other != document)
                return true;
        return false;
    };
    QString name = BackupFileName(fileName);
    if (!taken(name))
        return name;
    // report.doc already holds report.bak, so report.docx tries report.docx.bak, then
    // report.docx.2.bak, report.docx.3.bak and so on.
    name = fileName + QStringLiteral(".bak");
    for (int n = 2; taken(name); ++n)
        name = fileName + QStringLiteral(".") + QString::number(n) + QStringLiteral(".bak");
    return name;
}

TBackupEntry TBackupList::backupFile(const QString& fileName, const QString& sharePointUrl)
{
    // The lock is held through the whole copy, so backups from several threads run one after
    // another.
    std::lock_guard guard(FLock);
    if (const auto first = FFirstEntries.constFind(entryKey(absolutePath(fileName), sharePointUrl)); first != FFirstEntries.constEnd()) {
        // The first copy holds the document as it was before the job.
        TBackupEntry again = *first;
        again.sharePointUrl = sharePointUrl;
        again.namedApart = false;
        // Appended but not indexed: FFirstEntries keeps the first entry, and restoreAll skips this
        // one by its shared backup path.
        FEntries.append(again);
        return again;
    }
    TBackupEntry entry;
    entry.file = fileName;
    entry.sharePointUrl = sharePointUrl;
    if (sharePointUrl.isEmpty()) {
        entry.backup = backupNameFor(fileName);
        // True only when backupNameFor had to leave the usual name.
        entry.namedApart = entry.backup != BackupFileName(fileName);
    } else {
        // Outside the program's temporary folder, which goes at exit.
        const QString folder = newSharePointBackupFolder();
        // For example, a new folder stamp-1 with report.bak inside it. With no folder, the copy
        // falls back to a name beside the working copy.
        entry.backup = folder.isEmpty() ? backupNameFor(fileName) : folder + BackupFileName(QFileInfo(fileName).fileName());
    }
    // A failed copy is still listed and indexed, so its name stays claimed against other documents
    // of the job.
    entry.copied = CopyFileReplacing(fileName, entry.backup);
    if (!entry.copied)
        LogText(QStringLiteral("backup copy of ") + fileName + QStringLiteral(" to ") + entry.backup +
                    QStringLiteral(" failed"),
                lvDebug);
    FEntries.append(entry);
    index(entry);
    return entry;
}

void TBackupList::index(const TBackupEntry& entry)
{
    const QString document = absolutePath(entry.file);
    FFirstEntries.insert(entryKey(document, entry.sharePointUrl), entry);
    FDocumentsOfCopy[absolutePath(entry.backup)].insert(document);
}

bool TBackupList::isEmpty() const
{
    std::lock_guard guard(FLock);
    return FEntries.isEmpty();
}

QList<TBackupEntry> TBackupList::entries() const
{
    std::lock_guard guard(FLock);
    return FEntries;
}

void TBackupList::removeAll()
{
    // The lock is held for the whole deletion, so no backup can be added halfway through.
    std::lock_guard guard(FLock);
    // Only copies this job made: a file of that name it could not replace
    // is not its to delete.
    for (const TBackupEntry& entry : std::as_const(FEntries))
        if (entry.copied)
            removeCopy(entry);
    FEntries.clear();
    FFirstEntries.clear();
    FDocumentsOfCopy.clear();
}

void TBackupList::restoreAll(const std::function<bool(const TBackupEntry&)>& restoreSharePoint,
                             const TSkipped& skipped)
{
    // The snapshot is taken under the lock; the walk and the callbacks then run without FLock,
    // which is only taken again to rewrite the list.
    const QList<TBackupEntry> entries = this->entries();
    QSet<QString> handled;
    QSet<QString> retry;
    const auto skip = [&](const TBackupEntry& entry, const QString& reason) {
        LogText(QStringLiteral("restoring ") + entry.file + QStringLiteral(": ") + reason, lvDebug);
        if (skipped)
            skipped(entry, reason);
    };
    for (const TBackupEntry& entry : entries) {
        // A document listed twice shares its first copy: restored once.
        if (handled.contains(entry.backup))
            continue;
        handled << entry.backup;
        if (!entry.copied) {
            skip(entry, QStringLiteral("Not restored: its backup copy could not be made"));
            continue;
        }
        if (!QFileInfo::exists(entry.backup)) {
            skip(entry, Format(QStringLiteral("Not restored: the backup copy %s no longer exists"), {entry.backup}));
            continue;
        }
        if (!entry.sharePointUrl.isEmpty()) {
            // A SharePoint copy that could not be put back is kept, and its backup path goes into
            // retry.
            if (restoreSharePoint && restoreSharePoint(entry))
                removeCopy(entry);
            else
                retry << entry.backup;
            continue;
        }
        // One rename replaces the document: it is never without content.
        if (!renameReplacing(entry.backup, entry.file)) {
            skip(entry, Format(QStringLiteral("Not restored: the backup copy %s could not be moved over the document"),
                               {entry.backup}));
            continue;
        }
    }
    std::lock_guard guard(FLock);
    // Entries whose backup path is in retry survive, including any repeat entries that share a
    // retried copy.
    FEntries.removeIf([&](const TBackupEntry& entry) { return !retry.contains(entry.backup); });
    FFirstEntries.clear();
    FDocumentsOfCopy.clear();
    // The look-ups are rebuilt from the survivors, and the first survivor in list order becomes a
    // document's first entry again.
    for (const TBackupEntry& entry : std::as_const(FEntries))
        if (!FFirstEntries.contains(entryKey(absolutePath(entry.file), entry.sharePointUrl)))
            index(entry);
}

void TBackupList::removeCopy(const TBackupEntry& entry)
{
    QFile::remove(entry.backup);
    // A SharePoint document's copy has a folder of its own.
    if (!entry.sharePointUrl.isEmpty() && entry.backup.startsWith(SharePointBackupFolder()))
        QDir().rmdir(QFileInfo(entry.backup).absolutePath());
}

} // namespace scribane
