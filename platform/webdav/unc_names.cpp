/*
 * Thin helpers over RemotePath plus plain text tests on UNC names. uncFromUrl and urlFromUnc both
 * pass through RemotePath, so their results always hold names encoded exactly once.
 */
#include "platform/webdav/unc_names.h"

#include "platform/webdav/remote_path.h"

namespace scribane::platform {

namespace {

const QLatin1String UncStart("\\\\");

} // namespace

QString uncFromUrl(const QString& url)
{
    return RemotePath::fromUrl(url).unc();
}

QString urlFromUnc(const QString& unc)
{
    return RemotePath::fromUnc(unc).url();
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
    // With no third "\", the whole name is the server: "\\host@SSL" gives itself.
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
    // The trailing "\" is kept: "\\host\lib\a.docx" and "\\host\lib\a.docx\" both give
    // "\\host\lib\". A result shorter than two characters becomes "\\".
    return text.size() < 2 ? QString(UncStart) : text;
}

} // namespace scribane::platform
