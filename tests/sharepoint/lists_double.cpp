#include "tests/sharepoint/lists_double.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace scribane::testing {

namespace {

QByteArray envelopeAround(const QByteArray& body)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                             "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>") +
           body + QByteArrayLiteral("</soap:Body></soap:Envelope>");
}

QByteArray fault(const QString& reason)
{
    return envelopeAround("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                          "<soap:Reason><soap:Text xml:lang=\"en\">" +
                          reason.toHtmlEscaped().toUtf8() +
                          "</soap:Text></soap:Reason><soap:Detail><errorstring "
                          "xmlns=\"http://schemas.microsoft.com/sharepoint/soap/\">The double refused it.</errorstring>"
                          "</soap:Detail></soap:Fault>");
}

QString element(const QByteArray& body, const char* name)
{
    const QRegularExpression pattern(QStringLiteral("<%1>([^<]*)</%1>").arg(QLatin1String(name)));
    return pattern.match(QString::fromUtf8(body)).captured(1);
}

// Every line of a header up to its blank line has arrived.
qsizetype headerEnd(const QByteArray& data)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    return end < 0 ? -1 : end + 4;
}

} // namespace

ListsDoubleServer::ListsDoubleServer()
{
    // The listening socket is made in the server's thread; the port is known
    // once it listens.
    start();
    while (FPort == 0 && !isFinished())
        QThread::msleep(5);
}

ListsDoubleServer::~ListsDoubleServer()
{
    FStop = true;
    wait();
}

void ListsDoubleServer::setSite(const QString& sitePath, std::vector<Library> libraries)
{
    QMutexLocker guard(&FLock);
    FSites[sitePath] = std::move(libraries);
}

void ListsDoubleServer::faultOn(const QString& operation)
{
    QMutexLocker guard(&FLock);
    FFaults << operation;
}

void ListsDoubleServer::onCheckOut(std::function<void(const QString&)> callback)
{
    QMutexLocker guard(&FLock);
    FOnCheckOut = std::move(callback);
}

QStringList ListsDoubleServer::calls() const
{
    QMutexLocker guard(&FLock);
    return FCalls;
}

int ListsDoubleServer::count(const QString& operation) const
{
    QMutexLocker guard(&FLock);
    int n = 0;
    for (const QString& call : FCalls)
        n += call.section(QLatin1Char(' '), 0, 0) == operation ? 1 : 0;
    return n;
}

void ListsDoubleServer::clearCalls()
{
    QMutexLocker guard(&FLock);
    FCalls.clear();
    FBodies.clear();
}

void ListsDoubleServer::reset()
{
    QMutexLocker guard(&FLock);
    FCalls.clear();
    FBodies.clear();
    FFaults.clear();
    FOnCheckOut = {};
}

QStringList ListsDoubleServer::bodies(const QString& operation) const
{
    QMutexLocker guard(&FLock);
    QStringList found;
    for (qsizetype i = 0; i < FCalls.size(); ++i)
        if (FCalls[i].section(QLatin1Char(' '), 0, 0) == operation)
            found << FBodies[i];
    return found;
}

