// What the replacement makes of every corpus document, against digests of
// what the stand-in made when they were recorded: after "the" -> "THE"
// (whole word, match case, one Execute per hit in every story, as the engine
// does), Save and Close, the text of every story as the saved file reads
// back, which entries changed, and the stored bytes of every entry the
// replacement left alone. Work on the stand-in's speed must change none of
// them.
//
// After a deliberate change of output, record the digests again with
//   SCRIBANE_RECORD_DIGESTS=1 build/tests/test_platform_word --gtest_filter='Corpus/CorpusDigests.*'
// which rewrites the lines of the documents it runs in corpus_digests.tsv
// beside this file (run the executable itself, not ctest, so that one
// process writes the file).

#include "docx_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include "tests/support/corpus_folder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <map>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;

// "place\tkey" -> digest, for one document.
using Digests = std::map<QString, QString>;

// MatchCase and MatchWholeWord are both set below, so only the lower-case standalone word is
// replaced. Changing either string changes every recorded digest.
const QString kWord = QStringLiteral("the");
const QString kReplacement = QStringLiteral("THE");
// Passed twice among Open's positional arguments and once to Unprotect. A document protected under
// another password stays protected, and its stories may then refuse the edit.
const QString kPassword = QStringLiteral("zorph");

QString sourceFolder()
{
    // __FILE__ names the source tree, so the digests file is read and written beside this source
    // rather than in the build folder.
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath();
}

QString corpusFolder()
{
    return scribane::testing::CorpusFolder(QStringLiteral("docx"));
}

QString digestsFile()
{
    return QDir(sourceFolder()).filePath(QStringLiteral("corpus_digests.tsv"));
}

bool recording()
{
    // Any non-empty value turns recording on. An unset or empty variable means the test compares
    // against the file instead.
    return !qEnvironmentVariableIsEmpty("SCRIBANE_RECORD_DIGESTS");
}

QString digest(const QByteArray& bytes)
{
    // Keeps only the first 16 hex characters (64 bits) of the SHA-256, so each tsv line stays
    // short.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(16));
}

// The recorded digests, by document.
std::map<QString, Digests> readDigests()
{
    // A missing or unreadable file yields an empty map, so each test then fails at its lookup
    // rather than here.
    std::map<QString, Digests> all;
    QFile file(digestsFile());
    if (!file.open(QIODevice::ReadOnly))
        return all;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // A line holds document, place, key and digest. Place and key are joined again with a tab
        // to form the map key, e.g. "story\t1.0". A failure is written as "doc\terror\t\tdigest",
        // which still splits into four fields. Lines with any other field count, such as the empty
        // one after the final newline, are skipped.
        if (fields.size() == 4)
            all[QString::fromUtf8(fields[0])][QString::fromUtf8(fields[1] + '\t' + fields[2])] = QString::fromUtf8(fields[3]);
    }
    return all;
}

void writeDigests(const QString& document, const Digests& digests)
{
    // Rewrites the whole file and replaces only this document's lines, so a filtered run keeps
    // every other document's lines. std::map writes them sorted by document and then key, which
    // keeps the file order stable between recordings.
    std::map<QString, Digests> all = readDigests();
    all[document] = digests;
    QByteArray out;
    for (const auto& [name, lines] : all)
        for (const auto& [key, value] : lines)
            out += (name + u'\t' + key + u'\t' + value + u'\n').toUtf8();
    QFile file(digestsFile());
    // Truncates the file before writing the complete set; an unwritable file fails the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(out);
}

// As the engine's body pass: one replacement per Execute, then on from the
// end of the new text to the story's end.
int replaceInStory(const OleObject& story)
{
    // The search works on a Duplicate of the story. After each hit, the Duplicate is collapsed and
    // its End is stretched back to the story's End, so the next Execute starts after the replaced
    // text.
    const OleObject range = story.getObject(QStringLiteral("Duplicate"));
    const OleObject find = range.getObject(QStringLiteral("Find"));
    // Replace 1 makes each successful Execute perform a single replacement. That is what the loop
    // counts.
    const QList<ole::NamedArgument> arguments = {
        {QStringLiteral("FindText"), kWord},         {QStringLiteral("MatchCase"), true},
        {QStringLiteral("MatchWholeWord"), true},    {QStringLiteral("Forward"), true},
        {QStringLiteral("Wrap"), std::int32_t(0)},   {QStringLiteral("Format"), false},
        {QStringLiteral("ReplaceWith"), kReplacement}, {QStringLiteral("Replace"), std::int32_t(1)},
    };
    int count = 0;
    // Counts one replacement per true Execute and stops at the first false. A story with no match
    // returns 0.
    while (find.call(QStringLiteral("Execute"), {}, arguments).toBool()) {
        ++count;
        range.call(QStringLiteral("Collapse"), {}, {{QStringLiteral("Direction"), std::int32_t(0)}});
        // The story's End is read again on every pass instead of being cached, so the range always
        // reaches the story's current end.
        range.put(QStringLiteral("End"), story.get(QStringLiteral("End")));
    }
    return count;
}

