#pragma once
// The Word of a host process behind a thin layer that passes every call
// through and notes, for each Documents.Open, the document and the process
// of the host that was asked to open it. Registered under a versioned ProgID
// of its own for one test (a job whose AppVersion code names it) over
// "Word.Application", so which host did which document is known exactly,
// however fast the job runs. The layer answers for the host's process as the
// host's own objects do (its id, whether it has gone).

#include "platform/ole/dispatch.h"
#include "platform/ole/progid.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

namespace scribane::testing {

class HostRecorder : public ole::Dispatch {
public:
    struct Shared {
        // Document file names (without folder) in the order they were opened,
        // with the host process that was asked.
        QList<QPair<QString, std::int64_t>> opened() const
        {
            QMutexLocker guard(&lock);
            return FOpened;
        }
        // The host of the document first opened under `name`; 0 when none.
        std::int64_t hostOf(const QString& name) const
        {
            QMutexLocker guard(&lock);
            for (const auto& [file, pid] : FOpened)
                if (file == name)
                    return pid;
            return 0;
        }
        // The hosts asked, in the order they were first asked.
        QList<std::int64_t> hosts() const
        {
            QMutexLocker guard(&lock);
            QList<std::int64_t> pids;
            for (const auto& entry : FOpened)
                if (!pids.contains(entry.second))
                    pids << entry.second;
            return pids;
        }
        void record(const QString& name, std::int64_t pid)
        {
            QMutexLocker guard(&lock);
            FOpened.append({name, pid});
        }

    private:
        mutable QMutex lock;
        QList<QPair<QString, std::int64_t>> FOpened;
    };

    HostRecorder(std::shared_ptr<ole::Dispatch> inner, std::shared_ptr<Shared> shared)
        : FInner(std::move(inner)), FShared(std::move(shared))
    {
    }

    QList<ole::DispId> getIDsOfNames(const QStringList& names) override
    {
        const QList<ole::DispId> ids = FInner->getIDsOfNames(names);
        if (!ids.isEmpty() && !names.isEmpty()) {
            QMutexLocker guard(&FLock);
            FNames[ids.front()] = names.front();
        }
        return ids;
    }

    ole::OleVariant invoke(ole::DispId member, ole::InvokeKind kind, const QList<ole::OleVariant>& positional,
                           const QList<ole::DispatchArgument>& named) override
    {
        QList<ole::OleVariant> arguments;
        for (const ole::OleVariant& value : positional)
            arguments << unwrapped(value);
        QList<ole::DispatchArgument> namedArguments;
        for (const ole::DispatchArgument& argument : named)
            namedArguments.append({argument.id, unwrapped(argument.value)});
        if (nameOf(member).compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0 && !arguments.isEmpty())
            FShared->record(arguments.front().toString().section(QLatin1Char('/'), -1), FInner->serverProcessId());
        const ole::OleVariant result = FInner->invoke(member, kind, arguments, namedArguments);
        if (result.vt() != ole::VT_DISPATCH || result.toObject().isNull())
            return result;
        return ole::OleObject(std::make_shared<HostRecorder>(result.toObject().dispatch(), FShared));
    }

    std::int64_t serverProcessId() const override { return FInner->serverProcessId(); }
    bool isServerGone() const override { return FInner->isServerGone(); }

    // Registers the layer over "Word.Application" for `progId`.
    static void registerFor(const QString& progId, const std::shared_ptr<Shared>& shared)
    {
        // A local server of its own, so it wins over the host program's
        // "Word.Application.*".
        ole::registerProgId(
            progId,
            [shared](const QString&) -> std::shared_ptr<ole::Dispatch> {
                return std::make_shared<HostRecorder>(
                    ole::createOleObject(QStringLiteral("Word.Application")).dispatch(), shared);
            },
            ole::ServerContext::LocalServer);
    }

private:
    QString nameOf(ole::DispId member)
    {
        QMutexLocker guard(&FLock);
        auto it = FNames.find(member);
        return it == FNames.end() ? QString() : it->second;
    }
    static ole::OleVariant unwrapped(const ole::OleVariant& value)
    {
        if (value.vt() != ole::VT_DISPATCH)
            return value;
        const ole::OleObject object = value.toObject();
        if (auto* layer = dynamic_cast<HostRecorder*>(object.dispatch().get()))
            return ole::OleObject(layer->FInner);
        return value;
    }

    std::shared_ptr<ole::Dispatch> FInner;
    std::shared_ptr<Shared> FShared;
    QMutex FLock;
    std::map<ole::DispId, QString> FNames;
};

} // namespace scribane::testing
