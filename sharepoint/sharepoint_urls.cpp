#include "sharepoint/sharepoint.h"

#include "foundation/logging/call_stack.h"
#include "foundation/logging/logging.h"
#include "foundation/text/format.h"
#include "foundation/threads/main_thread.h"
#include "foundation/threads/messages.h"
#include "foundation/threads/thread_sync.h"
#include "platform/rtl/exception.h"
#include "platform/webdav/unc_names.h"
#include "sharepoint/sharepoint_caches.h"
#include "sharepoint/url_credentials.h"

#include <QUrl>

namespace scribane {

namespace {

// The parts of an address the limits look at, as written: host, path
// (through the last "/") and document.
struct LimitParts {
    QString host;
    QString path;
    QString document;
};

LimitParts limitParts(const QString& url)
{
    LimitParts parts;
    QString text = url;
    for (const QChar stop : {QLatin1Char('#'), QLatin1Char('?')}) {
        const qsizetype at = text.indexOf(stop);
        if (at >= 0)
            text.truncate(at);
    }
    const qsizetype separator = text.indexOf(QLatin1String("://"));
    const qsizetype start = separator < 0 ? 0 : separator + 3;
    qsizetype slash = text.indexOf(QLatin1Char('/'), start);
    if (slash < 0)
        slash = text.size();
    QString authority = text.mid(start, slash - start);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority.remove(0, at + 1);
    const qsizetype bracket = authority.lastIndexOf(QLatin1Char(']'));
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    parts.host = colon > bracket ? authority.left(colon) : authority;
    const QString rest = text.mid(slash);
    const qsizetype last = rest.lastIndexOf(QLatin1Char('/'));
    parts.path = rest.left(last + 1);
    parts.document = rest.mid(last + 1);
    return parts;
}

QString decoded(const QString& text)
{
    return QUrl::fromPercentEncoding(text.toUtf8());
}

[[noreturn]] void limitExceeded(const QString& name, int limit)
{
    const QString text =
        Format(QStringLiteral("CheckUrlLimits: %s is longer than maximum %d UCS2 characters imposed by SharePoint."),
               {name, limit});
    DefaultLogger()->logError(text + QStringLiteral("\n") + currentCallStack());
    if (isMainThread())
        ShowInfo(text);
    else
        ThreadGUISyncHelper()->Synchronize(TProcString([](const QString& shown) { ShowInfo(shown); }), text, true);
    // The abort carries the text, so a run from the command line says it.
    AbortWithMessage(text);
}

void checkLimits(const LimitParts& parts)
{
    const QString key = (parts.host + parts.path + parts.document).toUpper();
    if (IsPassedUrl(key))
        return;
    const QString path = decoded(parts.path);
    const QString document = decoded(parts.document);
    const QString host = decoded(parts.host);
    for (const QString& segment : path.split(QLatin1Char('/'))) {
        if (segment.size() > 128)
            limitExceeded(segment, 128);
    }
    if (document.size() > 128)
        limitExceeded(document, 128);
    if (path.size() > 256)
        limitExceeded(QStringLiteral("the full path"), 256);
    if (path.size() + document.size() > 260)
        limitExceeded(QStringLiteral("the full file path"), 260);
    if (host.size() + path.size() + document.size() > 260)
        limitExceeded(QStringLiteral("the full file path with domain/server"), 260);
    AddPassedUrl(key);
}

bool isHttpText(const QString& text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString folderPart(const QString& path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : path.left(cut + 1);
}

} // namespace

bool TSharePoint::isSharePointURL(const QString& path)
{
    if (path.isEmpty())
        return false;
    // An http(s) address names nothing on this machine, even where it would
    // resolve as a relative path.
    // Only an http(s) address can be one; it is never tested as a local
    // path (where it would resolve as a relative one).
    if (!isHttpText(path))
        return false;
    const LimitParts parts = limitParts(path);
    if (parts.host.isEmpty())
        return false;
    checkLimits(parts);
    return true;
}

void TSharePoint::CheckUrlLimits(const QString& url)
{
    checkLimits(limitParts(url));
}

void TSharePoint::CheckUrlLimits(const QUrl& uri)
{
    const QString path = uri.path(QUrl::FullyEncoded);
    const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
    checkLimits({uri.host(QUrl::FullyEncoded), path.left(last + 1), path.mid(last + 1)});
}

QString TSharePoint::GetUNCFromURL(const QString& url)
{
    if (url.isEmpty())
        return QString();
    CheckUrlLimits(url);
    return platform::uncFromUrl(GetUrlNoCredentials(url));
}

QString TSharePoint::GetURLFromUNC(const QString& remoteUNCFile)
{
    if (remoteUNCFile.isEmpty())
        return QString();
    QString url = platform::urlFromUnc(remoteUNCFile);
    if (url.isEmpty())
        url = QStringLiteral("http://") + QString(remoteUNCFile.mid(2)).replace(QLatin1Char('\\'), QLatin1Char('/'));
    CheckUrlLimits(url);
    return url;
}

QString TSharePoint::GetUrlNoCredentials(const QString& url, QString* userName, QString* password)
{
    return scribane::UrlNoCredentials(url, userName, password);
}

QString TSharePoint::GetUrlNoCredentials(const QString& url)
{
    return scribane::UrlNoCredentials(url);
}

QString TSharePoint::GetUrlWithCredentials(const QString& url, const QString& userName, const QString& password)
{
    return scribane::UrlWithCredentials(url, userName, password);
}

QString TSharePoint::ToUrl(const QString& path)
{
    QString url;
    if (path.startsWith(QLatin1String("\\\\")))
        url = GetURLFromUNC(path);
    else if (isHttpText(path))
        url = path;
    else
        throw Exception(QStringLiteral("Not implemented: ") + path);
    CheckUrlLimits(url);
    return url;
}

QString TSharePoint::StripFileMask(const QString& path)
{
    if (!path.contains(QLatin1Char('*')))
        return path;
    return folderPart(path);
}

} // namespace scribane
