// The Lists service's messages: the request envelopes and the reading of
// replies, hostile ones included (no XML, faults, bad numbers and dates,
// oversized replies).
#include "sharepoint/lists_soap.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

namespace scribane {
namespace {

// Wraps a reply body in a SOAP 1.2 envelope, with the XML declaration and the "soap" prefix bound
// to the 1.2 namespace, so the reply readers below get the shape a server sends.
QByteArray envelopeAround(const QByteArray& body)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>") +
           body + QByteArrayLiteral("</soap:Body></soap:Envelope>");
}

// The text of the operation element's child `name` in a request.
std::string parameter(const QByteArray& request, const char* operation, const char* name)
{
    // The request is parsed with pugixml and walked by qualified names, so a request with other
    // prefixes than soap12 or the operation element would fail here. EXPECT is used rather than
    // ASSERT, so a missing element still returns: a null pugi node's text reads as "", and the
    // caller's comparison then fails.
    pugi::xml_document document;
    EXPECT_TRUE(document.load_buffer(request.constData(), static_cast<size_t>(request.size())));
    const pugi::xml_node call = document.child("soap12:Envelope").child("soap12:Body").child(operation);
    // Each operation element must declare the SharePoint SOAP namespace as its default namespace.
    EXPECT_STREQ(call.attribute("xmlns").value(), "http://schemas.microsoft.com/sharepoint/soap/");
    EXPECT_TRUE(call.child(name)) << name;
    return call.child(name).text().get();
}

TEST(ListsSoap, RequestsCarryTheirParametersEscaped)
{
    // The address holds "&", "<" and ">", which must be escaped inside the envelope; the parsed
    // text coming back equal to the address shows they were escaped and not dropped.
    const QString url = QStringLiteral("https://sp.example.invalid/Lib/a&b <c>.docx");
    EXPECT_EQ(parameter(CheckOutFileEnvelope(url), "CheckOutFile", "pageUrl"), url.toStdString());
    EXPECT_EQ(parameter(CheckOutFileEnvelope(url), "CheckOutFile", "checkoutToLocal"), "true");
    // The lastmodified element is written even though it is empty.
    EXPECT_EQ(parameter(CheckOutFileEnvelope(url), "CheckOutFile", "lastmodified"), "");
    EXPECT_EQ(parameter(UndoCheckOutEnvelope(url), "UndoCheckOut", "pageUrl"), url.toStdString());
    const QByteArray checkIn =
        CheckInFileEnvelope(url, QStringLiteral("Content replace using Scribane"), TSharePointCheckingType::spctOverwriteCheckin);
    EXPECT_EQ(parameter(checkIn, "CheckInFile", "comment"), "Content replace using Scribane");
    // The overwrite kind goes out as "2", the same text CheckinTypeText gives below.
    EXPECT_EQ(parameter(checkIn, "CheckInFile", "CheckinType"), "2");
    EXPECT_EQ(parameter(GetListItemsEnvelope(QStringLiteral("Documents")), "GetListItems", "listName"), "Documents");
    EXPECT_TRUE(GetListCollectionEnvelope().contains("<GetListCollection"));
    // The action in the content type is the SharePoint SOAP namespace followed by the operation
    // name.
    EXPECT_EQ(ListsContentType(QStringLiteral("CheckInFile")),
              QByteArray("application/soap+xml; charset=utf-8; action=\"http://schemas.microsoft.com/sharepoint/soap/CheckInFile\""));
}

TEST(ListsSoap, CheckinTypesOnTheWire)
{
    EXPECT_EQ(CheckinTypeText(TSharePointCheckingType::spctMinorCheckin), QStringLiteral("0"));
    EXPECT_EQ(CheckinTypeText(TSharePointCheckingType::spctMajorCheckin), QStringLiteral("1"));
    EXPECT_EQ(CheckinTypeText(TSharePointCheckingType::spctOverwriteCheckin), QStringLiteral("2"));
    // A value outside the three known kinds throws ENotImplemented instead of being written as a
    // number.
    EXPECT_THROW(CheckinTypeText(static_cast<TSharePointCheckingType>(7)), ENotImplemented);
}

TEST(ListsSoap, ListCollectionAndItemsAreRead)
{
    // The second list has no Title or Created attribute, so missing optional attributes must not
    // stop the reading. Created uses the service's "yyyyMMdd HH:mm:ss" form.
    const auto lists = ReadGetListCollectionReply(envelopeAround(
        "<GetListCollectionResponse xmlns=\"http://schemas.microsoft.com/sharepoint/soap/\"><GetListCollectionResult>"
        "<Lists><List Name=\"{A}\" Title=\"Documents\" ItemCount=\"3\" RequireCheckout=\"True\" Created=\"20240131 08:15:00\"/>"
        "<List Name=\"{B}\" ItemCount=\"0\" RequireCheckout=\"False\"/></Lists>"
        "</GetListCollectionResult></GetListCollectionResponse>"));
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].Name, QStringLiteral("{A}"));
    EXPECT_EQ(lists[0].ItemCount, 3);
    EXPECT_TRUE(lists[0].RequireCheckout);
    EXPECT_FALSE(lists[1].RequireCheckout);

    // The paging position arrives as an attribute with "&amp;" in it and must come back decoded.
    // Each ows_FileRef is kept whole, including its "1;#" prefix.
    const TSPListItemsPage page = ReadGetListItemsReply(envelopeAround(
        "<GetListItemsResponse xmlns=\"http://schemas.microsoft.com/sharepoint/soap/\"><GetListItemsResult>"
        "<listitems xmlns:rs=\"urn:schemas-microsoft-com:rowset\" xmlns:z=\"#RowsetSchema\">"
        "<rs:data ItemCount=\"2\" ListItemCollectionPositionNext=\"Paged=TRUE&amp;p_ID=2\">"
        "<z:row ows_FileRef=\"1;#sites/a/Lib/x.docx\"/><z:row ows_FileRef=\"2;#sites/a/Lib/y.docx\"/>"
        "</rs:data></listitems></GetListItemsResult></GetListItemsResponse>"));
    EXPECT_EQ(page.fileRefs, QStringList({QStringLiteral("1;#sites/a/Lib/x.docx"), QStringLiteral("2;#sites/a/Lib/y.docx")}));
    EXPECT_EQ(page.nextPosition, QStringLiteral("Paged=TRUE&p_ID=2"));

    // The result element is found from the operation name given ("CheckOutFile" gives
    // CheckOutFileResult). Here those elements carry no namespace.
    EXPECT_TRUE(ReadBooleanReply(envelopeAround("<CheckOutFileResponse><CheckOutFileResult>true</CheckOutFileResult>"
                                                "</CheckOutFileResponse>"),
                                 QStringLiteral("CheckOutFile")));
    EXPECT_FALSE(ReadBooleanReply(envelopeAround("<CheckInFileResponse><CheckInFileResult>false</CheckInFileResult>"
                                                 "</CheckInFileResponse>"),
                                  QStringLiteral("CheckInFile")));
}