// Every story (types 1–5 with their chains, then each section's own headers
// and footers), keyed "1.0" (type 1, first story) or "H1.2" (section 1,
// header 2).
void forEachStory(const OleObject& document, const std::function<void(const QString&, const OleObject&)>& visit)
{
    // Item throws for a story type the document does not have; that type is skipped.
    const OleObject stories = document.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= 5; ++type) {
        OleObject story;
        try {
            story = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        } catch (const ole::EOleException&) {
            continue;
        }
        // The chain ends when NextStoryRange gives a null object. n numbers the chain from 0,
        // giving keys such as "2.0", "2.1".
        for (int n = 0; story; ++n, story = story.getObject(QStringLiteral("NextStoryRange")))
            visit(QStringLiteral("%1.%2").arg(type).arg(n), story);
    }
    const OleObject sections = document.getObject(QStringLiteral("Sections"));
    // Sections are numbered from 1, and Count is read again on each pass.
    for (int s = 1; s <= sections.get(QStringLiteral("Count")).toInt(); ++s) {
        const OleObject section = sections.call(QStringLiteral("Item"), {std::int32_t(s)}).toObject();
        for (const QString& which : {QStringLiteral("Headers"), QStringLiteral("Footers")})
            for (int k = 1; k <= 3; ++k) {
                const OleObject item = section.getObject(which).call(QStringLiteral("Item"), {std::int32_t(k)}).toObject();
                // Visits only headers and footers that exist and do not link to the previous
                // section, so a linked one is not visited a second time. Keys look like "F2.1" for
                // section 2's first footer.
                if (item.get(QStringLiteral("Exists")).toBool() && !item.get(QStringLiteral("LinkToPrevious")).toBool())
                    visit(QStringLiteral("%1%2.%3").arg(which.left(1)).arg(s).arg(k), item.getObject(QStringLiteral("Range")));
            }
    }
}

std::vector<std::string> corpusNames()
{
    std::vector<std::string> names;
    // QDir::Name sorting keeps the order of parameters and test names stable between runs.
    for (const QString& name : QDir(corpusFolder()).entryList(QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    if (names.empty())
        names.push_back("(no corpus)");
    return names;
}

class CorpusDigests : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        name = QString::fromStdString(GetParam());
        if (!QDir(corpusFolder()).exists())
            GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
        registerWordStandIn();
        // Each test creates its own application object, which TearDown ends with Quit.
        word = ole::createOleObject(QStringLiteral("Word.Application"));
        file = dir.filePath(name);
        ASSERT_TRUE(QFile::copy(QDir(corpusFolder()).filePath(name), file));
        // The owner gets write permission on the copy, whatever permissions it came with, so Save
        // can overwrite it.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    void TearDown() override
    {
        // word is still null when SetUp skipped before creating it, so Quit is called only on a
        // live object.
        if (word)
            word.call(QStringLiteral("Quit"));
    }

    // Open, replace, protect again, Save when something changed, Close; the
    // error's message (without the folder) when the document fails.
    QString replaceAndSave()
    {
        const OleObject documents = word.getObject(QStringLiteral("Documents"));
        try {
            const OleObject document =
                documents
                    .call(QStringLiteral("Open"), {file, false, false, false, kPassword, QString(), false, kPassword, QString(), std::int32_t(0)})
                    .toObject();
            const int protection = document.get(QStringLiteral("ProtectionType")).toInt();
            bool unprotected = false;
            // Any ProtectionType other than -1 is treated as protected. If Unprotect throws,
            // unprotected stays false and the document is not protected again later.
            if (protection != -1) {
                try {
                    document.call(QStringLiteral("Unprotect"), {kPassword});
                    unprotected = true;
                } catch (const ole::EOleException&) {
                }
            }
            // Sums hits across all stories. Hits made in a story before it throws are lost along
            // with that story's count.
            int changes = 0;
            forEachStory(document, [&](const QString&, const OleObject& story) {
                try {
                    changes += replaceInStory(story);
                } catch (const ole::EOleException&) {
                    // a protected story refuses the edit, as in Word
                }
            });
            // Protection is restored only when this code removed it, and Save runs only when at
            // least one replacement happened. An untouched document is therefore closed without
            // being written.
            if (changes > 0) {
                if (unprotected)
                    document.call(QStringLiteral("Protect"), {}, {{QStringLiteral("Type"), std::int32_t(protection)}, {QStringLiteral("NoReset"), true}});
                document.call(QStringLiteral("Save"));
            }
            document.call(QStringLiteral("Close"), {std::int32_t(0)});
            return {};
        } catch (const Exception& error) {
            // On failure, every open document is closed so none carries over. The temporary folder
            // path in the message becomes "<folder>", so the digest does not depend on where the
            // run takes place.
            while (documents.get(QStringLiteral("Count")).toInt() > 0)
                documents.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().call(QStringLiteral("Close"), {std::int32_t(0)});
            return QString(error.message()).replace(dir.path(), QStringLiteral("<folder>"));
        }
    }

    Digests storyDigests()
    {
        Digests digests;
        const OleObject document =
            word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file, false, true}).toObject();
        forEachStory(document, [&](const QString& key, const OleObject& story) {
            // Each story's text is hashed as UTF-8 under "story\t" plus its key, e.g.
            // "story\tH1.2".
            digests[QStringLiteral("story\t") + key] = digest(story.get(QStringLiteral("Text")).toString().toUtf8());
        });
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
        return digests;
    }

    // Removed with the fixture, so each test works on its own copy.
    QTemporaryDir dir;
    QString name;
    QString file;
    OleObject word;
};

