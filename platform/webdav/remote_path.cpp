/*
 * Converts between http(s) addresses, UNC names and the list of decoded path names that RemotePath
 * holds, and encodes or shows single names. Text that comes in as written passes through
 * namesAsWritten, which splits on "/" or "\" and decodes each segment once with
 * decodePathAsWritten. Text goes out through encodePathName, which escapes every byte that
 * standsAsItIs rejects. Because RemotePath stores decoded names and encodes them only on output, a
 * path that is read and written again is encoded exactly once. fromUrl and fromUnc both drop a
 * port equal to the scheme's default, so url() and unc() print a port only when it differs.
 */
#include "platform/webdav/remote_path.h"

#include <QByteArray>

namespace scribane::platform {

namespace {

// Tests single UTF-8 bytes. Every byte of a multibyte character lies outside these ranges and the
// listed set, so it is always escaped.
bool standsAsItIs(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("-._~!$&'()*+,;=:@").contains(c);
}

// Gives 0 to 15 for a hexadecimal digit and -1 for anything else; callers use this to decide
// whether a "%" starts an escape.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// A port number written after the host.
bool readPort(const QString& text, int* port)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Text such as "80x", "0" or "70000" is refused, and both callers then treat the whole address
    // as invalid.
    if (!ok || value <= 0 || value > 65535)
        return false;
    *port = value;
    return true;
}

// A leading separator is dropped, so "/a/b/" gives "a", "b" and an empty last name that marks a
// folder path. An empty path gives no names, and "/" gives one empty name.
QStringList namesAsWritten(const QString& path)
{
    QStringList names;
    if (path.isEmpty())
        return names;
    // "\\" separates as "/" does (as browsers read it in http addresses); a
    // separator written as an escape is part of a name.
    QString rest = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    for (const QString& part : rest.split(QLatin1Char('/')))
        names << decodePathAsWritten(part);
    return names;
}

} // namespace

QString decodePathAsWritten(const QString& text)
{
    // Text with no "%" has nothing to decode and is returned unchanged.
    if (!text.contains(QLatin1Char('%')))
        return text;
    QString result;
    QByteArray pending;
    const auto flush = [&] {
        if (!pending.isEmpty()) {
            result += QString::fromUtf8(pending);
            pending.clear();
        }
    };
    // Bytes of escapes that follow one another collect in pending and are decoded together, so a
    // two-byte character written as two escapes becomes one character. A literal character or the
    // end of the text flushes them first. A "%" that is not followed by two hexadecimal digits, as
    // in "100%.docx", is kept as itself.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') && i + 2 < text.size() && hexValue(text.at(i + 1)) >= 0 &&
            hexValue(text.at(i + 2)) >= 0) {
            // The two digits form one byte: "%41" gives 4 * 16 + 1 = 65.
            pending.append(static_cast<char>(hexValue(text.at(i + 1)) * 16 + hexValue(text.at(i + 2))));
            i += 2;
            continue;
        }
        flush();
        result += text.at(i);
    }
    flush();
    return result;
}

