#pragma once
// A small file that one writer replaces whole over and over (a job's restart
// file, once per document), without making and removing a file each time.
// The new content goes to a spare file of the writer's own beside the target,
// is synced to the disk, and the spare and the target then trade names in
// one step (an exchange): the target holds the new content whole, the spare
// the content from before, and the spare is written over the next time,
// unless someone still has it open (a reader that opened the target before
// the exchange reads what it opened, whole: the writer then takes a new
// spare). So the target always holds one whole content, and a write
// allocates no file.
//
// The spare is named ".<target's name>.<random>.new", as WholeFile's own new
// files: hidden, and never taken for the target. Every writer has its own
// (two writers of one target never write the same file); the writer removes
// it when it is done (removeSpare, or when it goes). One left by a writer that
// was killed holds an earlier content under that name and nothing else, and
// the next writer of that target removes it at its first write of it, unless
// someone has it open (removeStaleSpares). A writer holds its spare open from
// the moment it takes it until the exchange, so no other writer removes it
// then; between two writes another may, and the next write takes a new one.
//
// Where the file system cannot exchange names, the spare is renamed over the
// target and a new spare is made for each write. As WholeFile, a target that
// is a symbolic link is replaced where the link points, a replaced file's
// mode (and owner and group where the process may set them) is kept, and a
// new target gets the mode the umask gives, or 0600 when it is the user's
// alone. The folder is not synced: the caller does that (syncFolderOf)
// before it relies on the name.

#include "platform/system/stale_spares.h"
#include "platform/system/whole_file.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace scribane::platform {

class RewrittenFile {
public:
    explicit RewrittenFile(NewFileMode mode = NewFileMode::Default);
    ~RewrittenFile(); // removes the spare
    RewrittenFile(const RewrittenFile&) = delete;
    RewrittenFile& operator=(const RewrittenFile&) = delete;

    // Replaces the content of `fileName` with `bytes`. An empty text when it
    // was written; otherwise why not, the target as it was. A target in
    // another folder than the last one's gets a spare of its own (the last
    // one's spare is removed). The first write of a target removes its
    // stale spares first.
    QString write(const QString& fileName, const QByteArray& bytes);
    // The stale spares the writes so far could not remove, with why, each
    // once: they are not taken again.
    QList<SpareNotRemoved> takeStaleSparesNotRemoved();
    // Removes the spare, if there is one. An empty text when it was removed
    // (or there was none); otherwise why not.
    QString removeSpare();
    // The spare's path, empty when there is none (for the writer's messages).
    QString spareName() const;

private:
    // Opens the spare for writing: the one there is when `reuse` and this
    // writer can write it, otherwise a new one (the old one removed); -1
    // with errno set.
    int openSpare(const QByteArray& target, bool reuse);

    NewFileMode FMode;
    QByteArray FSpare;  // the spare's path, empty when there is none
    bool FExchanges = true; // false once the file system refused an exchange
    QSet<QByteArray> FCleared; // the targets whose stale spares were removed
    QList<SpareNotRemoved> FNotRemoved;
};

} // namespace scribane::platform
