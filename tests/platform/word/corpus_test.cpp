// Every document of the shared corpus, copied to a temporary folder: it
// either opens, survives a replace-all of a common word in every story and
// reads back with the expected text, or fails with a message naming it and
// stays byte for byte as it was. Damaged and foreign files are added to the
// corpus here.

#include "compound_fixture.h"
#include "docx_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

QString corpusFolder()
{
    const QString configured = qEnvironmentVariable("SCRIBANE_CORPUS");
    return configured.isEmpty() ? QStringLiteral("/work/shared/corpus/docx") : configured;
}

const QString kWord = QStringLiteral("the");
const QString kReplacement = QStringLiteral("zqx");

// The story texts of a document, keyed by place ("1.0" = story type 1,
// first story; "H1.2" = section 1's header 2), with `edit` applied to each.
std::map<QString, QString> storyTexts(const OleObject& doc, bool replace)
{
    std::map<QString, QString> texts;
    auto visit = [&](const QString& key, const OleObject& range) {
        if (replace) {
            range.getObject(QStringLiteral("Find"))
                .call(QStringLiteral("Execute"), {},
                      {{QStringLiteral("FindText"), kWord}, {QStringLiteral("MatchCase"), true}, {QStringLiteral("MatchWholeWord"), true},
                       {QStringLiteral("ReplaceWith"), kReplacement}, {QStringLiteral("Replace"), std::int32_t(2)}});
        }
        texts[key] = range.get(QStringLiteral("Text")).toString();
    };
    OleObject stories = doc.getObject(QStringLiteral("StoryRanges"));
    for (int type = 1; type <= 5; ++type) {
        OleObject range;
        try {
            range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        } catch (const ole::EOleException&) {
            continue;
        }
        for (int n = 0; range; ++n) {
            visit(QStringLiteral("%1.%2").arg(type).arg(n), range);
            range = range.getObject(QStringLiteral("NextStoryRange"));
        }
    }
    OleObject sections = doc.getObject(QStringLiteral("Sections"));
    for (int s = 1; s <= sections.get(QStringLiteral("Count")).toInt(); ++s) {
        OleObject section = sections.call(QStringLiteral("Item"), {std::int32_t(s)}).toObject();
        for (const QString& which : {QStringLiteral("Headers"), QStringLiteral("Footers")}) {
            OleObject items = section.getObject(which);
            for (int k = 1; k <= 3; ++k) {
                OleObject item = items.call(QStringLiteral("Item"), {std::int32_t(k)}).toObject();
                if (!item.get(QStringLiteral("LinkToPrevious")).toBool())
                    visit(QStringLiteral("%1%2.%3").arg(which.left(1)).arg(s).arg(k), item.getObject(QStringLiteral("Range")));
            }
        }
    }
    return texts;
}

QString expectedAfterReplace(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("(?<![\\p{L}\\p{N}])the(?![\\p{L}\\p{N}])"));
    QString result = text;
    return result.replace(word, kReplacement);
}

class CorpusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QDir(corpusFolder()).exists())
            GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
        const QDir source(corpusFolder());
        for (const QString& name : source.entryList(QDir::Files, QDir::Name))
            ASSERT_TRUE(QFile::copy(source.filePath(name), dir.filePath(name)));
        // Foreign and damaged files beside the real ones.
        writeFile(dir.filePath(QStringLiteral("zz_legacy.doc")), compoundFile({"WordDocument", "1Table"}));
        writeFile(dir.filePath(QStringLiteral("zz_encrypted.docx")), compoundFile({"EncryptionInfo", "EncryptedPackage"}));
        QByteArray zip = DocxBuilder(para({"the text"})).bytes();
        const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
        zip[end + 16] = static_cast<char>(zip[end + 16] + 3); // the central directory's offset is wrong
        writeFile(dir.filePath(QStringLiteral("zz_central_directory.docx")), zip);
    }
    void TearDown() override
    {
        if (word)
            word.call(QStringLiteral("Quit"));
    }

    QTemporaryDir dir;
    OleObject word;
};

TEST_F(CorpusTest, EveryDocumentIsReplacedInOrFailsCleanly)
{
    const QSet<QString> mustFail = {QStringLiteral("poi__bug53475-password-is-pass.docx"), QStringLiteral("poi__truncated62886.docx"),
                                    QStringLiteral("zz_legacy.doc"), QStringLiteral("zz_encrypted.docx"),
                                    QStringLiteral("zz_central_directory.docx")};
    int replaced = 0;
    int failed = 0;
    OleObject documents = word.getObject(QStringLiteral("Documents"));
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        const QString file = dir.filePath(name);
        const QByteArray hash = sha256(file);
        std::map<QString, QString> expected;
        try {
            OleObject doc = documents.call(QStringLiteral("Open"), {file}).toObject();
            for (const auto& [key, text] : storyTexts(doc, false))
                expected[key] = expectedAfterReplace(text);
            const auto after = storyTexts(doc, true);
            EXPECT_EQ(after, expected);
            const bool changed = !doc.get(QStringLiteral("Saved")).toBool();
            doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
            if (!changed) {
                EXPECT_EQ(sha256(file), hash) << "an unchanged document was written";
            }
        } catch (const Exception& error) {
            ++failed;
            const QString message = error.message();
            EXPECT_TRUE(mustFail.contains(name)) << "failed: " << message.toStdString();
            EXPECT_TRUE(message.startsWith(QLatin1Char('"') + file + QLatin1Char('"')) || message == QStringLiteral("Unable to read file"))
                << message.toStdString();
            EXPECT_EQ(sha256(file), hash);
            while (documents.get(QStringLiteral("Count")).toInt() > 0)
                documents.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().call(QStringLiteral("Close"), {std::int32_t(0)});
            continue;
        }
        EXPECT_FALSE(mustFail.contains(name)) << "opened a file that cannot be a Word document";
        // The saved file reads back with the new text.
        OleObject again = documents.call(QStringLiteral("Open"), {file}).toObject();
        EXPECT_EQ(storyTexts(again, false), expected);
        again.call(QStringLiteral("Close"), {std::int32_t(0)});
        ++replaced;
    }
    EXPECT_EQ(failed, mustFail.size());
    EXPECT_GE(replaced, 100);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace scribane::word
