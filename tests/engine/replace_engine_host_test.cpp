// The replace engine's one-call search with Word in a host process: the
// Found and Saved gets travel with Execute, yet Word sees exactly the calls
// it sees in this process, in the same order, for every Word version and
// whether the line finds, finds nothing, changes Saved or raises.

#include "tests/engine/fake_replace_job.h"
#include "tests/engine/job_fixture.h"
#include "tests/shell/pass_through_dispatch.h"
#include "tests/support/qt_printers.h"

#include "jobmodel/search_line.h"
#include "platform/ole/progid.h"
#include "platform/olehost/host_connection.h"
#include "platform/olehost/host_server.h"
#include "platform/rtl/exception.h"

#include <sys/socket.h>

#include <thread>

namespace scribane::testing {
namespace {

using ole::OleObject;
using ole::OleVariant;

// What a layer saw and what it is to do.
struct LayerScript {
    QStringList calls;
    // A member that raises instead of running, and one before which the
    // document turns unsaved.
    QString raiseAt;
    QString dirtyAt;
    std::shared_ptr<ole::Dispatch> document;
};

// Notes every call by member name, on Word's own objects.
class RecordingLayer : public PassThroughDispatch {
public:
    RecordingLayer(std::shared_ptr<ole::Dispatch> inner, std::shared_ptr<LayerScript> script)
        : PassThroughDispatch(std::move(inner)), FScript(std::move(script))
    {
    }

protected:
    void before(const QString& member, const QList<OleVariant>&) override
    {
        FScript->calls.append(member);
        if (member == FScript->raiseAt)
            throw ole::EOleException(member + QStringLiteral(" raised."), ole::DISP_E_EXCEPTION, QStringLiteral("Word"));
        if (member == FScript->dirtyAt)
            OleObject(FScript->document).put(QStringLiteral("Saved"), false);
    }
    std::shared_ptr<ole::Dispatch> layered(std::shared_ptr<ole::Dispatch> object, const QString& member,
                                           const QList<OleVariant>&) override
    {
        if (member == QLatin1String("Open"))
            FScript->document = object;
        return std::make_shared<RecordingLayer>(std::move(object), FScript);
    }

private:
    std::shared_ptr<LayerScript> FScript;
};

// A host serving a recorded Word on one end of a socket pair.
class RecordedHost {
public:
    explicit RecordedHost(std::shared_ptr<LayerScript> script)
    {
        const OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        FServer = std::make_shared<olehost::HostServer>(std::make_shared<RecordingLayer>(word.dispatch(), script));
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw std::runtime_error("socketpair");
        FServing = std::thread([server = FServer, fd = fds[1]] { server->serve(fd); });
        connection = olehost::HostConnection::open(fds[0], 4242, false);
    }
    ~RecordedHost()
    {
        connection->close();
        FServing.join();
    }
    std::shared_ptr<olehost::HostConnection> connection;

private:
    std::shared_ptr<olehost::HostServer> FServer;
    std::thread FServing;
};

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
            if (inHost) {
                host.emplace(script);
                job.application = host->connection->root();
            } else {
                job.application = OleObject(std::make_shared<RecordingLayer>(job.application.dispatch(), script));
            }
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

} // namespace
} // namespace scribane::testing
