// Jobs over a copy of the shared corpus: every document gets exactly one row,
// and a search-only job leaves every file as it was.

#include "tests/engine/job_fixture.h"

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>

namespace scribane::testing {
namespace {

QString corpusFolder()
{
    return scribane::testing::CorpusFolder(QStringLiteral("docx"));
}

class CorpusJob : public JobTest, public ::testing::WithParamInterface<bool> {
protected:
    QStringList copyCorpus()
    {
        QStringList files;
        for (const QString& name : QDir(corpusFolder()).entryList(QDir::Files, QDir::Name)) {
            const QString target = path(name);
            if (!QFile::copy(QDir(corpusFolder()).filePath(name), target))
                continue;
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            files << target;
        }
        return files;
    }
};

TEST_P(CorpusJob, GivesOneRowPerDocument)
{
    if (!QDir(corpusFolder()).exists())
        GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
    const bool justFind = GetParam();
    const QStringList files = copyCorpus();
    ASSERT_FALSE(files.isEmpty());
    std::map<QString, FileState> before;
    for (const QString& file : files)
        before[file] = fileState(file);

    auto settings = newSettings(files);
    settings->justfind = justFind;
    settings->SetBackup(false);
    // Without RetainFileDates a search-only job still leaves the dates alone.
    settings->SetRetainFileDates(false);
    addLine(*settings, QStringLiteral("which"), QStringLiteral("zqx"), 0, true, true);
    addLine(*settings, QStringLiteral("the"), QStringLiteral("teh"));
    ASSERT_TRUE(runJob(std::move(settings)));

    std::map<QString, int> rowsPerFile;
    for (const RecordedRow& row : window.allRows())
        if (!row.child && row.fileNumber > 0 && row.list != TResultList::infos)
            ++rowsPerFile[row.fileName];
    for (const QString& file : files)
        EXPECT_EQ(rowsPerFile[file], 1) << file.toStdString();
    EXPECT_EQ(rowsPerFile.size(), size_t(files.size()));
    EXPECT_TRUE(window.lastStatus().startsWith(QStringLiteral("Complete. ")));
    EXPECT_TRUE(window.lastStatus().endsWith(QStringLiteral("(%1 processed)").arg(files.size())));

    int errors = 0;
    for (const RecordedRow& row : window.rows(TResultList::errors)) {
        ++errors;
        EXPECT_EQ(fileState(row.fileName).bytes, before[row.fileName].bytes) << row.fileName.toStdString();
    }
    if (justFind) {
        for (const QString& file : files)
            EXPECT_EQ(fileState(file), before[file]) << file.toStdString();
    }
    // Only the few documents this Word cannot read fail.
    EXPECT_LT(errors, files.size() / 10);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& file : files)
        left.removeOne(QFileInfo(file).fileName());
    EXPECT_EQ(left.join(QLatin1Char(' ')).toStdString(), "") << "files the job left behind";
}

INSTANTIATE_TEST_SUITE_P(Jobs, CorpusJob, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("SearchOnly") : std::string("Replace"); });

} // namespace
} // namespace scribane::testing
