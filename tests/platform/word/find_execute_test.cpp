// Find.Execute on a story: matching options, caret codes, replacement text,
// where the search looks and what the range becomes.

#include "tests/platform/word/word_xml_fixture.h"

#include "platform/ole/ole_errors.h"
#include "platform/word/find/find_execute.h"

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

// Builds body XML with one paragraph per string, each holding a single run; xml:space="preserve"
// keeps leading, trailing and doubled spaces, and an empty string gives a paragraph with only its
// mark, so {"one", "", "two"} reads "one¶¶two¶".
std::string paragraphs(std::initializer_list<const char*> texts)
{
    std::string out;
    for (const char* t : texts)
        out += std::string("<w:p><w:r><w:t xml:space=\"preserve\">") + t + "</w:t></w:r></w:p>";
    return out;
}

// Fixed environment shared by the tests: every error message starts with the quoted "/d/a.docx",
// and the ^c replacement code reads "clip", as the "clipboard" row's "clip!¶" shows; no pattern
// cache is set here.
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
    // 2 is the value this suite uses to replace every hit in one call; the prompt test uses 1 to
    // replace a single hit.
    request.replace = 2;
    // The range starts as the whole story, 0 to length; executeFind writes its outcome back into
    // it.
    auto range = xml.story().track(0, xml.story().length());
    FindResult result = executeFind(xml.story(), *range, request, environment());
    // count is optional; when given it receives how many hits were replaced.
    if (count)
        *count = result.replacements;
    // The result is the visible view, where ¶ marks a paragraph end and, as the TwoCells check
    // shows, ¤ a cell end and ¦ a row end.
    return visible(xml.view());
}

// One table row: the strings become paragraphs, the three flags go to matchCase, matchWholeWord
// and matchWildcards, and expected is the visible view after a replace-all.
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

// The fixture holds no state; each row builds its own document in the test body.
class ReplaceAllTable : public ::testing::TestWithParam<ReplaceCase> {};

// A fresh document per row, so no row sees another row's edits.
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
    // Streaming the row name makes a failure name the row, not just its index.
    EXPECT_EQ(replaceAll(xml, request), QString::fromUtf8(c.expected)) << c.name;
}

// Rows worth tracing: without match case the replacement takes the hit's capitals, so "Cat" gives
// "Dog", "CAT" gives "DOG" and "cAt" gives "dog"; whole word skips "concat" and "cats" but
// replaces "cat's" and "cat_x"; with wildcards "cat" skips "Cat" even though matchCase is false;
// in "(a)(b)" the lazy "\(*\)" makes two hits, not one; "^&^&" doubles each hit and the search
// resumes after both copies; combining marks keep hits from starting or ending inside a character
// cluster.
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
    {"any text stops short of the story's last mark", {"ab", "cd"}, "?@", "X", false, false, true, "X¶"},
    {"a class without marks stops at each mark", {"ab", "cd"}, "[!^13]@", "X", false, false, true, "X¶X¶"},
    {"a combining mark belongs to its word", {"cafe\u0301 cafe"}, "cafe", "tea", false, true, false, "cafe\u0301 tea¶"},
    {"no hit ends inside a cluster", {"cafe\u0301 cafe"}, "cafe", "tea", false, false, false, "cafe\u0301 tea¶"},
    {"no hit starts inside a cluster", {"e\u0301 \u0301"}, "\u0301", "", false, false, false, "e\u0301 \u0301¶"},
    {"a find text with a combining mark is a whole word", {"cafe\u0301 cafe\u0301s"}, "cafe\u0301", "tea", false, true, false,
     "tea cafe\u0301s¶"},
    {"any character takes a whole cluster", {"e\u0301x ex"}, "^?x", "y", false, false, false, "y y¶"},
    {"wildcard any character takes a whole cluster", {"e\u0301x"}, "?x", "y", false, false, true, "y¶"},
    {"wildcard word ends see combining marks", {"cafe\u0301 cafe"}, "<[a-z]@>", "w", false, false, true, "cafe\u0301 w¶"},
    {"duplicate words by a back-reference", {"the the cat sat sat there"}, "(<[a-z]@>) \\1>", "\\1", false, false, true,
     "the cat sat there¶"},
    {"a back-reference then a digit", {"aa0 aa"}, "(a)\\10", "-", false, false, true, "- aa¶"},
    {"a class outside the BMP", {"a\U0001F600b\U0001F642c"}, "[\U0001F600\U0001F642]", "-", false, false, true, "a-b-c¶"},
    {"a range outside the BMP", {"\U0001F600\U0001F601x"}, "[\U0001F600-\U0001F60F]@", "-", false, false, true, "-x¶"},
};

