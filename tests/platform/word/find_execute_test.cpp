// Find.Execute on a story: matching options, caret codes, replacement text,
// where the search looks and what the range becomes.

#include "tests/platform/word/word_xml_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/word/find_execute.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

std::string paragraphs(std::initializer_list<const char*> texts)
{
    std::string out;
    for (const char* t : texts)
        out += std::string("<w:p><w:r><w:t xml:space=\"preserve\">") + t + "</w:t></w:r></w:p>";
    return out;
}

FindEnvironment environment()
{
    FindEnvironment env;
    env.documentPath = QStringLiteral("/d/a.docx");
    env.clipboardText = [] { return QStringLiteral("clip"); };
    return env;
}

// Replace all over the whole story; returns the view afterwards.
QString replaceAll(WordXml& xml, FindRequest request, int* count = nullptr)
{
    request.replace = 2;
    auto range = xml.story().track(0, xml.story().length());
    FindResult result = executeFind(xml.story(), *range, request, environment());
    if (count)
        *count = result.replacements;
    return visible(xml.view());
}

struct ReplaceCase {
    const char* name;
    std::initializer_list<const char*> paragraphs;
    const char* find;
    const char* replaceWith;
    bool matchCase;
    bool wholeWord;
    bool wildcards;
    const char* expected;
};

class ReplaceAllTable : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplaceAllTable, GivesWordsResult)
{
    const ReplaceCase& c = GetParam();
    WordXml xml(paragraphs(c.paragraphs));
    FindRequest request;
    request.findText = QString::fromUtf8(c.find);
    request.replaceWith = QString::fromUtf8(c.replaceWith);
    request.matchCase = c.matchCase;
    request.matchWholeWord = c.wholeWord;
    request.matchWildcards = c.wildcards;
    EXPECT_EQ(replaceAll(xml, request), QString::fromUtf8(c.expected)) << c.name;
}

