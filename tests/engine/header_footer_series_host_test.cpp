// One line over the headers and footers of a document: both walks are made
// first, and the line's searches of the stories that follow one another go
// to Word in a host process as one series, each running only while the ones
// before it found and changed nothing. Word gets exactly the calls the
// story-by-story search makes, in order, with the same rows, counts, texts
// and error, whatever the document's sections, links and texts, and
// wherever a call raises, a story finds or the host goes; only the round
// trips drop.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/header_footer_documents.h"
#include "tests/engine/job_fixture.h"
#include "tests/engine/recording_word_layer.h"

#include "docx_fixture.h"
#include "word_fixtures.h"

#include "engine/look_in/look_in_places.h"
#include "engine/look_in/word_calls.h"
#include "engine/replace/replace_engine.h"
#include "jobmodel/search_line.h"

#include <array>
#include <optional>
#include <random>

namespace scribane::testing {
namespace {

using ole::OleObject;
using namespace word::test;

// What the line did.
struct Outcome {
    QStringList calls;
    QStringList errors;
    QString raised;
    int changes = 0;
    QStringList texts;
    std::uint64_t roundTrips = 0;
};

// What is to happen in Word: a member raising (with a code) or the host
// going at its nth call, the document turning unsaved before one.
struct Fault {
    const char* name = "";
    QString raiseAt = {};
    ole::HResult code = ole::DISP_E_EXCEPTION;
    QString goneAt = {};
    QString dirtyAt = {};
};

class HeaderFooterSeriesHost : public JobTest {
protected:
    enum class Way { StoryByStory, InSeries };

    // `word` replaced by its capitals in the headers and footers of
    // `document` (a fresh copy), story by story as the search went before
    // the series or through searchHeadersAndFooters; `nth` the call of the
    // fault's member that it hits.
    Outcome run(const DocxBuilder& document, const QString& word, Way way, bool inHost, const Fault& fault = {},
                int nth = 0, double version = 16.0, int ranges = (1 << liHeaders) | (1 << liFooters))
    {
        const QString file = path(QStringLiteral("Kopf und Fuß.docx"));
        document.write(file);
        auto script = std::make_shared<LayerScript>();
        std::optional<RecordedHost> host;
        Outcome outcome;
        FakeReplaceJob job;
        recordWord(job, script, host, inHost);
        job.version = version;
        job.open(file);
        TSearchLine& line = job.addLine(word, word.toUpper());
        line.SetRanges(ranges);
        script->calls.clear();
        script->raiseAt = fault.raiseAt;
        script->raiseAtCall = nth;
        script->raiseCode = fault.code;
        script->goneAt = fault.goneAt;
        script->goneAtCall = nth;
        script->dirtyAt = fault.dirtyAt;
        script->dirtyAtCall = nth;
        const std::uint64_t trips = inHost ? host->connection->roundTrips() : 0;
        try {
            THeaderFooterStories stories(job.document);
            TKnownSaved saved;
            if (way == Way::InSeries)
                job.places.searchHeadersAndFooters(stories, line, saved);
            else
                storyByStory(job, stories, line, saved);
        } catch (const Exception& e) {
            outcome.raised = raisedText(e);
        }
        outcome.roundTrips = inHost ? host->connection->roundTrips() - trips : 0;
        if (!fault.goneAt.isEmpty())
            host->waitUntilServed();
        outcome.calls = script->calls;
        script->raiseAt.clear();
        script->goneAt.clear();
        script->dirtyAt.clear();
        outcome.errors = job.errors;
        outcome.changes = line.ChangesCount();
        if (fault.goneAt.isEmpty()) {
            outcome.texts = headerAndFooterTexts(job.document);
            job.closeWithoutSaving();
        }
        return outcome;
    }

    // The search as it went before its stories went in series: the walks
    // (both first where the line selects both), then each story's search on
    // its own, its error ignored but for a story that cannot be read, and
    // after each walk's stories the walk's error.
    static void storyByStory(FakeReplaceJob& job, THeaderFooterStories& stories, TSearchLine& line, TKnownSaved& saved)
    {
        QStringList collections;
        if (holdsPlace(line.Ranges(), liHeaders))
            collections << QStringLiteral("Headers");
        if (holdsPlace(line.Ranges(), liFooters))
            collections << QStringLiteral("Footers");
        if (collections.size() == 2)
            stories.walkHeadersThenFooters();
        for (const QString& collection : collections) {
            const THeaderFooterStories::TWalk& walk = stories.walk(collection);
            for (const THeaderFooterStories::TPart& part : walk.parts) {
                TRangeSearch search(part.range, saved);
                if (!part.range)
                    continue;
                try {
                    job.engine.doReplace(search, line);
                } catch (const Exception& e) {
                    search.forget();
                    rethrowIfDamaged(e);
                }
            }
            if (walk.failure)
                std::rethrow_exception(walk.failure);
        }
    }