// NamedBy gives each generated test the row's name field.
INSTANTIATE_TEST_SUITE_P(Cases, ReplaceAllTable, ::testing::ValuesIn(ReplaceCases),
                         scribane::testing::NamedBy<&ReplaceCase::name>());

// The hit runs over two runs split by proofing markers; the replacement keeps only the first run's
// bold, drops the italic run and both markers, and takes the capital of "Hel", giving "Bye".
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

// Deleted text is invisible to the search: "caX" is not found although the deleted X sits between
// "ca" and "t", yet "cat" is found across that deletion.
TEST(FindExecute, DeletedTextNeverMatches)
{
    WordXml xml("<w:p><w:r><w:t>ca</w:t></w:r><w:del w:id=\"1\" w:author=\"A\"><w:r><w:delText>X</w:delText></w:r></w:del>"
                "<w:r><w:t>t</w:t></w:r><w:del w:id=\"2\" w:author=\"A\"><w:r><w:delText>cat</w:delText></w:r></w:del></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("caX");
    // A bare LiveSpan is enough for a find that makes no edit.
    LiveSpan range{0, xml.story().length()};
    EXPECT_FALSE(executeFind(xml.story(), range, request, environment()).found);
    int count = 0;
    request.findText = QStringLiteral("cat");
    request.replaceWith = QStringLiteral("dog");
    // The replace-all sees "ca" + "t" as one hit, so exactly one replacement is made, and the
    // deleted "cat" is left in the XML as deleted text.
    EXPECT_EQ(replaceAll(xml, request, &count), QStringLiteral("dog¶"));
    EXPECT_EQ(count, 1);
    EXPECT_NE(xml.bodyXml().find("<w:delText>cat</w:delText>"), std::string::npos);
}

// Replays a find/replace prompt: find, collapse to the hit's start, replace that one hit, collapse
// past the new text, find again. In "a x b x c x" the x's sit at 2, 6 and 10; each "YY" is one
// longer than "x", so the later hits are seen at 6+1=7 and 10+2=12.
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
        // Records the start in the text as edited so far, which is why the offsets grow.
        visited.push_back(range->start);
        // Collapsing to the start lets the replace-one call below find this same hit again.
        range->end = range->start; // Collapse(1)
        FindRequest one = find;
        one.replace = 1;
        // A single replace from a collapsed range finds the next hit and leaves the range on the
        // inserted text.
        ASSERT_TRUE(executeFind(story, *range, one, environment()).found);
        EXPECT_EQ(story.text(range->start, range->end), QStringLiteral("YY"));
        // Starting the next search after "YY" keeps it off the inserted text; a replacement
        // containing the find text would otherwise be found again.
        range->start = range->end; // Collapse(0)
        // The loop ends once a forward search from the last replacement finds nothing.
        result = executeFind(story, *range, find, environment());
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 7, 12}));
    EXPECT_EQ(visible(xml.view()), QStringLiteral("a YY b YY c YY¶"));
}

// The range after a call: a find leaves it on the hit [4, 7); a single replace searching inside
// that range replaces "two" and leaves the range on "2", [4, 5); a failed find leaves it
// untouched.
TEST(FindExecute, TheRangeBecomesTheHitOrTheNewText)
{
    WordXml xml(paragraphs({"one two three"}));
    auto range = xml.story().track(0, xml.story().length());
    FindRequest request;
    request.findText = QStringLiteral("two");
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(range->start, 4);
    EXPECT_EQ(range->end, 7);
    // The range is now exactly the hit, so this search inside it finds "two" again and replaces
    // it.
    request.replace = 1;
    request.replaceWith = QStringLiteral("2");
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(range->start, 4);
    EXPECT_EQ(range->end, 5);
    // With no hit the range keeps its previous span.
    request.findText = QStringLiteral("nothing");
    EXPECT_FALSE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(range->start, 4);
    EXPECT_EQ(range->end, 5);
}

