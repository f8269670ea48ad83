/*
 * Builds .docx packages with the test fixtures, opens them through DocumentModel and checks the
 * model against them. The story tests walk the StoryCatalog by type and follow header and footer
 * links between sections. The protection, revision and read-only tests change the model, check the
 * saved flag after each step, and reopen the saved file to confirm what was written.
 */
#include "word_fixtures.h"

#include "platform/ole/ole_errors.h"
#include "platform/word/model/document_model.h"
#include "platform/word/model/password_hash.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace scribane::word {
namespace {

using namespace test;

// Joins the text of every w:t below each segment, in segment and document order; w:delText is not
// selected, so deleted text never appears.
std::string allText(const StorySource& story)
{
    std::string text;
    for (const pugi::xml_node& segment : story.segments)
        for (const pugi::xpath_node& node : segment.select_nodes(".//w:t"))
            text += node.node().text().get();
    return text;
}

// Each test gets its own temporary directory; open writes the builder to d.docx there and opens it
// with empty options, so repeated calls overwrite the same file.
class StoriesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<DocumentModel> open(const DocxBuilder& builder)
    {
        const QString file = dir.filePath(QStringLiteral("d.docx"));
        builder.write(file);
        return DocumentModel::open(file, {});
    }
};

TEST_F(StoriesTest, EachStoryTypeHasItsContainers)
{
    auto doc = open(allStoriesDocument());
    StoryCatalog& stories = doc->stories();
    auto main = stories.firstStory(StoryType::MainText);
    ASSERT_TRUE(main);
    ASSERT_EQ(main->segments.size(), 1u);
    EXPECT_STREQ(main->segments[0].name(), "w:body");
    auto footnotes = stories.firstStory(StoryType::Footnotes);
    ASSERT_TRUE(footnotes);
    EXPECT_EQ(footnotes->segments.size(), 1u); // the separators are not text
    EXPECT_EQ(allText(*footnotes), " fn alpha");
    EXPECT_EQ(allText(*stories.firstStory(StoryType::Endnotes)), " en alpha");
    EXPECT_EQ(allText(*stories.firstStory(StoryType::Comments)), "cm alpha");

    auto box = stories.firstStory(StoryType::TextFrame);
    ASSERT_TRUE(box);
    EXPECT_EQ(allText(*box), "box one alpha"); // the DrawingML copy, not the fallback
    // nextStory follows the stories of the same type and returns null after the last one, here
    // after the second text box.
    auto second = stories.nextStory(box);
    ASSERT_TRUE(second);
    EXPECT_EQ(allText(*second), "box two alpha");
    EXPECT_FALSE(stories.nextStory(second));

    auto header = stories.firstStory(StoryType::PrimaryHeader);
    ASSERT_TRUE(header);
    EXPECT_EQ(allText(*header), "head one alpha");
    auto next = stories.nextStory(header);
    ASSERT_TRUE(next);
    EXPECT_EQ(allText(*next), "head two alpha");
    EXPECT_FALSE(stories.nextStory(next));
    EXPECT_EQ(allText(*stories.firstStory(StoryType::FirstPageHeader)), "first head alpha");
    EXPECT_EQ(allText(*stories.firstStory(StoryType::PrimaryFooter)), "foot one alpha");
    EXPECT_FALSE(stories.firstStory(StoryType::EvenPagesHeader));
    EXPECT_FALSE(stories.firstStory(StoryType::FirstPageFooter));
    // Ten stories: main text, footnotes, endnotes, comments, two text boxes, two primary headers,
    // the first-page header and the primary footer.
    EXPECT_EQ(stories.allStories().size(), 10u);
}

// The last argument picks the header or footer: 1 primary, 2 first page, 3 even pages, as the
// w:titlePg checks and the EvenPagesFooter type show.
TEST_F(StoriesTest, SectionsResolveLinkedHeadersAndFooters)
{
    auto doc = open(allStoriesDocument());
    StoryCatalog& stories = doc->stories();
    ASSERT_EQ(stories.sections().size(), 2u);
    const auto H = HeaderFooterKind::Header;
    const auto F = HeaderFooterKind::Footer;
    // The first section has nothing before it to link to; the second links its footer and
    // first-page header but has its own primary header.
    EXPECT_FALSE(stories.linkToPrevious(0, H, 1));
    EXPECT_FALSE(stories.linkToPrevious(1, H, 1));
    EXPECT_TRUE(stories.linkToPrevious(1, F, 1));
    EXPECT_TRUE(stories.linkToPrevious(1, H, 2));
    // The second section's footer is the first one's.
    EXPECT_EQ(stories.headerFooter(1, F, 1), stories.headerFooter(0, F, 1));
    EXPECT_EQ(allText(*stories.headerFooter(1, H, 1)), "head two alpha");
    // Nothing anywhere: an empty read-only story.
    auto even = stories.headerFooter(1, F, 3);
    EXPECT_TRUE(even->isEmptyPlaceholder());
    EXPECT_EQ(even->type, StoryType::EvenPagesFooter);

    // exists follows the section settings: index 2 needs w:titlePg and index 3 needs
    // w:evenAndOddHeaders.
    EXPECT_TRUE(stories.exists(0, H, 1));
    EXPECT_TRUE(stories.exists(0, H, 2));  // w:titlePg
    EXPECT_FALSE(stories.exists(1, H, 2)); // w:titlePg w:val="0"
    EXPECT_FALSE(stories.exists(0, H, 3)); // no w:evenAndOddHeaders
}

