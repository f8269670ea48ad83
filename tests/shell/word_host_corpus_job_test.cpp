// A whole job over the shared corpus with Word in a host process, where
// calls travel together (posted calls, promised objects, a story's lines in
// series), writes exactly what the same job writes with Word in this
// process, call by call: every entry of every document inflates to the same
// bytes, and the rows agree, for two lines and for a glossary of more than
// a hundred.
// A tracked change is stamped with the minute it was made: the two jobs may
// run in different minutes, so revision dates are left out of the compare.

#include "tests/shell/word_host_fixture.h"

#include "tests/platform/word/docx_fixture.h"
#include "tests/support/corpus_folder.h"

#include "jobmodel/search_type.h"
#include "platform/word/word_registration.h"

#include <QDir>
#include <QRegularExpression>

#include <functional>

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
        // Every row of every list with its child rows (one text each, the
        // documents' folder written as "<folder>"), sorted: the two jobs
        // may list documents in another order.
        QStringList texts;
    };

    // Copies the corpus documents `take` accepts (every one without it)
    // into `folder` (made under the test's documents).
    QStringList copyCorpus(const QString& folder, const std::function<bool(const QString&)>& take = {})
    {
        const QString into = path(folder);
        QDir().mkpath(into);
        const QDir corpus(CorpusFolder(QStringLiteral("docx")));
        QStringList files;
        for (const QString& name : corpus.entryList(QDir::Files, QDir::Name)) {
            if (take && !take(name))
                continue;
            const QString target = QDir(into).filePath(name);
            if (!QFile::copy(corpus.filePath(name), target))
                continue;
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
            files << target;
        }
        return files;
    }

    // The job over `files` (in `folder`); its rows by list.
    Rows runJob(std::unique_ptr<TSettings> settings, const QString& folder)
    {
        settings->SetBackup(false);
        const QPointer<TEmailThread> job = startJob(std::move(settings));
        EXPECT_TRUE(runUntilJobEnds(job));
        Rows rows{window->changed->topLevelItemCount(), window->notChanged->topLevelItemCount(),
                  window->errors->topLevelItemCount(), {}};
        for (TResultList which : {TResultList::changed, TResultList::notChanged, TResultList::errors,
                                  TResultList::infos, TResultList::links}) {
            QTreeWidget* list = window->list(which);
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = list->topLevelItem(i);
                QString row = QString::number(int(which)) + QLatin1Char(' ') + item->text(0);
                for (int c = 0; c < item->childCount(); ++c)
                    row += QStringLiteral("\n  ") + item->child(c)->text(0);
                rows.texts << row;
            }
            list->clear();
        }
        rows.texts.replaceInStrings(folder, QStringLiteral("<folder>"));
        rows.texts.sort();
        return rows;
    }

    // Runs the job `settingsFor` makes over one copy of the corpus with Word
    // in this process, and over another with Word in a host; the rows of
    // both, and every entry of every document compared.
    std::pair<Rows, Rows> compareJobs(const std::function<std::unique_ptr<TSettings>(const QStringList&)>& settingsFor,
                                      const std::function<bool(const QString&)>& take = {})
    {
        const QStringList direct = copyCorpus(QStringLiteral("in this process \u00e9"), take);
        const QStringList hosted = copyCorpus(QStringLiteral("in a host \u0436"), take);
        EXPECT_EQ(direct.size(), hosted.size());
        if (direct.isEmpty() || direct.size() != hosted.size())
            return {};

        olehost::unregisterWordHostProgram();
        word::registerWordStandIn();
        const Rows directRows = runJob(settingsFor(direct), QFileInfo(direct.first()).absolutePath());
        olehost::registerWordHostProgram(QStringLiteral(SCRIBANE_WORD_HOST));
        const Rows hostedRows = runJob(settingsFor(hosted), QFileInfo(hosted.first()).absolutePath());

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
            EXPECT_EQ(hostedEntries.size(), directEntries.size()) << name;
            if (hostedEntries.size() != directEntries.size())
                continue;
            for (std::size_t k = 0; k < directEntries.size(); ++k) {
                EXPECT_EQ(hostedEntries[k].name, directEntries[k].name) << name;
                EXPECT_EQ(withoutRevisionDates(hosted[i], hostedEntries[k].name),
                          withoutRevisionDates(direct[i], directEntries[k].name))
                    << name << " " << directEntries[k].name;
            }
        }
        return {directRows, hostedRows};
    }
};

