// The replace engine in Word ranges: long replacements in chained passes,
// the replace modes, the error row, highlighting, and the prompt occurrence
// by occurrence.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"

#include "docx_fixture.h"
#include "word_fixtures.h"

#include "engine/replace/replacement_chunks.h"
#include "jobmodel/search_line.h"
#include "platform/rtl/exception.h"

namespace scribane::testing {
namespace {

using ole::OleObject;

// Exercises TReplaceEngine on Word ranges through a FakeReplaceJob, which holds the document, the
// search lines, the error rows, the counters and the scripted prompt answers. Each test opens a
// document, adds a TSearchLine and calls doReplace or doReplacePart on a range. It then reads the
// range text back, along with the line's ChangesCount, the error rows and the questions asked.
// Prompt tests hand out job.answers in turn, one per question. Several tests check that the line's
// boxes and prompt flag come back unchanged after a long replacement was passed in chunks.
QString repeated(char c, int count)
{
    return QString(count, QChar::fromLatin1(c));
}

// 300 characters with a paragraph code at the first cut: chunks of 114,
// 115 and 71 characters.
QString longReplacement()
{
    // 114 + 2 for "^p" + 115 + 69 = 300 characters, so the first cut falls just before the
    // paragraph code.
    return repeated('a', 114) + QStringLiteral("^p") + repeated('b', 115) + repeated('c', 69);
}
// What Word makes of it.
QString longReplacementText()
{
    // The two-character "^p" becomes one \r, so 299 characters land for every hit.
    return repeated('a', 114) + QStringLiteral("\r") + repeated('b', 115) + repeated('c', 69);
}

class ReplaceEngineRanges : public JobTest {
protected:
    void open(const QStringList& paragraphs)
    {
        // Every test that uses this helper works on the same file name, doc.docx.
        job.open(makeDocument(QStringLiteral("doc.docx"), paragraphs));
    }
    // Fetches Content afresh on each call, so every range taken this way covers the whole main
    // story, whatever an earlier call did.
    OleObject content() const { return job.document.getObject(QStringLiteral("Content")); }
    QString text() const { return content().get(QStringLiteral("Text")).toString(); }

