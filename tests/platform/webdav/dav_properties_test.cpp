/*
 * Feeds parseMultistatus a PROPFIND multistatus answer and checks the DavEntry list it returns,
 * then has timesOf derive file times from an entry's properties. The listing holds a folder and a
 * file named by an absolute, percent-encoded URL whose Win32 times come in a 404 propstat. Broken
 * answers must give no entries, and dates that do not parse must read as zero.
 */
#include "platform/webdav/dav_properties.h"

#include <gtest/gtest.h>

namespace scribane::platform {
namespace {

const QByteArray Listing = R"(<?xml version="1.0" encoding="utf-8"?>
<D:multistatus xmlns:D="DAV:" xmlns:Z="urn:schemas-microsoft-com:">
<D:response><D:href>/lib/</D:href>
 <D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop>
 <D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>
<D:response><D:href>http://h/lib/a%20b.docx</D:href>
 <D:propstat><D:prop><D:resourcetype/><D:getcontentlength>42</D:getcontentlength>
  <D:getlastmodified>Sun, 13 Sep 2020 12:26:40 GMT</D:getlastmodified>
  <D:creationdate>2017-07-14T02:40:00Z</D:creationdate></D:prop>
 <D:status>HTTP/1.1 200 OK</D:status></D:propstat>
 <D:propstat><D:prop><Z:Win32LastModifiedTime/><Z:Win32CreationTime/></D:prop>
 <D:status>HTTP/1.1 404 Not Found</D:status></D:propstat></D:response>
</D:multistatus>)";

TEST(DavProperties, ReadsEntriesAndOnlyFoundProperties)
{
    const QList<DavEntry> entries = parseMultistatus(Listing);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].isCollection);
    // The folder's trailing slash is dropped.
    EXPECT_EQ(entries[0].path, QStringLiteral("/lib"));
    EXPECT_FALSE(entries[1].isCollection);
    // The scheme and host are dropped and %20 is decoded.
    EXPECT_EQ(entries[1].path, QStringLiteral("/lib/a b.docx"));
    EXPECT_EQ(entries[1].size, 42);
    // Properties of the 404 propstat land in failed, not among the found properties.
    EXPECT_EQ(entries[1].failed.size(), 2);
    // Without Win32 properties the server's own times count.
    const FileTimes times = timesOf(entries[1]);
    // The expected values are the listing's getlastmodified and creationdate in Unix seconds.
    EXPECT_EQ(times.lastWrite, fileTimeFromUnix(1600000000, 0));
    EXPECT_EQ(times.creation, fileTimeFromUnix(1500000000, 0));
    EXPECT_EQ(times.lastAccess, times.lastWrite);
}

TEST(DavProperties, BrokenAnswersGiveNoEntries)
{
    // Empty, unfinished, non-XML and half-cut answers alike yield an empty list, with no partial
    // entries from the part that did parse.
    for (const QByteArray& broken :
         {QByteArray(), QByteArray("<D:multistatus xmlns:D=\"DAV:\"><D:response>"), QByteArray("not xml at all"),
          Listing.left(Listing.size() / 2)})
        EXPECT_TRUE(parseMultistatus(broken).isEmpty()) << broken.constData();
}

TEST(DavProperties, BadDatesReadAsUnknown)
{
    DavEntry entry;
    // Properties are keyed by namespace URI, a space and the local name.
    entry.properties.insert(QStringLiteral("DAV: getlastmodified"), QStringLiteral("yesterday"));
    entry.properties.insert(QStringLiteral("urn:schemas-microsoft-com: Win32CreationTime"), QStringLiteral("13/13/13"));
    const FileTimes times = timesOf(entry);
    EXPECT_EQ(times.lastWrite, 0);
    EXPECT_EQ(times.creation, 0);
    // An unparsable creation time also clears creationKnown, so zero is not taken for a real time.
    EXPECT_FALSE(times.creationKnown);
}

} // namespace
} // namespace scribane::platform
