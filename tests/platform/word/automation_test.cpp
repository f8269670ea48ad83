// The stand-in driven only through platform/ole, by member name, as the
// engine drives Word.

#include "word_fixtures.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace scribane::word {
namespace {

using namespace test;
using ole::NamedArgument;
using ole::OleObject;
using ole::OleVariant;

OleVariant replaceAll(const OleObject& range, const QString& from, const QString& to)
{
    return range.getObject(QStringLiteral("Find"))
        .call(QStringLiteral("Execute"), {},
              {{QStringLiteral("FindText"), from}, {QStringLiteral("ReplaceWith"), to}, {QStringLiteral("Replace"), std::int32_t(2)}});
}

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerWordStandIn();
        word = ole::createOleObject(QStringLiteral("Word.Application"));
    }
    void TearDown() override { word.call(QStringLiteral("Quit")); }

    QString write(const DocxBuilder& builder, const QString& name = QStringLiteral("doc.docx"))
    {
        const QString file = dir.filePath(name);
        builder.write(file);
        return file;
    }
    OleObject open(const QString& file, bool readOnly = false)
    {
        return word.getObject(QStringLiteral("Documents"))
            .call(QStringLiteral("Open"), {file, false, readOnly})
            .toObject();
    }
    QString messageOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const Exception& error) {
            return error.message();
        }
        return QStringLiteral("(no error)");
    }

    QTemporaryDir dir;
    OleObject word;
};

TEST_F(AutomationTest, ApplicationVersionsAndOptions)
{
    EXPECT_EQ(word.get(QStringLiteral("Version")).toString(), QStringLiteral("16.0"));
    EXPECT_EQ(ole::createOleObject(QStringLiteral("Word.Application.12")).get(QStringLiteral("version")).toString(), QStringLiteral("12.0"));
    OleObject options = word.getObject(QStringLiteral("Options"));
    EXPECT_EQ(options.get(QStringLiteral("DefaultHighlightColorIndex")).toInt(), 7);
    options.put(QStringLiteral("DefaultHighlightColorIndex"), std::int32_t(4));
    EXPECT_EQ(options.get(QStringLiteral("DefaultHighlightColorIndex")).toInt(), 4);
    EXPECT_THROW(options.put(QStringLiteral("DefaultHighlightColorIndex"), std::int32_t(17)), ole::EOleException);
    word.put(QStringLiteral("Visible"), true);
    EXPECT_TRUE(word.get(QStringLiteral("Visible")).toBool());
    try {
        word.get(QStringLiteral("EnableEvents"));
        FAIL();
    } catch (const ole::EOleSysError& error) {
        EXPECT_EQ(error.errorCode(), ole::DISP_E_UNKNOWNNAME);
    }
}

