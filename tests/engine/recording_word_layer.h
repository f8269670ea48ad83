#pragma once
// Word's own objects behind a layer that notes every call by member name and
// can make a chosen call raise, turn the document unsaved or end its host;
// and a host serving such a Word on one end of a socket pair in this process,
// so the calls Word sees in a host and in this process can be compared.

#include "tests/engine/fake_replace_job.h"
#include "tests/shell/pass_through_dispatch.h"

#include "engine/look_in/word_calls.h"
#include "platform/ole/ole_errors.h"
#include "platform/ole/ole_object.h"
#include "platform/ole/progid.h"
#include "platform/olehost/host_connection.h"
#include "platform/olehost/host_server.h"
#include "platform/rtl/exception.h"

#include <sys/socket.h>

#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

namespace scribane::testing {

// What a layer saw and what it is to do.
struct LayerScript {
    QStringList calls;
    // A member that raises instead of running, and one before which the
    // document turns unsaved; each at its nth call from the start of the
    // script (0: every call).
    QString raiseAt;
    QString dirtyAt;
    int raiseAtCall = 0;
    // The code the raising member raises with, and its message (empty:
    // "<member> raised.").
    ole::HResult raiseCode = ole::DISP_E_EXCEPTION;
    QString raiseMessage;
    int dirtyAtCall = 0;
    // A member at whose nth call the host goes (its socket shut), and the
    // host's end of the socket.
    QString goneAt;
    int goneAtCall = 0;
    int serverFd = -1;
    // In this process (no socket): from the call where the host goes on,
    // every call raises as a call to a host that has gone, until a new Word
    // is made (stopDying), as a host that dies would answer one by one.
    bool dieInProcess = false;
    bool dead = false;
    std::shared_ptr<ole::Dispatch> document;
    // When set, Word's own application shows field codes from each
    // ShowFieldCodes get on (a window the user left so).
    bool fieldCodesShown = false;
    std::shared_ptr<ole::Dispatch> application;
    // When set, every call with its argument values, as "member(values)".
    bool recordValues = false;
    QStringList callsWithValues;
    // When set, the round trip each call came in ("member@trip"), counted by
    // the program's end of the connection.
    std::shared_ptr<olehost::HostConnection> tripsOf;
    QStringList callTrips;
    // Through a host: the round trip that brought each Item call.
    const olehost::HostConnection* connection = nullptr;
    QList<std::uint64_t> itemTrips;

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

