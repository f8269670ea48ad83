/*
 * Builds the XML bodies of PROPFIND and PROPPATCH requests for resource type, size and times, and
 * turns a multistatus reply into DavEntry records. parseMultistatus walks the XML as a flat state
 * machine, gathering each propstat's properties and keeping them only when its status is 200.
 * timesOf then reads an entry's time properties back into FileTimes. Every lookup names a property
 * through key, as "namespace localname". Times travel as HTTP-date text through neon's date
 * functions, so they carry whole seconds only.
 */
#include "platform/webdav/dav_properties.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <ne_dates.h>

#include <cstdlib>

namespace scribane::platform {

namespace {

const QString DavNs = QStringLiteral("DAV:");
const QString MsNs = QStringLiteral("urn:schemas-microsoft-com:");

QString key(const QString& ns, const QString& name)
{
    return ns + QLatin1Char(' ') + name;
}

QByteArray rfc1123(FileTime time)
{
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    // Nanoseconds are dropped, since RFC 1123 text holds whole seconds.
    fileTimeToUnix(time, &seconds, &nanoseconds);
    char* text = ne_rfc1123_date(static_cast<time_t>(seconds));
    // ne_rfc1123_date returns a heap string that the caller frees; a null result becomes an empty
    // value.
    const QByteArray result(text ? text : "");
    std::free(text);
    return result;
}

std::optional<FileTime> parsedTime(const QString& text, bool iso)
{
    // Blank text means the property was absent or empty. iso picks the ISO 8601 parser (used for
    // creationdate) over the HTTP-date one.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.trimmed().toLatin1();
    const time_t seconds = iso ? ne_iso8601_parse(bytes.constData()) : ne_httpdate_parse(bytes.constData());
    // -1 is the parsers' failure value, so text that parses to exactly that also counts as no
    // time.
    if (seconds == static_cast<time_t>(-1))
        return std::nullopt;
    return fileTimeFromUnix(seconds, 0);
}

} // namespace

QByteArray propfindTimesBody()
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<D:propfind xmlns:D=\"DAV:\" xmlns:Z=\"urn:schemas-microsoft-com:\"><D:prop>"
           "<D:resourcetype/><D:getcontentlength/><D:getlastmodified/><D:creationdate/>"
           "<Z:Win32CreationTime/><Z:Win32LastModifiedTime/><Z:Win32LastAccessTime/>"
           "</D:prop></D:propfind>\n";
}

QByteArray proppatchTimesBody(std::optional<FileTime> creation, std::optional<FileTime> lastWrite,
                              std::optional<FileTime> lastAccess)
{
    QByteArray props;
    const auto add = [&props](const char* name, std::optional<FileTime> time) {
        // Only the times that are given become elements; with none at all, the body holds an empty
        // prop.
        if (time)
            props += QByteArray("<Z:") + name + '>' + rfc1123(*time) + "</Z:" + name + '>';
    };
    add("Win32CreationTime", creation);
    add("Win32LastModifiedTime", lastWrite);
    add("Win32LastAccessTime", lastAccess);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<D:propertyupdate xmlns:D=\"DAV:\" xmlns:Z=\"urn:schemas-microsoft-com:\"><D:set><D:prop>" +
           props + "</D:prop></D:set></D:propertyupdate>\n";
}

