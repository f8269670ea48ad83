// Plain text replacing part of one text element changes that element's text
// where it is: no run is split, the paragraph keeps its other nodes, and the
// view, the pieces and the live ranges end up as a fresh reading gives them.
// Everything else (a hit over two runs, codes in the new text, formatting,
// tracked changes, an emptied element, hidden edge blanks) takes the general
// edit.

#include "tests/platform/word/word_xml_fixture.h"

#include <gtest/gtest.h>


using namespace scribane::word;
using namespace scribane::word::testing;

namespace {

// The view offset of the `occurrence`-th `what` (0 the first).
int offsetOf(StoryText& story, const QString& what, int occurrence = 0)
{
    // Starting at -1 makes the first search begin at offset 0, and each later pass starts one past
    // the previous hit. So occurrence 1 of "the" in "the cat and the dog" gives 0, then 12. A text
    // that is not found leaves -1, which the check below reports.
    int at = -1;
    for (int k = 0; k <= occurrence; ++k)
        at = story.view().indexOf(what, at + 1);
    EXPECT_GE(at, 0) << what.toStdString();
    return at;
}

// One case of the in-place path: `hit` is found at its first occurrence in the view and replaced
// by `with`, and `expected` is the whole body XML the edit must leave, including the paragraph
// that bodyWith adds.
struct InPlaceCase {
    const char* name;
    std::string body;
    const char* hit;
    const char* with;
    std::string expected; // the body afterwards
};

// A second paragraph after the edited one, so each case also checks that later content is left
// alone; in views it reads "after" and a paragraph mark.
const std::string After = "<w:p><w:r><w:t>after</w:t></w:r></w:p>";

std::string bodyWith(const std::string& runs) { return "<w:p>" + runs + "</w:p>" + After; }

class InPlaceEdit : public ::testing::TestWithParam<InPlaceCase> {};

TEST_P(InPlaceEdit, ChangesOnlyTheTextElement)
{
    const InPlaceCase& c = GetParam();
    WordXml xml(c.body);
    StoryText& story = xml.story();
    // The text element is taken before the edit so that, afterwards, node identity shows the
    // element was kept rather than rebuilt.
    const pugi::xml_node element = story.paragraphs()[0].pieces[0].node;
    const QString hit = QString::fromUtf8(c.hit);
    const QString with = QString::fromUtf8(c.with);
    // The expected view is a plain string replacement on a copy of the view taken before the edit.
    // For example, "the cat" with "cat" replaced by "dog" gives "the dog", then the mark and
    // "after".
    const QString expectedView = QString(story.view()).replace(offsetOf(story, hit), hit.size(), with);
    const int start = offsetOf(story, hit);
    // The end is the start plus the hit's length in UTF-16 units, so for "tiger " at offset 2 in
    // "a tiger b" the edit covers 2 to 8.
    ASSERT_TRUE(story.replace(start, start + static_cast<int>(hit.size()), with));
    EXPECT_EQ(xml.bodyXml(), c.expected);
    EXPECT_EQ(xml.view(), expectedView);
    EXPECT_TRUE(story.modified());
    // The element is the same node, so objects holding it stay valid.
    EXPECT_EQ(story.paragraphs()[0].pieces[0].node, element);
}

// The opening of a bold run, left unclosed so each case appends its w:t and the closing tag; the
// bold must come through every in-place edit unchanged.
const std::string Bold = "<w:r><w:rPr><w:b/></w:rPr>";

// Each case edits one w:t that holds the whole hit. The text may grow, shrink or have all of it
// replaced, or gain edge blanks that turn xml:space to "preserve". It may also lose such blanks
// while "preserve" stays. Spelling marks around the run are dropped, and a run inside a hyperlink
// is edited where it stands.
INSTANTIATE_TEST_SUITE_P(
    Cases, InPlaceEdit,
    ::testing::Values(
        InPlaceCase{"AtTheStart", bodyWith(Bold + "<w:t>the cat</w:t></w:r>"), "the", "THE",
                    bodyWith(Bold + "<w:t>THE cat</w:t></w:r>")},
        InPlaceCase{"AtTheEnd", bodyWith(Bold + "<w:t>the cat</w:t></w:r>"), "cat", "dog",
                    bodyWith(Bold + "<w:t>the dog</w:t></w:r>")},
        // A leading U+FEFF is a character of the text, kept as it stands.
        InPlaceCase{"AfterALeadingZeroWidthNoBreakSpace", bodyWith(Bold + "<w:t>\xEF\xBB\xBFthe cat</w:t></w:r>"), "cat", "dog",
                    bodyWith(Bold + "<w:t>\xEF\xBB\xBFthe dog</w:t></w:r>")},
        InPlaceCase{"Longer", bodyWith(Bold + "<w:t>a cat b</w:t></w:r>"), "cat", "tiger",
                    bodyWith(Bold + "<w:t>a tiger b</w:t></w:r>")},
        InPlaceCase{"Shorter", bodyWith(Bold + "<w:t>a tiger b</w:t></w:r>"), "tiger", "ox",
                    bodyWith(Bold + "<w:t>a ox b</w:t></w:r>")},
        InPlaceCase{"Empty", bodyWith(Bold + "<w:t>a tiger b</w:t></w:r>"), "tiger ", "",
                    bodyWith(Bold + "<w:t>a b</w:t></w:r>")},
        InPlaceCase{"WholeElement", bodyWith(Bold + "<w:t>cat</w:t></w:r><w:r><w:t xml:space=\"preserve\"> x</w:t></w:r>"),
                    "cat", "dog", bodyWith(Bold + "<w:t>dog</w:t></w:r><w:r><w:t xml:space=\"preserve\"> x</w:t></w:r>")},
        InPlaceCase{"GainsALeadingBlank", bodyWith(Bold + "<w:t>the cat</w:t></w:r>"), "the", " a",
                    bodyWith(Bold + "<w:t xml:space=\"preserve\"> a cat</w:t></w:r>")},
        InPlaceCase{"GainsATrailingBlank", bodyWith(Bold + "<w:t>the cat</w:t></w:r>"), "cat", "cat ",
                    bodyWith(Bold + "<w:t xml:space=\"preserve\">the cat </w:t></w:r>")},
        InPlaceCase{"DefaultSpaceBecomesPreserve", bodyWith(Bold + "<w:t xml:space=\"default\">the cat</w:t></w:r>"), "cat",
                    "cat\u00a0 ", bodyWith(Bold + "<w:t xml:space=\"preserve\">the cat\u00a0 </w:t></w:r>")},
        InPlaceCase{"KeepsPreserveWhenBlanksGo", bodyWith(Bold + "<w:t xml:space=\"preserve\"> the cat</w:t></w:r>"), " the", "a",
                    bodyWith(Bold + "<w:t xml:space=\"preserve\">a cat</w:t></w:r>")},
        InPlaceCase{"InsideALink",
                    bodyWith("<w:hyperlink r:id=\"rId1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>see the page</w:t></w:r></w:hyperlink>"),
                    "the", "THE",
                    bodyWith("<w:hyperlink r:id=\"rId1\"><w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>see THE page</w:t></w:r></w:hyperlink>")},
        InPlaceCase{"DropsSpellingMarksLikeEveryEdit",
                    bodyWith("<w:proofErr w:type=\"spellStart\"/><w:r><w:t>teh cat</w:t></w:r><w:proofErr w:type=\"spellEnd\"/>"), "teh",
                    "the", bodyWith("<w:r><w:t>the cat</w:t></w:r>")}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) { return std::string(info.param.name); });

TEST(InPlaceEditing, TwoHitsInOneElementShiftTheSecond)
{
    WordXml xml(bodyWith("<w:r><w:t>the cat and the dog</w:t></w:r><w:r><w:tab/><w:t>the end</w:t></w:r>"));
    StoryText& story = xml.story();
    int first = offsetOf(story, QStringLiteral("the"));
    ASSERT_TRUE(story.replace(first, first + 3, QStringLiteral("a big")));
    // After the first edit the element reads "a big cat and the dog": the second "the", at 12
    // before, is now at 14, since "a big" is two longer than "the".
    int second = offsetOf(story, QStringLiteral("the"));
    ASSERT_EQ(second, 14);
    // An empty replacement removes the word but keeps the run, leaving the two blanks that stood
    // around it.
    ASSERT_TRUE(story.replace(second, second + 3, QString()));
    int third = offsetOf(story, QStringLiteral("the"));
    ASSERT_TRUE(story.replace(third, third + 3, QStringLiteral("THE")));
    // In the visible form the tab shows as → and each paragraph mark as ¶; the second run's tab
    // and the following paragraph are untouched.
    EXPECT_EQ(visible(xml.view()), QStringLiteral("a big cat and  dog→THE end¶after¶"));
    EXPECT_EQ(xml.bodyXml(), bodyWith("<w:r><w:t>a big cat and  dog</w:t></w:r><w:r><w:tab/><w:t>THE end</w:t></w:r>"));
}

TEST(InPlaceEditing, LiveRangesFollowTheLengthChange)
{
    WordXml xml(bodyWith("<w:r><w:t>one two three</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>four</w:t></w:r>"));
    StoryText& story = xml.story();
    // In "one two three" the hit is at 4 and is replaced by text 3 longer. Ranges after it shift
    // by 3, ranges ending at or before its start keep their end, and ranges spanning it grow by 3.
    const int hit = offsetOf(story, QStringLiteral("two"));
    auto before = story.track(0, 3);             // "one", ends before the hit
    auto touching = story.track(0, hit);         // ends where the hit starts
    auto containing = story.track(0, hit + 5);   // "one two t"
    // A range inside the hit ("w", 5 to 6) comes out covering the whole replacement, 4 to 10.
    auto inside = story.track(hit + 1, hit + 2); // "w"
    auto later = story.track(offsetOf(story, QStringLiteral("four")), offsetOf(story, QStringLiteral("four")) + 4);
    // From "after" to the end of the story, so its text includes the last paragraph's mark "\r".
    auto nextParagraph = story.track(offsetOf(story, QStringLiteral("after")), story.length());
    ASSERT_TRUE(story.replace(hit, hit + 3, QStringLiteral("twenty")));
    // view() is called for the fixture's check against a fresh reading before the ranges are read.
    xml.view();
    EXPECT_EQ(story.text(before->start, before->end), QStringLiteral("one"));
    EXPECT_EQ(story.text(touching->start, touching->end), QStringLiteral("one "));
    EXPECT_EQ(story.text(containing->start, containing->end), QStringLiteral("one twenty t"));
    EXPECT_EQ(inside->start, hit);
    EXPECT_EQ(inside->end, hit + 6);
    EXPECT_EQ(story.text(later->start, later->end), QStringLiteral("four"));
    EXPECT_EQ(story.text(nextParagraph->start, nextParagraph->end), QStringLiteral("after\r"));

    // Shrinking "twenty" (6) to "2" (1) moves every end after the hit back by 5, so containing now
    // ends at 7 and reads "one 2 t".
    ASSERT_TRUE(story.replace(hit, hit + 6, QStringLiteral("2")));
    xml.view();
    EXPECT_EQ(story.text(containing->start, containing->end), QStringLiteral("one 2 t"));
    EXPECT_EQ(story.text(later->start, later->end), QStringLiteral("four"));
    EXPECT_EQ(story.text(nextParagraph->start, nextParagraph->end), QStringLiteral("after\r"));
}

// Edits the in-place path leaves to the general edit: the XML shows it by the
// runs it split or the revisions it wrote.
struct GeneralCase {
    const char* name;
    std::string body;
    const char* hit;
    QString with;
    bool tracked;
    const char* expectedView;
    std::string expected;
};

class GeneralEdit : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(GeneralEdit, IsNotDoneInPlace)
{
    const GeneralCase& c = GetParam();
    WordXml xml(c.body);
    StoryText& story = xml.story();
    // Every case sets revisions with author "A" and a fixed UTC time, so the attributes the
    // Tracked case writes can be compared exactly; only the tracked flag differs between cases.
    story.setRevisions({c.tracked, QStringLiteral("A"), QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC), nullptr});
    const QString hit = QString::fromUtf8(c.hit);
    const int start = offsetOf(story, hit);
    ASSERT_TRUE(story.replace(start, start + static_cast<int>(hit.size()), c.with));
    EXPECT_EQ(visible(xml.view()), QString::fromUtf8(c.expectedView));
    EXPECT_EQ(xml.bodyXml(), c.expected);
}