const ReplaceCase ReplaceCases[] = {
    {"plain", {"cat and cat"}, "cat", "dog", false, false, false, "dog and dog¶"},
    {"case-insensitive, capitals follow the hit", {"Cat CAT cat cAt"}, "cat", "dog", false, false, false, "Dog DOG dog dog¶"},
    {"single capital letter hit", {"A a"}, "a", "xy", false, false, false, "Xy xy¶"},
    {"match case", {"Cat cat"}, "cat", "dog", true, false, false, "Cat dog¶"},
    {"match case keeps the replacement as written", {"cat"}, "cat", "DoG", true, false, false, "DoG¶"},
    {"whole word", {"cat concat cats cat's cat_x"}, "cat", "dog", false, true, false, "dog concat cats dog's dog_x¶"},
    {"whole word ignored for non-word find text", {"a-b xa-bx"}, "a-b", "c", false, true, false, "c xcx¶"},
    {"two marks become one", {"one", "", "two"}, "^p^p", "^p", false, false, false, "one¶two¶"},
    {"tab code", {"a\tb"}, "^t", "-", false, false, false, "a-b¶"},
    {"the hit", {"word"}, "word", "[^&]", false, false, false, "[word]¶"},
    {"the hit twice, resuming after both", {"ab ab"}, "ab", "^&^&", false, false, false, "abab abab¶"},
    {"clipboard", {"x"}, "x", "^c!", false, false, false, "clip!¶"},
    {"caret and numeric codes", {"a^b"}, "^^", "^0150^32^s", false, false, false, "a\u2013 \u00a0b¶"},
    {"any character and digit", {"a1 b2 c"}, "^$^#", "X", true, false, false, "X X c¶"},
    {"white space", {"a  \tb"}, "a^wb", "ab", false, false, false, "ab¶"},
    {"em dash", {"a\u2014b"}, "^+", "-", false, false, false, "a-b¶"},
    {"swap two words", {"hello world"}, "(<[A-Za-z]@>) (<[A-Za-z]@>)", "\\2 \\1", false, false, true, "world hello¶"},
    {"wildcards are case-sensitive", {"Cat cat"}, "cat", "dog", false, false, true, "Cat dog¶"},
    {"wildcard star is lazy", {"(a)(b)"}, "\\(*\\)", "[]", false, false, true, "[][]¶"},
    {"wildcard class and repeat", {"x 2024 y 99"}, "[0-9]{4}", "N", false, false, true, "x N y 99¶"},
    {"wildcard negated class", {"abc1"}, "[!a-c]", "_", false, false, true, "abc_¶"},
    {"wildcard mark code", {"a", "b"}, "a^13", "a ", false, false, true, "a b¶"},
    {"wildcard escapes in replacement", {"ab"}, "(a)(b)", "\\\\2\\1", false, false, true, "\\2a¶"},
    {"empty replacement deletes", {"a-b"}, "-", "", false, false, false, "ab¶"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllTable, ::testing::ValuesIn(ReplaceCases));

TEST(FindExecute, AHitAcrossProofingMarksKeepsTheFirstRunsFormatting)
{
    WordXml xml("<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Hel</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                "<w:r><w:rPr><w:i/></w:rPr><w:t>lo</w:t></w:r><w:proofErr w:type=\"spellEnd\"/></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("hello");
    request.replaceWith = QStringLiteral("bye");
    replaceAll(xml, request);
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Bye</w:t></w:r></w:p>");
}

TEST(FindExecute, DeletedTextNeverMatches)
{
    WordXml xml("<w:p><w:r><w:t>ca</w:t></w:r><w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>X</w:delText></w:r></w:del>"
                "<w:r><w:t>t</w:t></w:r><w:del w:id=\"2\" w:author=\"A\"><w:r><w:delText>cat</w:delText></w:r></w:del></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("caX");
    LiveSpan range{0, xml.story().length()};
    EXPECT_FALSE(executeFind(xml.story(), range, request, environment()).found);
    int count = 0;
    request.findText = QStringLiteral("cat");
    request.replaceWith = QStringLiteral("dog");
    EXPECT_EQ(replaceAll(xml, request, &count), QStringLiteral("dog¶"));
    EXPECT_EQ(count, 1);
    EXPECT_NE(xml.bodyXml().find("<w:delText>cat</w:delText>"), std::string::npos);
}

TEST(FindExecute, ThePromptSequenceVisitsEachHitOnce)
{
    WordXml xml(paragraphs({"a x b x c x"}));
    StoryText& story = xml.story();
    auto range = story.track(0, story.length());
    FindRequest find;
    find.findText = QStringLiteral("x");
    find.replaceWith = QStringLiteral("YY");
    std::vector<int> visited;
    FindResult result = executeFind(story, *range, find, environment());
    while (result.found) {
        visited.push_back(range->start);
        range->end = range->start; // Collapse(1)
        FindRequest one = find;
        one.replace = 1;
        ASSERT_TRUE(executeFind(story, *range, one, environment()).found);
        EXPECT_EQ(story.text(range->start, range->end), QStringLiteral("YY"));
        range->start = range->end; // Collapse(0)
        result = executeFind(story, *range, find, environment());
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 7, 12}));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("a YY b YY c YY¶"));
}

TEST(FindExecute, TheRangeBecomesTheHitOrTheNewText)
{
    WordXml xml(paragraphs({"one two three"}));
    auto range = xml.story().track(0, xml.story().length());
    FindRequest request;
    request.findText = QStringLiteral("two");
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(range->start, 4);
    EXPECT_EQ(range->end, 7);
    request.replace = 1;
    request.replaceWith = QStringLiteral("2");
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(range->start, 4);
    EXPECT_EQ(range->end, 5);
    request.findText = QStringLiteral("nothing");
    EXPECT_FALSE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(range->start, 4);
    EXPECT_EQ(range->end, 5);
}

