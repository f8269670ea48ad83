// A whole job over the shared corpus with Word in a host process, where
// calls travel together (posted calls, promised objects, a story's lines in
// series), writes exactly what the same job writes with Word in this
// process, call by call: every entry of every document inflates to the same
// bytes, and the rows agree in their order, for two lines, for a glossary
// of two hundred and for a series of misses after a line of every kind.
// A tracked change is stamped with the minute it was made: the two jobs may
// run in different minutes, so revision dates are left out of the compare.

#include "tests/shell/word_host_fixture.h"

#include "tests/platform/word/docx_fixture.h"
#include "tests/support/corpus_folder.h"

#include "jobmodel/search_type.h"
#include "officedialogs/word_dialog_arguments.h"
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
        // documents' folder written as "<folder>"), list by list in the
        // order they were added.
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
        for (int i = 0; settings->SearchLines()->Count() < 200; ++i)
            add(QStringLiteral("qqmiss%1").arg(i), QStringLiteral("never"), styNormal, i % 2 == 0);
        return settings;
    };
    const auto [directRows, hostedRows] = compareJobs(glossary, take);
    EXPECT_GT(directRows.changed, 10);
    EXPECT_TRUE(directRows.texts.join(QLatin1Char('\n')).contains(refused)) << "the refused line's error rows";
    EXPECT_EQ(hostedRows.texts, directRows.texts);
}

// A line that finds nothing anywhere.
std::unique_ptr<TSearchLine> missLine(int number, int places)
{
    return TSearchLine::create1(QStringLiteral("qqabsent%1").arg(number), QStringLiteral("never"), styNormal, places,
                                false, false, false, hlNone, 0, false, false);
}

// A document changed by one highlighting line between a hundred lines that
// find nothing, so the lines after it go in series on a fresh copy of the
// story: it is saved, as in this process.
TEST_F(WordHostCorpusJob, MissesAroundAHighlightingLineChangeTheDocumentAsInThisProcess)
{
    const QString name = QStringLiteral("tna__header-only4.docx");
    if (!QFile::exists(QDir(CorpusFolder(QStringLiteral("docx"))).filePath(name)))
        GTEST_SKIP() << "no corpus";
    const QString found = [&] {
        const QString text = savedText(QDir(CorpusFolder(QStringLiteral("docx"))).filePath(name));
        static const QRegularExpression word(QStringLiteral("\\b[A-Za-z]{3,}\\b"));
        return word.match(text).captured();
    }();
    ASSERT_FALSE(found.isEmpty());
    const auto job = [&](const QStringList& files) {
        auto settings = newSettings(files, {});
        const auto add = [&](std::unique_ptr<TSearchLine> line) { settings->SearchLines()->AddObject(QString(), line.release()); };
        for (int i = 0; i < 100; ++i)
            add(missLine(i, 1 << liBody));
        add(TSearchLine::create1(found, found, styNormal, 1 << liBody, true, true, false, hlHighlight,
                                 DefaultReplaceHighlightColor, false, false));
        for (int i = 100; i < 200; ++i)
            add(missLine(i, 1 << liBody));
        return settings;
    };
    const auto [directRows, hostedRows] = compareJobs(job, [&name](const QString& file) { return file == name; });
    EXPECT_EQ(directRows.changed, 1);
    EXPECT_EQ(hostedRows.changed, 1);
    EXPECT_EQ(hostedRows.errors, 0) << hostedRows.texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(hostedRows.texts, directRows.texts);
}

// A line of every kind the engine sends its own way (highlighting, find and
// replace formatting, a replacement too long for one pass, first only, Word
// wildcards with groups, Perl), each followed by a series of misses longer
// than the longest series that travels together, in the default places.
TEST_F(WordHostCorpusJob, SeriesAfterALineOfEveryKindWriteAsInThisProcess)
{
    if (!QDir(CorpusFolder(QStringLiteral("docx"))).exists())
        GTEST_SKIP() << "no corpus";
    const QDir corpus(CorpusFolder(QStringLiteral("docx")));
    const QStringList all = corpus.entryList(QDir::Files, QDir::Name);
    const auto take = [&all](const QString& name) {
        return all.indexOf(name) < 12 || name == QLatin1String("tna__header-only4.docx");
    };
    const int places = DefaultLookInLocations;
    const auto job = [&](const QStringList& files) {
        auto settings = newSettings(files, {});
        int misses = 0;
        const auto add = [&](std::unique_ptr<TSearchLine> line) {
            settings->SearchLines()->AddObject(QString(), line.release());
            for (int i = 0; i < 130; ++i)
                settings->SearchLines()->AddObject(QString(), missLine(misses++, places).release());
        };
        const auto line = [&](const QString& find, const QString& replace, int searchType, int highlight = hlNone) {
            return TSearchLine::create1(find, replace, searchType, places, true, searchType == styNormal, false, highlight,
                                        DefaultReplaceHighlightColor, false, false);
        };
        add(line(QStringLiteral("the"), QStringLiteral("the"), styNormal, hlHighlight));
        auto bold = line(QStringLiteral("and"), QStringLiteral("and"), styNormal);
        bold->ReplaceOfficeDlgAttr()->Arguments<officedialogs::TWordFormatFontArgs>()->SetOfficeValue(
            "Bold", ole::OleVariant(true));
        add(std::move(bold));
        auto notItalic = line(QStringLiteral("of"), QStringLiteral("OF"), styNormal);
        notItalic->SearchOfficeDlgAttr()->Arguments<officedialogs::TWordFormatFontArgs>()->SetOfficeValue(
            "Italic", ole::OleVariant(false));
        add(std::move(notItalic));
        add(line(QStringLiteral("for"), QStringLiteral("FOR ") + QString(300, QLatin1Char('x')), styNormal));
        auto firstOnly = line(QStringLiteral("The"), QStringLiteral("THE"), styNormal);
        firstOnly->SetFirstOnly(true);
        add(std::move(firstOnly));
        add(line(QStringLiteral("<([A-Z])([a-z]@)ing>"), QStringLiteral("\\2\\1ING"), styWordWildcards));
        add(line(QStringLiteral("colou?r"), QStringLiteral("hue"), styPerlRegex));
        return settings;
    };
    const auto [directRows, hostedRows] = compareJobs(job, take);
    EXPECT_GT(directRows.changed, 5);
    EXPECT_EQ(hostedRows.texts, directRows.texts);
}

} // namespace
} // namespace scribane::testing