// In "x1 x2 x3" the hits are [0,2), [3,5) and [6,8), with the paragraph mark at 8.
TEST(FindExecute, WrapAndDirection)
{
    WordXml xml(paragraphs({"x1 x2 x3"}));
    FindRequest request;
    // ^# stands for any digit, so each "x" plus digit is a hit.
    request.findText = QStringLiteral("x^#");
    // The collapsed range at 4 sits between "x" and "2", so the forward search cannot return x2
    // and goes on to x3.
    auto range = xml.story().track(4, 4);
    // Forward from a collapsed range, no wrap: the next hit.
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(xml.story().text(range->start, range->end), QStringLiteral("x3"));
    // Forward inside [2, 4) stops at its end.
    range->start = 2;
    // A non-collapsed range bounds the search: [2, 4) holds " x" only, and x2 would end at 5.
    range->end = 4;
    EXPECT_FALSE(executeFind(xml.story(), *range, request, environment()).found);
    // Wrap continue: from after the last hit back to the first.
    range->start = range->end = 8;
    // With wrap set to 1 the search goes on from the story's start once it reaches the end, so
    // from 8 it returns x1.
    request.wrap = 1;
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(xml.story().text(range->start, range->end), QStringLiteral("x1"));
    // Backward from a collapsed range: the last hit before it.
    request.wrap = 0;
    request.forward = false;
    // Backward from the collapsed point 5 returns the last hit ending at or before it: x2, [3, 5).
    range->start = range->end = 5;
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(xml.story().text(range->start, range->end), QStringLiteral("x2"));
}

// Two cells "a" and "b", then the paragraph "a b". Only "a b" in the paragraph is replaced and
// counted; the cells stay as "a¤b¤¦".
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

// A table of two cells (the second with two paragraphs), then a paragraph.
const char* const TwoCells = "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>one</w:t></w:r></w:p></w:tc>"
                             "<w:tc><w:p><w:r><w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                             "<w:p><w:r><w:t>four</w:t></w:r></w:p>";

// Each case starts from a fresh copy of TwoCells. "?@" yields "two¶three" as one hit but never
// crosses a cell end, giving 3 hits; "t*e" lazily matches "two¶thre", leaving "e"; "n*w" would
// join "one" and "two" across a cell end, so it makes no replacement.
TEST(FindExecute, RepeatsStopAtCellEnds)
{
    struct Case {
        const char* find;
        const char* expected;
        int count;
    };
    // A cell end reads "\r\a", so a class without ^13 leaves it out; any
    // text takes what a hit may cover in its cell.
    for (const Case& c : {Case{"[!^13]@", "X¤X¶X¤¦X¶", 4}, Case{"?@", "X¤X¤¦X¶", 3}, Case{"[!^13]@^13", "one¤Xthree¤¦four¶", 1},
                          Case{"t*e", "one¤Xe¤¦four¶", 1}, Case{"n*w", "one¤two¶three¤¦four¶", 0}}) {
        WordXml xml(TwoCells);
        // Pins the starting view so each expected string can be read against it.
        ASSERT_EQ(visible(xml.view()), QStringLiteral("one¤two¶three¤¦four¶"));
        FindRequest request;
        request.findText = QString::fromUtf8(c.find);
        request.replaceWith = QStringLiteral("X");
        request.matchWildcards = true;
        int count = 0;
        EXPECT_EQ(replaceAll(xml, request, &count), QString::fromUtf8(c.expected)) << c.find;
        EXPECT_EQ(count, c.count) << c.find;
    }
}

