// The Lists calls over HTTP to the Lists double on loopback: the probe's
// calls as the server counts them, a fault's seven lines, a sub-site's file
// found in its library. (The same double stands behind the WebDAV server in
// the SharePoint object's tests.)
#include "sharepoint/lists_service.h"
#include "tests/sharepoint/lists_double.h"

#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>
#include <QUrl>

namespace scribane {
namespace {

using testing::ListsDoubleServer;

// Plain HTTP/1.1 POSTs to the service's server, one connection each.
class SocketTransport : public IListsTransport {
public:
    TListsReply post(const QString& serviceUrl, const QByteArray& contentType, const QByteArray& envelope) override
    {
        const QUrl url(serviceUrl);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(url.port()));
        if (!socket.waitForConnected(10000))
            throw Exception(QStringLiteral("no connection"));
        socket.write("POST " + url.path(QUrl::FullyEncoded).toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " +
                     contentType + "\r\nContent-Length: " + QByteArray::number(envelope.size()) +
                     "\r\nConnection: close\r\n\r\n" + envelope);
        QByteArray data;
        while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
            data += socket.readAll();
        data += socket.readAll();
        const qsizetype end = data.indexOf("\r\n\r\n");
        if (end < 0)
            throw Exception(QStringLiteral("no answer"));
        return {data.mid(9, 3).toInt(), data.mid(end + 4)};
    }
};

TEST(ListsOverHttp, ProbeFaultAndSubSite)
{
    ListsDoubleServer server;
    ASSERT_NE(server.port(), 0);
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    server.setSite(QStringLiteral("/sites/team/"),
                   {{QStringLiteral("{DOCS}"), true, {QStringLiteral("7;#sites/team/Shared Documents/Plans/a b.docx")}}});
    SocketTransport transport;

    QStringList errors;
    const auto record = [&](const Exception& e) { errors << ExceptionEntryText(e); };
    EXPECT_TRUE(ListsRequiresCheckout(base + QStringLiteral("/sites/team/Shared%20Documents/Plans/a%20b.docx"), transport, record));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(server.calls(), QStringList({
                                  QStringLiteral("GetListCollection /sites/team/Shared%20Documents/_vti_bin/Lists.asmx"),
                                  QStringLiteral("GetListCollection /sites/team/_vti_bin/Lists.asmx"),
                                  QStringLiteral("GetListCollection /sites/team/_vti_bin/Lists.asmx"),
                                  QStringLiteral("GetListItems /sites/team/_vti_bin/Lists.asmx"),
                              }));

    server.clearCalls();
    server.faultOn(QStringLiteral("CheckInFile"));
    try {
        ListsCheckInFile(base + QStringLiteral("/sites/team/Shared%20Documents/Plans/a%20b.docx"), QStringLiteral("c"),
                         TSharePointCheckingType::spctOverwriteCheckin, transport);
        FAIL() << "no fault";
    } catch (const Exception& e) {
        const QStringList lines = ExceptionEntryText(e).split(QStringLiteral("\r\n"));
        ASSERT_EQ(lines.size(), 7);
        EXPECT_EQ(lines[3], QStringLiteral(" FaultReason: Exception of type SoapServerException was thrown."));
    }
    EXPECT_EQ(server.calls(), QStringList({QStringLiteral("CheckInFile /sites/team/_vti_bin/Lists.asmx")}))
        << "the folder's service was remembered";
    EXPECT_TRUE(server.bodies(QStringLiteral("CheckInFile"))[0].contains(QStringLiteral("<CheckinType>2</CheckinType>")));
}

} // namespace
} // namespace scribane
