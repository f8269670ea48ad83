#pragma once
// The Lists web service calls of the SharePoint objects: finding the service
// of a file's site (probing upwards from the parent of the file's folder,
// remembered per folder), check-out, undo and check-in, and whether a
// file's library demands check-out before saving (remembered per site).
//
// Every call goes through a transport that posts one SOAP request to a
// service address with the caller's log-on (the WebDAV session of the
// SharePoint object in the program, a double in tests). Addresses here are
// http(s) URLs without credentials.
//
// The two caches (sharepoint_caches.h) live for the whole run and are never
// held during a call;
// two threads probing for one folder at once both probe, and the second
// identical entry is ignored.

#include "sharepoint/lists_soap.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace scribane {

// The HTTP answer of a request.
struct TListsReply {
    int status = 0;
    QByteArray body;
};

class IListsTransport {
public:
    virtual ~IListsTransport() = default;
    // Posts `envelope` to `serviceUrl`; raises when no answer came (the
    // server unreachable, TLS refused, timed out).
    virtual TListsReply post(const QString& serviceUrl, const QByteArray& contentType, const QByteArray& envelope) = 0;
};

// An HTTP answer other than success that carries no SOAP fault.
class ESOAPHttpError : public Exception {
public:
    ESOAPHttpError(int status, const QString& message) : Exception(message), FStatus(status) {}
    QString className() const override { return QStringLiteral("ESOAPHTTPException"); }
    std::shared_ptr<Exception> clone() const override { return std::make_shared<ESOAPHttpError>(*this); }
    [[noreturn]] void raise() const override { throw *this; }
    int status() const { return FStatus; }

private:
    int FStatus;
};

// The service interface bound to one service address.
class TListsSoap {
public:
    // Raises "PROGRAMMING ERROR: No URL provided." for an empty address and
    // "BAD URL: it must be of the managing kind (containing \"/_vti_bin/\" )."
    // for one without "/_vti_bin/".
    TListsSoap(IListsTransport& transport, const QString& serviceUrl);

    std::vector<TSPList> GetListCollection();
    // Every row of the list, page after page.
    QStringList GetListItemsFileRefs(const QString& listName);
    bool CheckOutFile(const QString& pageUrl);
    bool UndoCheckOut(const QString& pageUrl);
    bool CheckInFile(const QString& pageUrl, const QString& comment, TSharePointCheckingType type);

    const QString& serviceUrl() const { return FServiceUrl; }

private:
    QByteArray call(const QString& operation, const QByteArray& envelope);

    IListsTransport& FTransport;
    QString FServiceUrl;
};

// The parent folder of a URL or path ending in "/": "" and "/" unchanged;
// otherwise the last character is dropped and everything after the last "/".
QString UrlParentFolder(const QString& url);

// The Lists service address for a file or folder URL: the URL itself when it
// names ".../_vti_bin/Lists.asmx", the Lists.asmx beside another page below
// "/_vti_bin/", else the remembered service of the folder (or of a folder
// above it), else the first site answering GetListCollection, climbing from
// the parent of the file's folder up to the server's root. Empty when none
// answers. A refused log-on (HTTP 401) ends the probing and is raised.
QString FileUrlToListUrl(const QString& url, IListsTransport& transport);

// Whether the library holding the file demands check-out: the value
// remembered for the file's site (or a site above its folder), else the
// RequireCheckout of the first non-empty list of the site that holds the
// file (then remembered). False when no list holds it, and when no site of
// the server answers the service (a plain WebDAV server, said once per
// server in the log); every error on the way goes to `recordError` and
// gives False.
bool ListsRequiresCheckout(const QString& url, IListsTransport& transport,
                           const std::function<void(const Exception&)>& recordError);

// The three calls on a file; they raise what fails (no service found
// included, as "PROGRAMMING ERROR: No URL provided.").
bool ListsCheckOutFile(const QString& url, IListsTransport& transport);
bool ListsUndoCheckOut(const QString& url, IListsTransport& transport);
bool ListsCheckInFile(const QString& url, const QString& comment, TSharePointCheckingType type,
                      IListsTransport& transport);

} // namespace scribane