    static void expectSame(const Outcome& made, const Outcome& before, const std::string& name)
    {
        EXPECT_EQ(made.calls, before.calls) << name;
        EXPECT_EQ(made.raised, before.raised) << name;
        EXPECT_EQ(made.errors, before.errors) << name;
        EXPECT_EQ(made.changes, before.changes) << name;
        EXPECT_EQ(made.texts, before.texts) << name;
    }
};

// Over generated documents (one to four sections, stories of their own or
// linked, first-page and even-page headers, "alpha" in some stories), for a
// line that finds nowhere or somewhere, every Word version's calls, and a
// fault at a generated call: Word in this process and in a host gets the
// calls of the story-by-story search, in order, with the same rows, count,
// texts and error; through the host never more round trips, and fewer where
// two stories follow one another.
TEST_F(HeaderFooterSeriesHost, WordGetsTheCallsOfTheStoryByStorySearch)
{
    const QString execute = QStringLiteral("Execute");
    const Fault faults[] = {
        {"nothing raises"},
        {"an Execute raises", execute},
        {"a story's copy cannot be made", QStringLiteral("Duplicate")},
        {"a story cannot be read", execute, WordDocumentDamaged},
        {"the walk raises midway", QStringLiteral("Range")},
        {"a LinkToPrevious raises", QStringLiteral("LinkToPrevious")},
        {"the document turns unsaved", {}, ole::DISP_E_EXCEPTION, {}, execute},
    };
    const double versions[] = {16.0, 11.0, 10.0, 9.0, 8.0};
    std::mt19937 random(20261216);
    int fewerTrips = 0;
    for (int d = 0; d < 24; ++d) {
        const Document generated = generatedDocument(random);
        const DocxBuilder document = docxOf(generated);
        for (const QString& word : {QStringLiteral("absent"), QStringLiteral("alpha")}) {
            const Fault& fault = faults[random() % std::size(faults)];
            const int nth = 1 + int(random() % 6);
            const double version = versions[random() % std::size(versions)];
            const int ranges = std::array{(1 << liHeaders) | (1 << liFooters), 1 << liHeaders, 1 << liFooters}[random() % 3];
            const std::string name = "document " + std::to_string(d) + " (" + std::to_string(generated.sections.size()) +
                                     " sections), " + word.toStdString() + ", " + fault.name + " at " + std::to_string(nth) +
                                     ", Word " + std::to_string(version) + ", places " + std::to_string(ranges);
            const Outcome before = run(document, word, Way::StoryByStory, false, fault, nth, version, ranges);
            const Outcome inProcess = run(document, word, Way::InSeries, false, fault, nth, version, ranges);
            const Outcome beforeInHost = run(document, word, Way::StoryByStory, true, fault, nth, version, ranges);
            const Outcome inHost = run(document, word, Way::InSeries, true, fault, nth, version, ranges);
            expectSame(inProcess, before, name);
            expectSame(inHost, before, name);
            expectSame(beforeInHost, before, name);
            EXPECT_LE(inHost.roundTrips, beforeInHost.roundTrips) << name;
            if (inHost.roundTrips < beforeInHost.roundTrips)
                ++fewerTrips;
            if (fault.raiseAt.isEmpty() && fault.dirtyAt.isEmpty() && word == QLatin1String("absent") && version != 10.0
                && before.calls.count(execute) >= 2) {
                // Nothing found: the stories' searches all go in one series.
                EXPECT_EQ(beforeInHost.roundTrips - inHost.roundTrips, before.calls.count(execute) - 1) << name;
            }
        }
    }
    EXPECT_GT(fewerTrips, 12);
}

// The host goes at a search of the series: the stories' searches after it
// go as after a host that goes at a search on its own (each raises, the
// search's row as then), and the error the line ends with is the same.
TEST_F(HeaderFooterSeriesHost, AHostGoneDuringTheSeriesEndsAsDuringOneSearch)
{
    std::mt19937 random(73);
    const Fault gone{"the host goes", {}, ole::DISP_E_EXCEPTION, QStringLiteral("Execute")};
    for (int d = 0; d < 6; ++d) {
        const DocxBuilder document = docxOf(generatedDocument(random));
        for (int nth = 1; nth <= 4; ++nth) {
            const std::string name = "document " + std::to_string(d) + ", gone at Execute " + std::to_string(nth);
            const Outcome before = run(document, QStringLiteral("absent"), Way::StoryByStory, true, gone, nth);
            const Outcome inHost = run(document, QStringLiteral("absent"), Way::InSeries, true, gone, nth);
            EXPECT_EQ(inHost.calls, before.calls) << name;
            EXPECT_EQ(inHost.errors, before.errors) << name;
            EXPECT_EQ(inHost.raised, before.raised) << name;
            EXPECT_EQ(inHost.changes, before.changes) << name;
        }
    }
}

// A document of two sections (three headers and one footer of their own,
// one footer linked, two of the second section's headers linked): searched
// story by story, each story's Execute took a round trip of its own; in
// series, the seven stories where the line finds nothing take one, after
// the two walks (3 round trips: the headers' opening with the first
// section's items; the second section's with the footers' opening and
// first section; the footers' second section) and the Saved get.
TEST_F(HeaderFooterSeriesHost, StoriesThatFindNothingShareOneRoundTrip)
{
    const Outcome before = run(allStoriesDocument(), QStringLiteral("absent"), Way::StoryByStory, true);
    const Outcome inHost = run(allStoriesDocument(), QStringLiteral("absent"), Way::InSeries, true);
    EXPECT_EQ(inHost.calls, before.calls);
    EXPECT_EQ(inHost.calls.count(QStringLiteral("Execute")), 7);
    EXPECT_EQ(before.roundTrips, 3u + 1u + 7u);
    EXPECT_EQ(inHost.roundTrips, 3u + 1u + 1u);
}

} // namespace
} // namespace scribane::testing
