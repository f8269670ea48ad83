/*
 * Carries out remote file operations on UNC names over WebDAV and reports every outcome as a
 * Windows code through setLastError. Each public call checks which side is a UNC name, leases a
 * session to the server with the credentials NetConnections holds for that name, sends one or more
 * HTTP requests and turns the reply's error into the last error. A copy goes one way only:
 * download from remote to local, upload from local to remote. A move is an upload followed by
 * deleting the local file. A directory search lists the folder once with a depth-1 PROPFIND into a
 * Listing shared through the record's FindHandle, and remoteFindNext hands out its entries one at
 * a time.
 */
#include "platform/webdav/webdav_files.h"

#include "platform/system/last_error.h"
#include "platform/webdav/dav_properties.h"
#include "platform/webdav/net_connections.h"
#include "platform/webdav/net_errors.h"
#include "platform/webdav/remote_path.h"
#include "platform/webdav/unc_names.h"
#include "platform/webdav/webdav_session.h"
#include "platform/webdav/webdav_session_pool.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace scribane::platform {

namespace {

// The code remoteMoveFile reports in place of 80 when the target exists.
inline constexpr std::uint32_t NET_ERROR_ALREADY_EXISTS = 183;

// The run's session to the server of a UNC name with the credentials of
// the connection that holds it.
WebDavSessionLease sessionFor(const QString& unc)
{
    // When the server has no connection, the lease is asked for with an empty user name and
    // password.
    const std::optional<NetCredentials> credentials = NetConnections().credentialsFor(unc);
    return WebDavSessionLease(urlFromUnc(unc), credentials ? credentials->userName : QString(),
                              credentials ? credentials->password : QString());
}

bool failWith(std::uint32_t code)
{
    // Returns false so that callers can end with "return failWith(code)".
    setLastError(code);
    return false;
}

bool succeed()
{
    setLastError(NET_ERROR_SUCCESS);
    return true;
}

// The one entry of a PROPFIND with depth 0 on the name, or none (last
// error set).
std::optional<DavEntry> propertiesOf(WebDavSession& session, const QString& unc)
{
    const HttpReply reply = session.request("PROPFIND", urlFromUnc(unc), "application/xml; charset=utf-8",
                                            propfindTimesBody(), {{"Depth", "0"}});
    if (reply.error != NET_ERROR_SUCCESS) {
        setLastError(reply.error);
        return std::nullopt;
    }
    // A reply that cannot be read as a multistatus, or that lists no entry, gives 59.
    const QList<DavEntry> entries = parseMultistatus(reply.body);
    if (entries.isEmpty()) {
        setLastError(NET_ERROR_UNEXP_NET_ERR);
        return std::nullopt;
    }
    return entries.first();
}

// A server that does not keep the dates: the code, with the server's
// answer as its reason.
bool datesRefused(std::uint32_t code, const QString& answer)
{
    // A reason the request already set, such as a refused certificate, is kept rather than
    // replaced by the dates text.
    if (netFailureReason(code).isEmpty())
        setNetFailureReason(code, QStringLiteral("the server does not keep the file dates; it answered ") + answer);
    return failWith(code);
}

bool writeTimes(WebDavSession& session, const QString& unc, std::optional<FileTime> creation,
                std::optional<FileTime> lastWrite, std::optional<FileTime> lastAccess)
{
    const HttpReply reply = session.request("PROPPATCH", urlFromUnc(unc), "application/xml; charset=utf-8",
                                            proppatchTimesBody(creation, lastWrite, lastAccess));
    const QString answer = QStringLiteral("%1 %2").arg(reply.status).arg(reply.errorText).trimmed();
    if (reply.error != NET_ERROR_SUCCESS)
        return reply.status == 0 ? failWith(reply.error) : datesRefused(reply.error, answer);
    // A multistatus with a property not set is a failure too.
    const QList<DavEntry> entries = parseMultistatus(reply.body);
    if (entries.isEmpty())
        return datesRefused(NET_ERROR_UNEXP_NET_ERR, answer + QStringLiteral(" without saying which dates it set"));
    // Any property the server lists as not set fails the whole write with 5, and the reason names
    // those properties.
    if (!entries.first().failed.isEmpty())
        return datesRefused(NET_ERROR_ACCESS_DENIED, QStringLiteral("that it did not set ") +
                                                         entries.first().failed.join(QStringLiteral(", ")));
    return succeed();
}

bool download(const QString& unc, const QString& localFile, bool failIfExists)
{
    // The local target is checked before any request is sent, so an existing file costs no network
    // round trip.
    if (failIfExists && QFileInfo::exists(localFile))
        return failWith(NET_ERROR_FILE_EXISTS);
    const WebDavSessionLease session = sessionFor(unc);
    const HttpReply reply = session->download(urlFromUnc(unc), localFile);
    if (reply.error != NET_ERROR_SUCCESS)
        return failWith(reply.error);
    return succeed();
}

bool upload(const QString& localFile, const QString& unc, bool failIfExists)
{
    const std::optional<FileTimes> local = readFileTimes(localFile);
    // The local times are read before the upload so that the last-write time can be copied
    // afterwards.
    if (!local)
        return false; // last error set by the read
    const WebDavSessionLease session = sessionFor(unc);
    HttpHeaders headers;
    if (failIfExists) {
        // Not every server honours If-None-Match: the target is asked first.
        const HttpReply probe = session->request("HEAD", urlFromUnc(unc), {}, {});
        // Only a successful HEAD means the target exists; any failed probe lets the upload go
        // ahead, guarded by If-None-Match.
        if (probe.error == NET_ERROR_SUCCESS)
            return failWith(NET_ERROR_FILE_EXISTS);
        headers << qMakePair(QByteArray("If-None-Match"), QByteArray("*"));
    }
    const HttpReply reply = session->upload(localFile, urlFromUnc(unc), headers);
    if (reply.error != NET_ERROR_SUCCESS)
        return failWith(reply.error);
    // The copy keeps the local file's last-write time, as a file copy does.
    writeTimes(*session, unc, std::nullopt, local->lastWrite, std::nullopt);
    return succeed();
}

} // namespace

