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

#include "tests/support/corpus_folder.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cctype>
#include <map>

namespace scribane::word {
namespace {

using namespace test;
using ole::OleObject;
using ole::OleVariant;

QString corpusFolder()
{
    return scribane::testing::CorpusFolder(QStringLiteral("docx"));
}

// A common word that is rare enough to keep the run short on long documents.
const QString kWord = QStringLiteral("which");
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
    static const QRegularExpression word(QStringLiteral("(?<![\\p{L}\\p{N}])which(?![\\p{L}\\p{N}])"));
    QString result = text;
    return result.replace(word, kReplacement);
}

// The documents: the corpus, plus a legacy binary document, an encrypted
// package and a zip whose central directory offset is wrong.
std::vector<std::string> corpusNames()
{
    std::vector<std::string> names;
    for (const QString& name : QDir(corpusFolder()).entryList(QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    for (const char* extra : {"zz_legacy.doc", "zz_encrypted.docx", "zz_central_directory.docx"})
        names.push_back(extra);
    return names;
}

bool mustFail(const QString& name)
{
    static const QSet<QString> names = {QStringLiteral("poi__bug53475-password-is-pass.docx"), QStringLiteral("poi__truncated62886.docx"),
                                        QStringLiteral("zz_legacy.doc"), QStringLiteral("zz_encrypted.docx"),
                                        QStringLiteral("zz_central_directory.docx")};
    return names.contains(name);
}

class CorpusTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        if (!QDir(corpusFolder()).exists())
            GTEST_SKIP() << "no corpus at " << corpusFolder().toStdString();
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
        name = QString::fromStdString(GetParam());
        file = dir.filePath(name);
        if (name == QLatin1String("zz_legacy.doc")) {
            writeFile(file, compoundFile({"WordDocument", "1Table"}));
        } else if (name == QLatin1String("zz_encrypted.docx")) {
            writeFile(file, compoundFile({"EncryptionInfo", "EncryptedPackage"}));
        } else if (name == QLatin1String("zz_central_directory.docx")) {
            QByteArray zip = DocxBuilder(para({"which text"})).bytes();
            const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
            zip[end + 16] = static_cast<char>(zip[end + 16] + 3);
            writeFile(file, zip);
        } else {
            ASSERT_TRUE(QFile::copy(QDir(corpusFolder()).filePath(name), file));
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
    }
    void TearDown() override
    {
        if (word)
            word.call(QStringLiteral("Quit"));
    }

    QTemporaryDir dir;
    QString name;
    QString file;
    OleObject word;
};

TEST_P(CorpusTest, IsReplacedInOrFailsCleanly)
{
    const QByteArray hash = sha256(file);
    const auto storedBefore = storedEntries(file);
    OleObject documents = word.getObject(QStringLiteral("Documents"));
    std::map<QString, QString> expected;
    bool locked = false; // protected with a password we do not know
    try {
        OleObject doc = documents.call(QStringLiteral("Open"), {file}).toObject();
        // As the engine does: unprotect, with the placeholder password when
        // none is known, and protect again before saving.
        const int protection = doc.get(QStringLiteral("ProtectionType")).toInt();
        if (protection != -1) {
            try {
                doc.call(QStringLiteral("Unprotect"), {QStringLiteral("zorph")});
            } catch (const ole::EOleException&) {
                locked = true;
            }
        }
        for (const auto& [key, text] : storyTexts(doc, false))
            expected[key] = expectedAfterReplace(text);
        const auto after = storyTexts(doc, true);
        EXPECT_EQ(after, expected);
        const bool changed = !doc.get(QStringLiteral("Saved")).toBool();
        if (protection != -1)
            doc.call(QStringLiteral("Protect"), {}, {{QStringLiteral("Type"), std::int32_t(protection)}, {QStringLiteral("NoReset"), true}});
        doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
        if (!changed) {
            EXPECT_EQ(sha256(file), hash) << "an unchanged document was written";
        }
    } catch (const Exception& error) {
        const QString message = error.message();
        EXPECT_TRUE(mustFail(name) || locked) << "failed: " << message.toStdString();
        EXPECT_TRUE(message.startsWith(QLatin1Char('"') + file + QLatin1Char('"'))) << message.toStdString();
        while (documents.get(QStringLiteral("Count")).toInt() > 0)
            documents.call(QStringLiteral("Item"), {std::int32_t(1)}).toObject().call(QStringLiteral("Close"), {std::int32_t(0)});
        EXPECT_EQ(sha256(file), hash);
        return;
    }
    EXPECT_FALSE(mustFail(name)) << "opened a file that cannot be a Word document";
    // Only story parts changed; every other entry kept its bytes, order and name.
    const auto storedAfter = storedEntries(file);
    ASSERT_EQ(storedBefore.size(), storedAfter.size());
    static const QRegularExpression storyPart(QStringLiteral("^word/(document|header\\d*|footer\\d*|footnotes|endnotes|comments)\\.xml$"));
    for (size_t i = 0; i < storedBefore.size(); ++i) {
        EXPECT_EQ(storedBefore[i].name, storedAfter[i].name);
        if (storedBefore[i].crc == storedAfter[i].crc) {
            EXPECT_EQ(storedBefore[i].compressed, storedAfter[i].compressed) << storedBefore[i].name;
        } else {
            EXPECT_TRUE(storyPart.match(QString::fromStdString(storedBefore[i].name)).hasMatch()) << storedBefore[i].name;
        }
    }
    // The saved file reads back with the new text.
    OleObject again = documents.call(QStringLiteral("Open"), {file}).toObject();
    EXPECT_EQ(storyTexts(again, false), expected);
    again.call(QStringLiteral("Close"), {std::int32_t(0)});
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden).isEmpty());
}

std::string testName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string out;
    for (const char c : info.param)
        out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Documents, CorpusTest, ::testing::ValuesIn(corpusNames()), testName);

} // namespace
} // namespace scribane::word