// "?@" would cover a cell end or the last mark, so the search keeps the same start and takes a
// shorter hit, which yields "one", then "two¶three", then "four" without its mark.
TEST(FindExecute, ARefusedHitIsRetriedShorterFromTheSameStart)
{
    // Found, not replaced: the hit may not cover the cell end or the
    // story's last mark either.
    WordXml xml(TwoCells);
    FindRequest request;
    request.findText = QStringLiteral("?@");
    request.matchWildcards = true;
    auto range = xml.story().track(0, 0);
    std::vector<QString> hits;
    // Each round collapses the range to the end of the previous hit, so the forward search resumes
    // there and stops at the story's end.
    while (executeFind(xml.story(), *range, request, environment()).found) {
        // Reading from the view shows the paragraph mark inside "two¶three" as ¶.
        hits.push_back(visible(xml.story().view().mid(range->start, range->end - range->start)));
        range->start = range->end;
    }
    EXPECT_EQ(hits, (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two¶three"), QStringLiteral("four")}));
    // Backward, the same hits.
    request.forward = false;
    // A collapsed range at the story end searches backward over the whole story and meets "four"
    // first.
    range->start = range->end = xml.story().length();
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(xml.story().text(range->start, range->end), QStringLiteral("four"));
    // A hit may not end past the range either: the longest one inside it.
    request.forward = true;
    // The positions are 0–2 "one", 3 the cell end, 4–6 "two" and 7 its mark, so [4, 8) allows
    // "two¶" but not "two¶three".
    range->start = 4;
    range->end = 8;
    ASSERT_TRUE(executeFind(xml.story(), *range, request, environment()).found);
    EXPECT_EQ(visible(xml.story().view().mid(range->start, range->end - range->start)), QStringLiteral("two¶"));
}

// "xa¶ya¶za¶" gives "xbybza¶" and 2 replacements, since the last "a¶" would cover the story's last
// mark. Then "?@" gives three hits, not one, because the two deleted marks still split the text
// although the view hides them.
TEST(FindExecute, TrackedReplacementsOfMarksFindEveryHit)
{
    // Each replaced mark stays as a deleted mark, which no later hit may run
    // over; the search still goes on after it.
    WordXml xml(paragraphs({"xa", "ya", "za"}));
    // Turns on tracked changes for the edits below, so replaced marks remain as deleted marks.
    xml.story().setRevisions({true, QStringLiteral("A"), QDateTime(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC), nullptr});
    FindRequest request;
    request.findText = QStringLiteral("a^13");
    request.matchWildcards = true;
    request.replaceWith = QStringLiteral("b");
    int count = 0;
    EXPECT_EQ(replaceAll(xml, request, &count), QStringLiteral("xbybza¶"));
    EXPECT_EQ(count, 2);
    request.findText = QStringLiteral("?@");
    request.replaceWith = QStringLiteral("c");
    EXPECT_EQ(replaceAll(xml, request, &count), QStringLiteral("ccc¶"));
    EXPECT_EQ(count, 3);
}

// "p[a-z ]@" starting at "page" inside the field result could run on into " here", but it stops at
// the result's end. So only "page" becomes "X", and the field instruction stays in the XML.
TEST(FindExecute, AHitStartingInAFieldResultEndsThere)
{
    WordXml xml("<w:p><w:r><w:t xml:space=\"preserve\">see </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                "<w:r><w:instrText>REF x</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
                "<w:r><w:t>page</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
                "<w:r><w:t xml:space=\"preserve\"> here</w:t></w:r></w:p>");
    // The view holds the field result "page" but not the instruction "REF x".
    ASSERT_EQ(visible(xml.view()), QStringLiteral("see page here¶"));
    FindRequest request;
    request.findText = QStringLiteral("p[a-z ]@");
    request.matchWildcards = true;
    request.replaceWith = QStringLiteral("X");
    int count = 0;
    EXPECT_EQ(replaceAll(xml, request, &count), QStringLiteral("see X here¶"));
    EXPECT_EQ(count, 1);
    EXPECT_NE(xml.bodyXml().find("<w:instrText>REF x</w:instrText>"), std::string::npos);
}

// "aaa" with "a" → "aa" ends as six a's after 3 replacements. Each search resumes after the
// inserted "aa", so the new a's are never found again.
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

// Hundreds of edits in one long paragraph, many cells and many paragraphs:
// each search after an edit starts on the edited text, and the look-behind of
// a word start sees the inserted text, not what it replaced. The story after
// the replace-all reads as a fresh reading of its XML (replaceAll checks).
TEST(FindExecute, ReplaceAllOverALongStorySeesItsOwnEdits)
{
    // Each case gives a body, the find and replacement, the wildcard flag and the expected view
    // and count.
    struct Case {
        const char* name;
        std::string body;
        const char* find;
        const char* replaceWith;
        bool wildcards;
        QString expected;
        int count;
    };
    std::string longParagraph, cells = "<w:tbl>", many;
    QString spaces, cellsExpected, manyExpected;
    // 400 copies of "bb " with "<b" → " ": the first b of each pair turns into a blank, which puts
    // the second b at a word start, so it is hit too. That makes 800 replacements and 1200 blanks.
    for (int k = 0; k < 400; ++k) {
        longParagraph += "bb ";
        spaces += QStringLiteral("   ");
    }
    // 30 rows of 10 cells, holding 20 to 29 a's. "?@" replaces each cell's text, without its cell
    // end, by one "x", so there are 300 hits.
    for (int row = 0; row < 30; ++row) {
        cells += "<w:tr>";
        for (int k = 0; k < 10; ++k) {
            cells += "<w:tc><w:p><w:r><w:t>" + std::string(20 + k, 'a') + "</w:t></w:r></w:p></w:tc>";
            cellsExpected += QStringLiteral("x¤");
        }
        cells += "</w:tr>";
        cellsExpected += QStringLiteral("¦");
    }
    cells += "</w:tbl><w:p/>";
    cellsExpected += QStringLiteral("¶");
    // In each of 300 paragraphs only the first and last "cat" are whole words; "cat" followed by
    // its number is not, so 600 replacements.
    for (int k = 0; k < 300; ++k) {
        many += "<w:p><w:r><w:t xml:space=\"preserve\">cat concat cat" + std::to_string(k) + " cat</w:t></w:r></w:p>";
        manyExpected += QStringLiteral("dog concat cat%1 dog¶").arg(k);
    }
    // One paragraph of many runs, a field in the middle.
    std::string runs = "<w:p>";
    QString runsExpected, runsWords;
    // 200 runs of " cat concat", with a field whose result is " cat" placed before run 100. That
    // gives 200 + 1 = 201 whole-word hits, or 400 + 1 = 401 wildcard words, since the instruction
    // "PAGE" is not in the view.
    for (int k = 0; k < 200; ++k) {
        if (k == 100) {
            runs += "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
                    "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t xml:space=\"preserve\"> cat</w:t></w:r>"
                    "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
            runsExpected += QStringLiteral(" dog");
            runsWords += QStringLiteral(" w");
        }
        // Every other run is bold, so neighbouring runs differ in formatting.
        runs += std::string("<w:r>") + (k % 2 ? "<w:rPr><w:b/></w:rPr>" : "") + "<w:t xml:space=\"preserve\"> cat concat</w:t></w:r>";
        runsExpected += QStringLiteral(" dog concat");
        runsWords += QStringLiteral(" w w");
    }
    runs += "</w:p>";
    const Case cases[] = {
        // "<b" finds the second b of "bb" once the first is a blank.
        {"a word start after the inserted text", "<w:p><w:r><w:t xml:space=\"preserve\">" + longParagraph + "</w:t></w:r></w:p>", "<b",
         " ", true, spaces + QStringLiteral("¶"), 800},
        {"any text, cell by cell", cells, "?@", "x", true, cellsExpected, 300},
        {"whole words over many paragraphs", many, "cat", "dog", false, manyExpected, 600},
        {"whole words over many runs", runs, "cat", "dog", false, runsExpected + QStringLiteral("¶"), 201},
        {"words over many runs", runs, "<[a-z]@>", "w", true, runsWords + QStringLiteral("¶"), 401},
    };
    for (const Case& c : cases) {
        WordXml xml(c.body);
        FindRequest request;
        request.findText = QString::fromUtf8(c.find);
        request.replaceWith = QString::fromUtf8(c.replaceWith);
        request.matchWildcards = c.wildcards;
        // Whole word is set only on non-wildcard cases, and match case is on for all of them.
        request.matchWholeWord = !c.wildcards;
        request.matchCase = true;
        int count = 0;
        EXPECT_EQ(replaceAll(xml, request, &count), c.expected) << c.name;
        EXPECT_EQ(count, c.count) << c.name;
    }
    // From the middle with wrap: the end of the story first, then its start
    // (the search goes back before the last edit).
    WordXml xml(many);
    // Starts collapsed at the middle of the 300 paragraphs with wrap on and replace set to 2.
    auto range = xml.story().track(xml.story().length() / 2, xml.story().length() / 2);
    FindRequest request;
    request.findText = QStringLiteral("cat");
    request.replaceWith = QStringLiteral("dog");
    request.matchWholeWord = true;
    request.wrap = 1;
    request.replace = 2;
    // 600 is every whole-word "cat" in the story, each replaced once across both halves of the
    // wrapped search.
    EXPECT_EQ(executeFind(xml.story(), *range, request, environment()).replacements, 600);
    EXPECT_EQ(visible(xml.view()), manyExpected);
}

struct ErrorCase {
    const char* name;
    QString find;
    QString replaceWith;
    bool wildcards;
    const char* message;
};

class FindErrors : public ::testing::TestWithParam<ErrorCase> {};

// Each bad request must throw an EOleException with its own message, the source "Word" and
// DISP_E_EXCEPTION, and must leave the document XML byte for byte as it was.
TEST_P(FindErrors, RaiseTheirOwnMessageBeforeAnyEdit)
{
    const ErrorCase& c = GetParam();
    WordXml xml(paragraphs({"abc ^ def"}));
    // Snapshot of the whole document XML, compared after the call.
    std::string before = xml.documentXml();
    FindRequest request;
    request.findText = c.find;
    request.replaceWith = c.replaceWith;
    request.matchWildcards = c.wildcards;
    // A replace-all request, so any edit made before the check would show up in the comparison.
    request.replace = 2;
    LiveSpan range{0, xml.story().length()};
    try {
        executeFind(xml.story(), range, request, environment());
        // Reaching this line means the call returned instead of throwing.
        ADD_FAILURE() << c.name << ": no error";
    } catch (const scribane::ole::EOleException& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(e.source(), QStringLiteral("Word"));
        EXPECT_EQ(e.errorCode(), scribane::ole::DISP_E_EXCEPTION);
    }
    EXPECT_EQ(xml.documentXml(), before) << c.name;
}

// Rows cover the 255-character limits, where each caret code is allowed (find only, replace only,
// or normal mode only), a trailing caret, and wildcard pattern faults. Every message starts with
// the quoted document path from environment().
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
    {"back-reference to a later group", QStringLiteral("\\1(a)"), QString(), true,
     "\"/d/a.docx\": the wildcard pattern \"\\1(a)\" is not valid: \"\\1\" does not refer to an earlier group."},
};

INSTANTIATE_TEST_SUITE_P(Cases, FindErrors, ::testing::ValuesIn(ErrorCases),
                         scribane::testing::NamedBy<&ErrorCase::name>());

// On 40 a's, "(a@)@[!a]" can only succeed by covering the story's last mark, which a hit may not
// do. The test requires an exception rather than a plain "not found".
TEST(FindExecute, ASearchThatGivesUpRaisesRatherThanMissHits)
{
    // Every way of matching ends with the story's last mark, which a hit may
    // not cover: the nested repeat backtracks past PCRE2's match limit.
    WordXml xml(paragraphs({std::string(40, 'a').c_str()}));
    FindRequest request;
    request.findText = QStringLiteral("(a@)@[!a]");
    request.matchWildcards = true;
    LiveSpan range{0, xml.story().length()};
    try {
        executeFind(xml.story(), range, request, environment());
        ADD_FAILURE() << "no error";
    } catch (const scribane::ole::EOleException& e) {
        // Only the prefix is checked; the text after the colon is not fixed by this test.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("\"/d/a.docx\": the search \"(a@)@[!a]\" could not be completed: ")))
            << e.message().toStdString();
    }
}

TEST(FindExecute, CompiledPatternsAreCached)
{
    // The cache reaches executeFind through env.cache. It is keyed by pattern text, PCRE2 flags
    // and a third string; a find that is not case-sensitive and uses no wildcards compiles with
    // UTF, UCP, DOTALL and CASELESS.
    FindPatternCache cache;
    WordXml xml(paragraphs({"abc"}));
    FindEnvironment env = environment();
    env.cache = &cache;
    FindRequest request;
    request.findText = QStringLiteral("b");
    LiveSpan range{0, xml.story().length()};
    EXPECT_TRUE(executeFind(xml.story(), range, request, env).found);
    // Fetching the entry after the first search gives the compiled pattern to compare against
    // after the second.
    CompiledPattern first = cache.get(QStringLiteral("b"), PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_CASELESS, QString());
    range = {0, xml.story().length()};
    EXPECT_TRUE(executeFind(xml.story(), range, request, env).found);
    // The second search must leave the same entry in place rather than store a new compile.
    EXPECT_EQ(cache.get(QStringLiteral("b"), PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_CASELESS, QString()), first);
}

TEST(FindExecute, SectionBreaksAndCellEndsAreNotParagraphMarks)
{
    // The first paragraph carries section properties, so its end reads as a section break. The
    // story is "a", break, "b", mark, and the mark of an empty paragraph.
    WordXml xml("<w:p><w:pPr><w:sectPr/></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p><w:p/>");
    FindRequest request;
    request.findText = QStringLiteral("^p");
    LiveSpan range{0, xml.story().length()};
    ASSERT_TRUE(executeFind(xml.story(), range, request, environment()).found);
    // ^p skips the section break at 1 and lands on the mark after "b", at 3.
    EXPECT_EQ(range.start, 3);
    request.findText = QStringLiteral("^b");
    range = {0, xml.story().length()};
    ASSERT_TRUE(executeFind(xml.story(), range, request, environment()).found);
    // ^b finds the section break at 1.
    EXPECT_EQ(range.start, 1);
    request.findText = QStringLiteral("^12");
    range = {0, xml.story().length()};
    EXPECT_TRUE(executeFind(xml.story(), range, request, environment()).found);
}

} // namespace