// The entries that passed the search filter, each with its path cut down to the bare name; next is
// the index of the entry remoteFindNext returns next.
struct RemoteSearchRec::Listing {
    QList<DavEntry> entries;
    qsizetype next = 0;
};

bool remoteCopyFile(const QString& from, const QString& to, bool failIfExists)
{
    // Exactly one side must be a UNC name; two remote names or two local names give 87.
    if (isUncName(from) && !isUncName(to))
        return download(from, to, failIfExists);
    if (!isUncName(from) && isUncName(to))
        return upload(from, to, failIfExists);
    return failWith(NET_ERROR_INVALID_PARAMETER);
}

bool remoteMoveFile(const QString& from, const QString& to)
{
    // A move goes only from a local file to a UNC name.
    if (isUncName(from) || !isUncName(to))
        return failWith(NET_ERROR_INVALID_PARAMETER);
    if (!upload(from, to, true)) {
        // As a move onto an existing name does.
        if (lastError() == NET_ERROR_FILE_EXISTS)
            setLastError(NET_ERROR_ALREADY_EXISTS);
        return false;
    }
    // The local file is removed only after the upload succeeded. If removing it fails, the remote
    // copy stays and the call reports 5.
    if (!QFile::remove(from))
        return failWith(NET_ERROR_ACCESS_DENIED);
    return succeed();
}

bool remoteDeleteFile(const QString& unc)
{
    if (!isUncName(unc))
        return failWith(NET_ERROR_INVALID_PARAMETER);
    const WebDavSessionLease session = sessionFor(unc);
    const HttpReply reply = session->request("DELETE", urlFromUnc(unc), {}, {});
    if (reply.error != NET_ERROR_SUCCESS)
        return failWith(reply.error);
    return succeed();
}

