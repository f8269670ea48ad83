// The body pass: every body story and each further story of a type, every
// line in order, one change (or find) counted at a time; headers and footers
// are no body.

#include "tests/engine/job_fixture.h"

#include "word_fixtures.h"

#include "engine/body_pass.h"
#include "jobmodel/search_line.h"
#include "officedialogs/word_dialog_arguments.h"
#include "platform/ole/progid.h"

#include <atomic>

namespace scribane::testing {
namespace {

using ole::OleObject;

// Each test gets a fresh copy of the all-stories document, opened in a new Word application, and
// TearDown closes it with 0 (Word's do-not-save value), so what one test changes never reaches the
// next.
class BodyPass : public JobTest {
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        file = path(QStringLiteral("stories.docx"));
        word::test::allStoriesDocument().write(file);
        application = ole::createOleObject(QStringLiteral("Word.Application"));
        // Documents.Open hands back the document object that every pass in these tests works on
        // and that story() reads from.
        document = application.getObject(QStringLiteral("Documents")).call(QStringLiteral("Open"), {file}).toObject();
    }
    void TearDown() override
    {
        // The document is closed before the application quits, and only then is the job fixture
        // torn down.
        document.call(QStringLiteral("Close"), {std::int32_t(0)});
        application.call(QStringLiteral("Quit"));
        JobTest::TearDown();
    }
    // StoryRanges.Item(type) gives the first story of a Word story type (1 main text, 2 footnotes,
    // 3 endnotes, 4 comments, 5 text frames), and each NextStoryRange step moves to a further
    // story of that type, so story(5, 1) is the second text frame.
    QString story(int type, int index = 0)
    {
        OleObject range = document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
        for (int i = 0; i < index; ++i)
            range = range.getObject(QStringLiteral("NextStoryRange"));
        return range.get(QStringLiteral("Text")).toString();
    }