TEST(FindExecute, WrapAndDirection)
{
    WordXml xml(paragraphs({"x1 x2 x3"}));
    FindRequest request;
    request.findText = QStringLiteral("x^#");
    auto range = xml.story().track(4, 4);
    // Forward from a collapsed range, no wrap: the next hit.
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(xml.story().text(range->start, range->end), QStringLiteral("x3"));
    // Forward inside [2, 4) stops at its end.
    range->start = 2;
    range->end = 4;
    EXPECT_FALSE(executeFind(xml.story(), *range, request, environment()).found);
    // Wrap continue: from after the last hit back to the first.
    range->start = range->end = 8;
    request.wrap = 1;
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(xml.story().text(range->start, range->end), QStringLiteral("x1"));
    // Backward from a collapsed range: the last hit before it.
    request.wrap = 0;
    request.forward = false;
    range->start = range->end = 5;
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(xml.story().text(range->start, range->end), QStringLiteral("x2"));
}

TEST(FindExecute, HitsAcrossCellsAreRejected)
{
    WordXml xml("<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                "<w:p><w:r><w:t>a b</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("a^?b");
    request.replaceWith = QStringLiteral("X");
    int count = 0;
    EXPECT_EQ(replaceAll(xml, request, &count), QStringLiteral("a¤b¤¦X¶"));
    EXPECT_EQ(count, 1);
}

TEST(FindExecute, ReplaceAllResumesAfterTheInsertedText)
{
    WordXml xml(paragraphs({"aaa"}));
    FindRequest request;
    request.findText = QStringLiteral("a");
    request.replaceWith = QStringLiteral("aa");
    int count = 0;
    EXPECT_EQ(replaceAll(xml, request, &count), QStringLiteral("aaaaaa¶"));
    EXPECT_EQ(count, 3);
}

struct ErrorCase {
    const char* name;
    QString find;
    QString replaceWith;
    bool wildcards;
    const char* message;
};

class FindErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FindErrors, RaiseTheirOwnMessageBeforeAnyEdit)
{
    const ErrorCase& c = GetParam();
    WordXml xml(paragraphs({"abc ^ def"}));
    std::string before = xml.documentXml();
    FindRequest request;
    request.findText = c.find;
    request.replaceWith = c.replaceWith;
    request.matchWildcards = c.wildcards;
    request.replace = 2;
    LiveSpan range{0, xml.story().length()};
    try {
        executeFind(xml.story(), range, request, environment());
        ADD_FAILURE() << c.name << ": no error";
    } catch (const scribane::ole::EOleException& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(e.source(), QStringLiteral("Word"));
        EXPECT_EQ(e.errorCode(), scribane::ole::DISP_E_EXCEPTION);
    }
    EXPECT_EQ(xml.documentXml(), before) << c.name;
}

const ErrorCase ErrorCases[] = {
    {"find text over 255", QString(256, u'a'), QString(), false,
     "\"/d/a.docx\": the find text has 256 characters; Word takes at most 255."},
    {"replacement over 255", QStringLiteral("abc"), QString(256, u'a'), false,
     "\"/d/a.docx\": the replacement text has 256 characters; Word takes at most 255."},
    {"find-only code in the replacement", QStringLiteral("abc"), QStringLiteral("^?"), false,
     "\"/d/a.docx\": the replacement text contains \"^?\", which is valid only in the find text."},
    {"replacement-only code in the find text", QStringLiteral("^&"), QString(), false,
     "\"/d/a.docx\": the find text contains \"^&\", which is valid only in the replacement text."},
    {"unknown code", QStringLiteral("a^|"), QString(), false,
     "\"/d/a.docx\": the find text contains \"^|\", which is not a valid special character."},
    {"trailing caret", QStringLiteral("a^"), QString(), false,
     "\"/d/a.docx\": the find text ends with \"^\", which is not a valid special character."},
    {"normal-mode code with wildcards", QStringLiteral("a^p"), QString(), true,
     "\"/d/a.docx\": the find text contains \"^p\", which cannot be used with wildcards."},
    {"unbalanced group", QStringLiteral("(ab"), QString(), true,
     "\"/d/a.docx\": the wildcard pattern \"(ab\" is not valid: \"(\" has no matching \")\"."},
    {"descending range", QStringLiteral("[z-a]"), QString(), true,
     "\"/d/a.docx\": the wildcard pattern \"[z-a]\" is not valid: the range \"z-a\" is in descending order."},
    {"repeat without a minimum", QStringLiteral("a{,3}"), QString(), true,
     "\"/d/a.docx\": the wildcard pattern \"a{,3}\" is not valid: a repeat \"{…}\" must start with a number."},
    {"repeat of nothing", QStringLiteral("{2}"), QString(), true,
     "\"/d/a.docx\": the wildcard pattern \"{2}\" is not valid: \"{\" has nothing to repeat."},
    {"missing group in the replacement", QStringLiteral("(a)"), QStringLiteral("\\2"), true,
     "\"/d/a.docx\": the replacement text refers to \"\\2\", but the wildcard pattern has 1 group(s)."},
};

