// What the scan never takes as a document, and what it says about names it
// cannot take: folders in a list keep the job's file types, the program's own
// backup copies and temporary files are passed over, and a name that is not
// valid UTF-8 gets a row naming it.

#include "engine/scan/folder_listing.h"
#include "file_scan_support.h"
#include "platform/system/own_temporary_files.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scribane::testing {
namespace {

using OwnFilesScan = FileScanTest;

// A folder named in the list (as the command line and drops name it, with or
// without its "/") is searched for the job's file types, not for every file.
TEST_F(OwnFilesScan, AListedFolderIsSearchedForTheJobsFileTypes)
{
    const QString docx = makeFile(QStringLiteral("letters/a.docx"));
    const QString dotx = makeFile(QStringLiteral("letters/b.dotx"));
    makeFile(QStringLiteral("letters/notes.txt"));
    makeFile(QStringLiteral("letters/photo.jpg"));
    settings->SetFileType(QStringLiteral("*.docx;*.dotx"));
    settings->SetSearch_Subdir(false);
    for (const QString& entry : {root + "letters/", root + "letters"}) {
        SCOPED_TRACE(entry.toStdString());
        useList({entry});
        QStringList taken = runScan();
        taken.sort();
        EXPECT_EQ(taken, QStringList({docx, dotx}));
    }
}

// A second run over a folder a first run backed up takes only the
// documents: not the ".bak" copies (of any name the program gives), nor the
// temporary file of a save or a copy.
TEST_F(OwnFilesScan, BackupCopiesAndTemporaryFilesAreNeverDocuments)
{
    const QString report = makeFile(QStringLiteral("d/report.docx"));
    for (const char* own : {"d/report.bak", "d/report.docx.bak", "d/report.docx.2.bak", "d/OLD.BAK",
                            "d/.~0123456789abcdef.tmp", "d/.~report.docx.0123456789abcdef.tmp",
                            "d/.scribane-copy-AbC123"})
        makeFile(QString::fromLatin1(own));
    for (const QString& types : {QStringLiteral("*.*"), QStringLiteral("*.doc*;*.bak")}) {
        SCOPED_TRACE(types.toStdString());
        settings->SetFileType(types);
        settings->SetFileMode(0);
        settings->SetStartFolder(root + "d");
        EXPECT_EQ(runScan(), QStringList{report});
        useList({root + "d/*.*", root + "d/report.docx*"});
        EXPECT_EQ(runScan(), QStringList{report});
    }
    EXPECT_TRUE(reporter.errors().isEmpty()) << qPrintable(reporter.errors().join('\n'));
}

// A run over a folder removes what saves and backup copies killed there left
// (files under their names that carry the program's mark, that no live
// process holds), in a folder scan and through a list, in sub-folders too;
// files of others under such names, and one still being written, are kept.
TEST_F(OwnFilesScan, TheLeftoversOfKilledSavesAndCopiesGoWithTheNextRun)
{
    const QStringList leftovers = {"d/.~0123456789abcdef.tmp", "d/.~report.docx.0123456789abcdef.tmp",
                                   "d/.scribane-copy-AbC123", "d/sub/.~fedcba9876543210.tmp"};
    const QStringList othersFiles = {"d/.~00000000000000aa.tmp", "d/.scribane-copy-mine01", "d/.scribane-copy-x",
                                     "d/.~notes.tmp", "d/sub/.scribane-copy-Zz9Zz9"};
    const QString report = makeFile(QStringLiteral("d/report.docx"));
    makeFile(QStringLiteral("d/sub/letter.docx"));
    for (const QString& name : othersFiles)
        makeFile(name, "not ours");
    const auto makeLeftovers = [&] {
        for (const QString& name : leftovers) {
            const int fd = platform::createMarkedFile(root + name, 0600);
            ASSERT_GE(fd, 0) << name.toStdString();
            ::close(fd); // as a killed process leaves it: unlocked
        }
    };
    // Being written by a live process: kept.
    const int live = platform::createMarkedFile(root + "d/.scribane-copy-Live01", 0600);
    ASSERT_GE(live, 0);

    settings->SetFileMode(0);
    settings->SetStartFolder(root + "d");
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "a list" : "a folder scan");
        makeLeftovers();
        if (list)
            useList({report});
        runScan();
        for (const QString& name : leftovers)
            EXPECT_FALSE(QFileInfo::exists(root + name)) << name.toStdString();
        for (const QString& name : othersFiles) {
            QFile file(root + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            EXPECT_EQ(file.readAll(), QByteArray("not ours"));
        }
        EXPECT_TRUE(QFileInfo::exists(root + "d/.scribane-copy-Live01"));
    }
    ::close(live);
}

