// The scan of a list of files (typed in the window, or a list file): entries
// with folders and masks, what is skipped, the order sub-folders are met in,
// names met twice, and list files in their encodings or missing.

#include "file_scan_support.h"

namespace scribane::testing {
namespace {

using ListScan = FileScanTest;

TEST_F(ListScan, SkipsShortcutsAndOwnerFiles)
{
    const QString document = makeFile(QStringLiteral("d/a.docx"));
    makeFile(QStringLiteral("d/~$a.docx"));
    makeFile(QStringLiteral("d/b.Lnk"));
    useList({root + "d/*.*"});
    EXPECT_EQ(runScan(), QStringList{document});
    EXPECT_TRUE(reporter.errors().isEmpty());
}

TEST_F(ListScan, EntryWithSubFoldersMeetsTheDeepestFirst)
{
    const QString top = makeFile(QStringLiteral("m.docx"));
    const QString a = makeFile(QStringLiteral("a/n.docx"));
    const QString ab = makeFile(QStringLiteral("a/b/o.docx"));
    const QString c = makeFile(QStringLiteral("c/p.docx"));
    makeFile(QStringLiteral("c/q.txt"));
    useList({root + "*.docx"});
    EXPECT_EQ(positionInScan(ab), 0);
    EXPECT_EQ(positionInScan(a), 1);
    EXPECT_EQ(positionInScan(c), 2);
    EXPECT_EQ(positionInScan(top), 3);

    settings->SetSearch_Subdir(false);
    EXPECT_EQ(runScan(), QStringList{top});
}

TEST_F(ListScan, NameMetTwiceIsQueuedOnce)
{
    const QString a = makeFile(QStringLiteral("d/a.docx"));
    const QString upper = makeFile(QStringLiteral("d/A.docx"));
    const QString b = makeFile(QStringLiteral("d/b.docx"));
    settings->SetSearch_Subdir(false);
    useList({a, root + "d/*.docx", root + "d/../d/a.docx"});
    QStringList taken = runScan();
    taken.sort();
    // Names that differ in letter case are two documents.
    EXPECT_EQ(taken, QStringList({upper, a, b}));
    EXPECT_EQ(totalFiles, 3);
}

TEST_F(ListScan, MissingFolderEndsTheEntryQuietly)
{
    const QString a = makeFile(QStringLiteral("a.docx"));
    useList({root + "gone/*.docx", "", "   ", a});
    EXPECT_EQ(runScan(), QStringList{a});
    EXPECT_TRUE(reporter.errors().isEmpty());
    // Only the entry that was there updates the status line.
    EXPECT_EQ(reporter.statuses(), QStringList{"Document 3 of 1 (more pending) [Folders processed so far: 0]"});
}

TEST_F(ListScan, RelativeEntriesAreTakenFromTheCurrentFolder)
{
    makeFile(QStringLiteral("sub/a.docx"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    const QString expected = QDir::currentPath() + "/sub/a.docx";
    useList({QStringLiteral("sub/./a.docx")});
    const QStringList taken = runScan();
    QDir::setCurrent(previous);
    EXPECT_EQ(taken, QStringList{expected});
}

TEST_F(ListScan, AnUnreachableSharePointEntryGivesARowAndTheScanGoesOn)
{
    const QString a = makeFile(QStringLiteral("a.docx"));
    useList({QStringLiteral("http://ann:s3cret@127.0.0.1:1/sites/legal/Docs/x.docx"), a});
    EXPECT_EQ(runScan(), QStringList{a});
    const QStringList errors = reporter.errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Error ")) << qPrintable(errors[0]);
    EXPECT_TRUE(errors[0].endsWith(" during processing of path(s) http://ann@127.0.0.1:1/sites/legal/Docs/x.docx"))
        << qPrintable(errors[0]);
    EXPECT_FALSE(errors[0].contains("s3cret"));
}

TEST_F(ListScan, ListFileIsReadInItsEncoding)
{
    const QString umlaut = makeFile(QStringLiteral("M\u00fcller.docx"));
    const QString plain = makeFile(QStringLiteral("plain.docx"));
    const QString listed = (umlaut + "\r\n" + plain + "\r\n");
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : listed) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"utf-8", listed.toUtf8()},
        {"utf-8 with mark", "\xEF\xBB\xBF" + listed.toUtf8()},
        {"utf-16", utf16},
        {"windows-1252", listed.toLatin1()},
    };
    settings->SetFileMode(1);
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        settings->SetListFileName(makeFile(QStringLiteral("list.txt"), f.bytes));
        QStringList taken = runScan();
        taken.sort();
        EXPECT_EQ(taken, QStringList({umlaut, plain}));
        EXPECT_TRUE(reporter.errors().isEmpty()) << qPrintable(reporter.errors().join('\n'));
    }
}

TEST_F(ListScan, UnreadableListFileEndsTheScanWithItsMessage)
{
    makeFile(QStringLiteral("a.docx"));
    settings->SetFileMode(1);
    settings->SetListFileName(root + "missing.txt");
    EXPECT_TRUE(runScan().isEmpty());
    const QStringList errors = reporter.errors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Cannot open file \"" + root + "missing.txt\".")) << qPrintable(errors[0]);
    EXPECT_EQ(totalFiles, 0);
}

} // namespace
} // namespace scribane::testing
