// A document's stories share the Saved flag a search read after finding
// nothing: the search of the next story starts with it instead of asking
// Word, as long as only reads come in between. A job over the body, the
// headers and the footers thus asks Saved once where nothing is found, for
// every Word version that reads Saved after its search; Word 10 still asks
// before every line. Whatever comes in between that may change the
// document (a find, an error, a change Word reports through Saved, a
// header's shapes or links, a line's other places, field codes shown) has
// the next story ask again, and every change is counted as it was. Only a
// save makes a document saved again: once a search started from an unsaved
// document, no search after it asks, whatever it found (Word 10 included).

#include "tests/engine/job_fixture.h"
#include "tests/shell/pass_through_dispatch.h"

#include "docx_fixture.h"
#include "shape_fixtures.h"
#include "word_fixtures.h"

#include "jobmodel/search_line.h"
#include "jobmodel/search_type.h"
#include "platform/ole/progid.h"
#include "platform/word/word_registration.h"

#include <QMutex>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <optional>
#include <random>

namespace scribane::testing {
namespace {

using namespace word::test;
using ole::OleObject;
using ole::OleVariant;

// What Word saw of the job's document, and what it is to do.
struct WordScript {
    QMutex lock;
    // Every call from the document's Open on, by member name; a put ends
    // with "=".
    QStringList calls;
    // The calls that answered, in order, each with its answer as text.
    QList<std::pair<QString, QString>> answered;
    bool opened = false;
    // The version Word gives.
    QString version;
    // A member that raises instead of running, and one after which the
    // document turns unsaved, each at its nth call from the Open.
    QString raiseAt;
    int raiseAtCall = 0;
    QString dirtyAt;
    int dirtyAtCall = 0;
    std::shared_ptr<ole::Dispatch> document;
};

// The Word stand-in behind a layer that notes the calls and plays the script.
class ScriptedWord : public PassThroughDispatch {
public:
    ScriptedWord(std::shared_ptr<ole::Dispatch> inner, std::shared_ptr<WordScript> script)
        : PassThroughDispatch(std::move(inner)), FScript(std::move(script))
    {
    }

    OleVariant invoke(ole::DispId member, ole::InvokeKind kind, const QList<OleVariant>& positional,
                      const QList<ole::DispatchArgument>& named) override
    {
        FKind = kind;
        const OleVariant result = PassThroughDispatch::invoke(member, kind, positional, named);
        QMutexLocker guard(&FScript->lock);
        if (FMember == QLatin1String("Version"))
            return FScript->version;
        const bool told = kind == ole::InvokeKind::PropertyGet
                              ? FMember == QLatin1String("Saved") || FMember == QLatin1String("Found")
                              : FMember == QLatin1String("Execute");
        if (FScript->opened && told)
            FScript->answered.append({FMember, result.toBool() ? QStringLiteral("true") : QStringLiteral("false")});
        // The job only ever makes the document saved.
        if (FScript->opened && kind == ole::InvokeKind::PropertyPut && FMember == QLatin1String("Saved"))
            FScript->answered.append({QStringLiteral("Saved="), QStringLiteral("true")});
        if (FScript->opened && !FScript->dirtyAt.isEmpty() && FMember == FScript->dirtyAt
            && FScript->calls.count(FMember) == FScript->dirtyAtCall)
            OleObject(FScript->document).put(QStringLiteral("Saved"), false);
        return result;
    }

protected:
    void before(const QString& member, const QList<OleVariant>&) override
    {
        FMember = member;
        QMutexLocker guard(&FScript->lock);
        if (member == QLatin1String("Open"))
            FScript->opened = true;
        if (!FScript->opened)
            return;
        FScript->calls.append(FKind == ole::InvokeKind::PropertyPut ? member + QLatin1Char('=') : member);
        if (member == FScript->raiseAt && FScript->calls.count(member) == FScript->raiseAtCall)
            throw ole::EOleException(member + QStringLiteral(" raised."), ole::DISP_E_EXCEPTION, QStringLiteral("Word"));
    }
    std::shared_ptr<ole::Dispatch> layered(std::shared_ptr<ole::Dispatch> object, const QString& member,
                                           const QList<OleVariant>&) override
    {
        if (member == QLatin1String("Open")) {
            QMutexLocker guard(&FScript->lock);
            FScript->document = object;
        }
        return std::make_shared<ScriptedWord>(std::move(object), FScript);
    }

private:
    std::shared_ptr<WordScript> FScript;
    ole::InvokeKind FKind = ole::InvokeKind::Method;
    QString FMember;
};

constexpr int BodyHeadersFooters = DefaultLookInLocations;

enum class Document { Stories, TrackedStories, HeaderShape, HeaderLink };

// A document of every body story (main text, notes, comment, two text
// boxes) and of four headers and a footer of its own (13 stories), also
// with its changes tracked (its lines then search the headers and footers
// one by one); or a document of a body, two headers (the first with a text
// box holding "shape", or a link to an address holding "old") and a footer.
QByteArray storiesDocument(Document kind)
{
    if (kind == Document::Stories)
        return allStoriesDocument().bytes();
    if (kind == Document::TrackedStories)
        return allStoriesDocument().settingsXml("<w:trackRevisions/>").bytes();
    DocxBuilder builder("<w:p><w:r><w:t>body text</w:t></w:r></w:p><w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdH1\"/>"
                        "<w:headerReference w:type=\"first\" r:id=\"rIdH2\"/><w:footerReference w:type=\"default\" r:id=\"rIdF1\"/>"
                        "<w:titlePg/></w:sectPr>");
    const std::string extra = kind == Document::HeaderShape
                                  ? shapeRun(textBoxPair(para({"shape one"}), para({"shape one"})))
                                  : "<w:hyperlink r:id=\"rIdLink\"><w:r><w:t>link</w:t></w:r></w:hyperlink>";
    builder.header("rIdH1", "header1.xml", "<w:p><w:r><w:t>head one</w:t></w:r>" + extra + "</w:p>")
        .header("rIdH2", "header2.xml", para({"first head"}))
        .footer("rIdF1", "footer1.xml", para({"foot one"}));
    return withRelationships(builder, {{"word/header1.xml", "rIdLink", "hyperlink", "http://old.example/"}});
}

class SavedBetweenStories : public JobTest {
protected:
    struct Line {
        QString find;
        int places = BodyHeadersFooters;
        bool fieldCodes = false;
    };
    struct Outcome {
        QStringList calls;
        QList<std::pair<QString, QString>> answered;
        // The document's rows (list, text, count), its name as "<file>".
        QStringList rows;
        qsizetype savedGets() const { return calls.count(QStringLiteral("Saved")); }
    };

