// Jobs over a copy of the shared corpus: every document gets exactly one row,
// and a search-only job leaves every file as it was.

#include "tests/engine/job_fixture.h"

#include "tests/support/corpus_folder.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "platform/ole/progid.h"
#include "platform/rtl/exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <map>
#include <set>

namespace scribane::testing {
namespace {

using ole::OleObject;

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
    static std::map<QString, FileState> statesOf(const QStringList& files)
    {
        std::map<QString, FileState> states;
        for (const QString& file : files)
            states[file] = fileState(file);
        return states;
    }
};

TEST_P(CorpusJob, GivesOneRowPerDocument)
{
    if (!QDir(corpusFolder()).exists())
        GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
    const bool justFind = GetParam();
    const QStringList files = copyCorpus();
    ASSERT_FALSE(files.isEmpty());
    const std::map<QString, FileState> before = statesOf(files);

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
        EXPECT_EQ(fileState(row.fileName).bytes, before.at(row.fileName).bytes) << row.fileName.toStdString();
    }
    if (justFind) {
        for (const QString& file : files)
            EXPECT_EQ(fileState(file), before.at(file)) << file.toStdString();
    }
    // Only the few documents this Word cannot read fail.
    EXPECT_LT(errors, files.size() / 10);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    for (const QString& file : files)
        left.removeOne(QFileInfo(file).fileName());
    EXPECT_EQ(left.join(QLatin1Char(' ')).toStdString(), "") << "files the job left behind";
}

// Whether LibreOffice could read each file (converted to text, all in one
// run).
std::map<QString, bool> readByLibreOffice(const QStringList& files, const QString& work)
{
    std::map<QString, bool> texts;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty() || files.isEmpty())
        return texts;
    QProcess process;
    process.start(soffice, QStringList{QStringLiteral("--headless"),
                                       QStringLiteral("-env:UserInstallation=") +
                                           QUrl::fromLocalFile(work + QStringLiteral("/profile")).toString(),
                                       QStringLiteral("--convert-to"), QStringLiteral("txt:Text"), QStringLiteral("--outdir"),
                                       work + QStringLiteral("/out")} +
                              files);
    process.waitForFinished(600000);
    for (const QString& file : files) {
        texts[file] = QFile::exists(work + QStringLiteral("/out/") + QFileInfo(file).completeBaseName() + QStringLiteral(".txt"));
    }
    return texts;
}

// Every place a line can look in (code modules aside: no .docx holds any),
// with the link report: each document still gets one row, and every
// document the job changed opens again, in this Word and in LibreOffice.
TEST_F(CorpusJob, ALineInEveryPlaceLeavesEveryDocumentReadable)
{
    if (!QDir(corpusFolder()).exists())
        GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
    const QStringList files = copyCorpus();
    ASSERT_FALSE(files.isEmpty());
    const std::map<QString, FileState> before = statesOf(files);

    auto settings = newSettings(files);
    settings->SetBackup(false);
    settings->SetLinkReport(true);
    constexpr int everyPlace = ((1 << (liLinks + 1)) - 1) & ~(1 << liCodeModules);
    addLine(*settings, QStringLiteral("the"), QStringLiteral("THE"), 0, true, true).SetRanges(everyPlace);
    addLine(*settings, QStringLiteral("http"), QStringLiteral("https"), 0, true).SetRanges(everyPlace);
    addLine(*settings, QStringLiteral("Normal"), QStringLiteral("Normal2"), 0, true).SetRanges(everyPlace);
    ASSERT_TRUE(runJob(std::move(settings)));

    // A document's own row says changed or not changed; a document that
    // failed has an error row instead. Places add error rows of their own.
    std::map<QString, int> rowsPerFile;
    std::map<QString, int> errorRows;
    for (const RecordedRow& row : window.allRows()) {
        if (row.child || row.fileNumber <= 0)
            continue;
        if (row.list == TResultList::changed || row.list == TResultList::notChanged)
            ++rowsPerFile[row.fileName];
        else if (row.list == TResultList::errors)
            ++errorRows[row.fileName];
    }
    QStringList changed;
    for (const QString& file : files) {
        EXPECT_TRUE(rowsPerFile[file] == 1 || (rowsPerFile[file] == 0 && errorRows[file] > 0)) << file.toStdString() << [&] {
            std::string rows;
            for (const RecordedRow& row : window.allRows())
                if (row.fileName == file)
                    rows += "\n  " + std::to_string(int(row.list)) + ": " + row.text.toStdString();
            return rows;
        }();
        // A document that failed is left as it was.
        if (rowsPerFile[file] == 0)
            EXPECT_EQ(fileState(file).bytes, before.at(file).bytes) << file.toStdString();
        else if (fileState(file).bytes != before.at(file).bytes)
            changed << file;
    }
    ASSERT_FALSE(changed.isEmpty());
    for (const QString& file : changed) {
        OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        try {
            OleObject document = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
            EXPECT_FALSE(document.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString().isEmpty())
                << file.toStdString();
            document.call(QStringLiteral("Close"), {std::int32_t(0)});
        } catch (const Exception& e) {
            ADD_FAILURE() << file.toStdString() << ": " << e.message().toStdString();
        }
        word.call(QStringLiteral("Quit"));
    }
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        return;
    const std::map<QString, bool> read = readByLibreOffice(changed, dir.filePath(QStringLiteral("libreoffice")));
    for (const QString& file : changed)
        EXPECT_TRUE(read.at(file)) << "LibreOffice could not read " << file.toStdString();
}

