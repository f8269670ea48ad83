// MatchSoundsLike: American Soundex codes, whole words, as many words as the
// find text, exact matching for words without a code.

#include "tests/platform/word/word_xml_fixture.h"

#include "platform/word/find/find_execute.h"
#include "platform/word/find/find_sounds_like.h"

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

TEST(SoundsLike, SoundexCodes)
{
    const std::pair<const char*, const char*> codes[] = {
        {"Robert", "R163"}, {"Rupert", "R163"}, {"Ashcraft", "A261"}, {"Tymczak", "T522"}, {"Pfister", "P236"},
        {"Honeyman", "H555"}, {"Lee", "L000"}, {"Jackson", "J250"}, {"fun", "F500"}, {"funny", "F500"},
        {"Müller", "M460"}, {"Ærøskøbing", ""}, {"Москва", ""}, {"a1", ""}};
    for (const auto& [word, code] : codes)
        EXPECT_EQ(soundexCode(QString::fromUtf8(word)), QString::fromLatin1(code)) << word;
}

struct SoundsLikeCase {
    const char* name;
    const char* text;
    const char* find;
    const char* replaceWith;
    const char* expected;
};

class SoundsLikeSearch : public ::testing::TestWithParam<SoundsLikeCase> {};

TEST_P(SoundsLikeSearch, ReplacesWordsWithTheSameCode)
{
    const SoundsLikeCase& c = GetParam();
    WordXml xml(std::string("<w:p><w:r><w:t xml:space=\"preserve\">") + c.text + "</w:t></w:r></w:p>");
    FindRequest request;
    request.matchSoundsLike = true;
    request.findText = QString::fromUtf8(c.find);
    request.replaceWith = QString::fromUtf8(c.replaceWith);
    request.replace = 2;
    auto range = xml.story().track(0, xml.story().length());
    executeFind(xml.story(), *range, request, FindEnvironment{});
    EXPECT_EQ(visible(xml.view()), QString::fromUtf8(c.expected));
}

const SoundsLikeCase SoundsLikeCases[] = {
    {"fun_finds_funny", "fun funny phone fan", "fun", "#", "# # phone #¶"},
    {"whole_words_only", "funfair fun", "fun", "#", "funfair #¶"},
    {"as_many_words_as_the_find_text", "Smith Smyth x1 x1", "smith x1", "#", "Smith # x1¶"},
    {"two_words_across_a_blank_run", "Smyth  and Jonson", "smith and johnson", "#", "#¶"},
    {"case_follows_the_hit", "Fun and FUNNY", "fun", "joy", "Joy and JOY¶"},
    {"accents_fold_to_ascii", "Müller Miller Mailer", "muller", "#", "# # #¶"},
    {"non_latin_words_match_exactly", "Москва москва Мосвка", "москва", "#", "# # Мосвка¶"},
    {"words_with_digits_match_exactly", "A1 a1 A2", "a1", "#", "# # A2¶"},
    {"a_latin_find_word_never_finds_a_non_latin_one", "fun Фан", "fun", "#", "# Фан¶"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SoundsLikeSearch, ::testing::ValuesIn(SoundsLikeCases),
                         scribane::testing::NamedBy<&SoundsLikeCase::name>());

} // namespace