    // The lines (each replaced by its capitals) over a fresh copy of the
    // document, Word of `version` playing `script`.
    Outcome run(const QList<Line>& lines, const QString& version, const std::shared_ptr<WordScript>& script,
                Document document)
    {
        const QString file = path(QStringLiteral("Geschichten %1.docx").arg(++FRuns));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(storiesDocument(document)) > 0);
        out.close();
        script->version = version;
        ole::registerProgId(QStringLiteral("Word.Application"), [script](const QString&) -> std::shared_ptr<ole::Dispatch> {
            return std::make_shared<ScriptedWord>(word::newServedWordApplication(QStringLiteral("Word.Application")).application,
                                                  script);
        });
        auto settings = newSettings({file});
        settings->SetBackup(false);
        for (const Line& line : lines) {
            TSearchLine& searchLine = addLine(*settings, line.find, line.find.toUpper(), 0, true);
            searchLine.SetRanges(line.places);
            searchLine.SetInsideFieldCodes(line.fieldCodes);
        }
        Outcome outcome;
        const bool ended = runJob(std::move(settings));
        word::registerWordStandIn();
        EXPECT_TRUE(ended);
        {
            QMutexLocker guard(&script->lock);
            outcome.calls = script->calls;
            outcome.answered = script->answered;
        }
        for (const RecordedRow& row : window.allRows())
            if (row.fileName == file)
                outcome.rows << QStringLiteral("%1 %2 %3")
                                    .arg(int(row.list))
                                    .arg(QString(row.text).replace(file, QStringLiteral("<file>")))
                                    .arg(row.count);
        return outcome;
    }

