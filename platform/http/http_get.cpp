/*
 * Fetches text over HTTP or HTTPS behind an address check and a size cap. IsFetchableUrl decides
 * which addresses GetString may start. THTTPGet keeps at most one reply in FReply, and its
 * handlers act only while the reply they were connected for is still FReply, so an aborted or
 * replaced reply cannot report. finish() and fail() end a request; each clears FReply before
 * emitting, so a handler sees busy() false and may start the next request.
 */
#include "platform/http/http_get.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace scribane::platform {

bool IsFetchableUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("https"))
        return true;
    if (scheme != QStringLiteral("http"))
        return false;
    if (url.host().compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

THTTPGet::THTTPGet(QObject* parent) : QObject(parent), FManager(new QNetworkAccessManager(this)) {}

THTTPGet::~THTTPGet()
{
    Abort();
}

void THTTPGet::GetString()
{
    Abort();
    FErrorText.clear();
    const QUrl url(URL);
    if (!IsFetchableUrl(url)) {
        FErrorText = QStringLiteral("Not a secure web address: ") + URL;
        // Queued, so OnError never fires inside GetString and still reaches handlers connected
        // right after the call.
        QMetaObject::invokeMethod(this, [this] { emit OnError(); }, Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, Agent);
    request.setRawHeader("Accept", "*/*");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    FReply = FManager->get(request);
    QNetworkReply* reply = FReply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64) {
        // Stops a download as soon as it passes the cap, rather than buffering it whole.
        if (reply == FReply && received > MaxReplySize)
            fail(QStringLiteral("The reply is too large"));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply == FReply)
            finish();
    });
}

void THTTPGet::Abort()
{
    if (!FReply)
        return;
    QNetworkReply* reply = FReply;
    // Cleared and disconnected before abort(), which can emit finished, so no handler runs for
    // this reply.
    FReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}

void THTTPGet::fail(const QString& why)
{
    Abort();
    FErrorText = why;
    emit OnError();
}

void THTTPGet::finish()
{
    QNetworkReply* reply = FReply;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->errorString());
        return;
    }
    if (status != 200) {
        fail(QStringLiteral("HTTP status ") + QString::number(status));
        return;
    }
    // Reading one byte past the cap tells an oversized body apart from one of exactly MaxReplySize
    // bytes.
    const QByteArray body = reply->read(MaxReplySize + 1);
    if (body.size() > MaxReplySize) {
        fail(QStringLiteral("The reply is too large"));
        return;
    }
    FReply = nullptr;
    reply->deleteLater();
    emit OnDoneString(QString::fromUtf8(body));
}

} // namespace scribane::platform