std::optional<FileTimes> remoteReadFileTimes(const QString& unc)
{
    if (!isUncName(unc)) {
        setLastError(NET_ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    const WebDavSessionLease session = sessionFor(unc);
    const std::optional<DavEntry> entry = propertiesOf(*session, unc);
    if (!entry)
        return std::nullopt;
    // A folder has no file times here, so asking for them gives 123.
    if (entry->isCollection) {
        setLastError(NET_ERROR_INVALID_NAME);
        return std::nullopt;
    }
    setLastError(NET_ERROR_SUCCESS);
    return timesOf(*entry);
}

bool remoteWriteFileTimes(const QString& unc, std::optional<FileTime> creation, std::optional<FileTime> lastWrite,
                          std::optional<FileTime> lastAccess)
{
    if (!isUncName(unc))
        return failWith(NET_ERROR_INVALID_PARAMETER);
    // With no time to write, the call succeeds without sending any request.
    if (!creation && !lastWrite && !lastAccess)
        return succeed();
    const WebDavSessionLease session = sessionFor(unc);
    return writeTimes(*session, unc, creation, lastWrite, lastAccess);
}

int remoteFindFirst(const QString& uncMask, int attr, const NameMatcher& matches, RemoteSearchRec& rec)
{
    // The record is reset first, so a failed search leaves no listing from an earlier search.
    rec = RemoteSearchRec();
    const qsizetype cut = uncMask.lastIndexOf(QLatin1Char('\\'));
    // The mask needs a "\" after the leading "\\". For "\\host\*.docx" the cut is at 6, giving the
    // folder "\\host\" and the mask "*.docx"; "\\host" has its cut at 1 and gives 87.
    if (!isUncName(uncMask) || cut < 2) {
        setLastError(NET_ERROR_INVALID_PARAMETER);
        return static_cast<int>(NET_ERROR_INVALID_PARAMETER);
    }
    const QString folder = uncMask.left(cut + 1);
    // The mask is part of a UNC name: its names are percent-encoded.
    const QString mask = uncMask.mid(cut + 1).isEmpty() ? QStringLiteral("*") : decodePathAsWritten(uncMask.mid(cut + 1));
    const WebDavSessionLease session = sessionFor(folder);
    const HttpReply reply = session->request("PROPFIND", urlFromUnc(folder), "application/xml; charset=utf-8",
                                             propfindTimesBody(), {{"Depth", "1"}});
    if (reply.error != NET_ERROR_SUCCESS) {
        // A folder that is not there: the path is not found.
        const std::uint32_t code = reply.error == NET_ERROR_FILE_NOT_FOUND ? NET_ERROR_PATH_NOT_FOUND : reply.error;
        setLastError(code);
        return static_cast<int>(code);
    }
    QList<DavEntry> entries = parseMultistatus(reply.body);
    if (entries.isEmpty()) {
        setLastError(NET_ERROR_UNEXP_NET_ERR);
        return static_cast<int>(NET_ERROR_UNEXP_NET_ERR);
    }
    auto listing = std::make_shared<RemoteSearchRec::Listing>();
    // The folder itself is one of the entries, as a rule the first.
    QString folderPath = QLatin1Char('/') + RemotePath::fromUnc(folder).names().join(QLatin1Char('/'));
    // Trailing "/" are removed: "\\host\lib\" gives "/lib", while the root stays "/".
    while (folderPath.size() > 1 && folderPath.endsWith(QLatin1Char('/')))
        folderPath.chop(1);
    // When no entry matches the folder's path, self stays 0 and the first entry is skipped as the
    // folder.
    qsizetype self = 0;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].path == folderPath) {
            self = i;
            break;
        }
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i == self)
            continue;
        DavEntry& entry = entries[i];
        const QString name = entry.path.mid(entry.path.lastIndexOf(QLatin1Char('/')) + 1);
        // Names that are empty, ".", "..", or that hold "\", "/" or NUL are skipped.
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
            name.contains(QLatin1Char('\\')) || name.contains(QChar(u'\0')) || name.contains(QLatin1Char('/')))
            continue;
        // Folders are listed only when attr holds FILE_ATTR_DIRECTORY; files are listed whatever
        // attr is.
        if (entry.isCollection && !(attr & FILE_ATTR_DIRECTORY))
            continue;
        if (!matches(name, mask))
            continue;
        // The bare name replaces the path; remoteFindNext hands it out as rec.Name.
        entry.path = name;
        listing->entries << entry;
    }
    // When nothing passes the filters, the search fails with 2 and leaves no handle.
    if (listing->entries.isEmpty()) {
        setLastError(NET_ERROR_FILE_NOT_FOUND);
        return static_cast<int>(NET_ERROR_FILE_NOT_FOUND);
    }
    rec.FindHandle = listing;
    // The first entry is returned through remoteFindNext like all the others, so a search that
    // finds something returns 0 with rec filled in.
    return remoteFindNext(rec);
}

int remoteFindNext(RemoteSearchRec& rec)
{
    // With no handle or no entries left, the result is 18, which ends the search loop.
    if (!rec.FindHandle || rec.FindHandle->next >= rec.FindHandle->entries.size()) {
        setLastError(NET_ERROR_NO_MORE_FILES);
        return static_cast<int>(NET_ERROR_NO_MORE_FILES);
    }
    const DavEntry& entry = rec.FindHandle->entries[rec.FindHandle->next++];
    rec.Name = entry.path;
    rec.Size = entry.size;
    rec.Time = timesOf(entry).lastWrite;
    // Only two attributes are reported: directory for a collection, normal for everything else.
    rec.Attr = entry.isCollection ? FILE_ATTR_DIRECTORY : FILE_ATTR_NORMAL;
    setLastError(NET_ERROR_SUCCESS);
    return 0;
}

void remoteFindClose(RemoteSearchRec& rec)
{
    // Drops the record's handle on the listing, so a later remoteFindNext on it gives 18.
    rec.FindHandle.reset();
    setLastError(NET_ERROR_SUCCESS);
}

} // namespace scribane::platform
