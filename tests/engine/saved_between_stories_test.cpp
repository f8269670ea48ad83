// A document's stories share the Saved flag a search read after finding
// nothing: the search of the next story starts with it instead of asking
// Word, as long as only reads come in between. A job over the body, the
// headers and the footers thus asks Saved once where nothing is found, for
// every Word version that reads Saved after its search; Word 10 still asks
// before every line. Whatever comes in between that may change the
// document (a find, an error, a change Word reports through Saved, a
// header's shapes or links, a line's other places, field codes shown) has
// the next story ask again, and every change is counted as it was.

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

#include <array>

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
// job's rows. Word 16, 9 and 8 ask once before the first story's search,
// then again only after what may have changed the document; after each
// search as ever (Word 16 and 9 when it found nothing, Word 8 always).
// Word 10 reads Saved before every search of every line (13 stories a line).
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
        // Once, then after each story's search (none after it in Word 10).
        {"one line, nothing found", {absent}, {14, 13, 14, 14}, {notChanged}},
        // A find changes the document: the next story asks again.
        {"one line, found in the first story", {{QStringLiteral("beta")}}, {14, 13, 14, 15}, {changes(1)}},
        {"one line, found in a middle story", {{QStringLiteral("fn")}}, {14, 13, 14, 15}, {changes(1)}},
        {"one line, found in the last story", {{QStringLiteral("foot")}}, {14, 13, 14, 15}, {changes(1)}},
        {"one line, found in ten stories", {{QStringLiteral("alpha")}}, {14, 13, 14, 24}, {changes(10)}},
        // Two lines go through the headers and footers together.
        {"two lines, nothing found", {absent, missing}, {27, 26, 27, 27}, {notChanged}},
        {"two lines, the second found in the headers", {absent, {QStringLiteral("head")}}, {27, 26, 27, 30}, {changes(3)}},
        // The third story's Execute raises: the fourth asks again.
        {"an Execute raises",
         {absent},
         {15, 13, 15, 15},
         {QStringLiteral("3 <file>:   Error:Execute raised.  For Search:absent  Replace with:ABSENT -1"), notChanged},
         execute,
         3},
        // Word reports the fourth story's search as a change through Saved:
        // counted once, and the fifth story asks again.
        {"Word reports a change",
         {absent},
         {15, 13, 15, 15},
         {notChanged, QStringLiteral("4 <file>: Nothing was written: the text already read as the replacement (1 change(s) "
                                     "that left it as it was) -1")},
         {},
         0,
         execute,
         4},
        // The first header's shapes come between it and the second header.
        {"a line with the headers' shapes",
         {{QStringLiteral("shape"), BodyHeadersFooters | (1 << liShapes)}},
         {15, 9, 15, 16},
         {changes(1)},
         {},
         0,
         {},
         0,
         Document::HeaderShape},
        // The first header's link comes between it and the second header.
        {"a line with the headers' links",
         {{QStringLiteral("old"), BodyHeadersFooters | (1 << liHyperlinkAddresses)}},
         {13, 7, 13, 13},
         {changes(1)},
         {},
         0,
         {},
         0,
         Document::HeaderLink},
        // Tracked changes: line by line through the headers and footers; the
        // first line's properties come before the second line's headers.
        {"tracked, two lines", {absent, missing}, {27, 26, 27, 27}, {notChanged}, {}, 0, {}, 0, Document::TrackedStories},
        {"tracked, the first line with the properties",
         {{QStringLiteral("absent"), BodyHeadersFooters | (1 << liBuiltInProperties)}, missing},
         {28, 26, 28, 28},
         {notChanged},
         {},
         0,
         {},
         0,
         Document::TrackedStories},
        // The second line shows the field codes (its own run of lines).
        {"the second line inside field codes",
         {absent, {QStringLiteral("missing"), BodyHeadersFooters, true}},
         {28, 26, 28, 28},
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
            // Word 10 asks before every search of a story's text.
            if (v == 1 && (c.document == Document::Stories || c.document == Document::TrackedStories)) {
                EXPECT_EQ(outcome.savedGets(), outcome.calls.count(execute)) << name;
            }
        }
}

} // namespace
} // namespace scribane::testing