TEST(ListsSoap, AFaultBecomesSevenLines)
{
    const QByteArray fault = envelopeAround(
        "<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
        "<soap:Reason><soap:Text xml:lang=\"en\">Exception of type SoapServerException was thrown.</soap:Text></soap:Reason>"
        "<soap:Node>http://sp/_vti_bin/Lists.asmx</soap:Node><soap:Role>ultimateReceiver</soap:Role>"
        "<soap:Detail><errorstring xmlns=\"http://schemas.microsoft.com/sharepoint/soap/\">The file is not checked out.</errorstring>"
        "</soap:Detail></soap:Fault>");
    try {
        ReadBooleanReply(fault, QStringLiteral("CheckInFile"));
        FAIL() << "no fault raised";
    } catch (const ERemotableException& e) {
        // The fault's fields are joined by "\r\n" in a fixed order: actor, code, detail, reason,
        // reason language, node, role. Every line after the first starts with a space. The actor
        // is empty because this SOAP 1.2 fault has none, and the detail keeps the markup of the
        // element inside soap:Detail.
        const QString lines = ExceptionEntryText(e);
        const QStringList parts = lines.split(QStringLiteral("\r\n"));
        ASSERT_EQ(parts.size(), 7) << lines.toStdString();
        EXPECT_EQ(parts[0], QStringLiteral("FaultActor: "));
        EXPECT_EQ(parts[1], QStringLiteral(" FaultCode: soap:Receiver"));
        EXPECT_TRUE(parts[2].startsWith(QStringLiteral(" FaultDetail: <errorstring")));
        EXPECT_TRUE(parts[2].contains(QStringLiteral("The file is not checked out.")));
        EXPECT_EQ(parts[3], QStringLiteral(" FaultReason: Exception of type SoapServerException was thrown."));
        EXPECT_EQ(parts[4], QStringLiteral(" FaultReasonLang: en"));
        EXPECT_EQ(parts[5], QStringLiteral(" FaultNode: http://sp/_vti_bin/Lists.asmx"));
        EXPECT_EQ(parts[6], QStringLiteral(" FaultRole: ultimateReceiver"));
    }
    // An older server's SOAP 1.1 fault reads into the same fields.
    try {
        // In a SOAP 1.1 fault, faultactor, faultcode and faultstring fill FaultActor, FaultCode
        // and FaultReason.
        RaiseIfFault(QByteArrayLiteral("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
                                       "<faultcode>s:Server</faultcode><faultstring>Access denied</faultstring>"
                                       "<faultactor>lists</faultactor></s:Fault></s:Body></s:Envelope>"));
        FAIL() << "no fault raised";
    } catch (const ERemotableException& e) {
        EXPECT_TRUE(e.faultLines().startsWith(QStringLiteral("FaultActor: lists\r\n FaultCode: s:Server\r\n")));
        EXPECT_EQ(e.FaultReason, QStringLiteral("Access denied"));
    }
    // Other errors are class name and message.
    EXPECT_EQ(ExceptionEntryText(ESOAPReplyError(QStringLiteral("bad"))), QStringLiteral("ESOAPReplyError: bad"));
}