// A backup copy named on its own is not taken either, and the row says why.
TEST_F(OwnFilesScan, ABackupCopyNamedOnItsOwnGetsARow)
{
    const QString copy = makeFile(QStringLiteral("report.bak"));
    useList({copy});
    EXPECT_TRUE(runScan().isEmpty());
    EXPECT_EQ(reporter.errors(),
              QStringList{copy + "-A job's backup copy or temporary file is never processed"});
}

// A name whose bytes are not valid UTF-8 cannot be opened by its name as
// text: it is reported once (its bad bytes shown as \xHH), the other
// documents are taken, and a folder with such a name is said to be left out.
TEST_F(OwnFilesScan, ANameThatIsNotUtf8GetsARowNamingIt)
{
    const QString good = makeFile(QStringLiteral("good.docx"));
    const QByteArray folder = QFile::encodeName(root);
    for (const QByteArray& name : {QByteArray("caf\xE9.docx"), QByteArray("sub\xFF\xFE")}) {
        const QByteArray path = folder + name;
        if (name.startsWith("sub")) {
            ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
            continue;
        }
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    settings->SetFileType(QStringLiteral("*.docx;*.doc*"));
    EXPECT_EQ(runScan(), QStringList{good});
    QStringList errors = reporter.errors();
    errors.sort();
    EXPECT_EQ(errors, QStringList({root + "caf\\xE9.docx-The file's name is not valid UTF-8, so it was not processed",
                                   root + "sub\\xFF\\xFE-The folder's name is not valid UTF-8, so it was not searched"}));
}

// A pipe, a device or a socket named like a document is never read (a pipe
// would hold the job up): each gets a row naming it, found by a folder scan
// or named in a list, and the documents beside it are taken.
TEST_F(OwnFilesScan, APipeOrADeviceNamedLikeADocumentGetsARow)
{
    const QString good = makeFile(QStringLiteral("d/good.docx"));
    const QString pipe = root + QStringLiteral("d/pipe é.docx");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString device = root + QStringLiteral("d/device.docx");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), device));
    makeFile(QStringLiteral("d/other.txt"));
    const QString row = QStringLiteral("-The file is not a regular file (a pipe, a device or a socket), so it was not processed");
    settings->SetFileType(QStringLiteral("*.docx;*.doc*"));
    settings->SetFileMode(0);
    settings->SetStartFolder(root + "d");
    EXPECT_EQ(runScan(), QStringList{good});
    QStringList errors = reporter.errors();
    errors.sort();
    EXPECT_EQ(errors, QStringList({device + row, pipe + row}));

    reporter.clear();
    useList({pipe, good});
    EXPECT_EQ(runScan(), QStringList{good});
    EXPECT_EQ(reporter.errors(), QStringList{pipe + row});
    // The row is about the pipe, not about a document of the job.
    EXPECT_EQ(reporter.errorSubjects(), QStringList{pipe});
}

TEST(EscapedFileName, KeepsValidUtf8AndShowsEveryOtherByteInHex)
{
    const struct {
        QByteArray bytes;
        QString shown;
    } cases[] = {
        {"plain.docx", "plain.docx"},
        {"M\xC3\xBCller.docx", QStringLiteral("M\u00fcller.docx")},
        {"caf\xE9.docx", "caf\\xE9.docx"},
        {"\xC0\x80", "\\xC0\\x80"},         // an overlong form
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"}, // a surrogate
        {"\xE2\x82", "\\xE2\\x82"},         // cut short
        {"\xF0\x9F\x98\x80!", QStringLiteral("\U0001F600!")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EscapedFileName(c.bytes), c.shown) << c.bytes.toHex().toStdString();
}

} // namespace
} // namespace scribane::testing