void ListsDoubleServer::run()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return;
    FPort = server.serverPort();
    while (!FStop) {
        if (!server.waitForNewConnection(100))
            continue;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        if (!socket)
            continue;
        // One request per connection; 10 s without data ends it.
        QByteArray data;
        qsizetype bodyStart = -1;
        qsizetype length = 0;
        while (!FStop) {
            if (bodyStart < 0 && (bodyStart = headerEnd(data)) >= 0) {
                const QRegularExpression contentLength(QStringLiteral("\r\ncontent-length:\\s*(\\d+)"),
                                                       QRegularExpression::CaseInsensitiveOption);
                length = contentLength.match(QString::fromLatin1(data.left(bodyStart))).captured(1).toLongLong();
            }
            if (bodyStart >= 0 && data.size() >= bodyStart + length)
                break;
            if (!socket->waitForReadyRead(10000))
                break;
            data += socket->readAll();
        }
        if (bodyStart < 0)
            continue;
        const QByteArray head = data.left(bodyStart);
        const QString requestLine = QString::fromLatin1(head.left(head.indexOf("\r\n")));
        const QString path = requestLine.section(QLatin1Char(' '), 1, 1);
        const QRegularExpression action(QStringLiteral("action=\\\\?\"?[^\"]*/soap/([A-Za-z]+)"),
                                        QRegularExpression::CaseInsensitiveOption);
        const QString operation = action.match(QString::fromLatin1(head)).captured(1);
        const QByteArray body = data.mid(bodyStart, length);
        {
            QMutexLocker guard(&FLock);
            FCalls << operation + QLatin1Char(' ') + path;
            FBodies << QString::fromUtf8(body);
        }
        const Answer reply = answer(operation, path, body);
        QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) +
                              (reply.status == 200 ? " OK" : " Error") +
                              "\r\nContent-Type: application/soap+xml; charset=utf-8\r\nConnection: close\r\n"
                              "Content-Length: " +
                              QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
        socket->write(response);
        socket->waitForBytesWritten(10000);
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(2000);
    }
}

ListsDoubleServer::Answer ListsDoubleServer::answer(const QString& operation, const QString& path, const QByteArray& body)
{
    const QString suffix = QStringLiteral("_vti_bin/Lists.asmx");
    std::vector<Library> libraries;
    std::function<void(const QString&)> onCheckOut;
    {
        QMutexLocker guard(&FLock);
        if (!path.endsWith(suffix))
            return {404, QByteArrayLiteral("not found")};
        const auto site = FSites.find(path.left(path.size() - suffix.size()));
        if (site == FSites.end())
            return {404, QByteArrayLiteral("not found")};
        if (FFaults.contains(operation))
            return {500, fault(QStringLiteral("Exception of type SoapServerException was thrown."))};
        libraries = site->second;
        onCheckOut = FOnCheckOut;
    }
    if (operation == QLatin1String("GetListCollection")) {
        QByteArray lists;
        for (const Library& library : libraries)
            lists += QStringLiteral("<List Name=\"%1\" ItemCount=\"%2\" RequireCheckout=\"%3\"/>")
                         .arg(library.name)
                         .arg(library.fileRefs.size())
                         .arg(library.requireCheckout ? QStringLiteral("True") : QStringLiteral("False"))
                         .toUtf8();
        return {200, envelopeAround("<GetListCollectionResponse xmlns=\"http://schemas.microsoft.com/sharepoint/soap/\">"
                                    "<GetListCollectionResult><Lists>" +
                                    lists + "</Lists></GetListCollectionResult></GetListCollectionResponse>")};
    }
    if (operation == QLatin1String("GetListItems")) {
        const QString name = element(body, "listName");
        for (const Library& library : libraries) {
            if (library.name != name)
                continue;
            QByteArray rows;
            for (const QString& fileRef : library.fileRefs)
                rows += "<z:row ows_FileRef=\"" + fileRef.toHtmlEscaped().toUtf8() + "\"/>";
            return {200, envelopeAround("<GetListItemsResponse xmlns=\"http://schemas.microsoft.com/sharepoint/soap/\">"
                                        "<GetListItemsResult><listitems xmlns:rs=\"urn:schemas-microsoft-com:rowset\" "
                                        "xmlns:z=\"#RowsetSchema\"><rs:data>" +
                                        rows + "</rs:data></listitems></GetListItemsResult></GetListItemsResponse>")};
        }
        return {500, fault(QStringLiteral("List does not exist."))};
    }
    if (operation == QLatin1String("CheckOutFile") && onCheckOut)
        onCheckOut(element(body, "pageUrl"));
    if (operation == QLatin1String("CheckOutFile") || operation == QLatin1String("UndoCheckOut") ||
        operation == QLatin1String("CheckInFile"))
        return {200, envelopeAround(("<" + operation + "Response xmlns=\"http://schemas.microsoft.com/sharepoint/soap/\"><" +
                                     operation + "Result>true</" + operation + "Result></" + operation + "Response>")
                                        .toUtf8())};
    return {500, fault(QStringLiteral("Unknown operation ") + operation)};
}

} // namespace scribane::testing
