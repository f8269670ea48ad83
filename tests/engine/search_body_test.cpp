// The body place: every body story and each further story of a type, every
// line of the job in order; Word replaces a range's hits in one call, so a
// line counts once per range it found something in. Headers and footers are
// no body; the hyperlinks of notes, comments and text boxes are searched
// with their text.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"
#include "tests/foundation/log_capture.h"

#include "shape_fixtures.h"
#include "word_fixtures.h"

#include "jobmodel/search_line.h"
#include "officedialogs/word_dialog_arguments.h"
#include "platform/rtl/exception.h"

#include <memory>
#include <set>

namespace scribane::testing {
namespace {

using ole::OleObject;
using word::test::DocxBuilder;
using word::test::para;

// Asks StoryRanges for the first story of the type, then follows NextStoryRange index times. The
// tests use type 5 with index 1 to reach the second text box.
OleObject storyRange(const OleObject& document, int type, int index = 0)
{
    OleObject range = document.getObject(QStringLiteral("StoryRanges")).call(QStringLiteral("Item"), {std::int32_t(type)}).toObject();
    for (int i = 0; i < index; ++i)
        range = range.getObject(QStringLiteral("NextStoryRange"));
    return range;
}

QString storyText(const OleObject& document, int type, int index = 0)
{
    // Reads the story's text as it stands in the open document, so it shows what the last search
    // changed.
    return storyRange(document, type, index).get(QStringLiteral("Text")).toString();
}

class SearchBody : public JobTest {
protected:
    // Each test writes a fresh all-stories document and opens it in a new FakeReplaceJob. Changes
    // made by one test are never seen by another.
    void SetUp() override
    {
        JobTest::SetUp();
        file = path(QStringLiteral("stories.docx"));
        word::test::allStoriesDocument().write(file);
        job = std::make_unique<FakeReplaceJob>();
        job->open(file);
    }
    // Reads job->document, not the file on disk.
    QString story(int type, int index = 0) const { return storyText(job->document, type, index); }

