// Real documents of the shared corpus, replaced through a Word host process
// and through the stand-in in this process: the same texts come back, before
// and after saving. Each document is copied to a temporary folder first.
#include "host_test_support.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include "tests/support/corpus_folder.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace scribane;
using namespace scribane::olehost;
using namespace scribane::olehost::testing;
using ole::OleObject;

namespace {

// Documents with headers, footers, several sections, notes, comments and
// alternate content, a long manual, and the corpus's macro documents.
const char* const kDocuments[] = {
    "docx4j__2010-mcAlternateContent-in-header.docx",
    "docx4j__sections_multiple.docx",
    "mammoth__footnotes.docx",
    "mammoth__comments.docx",
    "poi__HeaderFooterUnicode.docx",
    "docx4j__Docx4j_GettingStarted.docx",
    "poi__45690.docm",
    "poi__60158.docm",
    "poi__SimpleMacro.docm",
};

// The text of every story (first of each type and the ones chained to it),
// keyed by type and position, after replacing "the" in each when `replace`.
std::map<QString, QString> storyTexts(const OleObject& doc, bool replace)
{
    std::map<QString, QString> texts;
    const OleObject stories = doc.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= 11; ++type) {
        OleObject range;
        try {
            range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        } catch (const ole::EOleSysError&) {
            continue; // the document has no such story
        }
        for (int n = 0; range; ++n) {
            if (replace) {
                range.getObject(QStringLiteral("Find"))
                    .call(QStringLiteral("Execute"), {},
                          {{QStringLiteral("FindText"), QStringLiteral("the")},
                           {QStringLiteral("MatchCase"), true},
                           {QStringLiteral("MatchWholeWord"), true},
                           {QStringLiteral("ReplaceWith"), QStringLiteral("zqx")},
                           {QStringLiteral("Replace"), std::int32_t(2)}});
            }
            texts[QStringLiteral("%1.%2").arg(type).arg(n)] = range.get(QStringLiteral("Text")).toString();
            range = range.getObject(QStringLiteral("NextStoryRange"));
        }
    }
    return texts;
}

struct Outcome {
    std::map<QString, QString> replaced;
    std::map<QString, QString> saved;
    qint64 milliseconds = 0;
};

// Replaces in `path` with `word`, saves, and reads the saved file back.
Outcome replaceIn(const OleObject& word, const QString& path)
{
    Outcome outcome;
    QElapsedTimer timer;
    timer.start();
    const OleObject documents = word.getObject(QStringLiteral("Documents"));
    OleObject doc = documents.call(QStringLiteral("Open"), {path}).toObject();
    outcome.replaced = storyTexts(doc, true);
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
    outcome.milliseconds = timer.elapsed();
    doc = documents.call(QStringLiteral("Open"), {path}).toObject();
    outcome.saved = storyTexts(doc, false);
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    return outcome;
}

class HostCorpus : public WordHostTest, public ::testing::WithParamInterface<const char*> {};

} // namespace

TEST_P(HostCorpus, AReplaceThroughAHostGivesTheStandInsText)
{
    const QString source = QDir(scribane::testing::CorpusFolder(QStringLiteral("docx"))).filePath(QString::fromUtf8(GetParam()));
    if (!QFile::exists(source))
        GTEST_SKIP() << "no corpus document " << source.toStdString();
    QTemporaryDir copies;
    const QString here = copies.filePath(QStringLiteral("here-") + QFileInfo(source).fileName());
    const QString there = copies.filePath(QStringLiteral("there-") + QFileInfo(source).fileName());
    ASSERT_TRUE(QFile::copy(source, here));
    ASSERT_TRUE(QFile::copy(source, there));
    QFile::setPermissions(here, QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(there, QFile::ReadOwner | QFile::WriteOwner);

    const OleObject inProcess(word::newServedWordApplication(QStringLiteral("Word.Application")).application);
    const Outcome expected = replaceIn(inProcess, here);
    const OleObject host = ole::createOleObject(QStringLiteral("Word.Application"));
    ASSERT_GT(host.dispatch()->serverProcessId(), 0);
    const Outcome got = replaceIn(host, there);
    host.call(QStringLiteral("Quit"));

    EXPECT_FALSE(expected.replaced.empty());
    EXPECT_EQ(got.replaced, expected.replaced);
    EXPECT_EQ(got.saved, expected.saved);
    EXPECT_EQ(got.saved, got.replaced) << "the saved document reads back as replaced";
    std::printf("%s: %lld ms in this process, %lld ms through a host\n", GetParam(), static_cast<long long>(expected.milliseconds),
                static_cast<long long>(got.milliseconds));
}

INSTANTIATE_TEST_SUITE_P(Documents, HostCorpus, ::testing::ValuesIn(kDocuments));
