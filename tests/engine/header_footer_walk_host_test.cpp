// The walk of the headers and footers through a host runs its series on
// past counts not yet answered, as Word answers them (three items a
// section). Where a Word answers a count otherwise, what the walk asked past
// it is dropped: it finds the same parts, with the same error, as the walk
// in this process, and its extra calls only read.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/header_footer_documents.h"
#include "tests/engine/job_fixture.h"
#include "tests/platform/olehost/wire_test_fixture.h"
#include "tests/shell/pass_through_dispatch.h"

#include "engine/look_in/look_in_places.h"
#include "platform/ole/progid.h"
#include "platform/olehost/host_connection.h"
#include "platform/olehost/host_server.h"


#include <map>
#include <optional>
#include <random>
#include <tuple>

namespace scribane::testing {
namespace {

using ole::OleObject;
using ole::OleVariant;

// What Word answers otherwise, and where it raises.
struct WalkScript {
    // The items a section's Headers or Footers count (Word: always 3); an
    // item past the third is the one three places before it.
    std::map<std::pair<QString, int>, int> counts;
    // A member that raises on an object: Headers or Footers of a section
    // (item 0), or one of their items.
    std::optional<std::tuple<QString, int, int, QString>> raiseAt;
    QStringList calls;
};

// Word's objects, each knowing where it stands: Sections, a section, its
// Headers or Footers, or an item of those.
class ScriptedWord : public PassThroughDispatch {
public:
    ScriptedWord(std::shared_ptr<ole::Dispatch> inner, std::shared_ptr<WalkScript> script, QString place = {},
                 int section = 0, int item = 0)
        : PassThroughDispatch(std::move(inner)), FScript(std::move(script)), FPlace(std::move(place)), FSection(section),
          FItem(item)
    {
    }