// A match split across runs by a spelling mark keeps the first run's
// formatting, and every other entry of the package stays byte-identical.
TEST_F(AutomationTest, ReplaceAcrossRunsChangesOnlyTheDocumentPart)
{
    const std::string body = "<w:p w:rsidR=\"00AB12CD\"><w:r w:rsidRPr=\"00EF3456\"><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">say hel</w:t></w:r>"
                             "<w:proofErr w:type=\"spellStart\"/><w:r><w:t>lo there</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>";
    const QString file = write(DocxBuilder(body).header("rIdH1", "header1.xml", para({"untouched"})).extra("word/media/a.png", "PNGDATA", true));
    const auto before = storedEntries(file);
    OleObject doc = open(file);
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    OleObject main = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    EXPECT_TRUE(replaceAll(main, QStringLiteral("hello"), QStringLiteral("goodbye")).toBool());
    EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
    doc.call(QStringLiteral("Save"));
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});

    const auto after = storedEntries(file);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].name, after[i].name);
        if (before[i].name != "word/document.xml") {
            EXPECT_EQ(before[i].compressed, after[i].compressed) << before[i].name;
        }
    }
    const QByteArray xml = entryBytes(file, "word/document.xml");
    EXPECT_TRUE(xml.contains("<w:r><w:rPr><w:b/></w:rPr><w:t>goodbye</w:t></w:r>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(" there")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("hel<")) << xml.toStdString();
}

TEST_F(AutomationTest, EveryStoryIsSearchedStoryByStory)
{
    const QString file = write(allStoriesDocument());
    OleObject doc = open(file);
    OleObject stories = doc.getObject(QStringLiteral("StoryRanges"));
    QStringList visited;
    for (int type = 1; type <= 17; ++type) {
        OleObject range;
        try {
            range = stories.call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        } catch (const ole::EOleException&) {
            continue; // a story the document lacks
        }
        EXPECT_EQ(range.get(QStringLiteral("StoryType")).toInt(), type);
        if (type >= 6)
            continue; // headers and footers are searched through the sections
        while (range) {
            visited << range.get(QStringLiteral("Text")).toString().trimmed();
            replaceAll(range, QStringLiteral("alpha"), QStringLiteral("omega"));
            range = range.getObject(QStringLiteral("NextStoryRange"));
        }
    }
    OleObject sections = doc.getObject(QStringLiteral("Sections"));
    ASSERT_EQ(sections.get(QStringLiteral("Count")).toInt(), 2);
    int searchedHeaders = 0;
    for (int s = 1; s <= 2; ++s) {
        OleObject section = sections.call(QStringLiteral("Item"), {std::int32_t(s)}).toObject();
        for (const QString& which : {QStringLiteral("Headers"), QStringLiteral("Footers")}) {
            OleObject items = section.getObject(which);
            for (int k = 1; k <= items.get(QStringLiteral("Count")).toInt(); ++k) {
                OleObject item = items.call(QStringLiteral("Item"), {std::int32_t(k)}).toObject();
                if (item.get(QStringLiteral("LinkToPrevious")).toBool())
                    continue;
                OleObject range = item.getObject(QStringLiteral("Range"));
                if (replaceAll(range, QStringLiteral("alpha"), QStringLiteral("omega")).toBool())
                    ++searchedHeaders;
            }
        }
    }
    EXPECT_EQ(searchedHeaders, 4); // head one, first head, foot one, head two
    EXPECT_EQ(visited.size(), 6);
    doc.call(QStringLiteral("Close"), {std::int32_t(-1)});

    for (const char* part : {"word/document.xml", "word/footnotes.xml", "word/endnotes.xml", "word/comments.xml", "word/header1.xml",
                             "word/header2.xml", "word/header3.xml", "word/footer1.xml"}) {
        const QByteArray xml = entryBytes(file, part);
        EXPECT_FALSE(xml.contains("alpha")) << part << ": " << xml.toStdString();
        EXPECT_TRUE(xml.contains("omega")) << part;
    }
    // The VML fallback of the edited box is not a story of its own.
    EXPECT_TRUE(entryBytes(file, "word/document.xml").contains("box one old"));
}

TEST_F(AutomationTest, PromptSequenceVisitsEachHitOnce)
{
    const QString file = write(DocxBuilder(para({"cat one cat two cat three"})));
    OleObject doc = open(file);
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    OleObject find = range.getObject(QStringLiteral("Find"));
    find.put(QStringLiteral("Text"), QStringLiteral("cat"));
    find.getObject(QStringLiteral("Replacement")).put(QStringLiteral("Text"), QStringLiteral("dog"));
    find.put(QStringLiteral("Forward"), true);
    find.put(QStringLiteral("Wrap"), std::int32_t(0));
    QList<int> starts;
    while (find.call(QStringLiteral("Execute")).toBool()) {
        starts << range.get(QStringLiteral("Start")).toInt();
        EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), QStringLiteral("cat"));
        range.call(QStringLiteral("Collapse"), {std::int32_t(1)});
        EXPECT_TRUE(find.call(QStringLiteral("Execute"), {}, {{QStringLiteral("Replace"), std::int32_t(1)}}).toBool());
        EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), QStringLiteral("dog"));
        range.call(QStringLiteral("Collapse"), {std::int32_t(0)});
        ASSERT_LT(starts.size(), 5);
    }
    EXPECT_EQ(starts, (QList<int>{0, 8, 16}));
    OleObject whole = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    EXPECT_EQ(whole.get(QStringLiteral("Text")).toString(), QStringLiteral("dog one dog two dog three\r"));
}

