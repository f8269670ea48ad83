#pragma once
// Word recorded call by call for the tests that compare what Word sees with
// Word in this process and in a host process: a layer over Word's objects
// notes each call (by member name, or with its values) and raises, turns
// the document unsaved or lets the host go at a scripted call; a host
// serves that recorded Word on one end of a socket pair.

#include "tests/engine/fake_replace_job.h"
#include "tests/shell/pass_through_dispatch.h"

#include "platform/ole/progid.h"
#include "platform/olehost/host_connection.h"
#include "platform/olehost/host_server.h"

#include <sys/socket.h>

#include <optional>
#include <stdexcept>
#include <thread>

namespace scribane::testing {

using ole::OleObject;
using ole::OleVariant;

// What a layer saw and what it is to do.
struct LayerScript {
    QStringList calls;
    // A member that raises instead of running, and one before which the
    // document turns unsaved; each at its nth call from the start of the
    // script (0: every call).
    QString raiseAt;
    QString dirtyAt;
    int raiseAtCall = 0;
    // The code the raising member raises with.
    ole::HResult raiseCode = ole::DISP_E_EXCEPTION;
    int dirtyAtCall = 0;
    // A member before whose nth call the document turns saved.
    QString cleanAt;
    int cleanAtCall = 0;
    // A member at whose nth call the host goes (its socket shut), and the
    // host's end of the socket.
    QString goneAt;
    int goneAtCall = 0;
    int serverFd = -1;
    std::shared_ptr<ole::Dispatch> document;
    // When set, every call with its argument values, as "member(values)".
    bool recordValues = false;
    QStringList callsWithValues;

    // Whether this call of `member` is the one `at` and `nth` name.
    bool isCall(const QString& member, const QString& at, int nth) const
    {
        return member == at && (nth == 0 || calls.count(member) == nth);
    }
};

// Notes every call by member name, on Word's own objects.
class RecordingLayer : public PassThroughDispatch {
public:
    RecordingLayer(std::shared_ptr<ole::Dispatch> inner, std::shared_ptr<LayerScript> script)
        : PassThroughDispatch(std::move(inner)), FScript(std::move(script))
    {
    }

protected:
    void beforeCall(const QString& member, const QList<OleVariant>& arguments,
                    const QList<ole::DispatchArgument>& named) override
    {
        if (FScript->recordValues) {
            QStringList values;
            const auto text = [](const OleVariant& value) {
                return value.vt() == ole::VT_DISPATCH ? QStringLiteral("<object>")
                                                      : QStringLiteral("%1:%2").arg(value.vt()).arg(value.toString());
            };
            for (const OleVariant& value : arguments)
                values << text(value);
            for (const ole::DispatchArgument& argument : named)
                values << QStringLiteral("#%1=").arg(argument.id) + text(argument.value);
            FScript->callsWithValues.append(member + u'(' + values.join(u',') + u')');
        }
        before(member, arguments);
    }
    void before(const QString& member, const QList<OleVariant>&) override
    {
        FScript->calls.append(member);
        if (FScript->isCall(member, FScript->goneAt, FScript->goneAtCall)) {
            ::shutdown(FScript->serverFd, SHUT_RDWR);
            throw ole::EOleException(QStringLiteral("gone"), ole::DISP_E_EXCEPTION, QStringLiteral("Word"));
        }
        if (FScript->isCall(member, FScript->raiseAt, FScript->raiseAtCall))
            throw ole::EOleException(member + QStringLiteral(" raised."), FScript->raiseCode, QStringLiteral("Word"));
        if (FScript->isCall(member, FScript->dirtyAt, FScript->dirtyAtCall))
            OleObject(FScript->document).put(QStringLiteral("Saved"), false);
        if (FScript->isCall(member, FScript->cleanAt, FScript->cleanAtCall))
            OleObject(FScript->document).put(QStringLiteral("Saved"), true);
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
        script->serverFd = fds[1];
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

// Points the job's Word at a host that records its calls into `script`
// (started in `host`), or at a layer that records them in this process.
inline void recordWord(FakeReplaceJob& job, const std::shared_ptr<LayerScript>& script, std::optional<RecordedHost>& host,
                bool inHost)
{
    if (inHost) {
        host.emplace(script);
        job.application = host->connection->root();
    } else {
        job.application = OleObject(std::make_shared<RecordingLayer>(job.application.dispatch(), script));
    }
}

// Whether a recorded call is a Text get (by name, or with its values).
inline bool isTextGet(const QString& call)
{
    return call == QLatin1String("Text") || call == QLatin1String("Text()");
}

// The calls Word saw through the host without the Text gets of the story
// screens, which the lines searched in this process do not make: each
// reads the story's text once before its lines go to the host as series,
// a read that changes neither the document nor its Saved flag. Every other
// call is kept, so the rest must match `inProcess` as it stands. `left`
// receives how many were left out.
inline QStringList withoutScreenReads(const QStringList& host, const QStringList& inProcess, qsizetype* left = nullptr)
{
    QStringList kept;
    qsizetype next = 0;
    qsizetype out = 0;
    for (const QString& call : host) {
        if (next < inProcess.size() && call == inProcess[next]) {
            kept.append(call);
            ++next;
        } else if (isTextGet(call)) {
            ++out;
        } else {
            kept.append(call);
        }
    }
    if (left)
        *left = out;
    return kept;
}

} // namespace scribane::testing
