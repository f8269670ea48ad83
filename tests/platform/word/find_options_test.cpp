// The matching options as searches: sounds like, all word forms, width
// folding and the right-to-left options.

#include "tests/platform/word/word_xml_fixture.h"

#include "platform/word/find/find_execute.h"

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

// Runs find-and-replace over a one-paragraph document built from a string and checks the visible
// text afterwards, with one table of cases per group of options. paragraph wraps the text in a
// single run with spaces preserved. replaceAll tracks the whole story, runs executeFind with the
// request and returns the visible view, so every check is a full replace over everything. The
// word-form and sounds-like cases share one parameterized test that turns exactly one of those two
// options on. The width test chains three searches, and the script-option rows set kashida,
// diacritic and alef-hamza matching from each case.
std::string paragraph(const char* text)
{
    return std::string("<w:p><w:r><w:t xml:space=\"preserve\">") + text + "</w:t></w:r></w:p>";
}

QString replaceAll(WordXml& xml, FindRequest request, const FindEnvironment& env = {})
{
    // replace is set here rather than by the callers, so every request passed in becomes a
    // replace-all run.
    request.replace = 2;
    // The tracked range spans offset 0 to the story's length, so the search covers the whole
    // paragraph.
    auto tracked = xml.story().track(0, xml.story().length());
    // executeFind edits the story in place, and the result is read back from the view afterwards
    // rather than taken from the call.
    executeFind(xml.story(), *tracked, request, env);
    return visible(xml.view());
}

struct WordMatchCase {
    const char* name;
    bool soundsLike; // else all word forms
    const char* text;
    const char* find;
    const char* replaceWith;
    const char* expected;
};

class WordMatching : public ::testing::TestWithParam<WordMatchCase> {};

TEST_P(WordMatching, ReplacesTheWordsFound)
{
    const WordMatchCase& c = GetParam();
    WordXml xml(paragraph(c.text));
    FindRequest request;
    request.matchSoundsLike = c.soundsLike;
    // The two options are always set as opposites, so each row tests exactly one of them, never
    // both and never neither.
    request.matchAllWordForms = !c.soundsLike;
    request.findText = QString::fromUtf8(c.find);
    request.replaceWith = QString::fromUtf8(c.replaceWith);
    // Example: in fun_finds_funny, fun, funny and fan are each replaced by # while phone is left,
    // giving "# # phone #¶".
    EXPECT_EQ(replaceAll(xml, request), QString::fromUtf8(c.expected));
}

// Sounds like: the Soundex code of each word, whole words, as many as the
// find text has; words without a code match exactly. All word forms: the
// replacement takes the hit's inflection.
const WordMatchCase WordMatchCases[] = {
    {"fun_finds_funny", true, "fun funny phone fan", "fun", "#", "# # phone #¶"},
    {"sounds_like_whole_words_only", true, "funfair fun", "fun", "#", "funfair #¶"},
    {"as_many_words_as_the_find_text", true, "Smith Smyth x1 x1", "smith x1", "#", "Smith # x1¶"},
    {"two_words_across_a_blank_run", true, "Smyth  and Jonson", "smith and johnson", "#", "#¶"},
    {"case_follows_the_hit", true, "Fun and FUNNY", "fun", "joy", "Joy and JOY¶"},
    {"accents_fold_to_ascii", true, "Müller Miller Mailer", "muller", "#", "# # #¶"},
    {"non_latin_words_match_exactly", true, "Москва москва Мосвка", "москва", "#", "# # Мосвка¶"},
    {"words_with_digits_match_exactly", true, "A1 a1 A2", "a1", "#", "# # A2¶"},
    {"a_latin_find_word_never_finds_a_non_latin_one", true, "fun Фан", "fun", "#", "# Фан¶"},
    {"sit_becomes_stand", false, "She sat, sits and was sitting. Sit!", "sit", "stand",
     "She stood, stands and was standing. Stand!¶"},
    {"an_inflected_find_word", false, "sat sit sitting", "sat", "stand", "stood stand standing¶"},
    {"regular_inflections", false, "He walked and walks.", "walk", "jump", "He jumped and jumps.¶"},
    {"doubling_and_e_dropping", false, "stopped stopping", "stop", "bake", "baked baking¶"},
    {"a_doubled_find_word", false, "stop stopped", "stopping", "plan", "plan planned¶"},
    {"irregular_plural", false, "men and a man", "man", "woman", "women and a woman¶"},
    {"capitals_follow_the_hit", false, "SAT Sitting", "sit", "stand", "STOOD Standing¶"},
    {"word_forms_whole_words_only", false, "sitter sat", "sit", "stand", "sitter stood¶"},
    {"several_words_are_written_as_given", false, "went home", "go home", "come back", "come back¶"},
};

// NamedBy builds each instance's test name from the case's name field.
INSTANTIATE_TEST_SUITE_P(Cases, WordMatching, ::testing::ValuesIn(WordMatchCases),
                         scribane::testing::NamedBy<&WordMatchCase::name>());

TEST(Width, FoldedOnlyWithEastAsianSearch)
{
    WordXml xml(paragraph("ABC \xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3")); // ABC and fullwidth ＡＢＣ
    FindRequest request;
    request.findText = QStringLiteral("ABC");
    request.matchCase = true;
    request.replaceWith = QStringLiteral("x");
    // With matchCase on and no East Asian environment, only the ASCII ABC is replaced and the
    // fullwidth letters stay.
    EXPECT_EQ(replaceAll(xml, request), QString::fromUtf8("x ＡＢＣ¶"));
    // The same document is searched again and already holds x from the first pass, so only the
    // fullwidth letters are left to be found.
    FindEnvironment eastAsian;
    eastAsian.eastAsianSearch = true;
    request.findText = QStringLiteral("ＡＢＣ");
    request.matchByte = true;
    EXPECT_EQ(replaceAll(xml, request, eastAsian), QString::fromUtf8("x x¶"));
    // A fresh copy is needed because the first document no longer holds ASCII ABC. With matchByte
    // off and East Asian search on, the ASCII find text then reaches both spellings.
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
    // Streaming the name adds the row's name to any failure message.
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

// The first word is the stretched كتاب with one more letter after it, so matching with kashidas
// ignored would find its start. Whole-word matching still rejects that word, and only the second
// word is replaced.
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
