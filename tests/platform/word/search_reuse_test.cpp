// What a search keeps between calls, and what it skips, gives the answer a
// search made from nothing gives: compiled patterns reused by the text and
// flags they came from, the one-scan check of a story before it is searched
// stretch by stretch, and protection and revision tracking read once per
// change of the settings part.

#include "tests/platform/word/docx_fixture.h"
#include "tests/platform/word/word_xml_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/ole/progid.h"
#include "platform/word/find/find_execute.h"
#include "platform/word/model/document_model.h"
#include "platform/word/word_registration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace testing;
using ole::OleObject;

FindEnvironment environmentWith(FindPatternCache* cache, bool eastAsian = false)
{
    FindEnvironment env;
    env.documentPath = QStringLiteral("/d/a.docx");
    env.cache = cache;
    env.eastAsianSearch = eastAsian;
    return env;
}

// Replace all over a fresh story; the view afterwards and the count.
std::pair<QString, int> replaceAllIn(const std::string& body, FindRequest request, const FindEnvironment& env)
{
    WordXml xml(body);
    request.replace = 2;
    auto range = xml.story().track(0, xml.story().length());
    const FindResult result = executeFind(xml.story(), *range, request, env);
    return {visible(xml.view()), result.replacements};
}

std::string plainParagraphs(std::initializer_list<const char*> texts)
{
    std::string out;
    for (const char* t : texts)
        out += std::string("<w:p><w:r><w:t xml:space=\"preserve\">") + t + "</w:t></w:r></w:p>";
    return out;
}

// Every flag that shapes a plain search's pattern, one after another on one
// cache (each search also run a second time, from the cache): each gives
// what the same search compiled afresh gives.
TEST(SearchReuse, ASearchRunAgainWithOtherFlagsGetsItsOwnPattern)
{
    const std::string body = plainParagraphs({"Cat cat CAT cats scat", "\xEF\xBD\x83\xEF\xBD\x81\xEF\xBD\x94 cat-like",
                                              "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 \xD9\x83\xD9\x80\xD8\xAA\xD8\xA7\xD8\xA8 "
                                              "\xD9\x83\xD9\x8E\xD8\xAA\xD8\xA7\xD8\xA8"});
    struct Case {
        const char* find;
        bool matchCase;
        bool wholeWord;
        bool eastAsian;
        bool matchByte;
        bool kashida;
        bool diacritics;
    };
    const char* const arabicBook = "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8";
    const Case cases[] = {
        {"cat", false, false, false, false, false, false}, {"cat", true, false, false, false, false, false},
        {"cat", false, true, false, false, false, false},  {"cat", true, true, false, false, false, false},
        {"cat", false, false, true, false, false, false},  {"cat", false, false, true, true, false, false},
        {"Cat", true, false, false, false, false, false},  {"Cat", false, false, false, false, false, false},
        {"cat", false, true, true, false, false, false},   {arabicBook, false, false, false, false, false, false},
        {arabicBook, false, false, false, false, true, false}, {arabicBook, false, false, false, false, false, true},
        {arabicBook, false, false, false, false, true, true},  {arabicBook, false, true, false, false, true, true},
    };
    FindPatternCache shared;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            FindRequest request;
            request.findText = QString::fromUtf8(c.find);
            request.replaceWith = QStringLiteral("#");
            request.matchCase = c.matchCase;
            request.matchWholeWord = c.wholeWord;
            request.matchByte = c.matchByte;
            request.matchKashida = c.kashida;
            request.matchDiacritics = c.diacritics;
            FindPatternCache fresh;
            const auto expected = replaceAllIn(body, request, environmentWith(&fresh, c.eastAsian));
            const auto reused = replaceAllIn(body, request, environmentWith(&shared, c.eastAsian));
            const auto uncached = replaceAllIn(body, request, environmentWith(nullptr, c.eastAsian));
            EXPECT_EQ(reused, expected) << c.find << " case " << c.matchCase << " word " << c.wholeWord << " east asian "
                                        << c.eastAsian << " byte " << c.matchByte << " kashida " << c.kashida
                                        << " diacritics " << c.diacritics << " round " << round;
            EXPECT_EQ(uncached, expected) << c.find;
        }
    }
    // The flags do change the answers (the table tests something).
    FindRequest request;
    request.findText = QStringLiteral("cat");
    request.replaceWith = QStringLiteral("#");
    EXPECT_EQ(replaceAllIn(body, request, environmentWith(&shared)).second, 6);
    request.matchCase = true;
    EXPECT_EQ(replaceAllIn(body, request, environmentWith(&shared)).second, 4);
    request.matchWholeWord = true;
    EXPECT_EQ(replaceAllIn(body, request, environmentWith(&shared)).second, 2);
}