QList<DavEntry> parseMultistatus(const QByteArray& xml)
{
    QList<DavEntry> entries;
    QXmlStreamReader reader(xml);
    DavEntry entry;
    bool inResponse = false;
    bool inPropstat = false;
    bool inProp = false;
    // propDepth counts elements open inside prop: 0 means prop itself, 1 a property, and more the
    // property's content.
    int propDepth = 0;
    QHash<QString, QString> statProps;
    bool statCollection = false;
    QString statStatus;
    QString currentProp;
    // text gathers character data since the last start or end tag, and both clear it, so at a
    // property's end tag it holds that property's own text when the property has no child
    // elements.
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString ns = reader.namespaceUri().toString();
            const QString name = reader.name().toString();
            text.clear();
            if (ns == DavNs && name == QLatin1String("response")) {
                entry = DavEntry();
                inResponse = true;
            } else if (inResponse && ns == DavNs && name == QLatin1String("propstat")) {
                inPropstat = true;
                statProps.clear();
                statCollection = false;
                statStatus.clear();
            } else if (inPropstat && !inProp && ns == DavNs && name == QLatin1String("prop")) {
                inProp = true;
                propDepth = 0;
            } else if (inProp) {
                ++propDepth;
                // Only a direct child of prop names a property; deeper elements matter only as
                // resourcetype's collection marker.
                if (propDepth == 1)
                    currentProp = key(ns, name);
                else if (currentProp == key(DavNs, QStringLiteral("resourcetype")) && ns == DavNs &&
                         name == QLatin1String("collection"))
                    statCollection = true;
            }
        } else if (reader.isCharacters()) {
            text += reader.text();
        } else if (reader.isEndElement()) {
            const QString ns = reader.namespaceUri().toString();
            const QString name = reader.name().toString();
            if (inProp) {
                // An end tag at depth 0 inside prop is the end of prop itself.
                if (propDepth == 0) {
                    inProp = false;
                } else {
                    if (propDepth == 1)
                        statProps.insert(currentProp, text.trimmed());
                    --propDepth;
                }
            } else if (inPropstat && ns == DavNs && name == QLatin1String("status")) {
                statStatus = text.trimmed();
            } else if (inPropstat && ns == DavNs && name == QLatin1String("propstat")) {
                inPropstat = false;
                // A status line such as "HTTP/1.1 200 OK" matches, and the surrounding spaces keep
                // longer numbers from matching. Properties under any other status go to failed.
                if (statStatus.contains(QLatin1String(" 200 "))) {
                    for (auto it = statProps.cbegin(); it != statProps.cend(); ++it)
                        entry.properties.insert(it.key(), it.value());
                    // OR-ing keeps a collection marker seen in an earlier propstat of the same
                    // response.
                    entry.isCollection = entry.isCollection || statCollection;
                } else {
                    entry.failed << statProps.keys();
                }
            } else if (inResponse && ns == DavNs && name == QLatin1String("href")) {
                entry.href = text.trimmed();
            } else if (ns == DavNs && name == QLatin1String("response")) {
                inResponse = false;
                // The href may be an absolute URL or a bare path, and QUrl yields its decoded
                // path. When that comes out empty, the whole href is percent-decoded instead.
                QString path = QUrl(entry.href).path(QUrl::FullyDecoded);
                if (path.isEmpty())
                    path = QUrl::fromPercentEncoding(entry.href.toUtf8());
                // Example: "/dav/Docs/" becomes "/dav/Docs", while "/" stays "/".
                while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
                    path.chop(1);
                entry.path = path;
                // toLongLong gives 0 for a missing or non-numeric length.
                entry.size = entry.properties.value(key(DavNs, QStringLiteral("getcontentlength"))).toLongLong();
                entries << entry;
            }
            text.clear();
        }
    }
    // Any XML error discards every entry, including those already complete.
    if (reader.hasError())
        return {};
    return entries;
}

FileTimes timesOf(const DavEntry& entry)
{
    const auto property = [&entry](const QString& ns, const char* name) {
        return entry.properties.value(key(ns, QString::fromLatin1(name)));
    };
    FileTimes times;
    const std::optional<FileTime> modified = parsedTime(property(DavNs, "getlastmodified"), false);
    const std::optional<FileTime> created = parsedTime(property(DavNs, "creationdate"), true);
    const std::optional<FileTime> win32Write = parsedTime(property(MsNs, "Win32LastModifiedTime"), false);
    const std::optional<FileTime> win32Creation = parsedTime(property(MsNs, "Win32CreationTime"), false);
    const std::optional<FileTime> win32Access = parsedTime(property(MsNs, "Win32LastAccessTime"), false);
    // Each time falls back in turn: the Win32 property, then the DAV property, then lastWrite.
    // Example: with only getlastmodified present, all three times equal it and creationKnown is
    // false; with nothing parsable, all three are 0.
    times.lastWrite = win32Write.value_or(modified.value_or(0));
    times.creation = win32Creation.value_or(created.value_or(times.lastWrite));
    times.creationKnown = win32Creation.has_value() || created.has_value();
    times.lastAccess = win32Access.value_or(times.lastWrite);
    return times;
}

} // namespace scribane::platform