TEST_F(WordHostCorpusJob, WritesEveryEntryAsTheCallByCallJobInThisProcess)
{
    if (!QDir(CorpusFolder(QStringLiteral("docx"))).exists())
        GTEST_SKIP() << "no corpus";
    const auto [directRows, hostedRows] = compareJobs([this](const QStringList& files) {
        return newSettings(files, {{QStringLiteral("the"), QStringLiteral("THE")}, {QStringLiteral("and"), QStringLiteral("AND")}});
    });
    EXPECT_GT(directRows.changed, 0);
    EXPECT_EQ(hostedRows.texts, directRows.texts);
}

// A glossary of well over a hundred lines: words of the documents each
// replaced by its capitals (whole words, match case; every third one its
// first occurrence in each story only), words found nowhere, a Word
// wildcard line Word refuses in every story (an error row each time), a
// Word wildcard line with groups and a Perl line; they look in the body
// (text boxes included), the headers and footers and the shapes.
TEST_F(WordHostCorpusJob, AGlossaryOfManyLinesWritesEveryEntryAsInThisProcess)
{
    if (!QDir(CorpusFolder(QStringLiteral("docx"))).exists())
        GTEST_SKIP() << "no corpus";
    // The first thirty documents, and every one with headers, footers
    // or text boxes.
    const QDir corpus(CorpusFolder(QStringLiteral("docx")));
    const QStringList all = corpus.entryList(QDir::Files, QDir::Name);
    const auto take = [&all](const QString& name) {
        static const QRegularExpression places(QStringLiteral("textbox|header|hdr|footer|ftr"),
                                               QRegularExpression::CaseInsensitiveOption);
        return all.indexOf(name) < 30 || (places.match(name).hasMatch() && all.indexOf(name) < 200);
    };
    QStringList words;
    const QRegularExpression wordPattern(QStringLiteral("\\b[a-z]{5,}\\b"));
    for (const QString& name : all) {
        if (!take(name))
            continue;
        QString text;
        try {
            text = savedText(corpus.filePath(name));
        } catch (const Exception&) {
            continue; // a document this Word cannot open
        }
        int taken = 0;
        for (auto it = wordPattern.globalMatch(text); it.hasNext() && taken < 3;) {
            const QString found = it.next().captured();
            if (!words.contains(found)) {
                words << found;
                ++taken;
            }
        }
        if (words.size() >= 80)
            break;
    }
    ASSERT_GE(words.size(), 30);
    const int places = (1 << liBody) | (1 << liHeaders) | (1 << liFooters) | (1 << liShapes);
    const QString refused = QStringLiteral("[z-a]x");

    const auto glossary = [&](const QStringList& files) {
        auto settings = newSettings(files, {});
        const auto add = [&](const QString& find, const QString& replace, int searchType, bool firstOnly) {
            auto line = TSearchLine::create1(find, replace, searchType, places, true, searchType == styNormal, false,
                                             0, 0, false, false);
            line->SetFirstOnly(firstOnly);
            settings->SearchLines()->AddObject(QString(), line.release());
        };
        for (int i = 0; i < words.size(); ++i) {
            add(words[i], words[i].toUpper(), styNormal, i % 3 == 2);
            if (i % 3 == 0)
                add(QStringLiteral("zqxj%1").arg(i), QStringLiteral("found"), styNormal, false);
        }
        add(refused, QStringLiteral("y"), styWordWildcards, false);
        add(QStringLiteral("<([A-Z])([a-z]@)ing>"), QStringLiteral("\\2\\1ING"), styWordWildcards, false);
        add(QStringLiteral("colou?r"), QStringLiteral("hue"), styPerlRegex, false);
        for (int i = 0; settings->SearchLines()->Count() < 110; ++i)
            add(QStringLiteral("qqmiss%1").arg(i), QStringLiteral("never"), styNormal, i % 2 == 0);
        return settings;
    };
    const auto [directRows, hostedRows] = compareJobs(glossary, take);
    EXPECT_GT(directRows.changed, 10);
    EXPECT_TRUE(directRows.texts.join(QLatin1Char('\n')).contains(refused)) << "the refused line's error rows";
    EXPECT_EQ(hostedRows.texts, directRows.texts);
}

} // namespace
} // namespace scribane::testing