namespace {

TEST(FindExecuteMarks, ParagraphsKeepTheirFormattingWhenEmptyOnesGo)
{
    // A heading, an empty paragraph, then a justified one.
    WordXml xml("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p><w:p/>"
                "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>Body</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("^p^p");
    request.replaceWith = QStringLiteral("^p");
    request.replace = 2;
    auto tracked = xml.story().track(0, xml.story().length());
    executeFind(xml.story(), *tracked, request, environment());
    EXPECT_EQ(visible(xml.view()), QStringLiteral("Title¶Body¶"));
    // "^p^p" → "^p" removes the empty paragraph; the heading style and the justification both stay
    // on their own paragraphs.
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>Title</w:t></w:r></w:p>"
                             "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr><w:r><w:t>Body</w:t></w:r></w:p>");
}

TEST(FindExecuteMarks, ReplacingTextUpToItsMarkKeepsTheParagraph)
{
    // A heading paragraph "old", then "next".
    WordXml xml("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>old</w:t></w:r></w:p>"
                "<w:p><w:r><w:t>next</w:t></w:r></w:p>");
    FindRequest request;
    request.findText = QStringLiteral("old^p");
    request.replaceWith = QStringLiteral("new^p");
    request.replace = 2;
    auto tracked = xml.story().track(0, xml.story().length());
    executeFind(xml.story(), *tracked, request, environment());
    // "old^p" → "new^p" rewrites the text but keeps the heading paragraph, style included, and
    // leaves "next" untouched.
    EXPECT_EQ(xml.bodyXml(), "<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr><w:r><w:t>new</w:t></w:r></w:p>"
                             "<w:p><w:r><w:t>next</w:t></w:r></w:p>");
}

} // namespace