TEST_P(CorpusDigests, AreWhatTheStandInMadeBefore)
{
    // Taken before replaceAndSave, so each saved entry can be matched to its original by name.
    const std::vector<StoredEntry> before = storedEntries(file);
    Digests actual;
    const QString error = replaceAndSave();
    if (!error.isEmpty()) {
        // A failing document is recorded only by its message digest under "error\t"; no entries or
        // stories are compared for it.
        actual[QStringLiteral("error\t")] = digest(error.toUtf8());
    } else {
        std::map<std::string, const StoredEntry*> original;
        for (const StoredEntry& entry : before)
            original[entry.name] = &entry;
        for (const StoredEntry& entry : storedEntries(file)) {
            const auto it = original.find(entry.name);
            // An entry counts as kept only if its name existed before and its CRC is unchanged.
            // Such an entry must also keep its stored bytes, and their digest is recorded. New
            // entries and entries with a changed CRC are recorded only as "changed".
            const bool kept = it != original.end() && it->second->crc == entry.crc;
            if (kept) {
                EXPECT_EQ(entry.compressed, it->second->compressed) << "an entry left alone was rewritten: " << entry.name;
            }
            actual[QStringLiteral("entry\t") + QString::fromStdString(entry.name)] =
                kept ? QStringLiteral("kept:") + digest(entry.compressed) : QStringLiteral("changed");
        }
        // Read after Save and Close, so the digests reflect what the saved file reads back.
        const Digests stories = storyDigests();
        actual.insert(stories.begin(), stories.end());
    }
    // In recording mode the test writes its lines and ends without comparing.
    if (recording()) {
        writeDigests(name, actual);
        return;
    }
    // static, so the file is read once per process and shared by every parameter.
    static const std::map<QString, Digests> recorded = readDigests();
    const auto it = recorded.find(name);
    ASSERT_NE(it, recorded.end()) << "no digests recorded for " << name.toStdString() << " (see the top of this file)";
    const Digests& expected = it->second;
    // Checks both ways. Every recorded key must be present with the same value, and the second
    // loop fails on any key that was not recorded. An added or dropped story or entry therefore
    // fails the test.
    for (const auto& [key, value] : expected) {
        const auto found = actual.find(key);
        EXPECT_TRUE(found != actual.end() && found->second == value)
            << key.toStdString() << ": recorded " << value.toStdString() << ", now "
            << (found == actual.end() ? std::string("missing") : found->second.toStdString());
    }
    for (const auto& [key, value] : actual)
        EXPECT_TRUE(expected.count(key)) << key.toStdString() << " was not there when recorded";
}

std::string testName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string out;
    for (const char c : info.param)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDigests, ::testing::ValuesIn(corpusNames()), testName);

} // namespace
} // namespace scribane::word
