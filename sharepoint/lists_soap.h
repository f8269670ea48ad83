#pragma once
// The part of SharePoint's Lists web service ("_vti_bin/Lists.asmx" below a
// site) that the program calls, as SOAP 1.2 document-style messages: the
// request envelopes and the reading of the replies. No network here: the
// envelopes are handed to a transport and the transport's reply is read back
// (lists_client.h).
//
// A reply that is not what the call expects (no XML, a missing result
// element, a date or number that does not read) raises ESOAPReplyError; a
// SOAP fault raises ERemotableException with the fault's fields.

#include "platform/rtl/exception.h"
#include "sharepoint/sharepoint_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace scribane {

// The namespace of every element of the service; the SOAP action of an
// operation is this followed by the operation's name.
QString ListsNamespace();

SCRIBANE_EXCEPTION_CLASS(ESOAPReplyError, Exception);

// A SOAP fault sent by the service. Its message is the fault's reason.
class ERemotableException : public Exception {
public:
    explicit ERemotableException(const QString& reason) : Exception(reason) {}
    QString className() const override { return QStringLiteral("ERemotableException"); }
    std::shared_ptr<Exception> clone() const override { return std::make_shared<ERemotableException>(*this); }
    [[noreturn]] void raise() const override { throw *this; }

    QString FaultActor;
    QString FaultCode;
    QString FaultDetail;
    QString FaultReason;
    QString FaultReasonLang;
    QString FaultNode;
    QString FaultRole;

    // The seven fields as seven lines, "Name: value", separated by CR LF,
    // each line after the first starting with one space.
    QString faultLines() const;
};

// The text an error becomes in a SharePoint object's error list: the seven
// fault lines for a SOAP fault, else class name, ": " and message.
QString ExceptionEntryText(const Exception& error);

// The text of a kind of check-in on the wire ("0", "1", "2"); raises "Not implemented: " for any other value.
QString CheckinTypeText(TSharePointCheckingType type);

// What the program reads of a "List" element of GetListCollection.
struct TSPList {
    QString Name;
    qint64 ItemCount = 0;
    bool RequireCheckout = false;
};

// One page of GetListItems: the rows' ows_FileRef values and the position
// of the next page (empty on the last page).
struct TSPListItemsPage {
    QStringList fileRefs;
    QString nextPosition;
};

// A date of the service ("yyyymmdd hh:nn:ss"); raises ESOAPReplyError when
// it does not read.
QDateTime ParseSPDateTime(const QString& text);
QString FormatSPDateTime(const QDateTime& value);

// ---- request envelopes (UTF-8 XML)
QByteArray GetListCollectionEnvelope();
// listName; every other parameter empty, except the paging position when
// `pagePosition` is not empty.
QByteArray GetListItemsEnvelope(const QString& listName, const QString& pagePosition = QString());
QByteArray CheckOutFileEnvelope(const QString& pageUrl);
QByteArray UndoCheckOutEnvelope(const QString& pageUrl);
QByteArray CheckInFileEnvelope(const QString& pageUrl, const QString& comment, TSharePointCheckingType type);
// The Content-Type of a request: SOAP 1.2 with the operation's action.
QByteArray ListsContentType(const QString& operation);

// ---- replies. Each raises ERemotableException for a fault and
// ESOAPReplyError for anything else that is not the expected answer.
std::vector<TSPList> ReadGetListCollectionReply(const QByteArray& reply);
TSPListItemsPage ReadGetListItemsReply(const QByteArray& reply);
// The Boolean "<operation>Result" of CheckOutFile, UndoCheckOut, CheckInFile.
bool ReadBooleanReply(const QByteArray& reply, const QString& operation);
// Raises the fault when the reply is one; nothing otherwise.
void RaiseIfFault(const QByteArray& reply);

// Replies larger than this are refused unread.
constexpr qsizetype MaxListsReplySize = 32 * 1024 * 1024;

} // namespace scribane
