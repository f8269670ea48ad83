#include "platform/webdav/unc_names.h"

#include <QRegularExpression>
#include <QStringList>

namespace scribane::platform {

namespace {

const QLatin1String UncStart("\\\\");

// The end of the authority of an address whose authority starts at `from`.
qsizetype authorityEnd(const QString& url, qsizetype from)
{
    qsizetype end = url.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(stop, from);
        if (at >= 0 && at < end)
            end = at;
    }
    return end;
}

} // namespace

QString uncFromUrl(const QString& url)
{
    const qsizetype separator = url.indexOf(QLatin1String("://"));
    if (separator <= 0)
        return QString();
    const QString scheme = url.left(separator).toLower();
    const bool https = scheme == QLatin1String("https");
    if (!https && scheme != QLatin1String("http"))
        return QString();
    const qsizetype start = separator + 3;
    const qsizetype end = authorityEnd(url, start);
    QString authority = url.mid(start, end - start);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority.remove(0, at + 1);
    QString host = authority;
    QString port;
    const qsizetype bracket = authority.lastIndexOf(QLatin1Char(']'));
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    if (colon > bracket) {
        host = authority.left(colon);
        port = authority.mid(colon + 1);
    }
    if (host.isEmpty() || host.contains(QLatin1Char('\\')))
        return QString();
    if (port == QLatin1String(https ? "443" : "80"))
        port.clear();
    QString path = url.mid(end);
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        path.truncate(cut);
    QString unc = UncStart + host;
    if (https)
        unc += QLatin1String("@SSL");
    if (!port.isEmpty())
        unc += QLatin1Char('@') + port;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return unc + path;
}

QString urlFromUnc(const QString& unc)
{
    if (!isUncName(unc))
        return QString();
    const QString server = uncServer(unc);
    if (server.size() <= 2)
        return QString();
    QStringList parts = server.mid(2).split(QLatin1Char('@'));
    const QString host = parts.takeFirst();
    if (host.isEmpty())
        return QString();
    bool https = false;
    QString port;
    for (const QString& part : parts) {
        if (part.compare(QLatin1String("SSL"), Qt::CaseInsensitive) == 0)
            https = true;
        else
            port = part;
    }
    QString rest = unc.mid(server.size());
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString url = QLatin1String(https ? "https://" : "http://") + host;
    if (!port.isEmpty())
        url += QLatin1Char(':') + port;
    return url + rest;
}

bool isUncName(const QString& text)
{
    return text.startsWith(UncStart);
}

QString uncServer(const QString& unc)
{
    if (!isUncName(unc))
        return QString();
    const qsizetype end = unc.indexOf(QLatin1Char('\\'), 2);
    return end < 0 ? unc : unc.left(end);
}

QString uncParent(const QString& unc)
{
    QString text = unc;
    if (text == UncStart)
        return text;
    if (text.endsWith(QLatin1Char('\\')))
        text.chop(1);
    const qsizetype last = text.lastIndexOf(QLatin1Char('\\'));
    if (last < 0)
        return UncStart;
    text.truncate(last + 1);
    return text.size() < 2 ? QString(UncStart) : text;
}

} // namespace scribane::platform