// The body stories' texts of a document, read through this Word.
QStringList bodyStoryTexts(const QString& file)
{
    QStringList texts;
    OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    try {
        const OleObject document =
            word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file, false, true}).toObject();
        const OleObject stories = document.getObject(QStringLiteral("StoryRanges"));
        for (int type = 1; type <= 5; ++type) {
            OleObject range;
            try {
                range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
            } catch (const Exception&) {
                continue;
            }
            for (; range; range = range.getObject(QStringLiteral("NextStoryRange")))
                texts << range.get(QStringLiteral("Text")).toString();
        }
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
    } catch (const Exception& e) {
        texts << QStringLiteral("(unreadable: %1)").arg(e.message());
    }
    word.call(QStringLiteral("Quit"));
    return texts;
}

// A glossary run as one job does what its lines do run one job each, line
// after line, on another copy: the lines that find nothing in a story share
// Word's objects there, the others do not, and no document may tell.
TEST_P(CorpusJob, AGlossaryDoesWhatItsLinesDoOneJobEach)
{
    if (!QDir(corpusFolder()).exists())
        GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
    const bool justFind = GetParam();
    const QStringList names = QDir(corpusFolder()).entryList(QDir::Files, QDir::Name).mid(0, 30);
    // Side by side: a listed file is also looked for in the folders below its own.
    const QString togetherFolder = path(QStringLiteral("together"));
    const QString oneByOneFolder = path(QStringLiteral("one by one"));
    QStringList files;
    QStringList oneByOne;
    for (const QString& name : names) {
        files << QDir(togetherFolder).filePath(name);
        oneByOne << QDir(oneByOneFolder).filePath(name);
    }
    for (const QStringList& copies : {files, oneByOne}) {
        QDir().mkpath(QFileInfo(copies.first()).path());
        for (int i = 0; i < names.size(); ++i) {
            ASSERT_TRUE(QFile::copy(QDir(corpusFolder()).filePath(names[i]), copies[i]));
            QFile::setPermissions(copies[i], QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    // Words of the documents (one or two from each), each replaced by its
    // capitals, whole words with match case so no line finds another's
    // work; words found nowhere between them; every other line replaces
    // only the first occurrence in each story (the story's first, whatever
    // the lines before found).
    QStringList words;
    const QRegularExpression wordPattern(QStringLiteral("\\b[a-z]{5,}\\b"));
    for (const QString& file : files) {
        const QString text = bodyStoryTexts(file).join(QLatin1Char(' '));
        int taken = 0;
        for (auto it = wordPattern.globalMatch(text); it.hasNext() && taken < 2;) {
            const QString found = it.next().captured();
            if (!words.contains(found)) {
                words << found;
                ++taken;
            }
        }
        if (words.size() >= 24)
            break;
    }
    ASSERT_GE(words.size(), 10);
    for (int i = 3; i < words.size(); i += 4)
        words.insert(i, QStringLiteral("zqxj%1").arg(i));
    const auto addGlossaryLine = [&](TSettings& settings, int i) {
        TSearchLine& line = addLine(settings, words[i], words[i].toUpper(), 0, true, true);
        line.SetFirstOnly(i % 2 == 1);
    };

    auto settings = newSettings(files);
    settings->justfind = justFind;
    settings->SetBackup(false);
    for (int i = 0; i < words.size(); ++i)
        addGlossaryLine(*settings, i);
    ASSERT_TRUE(runJob(std::move(settings)));
    std::set<QString> changedTogether;
    for (const RecordedRow& row : window.rows(TResultList::changed))
        changedTogether.insert(QFileInfo(row.fileName).fileName());

    std::set<QString> changedOneByOne;
    for (int i = 0; i < words.size(); ++i) {
        const size_t before = window.rows(TResultList::changed).size();
        auto one = newSettings(oneByOne);
        one->justfind = justFind;
        one->SetBackup(false);
        addGlossaryLine(*one, i);
        ASSERT_TRUE(runJob(std::move(one)));
        const std::vector<RecordedRow> rows = window.rows(TResultList::changed);
        for (size_t r = before; r < rows.size(); ++r)
            changedOneByOne.insert(QFileInfo(rows[r].fileName).fileName());
    }
    EXPECT_EQ(changedTogether, changedOneByOne);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(bodyStoryTexts(files[i]), bodyStoryTexts(oneByOne[i])) << names[i].toStdString();
    EXPECT_GT(changedTogether.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Jobs, CorpusJob, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? std::string("SearchOnly") : std::string("Replace"); });

} // namespace
} // namespace scribane::testing
