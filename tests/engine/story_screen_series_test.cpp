// Glossaries with Word in a host process, each story's lines sent as series
// that end after the line the story's screen says may find: every story
// comes out as the lines searched one by one in this process leave it, with
// the same rows and counts and the same calls but for one read of each
// story's text, and the lines cost no more round trips than series gathered
// without a screen. The glossaries are drawn from lines that find, that fold
// otherwise than they are written, that match case, that hold Word's codes
// or wildcards, whole words found only inside longer ones, and a line that
// finds only what a line before it put in; over a story of several scripts,
// an empty story, a document of many stories, and a story whose text Word
// does not give.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"
#include "tests/engine/recorded_word_host.h"

#include "word_fixtures.h"

#include "engine/look_in/look_in_places.h"
#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"

#include <random>

namespace scribane::testing {
namespace {

struct Line {
    const char* find;
    const char* replace;
    int type = styNormal;
    bool matchCase = false;
    bool wholeWord = false;
};

// The lines the glossaries are drawn from.
const Line Pool[] = {
    {"Katze", "KATZE"},
    {"dog", "hound"},
    // Found across the end of what a line before put in: the screen,
    // read before, says it finds nothing, and Word stops its series there.
    {"the hound", "THE HOUND"},
    // Finds only what a line before put in.
    {"hound", "HOUND"},
    {"HOUND", "Hund", styNormal, true},
    {"toys", "TOYS"},
    // Folded otherwise than written: other case, accents, ß, Greek, Cyrillic.
    {"größe", "GRÖSSE"},
    {"GRÖSSE", "x"},
    {"STRASSE", "y"},
    {"STRAẞE", "Strasse"},
    {"ΣΟΦΊΑ", "sophia"},
    {"москва", "MOSKAU"},
    {"full", "FULL"},
    // Matching case.
    {"katze", "k", styNormal, true},
    {"Katze", "Cat", styNormal, true},
    // Word's codes.
    {"^#^#", "NN"},
    {"Katze^p", "K^p"},
    {"^?atze", "Xatze"},
    // Wildcards.
    {"<[Kk]ä*chen>", "KÄTZCHEN", styWordWildcards},
    {"z[a-z]bra", "x", styWordWildcards},
    // A whole word found only inside a longer one.
    {"cate", "CATE", styNormal, false, true},
    // Nowhere.
    {"zebra", "ZEBRA"},
    {"Elefant", "E"},
    {"пингвин", "P"},
    {"xyzzy", "Q"},
};

enum class Side { InProcess, Screened, Unscreened };

class ScreenedSeries : public JobTest {
public:
    struct Outcome {
        QStringList calls;
        QStringList errors;
        QList<int> changes;
        int globalChanges = 0;
        QStringList texts;
        std::uint64_t roundTrips = 0;
    };
    enum Document { Scripts, Empty, ManyStories };

protected:
    QString write(Document document)
    {
        switch (document) {
        case Scripts:
            return makeDocument(QStringLiteral("Schrift und Größe.docx"),
                                {QStringLiteral("Die Größe der Straße ist groß; ein Kätzchen und eine Katze."),
                                 QStringLiteral("We concatenate the dog and the toys of a dog."),
                                 QStringLiteral("σοφία und Σοφία, Москва и МОСКВА."),
                                 QStringLiteral("Ｆｕｌｌ width, 12 items")});
        case Empty:
            return makeDocument(QStringLiteral("Leer.docx"), {QString()});
        case ManyStories:
            break;
        }
        const QString file = path(QStringLiteral("Viele Teile.docx"));
        word::test::allStoriesDocument().write(file);
        return file;
    }

    // Every story's text, story type by story type.
    static QStringList storyTexts(const OleObject& document)
    {
        QStringList texts;
        const OleObject stories = document.getObject(QStringLiteral("StoryRanges"));
        for (int type = 1; type <= 17; ++type) {
            const ole::OleAnswer item = stories.tryCall(QStringLiteral("Item"), {std::int32_t(type)});
            if (item.failed())
                continue;
            for (OleObject range = item.value.toObject(); range; range = range.getObject(QStringLiteral("NextStoryRange")))
                texts << QString::number(type) + u':' + range.get(QStringLiteral("Text")).toString();
        }
        return texts;
    }

