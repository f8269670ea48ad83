// Width folding and the right-to-left matching options.

#include "tests/platform/word/word_xml_fixture.h"

#include "platform/word/find/find_execute.h"

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

std::string paragraph(const char* text)
{
    return std::string("<w:p><w:r><w:t xml:space=\"preserve\">") + text + "</w:t></w:r></w:p>";
}

QString replaceAll(WordXml& xml, FindRequest request, const FindEnvironment& env = {})
{
    request.replace = 2;
    auto tracked = xml.story().track(0, xml.story().length());
    executeFind(xml.story(), *tracked, request, env);
    return visible(xml.view());
}

TEST(Width, FoldedOnlyWithEastAsianSearch)
{
    WordXml xml(paragraph("ABC \xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3")); // ABC and fullwidth ＡＢＣ
    FindRequest request;
    request.findText = QStringLiteral("ABC");
    request.matchCase = true;
    request.replaceWith = QStringLiteral("x");
    EXPECT_EQ(replaceAll(xml, request), QString::fromUtf8("x ＡＢＣ¶"));
    FindEnvironment eastAsian;
    eastAsian.eastAsianSearch = true;
    request.findText = QStringLiteral("ＡＢＣ");
    request.matchByte = true;
    EXPECT_EQ(replaceAll(xml, request, eastAsian), QString::fromUtf8("x x¶"));
    WordXml again(paragraph("ABC \xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3"));
    request.findText = QStringLiteral("ABC");
    request.matchByte = false;
    EXPECT_EQ(replaceAll(again, request, eastAsian), QString::fromUtf8("x x¶"));
}

struct ScriptCase {
    const char* name;
    const char* text;
    const char* find;
    bool matchKashida;
    bool matchDiacritics;
    bool matchAlefHamza;
    const char* expected;
};

class ScriptOptions : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptOptions, FindTheVariantSpellingsUnlessAsked)
{
    const ScriptCase& c = GetParam();
    WordXml xml(paragraph(c.text));
    FindRequest request;
    request.findText = QString::fromUtf8(c.find);
    request.replaceWith = QStringLiteral("X");
    request.matchKashida = c.matchKashida;
    request.matchDiacritics = c.matchDiacritics;
    request.matchAlefHamza = c.matchAlefHamza;
    EXPECT_EQ(replaceAll(xml, request), QString::fromUtf8(c.expected)) << c.name;
}

// كتاب (kitab) stretched by kashidas, pointed, and with a final tanwin;
// أحمد, احمد and إحمد; שלום unpointed and pointed.
const ScriptCase ScriptCases[] = {
    {"kashida ignored", "كتـــاب", "كتاب", false, false, false, "X¶"},
    {"kashida required", "كتـــاب كتاب", "كتاب", true, false, false, "كتـــاب X¶"},
    {"kashida in the find text ignored", "كتاب", "كتـاب", false, false, false, "X¶"},
    {"diacritics ignored", "كِتَاب", "كتاب", false, false, false, "X¶"},
    {"diacritics of the find text ignored", "كتاب", "كِتَاب", false, false, false, "X¶"},
    {"a final diacritic goes with the hit", "كتابٌ ؟", "كتاب", false, false, false, "X ؟¶"},
    {"diacritics required", "كِتَاب كتابٌ كتاب", "كتاب", false, true, false, "كِتَاب كتابٌ X¶"},
    {"pointed find text, diacritics required", "كِتَاب كتاب", "كِتَاب", false, true, false, "X كتاب¶"},
    {"kashida and diacritics together", "كِتـَـاب", "كتاب", false, false, false, "X¶"},
    {"alef hamza forms ignored", "أحمد احمد إحمد آحمد ٱحمد", "احمد", false, false, false, "X X X X X¶"},
    {"alef hamza forms required", "أحمد احمد إحمد", "احمد", false, false, true, "أحمد X إحمد¶"},
    {"hamza form in the find text", "أحمد احمد", "أحمد", false, false, false, "X X¶"},
    {"Hebrew points ignored", "שָׁלוֹם שלום", "שלום", false, false, false, "X X¶"},
    {"Hebrew points required", "שָׁלוֹם שלום", "שלום", false, true, false, "שָׁלוֹם X¶"},
    {"Latin accents are not diacritics here", "café cafe", "cafe", false, false, false, "café X¶"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptOptions, ::testing::ValuesIn(ScriptCases),
                         scribane::testing::NamedBy<&ScriptCase::name>());

TEST(ScriptOptions, WholeWordAndMatchCaseStillApply)
{
    WordXml xml(paragraph("كتـــابي كتـــاب"));
    FindRequest request;
    request.findText = QStringLiteral("كتاب");
    request.replaceWith = QStringLiteral("X");
    request.matchWholeWord = true;
    EXPECT_EQ(replaceAll(xml, request), QString::fromUtf8("كتـــابي X¶"));
}

} // namespace
