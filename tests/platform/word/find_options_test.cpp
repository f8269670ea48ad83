// Sounds like, all word forms, width folding and formatting criteria.

#include "tests/platform/word/word_xml_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/word/find/find_execute.h"
#include "platform/word/find/find_sounds_like.h"
#include "platform/word/find/find_word_forms.h"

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

TEST(SoundsLike, SoundexCodes)
{
    EXPECT_EQ(soundexCode(QStringLiteral("Robert")), QStringLiteral("R163"));
    EXPECT_EQ(soundexCode(QStringLiteral("Rupert")), QStringLiteral("R163"));
    EXPECT_EQ(soundexCode(QStringLiteral("Ashcraft")), QStringLiteral("A261"));
    EXPECT_EQ(soundexCode(QStringLiteral("Tymczak")), QStringLiteral("T522"));
    EXPECT_EQ(soundexCode(QStringLiteral("Pfister")), QStringLiteral("P236"));
    EXPECT_EQ(soundexCode(QStringLiteral("Müller")), soundexCode(QStringLiteral("Muller")));
    EXPECT_TRUE(soundexCode(QStringLiteral("Москва")).isEmpty());
    EXPECT_TRUE(soundexCode(QStringLiteral("a1")).isEmpty());
}

TEST(SoundsLike, FindsWholeWordsWithTheSameCode)
{
    WordXml xml(paragraph("fun funny phone Smith Smyth fan x1 x1"));
    FindRequest request;
    request.matchSoundsLike = true;
    request.findText = QStringLiteral("fun");
    request.replaceWith = QStringLiteral("#");
    EXPECT_EQ(replaceAll(xml, request), QStringLiteral("# # phone Smith Smyth # x1 x1¶"));
    WordXml two(paragraph("Smith Smyth x1 x1"));
    request.findText = QStringLiteral("smith x1");
    EXPECT_EQ(replaceAll(two, request), QStringLiteral("Smith # x1¶"));
}

TEST(WordForms, FormsComeFromTheDictionaryAndTheTable)
{
    WordForms& forms = englishWordForms();
    QStringList sit = forms.formsOf(QStringLiteral("sit"));
    for (const char* f : {"sit", "sits", "sat", "sitting"})
        EXPECT_TRUE(sit.contains(QLatin1String(f))) << f;
    QStringList walk = forms.formsOf(QStringLiteral("walked"));
    for (const char* f : {"walk", "walks", "walked", "walking"})
        EXPECT_TRUE(walk.contains(QLatin1String(f))) << f;
    EXPECT_TRUE(forms.formsOf(QStringLiteral("man")).contains(QStringLiteral("men")));
    if (forms.hasDictionary()) {
        EXPECT_FALSE(walk.contains(QStringLiteral("walkking")));
    }
}

TEST(WordForms, TheReplacementTakesTheHitsInflection)
{
    WordXml xml(paragraph("She sat, sits and was sitting. Sit!"));
    FindRequest request;
    request.matchAllWordForms = true;
    request.findText = QStringLiteral("sit");
    request.replaceWith = QStringLiteral("stand");
    EXPECT_EQ(replaceAll(xml, request), QStringLiteral("She stood, stands and was standing. Stand!¶"));
}

TEST(WordForms, RegularInflections)
{
    WordXml xml(paragraph("He walked and walks."));
    FindRequest request;
    request.matchAllWordForms = true;
    request.findText = QStringLiteral("walk");
    request.replaceWith = QStringLiteral("jump");
    EXPECT_EQ(replaceAll(xml, request), QStringLiteral("He jumped and jumps.¶"));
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

const char* const Styles =
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\"><w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/>"
    "<w:rPr><w:b/><w:sz w:val=\"32\"/></w:rPr></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>"
    "</w:styles>";

class Formatting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FStyles.load_string(Styles));
        FEnv.documentPath = QStringLiteral("/d/f.docx");
        FEnv.styles = FStyles.document_element();
    }
    pugi::xml_document FStyles;
    FindEnvironment FEnv;
};