    int FRuns = 0;
};

// Per Word version (16, 10, 9, 8) the Saved gets of the document and the
// job's rows. The document is made saved at its start, so no version asks
// before the first story's search; Word 16, 9 and 8 ask again only after
// what may have changed the document; after each
// search as ever (Word 16 and 9 when it found nothing, Word 8 always).
// Word 10 reads Saved before every search of every line (13 stories a line)
// until a search that found started from an unsaved document.
TEST_F(SavedBetweenStories, TheStoriesAskOnceWhileNothingCanChangeIt)
{
    const QStringList versions = {QStringLiteral("16.0"), QStringLiteral("10.0"), QStringLiteral("9.0"), QStringLiteral("8.0")};
    const QString notChanged = QStringLiteral("1  -1");
    const auto changes = [](int n) { return QStringLiteral("0 <file> - At least %1 change(s) made %1").arg(n); };
    const QString execute = QStringLiteral("Execute");
    const Line absent{QStringLiteral("absent")};
    const Line missing{QStringLiteral("missing")};
    struct Case {
        const char* name;
        QList<Line> lines;
        // The Saved gets for Word 16, 10, 9 and 8.
        std::array<qsizetype, 4> saved;
        QStringList rows;
        QString raiseAt = {};
        int raiseAtCall = 0;
        QString dirtyAt = {};
        int dirtyAtCall = 0;
        Document document = Document::Stories;
    };
    const Case cases[] = {
        // After each story's search (none after it in Word 10).
        {"one line, nothing found", {absent}, {13, 12, 13, 13}, {notChanged}},
        // A find changes the document: the next story asks again (Word 8
        // read it unsaved after its search and knows).
        {"one line, found in the first story", {{QStringLiteral("beta")}}, {13, 12, 13, 13}, {changes(1)}},
        {"one line, found in a middle story", {{QStringLiteral("fn")}}, {13, 12, 13, 13}, {changes(1)}},
        {"one line, found in the last story", {{QStringLiteral("foot")}}, {13, 12, 13, 13}, {changes(1)}},
        // Unsaved after the first find (asked once after it): no story asks again.
        {"one line, found in ten stories", {{QStringLiteral("alpha")}}, {4, 3, 4, 13}, {changes(10)}},
        // Two lines go through the headers and footers together.
        {"two lines, nothing found", {absent, missing}, {26, 25, 26, 26}, {notChanged}},
        {"two lines, the second found in the headers", {absent, {QStringLiteral("head")}}, {24, 23, 24, 26}, {changes(3)}},
        // The third story's Execute raises: the fourth asks again.
        {"an Execute raises",
         {absent},
         {14, 12, 14, 14},
         {QStringLiteral("3 <file>:   Error:Execute raised.  For Search:absent  Replace with:ABSENT -1"), notChanged},
         execute,
         3},
        // Word reports the fourth story's search as a change through Saved:
        // counted once, and the document is known unsaved from there on.
        {"Word reports a change",
         {absent},
         {13, 12, 13, 13},
         {notChanged, QStringLiteral("4 <file>: Nothing was written: the text already read as the replacement (1 change(s) "
                                     "that left it as it was) -1")},
         {},
         0,
         execute,
         4},
        // The first header's shapes come between it and the second header.
        {"a line with the headers' shapes",
         {{QStringLiteral("shape"), BodyHeadersFooters | (1 << liShapes)}},
         {14, 8, 14, 15},
         {changes(1)},
         {},
         0,
         {},
         0,
         Document::HeaderShape},
        // The first header's link comes between it and the second header.
        {"a line with the headers' links",
         {{QStringLiteral("old"), BodyHeadersFooters | (1 << liHyperlinkAddresses)}},
         {12, 6, 12, 12},
         {changes(1)},
         {},
         0,
         {},
         0,
         Document::HeaderLink},
        // Tracked changes: line by line through the headers and footers; the
        // first line's properties come before the second line's headers.
        {"tracked, two lines", {absent, missing}, {26, 25, 26, 26}, {notChanged}, {}, 0, {}, 0, Document::TrackedStories},
        {"tracked, the first line with the properties",
         {{QStringLiteral("absent"), BodyHeadersFooters | (1 << liBuiltInProperties)}, missing},
         {27, 25, 27, 27},
         {notChanged},
         {},
         0,
         {},
         0,
         Document::TrackedStories},
        // The second line shows the field codes (its own run of lines).
        {"the second line inside field codes",
         {absent, {QStringLiteral("missing"), BodyHeadersFooters, true}},
         {27, 25, 27, 27},
         {notChanged}},
    };
    for (qsizetype v = 0; v < versions.size(); ++v)
        for (const Case& c : cases) {
            const std::string name = versions[v].toStdString() + ", " + c.name;
            auto script = std::make_shared<WordScript>();
            script->raiseAt = c.raiseAt;
            script->raiseAtCall = c.raiseAtCall;
            script->dirtyAt = c.dirtyAt;
            script->dirtyAtCall = c.dirtyAtCall;
            const Outcome outcome = run(c.lines, versions[v], script, c.document);
            EXPECT_EQ(outcome.savedGets(), c.saved[size_t(v)]) << name;
            // Word 8 tells a change by Saved alone: once the document is
            // unsaved, it sees no more.
            QStringList rows = c.rows;
            if (v == 3) {
                static const QRegularExpression count(QStringLiteral("\\d+ change\\(s\\) made \\d+"));
                rows.replaceInStrings(count, QStringLiteral("1 change(s) made 1"));
            }
            // Word 10 tells it by Found alone.
            if (v == 1 && !c.dirtyAt.isEmpty())
                rows = QStringList{notChanged};
            EXPECT_EQ(outcome.rows, rows) << name;
            // Word 10 asks before every search of a story's text while nothing
            // was found, but the first: the document was made saved just before.
            if (v == 1 && c.rows == QStringList{notChanged}
                && (c.document == Document::Stories || c.document == Document::TrackedStories)) {
                EXPECT_EQ(outcome.savedGets() + 1, outcome.calls.count(execute)) << name;
            }
        }
}

// The rule over generated jobs (fixed seed): Word's Saved is read before a
// search unless it is known, and it is known only after the job made the
// document saved, after a search that found nothing and read it after, or
// once it answered false (only a save makes a document saved again). So no read follows an answer false, and no search
// goes without a read since the search before unless one of those holds.
// Word 16 and Word 9 tell a find by Found and count the same changes.
TEST_F(SavedBetweenStories, SavedIsReadExactlyWhenItIsNotKnown)
{
    const QStringList words = {QStringLiteral("alpha"), QStringLiteral("beta"),   QStringLiteral("fn"),
                               QStringLiteral("en"),    QStringLiteral("cm"),     QStringLiteral("head"),
                               QStringLiteral("foot"),  QStringLiteral("box"),    QStringLiteral("absent"),
                               QStringLiteral("missing"), QStringLiteral("nowhere")};
    const QStringList versions = {QStringLiteral("16.0"), QStringLiteral("10.0"), QStringLiteral("9.0"), QStringLiteral("8.0")};
    std::mt19937 random(20261216);
    for (int round = 0; round < 24; ++round) {
        QStringList pool = words;
        std::shuffle(pool.begin(), pool.end(), random);
        QList<Line> lines;
        const int count = 1 + int(random() % 5);
        for (int i = 0; i < count; ++i)
            lines.append({pool[i]});
        const Document document = random() % 3 == 0 ? Document::TrackedStories : Document::Stories;
        QStringList rowsOf16;
        for (const QString& version : versions) {
            const std::string name = version.toStdString() + ", round " + std::to_string(round) + ": "
                                     + pool.mid(0, count).join(QLatin1Char(' ')).toStdString();
            const Outcome outcome = run(lines, version, std::make_shared<WordScript>(), document);
            // The follow-ups of a search come straight after its Execute.
            std::optional<bool> lastSaved;
            bool readSinceSearch = false;
            bool savedAfterQuietSearch = false;
            int searches = 0;
            QString previous;
            for (const auto& [member, answer] : outcome.answered) {
                const bool value = answer == QLatin1String("true");
                const bool followUp = previous == QLatin1String("Execute") || previous == QLatin1String("Found");
                if (member == QLatin1String("Saved") && !followUp) {
                    EXPECT_NE(lastSaved, std::optional<bool>(false)) << name << ": read while known unsaved";
                    readSinceSearch = true;
                }
                if (member == QLatin1String("Saved") && followUp)
                    savedAfterQuietSearch = true;
                if (member == QLatin1String("Execute")) {
                    EXPECT_TRUE(readSinceSearch || savedAfterQuietSearch || lastSaved == std::optional<bool>(false))
                        << name << ": search " << searches << " without Saved known";
                    readSinceSearch = false;
                    savedAfterQuietSearch = false;
                    ++searches;
                }
                if (member == QLatin1String("Saved="))
                    readSinceSearch = true;
                if (member.startsWith(QLatin1String("Saved")))
                    lastSaved = value;
                previous = member;
            }
            EXPECT_GT(searches, 0) << name;
            if (version == QLatin1String("16.0")) {
                rowsOf16 = outcome.rows;
            } else if (version == QLatin1String("9.0")) {
                EXPECT_EQ(outcome.rows, rowsOf16) << name;
            }
        }
    }
}

} // namespace
} // namespace scribane::testing
