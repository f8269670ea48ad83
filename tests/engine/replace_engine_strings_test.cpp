// The replace engine on texts Word does not search: plain and pattern lines,
// the prompt, link addresses written with spaces or "%20", the link report
// and the change count.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "platform/pcre/perl_regex.h"

namespace scribane::testing {
namespace {

// Each test gets a fresh instance of this fixture, so `job` starts with no lines, counts or
// answers; tests whose cases must not see each other's state build their own FakeReplaceJob
// instead.
class ReplaceEngineStrings : public JobTest {
protected:
    // Shared by every case of a test: lines added by one case stay in the job, and its counters
    // add up across cases.
    FakeReplaceJob job;
};

TEST_F(ReplaceEngineStrings, PlainAndPatternLines)
{
    struct Case {
        const char* name;
        QString find;
        QString replace;
        // A search-type constant such as styNormal, styPerlRegex or styGlyphmatch.
        int type;
        bool matchCase;
        QString value;
        bool changed;
        // The expected text after the call; it equals `value` whenever `changed` is false.
        QString result;
        // A field prefix is read only by a line that looks in properties.
        int ranges = 1 << liCustomProperties;
    };
    // The two "[Title]cat" cases differ only in ranges. On a properties line the bracketed prefix
    // is dropped, so "cat" becomes "dog". On a hyperlink-address line it is plain text matched in
    // any case, so "a [title]cat" becomes "a dog". In the backslash case the C++ literal holds the
    // replacement \\1\, which goes in verbatim, so "a/b" becomes a\\1\b rather than a group
    // reference.
    const Case cases[] = {
        {"plain, any case", QStringLiteral("cat"), QStringLiteral("dog"), styNormal, false, QStringLiteral("a CAT and a cat"), true,
         QStringLiteral("a dog and a dog")},
        {"plain, any case, beyond ASCII", QStringLiteral("é"), QStringLiteral("e"), styNormal, false, QStringLiteral("CAFÉ"), true,
         QStringLiteral("CAFe")},
        {"plain, match case", QStringLiteral("cat"), QStringLiteral("dog"), styNormal, true, QStringLiteral("a CAT"), false,
         QStringLiteral("a CAT")},
        {"plain, field prefix", QStringLiteral("[Title]cat"), QStringLiteral("dog"), styNormal, false, QStringLiteral("cat"), true,
         QStringLiteral("dog")},
        {"plain, a bracketed start outside properties", QStringLiteral("[Title]cat"), QStringLiteral("dog"), styNormal,
         false, QStringLiteral("a [title]cat"), true, QStringLiteral("a dog"), 1 << liHyperlinkAddresses},
        {"plain, no match", QStringLiteral("cow"), QStringLiteral("dog"), styNormal, false, QStringLiteral("cat"), false,
         QStringLiteral("cat")},
        {"Perl, any case", QStringLiteral("c.t"), QStringLiteral("dog"), styPerlRegex, false, QStringLiteral("CAT cot"), true,
         QStringLiteral("dog dog")},
        {"Perl, match case", QStringLiteral("c.t"), QStringLiteral("dog"), styPerlRegex, true, QStringLiteral("CAT cot"), true,
         QStringLiteral("CAT dog")},
        {"Perl, backslashes stand for themselves", QStringLiteral("/"), QStringLiteral("\\\\1\\"), styPerlRegex, false,
         QStringLiteral("a/b"), true, QStringLiteral("a\\\\1\\b")},
        {"Perl, no match", QStringLiteral("x+"), QStringLiteral("y"), styPerlRegex, false, QStringLiteral("abc"), false,
         QStringLiteral("abc")},
        {"Glyphmatch", QStringLiteral("cat"), QStringLiteral("dog"), styGlyphmatch, false, QStringLiteral("Cat"), true,
         QStringLiteral("dog")},
    };
    // Each case adds its own line, so a line's change count can only be 0 or 1 here.
    for (const Case& c : cases) {
        TSearchLine& line = job.addLine(c.find, c.replace, c.type);
        line.SetMatch_Case(c.matchCase);
        line.SetRanges(c.ranges);
        QString value = c.value;
        // tryReplace edits `value` in place and returns whether it now differs.
        EXPECT_EQ(job.engine.tryReplace(value, line), c.changed) << c.name;
        EXPECT_EQ(value, c.result) << c.name;
        EXPECT_EQ(line.ChangesCount(), c.changed ? 1 : 0) << c.name;
    }
    // A scan is counted for every tryReplace call, whether or not it matched, so the total equals
    // the number of cases (11).
    EXPECT_EQ(job.flags.scans, int(std::size(cases)));
}

TEST_F(ReplaceEngineStrings, AJobsCompiledPatternIsUsed)
{
    TSearchLine& line = job.addLine(QStringLiteral("c.t"), QStringLiteral("dog"), styPerlRegex);
    // The pattern passed to getRegex is the one applied, not the line's "c.t". "a+" takes "aaa"
    // out of "baaa", while "cot", which "c.t" would match, stays as it was.
    line.getRegex(QStringLiteral("a+"));
    QString value = QStringLiteral("baaa cot");
    EXPECT_TRUE(job.engine.tryReplace(value, line));
    EXPECT_EQ(value, QStringLiteral("bdog cot"));
}

TEST_F(ReplaceEngineStrings, ABadPatternRaisesToThePlace)
{
    TSearchLine& line = job.addLine(QStringLiteral("(("), QStringLiteral("x"), styPerlRegex);
    QString value = QStringLiteral("((");
    // "((" is not a valid pattern. The compile failure propagates as an Exception instead of a
    // false return.
    EXPECT_THROW(job.engine.tryReplace(value, line), Exception);
}

TEST_F(ReplaceEngineStrings, PromptAnswers)
{
    struct Case {
        const char* name;
        int answer;
        // The text the user typed into the prompt; nullopt accepts the offered replacement as it
        // is.
        std::optional<QString> edit;
        bool changed;
        // "replace with the old text" edits the answer back to "a cat", which equals the input. It
        // therefore counts as no change even though the answer was Replace.
        QString result;
    };
    const Case cases[] = {
        {"replace", raReplace, std::nullopt, true, QStringLiteral("a dog")},
        {"replace as edited", raReplace, QStringLiteral("a cow"), true, QStringLiteral("a cow")},
        {"replace in file", raReplaceInFile, std::nullopt, true, QStringLiteral("a dog")},
        {"replace in the job", raReplaceAll, QStringLiteral("a pig"), true, QStringLiteral("a pig")},
        {"replace with the old text", raReplace, QStringLiteral("a cat"), false, QStringLiteral("a cat")},
        {"skip", raSkip, QStringLiteral("a cow"), false, QStringLiteral("a cat")},
        {"skip file", raSkipFile, std::nullopt, false, QStringLiteral("a cat")},
        {"always skip", raAlwaysSkip, std::nullopt, false, QStringLiteral("a cat")},
        {"cancel", raCancel, std::nullopt, false, QStringLiteral("a cat")},
    };
    for (const Case& c : cases) {
        // A fresh job per case, because some answers affect later calls on the same line, as the
        // second half of the loop checks.
        FakeReplaceJob one;
        one.fileName = QStringLiteral("/docs/a.docx");
        TSearchLine& line = one.addLine(QStringLiteral("cat"), QStringLiteral("dog"));
        line.SetPrompt(true);
        // Answers are consumed in order, one per question asked.
        one.answers = {{c.answer, c.edit}};
        QString value = QStringLiteral("a cat");
        EXPECT_EQ(one.engine.tryReplace(value, line), c.changed) << c.name;
        EXPECT_EQ(value, c.result) << c.name;
        EXPECT_EQ(line.ChangesCount(), c.changed ? 1 : 0) << c.name;
        // The line records the last answer whether or not anything changed.
        EXPECT_EQ(line.LastResponse(), c.answer) << c.name;
        // Only Cancel ends the job.
        EXPECT_EQ(one.flags.terminated.load(), c.answer == raCancel) << c.name;
        ASSERT_EQ(one.questions.size(), 1u) << c.name;
        const TReplaceQuestion& q = one.questions[0];
        // The question shows the whole text being searched, not just the match.
        EXPECT_EQ(q.found, QStringLiteral("a cat")) << c.name;
        // The offered text is the plain replacement "a dog", even in cases where the user then
        // edits it.
        EXPECT_EQ(one.replacementsOffered[0], QStringLiteral("a dog")) << c.name;
        // The extra text pairs the find and replace strings, separated by CR LF.
        EXPECT_EQ(q.extra, QStringLiteral("Find what:cat\r\nReplace with:dog")) << c.name;
        EXPECT_EQ(q.fileName, QStringLiteral("/docs/a.docx")) << c.name;
        // The search was run on a plain string here, so fromRange is false.
        EXPECT_FALSE(q.fromRange) << c.name;

        // The next text: asked again, changed without asking, or left.
        one.answers.push_back({raReplace, std::nullopt});
        QString next = QStringLiteral("cat");
        const bool again = one.engine.tryReplace(next, line);
        // Replace and Skip apply once, so the next text asks again. ReplaceInFile and ReplaceAll
        // change without asking. SkipFile, AlwaysSkip and Cancel leave the next text without
        // asking.
        const bool asks = c.answer == raReplace || c.answer == raSkip;
        const bool replaces = asks || c.answer == raReplaceInFile || c.answer == raReplaceAll;
        EXPECT_EQ(one.questions.size(), asks ? 2u : 1u) << c.name;
        // In the asking cases the queued Replace answer makes the second text change as well.
        EXPECT_EQ(again, replaces) << c.name;
    }
}

TEST_F(ReplaceEngineStrings, SkipIfIdenticalAsksNothingForNoChange)
{
    TSearchLine& line = job.addLine(QStringLiteral("cat"), QStringLiteral("cat"));
    line.SetPrompt(true);
    // The find and replace texts are identical ("cat" to "cat"), so the replacement cannot alter
    // anything and no question is put.
    line.SetSkipIfIdentical(true);
    QString value = QStringLiteral("a cat");
    EXPECT_FALSE(job.engine.tryReplace(value, line));
    EXPECT_TRUE(job.questions.empty());

    // Without it the question comes, and Replace changes nothing.
    line.SetSkipIfIdentical(false);
    job.answers = {{raReplace, std::nullopt}};
    // Replace is chosen, but the text comes out the same, so false is returned and neither the
    // line nor the job counts a change.
    EXPECT_FALSE(job.engine.tryReplace(value, line));
    EXPECT_EQ(job.questions.size(), 1u);
    EXPECT_EQ(line.ChangesCount(), 0);
    EXPECT_EQ(job.globalChanges, 0);
}

TEST_F(ReplaceEngineStrings, AddressesWithSpacesOrPercent20)
{
    struct Case {
        const char* name;
        QString find;
        QString replace;
        QString address;
        bool changed;
        QString result;
    };
    const Case cases[] = {
        {"written alike", QStringLiteral("My Docs"), QStringLiteral("Our Docs"), QStringLiteral("file:///C:/My Docs/a.docx"), true,
         QStringLiteral("file:///C:/Our Docs/a.docx")},
        {"spaces found by %20", QStringLiteral("My%20Docs"), QStringLiteral("Our%20Docs"),
         QStringLiteral("file:///C:/My Docs/a.docx"), true, QStringLiteral("file:///C:/Our Docs/a.docx")},
        {"%20 found by spaces", QStringLiteral("My Docs"), QStringLiteral("Our Docs"), QStringLiteral("http://x/My%20Docs/a.docx"),
         true, QStringLiteral("http://x/Our%20Docs/a.docx")},
        {"no match either way", QStringLiteral("Your Docs"), QStringLiteral("Our Docs"), QStringLiteral("http://x/My%20Docs"), false,
         QStringLiteral("http://x/My%20Docs")},
    };
    for (const Case& c : cases) {
        TSearchLine& line = job.addLine(c.find, c.replace);
        QString address = c.address;
        EXPECT_EQ(job.engine.tryHyperlinkReplace(address, line), c.changed) << c.name;
        EXPECT_EQ(address, c.result) << c.name;
    }
}

TEST_F(ReplaceEngineStrings, AnAddressTheUserLeftIsNotAskedAgain)
{
    TSearchLine& line = job.addLine(QStringLiteral("Docs"), QStringLiteral("Files"));
    line.SetPrompt(true);
    // Skip leaves the address as it was, and exactly one question is put for it.
    job.answers = {{raSkip, std::nullopt}};
    QString address = QStringLiteral("file:///C:/My Docs");
    EXPECT_FALSE(job.engine.tryHyperlinkReplace(address, line));
    EXPECT_EQ(address, QStringLiteral("file:///C:/My Docs"));
    EXPECT_EQ(job.questions.size(), 1u);
}

TEST_F(ReplaceEngineStrings, LinkReportRows)
{
    struct Case {
        const char* name;
        bool justFind;
        QString value;
        bool written;
        QString result;
        QStringList rows;
        QString caption;
    };
    // A search-only job writes nothing and returns false, but still reports the row it would have
    // made and captions occurrences found. A value the line does not match gets a "(no change)"
    // row. An empty value gets no row and no caption.
    const Case cases[] = {
        {"replace job", false, QStringLiteral("c:\\old\\a.doc"), true, QStringLiteral("c:\\new\\a.doc"),
         {QStringLiteral("c:\\old\\a.doc => c:\\new\\a.doc")}, QStringLiteral("At least 1 change(s) made")},
        {"search-only job", true, QStringLiteral("c:\\old\\a.doc"), false, QStringLiteral("c:\\old\\a.doc"),
         {QStringLiteral("c:\\old\\a.doc => c:\\new\\a.doc")}, QStringLiteral("At least 1 occurrence(s) found")},
        {"no change", false, QStringLiteral("c:\\x\\a.doc"), false, QStringLiteral("c:\\x\\a.doc"),
         {QStringLiteral("c:\\x\\a.doc (no change)")}, QString()},
        {"nothing to report", true, QString(), false, QString(), {}, QString()},
    };
    for (const Case& c : cases) {
        FakeReplaceJob one;
        one.settings->justfind = c.justFind;
        one.settings->SetLinkReport(true);
        // The backslashes are literal path separators on a plain line.
        TSearchLine& line = one.addLine(QStringLiteral("\\old\\"), QStringLiteral("\\new\\"));
        QString value = c.value;
        // madeChange returns whether the value was actually written.
        EXPECT_EQ(one.engine.madeChange(value, line), c.written) << c.name;
        EXPECT_EQ(value, c.result) << c.name;
        EXPECT_EQ(one.links, c.rows) << c.name;
        EXPECT_EQ(one.changesCaption, c.caption) << c.name;
    }

    // Without SetLinkReport the change is still written, but no rows are collected.
    FakeReplaceJob quiet;
    TSearchLine& line = quiet.addLine(QStringLiteral("old"), QStringLiteral("new"));
    QString value = QStringLiteral("old");
    EXPECT_TRUE(quiet.engine.madeChange(value, line));
    EXPECT_TRUE(quiet.links.isEmpty()) << "no link report asked for";
}

TEST_F(ReplaceEngineStrings, LinkReportRowsShowNoOverlapMarker)
{
    job.settings->SetLinkReport(true);
    job.settings->SetPreventOverlap(true);
    job.addLine(QStringLiteral("cat"), QStringLiteral("dog"));
    job.addLine(QStringLiteral("dog"), QStringLiteral("bird"));
    // With PreventOverlap, checkForOverlap adds one line to the two, which the count of 3
    // confirms.
    job.settings->checkForOverlap();
    ASSERT_EQ(job.settings->SearchLines()->Count(), 3);
    QString value = QStringLiteral("c:\\cat.doc");
    for (int i = 0; i < 3; ++i)
        job.engine.madeChange(value, *job.settings->SearchLine(i));
    // "cat" becomes "dog" and the later "dog" line does not turn it into "bird".
    EXPECT_EQ(value, QStringLiteral("c:\\dog.doc"));
    // The marker line adds no row of its own.
    EXPECT_EQ(job.links, QStringList({QStringLiteral("c:\\cat.doc => c:\\dog.doc"),
                                      QStringLiteral("c:\\dog.doc (no change)")}));
}

// A pattern line's replacement that a later normal line finds goes in
// through the overlap pass's marker, as a normal line's does: "cat food"
// becomes "dog food", never "bird food".
TEST_F(ReplaceEngineStrings, APatternLinesReplacementIsNotFoundAgainByALaterLine)
{
    // The same overlap guard is checked for both pattern line types.
    for (const int type : {int(styPerlRegex), int(styGlyphmatch)}) {
        SCOPED_TRACE(type);
        FakeReplaceJob one;
        one.settings->SetPreventOverlap(true);
        one.addLine(type == styPerlRegex ? QStringLiteral("c.t") : QStringLiteral("c[letter]t"),
                    QStringLiteral("dog"), type)
            .SetMatch_Case(true);
        one.addLine(QStringLiteral("dog"), QStringLiteral("bird")).SetMatch_Case(true);
        one.settings->checkForOverlap();
        ASSERT_EQ(one.settings->SearchLines()->Count(), 3);
        QString value = QStringLiteral("cat food");
        for (int i = 0; i < 3; ++i)
            one.engine.tryReplace(value, *one.settings->SearchLine(i));
        EXPECT_EQ(value, QStringLiteral("dog food"));
        // Only the first line counts a change; the line at index 1 counts none.
        EXPECT_EQ(one.settings->SearchLine(0)->ChangesCount(), 1);
        EXPECT_EQ(one.settings->SearchLine(1)->ChangesCount(), 0);
    }
}

TEST_F(ReplaceEngineStrings, CountsForTheJobAndTheCaption)
{
    TSearchLine& line = job.addLine(QStringLiteral("a"), QStringLiteral("b"));
    // Each call starts from a fresh "a", so each of the three calls makes one change.
    for (int i = 0; i < 3; ++i) {
        QString value = QStringLiteral("a");
        job.engine.tryReplace(value, line);
    }
    EXPECT_EQ(line.ChangesCount(), 3);
    // The same three changes are counted on the line, for the file and for the whole job.
    EXPECT_EQ(job.fileChanges, 3);
    EXPECT_EQ(job.globalChanges, 3);
    // The caption reflects the job-wide total.
    EXPECT_EQ(job.changesCaption, QStringLiteral("At least 3 change(s) made"));
}

} // namespace
} // namespace scribane::testing
