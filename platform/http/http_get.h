#pragma once
// A text download in the background: THTTPGet fetches one address and reports
// in the main thread, with the whole reply as text (UTF-8) or as a failure.
//
// Only https is fetched, and plain http only from the loopback host (tests):
// what a reply says may decide what the program opens. A reply that is not
// "200", redirected to another site, or larger than MaxReplySize is a
// failure.

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace scribane::platform {

// Whether `url` may be fetched: https, or http to 127.0.0.1, ::1 or
// "localhost".
bool IsFetchableUrl(const QUrl& url);

class THTTPGet : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 MaxReplySize = 1024 * 1024;

    explicit THTTPGet(QObject* parent = nullptr);
    ~THTTPGet() override;

    QString URL;
    // The user-agent text.
    QString Agent;

    // Starts the request (one at a time: a running one is aborted first). An
    // address that may not be fetched fails at once (OnError, queued).
    void GetString();
    // Cancels a running request; no event follows.
    void Abort();
    bool busy() const { return FReply != nullptr; }
    // Why the last request failed (for the log).
    QString errorText() const { return FErrorText; }

signals:
    void OnDoneString(const QString& result);
    void OnError();

private:
    void finish();
    void fail(const QString& why);

    QNetworkAccessManager* FManager = nullptr;
    QPointer<QNetworkReply> FReply;
    QString FErrorText;
};

} // namespace scribane::platform
