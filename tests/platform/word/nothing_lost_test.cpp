// The nothing-lost table: each row's document is replaced in, saved and read
// back, by the stand-in and by LibreOffice, and must keep every note,
// picture, field and control property the replacement did not remove itself.

#include "nothing_lost_cases.h"

#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>


namespace scribane::word::test {

// Local names of the elements whose counts must survive a row. keptCounts and the test both walk
// this one static list, so every name the test looks up was counted. A name matches under any
// prefix, so "id" counts <w:id> elements, not id attributes.
const std::vector<std::string>& keptElements()
{
    static const std::vector<std::string> names = {
        "footnoteReference", "endnoteReference", "commentReference", "footnote", "endnote", "comment",
        "drawing", "pict", "object", "fldChar", "instrText", "fldSimple", "sdtPr", "tag", "alias",
        "id", "smartTagPr", "attr", "bookmarkStart", "bookmarkEnd", "txbxContent", "ffData",
    };
    return names;
}

// Runs a replace-all in each story the document has. Story types 1 through 11 are asked of
// StoryRanges, and from each first range the NextStoryRange chain is followed to its end, so
// linked ranges of one type are each searched. The caller's options are appended after FindText,
// ReplaceWith and Replace, which is 2, Word's replace-all value.
void replaceInEveryStory(const ole::OleObject& document, const QString& findText, const QString& replaceWith,
                         const std::vector<std::pair<QString, ole::OleVariant>>& options)
{
    const ole::OleObject stories = document.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= 11; ++type) {
        ole::OleObject range;
        try {
            range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        } catch (const std::exception&) {
            continue; // the document lacks this story
        }
        while (!range.isNull()) {
            QList<ole::NamedArgument> named = {{QStringLiteral("FindText"), findText},
                                               {QStringLiteral("ReplaceWith"), replaceWith},
                                               {QStringLiteral("Replace"), std::int32_t(2)}};
            for (const auto& [name, value] : options)
                named.append({name, value});
            range.getObject(QStringLiteral("Find")).call(QStringLiteral("Execute"), {}, named);
            range = range.getObject(QStringLiteral("NextStoryRange"));
        }
    }
}