TEST(ListsSoap, HostileRepliesGiveACleanError)
{
    // One byte over the reply size limit, all spaces.
    const QByteArray bigReply(MaxListsReplySize + 1, ' ');
    // In order: an empty reply, an HTML page, XML that is cut off, a response with no result, a
    // result with no Lists element, a count that is not a number, a boolean that is neither True
    // nor False, a date with month 13 and hour 25, an entity-expansion DOCTYPE, and the oversized
    // reply. Each one must end in ESOAPReplyError and in no other exception.
    const QByteArray cases[] = {
        QByteArray(),
        QByteArrayLiteral("<html><body>Sign in</body></html>"),
        QByteArrayLiteral("<soap:Envelope xmlns:soap=\"x\"><soap:Body><unclosed>"),
        envelopeAround("<GetListCollectionResponse/>"),
        envelopeAround("<GetListCollectionResponse><GetListCollectionResult/></GetListCollectionResponse>"),
        envelopeAround("<GetListCollectionResponse><GetListCollectionResult><Lists><List Name=\"a\" ItemCount=\"lots\"/>"
                       "</Lists></GetListCollectionResult></GetListCollectionResponse>"),
        envelopeAround("<GetListCollectionResponse><GetListCollectionResult><Lists><List Name=\"a\" ItemCount=\"1\""
                       " RequireCheckout=\"maybe\"/></Lists></GetListCollectionResult></GetListCollectionResponse>"),
        envelopeAround("<GetListCollectionResponse><GetListCollectionResult><Lists><List Name=\"a\" ItemCount=\"1\""
                       " Modified=\"20241399 25:00:00\"/></Lists></GetListCollectionResult></GetListCollectionResponse>"),
        QByteArrayLiteral("<!DOCTYPE x [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><x>&b;</x>"),
        bigReply,
    };
    for (const QByteArray& reply : cases)
        EXPECT_THROW(ReadGetListCollectionReply(reply), ESOAPReplyError) << reply.left(120).toStdString();
    // Result text other than true or false is refused instead of being read as false.
    EXPECT_THROW(ReadBooleanReply(envelopeAround("<CheckOutFileResponse><CheckOutFileResult>yes please</CheckOutFileResult>"
                                                 "</CheckOutFileResponse>"),
                                  QStringLiteral("CheckOutFile")),
                 ESOAPReplyError);
}

TEST(ListsSoap, ServiceDates)
{
    EXPECT_EQ(ParseSPDateTime(QStringLiteral("20240131 08:15:07")),
              QDateTime(QDate(2024, 1, 31), QTime(8, 15, 7)));
    EXPECT_EQ(FormatSPDateTime(QDateTime(QDate(2024, 1, 31), QTime(8, 15, 7))), QStringLiteral("20240131 08:15:07"));
    // These are refused: an empty string, dashes in the date, February 30, a "T" between date and
    // time, and fields that are not zero-padded.
    for (const char* bad : {"", "2024-01-31 08:15:07", "20240230 08:15:07", "20240131T08:15:07", "20240131 8:15:7"})
        EXPECT_THROW(ParseSPDateTime(QString::fromLatin1(bad)), ESOAPReplyError) << bad;
}

} // namespace
} // namespace scribane
