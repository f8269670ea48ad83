// The replace engine's one-call search with Word in a host process: the
// Found and Saved gets travel with Execute, yet Word sees exactly the calls
// it sees in this process, in the same order, for every Word version and
// whether the line finds, finds nothing, changes Saved or raises.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"
#include "tests/engine/recording_word_layer.h"
#include "tests/shell/pass_through_dispatch.h"
#include "tests/support/qt_printers.h"
#include "tests/foundation/log_capture.h"
#include "tests/platform/ole/throw_counter.h"

#include "word_fixtures.h"

#include "engine/look_in/look_in_places.h"
#include "engine/look_in/word_calls.h"
#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "platform/ole/progid.h"
#include "platform/olehost/host_connection.h"
#include "platform/olehost/host_server.h"
#include "platform/rtl/exception.h"

#include <QFileInfo>
#include <QSet>

#include <random>
#include <set>
#include <thread>

namespace scribane::testing {
namespace {

using ole::OleObject;
using ole::OleVariant;

// What a line did: the calls Word saw, the rows, the count, the text.
struct Outcome {
    QStringList calls;
    QStringList errors;
    QString raised;
    int changes = 0;
    QString text;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << "calls " << o.calls.join(u' ').toStdString() << "; errors " << o.errors.join(u'|').toStdString() << "; raised "
         << o.raised.toStdString() << "; changes " << o.changes << "; text " << o.text.toStdString();
}

class ReplaceEngineHost : public JobTest {
protected:
    struct Case {
        const char* name;
        double version;
        const char* find;
        QString raiseAt;
        QString dirtyAt;
        // The calls from Execute on.
        QStringList tail;
    };

    // One line over a fresh copy of the document, Word in this process or in a host.
    Outcome run(const Case& c, bool inHost)
    {
        const QString file = makeDocument(QStringLiteral("Größe der Katze.docx"), {QStringLiteral("a cat"), QStringLiteral("and a dog")});
        auto script = std::make_shared<LayerScript>();
        std::optional<RecordedHost> host;
        Outcome outcome;
        {
            FakeReplaceJob job;
            recordWord(job, script, host, inHost);
            job.version = c.version;
            job.open(file);
            TSearchLine& line = job.addLine(QString::fromUtf8(c.find), QStringLiteral("cow"));
            const OleObject range = job.document.getObject(QStringLiteral("Content"));
            script->calls.clear();
            script->raiseAt = c.raiseAt;
            script->dirtyAt = c.dirtyAt;
            try {
                job.engine.doReplacePart(range, line, true);
            } catch (const Exception& e) {
                outcome.raised = e.message();
            }
            outcome.calls = script->calls;
            script->raiseAt.clear();
            script->dirtyAt.clear();
            outcome.errors = job.errors;
            outcome.changes = line.ChangesCount();
            outcome.text = range.get(QStringLiteral("Text")).toString();
        }
        return outcome;
    }
};

TEST_F(ReplaceEngineHost, WordSeesTheSameCallsAsInThisProcess)
{
    const QString execute = QStringLiteral("Execute"), found = QStringLiteral("Found"), saved = QStringLiteral("Saved");
    const Case cases[] = {
        {"Word 16, found", 16, "cat", {}, {}, {execute}},
        {"Word 16, nothing found, Saved unchanged", 16, "cow", {}, {}, {execute, found, saved}},
        {"Word 16, nothing found, Saved changed", 16, "cow", {}, found, {execute, found, saved}},
        {"Word 16, Execute raises", 16, "cat", execute, {}, {execute, found, saved}},
        {"Word 16, Found raises", 16, "cow", found, {}, {execute, found}},
        {"Word 10, found", 10, "cat", {}, {}, {execute, found}},
        {"Word 10, nothing found", 10, "cow", {}, {}, {execute, found}},
        {"Word 10, Execute raises", 10, "cat", execute, {}, {execute, found}},
        {"Word 9, found", 9, "cat", {}, {}, {execute, found}},
        {"Word 9, nothing found, Saved changed", 9, "cow", {}, found, {execute, found, saved}},
        {"Word 9, Found raises", 9, "cat", found, {}, {execute, found}},
        {"Word 8, found", 8, "cat", {}, {}, {execute, saved}},
        {"Word 8, Execute raises", 8, "cat", execute, {}, {execute, saved}},
    };
    for (const Case& c : cases) {
        const Outcome inProcess = run(c, false);
        const Outcome inHost = run(c, true);
        EXPECT_EQ(inHost, inProcess) << c.name;
        const qsizetype executeAt = inProcess.calls.lastIndexOf(execute);
        ASSERT_GE(executeAt, 0) << c.name;
        EXPECT_EQ(inProcess.calls.mid(executeAt), c.tail) << c.name;
    }
}


// A glossary over the body: the lines that find nothing go to the host
// together, yet Word sees exactly the calls the lines make one by one in
// this process, and every line's rows, count and text come out the same,
// wherever in the glossary a line finds, changes Saved, raises in Execute or
// in a follow-up, or meets a posted call's error.
class GlossaryHost : public JobTest {
public:
    struct Outcome {
        QStringList calls;
        QStringList errors;
        QList<int> changes;
        QString text;
        std::uint64_t roundTrips = 0;
        bool hostGone = false;
        bool operator==(const Outcome& o) const
        {
            return calls == o.calls && errors == o.errors && changes == o.changes && text == o.text;
        }
    };
    struct Case {
        QString name;
        double version;
        QStringList words;
        QString raiseAt = {};
        int raiseAtCall = 0;
        QString dirtyAt = {};
        int dirtyAtCall = 0;
        QString goneAt = {};
        int goneAtCall = 0;
    };

protected:

