/*
 * Tests reading and setting a file's creation, write and access times, how the date calls fail,
 * and the folder helpers. Times are TFileTime values built by at() from ISO strings. Failures are
 * reported through GetLastError, whose code each case checks.
 */
#include "foundation/files/file_dates.h"

#include "tests/foundation/log_capture.h"
#include "tests/support/test_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace scribane;
using namespace scribane::testing;

namespace {
// Opening WriteOnly truncates, so calling this again on an existing path rewrites the file with
// the same four bytes.
QString makeFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("data");
    return path;
}
TFileTime at(const char* iso)
{
    return platform::fileTimeFromDateTime(QDateTime::fromString(iso, Qt::ISODate));
}
} // namespace

TEST(FileDates, KeptDatesComeBackToTheSecond)
{
    QTemporaryDir dir;
    const QString doc = makeFile(dir.path() + "/report.docx");
    // The order is creation, write, access: the check further down shows the second argument
    // landing as the write time. std::nullopt leaves the creation time alone.
    ASSERT_TRUE(SetFileDate(doc, std::nullopt, at("2018-03-04T05:06:07Z"), at("2019-08-09T10:11:12Z")));

    TFileTime creation = 0, write = 0, access = 0;
    ASSERT_TRUE(GetFileDate(doc, &creation, &write, &access));
    // A successful read leaves the error code at 0.
    EXPECT_EQ(GetLastError(), 0u);

    // The document is changed, then gets its dates back.
    makeFile(doc);
    LogCapture log(llDebug);
    // The creation time is passed back too, but the call succeeds and logs at debug level that it
    // skipped it.
    ASSERT_TRUE(SetFileDate(doc, creation, write, access));
    EXPECT_TRUE(log.entries().join('\n').contains("creation time")) << "skipped creation time is logged";

    TFileTime creation2 = 0, write2 = 0, access2 = 0;
    ASSERT_TRUE(GetFileTimes(doc, &creation2, &write2, &access2));
    EXPECT_EQ(platform::dateTimeFromFileTime(write2), QDateTime::fromString("2018-03-04T05:06:07Z", Qt::ISODate));
    EXPECT_EQ(platform::dateTimeFromFileTime(access2), QDateTime::fromString("2019-08-09T10:11:12Z", Qt::ISODate));

    // Only the access time: the write time stays.
    ASSERT_TRUE(SetFileTimes(doc, std::nullopt, std::nullopt, at("2020-01-01T00:00:00Z")));
    // A null pointer skips that output.
    ASSERT_TRUE(GetFileDate(doc, nullptr, &write2, &access2));
    EXPECT_EQ(write2, write);
    EXPECT_EQ(access2, at("2020-01-01T00:00:00Z"));
}

TEST(FileDates, WhatCannotBeDated)
{
    QTemporaryDir dir;
    const QString readOnly = makeFile(dir.path() + "/ro.docx");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    const QString hidden = makeFile(dir.path() + "/.hidden.docx");

    // A sentinel value shows that failing reads do not write to their outputs.
    const TFileTime untouched = 42;
    TFileTime write = untouched;
    EXPECT_FALSE(GetFileDate(dir.path() + "/missing.docx", nullptr, &write, nullptr));
    // A missing file gives code 2. A hidden file is refused as well.
    EXPECT_EQ(GetLastError(), 2u);
    EXPECT_FALSE(GetFileDate(hidden, nullptr, &write, nullptr));
    EXPECT_FALSE(GetFileDate(dir.path(), nullptr, &write, nullptr));
    // A folder gives code 123.
    EXPECT_EQ(GetLastError(), 123u);
    EXPECT_EQ(write, untouched);

    // Read-only by its mode: not writable, even for root.
    EXPECT_FALSE(SetFileDate(readOnly, at("2000-01-01T00:00:00Z"), at("2000-01-01T00:00:00Z"),
                             at("2000-01-01T00:00:00Z")));
    // A file that is read-only by its mode cannot be dated and gives code 5.
    EXPECT_EQ(GetLastError(), 5u);
    EXPECT_FALSE(SetFileDate(dir.path() + "/missing.docx", std::nullopt, at("2000-01-01T00:00:00Z"), std::nullopt));
    EXPECT_EQ(GetLastError(), 2u);
}

TEST(FileDates, ForceFolderAndTempFolder)
{
    QTemporaryDir dir;
    // Nested folders are created in one call, and a trailing slash is accepted.
    EXPECT_TRUE(ForceFolder(dir.path() + "/a/b/"));
    EXPECT_TRUE(QDir(dir.path() + "/a/b").exists());

    const QString blocker = makeFile(dir.path() + "/file");
    LogCapture log;
    // A path below a regular file cannot be created. The call returns false and logs exactly one
    // error line.
    EXPECT_FALSE(ForceFolder(blocker + "/sub/"));
    EXPECT_EQ(log.entries(), QStringList("Error cannot force directories for " + blocker + "/sub/"));

    ScopedEnvironment env;
    env->setTempFolder(dir.path());
    // The temp folder is returned with a trailing slash.
    EXPECT_EQ(GetTempFolder(), dir.path() + "/");
    EXPECT_FALSE(IsNetworkDrive(dir.path()));
    // A path in "\\server\share" form counts as a network drive; a local temp folder does not.
    EXPECT_TRUE(IsNetworkDrive("\\\\server\\share"));
}
