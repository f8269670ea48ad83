// The workbooks of the shared corpus (copied to a temporary folder first)
// open and give their cells, or fail with a clear error.
#include "platform/excel/excel_registration.h"
#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace scribane::excel {
namespace {

using ole::OleObject;
using ole::OleVariant;

// kCorpus is computed once during static initialisation, before any test runs.
const QString kCorpus = scribane::testing::CorpusFolder(QStringLiteral("xlsx"));

TEST(CorpusTest, EveryWorkbookGivesRowsOrACleanError)
{
    // The files are sorted by name so failures appear in a stable order. An empty or absent corpus
    // folder skips the test rather than failing it.
    const QStringList files = QDir(kCorpus).entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no corpus workbooks in " << kCorpus.toStdString();
    registerExcelStandIn();
    QTemporaryDir dir;
    int opened = 0;
    for (const QString& name : files) {
        const QString copy = dir.filePath(name);
        // Each workbook is opened from a copy in the temporary folder, so nothing done to it
        // reaches the shared corpus.
        ASSERT_TRUE(QFile::copy(kCorpus + QLatin1Char('/') + name, copy)) << name.toStdString();
        // A new application is made for each file and quit at the end of each pass, so one
        // workbook's state does not carry into the next.
        const OleObject excel = ole::createOleObject(QStringLiteral("Excel.Application"));
        try {
            excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {copy});
            const OleObject sheet = excel.getObject(QStringLiteral("ActiveSheet"));
            // Every cell of A1:T50 is asked for its Text. A workbook counts as opened only if none
            // of these reads raises.
            for (int row = 1; row <= 50; ++row)
                for (int column = 1; column <= 20; ++column)
                    sheet.getObject(QStringLiteral("Cells"), {row, column}).get(QStringLiteral("Text"));
            ++opened;
        } catch (const ole::EOleException& error) {
            // A failure passes only if its message starts with the copy's path, so every error
            // must name its file.
            EXPECT_TRUE(error.message().startsWith(copy)) << name.toStdString() << ": " << error.message().toStdString();
        }
        excel.call(QStringLiteral("Quit"));
    }
    // At least one workbook must open, so a corpus in which every file fails does not pass.
    EXPECT_GT(opened, 0);
}

TEST(CorpusTest, KnownCellsReadAsExcelShowsThem)
{
    const struct {
        const char* file;
        int row, column;
        OleVariant value;
        const char* sheetName;
    } cases[] = {
        {"docx4j__comments.xlsx", 1, 1, OleVariant(99.0), "Sheet1"},
        {"poi__SimpleWithComments.xlsx", 2, 1, OleVariant(2.0), "Sheet1"},
        {"poi__DataTableCities.xlsx", 3, 4,
         OleVariant(QStringLiteral("Total city proper population in world's 12 largest cities")), "Formula"},
        {"poi__SampleSS.xlsx", 100, 100, OleVariant(), "Sheet Number 2"},
    };
    registerExcelStandIn();
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString source = kCorpus + QLatin1Char('/') + QString::fromLatin1(c.file);
        // A case whose workbook is not in the corpus is skipped on its own, and the other cases
        // still run.
        if (!QFile::exists(source))
            continue;
        const QString copy = dir.filePath(QString::fromLatin1(c.file));
        ASSERT_TRUE(QFile::copy(source, copy));
        const OleObject excel = ole::createOleObject(QStringLiteral("Excel.Application"));
        excel.getObject(QStringLiteral("Workbooks")).call(QStringLiteral("Open"), {copy});
        const OleObject sheet = excel.getObject(QStringLiteral("ActiveSheet"));
        EXPECT_EQ(sheet.get(QStringLiteral("Name")).toString(), QString::fromUtf8(c.sheetName)) << c.file;
        // Row 100, column 100 of poi__SampleSS.xlsx lies past its data, so an empty value is
        // expected. The sheet name checked above also fixes which sheet must be the active one.
        EXPECT_EQ(sheet.getObject(QStringLiteral("Cells"), {c.row, c.column}).get(QStringLiteral("Value")), c.value) << c.file;
        excel.call(QStringLiteral("Quit"));
    }
}

} // namespace
} // namespace scribane::excel