// Each case falls outside the in-place path for one reason. The hit may span runs of different
// formatting, or the new text may hold a tab that needs its own w:tab. The edit may empty an
// element, the element's edge blanks may be hidden without xml:space, or the edit may be tracked.
// In the last case the run carries a formatting revision, and the new run gets the bold but not
// the w:rPrChange.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneralEdit,
    ::testing::Values(
        GeneralCase{"OverTwoRuns", bodyWith("<w:r><w:t>ab</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>cd</w:t></w:r>"), "bc",
                    QStringLiteral("X"), false, "aXd¶after¶",
                    bodyWith("<w:r><w:t>a</w:t></w:r><w:r><w:t>X</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>d</w:t></w:r>")},
        GeneralCase{"WithATab", bodyWith("<w:r><w:t>abc</w:t></w:r>"), "b", QStringLiteral("\t"), false, "a→c¶after¶",
                    bodyWith("<w:r><w:t>a</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>c</w:t></w:r>")},
        GeneralCase{"EmptyingTheElement", bodyWith("<w:r><w:t>abc</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>d</w:t></w:r>"),
                    "abc", QString(), false, "d¶after¶", bodyWith("<w:r><w:rPr><w:i/></w:rPr><w:t>d</w:t></w:r>")},
        GeneralCase{"HiddenEdgeBlanks", bodyWith("<w:r><w:t> abc </w:t></w:r>"), "c", QStringLiteral("c "), false, "abc ¶after¶",
                    bodyWith("<w:r><w:t>ab</w:t></w:r><w:r><w:t xml:space=\"preserve\">c </w:t></w:r>")},
        GeneralCase{"Tracked", bodyWith("<w:r><w:t>abc</w:t></w:r>"), "b", QStringLiteral("X"), true, "aXc¶after¶",
                    bodyWith("<w:r><w:t>a</w:t></w:r><w:del w:id=\"0\" w:author=\"A\" w:date=\"2026-01-02T03:04:00Z\"><w:r>"
                             "<w:delText>b</w:delText></w:r></w:del><w:ins w:id=\"1\" w:author=\"A\" w:date=\"2026-01-02T03:04:00Z\">"
                             "<w:r><w:t>X</w:t></w:r></w:ins><w:r><w:t>c</w:t></w:r>")},
        GeneralCase{"RunWithAFormattingRevision",
                    bodyWith("<w:r><w:rPr><w:b/><w:rPrChange w:id=\"1\" w:author=\"B\"><w:rPr/></w:rPrChange></w:rPr><w:t>abc</w:t></w:r>"),
                    "b", QStringLiteral("X"), false, "aXc¶after¶",
                    bodyWith("<w:r><w:rPr><w:b/><w:rPrChange w:id=\"1\" w:author=\"B\"><w:rPr/></w:rPrChange></w:rPr><w:t>a</w:t></w:r>"
                             "<w:r><w:rPr><w:b/></w:rPr><w:t>X</w:t></w:r>"
                             "<w:r><w:rPr><w:b/><w:rPrChange w:id=\"1\" w:author=\"B\"><w:rPr/></w:rPrChange></w:rPr><w:t>c</w:t></w:r>")}),
    [](const ::testing::TestParamInfo<GeneralCase>& info) { return std::string(info.param.name); });

} // namespace
