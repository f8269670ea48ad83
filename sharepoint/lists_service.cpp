/*
 * Finds the SharePoint Lists service for a file URL and runs its calls there. TListsSoap binds a
 * transport to one service address and posts each operation's envelope; a reply outside 2xx
 * becomes a SOAP fault or an ESOAPHttpError. FileUrlToListUrl first checks the per-folder cache
 * from the file's folder upwards. It then probes Lists.asmx one level at a time with
 * GetListCollection and caches the first one that answers. ListsRequiresCheckout checks the
 * per-site cache the same way, then pages through the items of each non-empty list until a FileRef
 * matches the file, and caches that list's RequireCheckout for the site.
 */
#include "sharepoint/lists_service.h"

#include "foundation/logging/logging.h"
#include "sharepoint/sharepoint_caches.h"

#include <QMutex>

#include <QSet>
#include <QUrl>


namespace scribane {

namespace {

// Pages of one list read at most; a server that keeps sending "next" stops here.
constexpr int MaxListPages = 100000;

// Scheme, host and port other than the default: "https://host:8443".
QString origin(const QUrl& url)
{
    QString text = url.scheme().toLower() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // The port is kept only when it is not the scheme's default, so an http port of 8080 adds
    // ":8080" while an https port of 443 is dropped; every cache key below starts with this text.
    if (url.port() > 0 && url.port() != (secure ? 443 : 80))
        text += QLatin1Char(':') + QString::number(url.port());
    return text;
}

// The folder part of a URL's path, ending in "/".
QString folderPath(const QUrl& url)
{
    QString path = url.path(QUrl::FullyEncoded);
    // For "/sites/a/f.docx" this gives "/sites/a/"; for an empty path lastIndexOf is -1, so
    // truncate(0) leaves "" and "/" is returned.
    path.truncate(path.lastIndexOf(QLatin1Char('/')) + 1);
    return path.isEmpty() ? QStringLiteral("/") : path;
}

QUrl parsed(const QString& url)
{
    QUrl u(url, QUrl::TolerantMode);
    if (!u.isValid() || u.host().isEmpty())
        throw EArgumentException(QStringLiteral("The address is not a valid SharePoint URL"));
    return u;
}

QString decodedLower(const QString& text)
{
    // Decoding before lowercasing lets "%20" in the request path equal a space in a FileRef, and
    // ignores differences of case.
    return QUrl::fromPercentEncoding(text.toUtf8()).toLower();
}

bool probeEndsAt(const QString& path)
{
    // True at the server root, where UrlParentFolder no longer shortens the path; without this
    // test both climbing loops would repeat "/" forever.
    return path.isEmpty() || path == QLatin1String("/");
}

// Says once per server and run that no site of it answers the Lists service.
void NoteServerWithoutLists(const QString& server)
{
    // Function statics are initialised once even across threads; the mutex guards only the set,
    // and the log call runs after it is released.
    static QMutex lock;
    static QSet<QString> said;
    {
        const QMutexLocker locker(&lock);
        if (said.contains(server))
            return;
        said.insert(server);
    }
    DefaultLogger()->logInfo(QStringLiteral("No site of %s answers the SharePoint Lists service: it is a plain WebDAV "
                                            "server, whose documents are never checked out or in"),
                             {server});
}

} // namespace

// ---- TListsSoap

TListsSoap::TListsSoap(IListsTransport& transport, const QString& serviceUrl)
    : FTransport(transport), FServiceUrl(serviceUrl)
{
    // Both checks run before any request, so an empty result from FileUrlToListUrl makes the
    // public Lists* calls raise here.
    if (serviceUrl.isEmpty())
        throw Exception(QStringLiteral("PROGRAMMING ERROR: No URL provided."));
    if (!serviceUrl.contains(QLatin1String("/_vti_bin/")))
        throw Exception(QStringLiteral("BAD URL: it must be of the managing kind (containing \"/_vti_bin/\" )."));
}

QByteArray TListsSoap::call(const QString& operation, const QByteArray& envelope)
{
    const TListsReply reply = FTransport.post(FServiceUrl, ListsContentType(operation), envelope);
    // A body outside 2xx is searched for a SOAP fault first; only a body without one becomes an
    // ESOAPHttpError, whose status FileUrlToListUrl tests for 401.
    if (reply.status >= 200 && reply.status < 300)
        return reply.body;
    // SharePoint answers a fault with status 500 and the fault in the body.
    RaiseIfFault(reply.body);
    throw ESOAPHttpError(reply.status, QStringLiteral("The Lists service answered %1 with HTTP status %2")
                                           .arg(operation)
                                           .arg(reply.status));
}

std::vector<TSPList> TListsSoap::GetListCollection()
{
    return ReadGetListCollectionReply(call(QStringLiteral("GetListCollection"), GetListCollectionEnvelope()));
}

QStringList TListsSoap::GetListItemsFileRefs(const QString& listName)
{
    QStringList fileRefs;
    // Empty at first, so the first request carries no Paging element; each later request sends the
    // previous page's ListItemCollectionPositionNext.
    QString position;
    // Stops a server that repeats a position: positions A, B, A end the loop after the third page,
    // before A is asked for again.
    QSet<QString> seen;
    for (int page = 0; page < MaxListPages; ++page) {
        const TSPListItemsPage items =
            ReadGetListItemsReply(call(QStringLiteral("GetListItems"), GetListItemsEnvelope(listName, position)));
        // Rows are added before the stop test, so the rows of the last page are kept.
        fileRefs += items.fileRefs;
        if (items.nextPosition.isEmpty() || seen.contains(items.nextPosition))
            break;
        seen.insert(items.nextPosition);
        position = items.nextPosition;
    }
    return fileRefs;
}

bool TListsSoap::CheckOutFile(const QString& pageUrl)
{
    return ReadBooleanReply(call(QStringLiteral("CheckOutFile"), CheckOutFileEnvelope(pageUrl)),
                            QStringLiteral("CheckOutFile"));
}

bool TListsSoap::UndoCheckOut(const QString& pageUrl)
{
    return ReadBooleanReply(call(QStringLiteral("UndoCheckOut"), UndoCheckOutEnvelope(pageUrl)),
                            QStringLiteral("UndoCheckOut"));
}

bool TListsSoap::CheckInFile(const QString& pageUrl, const QString& comment, TSharePointCheckingType type)
{
    return ReadBooleanReply(call(QStringLiteral("CheckInFile"), CheckInFileEnvelope(pageUrl, comment, type)),
                            QStringLiteral("CheckInFile"));
}

// ---- finding the service

QString UrlParentFolder(const QString& url)
{
    // The last "/" is dropped and the path is cut after the "/" before it, e.g. "/sites/a/" gives
    // "/sites/"; "/" stays "/".
    if (url.isEmpty() || url == QLatin1String("/"))
        return url;
    QString parent = url.left(url.size() - 1);
    parent.truncate(parent.lastIndexOf(QLatin1Char('/')) + 1);
    return parent;
}

QString FileUrlToListUrl(const QString& url, IListsTransport& transport)
{
    if (url.contains(QLatin1String("/_vti_bin/Lists.asmx")))
        return url;
    // For example, ".../_vti_bin/Webs.asmx" becomes ".../_vti_bin/Lists.asmx", with no request
    // made.
    if (url.contains(QLatin1String("/_vti_bin/")))
        return url.left(url.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("Lists.asmx");

    const QUrl u = parsed(url);
    const QString base = origin(u);
    // The key the probe result is stored under, so the next file in the same folder is found at
    // the first lookup.
    const QString folder = base + folderPath(u);
    // For the path "/sites/a/Docs/f.docx" the lookups try base + "/sites/a/Docs/", "/sites/a/",
    // "/sites/" and "/".
    for (QString path = folderPath(u);; path = UrlParentFolder(path)) {
        if (const std::optional<QString> found = CachedListUrl(base + path))
            return *found;
        if (probeEndsAt(path))
            break;
    }

    QString t = folderPath(u);
    for (;;) {
        // Probing starts one level above the file's folder: base + "/sites/a/_vti_bin/Lists.asmx",
        // then "/sites/_vti_bin/Lists.asmx", then "/_vti_bin/Lists.asmx".
        t = UrlParentFolder(t);
        const QString candidate = base + t + QStringLiteral("_vti_bin/Lists.asmx");
        try {
            TListsSoap(transport, candidate).GetListCollection();
            CacheListUrl(folder, candidate);
            return candidate;
        } catch (const ESOAPHttpError& e) {
            // A refused log-on is refused at every level: no use climbing.
            if (e.status() == 401)
                throw;
        } catch (const Exception&) {
            // Not a site: the next level up is tried.
        }
        // At the root with no answer the result is empty, which ListsRequiresCheckout reads as a
        // plain WebDAV server.
        if (probeEndsAt(t))
            return QString();
    }
}

// ---- check-out requirement

bool ListsRequiresCheckout(const QString& url, IListsTransport& transport,
                           const std::function<void(const Exception&)>& recordError)
{
    try {
        const QUrl u = parsed(url);
        const QString base = origin(u);
        // The remembered answer of the file's site, looked up before any
        // call, so another library of a known site costs nothing.
        for (QString path = folderPath(u);; path = UrlParentFolder(path)) {
            if (const std::optional<bool> found = CachedRequiresCheckout(base + path))
                return *found;
            if (probeEndsAt(path))
                break;
        }

        // Whatever this raises, 401 included, reaches the catch below and is passed to
        // recordError.
        const QString listUrl = FileUrlToListUrl(url, transport);
        if (listUrl.isEmpty()) {
            // A plain WebDAV server: no list demands a check-out there.
            NoteServerWithoutLists(base);
            return false;
        }
        TListsSoap lists(transport, listUrl);
        // The site: the service URL without "_vti_bin/Lists.asmx".
        QString site = listUrl.left(listUrl.lastIndexOf(QLatin1Char('/')));
        // For example, base + "/sites/a/_vti_bin/Lists.asmx" gives base + "/sites/a/", the same
        // form the lookup loop above builds.
        site.truncate(site.lastIndexOf(QLatin1Char('/')) + 1);

        const std::vector<TSPList> collection = lists.GetListCollection();
        if (collection.empty())
            throw ESOAPReplyError(QStringLiteral("The site ") + site + QStringLiteral(" holds no lists"));
        const QString wanted = decodedLower(base + u.path(QUrl::FullyEncoded));
        for (const TSPList& list : collection) {
            // Lists reporting no items are skipped without any GetListItems request.
            if (list.ItemCount <= 0)
                continue;
            for (const QString& fileRef : lists.GetListItemsFileRefs(list.Name)) {
                // "<id>;#<path below the server>"
                const qsizetype hash = fileRef.indexOf(QLatin1Char('#'));
                // "7;#sites/a/Docs/f.docx" gives "sites/a/Docs/f.docx", made absolute below; a
                // FileRef without "#" is used whole.
                QString path = hash < 0 ? fileRef : fileRef.mid(hash + 1);
                if (!path.startsWith(QLatin1Char('/')))
                    path.prepend(QLatin1Char('/'));
                if (decodedLower(base + path) != wanted)
                    continue;
                // Only a match is cached, so a file found in no list is searched for again on the
                // next call.
                CacheRequiresCheckout(site, list.RequireCheckout);
                return list.RequireCheckout;
            }
        }
        return false;
    } catch (const Exception& e) {
        // Every Exception ends here as false, so a failed check reads as "no check-out needed".
        recordError(e);
        return false;
    }
}

// ---- check-out, undo, check-in

bool ListsCheckOutFile(const QString& url, IListsTransport& transport)
{
    // The service is resolved on each call (from the cache after the first probe), and the full
    // file URL is sent as pageUrl.
    return TListsSoap(transport, FileUrlToListUrl(url, transport)).CheckOutFile(url);
}

bool ListsUndoCheckOut(const QString& url, IListsTransport& transport)
{
    return TListsSoap(transport, FileUrlToListUrl(url, transport)).UndoCheckOut(url);
}

bool ListsCheckInFile(const QString& url, const QString& comment, TSharePointCheckingType type,
                      IListsTransport& transport)
{
    return TListsSoap(transport, FileUrlToListUrl(url, transport)).CheckInFile(url, comment, type);
}

} // namespace scribane