    Outcome run(const QList<Line>& glossary, Document document, double version, Side side, bool textRaises = false)
    {
        const QString file = write(document);
        auto script = std::make_shared<LayerScript>();
        std::optional<RecordedHost> host;
        Outcome outcome;
        FakeReplaceJob job;
        recordWord(job, script, host, side != Side::InProcess);
        job.engine.setSeriesGuesses(side != Side::Unscreened);
        job.version = version;
        job.open(file);
        QList<TSearchLine*> lines;
        for (const Line& l : glossary) {
            TSearchLine& line = addLine(*job.settings, QString::fromUtf8(l.find), QString::fromUtf8(l.replace), l.type,
                                        l.matchCase, l.wholeWord);
            line.SetRanges((1 << liBody) | (1 << liHeaders) | (1 << liFooters));
            lines.append(&line);
        }
        script->calls.clear();
        if (textRaises)
            script->raiseAt = QStringLiteral("Text");
        const std::uint64_t trips = host ? host->connection->roundTrips() : 0;
        job.places.searchBody(job.document);
        THeaderFooterStories stories(job.document);
        TKnownSaved saved;
        EXPECT_TRUE(job.places.searchHeadersAndFooters(stories, lines, saved));
        outcome.roundTrips = host ? host->connection->roundTrips() - trips : 0;
        outcome.calls = script->calls;
        script->raiseAt.clear();
        outcome.errors = job.errors;
        for (const TSearchLine* line : lines)
            outcome.changes.append(line->ChangesCount());
        outcome.globalChanges = job.globalChanges;
        outcome.texts = storyTexts(job.document);
        job.closeWithoutSaving();
        return outcome;
    }