    // Owns the engine, the opened document, the lines and the result counters that every test
    // reads.
    FakeReplaceJob job;
};

TEST_F(ReplaceEngineRanges, LongReplacementsLandWholeWithNoMarkerLeft)
{
    // The second paragraph holds runs of '#' and '!' that must come through unchanged.
    open({QStringLiteral("one cat and a cat."), QStringLiteral("Hello! ##!## stays; so does ##!#.")});
    TSearchLine& line = job.addLine(QStringLiteral("cat"), longReplacement());
    line.SetMatch_Case(true);
    line.SetWhole_Word(true);
    job.engine.doReplace(content(), line);
    // Both cats take the whole 299-character text, and the second paragraph is untouched.
    EXPECT_EQ(text(), QStringLiteral("one ") + longReplacementText() + QStringLiteral(" and a ") + longReplacementText() +
                          QStringLiteral(".\rHello! ##!## stays; so does ##!#.\r"));
    EXPECT_EQ(line.ChangesCount(), 1) << "counted once for the range";
    EXPECT_EQ(job.globalChanges, 1);
    // The document is scanned once, even though the replacement goes in over several passes.
    EXPECT_EQ(job.flags.scans, 1);
    EXPECT_TRUE(job.errors.isEmpty()) << job.errors.join(u'\n').toStdString();
    // The line is as it was for the next range.
    EXPECT_EQ(line.Search_Box(), QStringLiteral("cat"));
    // The replace box holds the whole 300-character string again, not its last chunk.
    EXPECT_EQ(line.Replace_Box(), longReplacement());
}

// Hits at the start, in a table cell and near the end of a story, and a
// replacement of many paragraphs: every hit gets it whole, each pass
// starting at the first marker left by the one before.
TEST_F(ReplaceEngineRanges, ALongReplacementOfManyParagraphsLandsWholeAtEveryHit)
{
    const QString file = path(QStringLiteral("hits.docx"));
    // The table cell is written as raw document XML between paragraphs, so one hit sits inside a
    // cell.
    word::test::DocxBuilder(word::test::para({"cat at the start"}) +
                            "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a cat in a cell</w:t></w:r></w:p></w:tc></w:tr></w:tbl>" +
                            word::test::para({"middle"}) + word::test::para({"the last cat."}))
        .write(file);
    job.open(file);
    QString replacement;
    QString expanded;
    for (int i = 0; replacement.size() < 3000; ++i) {
        replacement += QStringLiteral("line %1^p").arg(i);
        expanded += QStringLiteral("line %1\r").arg(i);
    }
    const QString before = text();
    TSearchLine& line = job.addLine(QStringLiteral("cat"), replacement);
    line.SetMatch_Case(true);
    job.engine.doReplace(content(), line);
    // QString(before) copies the const text so that replace can run on it; every cat, the one in
    // the cell included, gets the full expansion.
    EXPECT_EQ(text(), QString(before).replace(QStringLiteral("cat"), expanded));
    EXPECT_TRUE(job.errors.isEmpty()) << job.errors.join(u'\n').toStdString();
    EXPECT_EQ(line.ChangesCount(), 1);
}

TEST_F(ReplaceEngineRanges, ALongReplacementInAShapesText)
{
    const QString file = path(QStringLiteral("stories.docx"));
    word::test::allStoriesDocument().write(file);
    job.open(file);
    // Takes the text range of the first shape's frame, a story apart from the body.
    const OleObject box = job.document.getObject(QStringLiteral("Shapes"))
                              .call(QStringLiteral("Item"), {std::int32_t(1)})
                              .toObject()
                              .getObject(QStringLiteral("TextFrame"))
                              .getObject(QStringLiteral("TextRange"));
    const QString before = box.get(QStringLiteral("Text")).toString();
    ASSERT_TRUE(before.contains(QStringLiteral("alpha"))) << before.toStdString();
    TSearchLine& line = job.addLine(QStringLiteral("alpha"), longReplacement());
    job.engine.doReplace(box, line);
    // Only the shape's text changes; the passes stay inside the range they were given.
    EXPECT_EQ(box.get(QStringLiteral("Text")).toString(), QString(before).replace(QStringLiteral("alpha"), longReplacementText()));
    // The body keeps its own text.
    EXPECT_TRUE(text().startsWith(QStringLiteral("alpha beta"))) << text().toStdString();
    EXPECT_EQ(line.ChangesCount(), 1);
}

TEST_F(ReplaceEngineRanges, OnePassUpTo254Characters)
{
    open({QStringLiteral("a cat")});
    // 254 characters go in with no chunking.
    TSearchLine& line = job.addLine(QStringLiteral("cat"), repeated('x', 254));
    job.engine.doReplace(content(), line);
    EXPECT_EQ(text(), QStringLiteral("a ") + repeated('x', 254) + QStringLiteral("\r"));

    // 255 characters would be refused by Word in one pass.
    TSearchLine& longer = job.addLine(QStringLiteral("a "), repeated('y', 255));
    job.engine.doReplace(content(), longer);
    // "a " sat at the start, so the 255 y's now come before the earlier x's.
    EXPECT_EQ(text(), repeated('y', 255) + repeated('x', 254) + QStringLiteral("\r"));
    EXPECT_TRUE(job.errors.isEmpty()) << job.errors.join(u'\n').toStdString();
}

TEST_F(ReplaceEngineRanges, ALongReplacementWithoutHitsMakesOnePass)
{
    open({QStringLiteral("nothing here")});
    TSearchLine& line = job.addLine(QStringLiteral("cat"), longReplacement());
    // Without a hit no continuation pass is tried: a bad chunk after the
    // first is never seen.
    line.SetReplace_Box(longReplacement() + QStringLiteral("^+"));
    job.engine.doReplace(content(), line);
    EXPECT_TRUE(job.errors.isEmpty());
    EXPECT_EQ(line.ChangesCount(), 0);
    // Saved stays true, so the document was not modified.
    EXPECT_TRUE(job.document.get(QStringLiteral("Saved")).toBool());
}

TEST_F(ReplaceEngineRanges, ARefusedLastPassLeavesNoMarker)
{
    open({QStringLiteral("a cat")});
    // "^+" is no replacement code: Word refuses the last chunk.
    const QString last = repeated('c', 25) + QStringLiteral("^+");
    // 115 + 115 + 27 = 257 characters; the refused part is the trailing 25 c's with "^+".
    TSearchLine& line = job.addLine(QStringLiteral("cat"), repeated('a', 115) + repeated('b', 115) + last);
    job.engine.doReplace(content(), line);
    // The first 230 characters land; the refused last part leaves nothing behind.
    EXPECT_EQ(text(), QStringLiteral("a ") + repeated('a', 115) + repeated('b', 115) + QStringLiteral("\r"));
    ASSERT_EQ(job.errors.size(), 1);
    // The error row names only the refused last part, not the whole replacement.
    EXPECT_TRUE(job.errors[0].endsWith(QStringLiteral("  Replace with:") + last)) << job.errors[0].toStdString();
}

TEST_F(ReplaceEngineRanges, ContinuationPassesIgnoreTheLinesOptions)
{
    open({QStringLiteral("cat! cat CAT")});
    // First only, whole word, case and highlight hold for the first pass;
    // the chunks after it land in every place the first went.
    TSearchLine& line = job.addLine(QStringLiteral("cat"), longReplacement());
    line.SetFirstOnly(true);
    line.SetHighlight(1);
    line.SetReplaceHighlightColor(0xFFFF);
    job.engine.doReplace(content(), line);
    // First only: only the first cat is replaced, and "cat" and "CAT" stay.
    EXPECT_EQ(text(), longReplacementText() + QStringLiteral("! cat CAT\r"));
    // The whole content mixes highlighted and plain text, so Word reports 9999999.
    EXPECT_EQ(content().get(QStringLiteral("HighlightColorIndex")).toInt(), 9999999) << "mixed highlight";
    OleObject inserted = content().getObject(QStringLiteral("Duplicate"));
    // Narrows a copy of the content to the 299 inserted characters.
    inserted.put(QStringLiteral("End"), std::int32_t(longReplacementText().size()));
    EXPECT_EQ(inserted.get(QStringLiteral("HighlightColorIndex")).toInt(), 7) << "every chunk highlighted";
}

TEST_F(ReplaceEngineRanges, TheLineIsRestoredWhenAPassRaises)
{
    open({QStringLiteral("a cat")});
    // The third argument is the search type; type 1 is the wildcard type in the later cases.
    TSearchLine& line = job.addLine(QStringLiteral("cat"), longReplacement(), 1);
    line.SetPrompt(true);
    line.SetLastResponse(raReplace);
    // A range of a document closed meanwhile makes the pass raise.
    const OleObject range = content();
    // Closing the document while still holding the range makes the engine's next Word call raise.
    job.closeWithoutSaving();
    EXPECT_THROW(job.engine.doReplace(range, line), Exception);
    EXPECT_EQ(line.Search_Box(), QStringLiteral("cat"));
    EXPECT_EQ(line.Replace_Box(), longReplacement());
    EXPECT_EQ(line.SearchType(), 1);
    EXPECT_TRUE(line.Prompt());
    // After the throw the line is back as it was, so a caller that catches the exception finds it
    // intact.
    EXPECT_EQ(line.LastResponse(), raReplace) << "the answer stays";
}

TEST_F(ReplaceEngineRanges, ReplaceModesByJobAndLine)
{
    // The fields are the mode inputs (search only, first only, Word version), the expected text
    // and the expected count.
    struct Case {
        const char* name;
        bool justFind;
        bool firstOnly;
        double version;
        QString text;
        int count;
    };
    const Case cases[] = {
        {"replace every hit", false, false, 16, QStringLiteral("dog dog\rdog\r"), 1},
        {"first only: one per range", false, true, 16, QStringLiteral("dog cat\rcat\r"), 1},
        {"search only", true, false, 16, QStringLiteral("cat cat\rcat\r"), 1},
        {"search only, Word 10 reads Found", true, false, 10, QStringLiteral("cat cat\rcat\r"), 1},
        {"Word 8 always replaces every hit", false, true, 8, QStringLiteral("dog dog\rdog\r"), 1},
    };
    for (const Case& c : cases) {
        // Each case gets its own job so that no document or counters carry over.
        FakeReplaceJob one;
        one.open(makeDocument(QStringLiteral("modes.docx"), {QStringLiteral("cat cat"), QStringLiteral("cat")}));
        one.settings->justfind = c.justFind;
        one.version = c.version;
        TSearchLine& line = one.addLine(QStringLiteral("cat"), QStringLiteral("dog"));
        line.SetFirstOnly(c.firstOnly);
        const OleObject range = one.document.getObject(QStringLiteral("Content"));
        // A true third argument records the change on the line; every mode counts 1 for the range.
        one.engine.doReplacePart(range, line, true);
        EXPECT_EQ(range.get(QStringLiteral("Text")).toString(), c.text) << c.name;
        EXPECT_EQ(line.ChangesCount(), c.count) << c.name;
        // The caller's range still covers the story.
        EXPECT_EQ(range.get(QStringLiteral("Start")).toInt(), 0) << c.name;
        // A second call with false must leave the count as it was, even though more hits may be
        // found.
        one.engine.doReplacePart(range, line, false);
        EXPECT_EQ(line.ChangesCount(), c.count) << c.name << ": a pass that records nothing";
    }
}

// With version 10 and no hit, no change is recorded.
TEST_F(ReplaceEngineRanges, NothingFoundIsNoChangeInWord10)
{
    open({QStringLiteral("a cat")});
    job.version = 10;
    TSearchLine& line = job.addLine(QStringLiteral("dog"), QStringLiteral("cat"));
    job.engine.doReplace(content(), line);
    EXPECT_EQ(line.ChangesCount(), 0);
}

TEST_F(ReplaceEngineRanges, AWordErrorIsOneRowWithTheRawReplacement)
{
    open({QStringLiteral("a cat")});
    // A descending range is no valid wildcard pattern.
    TSearchLine& line = job.addLine(QStringLiteral("[z-a]"), QStringLiteral("@INPUTFILE x"), 1);
    job.engine.doReplace(content(), line);
    ASSERT_EQ(job.errors.size(), 1);
    const QString row = job.errors[0];
    EXPECT_TRUE(row.startsWith(job.fileName + QStringLiteral(":   Error:"))) << row.toStdString();
    EXPECT_TRUE(row.endsWith(QStringLiteral("  For Search:[z-a]  Replace with:@INPUTFILE x"))) << row.toStdString();
    // A row longer than its fixed parts shows that Word's message is in it.
    EXPECT_GT(row.size(), (job.fileName + QStringLiteral(":   Error:  For Search:[z-a]  Replace with:@INPUTFILE x")).size())
        << "the message";
    EXPECT_EQ(line.ChangesCount(), 0);
}

TEST_F(ReplaceEngineRanges, ALineThatSkipsTheFileOrTheJobDoesNothing)
{
    open({QStringLiteral("a cat")});
    // Each answer gets its own new line; a line whose last answer already skips the file or the
    // job changes nothing in the range.
    for (int answer : {raSkipFile, raAlwaysSkip, raCancel}) {
        TSearchLine& line = job.addLine(QStringLiteral("cat"), QStringLiteral("dog"));
        line.SetLastResponse(answer);
        job.engine.doReplace(content(), line);
        EXPECT_EQ(line.ChangesCount(), 0) << answer;
    }
    EXPECT_EQ(text(), QStringLiteral("a cat\r"));
}

TEST_F(ReplaceEngineRanges, HighlightUsesTheNearestWordColour)
{
    // Each case gives the Word version, the highlight mode, a colour and the index expected.
    struct Case {
        const char* name;
        double version;
        int mode;
        int color;
        int index;
    };
    const Case cases[] = {
        {"yellow, Word 12", 12, 1, 0xFFFF, 7},
        {"green, Word 12: 4, never 11", 12, 1, 0xFF00, 4},
        {"no colour value in this Word: the index", 16, 1, 0xFF00, 4},
        {"dark blue", 16, 1, 0x800000, 9},
        {"remove", 16, 2, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        FakeReplaceJob one;
        one.open(makeDocument(QStringLiteral("highlight.docx"), {QStringLiteral("cat dog")}));
        one.version = c.version;
        TSearchLine& line = one.addLine(QStringLiteral("cat"), QStringLiteral("cow"));
        line.SetHighlight(c.mode);
        line.SetReplaceHighlightColor(c.color);
        const OleObject range = one.document.getObject(QStringLiteral("Content"));
        // Setting the content to index 3 first shows that the replacement's index is set, not
        // left.
        range.put(QStringLiteral("HighlightColorIndex"), std::int32_t(3));
        one.engine.doReplace(range, line);
        const OleObject options = one.application.getObject(QStringLiteral("Options"));
        // The engine leaves Word's default highlight index at the colour it used.
        EXPECT_EQ(options.get(QStringLiteral("DefaultHighlightColorIndex")).toInt(), c.index) << c.name;
        OleObject cow = range.getObject(QStringLiteral("Duplicate"));
        // Narrows a copy of the content to the first three characters, where "cow" landed.
        cow.put(QStringLiteral("End"), std::int32_t(3));
        EXPECT_EQ(cow.get(QStringLiteral("Text")).toString(), QStringLiteral("cow")) << c.name;
        EXPECT_EQ(cow.get(QStringLiteral("HighlightColorIndex")).toInt(), c.index) << c.name;
    }
}

TEST_F(ReplaceEngineRanges, NearestColourIndex)
{
    // Colours are read with red in the low byte; 0x800000, named dark blue above, maps to 9, and
    // near-black 0x010203 falls to 1.
    const std::pair<int, int> cases[] = {
        {0xFFFF, 7}, {0xFF00, 4}, {0x000000, 1}, {0xFFFFFF, 8}, {0x0000FF, 6},
        {0xFF0000, 2}, {0x008000, 4}, {0x010203, 1}, {0xC0C0C0, 16}, {0x808080, 15},
    };
    for (const auto& [rgb, index] : cases)
        EXPECT_EQ(TReplaceEngine::nearestColorIndex(rgb), index) << std::hex << rgb;
}

// The prompt, occurrence by occurrence.
class ReplaceEnginePrompt : public ReplaceEngineRanges {
protected:
    // A cat→dog line with prompting on; the tests that use it script job.answers.
    TSearchLine& promptedLine()
    {
        TSearchLine& line = job.addLine(QStringLiteral("cat"), QStringLiteral("dog"));
        line.SetPrompt(true);
        return line;
    }
};

TEST_F(ReplaceEnginePrompt, SkipReplaceAndReplaceInFileMakeTwoChanges)
{
    // The line does not match case, so "Cat", "cat" and "CAT" are each asked about.
    open({QStringLiteral("Cat one, cat two, CAT three.")});
    TSearchLine& line = promptedLine();
    job.answers = {{raSkip, {}}, {raReplace, {}}, {raReplaceInFile, {}}};
    job.engine.doReplace(content(), line);
    // Skip keeps "Cat", Replace gives "dog", and ReplaceInFile gives "DOG" for "CAT", in the case
    // of the text found.
    EXPECT_EQ(text(), QStringLiteral("Cat one, dog two, DOG three.\r"));
    EXPECT_EQ(line.ChangesCount(), 2);
    EXPECT_EQ(job.globalChanges, 2);
    EXPECT_EQ(line.LastResponse(), raReplaceInFile);
    ASSERT_EQ(job.questions.size(), 3u);
    const QString found[] = {QStringLiteral("Cat"), QStringLiteral("cat"), QStringLiteral("CAT")};
    // Each question carries the answer given to the one before it, raNone for the first.
    const int previous[] = {raNone, raSkip, raReplace};
    for (size_t i = 0; i < 3; ++i) {
        const TReplaceQuestion& q = job.questions[i];
        EXPECT_EQ(q.found, found[i]) << "the text found";
        EXPECT_EQ(q.extra, QStringLiteral("Find what:cat\r\nReplace with:dog"));
        EXPECT_EQ(q.fileName, job.fileName);
        EXPECT_EQ(q.lastResponse, previous[i]);
        EXPECT_TRUE(q.fromRange);
    }
    // Word was shown; screen updating follows the job's KeepVisible.
    EXPECT_TRUE(job.application.get(QStringLiteral("Visible")).toBool());
    EXPECT_FALSE(job.application.get(QStringLiteral("ScreenUpdating")).toBool());
}

TEST_F(ReplaceEnginePrompt, ReplaceInFileGoesOnWithoutAsking)
{
    open({QStringLiteral("cat cat cat cat")});
    TSearchLine& line = promptedLine();
    job.settings->SetKeepVisible(true);
    job.answers = {{raReplace, {}}, {raReplaceInFile, {}}};
    job.engine.doReplace(content(), line);
    // The two answers cover all four hits: after ReplaceInFile, hits three and four change without
    // a question, and the count reaches 4.
    EXPECT_EQ(text(), QStringLiteral("dog dog dog dog\r"));
    EXPECT_EQ(job.questions.size(), 2u);
    EXPECT_EQ(line.ChangesCount(), 4);
    EXPECT_TRUE(job.application.get(QStringLiteral("ScreenUpdating")).toBool());

    // The next range of the document is searched in one call.
    job.engine.doReplace(content(), line);
    EXPECT_EQ(job.questions.size(), 2u);
}

TEST_F(ReplaceEnginePrompt, AnEditedReplacementHoldsForItsOccurrenceOnly)
{
    open({QStringLiteral("cat cat cat")});
    TSearchLine& line = promptedLine();
    job.answers = {{raReplace, QStringLiteral("cow")}, {raReplaceInFile, QStringLiteral("pig")}};
    job.engine.doReplace(content(), line);
    // The edit "pig" that came with ReplaceInFile goes to its own occurrence only; the third
    // occurrence takes "dog".
    EXPECT_EQ(text(), QStringLiteral("cow pig dog\r"));
    ASSERT_EQ(job.replacementsOffered.size(), 2u);
    EXPECT_EQ(job.replacementsOffered[1], QStringLiteral("dog")) << "the line's own replacement again";
    EXPECT_EQ(line.Replace_Box(), QStringLiteral("dog"));
}

TEST_F(ReplaceEnginePrompt, EachLineStartsAtTheRangesBeginning)
{
    open({QStringLiteral("cat bird cat")});
    const OleObject range = content();
    TSearchLine& first = promptedLine();
    TSearchLine& second = job.addLine(QStringLiteral("bird"), QStringLiteral("fish"));
    second.SetPrompt(true);
    // The first line takes Skip and SkipFile; the third answer goes to the second line.
    job.answers = {{raSkip, {}}, {raSkipFile, {}}, {raReplace, {}}};
    job.engine.doReplace(range, first);
    // The same range object serves both lines; the first line's search has not moved its start.
    job.engine.doReplace(range, second);
    EXPECT_EQ(text(), QStringLiteral("cat fish cat\r"));
    ASSERT_EQ(job.questions.size(), 3u);
    EXPECT_EQ(job.questions[2].found, QStringLiteral("bird"));
}

TEST_F(ReplaceEnginePrompt, SkipFileEndsTheLineAndCancelStopsTheJob)
{
    open({QStringLiteral("cat cat cat")});
    TSearchLine& line = promptedLine();
    job.answers = {{raReplace, {}}, {raSkipFile, {}}};
    job.engine.doReplace(content(), line);
    EXPECT_EQ(text(), QStringLiteral("dog cat cat\r"));
    // SkipFile stays on the line, so this call asks nothing.
    job.engine.doReplace(content(), line);
    EXPECT_EQ(job.questions.size(), 2u) << "nothing more in this document";
    EXPECT_FALSE(job.flags.terminated);

    // Resets the answer so that the line is asked again and can take Cancel.
    line.SetLastResponse(raNone);
    job.answers.push_back({raCancel, {}});
    job.engine.doReplace(content(), line);
    // Cancel ends the job through flags.terminated and changes nothing more.
    EXPECT_TRUE(job.flags.terminated);
    EXPECT_EQ(text(), QStringLiteral("dog cat cat\r"));
    EXPECT_EQ(job.questions.size(), 3u);
}

TEST_F(ReplaceEnginePrompt, ASearchOnlyJobNeverReplaces)
{
    open({QStringLiteral("cat cat cat")});
    job.settings->justfind = true;
    TSearchLine& line = promptedLine();
    job.answers = {{raSkip, {}}, {raReplace, QStringLiteral("cow")}, {raReplaceInFile, {}}};
    job.engine.doReplace(content(), line);
    EXPECT_EQ(text(), QStringLiteral("cat cat cat\r"));
    EXPECT_TRUE(job.document.get(QStringLiteral("Saved")).toBool());
    // Each occurrence the user accepted counts as a find.
    EXPECT_EQ(line.ChangesCount(), 2);
    // The caption says "At least" because the search only counts the occurrences that were
    // accepted.
    EXPECT_EQ(job.changesCaption, QStringLiteral("At least 2 occurrence(s) found"));
}

TEST_F(ReplaceEnginePrompt, ALongReplacementIsAskedOncePerOccurrence)
{
    open({QStringLiteral("cat cat")});
    TSearchLine& line = job.addLine(QStringLiteral("cat"), longReplacement());
    line.SetPrompt(true);
    job.answers = {{raReplace, {}}, {raSkipFile, {}}};
    job.engine.doReplace(content(), line);
    // Skipping the rest of the file still completes the occurrence replaced.
    EXPECT_EQ(text(), longReplacementText() + QStringLiteral(" cat\r"));
    ASSERT_EQ(job.questions.size(), 2u);
    // The prompt flag is back on the line after the chunked passes.
    EXPECT_TRUE(line.Prompt());
    // The prompt shows the whole replacement, not its first chunk.
    EXPECT_EQ(job.replacementsOffered[0], longReplacement());
    EXPECT_EQ(job.questions[0].extra, QStringLiteral("Find what:cat\r\nReplace with:") + longReplacement());
}

TEST_F(ReplaceEnginePrompt, AnEditOfALongReplacementGoesInAsEdited)
{
    open({QStringLiteral("cat cat")});
    TSearchLine& line = job.addLine(QStringLiteral("cat"), longReplacement());
    line.SetPrompt(true);
    job.answers = {{raReplace, QStringLiteral("cow")}, {raReplace, {}}};
    job.engine.doReplace(content(), line);
    // The edit "cow" goes in as the first occurrence's whole replacement, and the second
    // occurrence takes the full 299 characters.
    EXPECT_EQ(text(), QStringLiteral("cow ") + longReplacementText() + QStringLiteral("\r"));
    EXPECT_EQ(line.ChangesCount(), 2);
}

} // namespace
} // namespace scribane::testing

namespace scribane::testing {
namespace {

// What a long replacement takes from its occurrence after the first chunk
// (the found text, a wildcard group) cannot reach the later passes: such a
// replacement is refused whole, with a row; a wildcard line's escapes there
// stand for their characters.
TEST_F(ReplaceEngineRanges, ALongReplacementThatCannotCarryTheFoundTextIsRefusedWhole)
{
    // Each case gives the search type, the tail after the 260-character body, whether the
    // replacement is refused, and the text that lands from the tail.
    const struct {
        const char* name;
        int searchType;
        QString tail;
        bool refused;
        QString landed;
    } cases[] = {
        {"found text, plain", 0, QStringLiteral("x^&y"), true, {}},
        {"group, wildcards", 1, QStringLiteral("x\\1y"), true, {}},
        {"escapes, wildcards", 1, QStringLiteral("\\(x\\)"), false, QStringLiteral("(x)")},
        {"found text in the first chunk", 0, QString(), false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open({QStringLiteral("a cat")});
        const QString body = repeated('a', 115) + repeated('b', 115) + repeated('c', 30);
        // An empty tail puts "^&" at the front instead, so the found text sits in the first chunk.
        const QString replacement = c.tail.isEmpty() ? QStringLiteral("^&") + body : body + c.tail;
        TSearchLine& line = job.addLine(QStringLiteral("cat"), replacement, c.searchType);
        // Clears the rows from the case before, so each case counts its own.
        job.errors.clear();
        job.engine.doReplace(content(), line);
        if (c.refused) {
            EXPECT_EQ(text(), QStringLiteral("a cat\r"));
            EXPECT_EQ(job.errors.size(), 1);
            EXPECT_EQ(line.ChangesCount(), 0);
        } else if (c.tail.isEmpty()) {
            // "^&" put the found "cat" back in place, followed by the body.
            EXPECT_EQ(text(), QStringLiteral("a cat") + body + QStringLiteral("\r"));
        } else {
            // On a wildcard line the escaped parentheses land as plain "(x)".
            EXPECT_EQ(text(), QStringLiteral("a ") + body + c.landed + QStringLiteral("\r"));
        }
        EXPECT_FALSE(text().contains(QStringLiteral("##"))) << "no marker left";
        EXPECT_EQ(line.Replace_Box(), replacement);
        // Drops this case's line and closes doc.docx unsaved, so the next case opens it fresh.
        job.settings->SearchLines()->Clear();
        job.closeWithoutSaving();
    }
}

// An edit Word refuses (too long for one occurrence) leaves that occurrence
// as it was with a row; the occurrence replaced before is whole, no marker.
TEST_F(ReplaceEnginePrompt, ARefusedEditLeavesItsOccurrenceAndNoMarker)
{
    open({QStringLiteral("cat cat")});
    TSearchLine& line = job.addLine(QStringLiteral("cat"), longReplacement());
    line.SetPrompt(true);
    // 300 z's as an edit are one text too long for Word, so that occurrence stays "cat" and gets
    // an error row.
    job.answers = {{raReplace, {}}, {raReplace, repeated('z', 300)}};
    job.engine.doReplace(content(), line);
    EXPECT_EQ(text(), longReplacementText() + QStringLiteral(" cat\r"));
    EXPECT_EQ(job.errors.size(), 1);
    // Only the first occurrence, replaced whole, counts.
    EXPECT_EQ(line.ChangesCount(), 1);
}

} // namespace
} // namespace scribane::testing
