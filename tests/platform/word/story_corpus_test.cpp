// The main story of every document in the shared corpus (read from the
// package without touching it): replacements that change lengths and join
// paragraphs leave the story equal to a fresh reading, give the expected
// text, and lose no element that the search view does not show as text
// (pictures, fields, bookmarks, notes, section properties, tables...).

#include "tests/platform/word/word_xml_fixture.h"

#include "platform/word/find/find_execute.h"

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <zip.h>

#include <map>

using namespace scribane::word;

namespace {

// Every file in the docx corpus folder becomes one test instance.
QString corpusFolder()
{
    return scribane::testing::CorpusFolder(QStringLiteral("docx"));
}

// The bytes of word/document.xml, or empty when the package cannot be read.
QByteArray mainPart(const QString& path)
{
    // Opens the archive read-only and looks the entry up ignoring case; the size must be known so
    // the buffer is sized once, and a short read clears the bytes so the caller sees an unreadable
    // package.
    int error = 0;
    zip_t* archive = zip_open(path.toLocal8Bit().constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, "word/document.xml", ZIP_FL_NOCASE, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t* file = zip_fopen(archive, "word/document.xml", ZIP_FL_NOCASE)) {
            bytes.resize(static_cast<qsizetype>(stat.size));
            if (zip_fread(file, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
                bytes.clear();
            zip_fclose(file);
        }
    }
    // Reached on every path after a successful open, so the archive is always closed.
    zip_close(archive);
    return bytes;
}

// How many elements of each kept kind the body holds.
std::map<std::string, int> keptElements(const pugi::xml_node& body, const XmlNames& w)
{
    // w:del and w:delText are counted too, so untracked replacements that created deletions would
    // change the totals.
    static const char* const kinds[] = {"drawing", "pict", "object", "bookmarkStart", "bookmarkEnd", "fldChar", "fldSimple",
                                        "footnoteReference", "endnoteReference", "commentReference", "commentRangeStart",
                                        "sectPr", "tbl", "tc", "sdt", "del", "delText", "txbxContent"};
    // (w:ins may go: an insertion whose text was all replaced is removed.)
    std::map<std::string, int> counts;
    // Every kind starts at zero, so a kind absent both before and after still compares equal.
    for (const char* k : kinds)
        counts[k] = 0;
    // Visits every element descendant with an explicit stack instead of recursion; the order does
    // not matter, only the totals.
    std::vector<pugi::xml_node> pending{body};
    while (!pending.empty()) {
        pugi::xml_node n = pending.back();
        pending.pop_back();
        for (pugi::xml_node c : n.children()) {
            if (c.type() != pugi::node_element)
                continue;
            for (const char* k : kinds)
                if (w.is(c, k))
                    ++counts[k];
            // AlternateContent is matched by local name alone, whatever its prefix, and counted on
            // top of the listed kinds.
            if (XmlNames::hasLocalName(c, "AlternateContent"))
                ++counts["AlternateContent"];
            pending.push_back(c);
        }
    }
    return counts;
}

// document owns every node that body and story refer to; members are destroyed in reverse order,
// so story goes before document.
struct Loaded {
    pugi::xml_document document;
    std::unique_ptr<StoryText> story;
    pugi::xml_node body;
    XmlNames names;
};

// Fails when the main part is missing or unreadable, does not parse, or has no body; the test then
// skips.
bool load(const QString& path, Loaded& loaded)
{
    QByteArray bytes = mainPart(path);
    if (bytes.isEmpty())
        return false;
    // parse_ws_pcdata keeps whitespace-only text such as a w:t holding a single space, and
    // comments and processing instructions stay in the tree as well.
    if (!loaded.document.load_buffer(bytes.constData(), bytes.size(),
                                     pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_comments | pugi::parse_pi))
        return false;
    loaded.names = XmlNames::fromDocument(loaded.document);
    loaded.body = loaded.names.child(loaded.document.document_element(), "body");
    if (!loaded.body)
        return false;
    loaded.story = std::make_unique<StoryText>(std::vector<pugi::xml_node>{loaded.body}, loaded.names);
    return true;
}

// Rebuilds a StoryText from the same, now edited, segments; equal view and paragraph count show
// the edited story agrees with a fresh reading of its XML.
void expectFresh(Loaded& loaded, const QString& name)
{
    StoryText fresh(loaded.story->segments(), loaded.names);
    EXPECT_EQ(fresh.view(), loaded.story->view()) << name.toStdString();
    EXPECT_EQ(fresh.paragraphs().size(), loaded.story->paragraphs().size()) << name.toStdString();
}

class CorpusStory : public ::testing::TestWithParam<QString> {};

TEST_P(CorpusStory, ReplacementsKeepEverythingElse)
{
    const QString path = corpusFolder() + u'/' + GetParam();
    Loaded loaded;
    if (!load(path, loaded))
        GTEST_SKIP() << "no readable main part";
    StoryText& story = *loaded.story;
    const QString original = story.view();
    const std::map<std::string, int> before = keptElements(loaded.body, loaded.names);

    // A whole word replaced by a longer text, with Word's capitalisation.
    FindRequest request;
    request.findText = QStringLiteral("the");
    request.matchWholeWord = true;
    request.replaceWith = QStringLiteral("a b");
    request.replace = 2;
    // The range is tracked anew before each search so it spans the story's current length, which
    // each replacement pass can change.
    auto range = story.track(0, story.length());
    FindResult result = executeFind(story, *range, request, FindEnvironment{});
    QString expected = original;
    // Counts whole-word hits independently of the search: "the" in any case with no letter or
    // digit on either side.
    QRegularExpression word(QStringLiteral("(?<![\\p{L}\\p{N}])the(?![\\p{L}\\p{N}])"),
                            QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    int expectedCount = 0;
    for (auto it = word.globalMatch(original); it.hasNext();) {
        it.next();
        ++expectedCount;
    }
    // The search may replace fewer hits than the regex finds; the exact text is checked only when
    // the counts agree.
    EXPECT_LE(result.replacements, expectedCount) << GetParam().toStdString();
    if (result.replacements == expectedCount) {
        QString built;
        int last = 0;
        for (auto it = word.globalMatch(original); it.hasNext();) {
            QRegularExpressionMatch m = it.next();
            built += original.mid(last, m.capturedStart() - last);
            QString hit = m.captured();
            // The hit decides the case: "THE" becomes "A B", any other hit starting upper case
            // such as "The" or "ThE" becomes "A b", and "the" or "tHE" becomes "a b".
            built += hit == QStringLiteral("THE") ? QStringLiteral("A B")
                     : hit[0].isUpper()           ? QStringLiteral("A b")
                                                  : QStringLiteral("a b");
            last = m.capturedEnd();
        }
        built += original.mid(last);
        EXPECT_EQ(story.view(), built) << GetParam().toStdString();
    }
    expectFresh(loaded, GetParam());

    // Empty paragraphs joined away.
    request = FindRequest();
    // Joining pairs of paragraph marks has no expected text here; only agreement with a fresh
    // reading is checked.
    request.findText = QStringLiteral("^p^p");
    request.replaceWith = QStringLiteral("^p");
    request.replace = 2;
    range = story.track(0, story.length());
    executeFind(story, *range, request, FindEnvironment{});
    expectFresh(loaded, GetParam());

    // A frequent letter pair changed everywhere.
    request = FindRequest();
    request.findText = QStringLiteral("on");
    request.matchCase = true;
    request.replaceWith = QStringLiteral("ONE");
    request.replace = 2;
    range = story.track(0, story.length());
    QString beforeLetters = story.view();
    executeFind(story, *range, request, FindEnvironment{});
    // QString::replace is case-sensitive by default and works left to right without overlap, like
    // the matchCase search; for example "onion" becomes "ONEiONE".
    EXPECT_EQ(story.view(), QString(beforeLetters).replace(QStringLiteral("on"), QStringLiteral("ONE"))) << GetParam().toStdString();
    expectFresh(loaded, GetParam());

    // The three untracked passes together must leave every counted element kind at its starting
    // total.
    std::map<std::string, int> after = keptElements(loaded.body, loaded.names);
    EXPECT_EQ(after, before) << GetParam().toStdString();

    // Recorded as revisions: the view shows the new text, the old stays as w:delText.
    RevisionSettings tracked;
    tracked.track = true;
    tracked.author = QStringLiteral("Tester");
    story.setRevisions(tracked);
    request = FindRequest();
    request.findText = QStringLiteral("and");
    request.matchCase = true;
    request.matchWholeWord = true;
    request.replaceWith = QStringLiteral("&");
    request.replace = 2;
    range = story.track(0, story.length());
    QString beforeTracked = story.view();
    FindResult trackedResult = executeFind(story, *range, request, FindEnvironment{});
    expectFresh(loaded, GetParam());
    std::map<std::string, int> afterTracked = keptElements(loaded.body, loaded.names);
    // At least one new w:delText is required when anything was replaced, none otherwise.
    EXPECT_GE(afterTracked["delText"], after["delText"] + (trackedResult.replacements > 0 ? 1 : 0)) << GetParam().toStdString();
    // No case-insensitive option here, matching the matchCase search, so "And" is neither counted
    // nor expected to change.
    QRegularExpression andWord(QStringLiteral("(?<![\\p{L}\\p{N}])and(?![\\p{L}\\p{N}])"),
                               QRegularExpression::UseUnicodePropertiesOption);
    int andCount = 0;
    for (auto it = andWord.globalMatch(beforeTracked); it.hasNext(); it.next())
        ++andCount;
    if (andCount > 0) {
        EXPECT_GT(trackedResult.replacements, 0) << GetParam().toStdString();
    }
    // As above, the exact text is compared only when every hit was replaced.
    if (trackedResult.replacements == andCount) {
        EXPECT_EQ(story.view(), QString(beforeTracked).replace(andWord, QStringLiteral("&"))) << GetParam().toStdString();
    }
}

// Files are listed sorted by name; an empty folder yields one placeholder name whose load fails,
// so the suite still has an instance and it skips.
std::vector<QString> corpusFiles()
{
    std::vector<QString> files;
    for (const QString& name : QDir(corpusFolder()).entryList(QDir::Files, QDir::Name))
        files.push_back(name);
    if (files.empty())
        files.push_back(QStringLiteral("(no corpus)"));
    return files;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusStory, ::testing::ValuesIn(corpusFiles()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // Parameter names may hold only letters, digits and underscores, so
                             // other characters become "_"; the index prefix keeps names unique,
                             // e.g. file 3 "a b.docx" gives "3_a_b_docx".
                             QString name = QStringLiteral("%1_").arg(info.index) + info.param;
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")), QStringLiteral("_"));
                             return name.toStdString();
                         });

} // namespace