namespace {

using ole::OleObject;

// Gathers every row, editing cases first and then each group in the listed order. Row names become
// file names and keys of the export map, so they must be unique across all groups, or one row's
// file and exported text would overwrite another's.
std::vector<NothingLostCase> allCases()
{
    std::vector<NothingLostCase> rows = editingCases();
    for (auto* more : {&searchingCases, &packageCases, &storyCases, &propertiesCases, &fieldsCases, &hyperlinkCases,
                       &shapesCases}) {
        std::vector<NothingLostCase> extra = (*more)();
        for (auto& row : extra)
            rows.push_back(std::move(row));
    }
    return rows;
}

// Only the main document, notes, comments and header or footer parts directly under word/ count as
// stories. The pattern is anchored at both ends, so "word/header2.xml" matches while
// "word/_rels/document.xml.rels" and "word/glossary/document.xml" do not.
bool isStoryPart(const std::string& name)
{
    static const QRegularExpression story(
        QStringLiteral("^word/(document|footnotes|endnotes|comments|header\\d*|footer\\d*)\\.xml$"));
    return story.match(QString::fromStdString(name)).hasMatch();
}

// How often each kept element occurs in the story parts of a package.
std::map<std::string, int> keptCounts(const QString& path)
{
    // Every kept name gets an entry, zero included, for each story part read. A package with no
    // story part gives an empty map, and the test's at() lookups would then throw.
    std::map<std::string, int> counts;
    for (const StoredEntry& entry : storedEntries(path)) {
        if (!isStoryPart(entry.name))
            continue;
        const QByteArray xml = entryBytes(path, entry.name);
        for (const std::string& name : keptElements()) {
            // An element is "<prefix:name" followed by a blank, "/" or ">".
            const QRegularExpression element(QStringLiteral("<[A-Za-z0-9]+:%1[\\s/>]")
                                                 .arg(QRegularExpression::escape(QString::fromStdString(name))));
            // The trailing character class keeps names apart. "<w:footnoteReference w:id="1"/>"
            // counts once for footnoteReference and not for footnote. A closing "</w:footnote>"
            // never counts, because "/" cannot follow "<" in the pattern.
            counts[name] += int(QString::fromUtf8(xml).count(element));
        }
    }
    return counts;
}

// Reads the text of the first range of one story type only, without following NextStoryRange.
// Unlike replaceInEveryStory it lets the exception through when the story is missing, so a row may
// only expect stories its document holds.
QString storyText(const OleObject& document, int type)
{
    const OleObject range =
        document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
    return range.get(QStringLiteral("Text")).toString();
}

// Looked up on PATH at each call; an empty result means the export checks are skipped.
QString soffice() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

// LibreOffice's text export of every saved file, in one run.
std::map<std::string, QString> exportedTexts(const QTemporaryDir& work, const std::vector<QString>& files)
{
    std::map<std::string, QString> texts;
    if (soffice().isEmpty() || files.empty())
        return texts;
    // The user installation points into the temporary directory, so the conversion uses a fresh
    // profile there rather than one a running LibreOffice may hold. All files go in one command,
    // so start-up is paid once, and the 240000 ms wait covers the whole batch.
    QStringList arguments = {QStringLiteral("--headless"),
                             QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(work.filePath(QStringLiteral("profile"))).toString(),
                             QStringLiteral("--convert-to"), QStringLiteral("txt:Text"), QStringLiteral("--outdir"),
                             work.filePath(QStringLiteral("out"))};
    for (const QString& file : files)
        arguments << file;
    QProcess process;
    process.start(soffice(), arguments);
    process.waitForFinished(240000);
    for (const QString& file : files) {
        // completeBaseName drops only the last suffix: "fields.v2.docx" gives "fields.v2", which
        // is the row name the file was made from and the key the test looks up.
        const QString name = QFileInfo(file).completeBaseName();
        texts[name.toStdString()] =
            QString::fromUtf8(readFile(work.filePath(QStringLiteral("out/") + name + QStringLiteral(".txt"))));
    }
    return texts;
}

class NothingLostTest : public ::testing::Test {
protected:
    // Runs registerWordStandIn once, before the suite's first test and ahead of every
    // createOleObject call the rows make.
    static void SetUpTestSuite() { registerWordStandIn(); }
};

TEST_F(NothingLostTest, EveryRowKeepsWhatItDidNotReplace)
{
    const std::vector<NothingLostCase> rows = allCases();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    std::vector<QString> saved;
    std::vector<const NothingLostCase*> exported;
    for (const NothingLostCase& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = work.filePath(QString::fromStdString(row.name) + QStringLiteral(".docx"));
        row.document.write(file);
        // Counts are taken from the file as the row built it, before Word opens it, so they are
        // the baseline for what the save must keep.
        const std::map<std::string, int> before = keptCounts(file);

        // A fresh application per row, quit on both paths, so nothing left open by one row reaches
        // the next.
        OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        try {
            OleObject document =
                word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
            row.act(document);
            // -1 is Word's save-changes value, so the replacement is written to the file.
            document.call(QStringLiteral("Close"), {std::int32_t(-1)});
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the replacement failed: " << error.what();
            word.call(QStringLiteral("Quit"));
            // A failed row skips every later check and is never queued for export.
            continue;
        }

        // Reopened from disk, so the stories compared are what was saved. Close with 0 discards
        // changes, leaving the file as saved for the counts below.
        OleObject reopened = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
        for (const auto& [type, text] : row.expectedStories)
            EXPECT_EQ(storyText(reopened, type), text) << "story " << type;
        reopened.call(QStringLiteral("Close"), {std::int32_t(0)});
        word.call(QStringLiteral("Quit"));

        const std::map<std::string, int> after = keptCounts(file);
        for (const std::string& name : keptElements()) {
            const auto removed = row.removedOnPurpose.find(name);
            // Example: 3 footnote elements before and removedOnPurpose {footnote: 1} require
            // exactly 2 after. A name that is not listed must keep its count.
            const int expected = before.at(name) - (removed == row.removedOnPurpose.end() ? 0 : removed->second);
            EXPECT_EQ(after.at(name), expected) << "count of <" << name << ">";
        }
        for (const auto& [part, text] : row.contains)
            EXPECT_TRUE(entryBytes(file, part).contains(text.c_str())) << part << " lacks " << text;
        for (const auto& [part, text] : row.absent)
            EXPECT_FALSE(entryBytes(file, part).contains(text.c_str())) << part << " still holds " << text;
        // Only rows with an expected export are queued. The pointers stay valid because rows is
        // neither changed nor destroyed before the loop below.
        if (!row.expectedExport.isEmpty()) {
            saved.push_back(file);
            exported.push_back(&row);
        }
    }

    if (soffice().isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: the text exports were not checked";
    const std::map<std::string, QString> texts = exportedTexts(work, saved);
    for (const NothingLostCase* row : exported) {
        const QString& text = texts.at(row->name);
        // Uses containment rather than equality, so text the export adds around a row's words does
        // not fail it.
        EXPECT_TRUE(text.contains(row->expectedExport))
            << row->name << ": LibreOffice reads \"" << text.toStdString() << "\"";
    }
}

} // namespace
} // namespace scribane::word::test