    bool isServerGone() const override { return FScript->dead || PassThroughDispatch::isServerGone(); }

protected:
    void beforeCall(const QString& member, const QList<ole::OleVariant>& arguments,
                    const QList<ole::DispatchArgument>& named) override
    {
        if (FScript->recordValues) {
            QStringList values;
            const auto text = [](const ole::OleVariant& value) {
                return value.vt() == ole::VT_DISPATCH ? QStringLiteral("<object>")
                                                      : QStringLiteral("%1:%2").arg(value.vt()).arg(value.toString());
            };
            for (const ole::OleVariant& value : arguments)
                values << text(value);
            for (const ole::DispatchArgument& argument : named)
                values << QStringLiteral("#%1=").arg(argument.id) + text(argument.value);
            FScript->callsWithValues.append(member + u'(' + values.join(u',') + u')');
        }
        before(member, arguments);
    }
    void before(const QString& member, const QList<ole::OleVariant>&) override
    {
        if (FScript->dead)
            throw ole::EOleSysError(ole::RPC_E_SERVERFAULT);
        FScript->calls.append(member);
        if (FScript->tripsOf)
            FScript->callTrips.append(member + u'@' + QString::number(FScript->tripsOf->roundTrips()));
        if (FScript->connection && member == QLatin1String("Item"))
            FScript->itemTrips.append(FScript->connection->roundTrips());
        if (FScript->isCall(member, FScript->goneAt, FScript->goneAtCall)) {
            if (FScript->dieInProcess && FScript->serverFd < 0) {
                FScript->dead = true;
                throw ole::EOleSysError(ole::RPC_E_SERVERFAULT);
            }
            ::shutdown(FScript->serverFd, SHUT_RDWR);
            throw ole::EOleException(QStringLiteral("gone"), ole::DISP_E_EXCEPTION, QStringLiteral("Word"));
        }
        if (FScript->isCall(member, FScript->raiseAt, FScript->raiseAtCall))
            throw ole::EOleException(FScript->raiseMessage.isEmpty() ? member + QStringLiteral(" raised.") : FScript->raiseMessage,
                                     FScript->raiseCode, QStringLiteral("Word"));
        if (FScript->isCall(member, FScript->dirtyAt, FScript->dirtyAtCall))
            ole::OleObject(FScript->document).put(QStringLiteral("Saved"), false);
        if (FScript->fieldCodesShown && FScript->application && member == QLatin1String("ShowFieldCodes"))
            ole::OleObject(FScript->application)
                .getObject(QStringLiteral("ActiveWindow"))
                .getObject(QStringLiteral("View"))
                .put(QStringLiteral("ShowFieldCodes"), true);
    }
    std::shared_ptr<ole::Dispatch> layered(std::shared_ptr<ole::Dispatch> object, const QString& member,
                                           const QList<ole::OleVariant>&) override
    {
        if (member == QLatin1String("Open"))
            FScript->document = object;
        return std::make_shared<RecordingLayer>(std::move(object), FScript);
    }

private:
    std::shared_ptr<LayerScript> FScript;
};

// A host serving a recorded Word on one end of a socket pair; `processId`
// is the process the connection names (0: none the program may end).
class RecordedHost {
public:
    explicit RecordedHost(std::shared_ptr<LayerScript> script, std::int64_t processId = 4242)
    {
        const ole::OleObject word = ole::createOleObject(QStringLiteral("Word.Application"));
        script->application = word.dispatch();
        FServer = std::make_shared<olehost::HostServer>(std::make_shared<RecordingLayer>(word.dispatch(), script));
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            throw std::runtime_error("socketpair");
        script->serverFd = fds[1];
        FServing = std::thread([server = FServer, fd = fds[1]] { server->serve(fd); });
        connection = olehost::HostConnection::open(fds[0], processId, false);
        script->connection = connection.get();
        FScript = script;
    }
    ~RecordedHost()
    {
        FScript->connection = nullptr;
        connection->close();
        waitUntilServed();
    }
    RecordedHost(const RecordedHost&) = delete;
    RecordedHost& operator=(const RecordedHost&) = delete;
    // Waits until the host stops serving (its end of the socket shut): the
    // calls it made are all recorded then.
    void waitUntilServed()
    {
        if (FServing.joinable())
            FServing.join();
    }
    std::shared_ptr<olehost::HostConnection> connection;

private:
    std::shared_ptr<LayerScript> FScript;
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
        job.application = ole::OleObject(std::make_shared<RecordingLayer>(job.application.dispatch(), script));
    }
}


// What a search raised, with the posted call that raised it.
inline QString raisedText(const Exception& e)
{
    const auto* ole = dynamic_cast<const ole::EOleSysError*>(&e);
    const QString posted = ole && !ole->postedMember().isEmpty() ? QStringLiteral(" posted by ") + ole->postedMember() : QString();
    return e.className() + QLatin1Char(' ') + e.message() + posted;
}

// The texts of every header and footer, in the order of the walk.
inline QStringList headerAndFooterTexts(const ole::OleObject& document)
{
    QStringList texts;
    const ole::OleObject sections = document.getObject(QStringLiteral("Sections"));
    for (const QString& collection : {QStringLiteral("Headers"), QStringLiteral("Footers")})
        for (int s = 1; s <= countOf(sections); ++s) {
            const ole::OleObject items = itemOf(sections, s).getObject(collection);
            for (int k = 1; k <= countOf(items); ++k)
                texts << itemOf(items, k).getObject(QStringLiteral("Range")).get(QStringLiteral("Text")).toString();
        }
    return texts;
}

} // namespace scribane::testing
