// A whole job over the shared corpus with Word in a host process, where
// calls travel together (posted calls, promised objects), writes exactly
// what the same job writes with Word in this process, call by call: every
// entry of every document inflates to the same bytes, and the rows agree.
// A tracked change is stamped with the minute it was made: the two jobs may
// run in different minutes, so revision dates are left out of the compare.

#include "tests/shell/word_host_fixture.h"

#include "tests/platform/word/docx_fixture.h"
#include "tests/support/corpus_folder.h"

#include "platform/word/word_registration.h"

#include <QDir>
#include <QRegularExpression>

namespace scribane::testing {
namespace {

using word::test::entryBytes;
using word::test::readFile;
using word::test::StoredEntry;
using word::test::storedEntries;

// An entry's bytes, an XML entry's with the dates of its tracked changes blanked.
QByteArray withoutRevisionDates(const QString& file, const std::string& entry)
{
    const QByteArray bytes = entryBytes(file, entry);
    if (!QByteArray::fromStdString(entry).endsWith(".xml"))
        return bytes;
    static const QRegularExpression date(QStringLiteral("w:date=\"[^\"]*\""));
    return QString::fromUtf8(bytes).replace(date, QStringLiteral("w:date=\"\"")).toUtf8();
}

class WordHostCorpusJob : public WordHostJobTest {
protected:
    struct Rows {
        int changed = 0;
        int notChanged = 0;
        int errors = 0;
    };

    // Copies every corpus document into `folder` (made under the test's documents).
    QStringList copyCorpus(const QString& folder)
    {
        const QString into = path(folder);
        QDir().mkpath(into);
        const QDir corpus(CorpusFolder(QStringLiteral("docx")));
        QStringList files;
        for (const QString& name : corpus.entryList(QDir::Files, QDir::Name)) {
            const QString target = QDir(into).filePath(name);
            if (!QFile::copy(corpus.filePath(name), target))
                continue;
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            files << target;
        }
        return files;
    }

    // The job over `files`; its rows by list.
    Rows runJob(const QStringList& files)
    {
        auto settings = newSettings(files, {{QStringLiteral("the"), QStringLiteral("THE")},
                                            {QStringLiteral("and"), QStringLiteral("AND")}});
        settings->SetBackup(false);
        const QPointer<TEmailThread> job = startJob(std::move(settings));
        EXPECT_TRUE(runUntilJobEnds(job));
        Rows rows{window->changed->topLevelItemCount(), window->notChanged->topLevelItemCount(),
                  window->errors->topLevelItemCount()};
        window->changed->clear();
        window->notChanged->clear();
        window->errors->clear();
        return rows;
    }
};

TEST_F(WordHostCorpusJob, WritesEveryEntryAsTheCallByCallJobInThisProcess)
{
    if (!QDir(CorpusFolder(QStringLiteral("docx"))).exists())
        GTEST_SKIP() << "no corpus";
    const QStringList direct = copyCorpus(QStringLiteral("in this process \u00e9"));
    const QStringList hosted = copyCorpus(QStringLiteral("in a host \u0436"));
    ASSERT_EQ(direct.size(), hosted.size());
    ASSERT_FALSE(direct.isEmpty());

    olehost::unregisterWordHostProgram();
    word::registerWordStandIn();
    const Rows directRows = runJob(direct);
    olehost::registerWordHostProgram(QStringLiteral(SCRIBANE_WORD_HOST));
    const Rows hostedRows = runJob(hosted);

    EXPECT_GT(directRows.changed, 0);
    EXPECT_EQ(hostedRows.changed, directRows.changed);
    EXPECT_EQ(hostedRows.notChanged, directRows.notChanged);
    EXPECT_EQ(hostedRows.errors, directRows.errors);
    for (qsizetype i = 0; i < direct.size(); ++i) {
        const std::vector<StoredEntry> directEntries = storedEntries(direct[i]);
        const std::vector<StoredEntry> hostedEntries = storedEntries(hosted[i]);
        const std::string name = QFileInfo(direct[i]).fileName().toStdString();
        if (directEntries.empty()) {
            // No package: both left the file as it was.
            EXPECT_EQ(readFile(hosted[i]), readFile(direct[i])) << name;
            continue;
        }
        ASSERT_EQ(hostedEntries.size(), directEntries.size()) << name;
        for (std::size_t k = 0; k < directEntries.size(); ++k) {
            EXPECT_EQ(hostedEntries[k].name, directEntries[k].name) << name;
            EXPECT_EQ(withoutRevisionDates(hosted[i], hostedEntries[k].name),
                      withoutRevisionDates(direct[i], directEntries[k].name))
                << name << " " << directEntries[k].name;
        }
    }
}

} // namespace
} // namespace scribane::testing
