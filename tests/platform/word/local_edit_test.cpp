// Edits inside one paragraph read again only the part of it they change, so a
// long paragraph costs no more per edit than a short one; the view must stay
// exactly what a fresh reading gives. Long text elements are split into runs
// before an edit, without changing the text or how readers show it.

#include "tests/platform/word/word_xml_fixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

// A paragraph with most kinds of inline content, twice over.
std::string mixedParagraph()
{
    const std::string part =
        "<w:r w:rsidR=\"1\"><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">alpha beta </w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
        "<w:hyperlink r:id=\"rId1\"><w:r><w:t>gamma</w:t></w:r><w:r><w:tab/><w:t>delta</w:t></w:r></w:hyperlink><w:proofErr w:type=\"spellEnd\"/>"
        "<w:bookmarkStart w:id=\"1\" w:name=\"b\"/><w:smartTag w:uri=\"u\" w:element=\"e\"><w:r><w:t xml:space=\"preserve\"> eps</w:t></w:r></w:smartTag>"
        "<w:bookmarkEnd w:id=\"1\"/><w:sdt><w:sdtPr><w:tag w:val=\"t\"/></w:sdtPr><w:sdtContent><w:r><w:t>zeta</w:t></w:r></w:sdtContent></w:sdt>"
        "<w:ins w:id=\"2\" w:author=\"B\"><w:r><w:t xml:space=\"preserve\"> eta </w:t></w:r></w:ins>"
        "<w:del w:id=\"3\" w:author=\"B\"><w:r><w:delText>gone</w:delText></w:r></w:del>"
        "<w:r><w:drawing><wp:anchor><wp:docPr id=\"1\" name=\"f\"/></wp:anchor></w:drawing><w:t>theta</w:t></w:r>"
        "<w:r><w:drawing><wp:inline><wp:docPr id=\"2\" name=\"i\"/></wp:inline></w:drawing></w:r>"
        "<w:r><w:t xml:space=\"preserve\"> iota kappa</w:t><w:br/><w:t>lambda</w:t></w:r>";
    return "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr>" + part + part + "</w:p>";
}

class LocalEdit : public ::testing::TestWithParam<bool> {};

TEST_P(LocalEdit, ManyEditsInOneParagraphKeepTheViewExact)
{
    WordXml xml("<w:p><w:r><w:t>before</w:t></w:r></w:p>" + mixedParagraph() + "<w:p><w:r><w:t>after</w:t></w:r></w:p>");
    StoryText& story = xml.story();
    story.setRevisions({GetParam(), QStringLiteral("A"), QDateTime(), nullptr});
    std::mt19937 random(12345);
    const QString texts[] = {QString(), QStringLiteral("x"), QStringLiteral("longer text"), QStringLiteral("tab\there")};
    int done = 0;
    for (int k = 0; k < 300 && !::testing::Test::HasFailure(); ++k) {
        // A span inside the middle paragraph's content (its mark excluded).
        const StoryParagraph& para = story.paragraphs()[1];
        const int content = para.length - 1;
        const int start = para.start + static_cast<int>(random() % static_cast<unsigned>(content + 1));
        const int end = std::min(para.start + content, start + static_cast<int>(random() % 8));
        if (random() % 5 == 0) {
            // Formatting a span splits its runs too.
            FormattingEdit underline;
            underline.character = [](pugi::xml_node rPr) {
                if (!rPr.child("w:u"))
                    rPr.append_child("w:u");
            };
            story.reformat(start, end, underline);
        } else if (story.replace(start, end, texts[random() % 4])) {
            ++done;
        }
        xml.view(); // compares with a fresh reading
    }
    EXPECT_GT(done, 80);
    EXPECT_EQ(visible(xml.view()).left(7), QStringLiteral("before¶"));
    EXPECT_TRUE(xml.view().endsWith(QStringLiteral("after\r")));
}

INSTANTIATE_TEST_SUITE_P(Tracking, LocalEdit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tracked" : "Untracked"; });

// The w:t texts of the body in order, and the runs' properties.
std::vector<std::pair<std::string, std::string>> textElements(WordXml& xml)
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const pugi::xpath_node& t : xml.body().select_nodes(".//w:t"))
        out.emplace_back(t.node().text().get(), t.node().attribute("xml:space").value());
    return out;
}

TEST(LongText, IsSplitIntoRunsBeforeAnEditWithoutChangingTheText)
{
    std::string words;
    for (int k = 0; words.size() < 30000; ++k)
        words += "word" + std::to_string(k) + " ";
    // Edge blanks without xml:space="preserve" keep their reading.
    const std::string text = " " + words + "end ";
    WordXml xml("<w:p><w:r w:rsidR=\"7\"><w:rPr><w:i/></w:rPr><w:t>" + text + "</w:t></w:r></w:p>");
    const int hit = xml.story().view().indexOf(QStringLiteral("word1000 "));
    ASSERT_TRUE(xml.story().replace(hit, hit + 8, QStringLiteral("W")));
    xml.view();

    const auto parts = textElements(xml);
    ASSERT_GT(parts.size(), 5u);
    std::string joined;
    for (size_t k = 0; k < parts.size(); ++k) {
        joined += parts[k].first;
        EXPECT_LE(parts[k].first.size(), 4000u);
        if (k > 0 && parts[k - 1].first != "W" && parts[k].first != "W") {
            // A cut made to shorten the text falls between two non-blank characters.
            EXPECT_NE(parts[k - 1].first.back(), ' ') << k;
            EXPECT_NE(parts[k].first.front(), ' ') << k;
        }
    }
    std::string expected = text;
    expected.replace(expected.find("word1000 "), 8, "W");
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(parts.front().second, "");
    EXPECT_EQ(parts.back().second, "");
    // Every run keeps the properties and attributes of the original.
    for (const pugi::xpath_node& run : xml.body().select_nodes(".//w:r"))
        EXPECT_TRUE(run.node().child("w:rPr").child("w:i")) << "a run lost its properties";
    EXPECT_EQ(xml.body().select_nodes(".//w:r[@w:rsidR='7']").size() + 1, xml.body().select_nodes(".//w:r").size());
}

TEST(LongText, IsNeverCutInsideACharacter)
{
    // No blanks at all: pairs of surrogates and combining marks.
    QString text;
    while (text.size() < 20000)
        text += QStringLiteral("e\u0301\U0001F600");
    WordXml xml("<w:p><w:r><w:t>" + text.toStdString() + "x</w:t></w:r></w:p>");
    const int end = static_cast<int>(xml.story().view().size()) - 2;
    ASSERT_TRUE(xml.story().replace(end, end + 1, QStringLiteral("y")));
    xml.view();
    QString joined;
    for (const pugi::xpath_node& t : xml.body().select_nodes(".//w:t")) {
        const QString part = QString::fromUtf8(t.node().text().get());
        ASSERT_FALSE(part.isEmpty());
        EXPECT_FALSE(part.front().isLowSurrogate());
        EXPECT_FALSE(part.front().isMark());
        joined += part;
    }
    EXPECT_EQ(joined, text + QStringLiteral("y"));
    EXPECT_GT(xml.body().select_nodes(".//w:t").size(), 3u);
}

} // namespace