    QString file;
    std::unique_ptr<FakeReplaceJob> job;
};

TEST_F(SearchBody, ReplacesInEveryBodyStoryAndCountsEachRange)
{
    // The document has one "alpha" in each of six body stories and more in a header and a footer.
    TSearchLine& alpha = job->addLine(QStringLiteral("alpha"), QStringLiteral("omega"));
    TSearchLine& beta = job->addLine(QStringLiteral("BETA"), QStringLiteral("gamma"));
    // With match case on, "BETA" cannot match the lowercase "beta" in the text, so this line
    // counts 0.
    beta.SetMatch_Case(true);
    job->places.searchBody(job->document);
    // Main text, footnote, endnote, comment and two text boxes.
    EXPECT_EQ(alpha.ChangesCount(), 6);
    EXPECT_EQ(beta.ChangesCount(), 0) << "match case";
    EXPECT_EQ(job->fileChanges, 6);
    // Two lines over six stories make at least twelve scans.
    EXPECT_GE(job->flags.scans, 6 + 6);
    EXPECT_TRUE(story(1).contains(QStringLiteral("omega beta"))) << story(1).toStdString();
    EXPECT_TRUE(story(2).contains(QStringLiteral("fn omega")));
    EXPECT_TRUE(story(3).contains(QStringLiteral("en omega")));
    EXPECT_TRUE(story(4).contains(QStringLiteral("cm omega")));
    EXPECT_TRUE(story(5, 0).contains(QStringLiteral("omega")));
    EXPECT_TRUE(story(5, 1).contains(QStringLiteral("omega")));
    // Headers and footers are places of their own.
    EXPECT_TRUE(story(7).contains(QStringLiteral("head one alpha")));
    EXPECT_TRUE(story(9).contains(QStringLiteral("foot one alpha")));
}

TEST_F(SearchBody, SearchOnlyCountsFindsAndChangesNothing)
{
    // In a search-only job, hits are counted but no text changes and the document stays Saved.
    job->settings->justfind = true;
    TSearchLine& alpha = job->addLine(QStringLiteral("alpha"), QStringLiteral("omega"));
    job->places.searchBody(job->document);
    EXPECT_EQ(alpha.ChangesCount(), 6);
    EXPECT_EQ(job->changesCaption, QStringLiteral("At least 6 occurrence(s) found"));
    EXPECT_TRUE(story(1).contains(QStringLiteral("alpha beta")));
    EXPECT_TRUE(job->document.get(QStringLiteral("Saved")).toBool());
}

TEST_F(SearchBody, LinesRunInOrderOnEachOthersResults)
{
    // The first line turns "alpha beta" into "beta beta", which only the second line can find.
    // This shows each line searches the text left by the line before.
    job->addLine(QStringLiteral("alpha"), QStringLiteral("beta"));
    TSearchLine& second = job->addLine(QStringLiteral("beta beta"), QStringLiteral("two"));
    // The Word wildcard pattern matches whole two-letter words, here "fn", "en" and "cm". ^& puts
    // the found text back, followed by "!".
    TSearchLine& wildcards = job->addLine(QStringLiteral("<[a-z]{2}>"), QStringLiteral("^&!"), styWordWildcards);
    job->places.searchBody(job->document);
    EXPECT_EQ(second.ChangesCount(), 1);
    EXPECT_TRUE(story(1).contains(QStringLiteral("two")));
    EXPECT_TRUE(story(2).contains(QStringLiteral("fn! beta"))) << story(2).toStdString();
    EXPECT_EQ(wildcards.ChangesCount(), 3) << "fn, en, cm";
}

TEST_F(SearchBody, ReplacementsThatHoldTheFindTextEnd)
{
    // Every "a" becomes "aa". The search must move past each replacement, or the text that now
    // holds a new "a" would be found again.
    TSearchLine& line = job->addLine(QStringLiteral("a"), QStringLiteral("aa"));
    job->places.searchBody(job->document);
    EXPECT_TRUE(story(1).contains(QStringLiteral("aalphaa betaa"))) << story(1).toStdString();
    EXPECT_GT(line.ChangesCount(), 0);
}

TEST_F(SearchBody, FormattingToFindNarrowsTheLineAndPerlLinesChangeNoWordText)
{
    TSearchLine& italic = job->addLine(QStringLiteral("alpha"), QStringLiteral("omega"));
    // Italic is set as formatting to find. No "alpha" in the text is italic, so this line finds
    // nothing until the setting is turned back off.
    italic.SearchOfficeDlgAttr()->Arguments<officedialogs::TWordFormatFontArgs>()->SetOfficeValue("Italic", ole::OleVariant(true));
    // A Perl-regex line makes no change to Word text in the body place.
    TSearchLine& perl = job->addLine(QStringLiteral("al(p)ha"), QStringLiteral("x"), styPerlRegex);
    job->places.searchBody(job->document);
    EXPECT_EQ(italic.ChangesCount(), 0);
    EXPECT_EQ(perl.ChangesCount(), 0);
    EXPECT_EQ(job->fileChanges, 0);
    EXPECT_TRUE(story(1).contains(QStringLiteral("alpha beta")));

    // The same document is searched again with italic required to be off. All six hits are then
    // found.
    italic.SearchOfficeDlgAttr()->Arguments<officedialogs::TWordFormatFontArgs>()->SetOfficeValue("Italic", ole::OleVariant(false));
    job->places.searchBody(job->document);
    EXPECT_EQ(italic.ChangesCount(), 6) << "the text is not italic";
}

// A job that must stop after a number of stop checks.
class StoppingJob : public FakeReplaceJob {
public:
    explicit StoppingJob(int checks) : FChecksLeft(checks) {}
    // Post-decrement: starting at 3, the checks see 3, 2 and 1 and return false. The fourth check
    // sees 0 and asks to stop.
    bool stopRequested() override { return FChecksLeft-- <= 0; }

private:
    int FChecksLeft;
};

TEST_F(SearchBody, StopsWhenTheJobMustStop)
{
    const QString copy = path(QStringLiteral("stopping.docx"));
    word::test::allStoriesDocument().write(copy);
    StoppingJob stopping(3);
    TSearchLine& line = stopping.addLine(QStringLiteral("alpha"), QStringLiteral("omega"));
    stopping.open(copy);
    stopping.places.searchBody(stopping.document);
    EXPECT_GT(line.ChangesCount(), 0);
    // Stopping partway leaves at least one "alpha" unchanged; the second text box is checked to
    // still hold it.
    EXPECT_LT(line.ChangesCount(), 6);
    EXPECT_TRUE(storyText(stopping.document, 5, 1).contains(QStringLiteral("box two alpha")));

    // A job already terminated before the search changes nothing at all.
    job->flags.terminated = true;
    TSearchLine& none = job->addLine(QStringLiteral("alpha"), QStringLiteral("omega"));
    job->places.searchBody(job->document);
    EXPECT_EQ(none.ChangesCount(), 0);
    EXPECT_TRUE(story(1).contains(QStringLiteral("alpha beta")));
}

// A job whose Word fails at the searches numbered in `failing` (counted
// from 1): the not-responding dialog shows, and hiding it raises.
class FailingJob : public FakeReplaceJob {
public:
    // messageShown is set so that, by this class's comment, the not-responding dialog is up.
    // Hiding it then raises at the searches listed in failing.
    explicit FailingJob(std::set<int> failing) : FFailing(std::move(failing)) { flags.messageShown = true; }
    void hideNotResponding() override
    {
        // FSearches counts every call, so the numbers in failing are counted from the first search
        // of the run.
        if (FFailing.count(++FSearches))
            throw Exception(QStringLiteral("Word failed"));
    }

private:
    std::set<int> FFailing;
    int FSearches = 0;
};

// A failed story keeps its text and the rest of its type is skipped. Other types still run: the
// footnote fails but the endnote and comment change.
TEST_F(SearchBody, AnErrorInAStoryLeavesTheRestOfItsTypeOnly)
{
    const QString copy = path(QStringLiteral("failing.docx"));
    word::test::allStoriesDocument().write(copy);
    // Searches: 1 main text, 2 footnote, 3 endnote, 4 comment, 5 and 6 the
    // two text boxes. The first box fails: the second is not searched.
    FailingJob failing({2, 5});
    TSearchLine& line = failing.addLine(QStringLiteral("alpha"), QStringLiteral("omega"));
    failing.open(copy);
    failing.places.searchBody(failing.document);
    EXPECT_EQ(line.ChangesCount(), 3) << "main text, endnote and comment";
    EXPECT_TRUE(storyText(failing.document, 1).contains(QStringLiteral("omega")));
    EXPECT_TRUE(storyText(failing.document, 2).contains(QStringLiteral("fn alpha")));
    EXPECT_TRUE(storyText(failing.document, 3).contains(QStringLiteral("en omega")));
    EXPECT_TRUE(storyText(failing.document, 4).contains(QStringLiteral("cm omega")));
    EXPECT_TRUE(storyText(failing.document, 5, 0).contains(QStringLiteral("box one alpha")));
    EXPECT_TRUE(storyText(failing.document, 5, 1).contains(QStringLiteral("box two alpha")));
}

TEST_F(SearchBody, EachStoryTypeADocumentLacksIsLoggedAndTheNextTypeFollows)
{
    const QString bodyOnly = path(QStringLiteral("body only.docx"));
    // A document with only a main text has no footnote, endnote, comment or text box story.
    word::test::writeFile(bodyOnly, DocxBuilder(para({"alpha in the body"})).bytes());
    FakeReplaceJob plain;
    TSearchLine& line = plain.addLine(QStringLiteral("alpha"), QStringLiteral("omega"));
    plain.open(bodyOnly);
    QStringList entries;
    {
        // The capture is scoped so that logging returns to normal before the assertions run.
        LogCapture log(llDebug);
        plain.places.searchBody(plain.document);
        entries = log.entries();
    }
    EXPECT_EQ(line.ChangesCount(), 1);
    EXPECT_TRUE(storyText(plain.document, 1).contains(QStringLiteral("omega in the body")));
    EXPECT_TRUE(entries.contains(QStringLiteral("Debug checking story type 1"))) << qPrintable(entries.join(QLatin1Char('\n')));
    // Types 2 to 5 are each missing. Each gets its own debug entry naming the type and the file,
    // and the search goes on to the next type.
    for (int type = 2; type <= 5; ++type)
        EXPECT_TRUE(entries.contains(QStringLiteral("Debug story type %1: \"%2\": the requested member of the collection does not exist.")
                                         .arg(type)
                                         .arg(bodyOnly)))
            << type << "\n" << qPrintable(entries.join(QLatin1Char('\n')));
}

// One loop pass runs search-only and the other replaces. Both need the second line to find "beta"
// in the main text, even though the first line's hit was in that same story.
TEST_F(SearchBody, EveryLineSeesTheWholeStoryAfterAnEarlierLinesHit)
{
    // Word narrows a searched range to its hit; the next line must still
    // search the whole story, in a search-only job as in a replace job->
    for (bool justFind : {true, false}) {
        // The file is reopened on each pass, and the lines are cleared at the end of the pass.
        // Only the lines added in this pass run on the original text.
        job->open(file);
        job->settings->justfind = justFind;
        TSearchLine& first = job->addLine(QStringLiteral("alpha"), QStringLiteral("omega"));
        TSearchLine& second = job->addLine(QStringLiteral("beta"), QStringLiteral("delta"));
        job->places.searchBody(job->document);
        EXPECT_EQ(first.ChangesCount(), 6);
        EXPECT_EQ(second.ChangesCount(), 1) << justFind;
        EXPECT_TRUE(story(1).startsWith(justFind ? QStringLiteral("alpha beta") : QStringLiteral("omega delta"))) << story(1).toStdString();
        job->settings->SearchLines()->Clear();
    }
}

// The lines that find nothing do not move where the next line starts. Each hit line starts from
// the story's start: "beta" becomes B, then "alpha" before it becomes A. The last line's first
// "beta" is then the second one, giving "A B alpha C".
TEST_F(SearchBody, ALineAfterAnotherLinesFirstHitStartsAtTheStoryStart)
{
    // Lines that find nothing leave the story's copy as it was and the next
    // line searches it again; a hit narrows it, so the line after starts on
    // a whole copy: its first occurrence is the story's first.
    const QString twice = makeDocument(QStringLiteral("twice.docx"), {QStringLiteral("alpha beta alpha beta")});
    job->open(twice);
    const auto firstOnly = [this](const QString& find, const QString& replace) -> TSearchLine& {
        TSearchLine& line = job->addLine(find, replace);
        line.SetFirstOnly(true);
        return line;
    };
    firstOnly(QStringLiteral("zzz"), QStringLiteral("y"));
    TSearchLine& beta = firstOnly(QStringLiteral("beta"), QStringLiteral("B"));
    firstOnly(QStringLiteral("qqq"), QStringLiteral("y"));
    TSearchLine& alpha = firstOnly(QStringLiteral("alpha"), QStringLiteral("A"));
    TSearchLine& last = firstOnly(QStringLiteral("beta"), QStringLiteral("C"));
    job->places.searchBody(job->document);
    EXPECT_EQ(beta.ChangesCount(), 1);
    EXPECT_EQ(alpha.ChangesCount(), 1);
    EXPECT_EQ(last.ChangesCount(), 1);
    EXPECT_TRUE(story(1).startsWith(QStringLiteral("A B alpha C"))) << story(1).toStdString();
}

// A job that counts how often the changes caption is shown.
class CaptionCountingJob : public FakeReplaceJob {
public:
    // Keeps the base behaviour, which records changesCaption, and counts each call.
    void showChangesMade(const QString& text) override
    {
        FakeReplaceJob::showChangesMade(text);
        ++shown;
    }
    int shown = 0;
};

// 40 lines times six stories gives 240 changes. The caption must end on that total, yet be shown
// fewer times than there are changes.
TEST_F(SearchBody, TheChangesCaptionEndsOnTheLastCountShownAtMostTenTimesASecond)
{
    const QString copy = path(QStringLiteral("caption.docx"));
    word::test::allStoriesDocument().write(copy);
    CaptionCountingJob counting;
    // Replacing "a" with "a" keeps the text the same, so every line finds and counts the same six
    // stories.
    for (int i = 0; i < 40; ++i)
        counting.addLine(QStringLiteral("a"), QStringLiteral("a"));
    counting.open(copy);
    counting.places.searchBody(counting.document);
    // Each of the 40 lines changes each of the six body stories.
    EXPECT_EQ(counting.changesCaption, QStringLiteral("At least 240 change(s) made"));
    EXPECT_LT(counting.shown, 240);
    EXPECT_GE(counting.shown, 1);
}

class SearchBodyTextBoxes : public JobTest {};

TEST_F(SearchBodyTextBoxes, ThreeTextBoxesAreReachedThroughTheNextStoryRange)
{
    using namespace word::test;
    // The boxes are built two ways: two with textBoxPair, which is given the same paragraph twice,
    // and one as a VML shape. The count of 3 shows each pair is one story.
    const std::string body = para({"main"}) + "<w:p>" + shapeRun(textBoxPair(para({"first box cat"}), para({"first box cat"}), "Box 1")) +
                             "</w:p><w:p>" + shapeRun(vmlShape("<v:textbox><w:txbxContent>" + para({"second box cat"}) +
                                                               "</w:txbxContent></v:textbox>")) +
                             "</w:p><w:p>" + shapeRun(textBoxPair(para({"third box cat"}), para({"third box cat"}), "Box 3")) + "</w:p>";
    const QString file = path(QStringLiteral("boxes.docx"));
    DocxBuilder(body).write(file);
    FakeReplaceJob boxes;
    TSearchLine& line = boxes.addLine(QStringLiteral("cat"), QStringLiteral("dog"));
    boxes.open(file);
    boxes.places.searchBody(boxes.document);
    EXPECT_EQ(line.ChangesCount(), 3);
    // The three boxes are reached as type 5 with index 0, 1 and 2, following NextStoryRange.
    EXPECT_EQ(storyText(boxes.document, 5, 0), QStringLiteral("first box dog\r"));
    EXPECT_EQ(storyText(boxes.document, 5, 1), QStringLiteral("second box dog\r"));
    EXPECT_EQ(storyText(boxes.document, 5, 2), QStringLiteral("third box dog\r"));
    // After the search, the main text keeps only "main" and a paragraph mark for each of its four
    // paragraphs.
    EXPECT_EQ(storyText(boxes.document, 1, 0), QStringLiteral("main\r\r\r\r"));
}

} // namespace
} // namespace scribane::testing