QString encodePathName(const QString& name)
{
    static const char hex[] = "0123456789ABCDEF";
    QString result;
    const QByteArray utf8 = name.toUtf8();
    // The reserve covers the case where nothing needs escaping; each escaped byte takes three
    // characters instead, so "a b" becomes "a%20b".
    result.reserve(utf8.size());
    for (const char c : utf8) {
        if (standsAsItIs(c)) {
            result += QLatin1Char(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            result += QLatin1Char('%');
            result += QLatin1Char(hex[byte >> 4]);
            result += QLatin1Char(hex[byte & 0xF]);
        }
    }
    return result;
}

QString shownPathName(const QString& name)
{
    QString result;
    result.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Only a "%" that would read back as an escape is encoded. "100%.docx" stays as it is,
        // while the name "a%20" is shown as "a%2520" so that reading it back does not yield a
        // space.
        const bool readAsEscape = c == QLatin1Char('%') && i + 2 < name.size() && hexValue(name.at(i + 1)) >= 0 &&
                                  hexValue(name.at(i + 2)) >= 0;
        // Non-ASCII characters stay as they are; only the characters that would split or cut the
        // address, and the control characters, are escaped.
        if (readAsEscape || c == QLatin1Char('#') || c == QLatin1Char('?') || c == QLatin1Char('/') ||
            c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            result += encodePathName(QString(c));
        else
            result += c;
    }
    return result;
}

QString shownPathAsWritten(const QString& path)
{
    QStringList parts;
    for (const QString& name : namesAsWritten(path))
        parts << shownPathName(name);
    // The result always starts with "/": an empty path and "/" both give "/", and "a/" gives "/a/"
    // because the empty last name keeps the trailing slash.
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString encodedPathAsWritten(const QString& path)
{
    QStringList parts;
    for (const QString& name : namesAsWritten(path))
        parts << encodePathName(name);
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

RemotePath RemotePath::fromUrl(const QString& url)
{
    RemotePath result;
    const qsizetype separator = url.indexOf(QLatin1String("://"));
    // A "://" at position 0 or nowhere means there is no scheme, and the result stays invalid.
    if (separator <= 0)
        return result;
    const QString scheme = url.left(separator).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return result;
    const qsizetype start = separator + 3;
    qsizetype end = url.size();
    // The authority ends at whichever of "/", "?" or "#" comes first after "://".
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = url.indexOf(stop, start);
        if (at >= 0 && at < end)
            end = at;
    }
    QString authority = url.mid(start, end - start);
    // Everything up to the last "@" is user information and is dropped, even when the password
    // itself holds an "@".
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority.remove(0, at + 1);
    QString host = authority;
    int port = 0;
    const qsizetype bracket = authority.lastIndexOf(QLatin1Char(']'));
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    // A colon counts as a port separator only after the last "]". "[::1]:8080" gives port 8080,
    // while in "[::1]" the last colon (2) lies before the bracket (4), so the whole text is the
    // host. "host:" with an empty port just loses the colon.
    if (colon > bracket) {
        host = authority.left(colon);
        const QString portText = authority.mid(colon + 1);
        if (!portText.isEmpty() && !readPort(portText, &port))
            return result;
    }
    if (host.isEmpty() || host.contains(QLatin1Char('\\')))
        return result;
    result.FHttps = scheme == QLatin1String("https");
    if (port == (result.FHttps ? 443 : 80))
        port = 0;
    result.FHost = host;
    result.FPort = port;
    QString path = url.mid(end);
    // When the authority ended at "?" or "#", the path starts with that character and is cut to
    // empty here.
    for (const QChar stop : {QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype cut = path.indexOf(stop);
        if (cut >= 0)
            path.truncate(cut);
    }
    result.FNames = namesAsWritten(path);
    return result;
}

RemotePath RemotePath::fromUnc(const QString& unc)
{
    RemotePath result;
    if (!unc.startsWith(QLatin1String("\\\\")))
        return result;
    const qsizetype end = unc.indexOf(QLatin1Char('\\'), 2);
    const QString server = end < 0 ? unc.mid(2) : unc.mid(2, end - 2);
    QStringList parts = server.split(QLatin1Char('@'));
    const QString host = parts.takeFirst();
    if (host.isEmpty())
        return result;
    bool https = false;
    int port = 0;
    // The suffixes after the host may come in either order. "\\host@SSL@8443" gives https with
    // port 8443, while "@SSL@443" gives https with port 0. Any suffix that is neither "SSL" nor a
    // valid port makes the name invalid.
    for (const QString& part : parts) {
        if (part.compare(QLatin1String("SSL"), Qt::CaseInsensitive) == 0)
            https = true;
        else if (!readPort(part, &port))
            return result;
    }
    result.FHttps = https;
    result.FHost = host;
    result.FPort = port == (https ? 443 : 80) ? 0 : port;
    if (end >= 0)
        result.FNames = namesAsWritten(QString(unc.mid(end)).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return result;
}

QString RemotePath::fileName() const
{
    return FNames.isEmpty() ? QString() : FNames.last();
}

QString RemotePath::encodedPath() const
{
    QStringList parts;
    for (const QString& name : FNames)
        parts << encodePathName(name);
    return QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

QString RemotePath::url() const
{
    if (!isValid())
        return QString();
    QString text = QLatin1String(FHttps ? "https://" : "http://") + FHost;
    if (FPort != 0)
        text += QLatin1Char(':') + QString::number(FPort);
    return text + (FNames.isEmpty() ? QString() : encodedPath());
}

QString RemotePath::unc() const
{
    if (!isValid())
        return QString();
    QString text = QLatin1String("\\\\") + FHost;
    if (FHttps)
        text += QLatin1String("@SSL");
    if (FPort != 0)
        text += QLatin1Char('@') + QString::number(FPort);
    if (FNames.isEmpty())
        return text;
    // Each name's own "/" is escaped as "%2F" by encodePathName, so turning every "/" of the
    // encoded path into "\" never splits a name.
    return text + QString(encodedPath()).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

RemotePath RemotePath::child(const QString& name) const
{
    RemotePath result = *this;
    // A trailing empty name is dropped first, so the child "a" of "/lib/" is "/lib/a" and not
    // "/lib//a".
    if (!result.FNames.isEmpty() && result.FNames.last().isEmpty())
        result.FNames.removeLast();
    result.FNames << name;
    return result;
}

} // namespace scribane::platform