// Only the settings change here: there is still no even-page header story, yet its slot counts as
// existing once w:evenAndOddHeaders is set.
TEST_F(StoriesTest, EvenPageHeadersExistWithTheSetting)
{
    auto builder = allStoriesDocument();
    builder.settingsXml("<w:evenAndOddHeaders/>");
    auto doc = open(builder);
    EXPECT_TRUE(doc->stories().exists(0, HeaderFooterKind::Header, 3));
}

// The key is eight uppercase hex digits, checked for a known password and for an empty one.
TEST(PasswordHashTest, LegacyKeyMatchesWordsExample)
{
    EXPECT_EQ(legacyPasswordKey(QStringLiteral("Example")), QStringLiteral("7EEDCE64"));
    EXPECT_EQ(legacyPasswordKey(QString()), QStringLiteral("00000000"));
}

// Type 2 is the forms protection the fixture writes and -1 means unprotected; a wrong password
// throws and leaves both the type and the saved flag unchanged.
TEST_F(StoriesTest, ProtectionRoundTrip)
{
    auto builder = allStoriesDocument();
    builder.settingsXml(formsProtectionWithLegacyHash(QStringLiteral("secret")));
    const QString file = dir.filePath(QStringLiteral("p.docx"));
    builder.write(file);
    {
        auto doc = DocumentModel::open(file, {});
        EXPECT_EQ(doc->protectionType(), 2);
        EXPECT_THROW(doc->unprotect(QStringLiteral("wrong")), ole::EOleException);
        EXPECT_EQ(doc->protectionType(), 2);
        EXPECT_TRUE(doc->saved());
        doc->unprotect(QStringLiteral("secret"));
        EXPECT_EQ(doc->protectionType(), -1);
        EXPECT_FALSE(doc->saved());
        // protect rejects type 7 and, once the document is protected again, a further protect
        // call, both with an EOleException.
        EXPECT_THROW(doc->protect(7, QString()), ole::EOleException);
        doc->protect(2, QStringLiteral("other"));
        EXPECT_THROW(doc->protect(2, QString()), ole::EOleException);
        doc->save();
        EXPECT_TRUE(doc->saved());
    }
    // After the save only the new password unlocks the document.
    auto again = DocumentModel::open(file, {});
    EXPECT_EQ(again->protectionType(), 2);
    EXPECT_THROW(again->unprotect(QStringLiteral("secret")), ole::EOleException);
    again->unprotect(QStringLiteral("other"));
    EXPECT_EQ(again->protectionType(), -1);
}

// Four revisions: an insertion, a run deletion, a deleted paragraph mark and a run formatting
// change.
TEST_F(StoriesTest, RevisionsAreCountedAndAccepted)
{
    const std::string body =
        "<w:p><w:r><w:t xml:space=\"preserve\">keep </w:t></w:r>"
        "<w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>new</w:t></w:r></w:ins>"
        "<w:del w:id=\"2\" w:author=\"A\"><w:r><w:delText>old</w:delText></w:r></w:del></w:p>"
        "<w:p><w:pPr><w:rPr><w:del w:id=\"3\" w:author=\"A\"/></w:rPr></w:pPr><w:r><w:t>joined </w:t></w:r></w:p>"
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:rPr><w:b/><w:rPrChange w:id=\"4\" w:author=\"A\"><w:rPr/></w:rPrChange></w:rPr><w:t>next</w:t></w:r></w:p>";
    // The header's bytes look like revisions, but it holds none: it stays untouched.
    auto doc = open(DocxBuilder(body).header("rIdH", "header1.xml", para({"moveTo PrChange"})));
    EXPECT_EQ(doc->revisionsCount(), 4);
    // Accepting unwraps the insertion, drops the deleted run, joins the paragraph whose mark was
    // deleted into the next one, which keeps its own properties, and removes the formatting change
    // while keeping w:b.
    doc->acceptAllRevisions();
    EXPECT_EQ(doc->revisionsCount(), 0);
    EXPECT_FALSE(doc->saved());
    // Only the document part is marked changed; the header part, with no revisions, is not.
    EXPECT_TRUE(doc->package().part(QStringLiteral("word/document.xml"))->isChanged());
    EXPECT_FALSE(doc->package().part(QStringLiteral("word/header1.xml"))->isChanged());
    const QByteArray xml = doc->package().part(QStringLiteral("word/document.xml"))->serialize();
    EXPECT_TRUE(xml.contains("<w:r><w:t xml:space=\"preserve\">keep </w:t></w:r><w:r><w:t>new</w:t></w:r></w:p>")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("old"));
    EXPECT_TRUE(xml.contains("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>joined </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>next</w:t></w:r></w:p>"))
        << xml.toStdString();
}

// Setting the flag to its current value keeps the document saved; setting it to true marks it
// unsaved and is written as w:writeProtection right after the w:settings start tag, ahead of
// w:zoom.
TEST_F(StoriesTest, ReadOnlyRecommendationIsStoredInSettings)
{
    const QString file = dir.filePath(QStringLiteral("r.docx"));
    DocxBuilder(para({"x"})).write(file);
    {
        auto doc = DocumentModel::open(file, {});
        EXPECT_FALSE(doc->readOnlyRecommended());
        doc->setReadOnlyRecommended(false);
        EXPECT_TRUE(doc->saved());
        doc->setReadOnlyRecommended(true);
        EXPECT_FALSE(doc->saved());
        doc->save();
    }
    const QByteArray settings = entryBytes(file, "word/settings.xml");
    EXPECT_TRUE(settings.contains("<w:settings " )) ;
    EXPECT_TRUE(settings.contains("><w:writeProtection w:recommended=\"1\"/><w:zoom")) << settings.toStdString();
    auto doc = DocumentModel::open(file, {});
    EXPECT_TRUE(doc->readOnlyRecommended());
}

} // namespace
} // namespace scribane::word