    Outcome run(const Case& c, bool inHost)
    {
        const QString file = makeDocument(QStringLiteral("Glossar Größe.docx"), {QStringLiteral("a cat"), QStringLiteral("and a dog")});
        auto script = std::make_shared<LayerScript>();
        std::optional<RecordedHost> host;
        Outcome outcome;
        FakeReplaceJob job;
        recordWord(job, script, host, inHost);
        job.version = c.version;
        job.open(file);
        QList<TSearchLine*> lines;
        for (const QString& word : c.words)
            lines.append(&job.addLine(word, word.toUpper()));
        script->calls.clear();
        script->raiseAt = c.raiseAt;
        script->raiseAtCall = c.raiseAtCall;
        script->dirtyAt = c.dirtyAt;
        script->dirtyAtCall = c.dirtyAtCall;
        script->goneAt = c.goneAt;
        script->goneAtCall = c.goneAtCall;
        const std::uint64_t trips = inHost ? host->connection->roundTrips() : 0;
        job.places.searchBody(job.document);
        outcome.roundTrips = inHost ? host->connection->roundTrips() - trips : 0;
        outcome.calls = script->calls;
        script->raiseAt.clear();
        script->dirtyAt.clear();
        outcome.errors = job.errors;
        for (const TSearchLine* line : lines)
            outcome.changes.append(line->ChangesCount());
        outcome.hostGone = inHost && host->connection->isGone();
        if (outcome.hostGone)
            return outcome;
        outcome.text = job.document.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString();
        job.closeWithoutSaving();
        return outcome;
    }
};

void PrintTo(const GlossaryHost::Outcome& o, std::ostream* out)
{
    *out << "calls " << o.calls.join(u' ').toStdString() << "; errors " << o.errors.join(u'|').toStdString()
         << "; changes";
    for (const int changes : o.changes)
        *out << ' ' << changes;
    *out         << "; text " << o.text.toStdString();
}

TEST_F(GlossaryHost, WordSeesTheSameCallsAsLineByLineInThisProcess)
{
    // Five lines; "cat" and "dog" are in the document, the others not.
    const QStringList none = {QStringLiteral("cow"), QStringLiteral("pig"), QStringLiteral("hen"), QStringLiteral("owl"), QStringLiteral("elk")};
    const auto withAt = [&](int position, const QString& word) {
        QStringList words = none;
        words[position] = word;
        return words;
    };
    const QString execute = QStringLiteral("Execute"), found = QStringLiteral("Found"), saved = QStringLiteral("Saved"),
                  clear = QStringLiteral("ClearFormatting");
    // The lines at which an event comes: the first, a middle one, the last.
    const int positions[] = {0, 2, 4};
    std::vector<Case> cases;
    for (const double version : {16.0, 10.0, 9.0, 8.0}) {
        const QString v = QStringLiteral("Word %1, ").arg(version);
        cases.push_back({v + QStringLiteral("nothing found"), version, none});
        cases.push_back({v + QStringLiteral("two finds"), version, {QStringLiteral("cat"), QStringLiteral("cow"), QStringLiteral("dog"), QStringLiteral("pig"), QStringLiteral("cat")}});
        // A find, then Execute raising at the third line, Saved changing at
        // the fifth.
        cases.push_back({v + QStringLiteral("mixed"), version,
                         {QStringLiteral("cat"), QStringLiteral("cow"), QStringLiteral("pig"), QStringLiteral("hen"), QStringLiteral("owl"), QStringLiteral("elk")},
                         execute, 3, execute, 5});
        // Word 8 asks Saved after each Execute (and once before the
        // first); the others Found.
        const QString followUp = version < 9 ? saved : found;
        const int followUpBefore = version < 9 ? 1 : 0;
        for (const int at : positions) {
            const QString line = QStringLiteral("line %1: ").arg(at + 1);
            cases.push_back({v + line + QStringLiteral("finds"), version, withAt(at, QStringLiteral("cat"))});
            cases.push_back({v + line + QStringLiteral("Saved changes"), version, none, {}, 0, execute, at + 1});
            cases.push_back({v + line + QStringLiteral("Execute raises"), version, none, execute, at + 1});
            cases.push_back({v + line + QStringLiteral("a follow-up raises"), version, none, followUp, at + 1 + followUpBefore});
            // Each line posts ClearFormatting three times.
            cases.push_back({v + line + QStringLiteral("a posted call fails"), version, none, clear, 3 * at + 2});
        }
    }
    for (const Case& c : cases) {
        const Outcome inProcess = run(c, false);
        const Outcome inHost = run(c, true);
        EXPECT_EQ(inHost, inProcess) << c.name.toStdString();
        EXPECT_FALSE(inProcess.calls.isEmpty()) << c.name.toStdString();
    }
}

TEST_F(GlossaryHost, LinesThatFindNothingShareRoundTrips)
{
    QStringList none;
    for (int i = 0; i < 40; ++i)
        none.append(QStringLiteral("absent%1").arg(i));
    const Outcome inHost = run({QStringLiteral("Word 16"), 16, none}, true);
    // The story ranges and Saved cost the same; the lines go in a few series.
    const Outcome oneLine = run({QStringLiteral("Word 16, one line"), 16, {none.first()}}, true);
    EXPECT_LE(inHost.roundTrips, oneLine.roundTrips + 4);
    EXPECT_EQ(inHost.calls.count(QStringLiteral("Execute")), 40);
}

// The host going during a series ends the story as when it goes during one
// line's search: that search reports the error and raises it, and the story
// ends there (the line named is the series' first: which of its lines was
// running is not known).
TEST_F(GlossaryHost, AHostGoneDuringASeriesEndsTheStoryAsDuringOneSearch)
{
    const QStringList words = {QStringLiteral("cow"), QStringLiteral("pig"), QStringLiteral("hen"), QStringLiteral("owl")};
    const Outcome outcome = run({QStringLiteral("gone at the third line"), 16, words, {}, 0, {}, 0, QStringLiteral("Execute"), 3}, true);
    EXPECT_TRUE(outcome.hostGone);
    ASSERT_EQ(outcome.errors.size(), 1);
    EXPECT_TRUE(outcome.errors[0].endsWith(
        QStringLiteral("Error:The server threw an exception  For Search:cow  Replace with:COW")))
        << outcome.errors[0].toStdString();
    EXPECT_EQ(outcome.changes, (QList<int>{0, 0, 0, 0}));
}

// Headers and footers with a glossary: the document's headers and footers
// are walked once, each story's lines go to the host as series, and every
// line finds, counts, reports and changes what it does line by line in this
// process, whatever the lines find or raise.
class HeaderFooterHost : public JobTest {
public:
    struct Outcome {
        QStringList calls;
        QStringList errors;
        QList<int> changes;
        QStringList texts;
        // What the search raised (the walk's error).
        QString raised;
        std::uint64_t roundTrips = 0;
        // The headers and footers of their own.
        qsizetype stories = 0;
    };

protected:
    // The words as lines looking in headers and footers over a fresh copy
    // of a document of two sections (three headers and one footer of their
    // own, one footer linked); `together` through searchHeadersAndFooters,
    // else line by line; `raiseAt` a member that raises at its nth call.
    Outcome run(const QStringList& words, bool inHost, bool together, const QString& raiseAt = {}, int raiseAtCall = 0,
                ole::HResult raiseCode = ole::DISP_E_EXCEPTION)
    {
        const QString file = path(QStringLiteral("Kopf und Fuß.docx"));
        word::test::allStoriesDocument().write(file);
        auto script = std::make_shared<LayerScript>();
        std::optional<RecordedHost> host;
        Outcome outcome;
        FakeReplaceJob job;
        recordWord(job, script, host, inHost);
        job.open(file);
        QList<TSearchLine*> lines;
        for (const QString& word : words) {
            TSearchLine& line = job.addLine(word, word.toUpper());
            line.SetRanges((1 << liHeaders) | (1 << liFooters));
            lines.append(&line);
        }
        script->calls.clear();
        script->raiseAt = raiseAt;
        script->raiseAtCall = raiseAtCall;
        script->raiseCode = raiseCode;
        const std::uint64_t trips = inHost ? host->connection->roundTrips() : 0;
        if (together) {
            THeaderFooterStories stories(job.document);
            TKnownSaved saved;
            if (!job.places.searchHeadersAndFooters(stories, lines, saved))
                outcome.raised = QStringLiteral("a walk raised");
        } else {
            try {
                for (TSearchLine* line : lines) {
                    job.places.searchHeaders(job.document, *line);
                    job.places.searchFooters(job.document, *line);
                }
            } catch (const Exception& e) {
                outcome.raised = raisedText(e);
            }
        }
        outcome.roundTrips = inHost ? host->connection->roundTrips() - trips : 0;
        outcome.calls = script->calls;
        script->raiseAt.clear();
        outcome.errors = job.errors;
        for (const TSearchLine* line : lines)
            outcome.changes.append(line->ChangesCount());
        outcome.texts = headerAndFooterTexts(job.document);
        THeaderFooterStories stories(job.document);
        outcome.stories = stories.walk(QStringLiteral("Headers")).parts.size() + stories.walk(QStringLiteral("Footers")).parts.size();
        job.closeWithoutSaving();
        return outcome;
    }
};

TEST_F(HeaderFooterHost, EveryLineDoesWhatItDoesLineByLine)
{
    const QString execute = QStringLiteral("Execute");
    struct Case {
        const char* name;
        QStringList words;
        QString raiseAt = {};
        int raiseAtCall = 0;
    };
    const QStringList none = {QStringLiteral("cow"), QStringLiteral("pig"), QStringLiteral("hen"), QStringLiteral("owl"),
                              QStringLiteral("elk"), QStringLiteral("yak")};
    const Case cases[] = {
        {"nothing found", none},
        {"finds in every story and in some", {QStringLiteral("cow"), QStringLiteral("alpha"), QStringLiteral("pig"),
                                              QStringLiteral("head"), QStringLiteral("hen"), QStringLiteral("one")}},
        {"the second Execute raises", none, execute, 2},
        {"the seventh Execute raises", none, execute, 7},
    };
    for (const Case& c : cases) {
        const Outcome lineByLine = run(c.words, false, false, c.raiseAt, c.raiseAtCall);
        const Outcome inHost = run(c.words, true, true, c.raiseAt, c.raiseAtCall);
        const Outcome inProcess = run(c.words, false, true, c.raiseAt, c.raiseAtCall);
        for (const Outcome* together : {&inHost, &inProcess}) {
            EXPECT_EQ(together->raised, QString()) << c.name;
            EXPECT_EQ(together->changes, lineByLine.changes) << c.name;
            EXPECT_EQ(together->texts, lineByLine.texts) << c.name;
            EXPECT_EQ(together->errors.size(), lineByLine.errors.size()) << c.name;
            EXPECT_EQ(together->calls.count(execute), lineByLine.calls.count(execute)) << c.name;
        }
        // Word in this process or in a host sees the same calls.
        EXPECT_EQ(inHost.calls, inProcess.calls) << c.name;
        EXPECT_EQ(inHost.errors, inProcess.errors) << c.name;
    }
    // Each line searched once in each story of its own.
    const Outcome nothing = run(none, false, true);
    EXPECT_EQ(nothing.calls.count(execute), nothing.stories * none.size());
}

TEST_F(HeaderFooterHost, AnAddedLineCostsItsOwnCallsOnly)
{
    QStringList many;
    for (int i = 0; i < 41; ++i)
        many.append(QStringLiteral("absent%1").arg(i));
    const Outcome one = run({many.first()}, true, true);
    const Outcome all = run(many, true, true);
    // The sections, headers and footers are walked once whatever the lines.
    for (const char* member : {"Sections", "Headers", "Footers", "LinkToPrevious", "Range"})
        EXPECT_EQ(all.calls.count(QString::fromLatin1(member)), one.calls.count(QString::fromLatin1(member))) << member;
    // Per added line and story: its formatting cleared, its Execute and what
    // tells whether it found.
    ASSERT_GT(all.stories, 0);
    const double callsPerLineAndStory = double(all.calls.size() - one.calls.size()) / 40.0 / double(all.stories);
    EXPECT_LE(callsPerLineAndStory, 7.0);
    // The lines of a story share round trips: a few series per story, where
    // a walk for every line took dozens per line.
    EXPECT_LE(double(all.roundTrips - one.roundTrips) / 40.0, 1.0) << all.roundTrips << " " << one.roundTrips;
    EXPECT_EQ(all.changes, QList<int>(41, 0));
}

// The walk of the headers and footers posts the objects it asks for (the
// sections, each item, the headers or footers), asks each range with its
// item's LinkToPrevious, and asks a section's items in one series with the
// count of the next section's: through the host a section costs one round
// trip, and Word sees the calls it sees in this process, in the same order,
// whatever raises where. A range Word does not give leaves that story's
// text out (the items after it go in a series of their own); one that
// cannot be read, and any other error, ends the walk as before.
TEST_F(HeaderFooterHost, TheWalkPostsItsObjectsAndWordSeesTheSameCalls)
{
    struct Case {
        const char* name;
        QString raiseAt;
        int raiseAtCall = 0;
        ole::HResult code = ole::DISP_E_EXCEPTION;
    };
    const QString range = QStringLiteral("Range"), item = QStringLiteral("Item"), count = QStringLiteral("Count");
    const Case cases[] = {
        {"nothing raises", {}},
        {"the first range raises", range, 1},
        {"the second range raises", range, 2},
        {"the last header's range raises", range, 3},
        {"the footer's range raises", range, 4},
        {"every range raises", range, 0},
        {"a range that cannot be read", range, 2, WordDocumentDamaged},
        {"the last header's range cannot be read", range, 3, WordDocumentDamaged},
        {"Sections raises", QStringLiteral("Sections"), 1},
        {"the count of sections raises", count, 1},
        {"the count of headers raises", count, 2},
        {"Headers raises", QStringLiteral("Headers"), 1},
        {"the second section raises", item, 5},
        {"a header item raises", item, 3},
        {"LinkToPrevious raises", QStringLiteral("LinkToPrevious"), 2},
        {"Footers raises", QStringLiteral("Footers"), 2},
        {"the first LinkToPrevious raises", QStringLiteral("LinkToPrevious"), 1},
        {"a LinkToPrevious of the second section raises", QStringLiteral("LinkToPrevious"), 5},
        {"the count of the second section's headers raises", count, 3},
        {"the second section's last header item raises", item, 8},
        {"a footer item raises", item, 10},
        {"a range of the second section raises", range, 7},
        {"the first range cannot be read", range, 1, WordDocumentDamaged},
    };
    const QStringList words = {QStringLiteral("alpha")};
    // Line by line (each walk on its own), and the lines together (the
    // footers' walk opened with the headers' last items).
    for (const bool together : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (together ? ", lines together" : ", line by line");
            const Outcome inProcess = run(words, false, together, c.raiseAt, c.raiseAtCall, c.code);
            const Outcome inHost = run(words, true, together, c.raiseAt, c.raiseAtCall, c.code);
            EXPECT_EQ(inHost.calls, inProcess.calls) << name;
            EXPECT_EQ(inHost.raised, inProcess.raised) << name;
            EXPECT_EQ(inHost.errors, inProcess.errors) << name;
            EXPECT_EQ(inHost.changes, inProcess.changes) << name;
            EXPECT_EQ(inHost.texts, inProcess.texts) << name;
            if (!c.raiseAt.isEmpty()) {
                EXPECT_TRUE(inProcess.calls.contains(c.raiseAt)) << name;
            }
        }
    }
    // What the walks cost through the host: per walk (headers, then
    // footers) the count of sections with the first section's count of
    // headers or footers and its three items (each LinkToPrevious, with its
    // Range when it is false), then the second section's count and items:
    // 2 x 2. Then per story of its own (four
    // headers, three footers) the Find.Execute with its follow-ups, and the
    // Saved get but for the two stories after one that found nothing (the
    // Saved flag read there still holds) and those after it read unsaved
    // (only a save makes a document saved again), whose Execute goes in a
    // series with that one's: 7 - 2 + 3. With a round trip per item the
    // walks took 2 x 9; asked one by one, 47.
    const Outcome plain = run(words, true, false);
    EXPECT_EQ(plain.raised, QString());
    EXPECT_EQ(plain.changes, QList<int>{4});
    EXPECT_EQ(plain.calls.count(QStringLiteral("LinkToPrevious")), 12);
    EXPECT_EQ(plain.calls.count(range), 7);
    EXPECT_EQ(plain.calls.count(QStringLiteral("Execute")), 7);
    EXPECT_EQ(plain.roundTrips, 12u) << plain.calls.join(u' ').toStdString();
}

// Walked one after the other, the footers' walk opens (Sections and their
// count, its first section's count and items) with the headers' last
// items: one round trip less than two walks on their own, and Word sees the same calls with the same parts found, in
// this process and through the host, whatever raises where.
TEST_F(HeaderFooterHost, TheFootersWalkOpensWithTheHeadersLastItems)
{
    struct Walked {
        QStringList calls;
        qsizetype headers = -1;
        qsizetype footers = -1;
        QString failed;
        std::uint64_t roundTrips = 0;
    };
    const auto walk = [this](bool inHost, bool together, const QString& raiseAt, int raiseAtCall) {
        const QString file = path(QStringLiteral("Kopf und Fuß.docx"));
        word::test::allStoriesDocument().write(file);
        auto script = std::make_shared<LayerScript>();
        std::optional<RecordedHost> host;
        FakeReplaceJob job;
        recordWord(job, script, host, inHost);
        job.open(file);
        script->calls.clear();
        script->raiseAt = raiseAt;
        script->raiseAtCall = raiseAtCall;
        const std::uint64_t trips = inHost ? host->connection->roundTrips() : 0;
        Walked walked;
        {
            THeaderFooterStories stories(job.document);
            if (together)
                stories.walkHeadersThenFooters();
            const THeaderFooterStories::TWalk& headers = stories.walk(QStringLiteral("Headers"));
            walked.headers = headers.parts.size();
            if (headers.failure) {
                walked.failed = QStringLiteral("headers");
            } else {
                const THeaderFooterStories::TWalk& footers = stories.walk(QStringLiteral("Footers"));
                walked.footers = footers.parts.size();
                if (footers.failure)
                    walked.failed = QStringLiteral("footers");
            }
        }
        walked.roundTrips = inHost ? host->connection->roundTrips() - trips : 0;
        walked.calls = script->calls;
        script->raiseAt.clear();
        job.closeWithoutSaving();
        return walked;
    };
    const std::pair<QString, int> raising[] = {
        {QString(), 0},
        {QStringLiteral("Range"), 3},
        {QStringLiteral("Range"), 4},
        {QStringLiteral("LinkToPrevious"), 6},
        {QStringLiteral("Sections"), 2},
        {QStringLiteral("Count"), 4},
        {QStringLiteral("Footers"), 1},
    };
    for (const auto& [raiseAt, nth] : raising) {
        const std::string name = raiseAt.toStdString() + " " + std::to_string(nth);
        const Walked separately = walk(false, false, raiseAt, nth);
        for (const bool inHost : {false, true}) {
            const Walked together = walk(inHost, true, raiseAt, nth);
            EXPECT_EQ(together.calls, separately.calls) << name;
            EXPECT_EQ(together.headers, separately.headers) << name;
            EXPECT_EQ(together.footers, separately.footers) << name;
            EXPECT_EQ(together.failed, separately.failed) << name;
        }
    }
    // Per walk one round trip per section (the first with the count of
    // sections); walked together, the footers' opening and first section go
    // with the headers' last section.
    EXPECT_EQ(walk(true, false, {}, 0).roundTrips, 4u);
    EXPECT_EQ(walk(true, true, {}, 0).roundTrips, 3u);
}

// The body pass asks for the document's StoryRanges with its first Item:
// Word sees the calls it sees in this process, and an error of that get (or
// of a call posted before it) ends the pass as it did when asked alone.
TEST_F(HeaderFooterHost, TheBodyPassAsksStoryRangesWithItsFirstItem)
{
    struct Case {
        const char* name;
        QString raiseAt;
        int raiseAtCall = 0;
    };
    const Case cases[] = {
        {"nothing raises", {}},
        {"StoryRanges raises", QStringLiteral("StoryRanges"), 1},
        {"the first Item raises", QStringLiteral("Item"), 1},
        {"StoryType raises", QStringLiteral("StoryType"), 2},
        {"NextStoryRange raises", QStringLiteral("NextStoryRange"), 1},
    };
    const auto search = [this](const Case& c, bool inHost) {
        const QString file = path(QStringLiteral("Körper.docx"));
        word::test::allStoriesDocument().write(file);
        auto script = std::make_shared<LayerScript>();
        std::optional<RecordedHost> host;
        Outcome outcome;
        FakeReplaceJob job;
        recordWord(job, script, host, inHost);
        job.open(file);
        TSearchLine& line = job.addLine(QStringLiteral("alpha"), QStringLiteral("ALPHA"));
        script->calls.clear();
        script->raiseAt = c.raiseAt;
        script->raiseAtCall = c.raiseAtCall;
        const std::uint64_t trips = inHost ? host->connection->roundTrips() : 0;
        try {
            job.places.searchBody(job.document);
        } catch (const Exception& e) {
            outcome.raised = raisedText(e);
        }
        outcome.roundTrips = inHost ? host->connection->roundTrips() - trips : 0;
        outcome.calls = script->calls;
        script->raiseAt.clear();
        outcome.errors = job.errors;
        outcome.changes = {line.ChangesCount()};
        job.closeWithoutSaving();
        return outcome;
    };
    for (const Case& c : cases) {
        const Outcome inProcess = search(c, false);
        const Outcome inHost = search(c, true);
        EXPECT_EQ(inHost.calls, inProcess.calls) << c.name;
        EXPECT_EQ(inHost.raised, inProcess.raised) << c.name;
        EXPECT_EQ(inHost.errors, inProcess.errors) << c.name;
        EXPECT_EQ(inHost.changes, inProcess.changes) << c.name;
    }
    EXPECT_FALSE(search(cases[1], true).raised.isEmpty());
    // The StoryRanges get costs no round trip of its own: per story type
    // its Item and StoryType, per story the Find.Execute with its
    // follow-ups and NextStoryRange (five types, six stories), and the
    // Saved get until the document read unsaved (two stories).
    const Outcome plain = search(cases[0], true);
    EXPECT_EQ(plain.roundTrips, 24u) << plain.calls.join(u' ').toStdString();
}

// A document with the main text and the body story types of `types` (2
// footnotes, 3 endnotes, 4 comments, 5 text boxes), each holding "alpha".
word::test::DocxBuilder bodyStoriesDocument(const std::set<int>& types)
{
    std::string body = "<w:p><w:r><w:t xml:space=\"preserve\">alpha body </w:t></w:r>";
    if (types.count(2))
        body += "<w:r><w:footnoteReference w:id=\"1\"/></w:r>";
    if (types.count(3))
        body += "<w:r><w:endnoteReference w:id=\"1\"/></w:r>";
    if (types.count(4))
        body += "<w:commentRangeStart w:id=\"0\"/><w:r><w:t>x</w:t></w:r><w:commentRangeEnd w:id=\"0\"/>"
                "<w:r><w:commentReference w:id=\"0\"/></w:r>";
    body += "</w:p>";
    if (types.count(5))
        body += "<w:p><w:r><w:pict><v:shape id=\"Text Box 2\"><v:textbox><w:txbxContent>" + word::test::para({"box alpha"})
                + "</w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>";
    word::test::DocxBuilder builder(body);
    if (types.count(2))
        builder.footnotes("<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                          "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> fn alpha</w:t></w:r></w:p></w:footnote>");
    if (types.count(3))
        builder.endnotes("<w:endnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:endnote>"
                         "<w:endnote w:id=\"1\"><w:p><w:r><w:endnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> en alpha</w:t></w:r></w:p></w:endnote>");
    if (types.count(4))
        builder.comments("<w:comment w:id=\"0\" w:author=\"A\"><w:p><w:r><w:annotationRef/></w:r><w:r><w:t>cm alpha</w:t></w:r></w:p></w:comment>");
    return builder;
}

// The body pass over documents with and without each body story type:
// through the host the Item calls of the types after the one last found go
// in one series, which stops at the next type the document has (or at an
// Item error other than a missing type's), so Word sees exactly the calls
// it sees in this process, in the same order, and every row, count, text and
// logged miss comes out the same, whatever Item raises where.
// What goes wrong in a body pass: a member that raises (at its nth call,
// 0 every call) with `code`, or one at whose nth call the host goes.
struct BodyFault {
    QString name = {};
    QString raiseAt = {};
    int raiseAtCall = 0;
    ole::HResult code = ole::DISP_E_EXCEPTION;
    QString goneAt = {};
    int goneAtCall = 0;
};

class BodyStoriesHost : public JobTest {
public:
    struct Outcome {
        QStringList calls;
        QStringList errors;
        QString raised;
        int changes = 0;
        QStringList texts;
        // The debug entries of the story types asked.
        QStringList storyLog;
        std::uint64_t roundTrips = 0;
        // The round trips the Item calls went in.
        qsizetype itemTrips = 0;
        bool hostGone = false;
        // Throws on this thread (the job's) during the pass.
        std::uint64_t throws = 0;
    };
    using Fault = BodyFault;

protected:
    Outcome run(const std::set<int>& types, bool inHost, const Fault& fault = {}, std::function<bool()> stop = {})
    {
        const QString file = path(QStringLiteral("Körper und Fußnoten.docx"));
        bodyStoriesDocument(types).write(file);
        auto script = std::make_shared<LayerScript>();
        std::optional<RecordedHost> host;
        Outcome outcome;
        StoppableJob job(std::move(stop));
        recordWord(job, script, host, inHost);
        job.open(file);
        TSearchLine& line = job.addLine(QStringLiteral("alpha"), QStringLiteral("omega"));
        script->calls.clear();
        script->itemTrips.clear();
        script->raiseAt = fault.raiseAt;
        script->raiseAtCall = fault.raiseAtCall;
        script->raiseCode = fault.code;
        script->goneAt = fault.goneAt;
        script->goneAtCall = fault.goneAtCall;
        const std::uint64_t trips = inHost ? host->connection->roundTrips() : 0;
        {
            LogCapture log(llDebug);
            const std::uint64_t thrown = ole::testing::thrownOnThisThread();
            try {
                job.places.searchBody(job.document);
            } catch (const Exception& e) {
                outcome.raised = raisedText(e);
            }
            outcome.throws = ole::testing::thrownOnThisThread() - thrown;
            for (const QString& entry : log.entries())
                if (entry.contains(QStringLiteral("story type")))
                    outcome.storyLog.append(entry);
        }
        outcome.roundTrips = inHost ? host->connection->roundTrips() - trips : 0;
        outcome.calls = script->calls;
        outcome.itemTrips = QSet<std::uint64_t>(script->itemTrips.begin(), script->itemTrips.end()).size();
        script->raiseAt.clear();
        script->goneAt.clear();
        outcome.errors = job.errors;
        outcome.changes = line.ChangesCount();
        outcome.hostGone = inHost && host->connection->isGone();
        if (outcome.hostGone)
            return outcome;
        const OleObject stories = job.document.getObject(QStringLiteral("StoryRanges"));
        for (int type = 1; type <= 5; ++type) {
            const ole::OleAnswer item = stories.tryCall(QStringLiteral("Item"), {std::int32_t(type)});
            outcome.texts.append(item.failed() ? QString() : item.value.toObject().get(QStringLiteral("Text")).toString());
        }
        job.closeWithoutSaving();
        return outcome;
    }

    // Every set of the body story types after the main text.
    static std::vector<std::set<int>> everySetOfTypes()
    {
        std::vector<std::set<int>> sets;
        for (int bits = 0; bits < 16; ++bits) {
            std::set<int> types;
            for (int type = 2; type <= 5; ++type)
                if (bits & (1 << (type - 2)))
                    types.insert(type);
            sets.push_back(types);
        }
        return sets;
    }
    static std::string nameOf(const std::set<int>& types, const Fault& fault)
    {
        std::string name = "types 1";
        for (const int type : types)
            name += ',' + std::to_string(type);
        return name + (fault.name.isEmpty() ? std::string() : "; " + fault.name.toStdString());
    }

private:
    // A job that stops when `stop` says.
    class StoppableJob : public FakeReplaceJob {
    public:
        explicit StoppableJob(std::function<bool()> stop) : FStop(std::move(stop)) {}
        bool stopRequested() override { return FStop ? FStop() : FakeReplaceJob::stopRequested(); }

    private:
        std::function<bool()> FStop;
    };
};

TEST_F(BodyStoriesHost, WordSeesTheCallsItSeesInThisProcessWhateverTheDocumentHasOrItemRaises)
{
    const QString item = QStringLiteral("Item");
    std::vector<Fault> faults = {{}};
    for (int call = 1; call <= 5; ++call) {
        faults.push_back({QStringLiteral("Item %1 raises").arg(call), item, call});
        faults.push_back({QStringLiteral("Item %1 cannot be read").arg(call), item, call, WordDocumentDamaged});
    }
    faults.push_back({QStringLiteral("every Item raises"), item, 0});
    faults.push_back({QStringLiteral("StoryType raises"), QStringLiteral("StoryType"), 1});
    faults.push_back({QStringLiteral("the second story's search raises"), QStringLiteral("Execute"), 2});
    faults.push_back({QStringLiteral("the second NextStoryRange raises"), QStringLiteral("NextStoryRange"), 2});
    int damagedEnds = 0;
    for (const std::set<int>& types : everySetOfTypes()) {
        for (const Fault& fault : faults) {
            const std::string name = nameOf(types, fault);
            const Outcome inProcess = run(types, false, fault);
            const Outcome inHost = run(types, true, fault);
            EXPECT_EQ(inHost.calls, inProcess.calls) << name;
            EXPECT_EQ(inHost.raised, inProcess.raised) << name;
            EXPECT_EQ(inHost.errors, inProcess.errors) << name;
            EXPECT_EQ(inHost.changes, inProcess.changes) << name;
            EXPECT_EQ(inHost.texts, inProcess.texts) << name;
            EXPECT_EQ(inHost.storyLog, inProcess.storyLog) << name;
            if (fault.code == WordDocumentDamaged && inProcess.raised.contains(QStringLiteral("Item raised.")))
                ++damagedEnds;
        }
    }
    // An Item that cannot be read ends the document wherever it comes.
    EXPECT_GT(damagedEnds, 40);
}

// The inverse: where an Item's answer changes what comes next (a type the
// document has, an Item that raises other than a missing type does), the
// series stops there, and the calls after it go as they did one by one: a
// found story is walked (StoryType first), a story that cannot be read ends
// the document, and a further series starts at the next type.
TEST_F(BodyStoriesHost, TheCallsAfterAnItemThatAnswersOtherwiseGoAsOneByOne)
{
    const QString item = QStringLiteral("Item"), storyType = QStringLiteral("StoryType");
    // Comments only: Item 1 finds, 2 and 3 miss, 4 finds, 5 misses.
    const std::set<int> comments = {4};
    const Outcome found = run(comments, true);
    qsizetype fourth = -1;
    for (int k = 0; k < 4; ++k)
        fourth = found.calls.indexOf(item, fourth + 1);
    ASSERT_GT(fourth, 0);
    EXPECT_EQ(found.calls.mid(fourth, 2), (QStringList{item, storyType}));
    EXPECT_EQ(found.calls.count(item), 5);
    EXPECT_EQ(found.itemTrips, 3) << "Item 1; Items 2 to 4; Item 5";
    EXPECT_EQ(found.changes, 2);
    // Item 2 cannot be read: no Item after it.
    const Outcome damaged = run({}, true, {QStringLiteral("damaged"), item, 2, WordDocumentDamaged});
    EXPECT_EQ(damaged.calls.count(item), 2);
    EXPECT_EQ(damaged.raised, QStringLiteral("EOleException Item raised."));
    // Item 3 raises otherwise: a miss like any other, the series goes on.
    const Outcome raised = run({}, true, {QStringLiteral("raised"), item, 3});
    EXPECT_EQ(raised.calls.count(item), 5);
    EXPECT_EQ(raised.itemTrips, 2);
    EXPECT_TRUE(raised.storyLog.contains(QStringLiteral("Debug story type 3: Item raised."))) << raised.storyLog.join(u'\n').toStdString();
}

// What the series saves: the missing types cost one round trip where they
// cost one each, and a document with every type costs what it did.
TEST_F(BodyStoriesHost, TheMissingTypesAfterAStoryShareOneRoundTrip)
{
    for (const std::set<int>& types : everySetOfTypes()) {
        const std::string name = nameOf(types, {});
        const Outcome outcome = run(types, true);
        // Item 1 alone, then a series at each type after one found.
        qsizetype series = 1;
        for (int type = 1; type < 5; ++type)
            series += type == 1 || types.count(type) ? 1 : 0;
        EXPECT_EQ(outcome.itemTrips, series) << name;
        EXPECT_EQ(outcome.calls.count(QStringLiteral("Item")), 5) << name;
    }
    // Main text alone: Item 1, StoryType, Saved, Execute, NextStoryRange and
    // one series of Items 2 to 5, where the four Items took four; the
    // debug log asks each story's Text too.
    EXPECT_EQ(run({}, true).roundTrips, 6u + 1u);
    // Every type: per type its Item, StoryType, Execute and NextStoryRange
    // (and Text), as one by one, and the Saved get until the document read
    // unsaved after the first type's find (two).
    EXPECT_EQ(run({2, 3, 4, 5}, true).roundTrips, 5u * 5u + 2u);
}

// The host going at an Item of a series: Word saw the calls it sees one by
// one up to there (this host's Word, going on, may be asked more), and the
// rest of the types fail at once as they did.
TEST_F(BodyStoriesHost, AHostGoneInASeriesEndsItAsAtOneItem)
{
    for (const int at : {2, 3, 5}) {
        const Fault gone{QStringLiteral("gone"), {}, 0, ole::DISP_E_EXCEPTION, QStringLiteral("Item"), at};
        const Outcome inProcess = run({}, false, gone);
        const Outcome inHost = run({}, true, gone);
        EXPECT_TRUE(inHost.hostGone) << at;
        EXPECT_EQ(inHost.calls, inProcess.calls.mid(0, inHost.calls.size())) << at;
        EXPECT_GE(inHost.calls.count(QStringLiteral("Item")), at) << at;
        EXPECT_EQ(inHost.raised, QString()) << at;
        EXPECT_EQ(inHost.changes, 1) << at;
        // Every type from the series' first on logs the host's error.
        EXPECT_EQ(inHost.storyLog.filter(QStringLiteral("server threw")).size(), 4) << inHost.storyLog.join(u'\n').toStdString();
    }
}

// The stop asked for between story types: asked before a series and after
// it, no story is searched after it, through the host as in this process.
// Most documents lack most story types. With Word in a host, the answers of
// the types a document lacks (Word's own failures, which the pass expects)
// are taken as such: whatever types a document has, the job's thread throws
// nothing in the pass. The inverse: an Item's error that is not the type's
// own (one of a document that cannot be read, which stops the series) is
// still raised there, and ends the pass as in this process.
TEST_F(BodyStoriesHost, MissingTypesAreTakenWithoutAThrowOnTheJobsThread)
{
    for (const std::set<int>& types : everySetOfTypes()) {
        const Outcome outcome = run(types, true);
        EXPECT_EQ(outcome.throws, 0u) << nameOf(types, {});
        EXPECT_TRUE(outcome.raised.isEmpty()) << nameOf(types, {});
        EXPECT_EQ(outcome.texts, run(types, false).texts) << nameOf(types, {});
    }
    for (const int at : {1, 2, 3}) {
        const Fault damaged{QStringLiteral("Item %1 damaged").arg(at), QStringLiteral("Item"), at, WordDocumentDamaged};
        const Outcome inProcess = run({}, false, damaged);
        const Outcome inHost = run({}, true, damaged);
        EXPECT_FALSE(inHost.raised.isEmpty()) << nameOf({}, damaged);
        EXPECT_EQ(inHost.raised, inProcess.raised) << nameOf({}, damaged);
        EXPECT_GT(inHost.throws, 0u) << nameOf({}, damaged);
    }
}

TEST_F(BodyStoriesHost, AStopBetweenTypesSearchesNoFurtherStory)
{
    for (int checks = 0; checks <= 6; ++checks) {
        int inProcessChecks = checks, inHostChecks = checks;
        const Outcome inProcess = run({3, 5}, false, {}, [&] { return inProcessChecks-- <= 0; });
        const Outcome inHost = run({3, 5}, true, {}, [&] { return inHostChecks-- <= 0; });
        EXPECT_EQ(inHost.changes, inProcess.changes) << checks;
        EXPECT_EQ(inHost.calls.count(QStringLiteral("Execute")), inProcess.calls.count(QStringLiteral("Execute"))) << checks;
        EXPECT_EQ(inHost.texts, inProcess.texts) << checks;
    }
}

// A glossary over several documents with a body and headers and footers of
// their own. Through the host each story's lines go as series, a line's
// Execute arguments made once and taken again in every story and document;
// Word sees exactly the calls, with the same values, that the lines
// searched one by one in this process make, and every line's rows, counts
// and texts come out the same, for every Word version and wherever a line
// finds. A replacement with the document's name has the name of the
// document it goes into, never one of a document before.
class GlossaryDocuments : public JobTest {
public:
    struct Line {
        QString find;
        QString replace;
    };
    struct Outcome {
        QStringList calls;
        QStringList errors;
        QList<int> changes;
        int globalChanges = 0;
        // Per document its body's text, then its headers' and footers'.
        QList<QStringList> texts;
    };

protected:
    const QStringList documents = {QStringLiteral("Größe eins.docx"), QStringLiteral("Zweite Datei.docx"),
                                   QStringLiteral("Größe eins.docx")};

    Outcome run(const QList<Line>& glossary, double version, bool inHost)
    {
        auto script = std::make_shared<LayerScript>();
        std::optional<RecordedHost> host;
        Outcome outcome;
        FakeReplaceJob job;
        recordWord(job, script, host, inHost);
        job.version = version;
        QList<TSearchLine*> lines;
        for (const Line& l : glossary) {
            TSearchLine& line = job.addLine(l.find, l.replace);
            line.SetRanges((1 << liBody) | (1 << liHeaders) | (1 << liFooters));
            lines.append(&line);
        }
        // The same name twice: the third document is the first one's, written anew.
        for (const QString& name : documents) {
            const QString file = path(name);
            word::test::allStoriesDocument().write(file);
            job.open(file);
            script->recordValues = true;
            script->callsWithValues.append(QStringLiteral("-- ") + name);
            job.places.searchBody(job.document);
            THeaderFooterStories stories(job.document);
            TKnownSaved saved;
            EXPECT_TRUE(job.places.searchHeadersAndFooters(stories, lines, saved));
            script->recordValues = false;
            outcome.texts.append(QStringList{job.document.getObject(QStringLiteral("Content")).get(QStringLiteral("Text")).toString()}
                                 + headerAndFooterTexts(job.document));
            job.closeWithoutSaving();
        }
        outcome.calls = script->callsWithValues;
        outcome.errors = job.errors;
        for (const TSearchLine* line : lines)
            outcome.changes.append(line->ChangesCount());
        outcome.globalChanges = job.globalChanges;
        return outcome;
    }

    // The lines the glossaries are drawn from: lines that find nothing
    // (some with the document's name in their replacement), lines that find
    // in the body, in headers, in footers or everywhere, and one whose
    // replacement goes in passes.
    static QList<Line> pool()
    {
        return {
            {QStringLiteral("zebra"), QStringLiteral("ZEBRA")},
            {QStringLiteral("cow"), QStringLiteral("@INPUTFILE cow")},
            {QStringLiteral("hen"), QStringLiteral("HEN")},
            {QStringLiteral("owl"), QStringLiteral("@FULLINPUTFILENAME")},
            {QStringLiteral("yak"), QStringLiteral("YAK@INPUTEXTENSION")},
            {QStringLiteral("elk"), QStringLiteral("ELK")},
            {QStringLiteral("alpha"), QStringLiteral("@INPUTFILE-alpha")},
            {QStringLiteral("head"), QStringLiteral("Kopf")},
            {QStringLiteral("foot"), QStringLiteral("[@INPUTFILENAME]")},
            {QStringLiteral("beta"), QStringLiteral("b@@ta")},
            {QStringLiteral("one"), QStringLiteral("eins")},
            {QStringLiteral("first"), QStringLiteral("@INPUTFILE ") + QString(300, u'x')},
        };
    }
};

TEST_F(GlossaryDocuments, SeriesMakeTheCallsAndResultsOfLinesSearchedOneByOne)
{
    const QList<Line> lines = pool();
    std::vector<std::pair<std::string, QList<Line>>> glossaries;
    // Lines that find nothing run ahead of and between those that find.
    glossaries.push_back({"in order", lines});
    std::mt19937 random(20241216);
    for (int g = 0; g < 3; ++g) {
        QList<Line> glossary;
        for (int k = 0; k < 16; ++k)
            glossary.append(lines[static_cast<qsizetype>(random() % static_cast<unsigned>(lines.size()))]);
        glossaries.push_back({"drawn " + std::to_string(g), glossary});
    }
    for (const double version : {16.0, 11.0, 10.0, 9.0, 8.0}) {
        for (const auto& [name, glossary] : glossaries) {
            const std::string label = name + ", Word " + std::to_string(version);
            const Outcome oneByOne = run(glossary, version, false);
            const Outcome inHost = run(glossary, version, true);
            EXPECT_EQ(inHost.calls, oneByOne.calls) << label;
            EXPECT_EQ(inHost.errors, oneByOne.errors) << label;
            EXPECT_EQ(inHost.changes, oneByOne.changes) << label;
            EXPECT_EQ(inHost.globalChanges, oneByOne.globalChanges) << label;
            EXPECT_EQ(inHost.texts, oneByOne.texts) << label;
            EXPECT_TRUE(oneByOne.errors.isEmpty()) << label << " " << oneByOne.errors.join(u'|').toStdString();
        }
    }
}

TEST_F(GlossaryDocuments, EachDocumentHasItsOwnNameInItsReplacements)
{
    const QList<Line> glossary = {
        {QStringLiteral("cow"), QStringLiteral("@INPUTFILE cow")},
        {QStringLiteral("alpha"), QStringLiteral("@INPUTFILE-alpha")},
        {QStringLiteral("foot"), QStringLiteral("[@INPUTFILENAME]")},
    };
    for (const bool inHost : {false, true}) {
        const Outcome outcome = run(glossary, 16, inHost);
        ASSERT_EQ(outcome.texts.size(), documents.size());
        for (qsizetype d = 0; d < documents.size(); ++d) {
            const QString own = QFileInfo(documents[d]).completeBaseName();
            const QString other = QFileInfo(documents[d == 1 ? 0 : 1]).completeBaseName();
            const QString texts = outcome.texts[d].join(u'|');
            EXPECT_TRUE(texts.contains(own + QStringLiteral("-alpha"))) << texts.toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("[") + documents[d] + QStringLiteral("]"))) << texts.toStdString();
            EXPECT_FALSE(texts.contains(other)) << texts.toStdString();
        }
        // Each search of a line that finds nothing hands Word the name of
        // the document it searches.
        QString document;
        int searched = 0;
        for (const QString& call : outcome.calls) {
            if (call.startsWith(QStringLiteral("-- ")))
                document = QFileInfo(call.mid(3)).completeBaseName();
            else if (call.startsWith(QStringLiteral("Execute(")) && call.contains(QStringLiteral(":cow,"))) {
                EXPECT_TRUE(call.contains(QStringLiteral(":") + document + QStringLiteral(" cow,"))) << call.toStdString();
                ++searched;
            }
        }
        // Every story of the three documents: a body, three headers and a footer of their own.
        EXPECT_GE(searched, 3 * 5) << inHost;
    }
}

} // namespace
} // namespace scribane::testing
