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
    // Finds only what the line before put in.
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
        job.engine.setScreenStories(side != Side::Unscreened);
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

} // namespace
} // namespace scribane::testing