TEST_F(AutomationTest, SavedTurnsFalseOnlyAfterARealChange)
{
    const QString file = write(DocxBuilder(para({"same text"})));
    OleObject doc = open(file);
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    EXPECT_FALSE(replaceAll(range, QStringLiteral("absent"), QStringLiteral("x")).toBool());
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    EXPECT_TRUE(replaceAll(range, QStringLiteral("same"), QStringLiteral("same")).toBool());
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
    EXPECT_TRUE(replaceAll(range, QStringLiteral("same"), QStringLiteral("other")).toBool());
    EXPECT_FALSE(doc.get(QStringLiteral("Saved")).toBool());
    doc.put(QStringLiteral("Saved"), true);
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
}

TEST_F(AutomationTest, ReadOnlySessionLeavesTheFileAlone)
{
    const QString file = write(allStoriesDocument());
    struct stat before {};
    ::stat(QFile::encodeName(file).constData(), &before);
    const QByteArray hash = sha256(file);
    OleObject doc = open(file, true);
    EXPECT_TRUE(doc.get(QStringLiteral("ReadOnly")).toBool());
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    EXPECT_TRUE(replaceAll(range, QStringLiteral("alpha"), QStringLiteral("omega")).toBool());
    const QString message = messageOf([&] { doc.call(QStringLiteral("Save")); });
    EXPECT_TRUE(message.startsWith(QLatin1Char('"') + file + QStringLiteral("\" was opened read-only"))) << message.toStdString();
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    struct stat after {};
    ::stat(QFile::encodeName(file).constData(), &after);
    EXPECT_EQ(sha256(file), hash);
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_ctim.tv_nsec, after.st_ctim.tv_nsec);
    EXPECT_EQ(word.getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt(), 0);
    EXPECT_THROW(doc.get(QStringLiteral("Saved")), ole::EOleException);
}