// A story whose first matches of the text cannot be hits (across cells,
// into a field, inside a letter with its accent) still gives the hits after
// them, forward, backward and wrapping from the middle; after an edit the
// next search reads the edited text.
TEST(SearchReuse, MatchesThatCannotBeHitsLeaveTheHitsAfterThem)
{
    const std::string field = "<w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                              "<w:r><w:instrText>REF x</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                              "<w:r><w:t>page</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
    const std::string body = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>cafe</w:t></w:r></w:p></w:tc>"
                             "<w:tc><w:p><w:r><w:t>cafe\xCC\x81 x</w:t></w:r></w:p></w:tc></w:tr></w:tbl>" +
                             field + plainParagraphs({"a cafe\xCC\x81", "see pages of cafe", "end"});
    WordXml xml(body);
    ASSERT_EQ(visible(xml.view()), QString::fromUtf8("cafe¤cafe\xCC\x81 x¤¦see page¶a cafe\xCC\x81¶see pages of cafe¶end¶"));
    FindPatternCache cache;
    const FindEnvironment env = environmentWith(&cache);
    auto hits = [&](const char* find, bool wholeWord) {
        FindRequest request;
        request.findText = QString::fromUtf8(find);
        request.matchWholeWord = wholeWord;
        auto range = xml.story().track(0, 0);
        std::vector<int> starts;
        while (executeFind(xml.story(), *range, request, env).found) {
            starts.push_back(range->start);
            range->start = range->end;
        }
        return starts;
    };
    const int secondCafe = static_cast<int>(visible(xml.view()).lastIndexOf(QStringLiteral("cafe")));
    const int pages = static_cast<int>(visible(xml.view()).indexOf(QStringLiteral("see pages")));
    // Not the accented ones; the cell's own is a hit, as a whole word too.
    EXPECT_EQ(hits("cafe", false), (std::vector<int>{0, secondCafe}));
    EXPECT_EQ(hits("cafe", true), (std::vector<int>{0, secondCafe}));
    // "e p" runs from plain text into the field's result: only the later one.
    EXPECT_EQ(hits("e pa", false), (std::vector<int>{pages + 2}));
    // Across the cell end: no hit at all.
    EXPECT_TRUE(hits("e^?c", false).empty());

    FindRequest request;
    request.findText = QStringLiteral("cafe");
    // Backward from the end: the last hit.
    auto range = xml.story().track(xml.story().length(), xml.story().length());
    request.forward = false;
    ASSERT_TRUE(executeFind(xml.story(), *range, request, env).found);
    EXPECT_EQ(range->start, secondCafe);
    // Forward from past the last hit, wrapping: the first.
    request.forward = true;
    request.wrap = 1;
    range->start = range->end = secondCafe + 2;
    ASSERT_TRUE(executeFind(xml.story(), *range, request, env).found);
    EXPECT_EQ(range->start, 0);
    // Not wrapping: nothing.
    request.wrap = 0;
    range->start = range->end = secondCafe + 2;
    EXPECT_FALSE(executeFind(xml.story(), *range, request, env).found);

    // An edit between two searches: the old text is gone, the new one found.
    request.replace = 2;
    request.replaceWith = QStringLiteral("tea");
    auto whole = xml.story().track(0, xml.story().length());
    EXPECT_EQ(executeFind(xml.story(), *whole, request, env).replacements, 2);
    EXPECT_TRUE(hits("cafe", true).empty());
    EXPECT_EQ(hits("cafe", false).size(), 0u);
    EXPECT_EQ(hits("tea", true).size(), 2u);
    EXPECT_EQ(visible(xml.view()), QString::fromUtf8("tea¤cafe\xCC\x81 x¤¦see page¶a cafe\xCC\x81¶see pages of tea¶end¶"));
}

