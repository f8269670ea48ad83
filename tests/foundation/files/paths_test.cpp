#include "foundation/files/paths.h"

#include <gtest/gtest.h>

using namespace scribane;

TEST(Paths, FolderDelimiters)
{
    EXPECT_EQ(includeTrailingPathDelimiter("/a/b"), "/a/b/");
    EXPECT_EQ(includeTrailingPathDelimiter("/a/b/"), "/a/b/");
    EXPECT_EQ(includeTrailingPathDelimiter(""), "/");
    EXPECT_EQ(excludeTrailingPathDelimiter("/a/b/"), "/a/b");
    EXPECT_EQ(excludeTrailingPathDelimiter("/"), "/");
}

TEST(Paths, PartsOfAFileName)
{
    struct Case {
        QString name, path, dir, file, ext, base;
    };
    const Case cases[] = {
        {"/home/u/a.docx", "/home/u/", "/home/u", "a.docx", ".docx", "a"},
        {"a.tar.gz", "", "", "a.tar.gz", ".gz", "a.tar"},
        {"/x.y/file", "/x.y/", "/x.y", "file", "", "file"},
        {"/top", "/", "/", "top", "", "top"},
        {".hidden", "", "", ".hidden", ".hidden", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extractFilePath(c.name), c.path) << c.name.toStdString();
        EXPECT_EQ(extractFileDir(c.name), c.dir) << c.name.toStdString();
        EXPECT_EQ(extractFileName(c.name), c.file) << c.name.toStdString();
        EXPECT_EQ(extractFileExt(c.name), c.ext) << c.name.toStdString();
        EXPECT_EQ(extractFileBaseName(c.name), c.base) << c.name.toStdString();
    }
    EXPECT_EQ(changeFileExt("/d/a.docx", ".bak"), "/d/a.bak");
    EXPECT_EQ(changeFileExt("/d.x/a", ".bak"), "/d.x/a.bak");
    EXPECT_EQ(expandFileName("/a/b/../c/./d"), "/a/c/d");
}
