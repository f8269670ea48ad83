// Files that are no workbook, damaged archives and compression bombs give
// clear errors.
#include "platform/excel/xlsx_archive.h"
#include "platform/excel/xlsx_reader.h"
#include "platform/excel/xlsx_writer.h"
#include "platform/ole/ole_errors.h"
#include "tests/platform/excel/xlsx_fixture.h"
#include "tests/support/failing_writes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace scribane::excel {
namespace {

using namespace testing;

// The workbook has one sheet with A1 = 1. It reads without error and is the base for the damaged
// and limited cases.
QByteArray plainWorkbook()
{
    return zipArchive(workbookEntries(
        {{{QStringLiteral("Sheet1"), worksheet(QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"))}}, {}, {}}));
}

// The message reading `path` raises; "" when it reads.
QString readError(const QString& path)
{
    try {
        readWorkbook(path);
    } catch (const ole::EOleException& error) {
        // Every error raised while reading must carry "Microsoft Excel" as its source.
        EXPECT_EQ(error.source(), QStringLiteral("Microsoft Excel"));
        return error.message();
    }
    // An empty string means the workbook was read.
    return QString();
}

class HostileFileTest : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        return path;
    }
    // Limits are set through a static call, so each test puts the defaults back afterwards and
    // later tests are not affected.
    void TearDown() override { XlsxArchive::setLimits(XlsxArchive::Limits()); }
    QTemporaryDir dir;
};

TEST_F(HostileFileTest, OtherFilesAreNoWorkbookAndSayWhatTheyAre)
{
    Entries docx = workbookEntries({{{QStringLiteral("S"), worksheet(QString())}}, {}, {}});
    // Replacing the workbook part with a word-processing document root keeps a valid zip whose
    // content is not a workbook.
    for (auto& [name, bytes] : docx)
        if (name == QLatin1String("xl/workbook.xml"))
            bytes = "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";
    // Each says what kind of file its content shows, whatever its name.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* kind;
    } cases[] = {
        {"list.xls", "find\treplace\r\n", "(text/plain)"},
        {"page.xls", "<html><body><table><tr><td>find</td></tr></table></body></html>", "(text/html)"},
        {"old.xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'), "(application/x-ole-storage)"},
        {"calc.ods", zipArchive({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                                 {QStringLiteral("content.xml"), "<office:document-content/>"}}),
         "(application/zip)"},
        {"letter.xlsx", zipArchive(docx), "(application/zip)"},
        {"empty.xlsx", QByteArray(), "(application/x-zerosize)"},
    };
    // The expected kind follows the bytes, not the name. A .xls name holding tab-separated text is
    // text/plain, and an .ods archive or a zip with the wrong part is application/zip.
    for (const auto& c : cases) {
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        const QString error = readError(path);
        EXPECT_TRUE(error.startsWith(path + QStringLiteral(" is not a workbook (.xlsx or .xls): its content is "))) << qPrintable(error);
        EXPECT_TRUE(error.endsWith(QLatin1String(c.kind))) << qPrintable(error);
    }
}

TEST_F(HostileFileTest, DamagedWorkbooksNameTheirCause)
{
    const QByteArray good = plainWorkbook();
    QByteArray flipped = good;
    {
        // A byte inside the workbook part's compressed data: its CRC no longer matches.
        const qsizetype name = flipped.indexOf("xl/workbook.xml");
        // A zip local header is 30 bytes and ends with the file name, and indexOf finds the local
        // header's copy of the name first. So the header starts 30 bytes before the name, and its
        // bytes 28 and 29 give the little-endian length of the extra field. The data then starts
        // after the 15 characters of "xl/workbook.xml" plus that field. With no extra field, data
        // = name + 15.
        const qsizetype header = name - 30;
        const int extra = static_cast<unsigned char>(flipped[header + 28]) | static_cast<unsigned char>(flipped[header + 29]) << 8;
        const qsizetype data = name + 15 + extra;
        flipped[data + 5] = static_cast<char>(flipped[data + 5] ^ 0x55);
    }
    Entries noSheets = workbookEntries({{}, {}, {}});
    Entries badXml = workbookEntries({{{QStringLiteral("S"), QByteArray("<worksheet><sheetData>")}}, {}, {}});
    const struct {
        const char* name;
        QByteArray bytes;
        const char* cause;
    } cases[] = {
        {"truncated.xlsx", good.left(good.size() / 2), "the zip archive is damaged"},
        {"flipped.xlsx", flipped, "cannot be opened: "},
        {"nosheets.xlsx", zipArchive(noSheets), "cannot be opened: the workbook has no sheets."},
        {"badxml.xlsx", zipArchive(badXml), "is not well-formed XML"},
    };
    // The truncated case keeps only the first half, so the end of the archive, which holds its
    // central directory, is missing. Every message must start with the path and "cannot be opened:
    // ". The flipped case checks only that prefix.
    for (const auto& c : cases) {
        const QString path = write(QString::fromLatin1(c.name), c.bytes);
        const QString message = readError(path);
        EXPECT_TRUE(message.startsWith(path + QStringLiteral(" cannot be opened: "))) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.cause))) << message.toStdString();
    }
    // A missing path and a directory each report their own cause.
    EXPECT_TRUE(readError(dir.filePath(QStringLiteral("missing.xlsx"))).contains(QStringLiteral("does not exist")));
    EXPECT_TRUE(readError(dir.path()).contains(QStringLiteral("not a regular file")));
}

TEST_F(HostileFileTest, ACompressionBombIsRefusedBeforeItInflates)
{
    // 8 MiB of one character deflates to about 8 KB: a ratio of about 1000.
    const QString row = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>%1</t></is></c></row>")
                            .arg(QString(8 << 20, QLatin1Char('a')));
    const QString path = write(QStringLiteral("bomb.xlsx"),
                               zipArchive(workbookEntries({{{QStringLiteral("S"), worksheet(row)}}, {}, {}})));
    const QString message = readError(path);
    EXPECT_TRUE(message.contains(QStringLiteral("as compression bombs do"))) << message.toStdString();
}

TEST_F(HostileFileTest, BoundsOnEntriesAndSizesHold)
{
    const QString path = write(QStringLiteral("book.xlsx"), plainWorkbook());
    // Under the default limits the plain workbook reads. So each message below can only come from
    // the one limit a case lowers.
    ASSERT_EQ(readError(path), QString());
    const struct {
        void (*limit)(XlsxArchive::Limits&);
        const char* cause;
    } cases[] = {
        {[](XlsxArchive::Limits& l) { l.entries = 3; }, "zip entries, more than the 3 a workbook may hold"},
        {[](XlsxArchive::Limits& l) { l.entryBytes = 200; }, "more than the 200 bytes one entry may take"},
        {[](XlsxArchive::Limits& l) { l.totalBytes = 600; }, "the most one workbook may take"},
        {[](XlsxArchive::Limits& l) { l.cells = 0; }, "it holds more than 0 filled cells, the most one workbook may hold"},
    };
    // Each case starts from the default Limits and lowers one field, so only that bound can trip.
    for (const auto& c : cases) {
        XlsxArchive::Limits limits;
        c.limit(limits);
        XlsxArchive::setLimits(limits);
        const QString message = readError(path);
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.cause))) << message.toStdString();
    }
}

// A workbook that cannot be written whole raises and keeps the file it had.
TEST(WorkbookWrite, AWriteThatFailsKeepsTheOldWorkbook)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    WorkbookData small;
    small.sheets.emplace_back(QStringLiteral("Sheet1"));
    small.sheets[0].setValue(1, 1, ole::OleVariant(QStringLiteral("kept")));
    // This small workbook is the file that must survive the failed write below.
    writeWorkbook(small, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    WorkbookData big = small;
    // 3000 rows of distinct text in column B make the second workbook much larger than the first.
    for (int row = 1; row <= 3000; ++row)
        big.sheets[0].setValue(row, 2, ole::OleVariant(QStringLiteral("value %1 of a longer list").arg(row * 7919)));
    {
        // The cap allows 100 bytes more than the small file and ends with this block, so the
        // read-back below is not limited.
        const scribane::testing::FileSizeCap cap(static_cast<rlim_t>(before.size()) + 100);
        EXPECT_THROW(writeWorkbook(big, path), ole::EOleException);
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // Listing hidden files as well shows that no temporary file was left next to the workbook.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("list.xlsx")}));
}

} // namespace
} // namespace scribane::excel