    QString file;
    OleObject application;
    OleObject document;
    // Scan counts land here only when a test points pass.flags at this member.
    TJobStatusFlags flags;
};

TEST_F(BodyPass, ReplacesInEveryBodyStoryAndCountsEachChange)
{
    auto settings = newSettings();
    TSearchLine& alpha = addLine(*settings, QStringLiteral("alpha"), QStringLiteral("omega"));
    // The upper-case BETA finds nothing, as the failure message says: the line matches case, and
    // the document holds only lower-case "beta".
    TSearchLine& beta = addLine(*settings, QStringLiteral("BETA"), QStringLiteral("gamma"), 0, true);
    TBodyPass pass;
    pass.fileName = file;
    pass.flags = &flags;
    // run returns the changes summed over all lines, here six, one "alpha" in each of the six body
    // stories checked below.
    EXPECT_EQ(pass.run(document, *settings), 6);
    EXPECT_EQ(alpha.ChangesCount(), 6);
    EXPECT_EQ(beta.ChangesCount(), 0) << "match case";
    EXPECT_GE(flags.scans, 6 + 6);
    EXPECT_TRUE(story(1).contains(QStringLiteral("omega beta"))) << story(1).toStdString();
    EXPECT_TRUE(story(2).contains(QStringLiteral("fn omega")));
    EXPECT_TRUE(story(3).contains(QStringLiteral("en omega")));
    EXPECT_TRUE(story(4).contains(QStringLiteral("cm omega")));
    // Type 5 holds two stories, and both are reached, so the pass follows NextStoryRange itself
    // and does not stop at Item(type).
    EXPECT_TRUE(story(5, 0).contains(QStringLiteral("omega")));
    EXPECT_TRUE(story(5, 1).contains(QStringLiteral("omega")));
    // Headers and footers are places of their own.
    OleObject header = document.getObject(QStringLiteral("Sections"))
                           .call(QStringLiteral("Item"), {std::int32_t(1)})
                           .toObject()
                           .getObject(QStringLiteral("Headers"))
                           .call(QStringLiteral("Item"), {std::int32_t(1)})
                           .toObject();
    // The header still reads "alpha", which shows the body pass never enters header stories.
    EXPECT_TRUE(header.getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString().contains(QStringLiteral("alpha")));
}

TEST_F(BodyPass, SearchOnlyCountsFindsAndChangesNothing)
{
    auto settings = newSettings();
    TSearchLine& alpha = addLine(*settings, QStringLiteral("alpha"), QStringLiteral("omega"));
    TBodyPass pass;
    pass.fileName = file;
    // With justFind set, each match is counted as a change but nothing is replaced, so Word still
    // reports the document as Saved.
    pass.justFind = true;
    EXPECT_EQ(pass.run(document, *settings), 6);
    EXPECT_EQ(alpha.ChangesCount(), 6);
    EXPECT_TRUE(story(1).contains(QStringLiteral("alpha beta")));
    EXPECT_TRUE(document.get(QStringLiteral("Saved")).toBool());
}

TEST_F(BodyPass, LinesRunInOrderOnEachOthersResults)
{
    auto settings = newSettings();
    // This first line turns "alpha beta" into "beta beta", which only then gives the second line
    // its single match.
    addLine(*settings, QStringLiteral("alpha"), QStringLiteral("beta"));
    TSearchLine& second = addLine(*settings, QStringLiteral("beta beta"), QStringLiteral("two"));
    // In wildcard mode, "<[a-z]{2}>" matches two-letter whole words and "^&" stands for the found
    // text, so "fn" becomes "fn!". "two" has three letters and is not matched.
    TSearchLine& wildcards = addLine(*settings, QStringLiteral("<[a-z]{2}>"), QStringLiteral("^&!"), 1);
    TBodyPass pass;
    pass.fileName = file;
    pass.run(document, *settings);
    EXPECT_EQ(second.ChangesCount(), 1);
    EXPECT_TRUE(story(1).contains(QStringLiteral("two")));
    EXPECT_TRUE(story(2).contains(QStringLiteral("fn! beta"))) << story(2).toStdString();
    EXPECT_EQ(wildcards.ChangesCount(), 3) << "fn, en, cm";
}

TEST_F(BodyPass, ReplacementsThatHoldTheFindTextEnd)
{
    auto settings = newSettings();
    // The replacement holds the find text, so a pass that searched its own output again would
    // never end. Instead "alpha beta" becomes "aalphaa betaa" and the run returns.
    TSearchLine& line = addLine(*settings, QStringLiteral("a"), QStringLiteral("aa"));
    TBodyPass pass;
    pass.fileName = file;
    pass.run(document, *settings);
    EXPECT_TRUE(story(1).contains(QStringLiteral("aalphaa betaa"))) << story(1).toStdString();
    EXPECT_GT(line.ChangesCount(), 0);
}

TEST_F(BodyPass, FormattingToFindNarrowsTheLineAndPatternLinesAreLeftAlone)
{
    auto settings = newSettings();
    TSearchLine& italic = addLine(*settings, QStringLiteral("alpha"), QStringLiteral("omega"));
    // An Italic font setting narrows the line to italic text, and no "alpha" in the document is
    // italic, so nothing changes.
    italic.SearchOfficeDlgAttr()->Arguments<officedialogs::TWordFormatFontArgs>()->SetOfficeValue("Italic", ole::OleVariant(true));
    // The Perl-regex line would match "alpha", yet it counts 0: the body pass leaves such lines
    // alone.
    TSearchLine& perl = addLine(*settings, QStringLiteral("al(p)ha"), QStringLiteral("x"), styPerlRegex);
    TBodyPass pass;
    pass.fileName = file;
    EXPECT_EQ(pass.run(document, *settings), 0);
    EXPECT_EQ(italic.ChangesCount(), 0);
    EXPECT_EQ(perl.ChangesCount(), 0);
    EXPECT_TRUE(story(1).contains(QStringLiteral("alpha beta")));

    // Italic false narrows the line to non-italic text, which every "alpha" is, so the same pass
    // now makes six changes.
    italic.SearchOfficeDlgAttr()->Arguments<officedialogs::TWordFormatFontArgs>()->SetOfficeValue("Italic", ole::OleVariant(false));
    EXPECT_EQ(pass.run(document, *settings), 6) << "the text is not italic";
}

TEST_F(BodyPass, StopsWhenTheJobMustStop)
{
    auto settings = newSettings();
    TSearchLine& line = addLine(*settings, QStringLiteral("alpha"), QStringLiteral("omega"));
    std::atomic<int> checks{0};
    TBodyPass pass;
    pass.fileName = file;
    // checkTerminated is polled during the run; once it returns true on its fourth call the pass
    // stops with fewer than six changes made.
    pass.checkTerminated = [&checks] { return ++checks > 3; };
    pass.run(document, *settings);
    EXPECT_LT(line.ChangesCount(), 6);
}

} // namespace
} // namespace scribane::testing