TEST_F(AutomationTest, ProtectionRoundTrip)
{
    auto builder = allStoriesDocument();
    builder.settingsXml(formsProtectionWithLegacyHash(QStringLiteral("pw")));
    const QString file = write(builder);
    OleObject doc = open(file);
    EXPECT_EQ(doc.get(QStringLiteral("ProtectionType")).toInt(), 2);
    const QString wrong = messageOf([&] { doc.call(QStringLiteral("Unprotect"), {QStringLiteral("zorph")}); });
    EXPECT_EQ(wrong, QLatin1Char('"') + file + QStringLiteral("\": The password is incorrect."));
    doc.call(QStringLiteral("Unprotect"), {QStringLiteral("pw")});
    EXPECT_EQ(doc.get(QStringLiteral("ProtectionType")).toInt(), -1);
    doc.call(QStringLiteral("Protect"), {}, {{QStringLiteral("Type"), std::int32_t(2)}, {QStringLiteral("NoReset"), true}, {QStringLiteral("Password"), QStringLiteral("pw")}});
    doc.call(QStringLiteral("Save"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    OleObject again = open(file);
    EXPECT_EQ(again.get(QStringLiteral("ProtectionType")).toInt(), 2);
    EXPECT_THROW(again.call(QStringLiteral("Unprotect"), {QStringLiteral("other")}), ole::EOleException);
    again.call(QStringLiteral("Unprotect"), {QStringLiteral("pw")});
    EXPECT_EQ(again.get(QStringLiteral("ProtectionType")).toInt(), -1);
}

TEST_F(AutomationTest, InvalidSearchesRaiseBeforeAnyEdit)
{
    const QString file = write(DocxBuilder(para({"text"})));
    OleObject doc = open(file);
    OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
    OleObject find = range.getObject(QStringLiteral("Find"));
    const QString tooLong = messageOf([&] { find.call(QStringLiteral("Execute"), {QString(256, QLatin1Char('a'))}); });
    EXPECT_TRUE(tooLong.startsWith(QLatin1Char('"') + file)) << tooLong.toStdString();
    const QString pattern = messageOf([&] {
        find.call(QStringLiteral("Execute"), {}, {{QStringLiteral("FindText"), QStringLiteral("[z-a]")}, {QStringLiteral("MatchWildcards"), true}});
    });
    EXPECT_TRUE(pattern.contains(QStringLiteral("not valid"))) << pattern.toStdString();
    EXPECT_NE(tooLong, pattern);
    EXPECT_TRUE(doc.get(QStringLiteral("Saved")).toBool());
}

struct ReplaceCase {
    const char* name;
    std::string body;
    QString find;
    QString replace;
    bool wildcards;
    QString expected; // the main story's Range.Text afterwards
};

TEST_F(AutomationTest, ReplaceCodesAndWildcards)
{
    const std::vector<ReplaceCase> cases = {
        {"empty paragraphs", para({"one"}) + para({}) + para({"two"}), QStringLiteral("^p^p"), QStringLiteral("^p"), false,
         QStringLiteral("one\rtwo\r")},
        {"tab", para({"a b"}), QStringLiteral(" "), QStringLiteral("^t"), false, QStringLiteral("a\tb\r")},
        {"the hit", para({"cat"}), QStringLiteral("cat"), QStringLiteral("^&s"), false, QStringLiteral("cats\r")},
        {"word swap", para({"hello world"}), QStringLiteral("(<[A-Za-z]@>) (<[A-Za-z]@>)"), QStringLiteral("\\2 \\1"), true,
         QStringLiteral("world hello\r")},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = write(DocxBuilder(c.body), QString::fromUtf8(c.name) + QStringLiteral(".docx"));
        OleObject doc = open(file);
        OleObject range = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
        const bool found = range.getObject(QStringLiteral("Find"))
                               .call(QStringLiteral("Execute"), {},
                                     {{QStringLiteral("FindText"), c.find}, {QStringLiteral("MatchWildcards"), c.wildcards},
                                      {QStringLiteral("ReplaceWith"), c.replace}, {QStringLiteral("Replace"), std::int32_t(2)}})
                               .toBool();
        EXPECT_TRUE(found);
        OleObject whole = doc.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
        EXPECT_EQ(whole.get(QStringLiteral("Text")).toString(), c.expected);
        doc.call(QStringLiteral("Close"), {std::int32_t(-1)});
        // The saved file reads back the same.
        OleObject again = open(file);
        OleObject reread = again.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(1)}).toObject();
        EXPECT_EQ(reread.get(QStringLiteral("Text")).toString(), c.expected);
        again.call(QStringLiteral("Close"), {std::int32_t(0)});
    }
}

TEST_F(AutomationTest, OpenErrorsNameTheDocument)
{
    const QString missing = dir.filePath(QStringLiteral("missing.docx"));
    EXPECT_EQ(messageOf([&] { open(missing); }), QStringLiteral("Unable to read file"));
    EXPECT_EQ(word.getObject(QStringLiteral("Documents")).get(QStringLiteral("Count")).toInt(), 0);
    const QString text = dir.filePath(QStringLiteral("a.docx"));
    writeFile(text, "plain");
    EXPECT_TRUE(messageOf([&] { open(text); }).startsWith(QLatin1Char('"') + text + QStringLiteral("\" is not a Word document")));
}

} // namespace
} // namespace scribane::word