// Searches on a thread share their match data: one with many groups after
// one with none still reads every group, and one with none after it finds
// its own hits.
TEST(FindExecute, ASearchWithManyGroupsAfterAPlainOneReadsEveryGroup)
{
    // A plain replace, then one with 20 groups, then a plain replace again, all on the same
    // document.
    WordXml xml(paragraphs({"abcdefghijklmnopqrst xyz"}));
    FindRequest plain;
    plain.findText = QStringLiteral("xyz");
    plain.replaceWith = QStringLiteral("XYZ");
    EXPECT_EQ(replaceAll(xml, plain), QStringLiteral("abcdefghijklmnopqrst XYZ¶"));
    FindRequest groups;
    groups.matchWildcards = true;
    // Twenty groups, one per letter a–t; the replacement "\9\8\1" picks i, h and a, so the twenty
    // letters become "iha".
    groups.findText = QStringLiteral("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)(o)(p)(q)(r)(s)(t)");
    groups.replaceWith = QStringLiteral("\\9\\8\\1");
    EXPECT_EQ(replaceAll(xml, groups), QStringLiteral("iha XYZ¶"));
    FindRequest after;
    after.findText = QStringLiteral("XYZ");
    after.matchCase = true;
    after.replaceWith = QStringLiteral("done");
    // With match case on, the XYZ written by the first replace is found and replaced.
    EXPECT_EQ(replaceAll(xml, after), QStringLiteral("iha done¶"));
}