    OleVariant invoke(ole::DispId member, ole::InvokeKind kind, const QList<OleVariant>& positional,
                      const QList<ole::DispatchArgument>& named) override
    {
        const QString name = memberName(member);
        const auto counted = FScript->counts.find({FPlace, FSection});
        if (FItem == 0 && counted != FScript->counts.end()) {
            if (name == QLatin1String("Count")) {
                before(name, positional);
                return OleVariant(std::int32_t(counted->second));
            }
            if (name == QLatin1String("Item") && positional.value(0).toInt() > 3) {
                QList<OleVariant> within = positional;
                within[0] = std::int32_t((positional[0].toInt() - 1) % 3 + 1);
                return PassThroughDispatch::invoke(member, kind, within, named);
            }
        }
        return PassThroughDispatch::invoke(member, kind, positional, named);
    }

protected:
    void before(const QString& member, const QList<OleVariant>&) override
    {
        FScript->calls.append(member);
        if (FScript->raiseAt && *FScript->raiseAt == std::make_tuple(FPlace, FSection, FItem, member))
            throw ole::EOleException(member + QStringLiteral(" raised."), ole::DISP_E_EXCEPTION, QStringLiteral("Word"));
    }
    std::shared_ptr<ole::Dispatch> layered(std::shared_ptr<ole::Dispatch> object, const QString& member,
                                           const QList<OleVariant>& arguments) override
    {
        QString place;
        int section = 0;
        int item = 0;
        if (member == QLatin1String("Sections")) {
            place = member;
        } else if (member == QLatin1String("Item") && FPlace == QLatin1String("Sections")) {
            place = QStringLiteral("Section");
            section = arguments.value(0).toInt();
        } else if ((member == QLatin1String("Headers") || member == QLatin1String("Footers")) && FPlace == QLatin1String("Section")) {
            place = member;
            section = FSection;
        } else if (member == QLatin1String("Item") && FItem == 0 && (FPlace == QLatin1String("Headers") || FPlace == QLatin1String("Footers"))) {
            place = FPlace;
            section = FSection;
            item = arguments.value(0).toInt();
        }
        return std::make_shared<ScriptedWord>(std::move(object), FScript, place, section, item);
    }

private:
    std::shared_ptr<WalkScript> FScript;
    QString FPlace;
    int FSection;
    int FItem;
};

// What a walk found: each part's kind, index and text (or "-" without a
// range), the walk that failed and the calls Word got.
struct Walked {
    QStringList parts;
    QString failed;
    QStringList calls;
    std::uint64_t roundTrips = 0;
};

class HeaderFooterWalkHost : public JobTest {
protected:
    Walked walk(const QString& file, const WalkScript& given, bool inHost, bool together)
    {
        auto script = std::make_shared<WalkScript>();
        std::optional<olehost::testing::ServedPair> host;
        std::shared_ptr<olehost::HostConnection> connection;
        FakeReplaceJob job;
        if (inHost) {
            const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
            host.emplace(std::make_shared<olehost::HostServer>(std::make_shared<ScriptedWord>(word.dispatch(), script)));
            connection = host->open();
            job.application = connection->root();
        } else {
            job.application = OleObject(std::make_shared<ScriptedWord>(job.application.dispatch(), script));
        }
        job.open(file);
        script->counts = given.counts;
        script->raiseAt = given.raiseAt;
        script->calls.clear();
        const std::uint64_t trips = inHost ? connection->roundTrips() : 0;
        Walked walked;
        QList<THeaderFooterStories::TPart> found;
        {
            THeaderFooterStories stories(job.document);
            if (together)
                stories.walkHeadersThenFooters();
            for (const QString& collection : {QStringLiteral("Headers"), QStringLiteral("Footers")}) {
                const THeaderFooterStories::TWalk& one = stories.walk(collection);
                found += one.parts;
                if (one.failure) {
                    walked.failed = collection;
                    break;
                }
            }
            walked.roundTrips = inHost ? connection->roundTrips() - trips : 0;
            walked.calls = script->calls;
            script->raiseAt.reset();
            for (const THeaderFooterStories::TPart& part : found)
                walked.parts.append(part.part.get(QStringLiteral("Index")).toString() + u' ' +
                                    (part.range ? part.range.get(QStringLiteral("Text")).toString().trimmed() : QStringLiteral("-")));
        }
        job.closeWithoutSaving();
        if (connection)
            connection->close();
        return walked;
    }
};

// Whether `calls` holds `made` in order, with only reads of the walk's
// objects in between.
bool madeWithReadsBetween(const QStringList& made, const QStringList& calls)
{
    static const QStringList reads = {QStringLiteral("Sections"), QStringLiteral("Item"),  QStringLiteral("Headers"),
                                      QStringLiteral("Footers"),  QStringLiteral("Count"), QStringLiteral("LinkToPrevious"),
                                      QStringLiteral("Range")};
    qsizetype next = 0;
    for (const QString& call : calls) {
        if (next < made.size() && call == made[next])
            ++next;
        else if (!reads.contains(call))
            return false;
    }
    return next == made.size();
}

// Over generated documents (one to four sections, parts of their own or
// linked) and generated answers (a section's Headers or Footers counted
// from none to five, a part or a count that raises): through the host the
// walks find the parts, and end with the error, that they find in this
// process, where each count is answered before the calls after it; Word
// gets the calls made here in order, with only reads in between, and
// exactly those calls where every count is Word's own.
TEST_F(HeaderFooterWalkHost, CountsAnsweredOtherwiseCostOnlyReads)
{
    std::mt19937 random(20261217);
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    static const char* const members[] = {"Count", "LinkToPrevious", "Range"};
    int otherwise = 0;
    for (int round = 0; round < 40; ++round) {
        const Document document = generatedDocument(random);
        const QString file = path(QStringLiteral("Kopf %1 Fuß.docx").arg(round));
        docxOf(document).write(file);
        WalkScript script;
        for (int s = 1; s <= document.sections.size(); ++s)
            for (const QString& collection : {QStringLiteral("Headers"), QStringLiteral("Footers")})
                if (chance(40))
                    script.counts[{collection, s}] = int(random() % 6);
        if (chance(30)) {
            const QString member = QString::fromLatin1(members[random() % 3]);
            const int item = member == QLatin1String("Count") ? 0 : 1 + int(random() % 3);
            script.raiseAt = std::make_tuple(chance(50) ? QStringLiteral("Headers") : QStringLiteral("Footers"),
                                             1 + int(random() % document.sections.size()), item, member);
        }
        bool wordsOwn = true;
        for (const auto& [where, count] : script.counts)
            wordsOwn = wordsOwn && count == 3;
        otherwise += wordsOwn ? 0 : 1;
        for (const bool together : {false, true}) {
            const std::string name = "round " + std::to_string(round) + (together ? " together" : " one by one");
            const Walked here = walk(file, script, false, together);
            const Walked inHost = walk(file, script, true, together);
            EXPECT_EQ(inHost.parts, here.parts) << name;
            EXPECT_EQ(inHost.failed, here.failed) << name;
            EXPECT_TRUE(madeWithReadsBetween(here.calls, inHost.calls))
                << name << "\nhere: " << here.calls.join(u' ').toStdString() << "\nhost: " << inHost.calls.join(u' ').toStdString();
            if (wordsOwn) {
                EXPECT_EQ(inHost.calls, here.calls) << name;
            }
        }
    }
    EXPECT_GT(otherwise, 10);
}

// A document of one section: through the host both walks take two round
// trips, whatever its parts and however Word counts them.
TEST_F(HeaderFooterWalkHost, OneSectionTakesTwoRoundTrips)
{
    std::mt19937 random(7);
    for (int round = 0; round < 6; ++round) {
        Document document = generatedDocument(random);
        document.sections.resize(1);
        const QString file = path(QStringLiteral("Один раздел %1.docx").arg(round));
        docxOf(document).write(file);
        WalkScript script;
        if (round > 0)
            script.counts[{round % 2 ? QStringLiteral("Headers") : QStringLiteral("Footers"), 1}] = round - 1;
        EXPECT_EQ(walk(file, script, true, true).roundTrips, 2u) << round;
    }
}

} // namespace
} // namespace scribane::testing
