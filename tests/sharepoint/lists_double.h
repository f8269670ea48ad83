#pragma once
// A stand-in for SharePoint's Lists web service in the test binary: a small
// HTTP server on 127.0.0.1 (a free port) in its own thread, answering the
// SOAP calls the program makes for the sites it is given and counting them.
// It is meant to sit behind the WebDAV server, which passes every
// "/_vti_bin/" request on to it. Stops when destroyed.

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>
#include <map>
#include <vector>

namespace scribane::testing {

class ListsDoubleServer : public QThread {
public:
    struct Library {
        QString name;
        bool requireCheckout = false;
        QStringList fileRefs; // "<id>;#<path below the server>"
    };

    ListsDoubleServer();
    ~ListsDoubleServer() override;

    quint16 port() const { return FPort; }

    // Sites by path ("/" for the root site, "/sites/team/"): their libraries.
    void setSite(const QString& sitePath, std::vector<Library> libraries);
    // Every call of this operation answers with a SOAP fault.
    void faultOn(const QString& operation);
    // Runs (in the server's thread) when CheckOutFile arrives, before the answer.
    void onCheckOut(std::function<void(const QString& pageUrl)> callback);

    // "<operation> <request path>" per call, in order.
    QStringList calls() const;
    int count(const QString& operation) const;
    void clearCalls();
    // No calls, faults nor check-out callback (the sites stay).
    void reset();
    // The request bodies of one operation, in order.
    QStringList bodies(const QString& operation) const;

protected:
    void run() override;

private:
    struct Answer {
        int status;
        QByteArray body;
    };
    Answer answer(const QString& operation, const QString& path, const QByteArray& body);

    mutable QMutex FLock;
    std::map<QString, std::vector<Library>> FSites;
    QStringList FFaults;
    QStringList FCalls;
    QStringList FBodies;
    std::function<void(const QString&)> FOnCheckOut;
    std::atomic<bool> FStop{false};
    std::atomic<quint16> FPort{0};
};

} // namespace scribane::testing
