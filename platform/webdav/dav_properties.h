#pragma once
// PROPFIND and PROPPATCH on a WebDAV server: the request bodies and the
// multistatus answer read into one entry per resource. Only properties
// whose propstat says 200 are kept; a broken answer gives no entries.

#include "platform/system/file_times.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace scribane::platform {

struct DavEntry {
    QString href;      // as sent, percent-encoded
    QString path;      // decoded, without trailing "/"
    bool isCollection = false;
    qint64 size = 0;
    // Properties by "namespace localname" ("DAV: getlastmodified").
    QHash<QString, QString> properties;
    // Properties a PROPPATCH could not set (their propstat was no 200).
    QList<QString> failed;
};

// A PROPFIND body asking for resource type, size and the times.
QByteArray propfindTimesBody();
// A PROPPATCH body setting the given Win32 time properties.
QByteArray proppatchTimesBody(std::optional<FileTime> creation, std::optional<FileTime> lastWrite,
                              std::optional<FileTime> lastAccess);

QList<DavEntry> parseMultistatus(const QByteArray& xml);

// An entry's three times: the Win32 time properties where present, else
// getlastmodified and creationdate.
FileTimes timesOf(const DavEntry& entry);

} // namespace scribane::platform
