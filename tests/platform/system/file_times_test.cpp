/*
 * Tests of file time conversions and file time I/O, where a FileTime counts 100-nanosecond ticks
 * and FileTimeUnixEpoch is the tick of Unix time zero. writeFileTimes sets any of the creation,
 * write and access times and reports whether the creation time was skipped. readFileTimes returns
 * the three times or nothing. Failures leave a Windows-style code in the thread's last error.
 */
#include "platform/system/file_times.h"
#include "platform/system/last_error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace scribane::platform;

namespace {
QString makeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.path() + "/" + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return path;
}

FileTime at(const char* isoUtc)
{
    return fileTimeFromDateTime(QDateTime::fromString(isoUtc, Qt::ISODate));
}
} // namespace

TEST(FileTimes, ConversionsAgreeWithTheSystemEpoch)
{
    EXPECT_EQ(fileTimeFromUnix(0, 0), FileTimeUnixEpoch);
    // One second is 10,000,000 ticks and 500 ns is 5 ticks, so one tick is 100 ns.
    EXPECT_EQ(fileTimeFromUnix(1, 500), FileTimeUnixEpoch + 10000000 + 5);
    std::int64_t s = 0, ns = 0;
    // One tick before the epoch is -100 ns, split as s = -1 and ns = 1,000,000,000 - 100 =
    // 999,999,900, which keeps the nanoseconds non-negative.
    fileTimeToUnix(FileTimeUnixEpoch - 1, &s, &ns);
    EXPECT_EQ(s, -1);
    EXPECT_EQ(ns, 999999900);
    EXPECT_EQ(dateTimeFromFileTime(at("2024-02-29T12:34:56Z")),
              QDateTime::fromString("2024-02-29T12:34:56Z", Qt::ISODate));
}

TEST(FileTimes, WriteAndReadBack)
{
    QTemporaryDir dir;
    const QString file = makeFile(dir, "a.docx");
    const FileTime write = at("2019-05-06T07:08:09Z");
    const FileTime access = at("2021-01-02T03:04:05Z");

    // A creation time is asked for here; the write still succeeds while creationSkipped reports
    // that it was not set.
    const auto written = writeFileTimes(file, at("2000-01-01T00:00:00Z"), write, access);
    EXPECT_TRUE(written.ok);
    EXPECT_TRUE(written.creationSkipped);
    // Success leaves ERROR_SUCCESS as the last error.
    EXPECT_EQ(lastError(), ERROR_SUCCESS);

    const auto times = readFileTimes(file);
    ASSERT_TRUE(times);
    EXPECT_EQ(times->lastWrite, write);
    EXPECT_EQ(times->lastAccess, access);

    // Only the access time: the write time stays.
    const FileTime access2 = at("2022-03-04T05:06:07Z");
    // With no creation time requested, creationSkipped is false; the nullopt write time leaves the
    // earlier one in place, as the reads below check.
    EXPECT_TRUE(writeFileTimes(file, std::nullopt, std::nullopt, access2).ok);
    EXPECT_FALSE(writeFileTimes(file, std::nullopt, std::nullopt, access2).creationSkipped);
    const auto after = readFileTimes(file);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->lastWrite, write);
    EXPECT_EQ(after->lastAccess, access2);
    // Neither write changed the creation time.
    EXPECT_EQ(after->creation, times->creation);
}

TEST(FileTimes, FailuresSetTheLastError)
{
    QTemporaryDir dir;
    const QString file = makeFile(dir, "ro.docx");
    ::chmod(QFile::encodeName(file).constData(), 0444);

    struct Case {
        QString path;
        std::uint32_t readError; // 0: reading succeeds
        std::uint32_t writeError;
    };
    const Case cases[] = {
        {dir.path() + "/missing.docx", ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
        {dir.path() + "/missing/a.docx", ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
        {file + "/below", ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
        {dir.path(), ERROR_INVALID_NAME, ERROR_ACCESS_DENIED},
        {file, 0, ERROR_ACCESS_DENIED}, // read-only by its mode, even for root
        {QString(), ERROR_FILE_NOT_FOUND, ERROR_FILE_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // 99 is planted before each call, so a call that leaves the last error alone fails the
        // check, including the read that succeeds and must reset it to 0.
        setLastError(99);
        const auto times = readFileTimes(c.path);
        EXPECT_EQ(times.has_value(), c.readError == 0) << c.path.toStdString();
        EXPECT_EQ(lastError(), c.readError) << c.path.toStdString();
        setLastError(99);
        EXPECT_FALSE(writeFileTimes(c.path, std::nullopt, at("2019-05-06T07:08:09Z"), std::nullopt).ok)
            << c.path.toStdString();
        EXPECT_EQ(lastError(), c.writeError) << c.path.toStdString();
    }
}

TEST(FileTimes, NetworkPaths)
{
    // Both the backslash and the forward-slash double-leading forms count as network paths.
    EXPECT_TRUE(isNetworkPath("\\\\server\\share\\a.docx"));
    EXPECT_TRUE(isNetworkPath("//server/share/a.docx"));
    QTemporaryDir dir;
    // A local path whose folders don't exist yet is not a network path, and neither is an empty
    // one.
    EXPECT_FALSE(isNetworkPath(dir.path() + "/not/yet/there.docx"));
    EXPECT_FALSE(isNetworkPath(QString()));
}
