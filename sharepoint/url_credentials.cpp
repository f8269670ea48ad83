#include "sharepoint/url_credentials.h"

#include "platform/rtl/exception.h"
#include "platform/webdav/remote_path.h"
#include "sharepoint/sharepoint.h"

#include <QUrl>

namespace scribane {

namespace {

// An address taken apart as written: protocol with "://", the user
// information (without "@"), host with port, and the rest (path and
// parameters, the bookmark dropped).
struct AddressParts {
    QString protocol;
    QString userInfo;
    QString hostAndPort;
    QString rest;
};

AddressParts split(const QString& url)
{
    AddressParts parts;
    QString text = url;
    const qsizetype bookmark = text.indexOf(QLatin1Char('#'));
    if (bookmark >= 0)
        text.truncate(bookmark);
    const qsizetype separator = text.indexOf(QLatin1String("://"));
    if (separator <= 0)
        throw EArgumentException(QStringLiteral("The address has no protocol"));
    parts.protocol = text.left(separator + 3);
    qsizetype end = text.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?')}) {
        const qsizetype at = text.indexOf(stop, separator + 3);
        if (at >= 0 && at < end)
            end = at;
    }
    QString authority = text.mid(separator + 3, end - separator - 3);
    parts.rest = text.mid(end);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0) {
        parts.userInfo = authority.left(at);
        authority.remove(0, at + 1);
    }
    const QString scheme = parts.protocol.left(separator).toLower();
    if ((scheme == QLatin1String("http") && authority.endsWith(QLatin1String(":80"))) ||
        (scheme == QLatin1String("https") && authority.endsWith(QLatin1String(":443"))))
        authority.truncate(authority.lastIndexOf(QLatin1Char(':')));
    if (authority.isEmpty() || authority.startsWith(QLatin1Char(':')))
        throw EArgumentException(QStringLiteral("The address has no host"));
    parts.hostAndPort = authority;
    return parts;
}

QString decoded(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

QString UrlNoCredentials(const QString& url, QString* userName, QString* password)
{
    if (userName)
        userName->clear();
    if (password)
        password->clear();
    if (url.isEmpty())
        return QString();
    const AddressParts parts = split(url);
    TSharePoint::CheckUrlLimits(url);
    const qsizetype colon = parts.userInfo.indexOf(QLatin1Char(':'));
    if (userName)
        *userName = decoded(colon < 0 ? parts.userInfo : parts.userInfo.left(colon));
    if (password && colon >= 0)
        *password = decoded(parts.userInfo.mid(colon + 1));
    return parts.protocol + parts.hostAndPort + parts.rest;
}

QString UrlNoCredentials(const QString& url)
{
    return UrlNoCredentials(url, nullptr, nullptr);
}

QString UrlWithCredentials(const QString& url, const QString& userName, const QString& password)
{
    if (url.isEmpty())
        return QString();
    const AddressParts parts = split(url);
    TSharePoint::CheckUrlLimits(url);
    QString credentials;
    if (!userName.isEmpty()) {
        credentials = encoded(userName);
        if (!password.isEmpty())
            credentials += QLatin1Char(':') + encoded(password);
        credentials += QLatin1Char('@');
    }
    return parts.protocol + credentials + parts.hostAndPort + parts.rest;
}

QString UrlAsShown(const QString& url)
{
    if (url.isEmpty())
        return QString();
    const AddressParts parts = split(url);
    const qsizetype query = parts.rest.indexOf(QLatin1Char('?'));
    const QString path = query < 0 ? parts.rest : parts.rest.left(query);
    const QString parameters = query < 0 ? QString() : parts.rest.mid(query);
    return parts.protocol + (parts.userInfo.isEmpty() ? QString() : parts.userInfo + QLatin1Char('@')) +
           parts.hostAndPort + (path.isEmpty() ? QString() : platform::shownPathAsWritten(path)) + parameters;
}

} // namespace scribane