TEST_F(Formatting, BoldFindsDirectAndStyledText)
{
    WordXml xml("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>cat</w:t></w:r></w:p>"
                "<w:p><w:r><w:t xml:space=\"preserve\">cat </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>cat</w:t></w:r>"
                "<w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr><w:t xml:space=\"preserve\"> cat</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("cat");
    request.format = true;
    request.findFormat.bold = true;
    request.replaceWith = QStringLiteral("dog");
    EXPECT_EQ(replaceAll(xml, request, FEnv), QStringLiteral("dog¶cat dog dog¶"));
}

TEST_F(Formatting, StyleByNameOrId)
{
    WordXml xml("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>a</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("a");
    request.format = true;
    request.findFormat.style = QStringLiteral("Heading 1");
    request.replaceWith = QStringLiteral("h");
    EXPECT_EQ(replaceAll(xml, request, FEnv), QStringLiteral("h¶a¶"));
    request.findFormat.style = QStringLiteral("Normal");
    request.replaceWith = QStringLiteral("n");
    EXPECT_EQ(replaceAll(xml, request, FEnv), QStringLiteral("h¶n¶"));
}

TEST_F(Formatting, ReplacementHighlightAndFormattingOnly)
{
    WordXml xml("<w:p><w:r><w:t>mark this</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("this");
    request.format = true;
    request.replaceFormat.highlight = true;
    FEnv.defaultHighlightColorIndex = 4;
    EXPECT_EQ(replaceAll(xml, request, FEnv), QStringLiteral("mark this¶"));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t xml:space=\"preserve\">mark </w:t></w:r>"
                             "<w:r><w:rPr><w:highlight w:val=\"green\"/></w:rPr><w:t>this</w:t></w:r></w:p>");
    // Find highlighted text alone, and remove the highlight.
    FindRequest removal;
    removal.format = true;
    removal.findFormat.highlight = true;
    removal.replaceFormat.highlight = false;
    replaceAll(xml, removal, FEnv);
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t xml:space=\"preserve\">mark </w:t></w:r><w:r><w:t>this</w:t></w:r></w:p>");
}

TEST_F(Formatting, ReplacementFormattingGoesOnTheNewRuns)
{
    WordXml xml("<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>old</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("old");
    request.replaceWith = QStringLiteral("new");
    request.format = true;
    request.replaceFormat.bold = true;
    request.replaceFormat.fontSize = 14;
    request.replaceFormat.style = QStringLiteral("Heading1");
    replaceAll(xml, request, FEnv);
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:b/><w:i/><w:sz w:val=\"28\"/><w:szCs w:val=\"28\"/></w:rPr>"
                             "<w:t>new</w:t></w:r></w:p>");
}

TEST_F(Formatting, UnsupportedCriteriaRaise)
{
    WordXml xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("x");
    request.format = true;
    request.findFormat.style = QStringLiteral("No Such Style");
    LiveSpan range{0, 2};
    try {
        executeFind(xml.story(), range, request, FEnv);
        ADD_FAILURE() << "no error";
    } catch (const scribane::ole::EOleException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("\"/d/f.docx\": the style \"No Such Style\" given as Style does not exist in the document."));
    }
    request.findFormat.style.reset();
    request.findFormat.languageId = 99999;
    EXPECT_THROW(executeFind(xml.story(), range, request, FEnv), scribane::ole::EOleException);
}

TEST_F(Formatting, WithoutFormatTheCriteriaAreIgnored)
{
    WordXml xml("<w:p><w:r><w:t>x</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("x");
    request.findFormat.bold = true;
    request.replaceFormat.highlight = true;
    request.replaceWith = QStringLiteral("y");
    replaceAll(xml, request, FEnv);
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:t>y</w:t></w:r></w:p>");
}

} // namespace

namespace {

TEST(FormattingOnly, EmptyFindTextFindsRunsOfFormattedText)
{
    WordXml xml("<w:p><w:r><w:t xml:space=\"preserve\">plain </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>bold</w:t></w:r>"
                "<w:r><w:t xml:space=\"preserve\"> and </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>more</w:t></w:r></w:p>"
                "<w:p><w:pPr><w:rPr><w:b/></w:rPr></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>last</w:t></w:r></w:p>");
    FindRequest request;
    request.format = true;
    request.findFormat.bold = true;
    request.replaceWith = QStringLiteral("B");
    request.replace = 2;
    auto range = xml.story().track(0, xml.story().length());
    FindResult result = executeFind(xml.story(), *range, request, FindEnvironment{});
    EXPECT_EQ(result.replacements, 3);
    EXPECT_EQ(visible(xml.view()), QStringLiteral("plain B and B¶B¶"));
}

} // namespace

namespace {

TEST(FormattingToggles, BoldStylesToggleEachOther)
{
    pugi::xml_document styles;
    ASSERT_TRUE(styles.load_string(Styles));
    FindEnvironment env;
    env.styles = styles.document_element();
    // Heading 1 is bold, and so is the Strong character style: together not bold.
    WordXml xml("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"Strong\"/></w:rPr><w:t>x</w:t></w:r>"
                "<w:r><w:t>x</w:t></w:r><w:r><w:rPr><w:rStyle w:val=\"Strong\"/><w:b w:val=\"0\"/></w:rPr><w:t>x</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("x");
    request.format = true;
    request.findFormat.bold = false;
    request.replaceWith = QStringLiteral("n");
    EXPECT_EQ(replaceAll(xml, request, env), QStringLiteral("nxn¶"));
}

} // namespace