class SettingsFactsTest : public ::testing::Test {
protected:
    void SetUp() override { file = dir.filePath(QStringLiteral("settings.docx")); }
    QTemporaryDir dir;
    QString file;
};

// Protection and revision tracking follow every change of the settings:
// protecting, unprotecting, an edit of the part, and the part read again
// after a save.
TEST_F(SettingsFactsTest, ProtectionAndTrackingFollowEveryChangeOfTheSettings)
{
    test::DocxBuilder(test::para({"text"})).settingsXml("<w:zoom w:percent=\"100\"/>").write(file);
    std::unique_ptr<DocumentModel> model = DocumentModel::open(file, {});
    EXPECT_EQ(model->protectionType(), -1);
    EXPECT_FALSE(model->trackRevisions());
    model->protect(3, QString());
    EXPECT_EQ(model->protectionType(), 3);
    model->unprotect(QString());
    EXPECT_EQ(model->protectionType(), -1);
    model->protect(1, QString());
    EXPECT_EQ(model->protectionType(), 1);

    XmlPart* settings = model->package().part(QStringLiteral("word/settings.xml"));
    ASSERT_NE(settings, nullptr);
    settings->root().prepend_child("w:trackRevisions");
    settings->markChanged();
    EXPECT_TRUE(model->trackRevisions());
    EXPECT_EQ(model->protectionType(), 1);

    model->save();
    EXPECT_TRUE(model->trackRevisions());
    EXPECT_EQ(model->protectionType(), 1);
    settings = model->package().part(QStringLiteral("word/settings.xml"));
    settings->root().remove_child("w:trackRevisions");
    settings->markChanged();
    EXPECT_FALSE(model->trackRevisions());
}

// Through the automation surface: a replacement between Protect and
// Unprotect raises, the ones before and after replace, and a document
// whose tracking was turned on records the next replacement as a revision.
TEST_F(SettingsFactsTest, AReplacementSeesTheProtectionOfItsMoment)
{
    registerWordStandIn();
    const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
    test::DocxBuilder(test::para({"one two three"})).settingsXml("<w:zoom w:percent=\"100\"/>").write(file);
    const OleObject doc = word.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    const auto body = [&] { return doc.getObject(QStringLiteral("StoryRanges")).getObject(QStringLiteral("Item"), {std::int32_t(1)}); };
    auto replace = [&](const char* find, const char* with) {
        return body().getObject(QStringLiteral("Find"))
            .call(QStringLiteral("Execute"), {},
                  {{QStringLiteral("FindText"), QString::fromUtf8(find)},
                   {QStringLiteral("ReplaceWith"), QString::fromUtf8(with)},
                   {QStringLiteral("Replace"), std::int32_t(2)}})
            .toBool();
    };
    const auto revisions = [&] { return doc.getObject(QStringLiteral("Revisions")).get(QStringLiteral("Count")).toInt(); };
    EXPECT_TRUE(replace("one", "1"));
    doc.call(QStringLiteral("Protect"), {std::int32_t(3)});
    EXPECT_THROW(replace("two", "2"), ole::EOleException);
    doc.call(QStringLiteral("Unprotect"));
    EXPECT_TRUE(replace("two", "2"));
    EXPECT_EQ(revisions(), 0);
    doc.call(QStringLiteral("Protect"), {std::int32_t(0)});
    EXPECT_TRUE(replace("three", "3"));
    EXPECT_GT(revisions(), 0);
    doc.call(QStringLiteral("Unprotect"));
    doc.call(QStringLiteral("AcceptAllRevisions"));
    EXPECT_EQ(body().get(QStringLiteral("Text")).toString(), QStringLiteral("1 2 3\r"));
    doc.call(QStringLiteral("Close"), {std::int32_t(0)});
    word.call(QStringLiteral("Quit"));
}

} // namespace
} // namespace scribane::word