INSTANTIATE_TEST_SUITE_P(Cases, FindErrors, ::testing::ValuesIn(ErrorCases));

TEST(FindExecute, CompiledPatternsAreCached)
{
    FindPatternCache cache;
    WordXml xml(paragraphs({"abc"}));
    FindEnvironment env = environment();
    env.cache = &cache;
    FindRequest request;
    request.findText = QStringLiteral("b");
    LiveSpan range{0, xml.story().length()};
    EXPECT_TRUE(executeFind(xml.story(), range, request, env).found);
    CompiledPattern first = cache.get(QStringLiteral("b"), PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_CASELESS, QString());
    range = {0, xml.story().length()};
    EXPECT_TRUE(executeFind(xml.story(), range, request, env).found);
    EXPECT_EQ(cache.get(QStringLiteral("b"), PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_CASELESS, QString()), first);
}

TEST(FindExecute, SectionBreaksAndCellEndsAreNotParagraphMarks)
{
    WordXml xml("<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p><w:p/>");
    FindRequest request;
    request.findText = QStringLiteral("^p");
    LiveSpan range{0, xml.story().length()};
    ASSERT_TRUE(executeFind(xml.story(), range, request, environment()).found);
    EXPECT_EQ(range.start, 3);
    request.findText = QStringLiteral("^b");
    range = {0, xml.story().length()};
    ASSERT_TRUE(executeFind(xml.story(), range, request, environment()).found);
    EXPECT_EQ(range.start, 1);
    request.findText = QStringLiteral("^12");
    range = {0, xml.story().length()};
    EXPECT_TRUE(executeFind(xml.story(), range, request, environment()).found);
}

} // namespace

namespace {

TEST(FindExecuteMarks, ParagraphsKeepTheirFormattingWhenEmptyOnesGo)
{
    WordXml xml("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p><w:p/>"
                "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>Body</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("^p^p");
    request.replaceWith = QStringLiteral("^p");
    request.replace = 2;
    auto tracked = xml.story().track(0, xml.story().length());
    executeFind(xml.story(), *tracked, request, environment());
    EXPECT_EQ(visible(xml.view()), QStringLiteral("Title¶Body¶"));
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>"
                             "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>Body</w:t></w:r></w:p>");
}

TEST(FindExecuteMarks, ReplacingTextUpToItsMarkKeepsTheParagraph)
{
    WordXml xml("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>old</w:t></w:r></w:p>"
                "<w:p><w:r><w:t>next</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("old^p");
    request.replaceWith = QStringLiteral("new^p");
    request.replace = 2;
    auto tracked = xml.story().track(0, xml.story().length());
    executeFind(xml.story(), *tracked, request, environment());
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>new</w:t></w:r></w:p>"
                             "<w:p><w:r><w:t>next</w:t></w:r></w:p>");
}

} // namespace
