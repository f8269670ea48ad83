// MatchAllWordForms: the forms of an English word (hunspell's en_US
// dictionary, regular inflections it accepts, irregular forms), and the
// replacement put in the inflection of the hit.

#include "tests/platform/word/word_xml_fixture.h"

#include "platform/word/find/find_execute.h"
#include "platform/word/find/find_word_forms.h"

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

TEST(WordForms, FormsComeFromTheDictionaryAndTheTable)
{
    WordForms& forms = englishWordForms();
    const QStringList sit = forms.formsOf(QStringLiteral("sit"));
    for (const char* f : {"sit", "sits", "sat", "sitting"})
        EXPECT_TRUE(sit.contains(QLatin1String(f))) << f;
    const QStringList walk = forms.formsOf(QStringLiteral("walked"));
    for (const char* f : {"walk", "walks", "walked", "walking"})
        EXPECT_TRUE(walk.contains(QLatin1String(f))) << f;
    EXPECT_TRUE(forms.formsOf(QStringLiteral("man")).contains(QStringLiteral("men")));
    EXPECT_TRUE(forms.formsOf(QStringLiteral("Went")).contains(QStringLiteral("gone")));
    if (forms.hasDictionary()) {
        EXPECT_FALSE(walk.contains(QStringLiteral("walkking")));
        EXPECT_FALSE(sit.contains(QStringLiteral("sitted")));
    }
}

struct WordFormsCase {
    const char* name;
    const char* text;
    const char* find;
    const char* replaceWith;
    const char* expected;
};

class WordFormsSearch : public ::testing::TestWithParam<WordFormsCase> {};

TEST_P(WordFormsSearch, ReplacesEveryFormInTheHitsInflection)
{
    const WordFormsCase& c = GetParam();
    WordXml xml(std::string("<w:p><w:r><w:t xml:space=\"preserve\">") + c.text + "</w:t></w:r></w:p>");
    FindRequest request;
    request.matchAllWordForms = true;
    request.findText = QString::fromUtf8(c.find);
    request.replaceWith = QString::fromUtf8(c.replaceWith);
    request.replace = 2;
    auto range = xml.story().track(0, xml.story().length());
    executeFind(xml.story(), *range, request, FindEnvironment{});
    EXPECT_EQ(visible(xml.view()), QString::fromUtf8(c.expected));
}

const WordFormsCase WordFormsCases[] = {
    {"sit_becomes_stand", "She sat, sits and was sitting. Sit!", "sit", "stand",
     "She stood, stands and was standing. Stand!¶"},
    {"an_inflected_find_word", "sat sit sitting", "sat", "stand", "stood stand standing¶"},
    {"regular_inflections", "He walked and walks.", "walk", "jump", "He jumped and jumps.¶"},
    {"doubling_and_e_dropping", "stopped stopping", "stop", "bake", "baked baking¶"},
    {"a_doubled_find_word", "stop stopped", "stopping", "plan", "plan planned¶"},
    {"irregular_plural", "men and a man", "man", "woman", "women and a woman¶"},
    {"capitals_follow_the_hit", "SAT Sitting", "sit", "stand", "STOOD Standing¶"},
    {"whole_words_only", "sitter sat", "sit", "stand", "sitter stood¶"},
    {"several_words_are_written_as_given", "went home", "go home", "come back", "come back¶"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WordFormsSearch, ::testing::ValuesIn(WordFormsCases),
                         scribane::testing::NamedBy<&WordFormsCase::name>());

} // namespace