    // Glossaries drawn from the pool (fixed seed), and the pool in order.
    static std::vector<QList<Line>> glossaries()
    {
        std::vector<QList<Line>> drawn{QList<Line>(std::begin(Pool), std::end(Pool))};
        std::mt19937 random(20261216);
        const auto size = unsigned(std::size(Pool));
        for (int g = 0; g < 6; ++g) {
            QList<Line> glossary;
            const int count = 6 + int(random() % 30);
            for (int k = 0; k < count; ++k)
                glossary.append(Pool[random() % size]);
            drawn.push_back(glossary);
        }
        return drawn;
    }
};

std::string nameOf(qsizetype glossary, ScreenedSeries::Document document, double version, bool textRaises)
{
    return "glossary " + std::to_string(glossary) + ", document " + std::to_string(int(document)) + ", Word " +
           std::to_string(int(version)) + (textRaises ? ", its text raises" : "");
}

TEST_F(ScreenedSeries, EveryStoryComesOutAsLineByLineAndNoSeriesCostsMore)
{
    const std::vector<QList<Line>> drawn = glossaries();
    std::uint64_t screenedTrips = 0;
    std::uint64_t unscreenedTrips = 0;
    for (qsizetype g = 0; g < qsizetype(drawn.size()); ++g) {
        for (const Document document : {Scripts, Empty, ManyStories}) {
            for (const double version : {16.0, 9.0, 8.0}) {
                for (const bool textRaises : {false, true}) {
                    if (textRaises && (document != Scripts || version != 16.0))
                        continue;
                    const std::string name = nameOf(g, document, version, textRaises);
                    const QList<Line>& glossary = drawn[size_t(g)];
                    const Outcome oneByOne = run(glossary, document, version, Side::InProcess);
                    const Outcome screened = run(glossary, document, version, Side::Screened, textRaises);
                    const Outcome unscreened = run(glossary, document, version, Side::Unscreened);
                    EXPECT_EQ(screened.texts, oneByOne.texts) << name;
                    EXPECT_EQ(screened.errors, oneByOne.errors) << name;
                    EXPECT_EQ(screened.changes, oneByOne.changes) << name;
                    EXPECT_EQ(screened.globalChanges, oneByOne.globalChanges) << name;
                    qsizetype reads = 0;
                    EXPECT_EQ(withoutScreenReads(screened.calls, oneByOne.calls, &reads), oneByOne.calls) << name;
                    EXPECT_EQ(unscreened.calls, oneByOne.calls) << name;
                    EXPECT_EQ(unscreened.texts, oneByOne.texts) << name;
                    // A text Word does not give costs at most the round
                    // trip of its read.
                    EXPECT_LE(screened.roundTrips, unscreened.roundTrips + (textRaises ? reads : 0)) << name;
                    screenedTrips += screened.roundTrips;
                    unscreenedTrips += unscreened.roundTrips;
                }
            }
        }
    }
    // The screens save round trips over the table.
    EXPECT_LT(double(screenedTrips), 0.9 * double(unscreenedTrips)) << screenedTrips << " " << unscreenedTrips;
}

// The screen is read once per story, only where its lines go to Word
// together, with the Saved get where that is not known yet, and alone only
// for more lines than one series without a screen takes; with it the first
// series is as long as the story's length lets Word search it quickly.
TEST_F(ScreenedSeries, AStoryIsScreenedOnceWhereItsLinesGoTogether)
{
    struct Case {
        const char* name;
        bool inHost;
        double version;
        int paragraphs;
        bool savedKnown;
        qsizetype linesAhead;
        bool textRaises;
        // Whether a series ends after a line that finds ("cat").
        bool screened;
        qsizetype textGets;
        qsizetype seriesLength;
        std::uint64_t roundTrips;
    };
    const Case cases[] = {
        {"in this process", false, 16, 1, false, 100, false, false, 0, 4, 0},
        {"Word 10", true, 10, 1, false, 100, false, false, 0, 4, 0},
        {"a short story", true, 16, 1, false, 100, false, true, 1, 1024, 1},
        {"a short story, Saved known", true, 16, 1, true, 100, false, true, 1, 1024, 1},
        {"Saved known, one series of lines", true, 16, 1, true, 4, false, false, 0, 4, 0},
        {"Saved unknown, two lines", true, 16, 1, false, 2, false, true, 1, 1024, 1},
        {"one line", true, 16, 1, false, 1, false, false, 0, 4, 0},
        {"a story of 101,000 characters", true, 16, 1000, false, 100, false, true, 1, 128, 1},
        {"its text raises", true, 16, 1, false, 100, true, false, 1, 4, 1},
    };
    for (const Case& c : cases) {
        QStringList paragraphs;
        for (int p = 0; p < c.paragraphs; ++p)
            paragraphs << QStringLiteral("a cat and a dog ").repeated(6) + QString::number(p % 10).repeated(4);
        const QString file = makeDocument(QStringLiteral("Eine Geschichte.docx"), paragraphs);
        auto script = std::make_shared<LayerScript>();
        std::optional<RecordedHost> host;
        FakeReplaceJob job;
        recordWord(job, script, host, c.inHost);
        job.version = c.version;
        job.open(file);
        TKnownSaved saved;
        if (c.savedKnown)
            saved.keep(job.document.get(QStringLiteral("Saved")).toBool());
        TRangeSearch search(job.document.getObject(QStringLiteral("Content")), saved);
        script->calls.clear();
        if (c.textRaises)
            script->raiseAt = QStringLiteral("Text");
        const std::uint64_t trips = host ? host->connection->roundTrips() : 0;
        job.engine.screenStory(search, c.linesAhead);
        job.engine.screenStory(search, c.linesAhead);
        EXPECT_EQ(host ? host->connection->roundTrips() - trips : 0, c.roundTrips) << c.name;
        EXPECT_EQ(script->calls.count(QStringLiteral("Text")), c.textGets) << c.name;
        EXPECT_EQ(search.seriesLength(), c.seriesLength) << c.name;
        const std::unique_ptr<TSearchLine> cat = TSearchLine::create1(QStringLiteral("cat"), QStringLiteral("x"), styNormal,
                                                                      1, false, false, false, 0, 0, false, false);
        const std::unique_ptr<TSearchLine> cow = TSearchLine::create1(QStringLiteral("cow"), QStringLiteral("x"), styNormal,
                                                                      1, false, false, false, 0, 0, false, false);
        EXPECT_EQ(search.endsSeriesAfter(*cat), c.screened) << c.name;
        EXPECT_FALSE(search.endsSeriesAfter(*cow)) << c.name;
        // The Saved flag read with the text serves the first series.
        if (c.screened && !c.savedKnown) {
            EXPECT_TRUE(script->calls.contains(QStringLiteral("Saved"))) << c.name;
            EXPECT_TRUE(saved.take().has_value()) << c.name;
        }
        script->raiseAt.clear();
        job.closeWithoutSaving();
    }
}

} // namespace
} // namespace scribane::testing
